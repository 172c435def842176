#include "core/register/corte_dia.h"

#include "core/printing/fecha_recibo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

namespace {

const QString kFormatoServidor = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString textoDe(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isString() ? v.toString() : QString();
}

QString enUtc(const QDate& dia, const QTime& hora)
{
    return QDateTime(dia, hora, Qt::LocalTime).toUTC().toString(kFormatoServidor);
}

} // namespace

QString VentaDia::hora() const
{
    if (fecha.size() < 16) return {};
    // El servidor guarda en UTC: la hora que ve el cajero es la de la tienda.
    if (const auto local = fechaServidorLocal(fecha)) return local->toString(QStringLiteral("HH:mm"));
    return fecha.mid(11, 5);
}

CorteDia CorteDia::desdeOdoo(const QJsonValue& v)
{
    CorteDia c;
    const QJsonArray lista = v.toArray();
    for (const QJsonValue& e : lista) {
        if (!e.isObject()) continue;
        const QJsonObject m = e.toObject();
        VentaDia venta;
        venta.nombre = textoDe(m, QStringLiteral("name"));
        const QJsonValue monto = m.value(QStringLiteral("amount_total"));
        venta.monto = monto.isDouble() ? monto.toDouble() : 0;
        venta.fecha = textoDe(m, QStringLiteral("date_order"));
        c.total += venta.monto;
        // Una devolución (monto negativo) resta de lo vendido y sale en la lista, pero no es una venta más:
        // así la cuenta es la del tablero.
        if (venta.monto >= 0) ++c.cantidad;
        c.ventas.append(venta);
    }
    return c;
}

LimitesDia limitesDiaUtc(const QDate& dia)
{
    return {enUtc(dia, QTime(0, 0, 0)), enUtc(dia, QTime(23, 59, 59))};
}
