// Estados financieros y egresos del mes, leídos del libro diario: ninguna cifra se lleva aparte.

#include "servidor/contabilidad/libro.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

namespace TarinTienda {

namespace {

using Contabilidad::aCentavos;

// Turns a centavo amount into pesos for the JSON reply, so 12345 becomes 123.45; the sums above it
// stay in whole centavos.
double pesosDe(qint64 c)
{
    return double(c) / 100.0;
}

// Saldo de cada cuenta de esos tipos entre dos instantes UTC (desde vacío: desde siempre), en el orden del
// plan. Deudor (debe − haber) o acreedor (haber − debe) según la naturaleza pedida.
struct SaldoCuenta
{
    // Account code from the plan; egresosDelMes compares it with Cuenta::faltantesCaja, and the
    // two extra equity lines in the balance leave it empty.
    QString codigo;
    QString nombre;
    // Centavos with the sign of the nature that was asked for, so a normal balance is positive;
    // saldos never returns a zero amount.
    qint64 monto = 0;
};

QList<SaldoCuenta> saldos(Entorno& env, const QStringList& tipos, const QString& desde, const QString& hasta,
                          bool acreedor)
{
    // One "?" per account type is bound as a parameter, so any number of types fits in the IN
    // list.
    QStringList marcas;
    QVariantList parametros;
    for (const QString& t : tipos) {
        marcas << QStringLiteral("?");
        parametros << t;
    }
    // Parameters must follow the order of the placeholders: types first, then hasta for "l.date <
    // ?", then desde only when the lower bound is added.
    QString rango = QStringLiteral("l.date < ?");
    parametros << hasta;
    if (!desde.isEmpty()) {
        rango += QStringLiteral(" AND l.date >= ?");
        parametros << desde;
    }
    // Only accounts with at least one line in the range come out (inner join, grouped by account),
    // ordered by code.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT a.code, a.name, COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0) "
                       "FROM account_move_line l JOIN account_account a ON a.id = l.account_id "
                       "WHERE a.tarin_tipo IN (%1) AND %2 GROUP BY a.id ORDER BY a.code")
            .arg(marcas.join(QLatin1Char(',')), rango),
        parametros);
    QList<SaldoCuenta> r;
    while (q.next()) {
        // Debit and credit are each rounded to centavos before subtracting, so float error never
        // reaches the net.
        const qint64 neto = aCentavos(q.value(2).toDouble()) - aCentavos(q.value(3).toDouble());
        // Example for a credit-nature account: debits 20.00 and credits 500.00 give neto = 2000 −
        // 50000 = −48000, returned as 48000.
        const qint64 monto = acreedor ? -neto : neto;
        // Accounts whose movements cancel out are left out, so the statements list no zero lines.
        if (monto != 0) r.append({q.value(0).toString(), q.value(1).toString(), monto});
    }
    return r;
}

qint64 total(const QList<SaldoCuenta>& l)
{
    qint64 t = 0;
    for (const SaldoCuenta& s : l)
        t += s.monto;
    return t;
}

// Only the account name and the amount in pesos reach the client; the code is dropped.
QJsonArray lineas(const QList<SaldoCuenta>& l)
{
    QJsonArray r;
    for (const SaldoCuenta& s : l)
        r.append(QJsonObject{{QStringLiteral("cuenta"), s.nombre}, {QStringLiteral("monto"), pesosDe(s.monto)}});
    return r;
}

// Single-type lists passed to saldos; the nature (credit for income, debit for cost and expense)
// is chosen at each call.
const QStringList ingreso{QStringLiteral("ingreso")};
const QStringList costo{QStringLiteral("costo")};
const QStringList gasto{QStringLiteral("gasto")};

// Resultado (ingresos − costos − gastos) entre dos instantes.
qint64 resultado(Entorno& env, const QString& desde, const QString& hasta)
{
    // Each part is read with its own nature, so all three totals are usually positive. An empty
    // desde sums from the first entry.
    return total(saldos(env, ingreso, desde, hasta, true)) - total(saldos(env, costo, desde, hasta, false)) -
           total(saldos(env, gasto, desde, hasta, false));
}

// Efectivo del método directo: caja, bancos y lo cobrado que espera conciliación.
const QStringList cuentasDeEfectivo{Contabilidad::Cuenta::caja, Contabilidad::Cuenta::banco,
                                    Contabilidad::Cuenta::porConciliar};

// Direct-method cash flow of one period: opening balance before desde, then money in and out
// between desde and hasta; saldo_final = inicial + entradas − salidas.
QJsonObject flujo(Entorno& env, const QString& desde, const QString& hasta)
{
    // The codes come from constants and are quoted straight into the SQL as an IN list, not bound;
    // the same text is used twice in the second query through %1.
    const QString enEfectivo = QStringLiteral("a.code IN ('%1')").arg(cuentasDeEfectivo.join(QStringLiteral("', '")));
    // Opening balance: net debit of the three cash accounts over everything before desde, with no
    // lower bound.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l "
                       "JOIN account_account a ON a.id = l.account_id WHERE %1 AND l.date < ?")
            .arg(enEfectivo),
        {desde});
    // SUM with COALESCE returns one row even when nothing matches, which gives 0.
    const qint64 inicial = q.next() ? aCentavos(q.value(0).toDouble()) : 0;
    // Pasar dinero entre estas cuentas (de la cuenta puente a un banco) no entra ni sale: sólo cuentan los
    // asientos que tocan también otra cuenta.
    QSqlQuery m = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0) FROM account_move_line l "
                       "JOIN account_account a ON a.id = l.account_id WHERE %1 AND l.date >= ? AND l.date < ? "
                       "AND EXISTS (SELECT 1 FROM account_move_line o JOIN account_account a ON a.id = o.account_id "
                       "WHERE o.move_id = l.move_id AND NOT (%1))")
            .arg(enEfectivo),
        {desde, hasta});
    // Debits to cash accounts are money in and credits are money out, counted only on entries that
    // also touch a non-cash account.
    const qint64 entradas = m.next() ? aCentavos(m.value(0).toDouble()) : 0;
    const qint64 salidas = aCentavos(m.value(1).toDouble());
    return QJsonObject{{QStringLiteral("saldo_inicial"), pesosDe(inicial)},
                       {QStringLiteral("entradas"), pesosDe(entradas)},
                       {QStringLiteral("salidas"), pesosDe(salidas)},
                       {QStringLiteral("neto"), pesosDe(entradas - salidas)},
                       {QStringLiteral("saldo_final"), pesosDe(inicial + entradas - salidas)}};
}

QJsonValue estadosFinancieros(Llamada& l)
{
    Entorno& env = l.env;
    // Throws a validation error unless the first argument is a month written as YYYY-MM.
    const QDate primero = Contabilidad::mesPedido(l, QStringLiteral("contab_estados_financieros_app"));
    // UTC start of the month and of the next one: the half-open range [desde, hasta) that every
    // query uses.
    const QString desde = inicioDiaUtc(primero);
    const QString hasta = inicioDiaUtc(primero.addMonths(1));

    const QList<SaldoCuenta> ingresos = saldos(env, ingreso, desde, hasta, true);
    const QList<SaldoCuenta> costos = saldos(env, costo, desde, hasta, false);
    const QList<SaldoCuenta> gastos = saldos(env, gasto, desde, hasta, false);
    const qint64 totalIngresos = total(ingresos), totalCosto = total(costos), totalGastos = total(gastos);
    const qint64 bruta = totalIngresos - totalCosto;
    // Income statement of the month: gross profit = income − cost; net profit = gross − expenses.
    const QJsonObject resultados{{QStringLiteral("ingresos"), lineas(ingresos)},
                                 {QStringLiteral("costo_ventas"), lineas(costos)},
                                 {QStringLiteral("gastos"), lineas(gastos)},
                                 {QStringLiteral("total_ingresos"), pesosDe(totalIngresos)},
                                 {QStringLiteral("total_costo"), pesosDe(totalCosto)},
                                 {QStringLiteral("utilidad_bruta"), pesosDe(bruta)},
                                 {QStringLiteral("total_gastos"), pesosDe(totalGastos)},
                                 {QStringLiteral("utilidad_neta"), pesosDe(bruta - totalGastos)}};

    // El balance es al cierre del mes: todo lo asentado antes de su fin. El resultado que aún no se
    // traspasó al patrimonio sale en él como dos líneas, el de meses anteriores y el del mes.
    const QList<SaldoCuenta> corrientes = saldos(env, {QStringLiteral("activo_corriente")}, {}, hasta, false);
    // Balance sheet lines are cumulative up to hasta, with no start date; assets use debit nature,
    // liabilities and equity use credit nature.
    const QList<SaldoCuenta> noCorrientes = saldos(env, {QStringLiteral("activo_no_corriente")}, {}, hasta, false);
    const QList<SaldoCuenta> pasivosC = saldos(env, {QStringLiteral("pasivo_corriente")}, {}, hasta, true);
    const QList<SaldoCuenta> pasivosNc = saldos(env, {QStringLiteral("pasivo_no_corriente")}, {}, hasta, true);
    QList<SaldoCuenta> patrimonio = saldos(env, {QStringLiteral("patrimonio")}, {}, hasta, true);
    // Income and expenses not yet closed into equity appear as equity. The months before this one
    // are the result from the first entry up to desde.
    if (const qint64 antes = resultado(env, {}, desde); antes != 0)
        patrimonio.append({QString(), QStringLiteral("Resultados de meses anteriores"), antes});
    // Same figure as utilidad_neta, so the balance and the income statement agree.
    if (const qint64 delMes = bruta - totalGastos; delMes != 0)
        patrimonio.append({QString(), QStringLiteral("Resultado del mes"), delMes});
    const qint64 activo = total(corrientes) + total(noCorrientes);
    const qint64 pasivo = total(pasivosC) + total(pasivosNc);
    const qint64 totalPatrimonio = total(patrimonio);
    // Because every entry balances to the centavo, assets − liabilities − equity (with both result
    // lines) comes to 0. Any other value is reported as descuadre.
    const qint64 descuadre = activo - pasivo - totalPatrimonio;
    const QJsonObject balance{{QStringLiteral("activos_corrientes"), lineas(corrientes)},
                              {QStringLiteral("activos_no_corrientes"), lineas(noCorrientes)},
                              {QStringLiteral("pasivos_corrientes"), lineas(pasivosC)},
                              {QStringLiteral("pasivos_no_corrientes"), lineas(pasivosNc)},
                              {QStringLiteral("patrimonio"), lineas(patrimonio)},
                              {QStringLiteral("total_activo"), pesosDe(activo)},
                              {QStringLiteral("total_pasivo"), pesosDe(pasivo)},
                              {QStringLiteral("total_patrimonio"), pesosDe(totalPatrimonio)},
                              {QStringLiteral("total_pas_patr"), pesosDe(pasivo + totalPatrimonio)},
                              {QStringLiteral("cuadra"), descuadre == 0},
                              {QStringLiteral("descuadre"), pesosDe(descuadre)}};

    // asentarCierreCaja posts only closed sessions, so sales in open registers are not yet in
    // these figures; this count is reported so the reader knows that.
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT COUNT(*) FROM pos_session WHERE state = 'opened'"));
    return QJsonObject{{QStringLiteral("mes"), primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("resultados"), resultados},
                       {QStringLiteral("balance"), balance},
                       {QStringLiteral("flujo"), flujo(env, desde, hasta)},
                       {QStringLiteral("cajas_abiertas"), q.next() ? q.value(0).toLongLong() : 0}};
}

} // namespace

namespace Contabilidad {

QDate mesPedido(const Llamada& l, const QString& metodo)
{
    // Taken from position 0 or from the named argument "mes".
    const QJsonValue mes = l.argumento(0, QStringLiteral("mes"));
    static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = forma.match(mes.toString());
    // A month that does not exist, such as 13, gives an invalid QDate. A non-string value gives
    // empty text and no match. Both raise the same error.
    const QDate primero = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1) : QDate();
    if (!mes.isString() || !primero.isValid())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera el mes como «AAAA-MM».").arg(metodo));
    return primero;
}

EgresosMes egresosDelMes(Entorno& env, const QDate& primero)
{
    EgresosMes e;
    // Without the ledger line model in the registry, the zeroed EgresosMes is returned without
    // touching the database.
    if (!env.registro().buscar(QStringLiteral("account.move.line"))) return e;
    const QString desde = inicioDiaUtc(primero);
    const QString hasta = inicioDiaUtc(primero.addMonths(1));
    // Un faltante del arqueo es una pérdida de la gaveta, no un gasto que el dueño pagó: lo muestra el corte
    // del día.
    for (const SaldoCuenta& s : saldos(env, gasto, desde, hasta, false)) {
        // Skipped: a cash shortfall is in gasto but is not counted as an operating expense here.
        if (s.codigo == Cuenta::faltantesCaja) continue;
        // operativos is the sum of every remaining expense account; porCategoria keeps one entry
        // per account, in plan order.
        e.operativos += s.monto;
        e.porCategoria.append({s.nombre, s.monto});
    }
    // La mercancía comprada: por la entrada de mercancía, o como gasto o cuenta por pagar de esa categoría.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l "
                       "JOIN account_move m ON m.id = l.move_id JOIN account_account a ON a.id = l.account_id "
                       "WHERE m.tarin_regla IN ('compra', 'gasto', 'cuenta_por_pagar') AND a.code IN (?, ?) AND "
                       "l.date >= ? AND l.date < ?"),
        {Cuenta::inventario, Cuenta::itbisPagado, desde, hasta});
    // Inventory bought: net debit to inventory and ITBIS paid, only from entries of the three
    // purchase-type rules dated in the month.
    if (q.next()) e.inversion = aCentavos(q.value(0).toDouble());
    QSqlQuery p = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(SUM(l.credit - l.debit), 0) FROM account_move_line l "
                       "JOIN account_account a ON a.id = l.account_id WHERE a.code = ? AND l.date < ?"),
        {Cuenta::cuentasPorPagar, hasta});
    // Still owed to suppliers at month end: credit-nature balance of accounts payable over
    // everything before hasta.
    if (p.next()) e.comprometido = aCentavos(p.value(0).toDouble());
    return e;
}

} // namespace Contabilidad

void registrarEstadosFinancieros(Registro& r)
{
    // Exposed as a method of pos.order.
    r.metodo(QStringLiteral("pos.order"), QStringLiteral("contab_estados_financieros_app"), estadosFinancieros);
}

} // namespace TarinTienda
