/*
 * Reads one month of money movements and their summary totals from the server's JSON, and builds
 * the text shown under each row. DineroMes::desde sends each object in "filas" through
 * MovimientoDinero::desde, and copies the totals as sent instead of adding up the rows.
 */
#include "core/accounting/dinero.h"

#include "core/register/estado_caja.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

using namespace LecturaCaja;

MovimientoDinero MovimientoDinero::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    MovimientoDinero r;
    r.monto = numero(m, QStringLiteral("monto"));
    r.conciliado = si(m, QStringLiteral("conciliado"));
    r.fecha = texto(m, QStringLiteral("fecha"));
    r.descripcion = texto(m, QStringLiteral("descripcion"));
    r.cuenta = texto(m, QStringLiteral("cuenta"));
    return r;
}

QString MovimientoDinero::fechaCorta() const
{
    if (fecha.size() < 10) return fecha;
    return fecha.mid(8, 2) + u'/' + fecha.mid(5, 2);
}

QString MovimientoDinero::detalle() const
{
    // The reconciliation state is never empty, so it always appears, even when the date and
    // account are missing.
    QStringList partes{fechaCorta(), cuenta,
                       conciliado ? QStringLiteral("conciliado") : QStringLiteral("por conciliar")};
    // removeAll with an empty QString drops every empty part, so no separator is left dangling.
    partes.removeAll(QString());
    return partes.join(QStringLiteral("  ·  "));
}

DineroMes DineroMes::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    DineroMes r;
    for (const QJsonValue& f : m.value(QStringLiteral("filas")).toArray())
        if (f.isObject()) r.filas.append(MovimientoDinero::desde(f));
    const QJsonObject resumen = m.value(QStringLiteral("resumen")).toObject();
    r.entradas = numero(resumen, QStringLiteral("entradas"));
    r.salidas = numero(resumen, QStringLiteral("salidas"));
    r.neto = numero(resumen, QStringLiteral("neto"));
    return r;
}
