/*
 * Reads expenses, accounts payable, payments and catalogs from the server's JSON, and gives each
 * movement its display texts. Movimiento::lista is shared by MovimientosMes and CuentasPorPagar,
 * and both keep only the array items that are objects. What a movement shows depends on
 * pendiente(), which looks only at the balance. FiltroContable::aplicar picks the list to show
 * from the two parsed collections, using pendiente() to split off the expenses already settled.
 */
#include "core/accounting/movimiento.h"

#include "core/register/estado_caja.h"
#include "core/shell/tarin.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace LecturaCaja;

Movimiento Movimiento::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    Movimiento r;
    r.id = entero(m, QStringLiteral("id"));
    r.suplidor = texto(m, QStringLiteral("suplidor"));
    r.descripcion = texto(m, QStringLiteral("descripcion"));
    r.monto = numero(m, QStringLiteral("monto"));
    r.pagado = numero(m, QStringLiteral("pagado"));
    r.saldo = numero(m, QStringLiteral("saldo"));
    r.fecha = texto(m, QStringLiteral("fecha"));
    r.vencimiento = texto(m, QStringLiteral("vencimiento"));
    r.numFactura = texto(m, QStringLiteral("num_factura"));
    r.vencida = si(m, QStringLiteral("vencida"));
    return r;
}

QString Movimiento::estadoPago() const
{
    // pendiente() needs a balance above 0.005, so a balance of 0.004 already reads as "pagado".
    if (!pendiente()) return QStringLiteral("pagado");
    // A partial payment shows how much has been paid, not the balance still owed.
    if (pagado > 0) return QStringLiteral("abonado ") + Tarin::pesos(pagado);
    return QStringLiteral("por pagar");
}

QString Movimiento::detalle() const
{
    // With only one of the two present, that one is returned alone with no separator; with
    // neither, the empty supplier comes back.
    if (fecha.isEmpty()) return suplidor;
    if (suplidor.isEmpty()) return fecha;
    return suplidor + QStringLiteral(" · ") + fecha;
}

QList<Movimiento> Movimiento::lista(const QJsonValue& v)
{
    QList<Movimiento> l;
    for (const QJsonValue& e : v.toArray())
        if (e.isObject()) l.append(desde(e));
    return l;
}

Abono Abono::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    return {texto(m, QStringLiteral("fecha")), texto(m, QStringLiteral("metodo")),
            numero(m, QStringLiteral("monto"))};
}

MovimientosMes MovimientosMes::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    MovimientosMes r;
    // The expense total sits under "resumen", not at the top level like "items".
    r.gastos = numero(m.value(QStringLiteral("resumen")).toObject(), QStringLiteral("gastos"));
    r.items = Movimiento::lista(m.value(QStringLiteral("items")));
    return r;
}

CuentasPorPagar CuentasPorPagar::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    CuentasPorPagar r;
    r.totalPendiente = numero(m, QStringLiteral("total_pendiente"));
    r.items = Movimiento::lista(m.value(QStringLiteral("items")));
    return r;
}

namespace {
// Values that are not strings are dropped, so the catalogs only ever hold text.
QStringList textos(const QJsonValue& v)
{
    QStringList l;
    for (const QJsonValue& e : v.toArray())
        if (e.isString()) l.append(e.toString());
    return l;
}
} // namespace

CatalogosContables CatalogosContables::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    // Brace initialization follows the field order: categories first, then methods.
    return {textos(m.value(QStringLiteral("categorias"))), textos(m.value(QStringLiteral("metodos")))};
}

QStringList metodosDePago()
{
    return {QStringLiteral("Efectivo"), QStringLiteral("Transferencia"), QStringLiteral("Tarjeta"),
            QStringLiteral("Cheque")};
}

QList<Movimiento> FiltroContable::aplicar(int filtro, const MovimientosMes& mes, const CuentasPorPagar& porPagar)
{
    // Any filter other than PorPagar or Gastos, including a value outside the enum, shows the
    // month's items; for example, 5 returns mes.items.
    if (filtro == PorPagar) return porPagar.items;
    if (filtro != Gastos) return mes.items;
    QList<Movimiento> saldados;
    // Only settled movements are kept, so an expense with 10.00 still owed is left out while one
    // with 0.003 owed stays in.
    for (const Movimiento& m : mes.items)
        if (!m.pendiente()) saldados.append(m);
    return saldados;
}
