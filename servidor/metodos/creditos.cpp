// Crédito (fiado): las cuentas por cobrar abiertas, el recordatorio que se manda por WhatsApp, un crédito
// nuevo a mano y los abonos. El efectivo de un abono entra por la caja del efectivo.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

// Timestamp layout for abono dates, which are always written from the current UTC time.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// State value that makes a credit account collectable; the list, alert and abono code all compare
// against it.
const QString abierto = QStringLiteral("abierto");
// State written once the saldo drops below medioCentavo, whether by an abono or by a return that
// discounts from the account.
const QString pagado = QStringLiteral("pagado");
// Upper limit for plazo in credito_registrar, in days; 0 is also allowed and makes the account due
// the same day.
constexpr int plazoMaximo = 365;
// Largest monto accepted for a new credit.
constexpr double montoMaximo = 1e9;
// Medio centavo: lo que queda por debajo ya está saldado.
constexpr double medioCentavo = 0.005;
// Una cuenta que vence dentro de estos días (hoy incluido) ya merece aviso.
constexpr int diasPorVencer = 3;

// Business rejections return an {"error": texto} object as the method's normal result instead of
// throwing; malformed arguments throw ErrorOdoo instead.
QJsonObject rechazo(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

// Name of the calling user's company, or of the lowest-id company when the user has none; empty
// when no company row exists, and mensaje then leaves the store out.
QString nombreTienda(Entorno& env)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name FROM res_company WHERE id = COALESCE((SELECT company_id FROM res_users "
                       "WHERE id = ?), (SELECT MIN(id) FROM res_company))"),
        {env.uid()});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// One row of tarin_credito as read by selectCuenta.
struct Cuenta
{
    qint64 id = 0;
    QString cliente;
    QString whatsapp;
    double monto = 0;
    double saldo = 0;
    // Invalid when the stored date is null or not ISO; such accounts never count as overdue or due
    // soon.
    QDate vence;
    QString estado;
};

// The trailing space lets callers append a WHERE clause directly; column order must match the
// indexes read in cuentaDe.
const QString selectCuenta = QStringLiteral(
    "SELECT id, cliente, COALESCE(whatsapp, ''), COALESCE(monto, 0), COALESCE(saldo, 0), vence, "
    "COALESCE(state, 'abierto') FROM tarin_credito ");

Cuenta cuentaDe(const QSqlQuery& q)
{
    // A null or non-ISO vence gives an invalid QDate.
    return Cuenta{q.value(0).toLongLong(), q.value(1).toString(),
                  q.value(2).toString(),   q.value(3).toDouble(),
                  q.value(4).toDouble(),   QDate::fromString(q.value(5).toString(), Qt::ISODate),
                  q.value(6).toString()};
}

// Empty when no row has that id; callers dereference the result right after creating or updating
// the row.
std::optional<Cuenta> cuenta(Entorno& env, qint64 id)
{
    QSqlQuery q = env.base().ejecutar(selectCuenta + QStringLiteral("WHERE id = ?"), {id});
    if (!q.next()) return std::nullopt;
    return cuentaDe(q);
}

QList<Cuenta> cuentasAbiertas(Entorno& env)
{
    QList<Cuenta> r;
    // Rows with saldo at or below half a cent are left out even if still marked abierto; the
    // oldest due dates come first, ties broken by id.
    QSqlQuery q =
        env.base().ejecutar(selectCuenta + QStringLiteral("WHERE state = ? AND saldo > ? ORDER BY vence, id"),
                            {abierto, medioCentavo});
    while (q.next())
        r << cuentaDe(q);
    return r;
}

// El recordatorio lo escribe el servidor: el programa lo manda tal cual por WhatsApp.
QString mensaje(const Cuenta& c, qint64 diasVencido, const QString& tienda)
{
    const QString fecha = c.vence.toString(QStringLiteral("dd/MM/yyyy"));
    QString vence;
    // diasVencido is positive after the due date, zero on it and negative before it, e.g. vence
    // 10/05 seen on 12/05 gives 2 and "venció el 10/05/...".
    if (diasVencido > 0)
        vence = QStringLiteral("venció el %1").arg(fecha);
    else if (diasVencido == 0)
        vence = QStringLiteral("vence hoy, %1").arg(fecha);
    else
        vence = QStringLiteral("vence el %1").arg(fecha);
    // Adds " con <store>" after the amount only when a store name was found.
    const QString de = tienda.isEmpty() ? QString() : QStringLiteral(" con %1").arg(tienda);
    return QStringLiteral("Hola, %1. Te recordamos que tienes un saldo pendiente de %2%3, que %4.\n"
                          "Puedes pasar a abonar cuando gustes. ¡Gracias!")
        .arg(c.cliente.trimmed(), pesos(c.saldo), de, vence);
}

QJsonObject cuentaJson(const Cuenta& c, const QDate& hoy, const QString& tienda)
{
    // daysTo(hoy) is positive once the account is overdue; an invalid date counts as 0.
    const qint64 dias = c.vence.isValid() ? c.vence.daysTo(hoy) : 0;
    return QJsonObject{{QStringLiteral("id"), c.id},
                       {QStringLiteral("cliente"), c.cliente},
                       {QStringLiteral("whatsapp"), c.whatsapp},
                       {QStringLiteral("monto"), c.monto},
                       {QStringLiteral("saldo"), c.saldo},
                       {QStringLiteral("vence"), c.vence.toString(QStringLiteral("dd/MM/yyyy"))},
                       {QStringLiteral("dias_vencido"), dias},
                       {QStringLiteral("estado"), c.estado},
                       {QStringLiteral("mensaje"), mensaje(c, dias, tienda)}};
}

// The store's current calendar date, derived by fechaTienda from the UTC clock, so day boundaries
// follow the store and not the server.
QDate hoyTienda()
{
    return fechaTienda(QDateTime::currentDateTimeUtc());
}

// Serves both creditos_pendientes (all open accounts) and creditos_vencidos (only those whose due
// date is strictly before today).
QJsonArray listar(Entorno& env, bool soloVencidas)
{
    const QDate hoy = hoyTienda();
    const QString tienda = nombreTienda(env);
    QJsonArray r;
    for (const Cuenta& c : cuentasAbiertas(env))
        if (!soloVencidas || (c.vence.isValid() && c.vence < hoy)) r.append(cuentaJson(c, hoy, tienda));
    return r;
}

// Missing, null or false arguments read as an empty string, so optional text fields may be
// omitted; any other non-string type throws a validation error.
QString textoDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como texto.").arg(metodo, nombre));
    return v.toString().trimmed();
}

double numeroDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    // Only JSON numbers pass; strings holding digits are rejected.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como número.").arg(metodo, nombre));
    return v.toDouble();
}

// Creates a hand-entered credit: cliente, optional whatsapp, monto, optional plazo in days and
// optional detalle, by position or by name.
QJsonValue registrar(Llamada& l)
{
    const QString metodo = QStringLiteral("credito_registrar");
    const QString cliente = textoDe(l, 0, QStringLiteral("cliente"), metodo);
    const QString whatsapp = textoDe(l, 1, QStringLiteral("whatsapp"), metodo);
    const double monto = numeroDe(l, 2, QStringLiteral("monto"), metodo);
    const QJsonValue plazoValor = l.argumento(3, QStringLiteral("plazo"));
    const QString detalle = textoDe(l, 4, QStringLiteral("detalle"), metodo);
    // Text limits are checked after trimming, so a name of only spaces counts as missing.
    if (cliente.isEmpty()) return rechazo(QStringLiteral("Escribe a nombre de quién es el crédito."));
    if (cliente.size() > 200) return rechazo(QStringLiteral("El nombre del cliente es demasiado largo."));
    if (whatsapp.size() > 40) return rechazo(QStringLiteral("El WhatsApp no es válido."));
    if (detalle.size() > 2000) return rechazo(QStringLiteral("El detalle lleva hasta 2000 caracteres."));
    if (monto < 0.01) return rechazo(QStringLiteral("El monto del crédito debe ser mayor que cero."));
    if (monto > montoMaximo) return rechazo(QStringLiteral("El monto del crédito es demasiado grande."));
    // Default term of 30 days when plazo is absent or null.
    int plazo = 30;
    if (!plazoValor.isUndefined() && !plazoValor.isNull()) {
        const double d = plazoValor.toDouble(-1);
        // plazo must be an integral number from 0 to plazoMaximo; 7.5, "7" and -1 are rejected.
        if (!plazoValor.isDouble() || d != std::floor(d) || d < 0 || d > plazoMaximo)
            return rechazo(
                QStringLiteral("El plazo del crédito debe estar entre 0 y %1 días.").arg(plazoMaximo));
        plazo = int(d);
    }
    const QDate hoy = hoyTienda();
    // The same amount becomes both the original monto and the opening saldo.
    const double valor = centavos(monto);
    QJsonObject c{{QStringLiteral("cliente"), cliente},
                  {QStringLiteral("monto"), valor},
                  {QStringLiteral("saldo"), valor},
                  {QStringLiteral("fecha"), hoy.toString(Qt::ISODate)},
                  {QStringLiteral("plazo_dias"), plazo},
                  {QStringLiteral("vence"), hoy.addDays(plazo).toString(Qt::ISODate)},
                  {QStringLiteral("state"), abierto}};
    if (!whatsapp.isEmpty()) c.insert(QStringLiteral("whatsapp"), whatsapp);
    if (!detalle.isEmpty()) c.insert(QStringLiteral("detalle"), detalle);
    // Created through env.comoServidor(); the ledger entry is posted with the new id, then the row
    // is read back so the reply matches what was stored.
    const qint64 id = l.env.comoServidor().crear(modeloCredito, c);
    Contabilidad::asentarCreditoAMano(l.env, id);
    return cuentaJson(*cuenta(l.env, id), hoy, nombreTienda(l.env));
}

// Records a payment against an open account: creates the abono movement, posts it, then lowers the
// saldo.
QJsonValue abonar(Llamada& l)
{
    const QString metodo = QStringLiteral("credito_abonar");
    const double idValor = numeroDe(l, 0, QStringLiteral("id"), metodo);
    const double monto = numeroDe(l, 1, QStringLiteral("monto"), metodo);
    // The id must be a whole number from 1 up to 9e15, a range in which doubles still hold
    // integers exactly; anything else is treated as a missing account.
    const std::optional<Cuenta> c = idValor >= 1 && idValor == std::floor(idValor) && idValor < 9.0e15
                                        ? cuenta(l.env, qint64(idValor))
                                        : std::nullopt;
    if (!c) return rechazo(QStringLiteral("Esa cuenta de crédito no existe."));
    if (c->estado != abierto || c->saldo < medioCentavo)
        return rechazo(QStringLiteral("La cuenta de %1 ya está saldada.").arg(c->cliente));
    if (monto < 0.01) return rechazo(QStringLiteral("El abono debe ser mayor que cero."));
    const double abono = centavos(monto);
    // Overpaying is refused, with half a cent of tolerance: on a saldo of 100.00, 100.00 passes
    // and 100.01 is rejected.
    if (abono > centavos(c->saldo) + medioCentavo)
        return rechazo(QStringLiteral("El abono (%1) pasa del saldo de %2 (%3).")
                           .arg(pesos(abono), c->cliente, pesos(c->saldo)));
    // The movement is posted before the saldo is written; movimientoDeCredito ties it to the open
    // cash session when there is one.
    Contabilidad::asentarAbonoCredito(l.env, movimientoDeCredito(l.env, c->id, abono, QStringLiteral("Abono")));
    const double saldo = centavos(c->saldo - abono);
    // A remainder under half a cent is stored as exactly 0 and closes the account; e.g. saldo 250
    // with abono 100 leaves 150 and stays abierto.
    QJsonObject valores{{QStringLiteral("saldo"), saldo < medioCentavo ? 0.0 : saldo}};
    if (saldo < medioCentavo) valores.insert(QStringLiteral("state"), pagado);
    l.env.comoServidor().escribir(modeloCredito, {c->id}, valores);
    return cuentaJson(*cuenta(l.env, c->id), hoyTienda(), nombreTienda(l.env));
}

} // namespace

QString pesos(double v)
{
    // English locale, two decimals and group separators, e.g. 1234.5 gives "RD$1,234.50".
    return QStringLiteral("RD$") + QLocale(QLocale::English).toString(v, 'f', 2);
}

// Inserts one abono row and returns its id; monto is positive for a payment and negative for the
// cash handed back on a return.
qint64 movimientoDeCredito(Entorno& env, qint64 credito, double monto, const QString& nota)
{
    QJsonObject valores{{QStringLiteral("credito_id"), credito},
                        {QStringLiteral("monto"), monto},
                        {QStringLiteral("fecha"), QDateTime::currentDateTimeUtc().toString(formatoUtc)},
                        {QStringLiteral("note"), nota}};
    // session_id is set only while cajaDelEfectivo finds a session, so that box adds the amount to
    // its cash.
    if (const auto sesion = cajaDelEfectivo(env)) valores.insert(QStringLiteral("session_id"), *sesion);
    return env.comoServidor().crear(modeloAbono, valores);
}

// Lowers the credit account tied to sale venta by up to monto and reports how much it took; called
// by returns before any cash is refunded.
DescuentoCredito descontarDeCredito(Entorno& env, qint64 venta, double monto)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, COALESCE(saldo, 0), COALESCE(state, 'abierto') FROM tarin_credito "
                       "WHERE order_id = ? ORDER BY id LIMIT 1"),
        {venta});
    DescuentoCredito d;
    // No account for the sale: d is returned as default-constructed.
    if (!q.next()) return d;
    d.cuenta = q.value(0).toLongLong();
    // A closed account counts as saldo 0, so nothing is taken from it, but d.cuenta still carries
    // its id.
    const double saldo = q.value(2).toString() == abierto ? centavos(q.value(1).toDouble()) : 0.0;
    // Takes the smaller of the two, e.g. saldo 300 and a return of 500 gives descontado 300 and
    // leaves 200 for the caller to pay in cash.
    d.descontado = std::min(centavos(monto), saldo);
    if (d.descontado <= 0) {
        d.descontado = 0;
        return d;
    }
    const double queda = centavos(saldo - d.descontado);
    QJsonObject valores{{QStringLiteral("saldo"), queda}};
    // Fully discounted accounts are closed as pagado, just as in abonar.
    if (queda < medioCentavo) valores.insert(QStringLiteral("state"), pagado);
    env.comoServidor().escribir(modeloCredito, {d.cuenta}, valores);
    return d;
}

// Builds up to two dashboard alerts: one for overdue open accounts and one for those falling due
// within diasPorVencer days.
QJsonArray alertasDeCredito(Entorno& env)
{
    // Un registro sin crédito (las pruebas de cajas) no tiene cuentas que avisar.
    if (!env.registro().buscar(modeloCredito)) return {};
    const QDate hoy = hoyTienda();
    qint64 vencidas = 0, porVencer = 0;
    double montoVencido = 0, montoPorVencer = 0;
    for (const Cuenta& c : cuentasAbiertas(env)) {
        if (!c.vence.isValid()) continue;
        // Days from today to the due date; negative once overdue.
        const qint64 faltan = hoy.daysTo(c.vence);
        if (faltan < 0) {
            ++vencidas;
            montoVencido += c.saldo;
        } else if (faltan <= diasPorVencer) {
            ++porVencer;
            montoPorVencer += c.saldo;
        }
    }
    // Singular for one account, plural otherwise.
    auto cuentas = [](qint64 n) {
        return n == 1 ? QStringLiteral("1 cuenta") : QStringLiteral("%1 cuentas").arg(n);
    };
    QJsonArray r;
    if (vencidas > 0)
        r.append(QJsonObject{
            {QStringLiteral("tipo"), QStringLiteral("credito_vencido")},
            {QStringLiteral("severidad"), QStringLiteral("alta")},
            {QStringLiteral("titulo"), QStringLiteral("Crédito vencido")},
            {QStringLiteral("detalle"), QStringLiteral("%1 de fiado ya pasaron su fecha: %2 por cobrar.")
                                            .arg(cuentas(vencidas), pesos(centavos(montoVencido)))},
            {QStringLiteral("cantidad"), vencidas},
            {QStringLiteral("monto"), centavos(montoVencido)}});
    if (porVencer > 0)
        r.append(QJsonObject{
            {QStringLiteral("tipo"), QStringLiteral("credito_por_vencer")},
            {QStringLiteral("severidad"), QStringLiteral("media")},
            {QStringLiteral("titulo"), QStringLiteral("Crédito por vencer")},
            {QStringLiteral("detalle"), QStringLiteral("%1 de fiado vencen en %2 días o menos: %3.")
                                            .arg(cuentas(porVencer))
                                            .arg(diasPorVencer)
                                            .arg(pesos(centavos(montoPorVencer)))},
            {QStringLiteral("cantidad"), porVencer},
            {QStringLiteral("monto"), centavos(montoPorVencer)}});
    return r;
}

void registrarCreditos(Registro& r)
{
    // Cada entrada o salida de efectivo de una cuenta: un abono (positivo) o el reintegro de lo abonado
    // cuando se devuelve la venta (negativo). La caja las suma a su efectivo.
    Modelo& a =
        r.modelo(modeloAbono).escrituraSoloServidor().sinBorrar().ordenPorDefecto(QStringLiteral("id"));
    // Every movement must belong to a credit account; session_id is optional.
    a.relacion(QStringLiteral("credito_id"), modeloCredito).obligatorio();
    a.campo(QStringLiteral("monto"), TipoCampo::Decimal);
    a.campo(QStringLiteral("fecha"), TipoCampo::FechaHora).obligatorio(); // UTC
    a.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));
    a.campo(QStringLiteral("note"), TipoCampo::Caracter);

    // Both list methods share listar and differ only in the overdue filter.
    r.metodo(modeloCredito, QStringLiteral("creditos_pendientes"),
             [](Llamada& l) -> QJsonValue { return listar(l.env, false); });
    r.metodo(modeloCredito, QStringLiteral("creditos_vencidos"),
             [](Llamada& l) -> QJsonValue { return listar(l.env, true); });
    r.metodo(modeloCredito, QStringLiteral("credito_registrar"), registrar);
    r.metodo(modeloCredito, QStringLiteral("credito_abonar"), abonar);
}

} // namespace TarinTienda
