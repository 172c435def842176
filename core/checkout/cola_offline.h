#pragma once

#include "core/server/odoo.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <exception>
#include <memory>

// Ventas hechas sin conexión, guardadas en los ajustes bajo una sola clave hasta que el servidor las
// registre. Una instancia para todo el programa: `conteo` alimenta la franja de la pantalla principal.
class ColaOffline : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kClave = "tarin_cola_offline";
    // Donde queda apartado un texto guardado que no se pudo leer, antes de escribir encima.
    static constexpr const char* kClaveIlegible = "tarin_cola_offline_ilegible";

    static ColaOffline& de();

    int conteo() const { return _conteo; }
    bool enCurso() const { return _enCurso; }

    // Agrega la venta al final y la deja en disco antes de volver. Lanza si el almacén no escribe.
    void encolar(const QJsonObject& registro);
    // Manda las ventas guardadas, la más vieja primero; da cuántas quedaron registradas. Si ya hay una
    // pasada en curso no hace nada y da 0.
    QCoro::Task<int> sincronizar(OdooPtr odoo);
    void refrescarConteo();

    // Carpeta de las fotos de soporte de las ventas en cola (junto al archivo de ajustes).
    static QString carpetaSoportes();

    static bool esErrorDeRed(const std::exception_ptr& e);
    static bool esErrorDeRed(const std::exception& e);

    QList<QJsonObject> _leer() const;
    // Lanza si el almacén no escribe.
    void _guardar(const QList<QJsonObject>& lista);

Q_SIGNALS:
    void conteoCambiado(int conteo);

private:
    explicit ColaOffline(QObject* parent = nullptr) : QObject(parent) {}
    void _fijarConteo(int n);
    // Manda un registro tal como quedó guardado.
    static QCoro::Task<> _enviar(OdooPtr odoo, QJsonObject registro);
    static std::optional<QString> _soporteDe(const QJsonObject& registro);
    static void _borrarSoporte(const QJsonObject& registro);

    int _conteo = 0;
    bool _enCurso = false;
};
