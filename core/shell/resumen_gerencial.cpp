/*
 * Turns the server's one-call business summary JSON into a ResumenGerencial, reading every field
 * through the LecturaCaja helpers and giving each point of the seven-day series a short day label.
 */
#include "core/shell/resumen_gerencial.h"

#include "core/register/estado_caja.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QList<TopProducto> tops(const QJsonValue& v)
{
    QList<TopProducto> lista;
    // A value that isn't an array reads as an empty array, so the list comes out empty.
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        lista.append({LecturaCaja::texto(o, QStringLiteral("producto")), LecturaCaja::numero(o, QStringLiteral("valor"))});
    }
    return lista;
}

} // namespace

QString PuntoDia::etiqueta() const
{
    static const QString letras[] = {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"),
                                     QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"),
                                     QStringLiteral("D")};
    QDate fecha = QDate::fromString(dia, Qt::ISODate);
    // El servidor podría mandar fecha y hora: vale el día de esa fecha.
    if (!fecha.isValid()) fecha = QDateTime::fromString(dia, Qt::ISODate).date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the index runs from 0 to 6; Tuesday and
    // Wednesday both show "M".
    if (fecha.isValid()) return letras[fecha.dayOfWeek() - 1];
    // Unreadable text of ten or more characters yields its ninth and tenth characters, which hold
    // the day of the month in the AAAA-MM-DD shape; shorter text is shown whole.
    return dia.size() >= 10 ? dia.mid(8, 2) : dia;
}

ResumenGerencial ResumenGerencial::desdeOdoo(const QJsonValue& resultado)
{
    using namespace LecturaCaja;
    const QJsonObject o = resultado.toObject();
    const QJsonObject hoy = o.value(QStringLiteral("hoy")).toObject();
    ResumenGerencial r;
    r.totalHoy = numero(hoy, QStringLiteral("total"));
    r.ventasHoy = entero(hoy, QStringLiteral("ventas"));
    r.gananciaHoy = numero(hoy, QStringLiteral("ganancia"));
    r.totalSemana = numero(o.value(QStringLiteral("semana")).toObject(), QStringLiteral("total"));
    r.totalMes = numero(o.value(QStringLiteral("mes")).toObject(), QStringLiteral("total"));
    // Points keep the server's order, and the day text is stored as sent; only etiqueta parses it.
    for (const QJsonValue& e : o.value(QStringLiteral("serie_7d")).toArray()) {
        const QJsonObject d = e.toObject();
        r.serie7d.append({texto(d, QStringLiteral("dia")), numero(d, QStringLiteral("total"))});
    }
    r.topVenta = tops(o.value(QStringLiteral("top_venta")));
    r.topSalida = tops(o.value(QStringLiteral("top_salida")));
    r.bajoInventario = entero(o, QStringLiteral("bajo_inventario"));
    return r;
}
