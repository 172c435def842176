#include "core/inventory/alerta.h"

#include "core/register/estado_caja.h"

Alerta Alerta::desde(const QJsonObject& o)
{
    Alerta a;
    const auto texto = [&o](const char* clave, const QString& defecto) {
        const QJsonValue v = o.value(QLatin1String(clave));
        return v.isString() ? v.toString() : defecto;
    };
    a.tipo = texto("tipo", {});
    a.severidad = texto("severidad", QStringLiteral("info"));
    a.titulo = texto("titulo", {});
    a.detalle = texto("detalle", {});
    // Un número que no cabe en un int cuenta como ausente: convertirlo sería indefinido.
    a.cantidad = LecturaCaja::entero(o, QStringLiteral("cantidad"));
    const QJsonValue monto = o.value(QStringLiteral("monto"));
    if (monto.isDouble()) a.monto = monto.toDouble();
    return a;
}
