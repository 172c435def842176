/*
 * Turns the server reply for a registered sale into a ResultadoVenta, reading each field through
 * two helpers that map absent, null or non-matching values to an empty optional. It also builds
 * the fixed result shown for a sale saved offline.
 */
#include "core/checkout/resultado_venta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Texto de cualquier valor: un número llega como su texto decimal; null y false (un campo vacío de
// Odoo) cuentan como ausentes.
std::optional<QString> texto(const QJsonObject& m, const char* clave)
{
    const QJsonValue v = m.value(QLatin1String(clave));
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return std::nullopt;
    case QJsonValue::String: return v.toString();
    // True becomes "true", while false is treated as an empty field.
    case QJsonValue::Bool: return v.toBool() ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
    // Uses the shortest text that round-trips, so 12.0 gives "12" and 0.1 gives "0.1".
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

std::optional<double> numero(const QJsonObject& m, const char* clave)
{
    const QJsonValue v = m.value(QLatin1String(clave));
    // A numeric string such as "12.5" is not converted and counts as absent.
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

} // namespace

ResultadoVenta ResultadoVenta::desde(const QJsonValue& respuesta)
{
    const QJsonObject m = respuesta.toObject();
    ResultadoVenta r;
    if (auto n = texto(m, "name")) r.name = *n;
    r.encf = texto(m, "encf");
    // An empty e-CF number is dropped here, so the result never keeps an empty encf.
    if (r.encf && r.encf->isEmpty()) r.encf.reset();
    r.estadoDgii = texto(m, "estado_dgii");
    r.qrUrl = texto(m, "qr_url");
    r.ecfMensaje = texto(m, "ecf_mensaje");
    r.ecfTitulo = texto(m, "ecf_titulo");
    r.codigoSeguridad = texto(m, "codigo_seguridad");
    r.subtotal = numero(m, "subtotal");
    r.itbis = numero(m, "itbis");
    r.fecha = texto(m, "fecha");
    return r;
}

ResultadoVenta ResultadoVenta::pendiente()
{
    ResultadoVenta r;
    r.name = QStringLiteral("PENDIENTE · sin conexión");
    r.ecfMensaje = QStringLiteral("La venta se registrará sola al volver el internet.");
    return r;
}
