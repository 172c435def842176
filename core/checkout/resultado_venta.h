#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Respuesta del servidor al registrar una venta. No cambia después de leída.
struct ResultadoVenta
{
    QString name = QStringLiteral("Venta");
    std::optional<QString> encf; // número e-CF; un texto vacío cuenta como ausente
    std::optional<QString> estadoDgii;
    std::optional<QString> qrUrl;
    std::optional<QString> ecfMensaje;
    std::optional<QString> ecfTitulo;
    std::optional<QString> codigoSeguridad;
    std::optional<double> subtotal;
    std::optional<double> itbis;
    std::optional<QString> fecha; // "AAAA-MM-DD HH:MM:SS" en UTC

    bool tieneECF() const { return encf.has_value() && !encf->isEmpty(); }

    // Una respuesta que no es objeto cuenta como objeto vacío.
    static ResultadoVenta desde(const QJsonValue& respuesta);
    // Lo que muestra una venta guardada sin conexión.
    static ResultadoVenta pendiente();
};
