#pragma once

#include "core/printing/datos_recibo.h"
#include "core/printing/recibo_escpos.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// Falla de la impresora de red, con el mensaje para el usuario tal cual.
class ImpresoraRedError : public std::exception
{
public:
    explicit ImpresoraRedError(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toUtf8()) {}
    const QString& mensaje() const { return _mensaje; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _mensaje;
    QByteArray _utf8;
};

// Impresora de red de esta caja (TCP, casi siempre el puerto 9100), guardada en los ajustes locales.
class ImpresoraRed
{
public:
    static constexpr int kPuerto = 9100;
    static constexpr int kAnchoMm = 80;

    struct Guardada
    {
        int anchoMm = kAnchoMm;
        QString ip;
        int port = kPuerto;
        bool operator==(const Guardada&) const = default;
    };

    // Nada si no hay dirección guardada; puerto y ancho caen en 9100 y 80.
    static std::optional<Guardada> guardada();
    static void recordar(const QString& ip, int anchoMm, int port = kPuerto);
    static void olvidar();

    static EscPos _gen(int anchoMm) { return ::_gen(anchoMm); }

    // Lanzan ImpresoraRedError (sin impresora guardada, sin conexión), ErrorTicket (texto sin Latin-1).
    static QCoro::Task<> imprimirVenta(DatosRecibo recibo);
    static QCoro::Task<> imprimirDevolucion(QString tienda, QList<LineaDevuelta> lineas, QString nombre,
                                            double total);
    static QCoro::Task<> imprimirPrueba(QString ip, int anchoMm, int port);

    // Conecta, escribe todo, espera 400 ms sin bloquear la pantalla y cierra.
    static QCoro::Task<> _enviar(QByteArray bytes, QString ip, int port);
};
