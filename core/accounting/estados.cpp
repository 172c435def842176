/*
 * Reads the month's financial statements from the server's JSON into three blocks plus the count
 * of open registers. Each block comes from its own sub-object: "resultados", "balance" and
 * "flujo". The account lists come through the local lineas helper, which turns an array of objects
 * into account–amount pairs. A block that is missing or not an object reads as an empty object, so
 * all its figures come out as 0 and its lists come out empty.
 */
#include "core/accounting/estados.h"

#include "core/register/estado_caja.h"

#include <QJsonArray>
#include <QJsonObject>

using LecturaCaja::numero;

namespace {

// Collects the account–amount pairs stored under a key of a block, in the order the server sent
// them.
QList<LineaCuenta> lineas(const QJsonObject& m, const QString& clave)
{
    QList<LineaCuenta> r;
    const QJsonArray lista = m.value(clave).toArray();
    for (const QJsonValue& v : lista) {
        // Lo que no es una línea no tiene cuenta ni monto que mostrar.
        if (!v.isObject()) continue;
        const QJsonObject l = v.toObject();
        // A line with no account name or no amount is still kept, with an empty name or 0.
        r.append({LecturaCaja::texto(l, QStringLiteral("cuenta")), numero(l, QStringLiteral("monto"))});
    }
    return r;
}

} // namespace

EstadosFinancieros EstadosFinancieros::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    EstadosFinancieros e;

    // From here on each figure is read from its block, not from the top-level object m.
    const QJsonObject r = m.value(QStringLiteral("resultados")).toObject();
    EstadoResultados& res = e.resultados;
    res.utilidadNeta = numero(r, QStringLiteral("utilidad_neta"));
    res.totalIngresos = numero(r, QStringLiteral("total_ingresos"));
    res.totalCosto = numero(r, QStringLiteral("total_costo"));
    res.utilidadBruta = numero(r, QStringLiteral("utilidad_bruta"));
    res.totalGastos = numero(r, QStringLiteral("total_gastos"));
    res.ingresos = lineas(r, QStringLiteral("ingresos"));
    res.costoVentas = lineas(r, QStringLiteral("costo_ventas"));
    res.gastos = lineas(r, QStringLiteral("gastos"));

    const QJsonObject b = m.value(QStringLiteral("balance")).toObject();
    BalanceGeneral& bal = e.balance;
    bal.totalActivo = numero(b, QStringLiteral("total_activo"));
    bal.totalPasivo = numero(b, QStringLiteral("total_pasivo"));
    bal.totalPatrimonio = numero(b, QStringLiteral("total_patrimonio"));
    // The server's key is the short "total_pas_patr".
    bal.totalPasivoPatrimonio = numero(b, QStringLiteral("total_pas_patr"));
    bal.descuadre = numero(b, QStringLiteral("descuadre"));
    // This comes from the server as is; it is not derived from descuadre or from the totals above.
    bal.cuadra = LecturaCaja::si(b, QStringLiteral("cuadra"));
    bal.activosCorrientes = lineas(b, QStringLiteral("activos_corrientes"));
    bal.activosNoCorrientes = lineas(b, QStringLiteral("activos_no_corrientes"));
    bal.pasivosCorrientes = lineas(b, QStringLiteral("pasivos_corrientes"));
    bal.pasivosNoCorrientes = lineas(b, QStringLiteral("pasivos_no_corrientes"));
    bal.patrimonio = lineas(b, QStringLiteral("patrimonio"));

    const QJsonObject f = m.value(QStringLiteral("flujo")).toObject();
    e.flujo.saldoInicial = numero(f, QStringLiteral("saldo_inicial"));
    e.flujo.entradas = numero(f, QStringLiteral("entradas"));
    e.flujo.salidas = numero(f, QStringLiteral("salidas"));
    e.flujo.neto = numero(f, QStringLiteral("neto"));
    e.flujo.saldoFinal = numero(f, QStringLiteral("saldo_final"));

    // The open-register count is the only value read from the top level.
    e.cajasAbiertas = LecturaCaja::entero(m, QStringLiteral("cajas_abiertas"));
    return e;
}
