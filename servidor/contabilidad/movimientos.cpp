// Gastos y cuentas por pagar: lo que sale de la tienda fuera de las ventas. Cada uno, y cada abono a una
// cuenta, asienta en el libro diario en la misma transacción; el efectivo pasa por la caja del efectivo.

#include "servidor/contabilidad/movimientos.h"

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace Contabilidad {

namespace {

// Format of every stored UTC instant written here and of the optional fechaUtc that problemaDe
// checks, so it has to stay equal to the AAAA-MM-DD HH:MM:SS form the diary expects.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A gasto is created already pagado; a cuenta por pagar is created pendiente and turns pagado only
// when abonar brings its saldo to exactly zero.
const QString pendiente = QStringLiteral("pendiente");
const QString pagado = QStringLiteral("pagado");
// The default method when none is sent, and the only method that maps to the caja account and gets
// a caja session attached.
const QString efectivo = QStringLiteral("Efectivo");
const QString nombreSoporte = QStringLiteral("Soporte gasto.jpg");
// These rule names go into Asiento.regla and, with the origin model and id, identify each posting
// for asentar's once-per-rule check, so renaming one makes earlier entries stop counting as that
// rule's.
const QString reglaGasto = QStringLiteral("gasto");
const QString reglaPorPagar = QStringLiteral("cuenta_por_pagar");
const QString reglaAbono = QStringLiteral("abono_cuenta");
// 100000000000 centavos is 1,000,000,000.00 pesos; only problemaDe checks it, and an abono is
// bounded by the saldo instead.
constexpr qint64 montoMaximo = 100000000000; // mil millones de pesos, en centavos
// These text limits are compared with QString::size, which counts UTF-16 units, not bytes.
constexpr int descripcionMaxima = 2000;
constexpr int suplidorMaximo = 200;
constexpr int facturaMaxima = 100;
// 15 * 1024 * 1024 = 15,728,640 bytes, measured on the decoded image, not on its base64 text.
constexpr qsizetype soporteMaximo = 15 * 1024 * 1024;

// Cuenta del plan de una categoría: la mercancía a inventario, las demás a su cuenta de gasto. Vacía si no
// es una categoría del catálogo.
QString cuentaDeCategoria(Entorno& env, const QString& categoria)
{
    // A movement with no category still posts: it goes to otros gastos (6299).
    if (categoria.isEmpty()) return Cuenta::otrosGastos;
    // Merchandise bought as a gasto raises inventory (1301) instead of an expense account.
    if (categoria == categoriaMercancia) return Cuenta::inventario;
    // The lookup is by account name, and code >= '62' is a text comparison, so 6101, 6102 and 6103
    // ("61" sorts before "62") can never be chosen as a category here, which matches the list
    // categoriasDeGasto offers.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT code FROM account_account WHERE name = ? AND tarin_tipo = 'gasto' AND code >= '62'"),
        {categoria});
    // An empty result marks an unknown category; problemaDe turns it into the "not in the catalog"
    // message.
    return q.next() ? q.value(0).toString() : QString();
}

// El efectivo sale de la gaveta; lo demás (transferencia, cheque, tarjeta de débito) sale del banco.
QString cuentaDeMetodo(const QString& metodo)
{
    // The comparison is exact and case-sensitive: only "Efectivo" maps to caja, and every other
    // string, known or not, maps to banco.
    return metodo == efectivo ? Cuenta::caja : Cuenta::banco;
}

// A NULL session_id becomes nullopt, so the entry is tied to no caja.
std::optional<qint64> sesionDe(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// El día de la tienda de un instante UTC guardado: "AAAA-MM-DD".
QString diaTienda(const QString& utc)
{
    // horaTienda gives "AAAA-MM-DD HH:MM" in store time; its first ten characters are the store
    // day, which can differ from the UTC date near midnight.
    return horaTienda(utc).left(10);
}

// Undefined, null and false count as absent; an empty string or 0 does not.
bool vacio(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool());
}

// An absent argument gives an empty string and a non-string throws a ValidationError rather than
// returning a rechazo; trimming turns a whitespace-only value into empty.
QString textoDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (vacio(v)) return {};
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como texto.").arg(metodo, nombre));
    return v.toString().trimmed();
}

// Un monto en pesos que la persona escribió: número mayor que cero, en centavos; nullopt si no lo es.
std::optional<qint64> montoDe(const QJsonValue& v)
{
    // Only finite JSON numbers pass: a numeric string such as "10" or a NaN is refused before
    // conversion to centavos.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    const qint64 c = aCentavos(v.toDouble());
    // The test runs on the converted centavos, so an amount whose centavos come to zero or less is
    // refused.
    if (c <= 0) return std::nullopt;
    return c;
}

// Each argument is read by position or by name; early problems return {"error": ...} without
// writing, problemaDe catches the rest, and only then does registrarMovimiento create the row and
// post it in the same transaction.
QJsonValue registrar(Llamada& l)
{
    const QString metodo = QStringLiteral("contab_registrar_app");
    NuevoMovimiento m;
    m.tipo = textoDe(l, 0, QStringLiteral("tipo"), metodo);
    // The type is checked before the amount, so a wrong type is the first message the person sees.
    if (m.tipo != tipoGasto && m.tipo != tipoPorPagar)
        return rechazo(QStringLiteral("No se reconoce el tipo de movimiento: debe ser un gasto o una cuenta por pagar."));
    const std::optional<qint64> monto = montoDe(l.argumento(1, QStringLiteral("monto")));
    if (!monto) return rechazo(QStringLiteral("El monto debe ser un número mayor que cero."));
    m.monto = *monto;
    m.categoria = textoDe(l, 2, QStringLiteral("categoria"), metodo);
    m.descripcion = textoDe(l, 3, QStringLiteral("descripcion"), metodo);
    m.suplidor = textoDe(l, 4, QStringLiteral("suplidor"), metodo);
    m.metodo = textoDe(l, 6, QStringLiteral("metodo"), metodo);
    // The default is cash; an unrecognized method is caught later by problemaDe.
    if (m.metodo.isEmpty()) m.metodo = efectivo;
    const QJsonValue vence = l.argumento(7, QStringLiteral("vencimiento"));
    if (!vacio(vence)) {
        // A non-string value converts to an empty string and an invalid date, and isString is
        // checked as well; years outside 2000–2100 are refused.
        const QDate d = QDate::fromString(vence.toString().trimmed(), Qt::ISODate);
        if (!vence.isString() || !d.isValid() || d.year() < 2000 || d.year() > 2100)
            return rechazo(QStringLiteral("No se entiende la fecha de vencimiento: debe ser AAAA-MM-DD."));
        // The date is stored in its normalized ISO form, not as it was typed.
        m.vencimiento = d.toString(Qt::ISODate);
    }
    m.numFactura = textoDe(l, 8, QStringLiteral("num_factura"), metodo);
    const QString foto = textoDe(l, 9, QStringLiteral("foto"), metodo);
    if (!foto.isEmpty()) {
        // Any invalid base64 character aborts the decoding, and the decoded bytes must be
        // recognized by mimeDeImagen as an image; the 15 MB limit is checked afterwards by
        // problemaDe.
        const auto datos = QByteArray::fromBase64Encoding(foto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!datos || datos.decoded.isEmpty() || mimeDeImagen(datos.decoded).isEmpty())
            return rechazo(QStringLiteral("La foto del soporte no es una imagen válida."));
        m.soporte = datos.decoded;
        // The file name is read only when a photo came with the call.
        m.soporteNombre = nombreBaseDeArchivo(textoDe(l, 10, QStringLiteral("foto_nombre"), metodo));
    }
    // Running the checks here returns a correctable rechazo, where registrarMovimiento would throw
    // a ValidationError for the same problem.
    if (const QString problema = problemaDe(l.env, m); !problema.isEmpty()) return rechazo(problema);
    return movimientoJson(l.env, registrarMovimiento(l.env, m));
}

QJsonValue catalogos(Llamada& l)
{
    // These are the same lists problemaDe and abonar check against, so the form only offers values
    // that will be accepted.
    return QJsonObject{{QStringLiteral("categorias"), QJsonArray::fromStringList(categoriasDeGasto(l.env))},
                       {QStringLiteral("metodos"), QJsonArray::fromStringList(metodosDePago())}};
}

// donde is pasted into the SQL text, so callers pass fixed clauses with ? placeholders and their
// values in parametros; every row costs one more query in movimientoJson, and when suma is given
// the saldos are added to it in centavos.
QJsonArray movimientosJson(Entorno& env, const QString& donde, const QVariantList& parametros, qint64* suma)
{
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT id, saldo FROM tarin_movimiento WHERE %1").arg(donde),
                                      parametros);
    QJsonArray r;
    while (q.next()) {
        r.append(movimientoJson(env, q.value(0).toLongLong()));
        if (suma) *suma += aCentavos(q.value(1).toDouble());
    }
    return r;
}

QJsonValue movimientosDelMes(Llamada& l)
{
    // A month that isn't "AAAA-MM" throws a ValidationError here.
    const QDate primero = mesPedido(l, QStringLiteral("contab_movimientos_app"));
    qint64 registrado = 0;
    // The range is half-open: from the start of the first day up to, but not including, the start
    // of the next month's first day.
    const QJsonArray items = movimientosJson(
        l.env, QStringLiteral("fecha >= ? AND fecha < ? ORDER BY fecha DESC, id DESC"),
        {inicioDiaUtc(primero), inicioDiaUtc(primero.addMonths(1))}, nullptr);
    // registrado adds the full monto of every listed movement of both types, including those
    // posted elsewhere, while gastos and compras come from the diary, so the totals need not
    // agree.
    for (const QJsonValue& v : items)
        registrado += aCentavos(v[QStringLiteral("monto")].toDouble());
    // "gastos" es lo mismo que los gastos operativos del corte del mes: ambos se leen del diario.
    const EgresosMes e = egresosDelMes(l.env, primero);
    return QJsonObject{{QStringLiteral("mes"), primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("resumen"),
                        QJsonObject{{QStringLiteral("gastos"), aPesos(e.operativos)},
                                    {QStringLiteral("compras"), aPesos(e.inversion)},
                                    {QStringLiteral("registrado"), aPesos(registrado)},
                                    {QStringLiteral("cantidad"), items.size()}}},
                       {QStringLiteral("items"), items}};
}

QJsonValue cuentasPorPagar(Llamada& l)
{
    // The store's today as ISO text; the SQL compares it with vencimiento as text, which orders
    // correctly because both are AAAA-MM-DD.
    const QString hoy = fechaTienda(QDateTime::currentDateTimeUtc()).toString(Qt::ISODate);
    qint64 total = 0;
    // Las vencidas primero (la más vieja arriba), luego por vencimiento; las que no vencen al final.
    const QJsonArray items = movimientosJson(
        l.env,
        QStringLiteral("tipo = ? AND state = ? ORDER BY (vencimiento IS NOT NULL AND vencimiento < ?) DESC, "
                       "vencimiento IS NULL, vencimiento, fecha, id"),
        {tipoPorPagar, pendiente, hoy}, &total);
    // total_pendiente is the sum of the saldos of the listed pendiente accounts.
    return QJsonObject{{QStringLiteral("total_pendiente"), aPesos(total)}, {QStringLiteral("items"), items}};
}

QJsonValue abonar(Llamada& l)
{
    const QString metodo = QStringLiteral("abonar_cuenta_app");
    // With an invalid id the query still runs with 0, which matches no row, so a bad id and an
    // unknown id get the same message.
    const std::optional<qint64> id = idDeValor(l.argumento(0, QStringLiteral("id")));
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT tipo, state, saldo, pagado, COALESCE(NULLIF(suplidor, ''), descripcion, '') "
                       "FROM tarin_movimiento WHERE id = ?"),
        {id.value_or(0)});
    if (!id || !q.next()) return rechazo(QStringLiteral("Esa cuenta por pagar no existe."));
    const qint64 saldo = aCentavos(q.value(2).toDouble());
    const qint64 yaPagado = aCentavos(q.value(3).toDouble());
    const QString a = q.value(4).toString();
    // This also catches a gasto, which is created pagado with saldo zero.
    if (q.value(1).toString() != pendiente || saldo <= 0)
        return rechazo(QStringLiteral("Esa cuenta ya está pagada."));
    const std::optional<qint64> monto = montoDe(l.argumento(1, QStringLiteral("monto")));
    if (!monto) return rechazo(QStringLiteral("El abono debe ser un número mayor que cero."));
    QString forma = textoDe(l, 2, QStringLiteral("metodo"), metodo);
    if (forma.isEmpty()) forma = efectivo;
    if (!metodosDePago().contains(forma))
        return rechazo(QStringLiteral("No se reconoce el método de pago «%1».").arg(forma));
    // Paying exactly the saldo is allowed. With a saldo of 1,500.00, an abono of 2,000.00 is
    // refused, while one of 1,500.00 leaves queda at 0 and closes the account.
    if (*monto > saldo)
        return rechazo(QStringLiteral("El abono (%1) pasa de lo que se debe%2 (%3).")
                           .arg(pesos(aPesos(*monto)), a.isEmpty() ? QString() : QStringLiteral(" a ") + a,
                                pesos(aPesos(saldo))));
    // Both models accept writes only from the server (see registrarMovimientos), so the abono row
    // and the new saldo are written through this server Entorno.
    Entorno e = l.env.comoServidor();
    QJsonObject valores{{QStringLiteral("movimiento_id"), *id},
                        {QStringLiteral("monto"), aPesos(*monto)},
                        {QStringLiteral("metodo"), forma},
                        {QStringLiteral("fecha"), QDateTime::currentDateTimeUtc().toString(formatoUtc)}};
    // Only a cash abono is tied to the caja session, and only when cajaDelEfectivo gives one.
    if (forma == efectivo)
        if (const auto sesion = cajaDelEfectivo(l.env)) valores.insert(QStringLiteral("session_id"), *sesion);
    // The abono row is created first and then posted: cuentas por pagar is debited and caja or
    // banco is credited.
    asentarAbonoMovimiento(l.env, e.crear(modeloAbonoMovimiento, valores));
    // The arithmetic is done in centavos, so repeated abonos do not drift from float sums before
    // being written back as pesos.
    const qint64 queda = saldo - *monto;
    QJsonObject cambio{{QStringLiteral("saldo"), aPesos(queda)}, {QStringLiteral("pagado"), aPesos(yaPagado + *monto)}};
    // The state changes only when nothing is left; a partial abono keeps the account pendiente.
    if (queda == 0) cambio.insert(QStringLiteral("state"), pagado);
    e.escribir(modeloMovimiento, {*id}, cambio);
    return movimientoJson(l.env, *id);
}

QJsonValue abonosDeCuenta(Llamada& l)
{
    // An invalid id gives an empty list, not a rechazo.
    const std::optional<qint64> id = idDeValor(l.argumento(0, QStringLiteral("id")));
    QJsonArray r;
    if (!id) return r;
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT id, fecha, metodo, monto FROM tarin_movimiento_abono WHERE movimiento_id = ? "
                       "ORDER BY fecha, id"),
        {*id});
    while (q.next())
        r.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                             {QStringLiteral("fecha"), diaTienda(q.value(1).toString())},
                             {QStringLiteral("metodo"), q.value(2).toString()},
                             {QStringLiteral("monto"), aPesos(aCentavos(q.value(3).toDouble()))}});
    return r;
}

} // namespace

// Un gasto: de la cuenta de su categoría contra lo que lo pagó. Una cuenta por pagar: contra lo que se
// debe al suplidor.
void asentarMovimiento(Entorno& env, qint64 id)
{
    // Rows flagged tarin_asiento_aparte (NULL counts as not flagged) and unknown ids return
    // without posting, so calling this for them is harmless.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT tipo, monto, COALESCE(categoria, ''), COALESCE(descripcion, ''), "
                       "COALESCE(suplidor, ''), metodo, fecha, session_id FROM tarin_movimiento WHERE id = ? "
                       "AND NOT COALESCE(tarin_asiento_aparte, 0)"),
        {id});
    if (!q.next()) return;
    const bool esGasto = q.value(0).toString() == tipoGasto;
    const qint64 monto = aCentavos(q.value(1).toDouble());
    const QString categoria = q.value(2).toString();
    const QString cuenta = cuentaDeCategoria(env, categoria);
    QString concepto = q.value(3).toString();
    // The concept is the description, else the category, else "Otros gastos", with the supplier
    // appended. For example, an empty description, category "Limpieza" and a supplier give
    // "Limpieza · " followed by the supplier.
    if (concepto.isEmpty()) concepto = categoria.isEmpty() ? QStringLiteral("Otros gastos") : categoria;
    if (!q.value(4).toString().isEmpty()) concepto += QStringLiteral(" · ") + q.value(4).toString();
    // A gasto credits caja or banco according to its method; a cuenta por pagar always credits
    // cuentas por pagar, whatever method was stored.
    const QString contra = esGasto ? cuentaDeMetodo(q.value(5).toString()) : Cuenta::cuentasPorPagar;
    // Both lines carry the same monto, so the entry balances by construction. The date is the
    // movement's stored fecha, not now, so a later migration pass posts it on the day it happened.
    asentar(env, Asiento{esGasto ? reglaGasto : reglaPorPagar,
                         modeloMovimiento,
                         id,
                         concepto,
                         q.value(6).toString(),
                         sesionDe(q.value(7)),
                         {{cuenta, monto, 0, concepto},
                          {contra, 0, monto,
                           esGasto ? QStringLiteral("Pagado en %1").arg(q.value(5).toString().toLower())
                                   : QStringLiteral("Queda por pagar")}}});
}

void asentarAbonoMovimiento(Entorno& env, qint64 abono)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT a.monto, a.metodo, a.fecha, a.session_id, COALESCE(m.suplidor, ''), "
                       "COALESCE(m.descripcion, '') FROM tarin_movimiento_abono a "
                       "JOIN tarin_movimiento m ON m.id = a.movimiento_id WHERE a.id = ?"),
        {abono});
    if (!q.next()) return;
    const qint64 monto = aCentavos(q.value(0).toDouble());
    // The payee is the supplier, or the description when there is no supplier.
    const QString a = q.value(4).toString().isEmpty() ? q.value(5).toString() : q.value(4).toString();
    const QString concepto = a.isEmpty() ? QStringLiteral("Abono a cuenta por pagar") : QStringLiteral("Abono a %1").arg(a);
    // This mirrors the cuenta_por_pagar entry: an account of 1,000.00 credits 2101 by 1,000.00,
    // and abonos of 600.00 and 400.00 debit it back to zero.
    asentar(env, Asiento{reglaAbono,
                         modeloAbonoMovimiento,
                         abono,
                         concepto,
                         q.value(2).toString(),
                         sesionDe(q.value(3)),
                         {{Cuenta::cuentasPorPagar, monto, 0, concepto},
                          {cuentaDeMetodo(q.value(1).toString()), 0, monto,
                           QStringLiteral("Pagado en %1").arg(q.value(1).toString().toLower())}}});
}

// Only the first method maps to caja; the other three all map to banco.
QStringList metodosDePago()
{
    return {efectivo, QStringLiteral("Transferencia"), QStringLiteral("Tarjeta"), QStringLiteral("Cheque")};
}

// This uses the same filter as cuentaDeCategoria, ordered by code; merchandise is inserted just
// before the 6299 account, so it is offered only when that account exists, although
// cuentaDeCategoria accepts it either way.
QStringList categoriasDeGasto(Entorno& env)
{
    // Nómina y dietas tienen su propia pantalla; un faltante de caja lo asienta el arqueo.
    QSqlQuery q = env.base().ejecutar(QStringLiteral(
        "SELECT code, name FROM account_account WHERE tarin_tipo = 'gasto' AND code >= '62' ORDER BY code"));
    QStringList r;
    while (q.next()) {
        if (q.value(0).toString() == Cuenta::otrosGastos) r << categoriaMercancia;
        // The account name is what the form shows and what cuentaDeCategoria looks up again.
        r << q.value(1).toString();
    }
    return r;
}

// An empty result means the movement is valid; the order of the checks decides which problem is
// reported when there are several, and the category check reads the database.
QString problemaDe(Entorno& env, const NuevoMovimiento& m)
{
    if (m.tipo != tipoGasto && m.tipo != tipoPorPagar)
        return QStringLiteral("No se reconoce el tipo de movimiento: debe ser un gasto o una cuenta por pagar.");
    if (m.monto <= 0) return QStringLiteral("El monto debe ser un número mayor que cero.");
    if (m.monto > montoMaximo) return QStringLiteral("El monto es demasiado grande.");
    if (cuentaDeCategoria(env, m.categoria).isEmpty())
        return QStringLiteral("La categoría «%1» no está en el catálogo.").arg(m.categoria);
    if (!metodosDePago().contains(m.metodo))
        return QStringLiteral("No se reconoce el método de pago «%1».").arg(m.metodo);
    if (!m.vencimiento.isEmpty() && !QDate::fromString(m.vencimiento, Qt::ISODate).isValid())
        return QStringLiteral("No se entiende la fecha de vencimiento: debe ser AAAA-MM-DD.");
    // An empty fechaUtc is valid and means now (see registrarMovimiento).
    if (!m.fechaUtc.isEmpty() && !QDateTime::fromString(m.fechaUtc, formatoUtc).isValid())
        return QStringLiteral("No se entiende la fecha del movimiento.");
    if (m.descripcion.size() > descripcionMaxima)
        return QStringLiteral("La descripción lleva hasta %1 caracteres.").arg(descripcionMaxima);
    if (m.suplidor.size() > suplidorMaximo)
        return QStringLiteral("El nombre del suplidor lleva hasta %1 caracteres.").arg(suplidorMaximo);
    if (m.numFactura.size() > facturaMaxima)
        return QStringLiteral("El número de factura lleva hasta %1 caracteres.").arg(facturaMaxima);
    if (m.soporte.size() > soporteMaximo) return QStringLiteral("La foto del soporte es demasiado grande (hasta 15 MB).");
    return {};
}

qint64 registrarMovimiento(Entorno& env, const NuevoMovimiento& m)
{
    if (const QString problema = problemaDe(env, m); !problema.isEmpty()) throw ErrorOdoo::validacion(problema);
    // A gasto starts with pagado = monto, saldo 0 and state pagado; a cuenta por pagar starts with
    // pagado 0, saldo = monto and state pendiente.
    const bool esGasto = m.tipo == tipoGasto;
    const double monto = aPesos(m.monto);
    QJsonObject v{{QStringLiteral("tipo"), m.tipo},
                  {QStringLiteral("monto"), monto},
                  {QStringLiteral("pagado"), esGasto ? monto : 0.0},
                  {QStringLiteral("saldo"), esGasto ? 0.0 : monto},
                  {QStringLiteral("state"), esGasto ? pagado : pendiente},
                  {QStringLiteral("metodo"), m.metodo},
                  {QStringLiteral("fecha"), m.fechaUtc.isEmpty()
                                                ? QDateTime::currentDateTimeUtc().toString(formatoUtc)
                                                : m.fechaUtc}};
    // Only non-blank values are stored, trimmed; empty fields stay NULL, which the reading queries
    // turn into '' with COALESCE.
    const auto texto = [&](const char* campo, const QString& valor) {
        if (!valor.trimmed().isEmpty()) v.insert(QLatin1String(campo), valor.trimmed());
    };
    texto("categoria", m.categoria);
    texto("descripcion", m.descripcion);
    texto("suplidor", m.suplidor);
    texto("num_factura", m.numFactura);
    texto("vencimiento", m.vencimiento);
    texto("tarin_origen_modelo", m.origenModelo);
    // The flag makes asentarMovimiento skip this row, including on any later migration pass,
    // because its poster handles it.
    if (!m.asentar) v.insert(QStringLiteral("tarin_asiento_aparte"), true);
    if (m.origenId != 0) v.insert(QStringLiteral("tarin_origen_id"), m.origenId);
    // Un gasto en efectivo sale de una gaveta: la cuenta su arqueo.
    if (esGasto && m.metodo == efectivo)
        if (const auto sesion = cajaDelEfectivo(env)) v.insert(QStringLiteral("session_id"), *sesion);
    Entorno e = env.comoServidor();
    const qint64 id = e.crear(modeloMovimiento, v);
    if (!m.soporte.isEmpty()) {
        // The mime type is the one given, else the one found from the bytes, else
        // application/octet-stream.
        const QString mime = m.soporteMime.isEmpty() ? mimeDeImagen(m.soporte) : m.soporteMime;
        e.crear(modeloAdjunto,
                QJsonObject{{QStringLiteral("name"), m.soporteNombre.isEmpty() ? nombreSoporte : m.soporteNombre},
                            {QStringLiteral("res_model"), modeloMovimiento},
                            {QStringLiteral("res_id"), id},
                            {QStringLiteral("mimetype"), mime.isEmpty() ? QStringLiteral("application/octet-stream") : mime},
                            {QStringLiteral("datas"), QString::fromLatin1(m.soporte.toBase64())}});
    }
    // Posting happens after the insert in the same transaction; an entry that does not balance
    // throws, and the whole operation is undone.
    if (m.asentar) asentarMovimiento(env, id);
    return id;
}

QJsonObject movimientoJson(Entorno& env, qint64 id)
{
    // The EXISTS subquery reports whether the movement has an attachment without loading it.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, tipo, state, COALESCE(suplidor, ''), COALESCE(descripcion, ''), "
                       "COALESCE(categoria, ''), metodo, monto, pagado, saldo, fecha, COALESCE(vencimiento, ''), "
                       "COALESCE(num_factura, ''), EXISTS (SELECT 1 FROM ir_attachment WHERE res_model = ? AND "
                       "res_id = m.id) FROM tarin_movimiento m WHERE id = ?"),
        {modeloMovimiento, id});
    if (!q.next()) return {};
    const qint64 saldo = aCentavos(q.value(9).toDouble());
    const QString vence = q.value(11).toString();
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    // vencida needs a saldo above zero and a due date strictly before the store's today: an
    // account due today is not overdue, and a paid one never is.
    return QJsonObject{
        {QStringLiteral("id"), q.value(0).toLongLong()},
        {QStringLiteral("tipo"), q.value(1).toString()},
        {QStringLiteral("estado"), q.value(2).toString()},
        {QStringLiteral("suplidor"), q.value(3).toString()},
        {QStringLiteral("descripcion"), q.value(4).toString()},
        {QStringLiteral("categoria"), q.value(5).toString().isEmpty() ? QStringLiteral("Otros gastos")
                                                                      : q.value(5).toString()},
        {QStringLiteral("metodo"), q.value(6).toString()},
        {QStringLiteral("monto"), aPesos(aCentavos(q.value(7).toDouble()))},
        {QStringLiteral("pagado"), aPesos(aCentavos(q.value(8).toDouble()))},
        {QStringLiteral("saldo"), aPesos(saldo)},
        {QStringLiteral("fecha"), diaTienda(q.value(10).toString())},
        {QStringLiteral("vencimiento"), vence},
        {QStringLiteral("num_factura"), q.value(12).toString()},
        {QStringLiteral("vencida"), saldo > 0 && !vence.isEmpty() && QDate::fromString(vence, Qt::ISODate) < hoy},
        {QStringLiteral("soporte"), q.value(13).toBool()}};
}

} // namespace Contabilidad

// Both models are server-write only and can't be deleted, so saldo, pagado and state change only
// through the methods registered below, each with its entry.
void registrarMovimientos(Registro& r)
{
    using namespace Contabilidad;
    // Lo que se debe y lo que se pagó lo mueven sólo los métodos de aquí, con su asiento.
    Modelo& m = r.modelo(modeloMovimiento)
                    .escrituraSoloServidor()
                    .sinBorrar()
                    .ordenPorDefecto(QStringLiteral("fecha desc, id desc"));
    m.seleccion(QStringLiteral("tipo"), {tipoGasto, tipoPorPagar}).obligatorio();
    m.seleccion(QStringLiteral("state"), {pendiente, pagado}).obligatorio();
    m.campo(QStringLiteral("monto"), TipoCampo::Decimal).obligatorio();
    m.campo(QStringLiteral("pagado"), TipoCampo::Decimal);
    m.campo(QStringLiteral("saldo"), TipoCampo::Decimal);
    m.campo(QStringLiteral("categoria"), TipoCampo::Caracter);
    m.campo(QStringLiteral("descripcion"), TipoCampo::Texto);
    m.campo(QStringLiteral("suplidor"), TipoCampo::Caracter);
    m.campo(QStringLiteral("num_factura"), TipoCampo::Caracter);
    m.campo(QStringLiteral("metodo"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("vencimiento"), TipoCampo::Fecha);
    // fecha is indexed because the monthly list filters on it.
    m.campo(QStringLiteral("fecha"), TipoCampo::FechaHora).obligatorio().conIndice(); // UTC
    // La caja por la que salió el efectivo de un gasto.
    m.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));
    m.campo(QStringLiteral("tarin_origen_modelo"), TipoCampo::Caracter);
    m.campo(QStringLiteral("tarin_origen_id"), TipoCampo::Entero);
    // Lo asentó quien lo registró (la entrada de mercancía, con su compra): ninguna regla de aquí lo asienta.
    m.campo(QStringLiteral("tarin_asiento_aparte"), TipoCampo::Logico);

    // An abono belongs to one movement and keeps its own date and caja session, which
    // asentarAbonoMovimiento posts.
    Modelo& a = r.modelo(modeloAbonoMovimiento)
                    .escrituraSoloServidor()
                    .sinBorrar()
                    .ordenPorDefecto(QStringLiteral("fecha, id"));
    a.relacion(QStringLiteral("movimiento_id"), modeloMovimiento).obligatorio();
    a.campo(QStringLiteral("monto"), TipoCampo::Decimal).obligatorio();
    a.campo(QStringLiteral("metodo"), TipoCampo::Caracter).obligatorio();
    a.campo(QStringLiteral("fecha"), TipoCampo::FechaHora).obligatorio().conIndice(); // UTC
    a.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));

    // All six entry points are registered on the pos.order model name.
    const QString ventas = QStringLiteral("pos.order");
    r.metodo(ventas, QStringLiteral("contab_catalogos_app"), catalogos);
    r.metodo(ventas, QStringLiteral("contab_registrar_app"), registrar);
    r.metodo(ventas, QStringLiteral("contab_movimientos_app"), movimientosDelMes);
    r.metodo(ventas, QStringLiteral("cuentas_por_pagar_app"), cuentasPorPagar);
    r.metodo(ventas, QStringLiteral("abonar_cuenta_app"), abonar);
    r.metodo(ventas, QStringLiteral("abonos_de_cuenta_app"), abonosDeCuenta);
}

} // namespace TarinTienda
