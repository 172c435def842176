#pragma once

#include "core/printing/datos_recibo.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// Falla de la impresora del sistema, con el mensaje para el usuario tal cual.
class ImpresoraUsbError : public std::exception
{
public:
    explicit ImpresoraUsbError(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toUtf8()) {}
    const QString& mensaje() const { return _mensaje; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _mensaje;
    QByteArray _utf8;
};

// Impresora instalada en el sistema (la térmica USB: cola de Windows o CUPS), guardada por su nombre.
class ImpresoraUsb
{
public:
    static std::optional<QString> guardada();
    static int anchoMm();
    static void recordar(const QString& nombre, int anchoMm);
    static void olvidar();
    // Nombres de las impresoras del sistema; nunca lanza.
    static QStringList listar();

    // Lanzan ImpresoraUsbError o ErrorTicket.
    static QCoro::Task<> imprimirVenta(DatosRecibo recibo);
    static QCoro::Task<> imprimirPrueba(QString nombre, int anchoMm);
    static QCoro::Task<> _rawPrint(QString nombre, QByteArray bytes);
};
