// El libro diario: plan de cuentas, asientos que cuadran al centavo y las reglas con que cada operación
// de la tienda asienta. Todo en centavos enteros: sumar dobles de a miles descuadraría por redondeo.

#include "servidor/contabilidad/libro.h"

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/movimientos.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

// The three ledger models. Entries and lines are written through Entorno::crear with a server
// environment, because the models are declared server-write-only below.
const QString modeloCuenta = QStringLiteral("account.account");
const QString modeloAsiento = QStringLiteral("account.move");
const QString modeloLinea = QStringLiteral("account.move.line");
// Bare column text with no table prefix. sumarOrdenes uses it as is on pos_order and as "o.%1" in
// the join, which becomes "o.state IN (...)".
const QString cobrada = QStringLiteral("state IN ('paid', 'done', 'invoiced')");

// Plan entries kept as UTF-8 C strings and converted with QString::fromUtf8 when seeded.
struct CuentaPlan
{
    const char* codigo;
    const char* nombre;
    const char* tipo;
};

// Plan pequeño de una tienda dominicana. El tipo dice dónde sale en los estados; las de naturaleza
// acreedora (pasivo, patrimonio, ingreso) tienen su saldo en haber − debe.
const CuentaPlan plan[] = {
    {"1101", "Caja", "activo_corriente"},
    {"1102", "Banco", "activo_corriente"},
    {"1103", "Cobros por conciliar (tarjeta y transferencia)", "activo_corriente"},
    {"1201", "Cuentas por cobrar a clientes", "activo_corriente"},
    {"1202", "Anticipos y préstamos a empleados", "activo_corriente"},
    {"1301", "Inventario de mercancía", "activo_corriente"},
    {"1401", "ITBIS pagado", "activo_corriente"},
    {"2101", "Cuentas por pagar a suplidores", "pasivo_corriente"},
    {"2102", "ITBIS cobrado por pagar", "pasivo_corriente"},
    {"3101", "Aportes y retiros del dueño", "patrimonio"},
    {"4101", "Ventas", "ingreso"},
    {"4102", "Devoluciones en ventas", "ingreso"},
    {"4103", "Fiado anotado a mano", "ingreso"},
    {"4201", "Sobrantes de caja", "ingreso"},
    {"5101", "Costo de ventas", "costo"},
    {"6101", "Sueldos y salarios", "gasto"},
    {"6102", "Dietas", "gasto"},
    {"6103", "Faltantes de caja", "gasto"},
    {"6201", "Alquiler", "gasto"},
    {"6202", "Servicios (luz, agua, teléfono, internet)", "gasto"},
    {"6203", "Combustible y transporte", "gasto"},
    {"6204", "Materiales y suministros", "gasto"},
    {"6205", "Mantenimiento y reparaciones", "gasto"},
    {"6206", "Impuestos y tasas", "gasto"},
    {"6299", "Otros gastos", "gasto"},
};

// Allowed values of tarin_tipo. The seeded plan has no non-current asset or liability accounts, so
// those balance sections stay empty unless such accounts exist.
const QStringList tipos = {QStringLiteral("activo_corriente"), QStringLiteral("activo_no_corriente"),
                           QStringLiteral("pasivo_corriente"), QStringLiteral("pasivo_no_corriente"),
                           QStringLiteral("patrimonio"),       QStringLiteral("ingreso"),
                           QStringLiteral("costo"),            QStringLiteral("gasto")};

// Text form for error messages via pesos(), as opposed to the numeric form estados.cpp sends in
// JSON.
QString pesosDe(qint64 c)
{
    return pesos(double(c) / 100.0);
}

// Creates only plan codes that are not yet in account_account, so running it again adds nothing
// and keeps any name already there.
void sembrarPlan(Entorno& env)
{
    Entorno e = env.comoServidor();
    for (const CuentaPlan& c : plan) {
        QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT 1 FROM account_account WHERE code = ?"),
                                          {QString::fromUtf8(c.codigo)});
        if (q.next()) continue;
        e.crear(modeloCuenta, QJsonObject{{QStringLiteral("code"), QString::fromUtf8(c.codigo)},
                                          {QStringLiteral("name"), QString::fromUtf8(c.nombre)},
                                          {QStringLiteral("tarin_tipo"), QString::fromUtf8(c.tipo)}});
    }
}

// Un registro sin libro (las pruebas de cajas con su modelo de ventas propio) no asienta nada.
bool hayLibro(const Entorno& env)
{
    return env.registro().buscar(modeloLinea) != nullptr;
}

// Every ledger line is resolved by account code; a code missing from the plan throws an internal
// error.
qint64 idCuenta(Entorno& env, const QString& codigo)
{
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT id FROM account_account WHERE code = ?"), {codigo});
    if (!q.next())
        throw ErrorOdoo::interno(QStringLiteral("La cuenta %1 no está en el plan de cuentas.").arg(codigo));
    return q.value(0).toLongLong();
}

// An entry is identified by rule, source model and source id. asentar checks this first, so each
// fact posts at most once however many times its asentar function is called.
bool yaAsentado(Entorno& env, const QString& regla, const QString& modelo, qint64 origen)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM account_move WHERE tarin_regla = ? AND tarin_origen_modelo = ? AND "
                       "tarin_origen_id = ? LIMIT 1"),
        {regla, modelo, origen});
    return q.next();
}

// Lo que una o varias ventas (o devoluciones, con montos negativos) suman para asentar.
struct Sumas
{
    // All Sumas fields are centavos; for a return order they come out negative.
    qint64 efectivo = 0;
    // Tarjeta, transferencia y cualquier otro método: aún no se sabe en qué banco está. Una línea por venta
    // (nombre y método), porque la conciliación confirma cada cobro contra el extracto del banco.
    QList<QPair<QString, qint64>> puente;
    // Sales whose method is "credito" or "crédito"; they become receivables.
    qint64 credito = 0;
    qint64 impuesto = 0;
    // Every method together, so efectivo + Σpuente + credito = total.
    qint64 total = 0;
    // Per-line cost, each rounded to centavos before adding.
    qint64 costo = 0;
};

// Ventas cobradas que cumplen la condición, con el costo de cada línea al centavo: el guardado en la
// línea o, en una venta de antes de guardarlo, el costo de ahora del producto.
Sumas sumarOrdenes(Entorno& env, const QString& condicion, const QVariantList& parametros)
{
    // The condition uses "@" where a pos_order column goes. Example: "@id = ?" becomes "id = ?" in
    // the first query and "o.id = ?" in the joined one; both get the same parameters.
    Sumas s;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT lower(COALESCE(tarin_metodo, '')), COALESCE(amount_total, 0), "
                       "COALESCE(amount_tax, 0), name FROM pos_order WHERE %1 AND (%2) ORDER BY id")
            .arg(cobrada, QString(condicion).remove(QLatin1Char('@'))),
        parametros);
    while (q.next()) {
        const QString metodo = q.value(0).toString();
        const qint64 total = Contabilidad::aCentavos(q.value(1).toDouble());
        s.total += total;
        s.impuesto += Contabilidad::aCentavos(q.value(2).toDouble());
        // The method is lowercased in SQL. Anything other than cash or credit, including an empty
        // method, goes to the bridge account, one line per order.
        if (metodo == QLatin1String("efectivo"))
            s.efectivo += total;
        else if (metodo == QLatin1String("credito") || metodo == QStringLiteral("crédito"))
            s.credito += total;
        else
            s.puente.append({QStringLiteral("%1 · %2").arg(q.value(3).toString(), metodo), total});
    }
    // Cost of each line is qty × the cost saved on the line, or the product's current
    // standard_price, or 0.
    QSqlQuery l = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(l.qty, 0) * COALESCE(l.tarin_costo, t.standard_price, 0) "
                       "FROM pos_order_line l JOIN pos_order o ON o.id = l.order_id "
                       "LEFT JOIN product_product p ON p.id = l.product_id "
                       "LEFT JOIN product_template t ON t.id = p.product_tmpl_id WHERE o.%1 AND (%2)")
            .arg(cobrada, QString(condicion).replace(QStringLiteral("@"), QStringLiteral("o."))),
        parametros);
    while (l.next())
        s.costo += Contabilidad::aCentavos(l.value(0).toDouble());
    return s;
}

// Líneas de ventas: lo cobrado por dónde entró, la venta sin ITBIS, el ITBIS y el costo contra inventario.
QList<Contabilidad::Linea> lineasDeVentas(const Sumas& s)
{
    using namespace Contabilidad;
    // Debits: cash, one bridge line per sale, receivables and cost of sales. Credits: sales
    // without ITBIS, ITBIS and inventory. Example: 118.00 cash with 18.00 ITBIS and cost 60.00
    // gives debits 11800 + 6000 against credits 10000 + 1800 + 6000.
    QList<Linea> r{{Cuenta::caja, s.efectivo, 0, QStringLiteral("Ventas en efectivo")}};
    for (const auto& [detalle, monto] : s.puente)
        r.append({Cuenta::porConciliar, monto, 0, detalle});
    r << Linea{Cuenta::cuentasPorCobrar, s.credito, 0, QStringLiteral("Ventas a crédito")}
      << Linea{Cuenta::ventas, 0, s.total - s.impuesto, QStringLiteral("Ventas sin ITBIS")}
      << Linea{Cuenta::itbisCobrado, 0, s.impuesto, QStringLiteral("ITBIS de las ventas")}
      << Linea{Cuenta::costoVentas, s.costo, 0, QStringLiteral("Costo de lo vendido")}
      << Linea{Cuenta::inventario, 0, s.costo, QStringLiteral("Salida de mercancía")};
    return r;
}

// A NULL session gives nullopt, so asentar writes no session_id on the entry or its lines.
std::optional<qint64> sesionDe(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// Stored in account_move.tarin_regla and matched by yaAsentado. Renaming one would make entries
// already posted unrecognised, so they would post again.
const QString reglaApertura = QStringLiteral("apertura_caja");
const QString reglaCierre = QStringLiteral("cierre_caja");
const QString reglaVenta = QStringLiteral("venta_sin_caja");
const QString reglaDevolucion = QStringLiteral("devolucion");
const QString reglaAbono = QStringLiteral("abono_credito");
const QString reglaCreditoAMano = QStringLiteral("credito_a_mano");
const QString reglaCompra = QStringLiteral("compra");
const QString reglaAnulacion = QStringLiteral("anulacion_venta");

// Una base que llega al libro con ventas, cajas y créditos: se asienta todo lo que ya había, con la fecha
// de cada hecho, por las mismas reglas que lo asentarían hoy.
void migrarLoExistente(Entorno& env)
{
    using namespace Contabilidad;
    // Runs a query and collects its first column as ids.
    auto ids = [&](const QString& sql) {
        QList<qint64> r;
        QSqlQuery q = env.base().ejecutar(sql);
        while (q.next())
            r << q.value(0).toLongLong();
        return r;
    };
    // For each session the opening and the closing are posted, opening first; the dates come from
    // the session itself.
    for (qint64 s : ids(QStringLiteral("SELECT id FROM pos_session ORDER BY id"))) {
        asentarAperturaCaja(env, s);
        asentarCierreCaja(env, s); // una caja aún abierta no asienta nada: lo hará al cerrar
    }
    // Sales outside any register and not themselves returns; sales inside a session are posted by
    // their session's closing.
    for (qint64 v : ids(QStringLiteral("SELECT id FROM pos_order WHERE session_id IS NULL AND "
                                       "tarin_devolucion_de IS NULL ORDER BY id")))
        asentarVentaSinCaja(env, v);
    for (qint64 d : ids(QStringLiteral("SELECT id FROM pos_order WHERE tarin_devolucion_de IS NOT NULL ORDER BY id")))
        asentarDevolucion(env, d);
    // All deposits are visited; asentarAbonoCredito itself skips negative ones.
    for (qint64 a : ids(QStringLiteral("SELECT id FROM tarin_credito_abono ORDER BY id")))
        asentarAbonoCredito(env, a);
    // Only credits typed by hand, with no order behind them.
    for (qint64 c : ids(QStringLiteral("SELECT id FROM tarin_credito WHERE order_id IS NULL ORDER BY id")))
        asentarCreditoAMano(env, c);
    for (qint64 m : ids(QStringLiteral("SELECT id FROM tarin_movimiento ORDER BY id")))
        asentarMovimiento(env, m);
    // Reconciliations must come after this: asentarConciliacion looks for the bridge line of an
    // entry posted above and does nothing if it is not there.
    for (qint64 a : ids(QStringLiteral("SELECT id FROM tarin_movimiento_abono ORDER BY id")))
        asentarAbonoMovimiento(env, a);
    // Al final: lo conciliado sale de las líneas de los cierres y ventas ya asentados arriba.
    for (qint64 c : ids(QStringLiteral("SELECT id FROM tarin_conciliacion ORDER BY id")))
        asentarConciliacion(env, c);
}

} // namespace

namespace Contabilidad {

qint64 aCentavos(double monto)
{
    // Rounds half away from zero after scaling. 19.99 × 100 is 1998.9999999999998 in a double, and
    // llround gives 1999.
    return std::llround(monto * 100.0);
}

double aPesos(qint64 centavos)
{
    return double(centavos) / 100.0;
}

std::optional<qint64> idDeValor(const QJsonValue& v)
{
    // Non-numbers become −1 and fail both the isDouble test and the ≥ 1 test.
    const double d = v.toDouble(-1);
    // Only whole JSON numbers from 1 to 9.0e15 pass; the text "5" or 2.5 gives nullopt.
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15) return std::nullopt;
    return qint64(d);
}

QJsonObject rechazo(const QString& texto)
{
    // A refusal is returned as an object with an "error" field instead of being thrown, so the
    // caller receives the message as a normal result.
    return QJsonObject{{QStringLiteral("error"), texto}};
}

// Takes UTC text "yyyy-MM-dd HH:mm:ss", adds desfaseTiendaSegundos and returns store time to the
// minute. Text that does not parse comes back unchanged.
QString horaTienda(const QString& utc)
{
    QDateTime t = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) return utc;
    t.setTimeSpec(Qt::UTC);
    return t.addSecs(desfaseTiendaSegundos).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

qint64 asentar(Entorno& env, const Asiento& a)
{
    // Returns 0 when this rule and source already have an entry; nothing is written.
    if (yaAsentado(env, a.regla, a.origenModelo, a.origenId)) return 0;
    QList<Linea> lineas;
    qint64 debe = 0, haber = 0;
    for (Linea l : a.lineas) {
        // Un monto negativo de un lado es positivo del otro; dos lados en la misma línea se compensan.
        const qint64 neto = l.debe - l.haber;
        if (neto == 0) continue;
        l.debe = neto > 0 ? neto : 0;
        l.haber = neto < 0 ? -neto : 0;
        debe += l.debe;
        haber += l.haber;
        lineas << l;
    }
    // The check runs before anything is created, so an unbalanced entry leaves no rows behind.
    if (debe != haber)
        throw ErrorOdoo::interno(QStringLiteral("El asiento «%1» no cuadra: debe %2, haber %3.")
                                     .arg(a.concepto, pesosDe(debe), pesosDe(haber)));
    // Balanced but empty, such as an opening with a fund of 0: no entry, and 0 is returned.
    if (lineas.isEmpty()) return 0;

    Entorno e = env.comoServidor();
    QJsonObject valores{{QStringLiteral("ref"), a.concepto},
                        {QStringLiteral("date"), a.fechaUtc},
                        {QStringLiteral("tarin_regla"), a.regla},
                        {QStringLiteral("tarin_origen_modelo"), a.origenModelo},
                        {QStringLiteral("tarin_origen_id"), a.origenId}};
    if (a.sesion) valores.insert(QStringLiteral("session_id"), *a.sesion);
    const qint64 id = e.crear(modeloAsiento, valores);
    // The name needs the new id, so it is set afterwards with a direct UPDATE; id 42 becomes
    // "AS/000042", zero-padded to six digits.
    env.base().ejecutar(QStringLiteral("UPDATE account_move SET name = ? WHERE id = ?"),
                        {QStringLiteral("AS/%1").arg(id, 6, 10, QLatin1Char('0')), id});
    for (const Linea& l : lineas) {
        // A line without its own detail takes the entry's concept. Amounts go back to pesos only
        // here, when stored.
        QJsonObject v{{QStringLiteral("move_id"), id},
                      {QStringLiteral("account_id"), idCuenta(env, l.cuenta)},
                      {QStringLiteral("name"), l.detalle.isEmpty() ? a.concepto : l.detalle},
                      {QStringLiteral("debit"), double(l.debe) / 100.0},
                      {QStringLiteral("credit"), double(l.haber) / 100.0},
                      {QStringLiteral("date"), a.fechaUtc}};
        if (a.sesion) v.insert(QStringLiteral("session_id"), *a.sesion);
        e.crear(modeloLinea, v);
    }
    // The id lets asentarConciliacion mark the lines of the entry it just posted.
    return id;
}

// Dated at start_at and tied to the session; a fund of 0 nets every line to zero, so nothing
// posts.
void asentarAperturaCaja(Entorno& env, qint64 sesion)
{
    if (!hayLibro(env)) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name, start_at, COALESCE(cash_register_balance_start, 0) FROM pos_session "
                       "WHERE id = ?"),
        {sesion});
    if (!q.next()) return;
    const qint64 fondo = aCentavos(q.value(2).toDouble());
    // El fondo lo pone el dueño en la gaveta al abrir; vuelve a él al cerrar.
    asentar(env, Asiento{reglaApertura,
                         QStringLiteral("pos.session"),
                         sesion,
                         QStringLiteral("Fondo de apertura de %1").arg(q.value(0).toString()),
                         q.value(1).toString(),
                         sesion,
                         {{Cuenta::caja, fondo, 0, QStringLiteral("Fondo de la gaveta")},
                          {Cuenta::aportesDueno, 0, fondo, QStringLiteral("Fondo que pone el dueño")}}});
}

void asentarCierreCaja(Entorno& env, qint64 sesion)
{
    // Posts only sessions in state closed, dated at stop_at; for an open session nothing is
    // written and migration or a later close posts it.
    if (!hayLibro(env)) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name, stop_at, COALESCE(cash_register_balance_start, 0), "
                       "COALESCE(tarin_con_conteo, 0), COALESCE(tarin_diferencia, 0) FROM pos_session "
                       "WHERE id = ? AND state = 'closed'"),
        {sesion});
    if (!q.next()) return;
    const QString nombre = q.value(0).toString();
    const qint64 fondo = aCentavos(q.value(2).toDouble());
    // The count difference counts only when the session was counted (tarin_con_conteo); otherwise
    // it is taken as 0.
    const qint64 diferencia = q.value(3).toBool() ? aCentavos(q.value(4).toDouble()) : 0;
    // Sólo las ventas: devoluciones y abonos que pasaron por esta gaveta ya se asentaron al hacerse.
    const Sumas s = sumarOrdenes(env, QStringLiteral("@session_id = ? AND @tarin_devolucion_de IS NULL"),
                                 {sesion});
    QList<Linea> lineas = lineasDeVentas(s);
    // Undoes the opening: the fund leaves the drawer and goes back to the owner.
    lineas << Linea{Cuenta::aportesDueno, fondo, 0, QStringLiteral("El fondo vuelve al dueño")}
           << Linea{Cuenta::caja, 0, fondo, QStringLiteral("Fondo que sale de la gaveta")};
    // Example: a difference of −250 debits shortfalls 250 and credits cash 250; a positive one
    // debits cash and credits surpluses.
    if (diferencia > 0)
        lineas << Linea{Cuenta::caja, diferencia, 0, QStringLiteral("Sobrante del arqueo")}
               << Linea{Cuenta::sobrantesCaja, 0, diferencia, QStringLiteral("Sobrante del arqueo")};
    else if (diferencia < 0)
        lineas << Linea{Cuenta::faltantesCaja, -diferencia, 0, QStringLiteral("Faltante del arqueo")}
               << Linea{Cuenta::caja, 0, -diferencia, QStringLiteral("Faltante del arqueo")};
    asentar(env, Asiento{reglaCierre, QStringLiteral("pos.session"), sesion,
                         QStringLiteral("Cierre de %1").arg(nombre), q.value(1).toString(), sesion, lineas});
}

void asentarVentaSinCaja(Entorno& env, qint64 venta)
{
    if (!hayLibro(env)) return;
    // Only paid sales with no session that are not returns; other sales leave this function
    // without posting.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name, date_order FROM pos_order WHERE id = ? AND session_id IS NULL AND "
                       "tarin_devolucion_de IS NULL AND %1")
            .arg(cobrada),
        {venta});
    if (!q.next()) return;
    const Sumas s = sumarOrdenes(env, QStringLiteral("@id = ?"), {venta});
    asentar(env, Asiento{reglaVenta, QStringLiteral("pos.order"), venta, q.value(0).toString(),
                         q.value(1).toString(), std::nullopt, lineasDeVentas(s)});
}

// Reverses a sale's lines, swapping debit and credit, but only if the sale was already posted. The
// sale must still be in a paid state, because both this query and sumarOrdenes filter by cobrada.
void asentarAnulacion(Entorno& env, qint64 venta)
{
    if (!hayLibro(env)) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT o.name, o.session_id FROM pos_order o WHERE o.id = ? AND o.%1").arg(cobrada),
        {venta});
    if (!q.next()) return;
    const QString nombre = q.value(0).toString();
    const std::optional<qint64> sesion = sesionDe(q.value(1));
    // Releases this query's result before the next queries run on the same connection.
    q.finish();
    // A sale in a session was posted by its session's closing; one without a session was posted by
    // venta_sin_caja. If neither exists, nothing is reversed.
    const bool enDiario = sesion ? yaAsentado(env, reglaCierre, QStringLiteral("pos.session"), *sesion)
                                 : yaAsentado(env, reglaVenta, QStringLiteral("pos.order"), venta);
    if (!enDiario) return;
    QList<Linea> lineas;
    for (Linea l : lineasDeVentas(sumarOrdenes(env, QStringLiteral("@id = ?"), {venta}))) {
        std::swap(l.debe, l.haber);
        lineas << l;
    }
    // Dated at the time of cancelling, not at the sale's date.
    asentar(env, Asiento{reglaAnulacion, QStringLiteral("pos.order"), venta,
                         QStringLiteral("Anulación de %1").arg(nombre),
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), sesion,
                         lineas});
}

void asentarDevolucion(Entorno& env, qint64 devolucion)
{
    if (!hayLibro(env)) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name, date_order, session_id, lower(COALESCE(tarin_metodo, '')) FROM pos_order "
                       "WHERE id = ? AND tarin_devolucion_de IS NOT NULL AND %1")
            .arg(cobrada),
        {devolucion});
    if (!q.next()) return;
    const QString nombre = q.value(0).toString();
    const Sumas s = sumarOrdenes(env, QStringLiteral("@id = ?"), {devolucion});
    // Return amounts are negative, so reembolso, impuesto and costo are flipped to positive.
    const qint64 reembolso = -s.total;
    // De una venta fiada sale en efectivo sólo lo ya abonado (el reintegro de la cuenta); el resto baja lo
    // que se debe.
    qint64 enEfectivo = reembolso;
    // Any method other than cash pays back in cash only the refund deposits noted "Reintegro de
    // <name>"; those are negative, so the sign is flipped.
    if (q.value(3).toString() != QLatin1String("efectivo")) {
        QSqlQuery r = env.base().ejecutar(
            QStringLiteral("SELECT COALESCE(SUM(monto), 0) FROM tarin_credito_abono WHERE note = ?"),
            {QStringLiteral("Reintegro de %1").arg(nombre)});
        enEfectivo = r.next() ? -aCentavos(r.value(0).toDouble()) : 0;
    }
    const qint64 impuesto = -s.impuesto;
    const qint64 costo = -s.costo;
    // Example for a cash return of 118.00 with 18.00 ITBIS and cost 60.00: debits 10000 + 1800 +
    // 6000, credits 11800 cash + 0 receivables + 6000 cost.
    asentar(env, Asiento{reglaDevolucion,
                         QStringLiteral("pos.order"),
                         devolucion,
                         nombre,
                         q.value(1).toString(),
                         sesionDe(q.value(2)),
                         {{Cuenta::devoluciones, reembolso - impuesto, 0, QStringLiteral("Devuelto sin ITBIS")},
                          {Cuenta::itbisCobrado, impuesto, 0, QStringLiteral("ITBIS devuelto")},
                          {Cuenta::caja, 0, enEfectivo, QStringLiteral("Reembolso en efectivo")},
                          {Cuenta::cuentasPorCobrar, 0, reembolso - enEfectivo,
                           QStringLiteral("Baja del saldo fiado")},
                          {Cuenta::inventario, costo, 0, QStringLiteral("Vuelve la mercancía")},
                          {Cuenta::costoVentas, 0, costo, QStringLiteral("Costo devuelto")}}});
}

void asentarAbonoCredito(Entorno& env, qint64 abono)
{
    if (!hayLibro(env)) return;
    // Un monto negativo es el reintegro de una devolución: lo asienta la devolución.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT a.monto, a.fecha, a.session_id, COALESCE(c.cliente, '') FROM tarin_credito_abono a "
                       "LEFT JOIN tarin_credito c ON c.id = a.credito_id WHERE a.id = ? AND a.monto > 0"),
        {abono});
    // Negative or zero deposits and unknown ids return without posting.
    if (!q.next()) return;
    const qint64 monto = aCentavos(q.value(0).toDouble());
    // Cash comes in and the customer's receivable goes down by the same amount, dated at the
    // deposit and tied to its session if it has one.
    asentar(env, Asiento{reglaAbono,
                         QStringLiteral("tarin.credito.abono"),
                         abono,
                         QStringLiteral("Abono de %1").arg(q.value(3).toString()),
                         q.value(1).toString(),
                         sesionDe(q.value(2)),
                         {{Cuenta::caja, monto, 0, QStringLiteral("Abono en efectivo")},
                          {Cuenta::cuentasPorCobrar, 0, monto, QStringLiteral("Baja del saldo fiado")}}});
}

void asentarCreditoAMano(Entorno& env, qint64 credito)
{
    if (!hayLibro(env)) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT cliente, monto, create_date FROM tarin_credito WHERE id = ? AND order_id IS NULL"),
        {credito});
    if (!q.next()) return;
    const qint64 monto = aCentavos(q.value(1).toDouble());
    // No se sabe qué se fió ni si llevaba ITBIS: entra entero como ingreso propio, sin costo.
    asentar(env, Asiento{reglaCreditoAMano,
                         QStringLiteral("tarin.credito"),
                         credito,
                         QStringLiteral("Fiado a %1").arg(q.value(0).toString()),
                         q.value(2).toString(),
                         std::nullopt,
                         {{Cuenta::cuentasPorCobrar, monto, 0, QStringLiteral("Fiado anotado a mano")},
                          {Cuenta::fiadoAMano, 0, monto, QStringLiteral("Fiado anotado a mano")}}});
}

void asentarCompra(Entorno& env, const Compra& c)
{
    if (!hayLibro(env)) return;
    // Whatever is not paid in cash or by bank stays owed: costo 1000 + itbis 180 with 500 in cash
    // leaves 680 in accounts payable.
    const qint64 total = c.costo + c.itbis;
    // A register session is looked up only when cash was paid.
    const std::optional<qint64> sesion = c.enEfectivo != 0 ? cajaDelEfectivo(env) : std::nullopt;
    asentar(env, Asiento{reglaCompra,
                         c.origenModelo,
                         c.origenId,
                         c.concepto,
                         c.fechaUtc,
                         sesion,
                         {{Cuenta::inventario, c.costo, 0, QStringLiteral("Mercancía recibida")},
                          {Cuenta::itbisPagado, c.itbis, 0, QStringLiteral("ITBIS de la compra")},
                          {Cuenta::caja, 0, c.enEfectivo, QStringLiteral("Pagado en efectivo")},
                          {Cuenta::banco, 0, c.porBanco, QStringLiteral("Pagado por banco")},
                          {Cuenta::cuentasPorPagar, 0, total - c.enEfectivo - c.porBanco,
                           QStringLiteral("Queda por pagar")}}});
}

} // namespace Contabilidad

void registrarContabilidad(Registro& r)
{
    Modelo& cuenta =
        r.modelo(modeloCuenta).escrituraSoloServidor().sinBorrar().ordenPorDefecto(QStringLiteral("code"));
    // Unique, because sembrarPlan and idCuenta find accounts by code.
    cuenta.campo(QStringLiteral("code"), TipoCampo::Caracter).obligatorio().irrepetible();
    cuenta.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    cuenta.seleccion(QStringLiteral("tarin_tipo"), tipos).obligatorio();

    // Los asientos y sus líneas son el registro de lo que pasó: sólo los escribe el servidor y no se borran.
    Modelo& asiento =
        r.modelo(modeloAsiento).escrituraSoloServidor().sinBorrar().ordenPorDefecto(QStringLiteral("date, id"));
    asiento.campo(QStringLiteral("name"), TipoCampo::Caracter);
    asiento.campo(QStringLiteral("ref"), TipoCampo::Caracter);
    asiento.campo(QStringLiteral("date"), TipoCampo::FechaHora).obligatorio().conIndice();
    asiento.campo(QStringLiteral("tarin_regla"), TipoCampo::Caracter).obligatorio();
    asiento.campo(QStringLiteral("tarin_origen_modelo"), TipoCampo::Caracter);
    // Indexed for the yaAsentado lookup that runs before every entry.
    asiento.campo(QStringLiteral("tarin_origen_id"), TipoCampo::Entero).conIndice();
    asiento.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));

    Modelo& linea =
        r.modelo(modeloLinea).escrituraSoloServidor().sinBorrar().ordenPorDefecto(QStringLiteral("date, id"));
    linea.relacion(QStringLiteral("move_id"), modeloAsiento).obligatorio();
    linea.relacion(QStringLiteral("account_id"), modeloCuenta).obligatorio();
    linea.campo(QStringLiteral("name"), TipoCampo::Caracter);
    linea.campo(QStringLiteral("debit"), TipoCampo::Decimal);
    linea.campo(QStringLiteral("credit"), TipoCampo::Decimal);
    linea.campo(QStringLiteral("date"), TipoCampo::FechaHora).obligatorio().conIndice();
    linea.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));
    // Un cobro por conciliar pasa a conciliado cuando se confirma contra el banco.
    linea.campo(QStringLiteral("tarin_conciliado"), TipoCampo::Logico);
    // Los saldos de los estados suman por cuenta hasta una fecha: con el debe y el haber en el índice no
    // leen la tabla (un año de ventas de una tienda son cientos de miles de líneas).
    linea.indice({QStringLiteral("account_id"), QStringLiteral("date"), QStringLiteral("debit"), QStringLiteral("credit")});

    // The other ledger files add their models and methods to this same registry.
    registrarEstadosFinancieros(r);
    registrarMovimientos(r);
    registrarConciliacion(r);

    // The plan is seeded before the existing data is posted; idCuenta throws for any code not yet
    // in account_account.
    r.pasoDeDatos(QStringLiteral("plan de cuentas"), sembrarPlan);
    // Posting existing data uses the same rule names as live posting, so later live calls find
    // those entries and skip them.
    r.pasoDeDatos(QStringLiteral("libro diario de lo existente"), migrarLoExistente);
}

} // namespace TarinTienda
