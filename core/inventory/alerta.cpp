#include "core/inventory/alerta.h"

#include <cmath>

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
    const QJsonValue cantidad = o.value(QStringLiteral("cantidad"));
    if (cantidad.isDouble()) a.cantidad = int(std::trunc(cantidad.toDouble()));
    const QJsonValue monto = o.value(QStringLiteral("monto"));
    if (monto.isDouble()) a.monto = monto.toDouble();
    return a;
}
