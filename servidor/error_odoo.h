#pragma once

#include <QJsonObject>
#include <QString>
#include <exception>

namespace TarinTienda {

// Falla que el cliente recibe como "error" de JSON-RPC; el nombre imita la clase de excepción de Odoo
// porque el cliente decide por él (AccessDenied, SessionExpired).
class ErrorOdoo : public std::exception
{
public:
    ErrorOdoo(QString nombre, QString mensaje, int codigo = 200);

    static ErrorOdoo accesoDenegado();
    static ErrorOdoo sesionCaducada();
    static ErrorOdoo validacion(const QString& mensaje);
    static ErrorOdoo usuario(const QString& mensaje);
    static ErrorOdoo acceso(const QString& mensaje);
    static ErrorOdoo faltante(const QString& mensaje);
    static ErrorOdoo interno(const QString& mensaje);
    static ErrorOdoo peticion(const QString& mensaje);

    const QString& nombre() const { return _nombre; }
    const QString& mensaje() const { return _mensaje; }
    int codigo() const { return _codigo; }
    const char* what() const noexcept override { return _utf8.constData(); }

    // Objeto "error" completo del sobre JSON-RPC.
    QJsonObject aJson() const;

private:
    QString _nombre;
    QString _mensaje;
    int _codigo;
    QByteArray _utf8;
};

} // namespace TarinTienda
