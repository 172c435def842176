// Cajas: sesiones de caja (pos.session) por cajero, y una de la tienda para cuando no se manda cajero.
// Las sumas salen de las ventas de cada sesión.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace TarinTienda {

namespace {

// The model names and state values must match the fields and selection declared in registrarCajas.
const QString modeloSesiones = QStringLiteral("pos.session");
const QString modeloVentas = QStringLiteral("pos.order");
const QString abierta = QStringLiteral("opened");
const QString cerrada = QStringLiteral("closed");
// Nombre con que se muestra la caja sin cajero; se lee bien en "Cerrar caja de la tienda".
const QString nombreCajaTienda = QStringLiteral("la tienda");
// Stored timestamps use this fixed-width, zero-padded text, so comparing the strings in SQL, as in
// date_order >= ?, orders them the same as the times they stand for.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Business refusals (a negative amount, a till already open) are returned as a normal result with
// an "error" key, while malformed arguments are thrown as ErrorOdoo.
QJsonObject rechazo(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

QString textoFecha(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// fromString gives a local time. setTimeSpec relabels it as UTC without shifting the clock value.
// Text that does not match the format gives an invalid QDateTime.
QDateTime leerUtc(const QString& texto)
{
    QDateTime t = QDateTime::fromString(texto, formatoUtc);
    t.setTimeSpec(Qt::UTC);
    return t;
}

// null, false o ausente: la caja de la tienda.
std::optional<qint64> cajeroDe(const Llamada& l, int i, const QString& metodo)
{
    // Taken from positional argument i or from the keyword cajero_id.
    const QJsonValue v = l.argumento(i, QStringLiteral("cajero_id"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return std::nullopt;
    const double d = v.toDouble(-1);
    // Only a JSON number that is a whole value from 1 up to 9e15 is accepted. That bound stays
    // below 2^53, so the conversion to qint64 is exact. For example, 3 passes, 2.5 is rejected,
    // and the string "3" is rejected because it is not a number.
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15)
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera el id del cajero o null.").arg(metodo));
    return qint64(d);
}

constexpr double montoCajaMaximo = 1e9;

// Follows the same null/false/absent convention as cajeroDe. Sign is not checked here, so each
// caller refuses negatives with its own message.
std::optional<double> montoDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return std::nullopt;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como número o null.").arg(metodo, nombre));
    // Ninguna gaveta guarda mil millones; 1e308 rompería cada suma del arqueo.
    if (std::fabs(v.toDouble()) > montoCajaMaximo)
        throw ErrorOdoo::validacion(QStringLiteral("%1: «%2» es demasiado grande.").arg(metodo, nombre));
    return v.toDouble();
}

// One pos_session row in memory. An empty cajero marks the store's till.
struct Sesion
{
    qint64 id = 0;
    QString nombre;
    std::optional<qint64> cajero;
    QDateTime inicio; // UTC
    double fondo = 0;
};

// The column order here is the order of the indexes sesionDe reads. The trailing space lets each
// caller append its WHERE clause.
const QString selectSesion =
    QStringLiteral("SELECT id, name, cajero_id, start_at, cash_register_balance_start FROM pos_session ");

Sesion sesionDe(const QSqlQuery& q)
{
    Sesion s;
    s.id = q.value(0).toLongLong();
    s.nombre = q.value(1).toString();
    if (!q.value(2).isNull()) s.cajero = q.value(2).toLongLong();
    s.inicio = leerUtc(q.value(3).toString());
    s.fondo = q.value(4).toDouble();
    return s;
}

// A cashier filter uses "= ?", while the store till needs IS NULL, because "= NULL" never matches
// in SQL. If several sessions are open, the one with the lowest id is returned.
std::optional<Sesion> sesionAbierta(Entorno& env, std::optional<qint64> cajero)
{
    QSqlQuery q =
        cajero ? env.base().ejecutar(selectSesion +
                                         QStringLiteral("WHERE state = ? AND cajero_id = ? ORDER BY id"),
                                     {abierta, *cajero})
               : env.base().ejecutar(selectSesion +
                                         QStringLiteral("WHERE state = ? AND cajero_id IS NULL ORDER BY id"),
                                     {abierta});
    if (!q.next()) return std::nullopt;
    return sesionDe(q);
}

QList<Sesion> sesionesAbiertas(Entorno& env)
{
    QList<Sesion> r;
    QSqlQuery q =
        env.base().ejecutar(selectSesion + QStringLiteral("WHERE state = ? ORDER BY id"), {abierta});
    while (q.next())
        r << sesionDe(q);
    return r;
}

// An id that is not found gives an empty name rather than an error.
QString nombreDeCajero(Entorno& env, std::optional<qint64> cajero)
{
    if (!cajero) return nombreCajaTienda;
    const auto c = buscarCajero(env, *cajero);
    return c ? c->nombre : QString();
}

// Los cambios de sesión los hace el servidor con su regla; quien llama puede no ser administrador.
Entorno interno(Entorno& env)
{
    return Entorno(env.base(), env.registro(), env.uid(), true);
}

// With no open session, every amount is 0 and de_hoy is true, so the client is not blocked. With
// one open, for example fondo 500 and cash sales 1200, efectivo_esperado is 1700. A till opened
// two store-days ago gives dias_abierta 2 and de_hoy false.
QJsonObject estadoJson(Entorno& env, std::optional<qint64> cajero)
{
    const std::optional<Sesion> s = sesionAbierta(env, cajero);
    QJsonObject o{{QStringLiteral("cajero"), nombreDeCajero(env, cajero)},
                  {QStringLiteral("abierta"), bool(s)},
                  {QStringLiteral("maneja_efectivo"), true}};
    if (!s) {
        o.insert(QStringLiteral("sesion"), QString());
        o.insert(QStringLiteral("ventas"), 0);
        for (const char* k :
             {"total", "tarjeta", "credito", "efectivo", "efectivo_esperado", "apertura_efectivo"})
            o.insert(QLatin1String(k), 0.0);
        o.insert(QStringLiteral("de_hoy"), true);
        o.insert(QStringLiteral("dias_abierta"), 0);
        o.insert(QStringLiteral("fecha_apertura"), QString());
        return o;
    }
    // value() returns a zeroed SumasCaja when the session has no sales or movements yet.
    const SumasCaja v = ventasPorSesion(env, {s->id}).value(s->id);
    const QDate apertura = fechaTienda(s->inicio);
    // Both ends are converted to store dates, so a session opened late in the evening counts as
    // one day old after the store's midnight, not after UTC midnight.
    const qint64 dias = apertura.daysTo(fechaTienda(QDateTime::currentDateTimeUtc()));
    o.insert(QStringLiteral("sesion"), s->nombre);
    o.insert(QStringLiteral("ventas"), v.ventas);
    o.insert(QStringLiteral("total"), v.total);
    o.insert(QStringLiteral("tarjeta"), v.tarjeta);
    o.insert(QStringLiteral("credito"), v.credito);
    o.insert(QStringLiteral("efectivo"), v.efectivo);
    o.insert(QStringLiteral("apertura_efectivo"), s->fondo);
    o.insert(QStringLiteral("efectivo_esperado"), s->fondo + v.efectivo);
    // Una apertura "de mañana" (reloj cambiado) no debe bloquear la venta de hoy.
    o.insert(QStringLiteral("de_hoy"), dias <= 0);
    o.insert(QStringLiteral("dias_abierta"), qMax<qint64>(0, dias));
    o.insert(QStringLiteral("fecha_apertura"), textoFecha(apertura));
    return o;
}

// Un cajero que no existe no tiene caja: es un id equivocado, no un estado.
void exigirCajero(Entorno& env, std::optional<qint64> cajero)
{
    // Only an explicit id is checked. An empty cajero (the store till) always passes.
    if (cajero && !buscarCajero(env, *cajero))
        throw ErrorOdoo::faltante(QStringLiteral("El cajero %1 no existe.").arg(*cajero));
}

QJsonValue estadoCaja(Llamada& l)
{
    const auto cajero = cajeroDe(l, 0, QStringLiteral("estado_caja_app"));
    exigirCajero(l.env, cajero);
    return estadoJson(l.env, cajero);
}

// The arguments are fondo at position 0 and cajero at position 1. A missing fondo opens the till
// with 0.
QJsonValue abrirCaja(Llamada& l)
{
    const QString metodo = QStringLiteral("abrir_caja_app");
    const auto fondo = montoDe(l, 0, QStringLiteral("fondo"), metodo);
    const auto cajero = cajeroDe(l, 1, metodo);
    if (fondo && *fondo < 0) return rechazo(QStringLiteral("El fondo no puede ser negativo."));
    const AperturaCaja a = abrirSesionCaja(l.env, cajero, fondo.value_or(0), QDateTime::currentDateTimeUtc());
    if (!a.error.isEmpty()) return rechazo(a.error);
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sesion"), a.nombre}};
}

// Cerrar asienta el corte: la sesión guarda lo vendido, lo esperado, lo contado y la diferencia tal como
// estaban al cerrar, aunque después cambien las ventas.
QJsonValue cerrarCaja(Llamada& l)
{
    // efectivo_contado is optional. Without it, the difference is null and neither
    // cash_register_balance_end_real nor tarin_diferencia is written.
    const QString metodo = QStringLiteral("cerrar_caja_app");
    const auto contado = montoDe(l, 0, QStringLiteral("efectivo_contado"), metodo);
    const auto cajero = cajeroDe(l, 1, metodo);
    if (contado && *contado < 0) return rechazo(QStringLiteral("El efectivo contado no puede ser negativo."));
    if (cajero && !buscarCajero(l.env, *cajero)) return rechazo(QStringLiteral("Ese cajero no existe."));
    const std::optional<Sesion> s = sesionAbierta(l.env, cajero);
    if (!s)
        return rechazo(
            cajero ? QStringLiteral("%1 no tiene una caja abierta.").arg(nombreDeCajero(l.env, cajero))
                   : QStringLiteral("La caja de la tienda no está abierta."));
    const SumasCaja v = ventasPorSesion(l.env, {s->id}).value(s->id);
    // For example, fondo 500 plus cash 1200 gives an expected 1700. A count of 1650 then gives a
    // difference of -50.
    const double esperado = s->fondo + v.efectivo;
    const QJsonValue diferencia = contado ? QJsonValue(*contado - esperado) : QJsonValue(QJsonValue::Null);
    QJsonObject valores{{QStringLiteral("state"), cerrada},
                        {QStringLiteral("stop_at"), QDateTime::currentDateTimeUtc().toString(formatoUtc)},
                        {QStringLiteral("tarin_ventas"), v.ventas},
                        {QStringLiteral("tarin_total"), v.total},
                        {QStringLiteral("tarin_efectivo"), v.efectivo},
                        {QStringLiteral("tarin_tarjeta"), v.tarjeta},
                        {QStringLiteral("tarin_credito"), v.credito},
                        {QStringLiteral("cash_register_balance_end"), esperado},
                        {QStringLiteral("tarin_con_conteo"), bool(contado)}};
    if (contado) {
        valores.insert(QStringLiteral("cash_register_balance_end_real"), *contado);
        valores.insert(QStringLiteral("tarin_diferencia"), diferencia);
    }
    // pos.session only takes writes from an admin (escrituraSoloAdmin in registrarCajas), so the
    // write goes through interno so that a cashier can close their own till.
    interno(l.env).escribir(modeloSesiones, {s->id}, valores);
    // Las ventas de la caja entran a los estados ahora, con el arqueo.
    Contabilidad::asentarCierreCaja(l.env, s->id);
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("sesion"), s->nombre},
                       {QStringLiteral("efectivo_esperado"), esperado},
                       {QStringLiteral("efectivo_contado"), contado ? QJsonValue(*contado) : QJsonValue()},
                       {QStringLiteral("diferencia"), diferencia}};
}

// Una fila por caja: la de la tienda si alguna vez se abrió, la de cada cajero activo, y la de un
// cajero archivado que la dejó abierta (hay que poder cerrarla).
QJsonValue cajasEstado(Llamada& l)
{
    // The store till comes first, then active cashiers, then archived cashiers that still have an
    // open session. contains() keeps a cashier from appearing twice.
    Entorno& env = l.env;
    QList<std::optional<qint64>> cajas;
    // The store till is listed if any session without a cashier has ever existed, whether open or
    // closed.
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT 1 FROM pos_session WHERE cajero_id IS NULL LIMIT 1"));
    if (q.next()) cajas << std::nullopt;
    for (const FichaCajero& c : cajerosActivos(env))
        cajas << c.id;
    for (const Sesion& s : sesionesAbiertas(env))
        if (s.cajero && !cajas.contains(s.cajero)) cajas << s.cajero;

    QJsonArray r;
    for (const std::optional<qint64>& c : cajas) {
        QJsonObject o = estadoJson(env, c);
        o.insert(QStringLiteral("cajero_id"), c ? QJsonValue(*c) : QJsonValue());
        // For the store till the label becomes "Caja de la tienda", because nombreDeCajero returns
        // "la tienda".
        o.insert(QStringLiteral("caja"),
                 QStringLiteral("Caja de %1").arg(o.value(QStringLiteral("cajero")).toString()));
        r.append(o);
    }
    return r;
}

// no_efectivo is the card-and-transfer sum. Credit is not part of it.
QJsonObject parteArqueo(const QString& nombre, const SumasCaja& v)
{
    return QJsonObject{{QStringLiteral("nombre"), nombre},
                       {QStringLiteral("efectivo"), v.efectivo},
                       {QStringLiteral("no_efectivo"), v.tarjeta},
                       {QStringLiteral("total"), v.total},
                       {QStringLiteral("cantidad"), v.ventas}};
}

// Adds only the counts and the sale, cash, card and credit amounts. abonos and pagos are not
// carried over.
void sumar(SumasCaja& a, const SumasCaja& b)
{
    a.ventas += b.ventas;
    a.total += b.total;
    a.efectivo += b.efectivo;
    a.tarjeta += b.tarjeta;
    a.credito += b.credito;
}

// Con cajas abiertas, el arqueo es el de sus gavetas (fondos y ventas de esas sesiones); sin ninguna, lo
// vendido hoy, sin fondo.
QJsonValue arqueoDia(Llamada& l)
{
    Entorno& env = l.env;
    const QList<Sesion> abiertas = sesionesAbiertas(env);
    SumasCaja total;
    double fondo = 0;
    QList<QPair<QString, SumasCaja>> partes;
    // Parts with the same display name are merged. Two cashiers with the same name, or cashiers
    // whose names are not found (empty names), end up in one row.
    auto agregar = [&](const QString& nombre, const SumasCaja& v) {
        for (auto& [n, s] : partes)
            if (n == nombre) return sumar(s, v);
        partes.append({nombre, v});
    };
    if (!abiertas.isEmpty()) {
        QList<qint64> ids;
        for (const Sesion& s : abiertas)
            ids << s.id;
        const QHash<qint64, SumasCaja> ventas = ventasPorSesion(env, ids);
        for (const Sesion& s : abiertas) {
            // The float of every open till is added, so efectivo_esperado is the cash that should
            // be in all open drawers together.
            fondo += s.fondo;
            sumar(total, ventas.value(s.id));
            agregar(nombreDeCajero(env, s.cajero), ventas.value(s.id));
        }
    } else {
        // Keys are session ids, with 0 for sales made without any session.
        const QHash<qint64, SumasCaja> ventas =
            ventasDelDia(env, fechaTienda(QDateTime::currentDateTimeUtc()));
        // En el orden de las sesiones, para que la lista no cambie de una llamada a otra.
        QList<qint64> sesiones = ventas.keys();
        std::sort(sesiones.begin(), sesiones.end());
        for (qint64 sesion : sesiones) {
            sumar(total, ventas.value(sesion));
            std::optional<qint64> cajero;
            QSqlQuery q = env.base().ejecutar(
                QStringLiteral("SELECT cajero_id FROM pos_session WHERE id = ?"), {sesion});
            if (q.next() && !q.value(0).isNull()) cajero = q.value(0).toLongLong();
            // Session 0 shows as "Sin caja", and a session whose cajero_id is NULL shows as "la
            // tienda".
            agregar(sesion == 0 ? QStringLiteral("Sin caja") : nombreDeCajero(env, cajero),
                    ventas.value(sesion));
        }
    }
    QJsonArray porCajero;
    for (const auto& [nombre, v] : partes)
        porCajero.append(parteArqueo(nombre, v));
    return QJsonObject{{QStringLiteral("efectivo"), total.efectivo},
                       {QStringLiteral("no_efectivo"), total.tarjeta},
                       {QStringLiteral("credito"), total.credito},
                       {QStringLiteral("fondo"), fondo},
                       {QStringLiteral("efectivo_esperado"), fondo + total.efectivo},
                       {QStringLiteral("total"), total.total},
                       {QStringLiteral("cantidad"), total.ventas},
                       {QStringLiteral("sesion_abierta"), !abiertas.isEmpty()},
                       {QStringLiteral("por_cajero"), porCajero}};
}

// Las columnas de ventas que hacen falta para sumar; vacío si el modelo de ventas aún no las declara.
struct ColumnasVentas
{
    // hay requires session_id as a relation to pos.session, plus amount_total and tarin_metodo.
    // The other flags only switch optional SQL filters on.
    bool hay = false;
    bool conEstado = false;
    bool conFecha = false;
    bool conDevolucion = false;
};

// Checks the model declarations in the registry, not the database table. A missing sales model
// leaves every flag false.
ColumnasVentas columnasVentas(const Registro& r)
{
    const Modelo* m = r.buscar(modeloVentas);
    ColumnasVentas c;
    if (!m) return c;
    const Campo* sesion = m->buscar(QStringLiteral("session_id"));
    c.hay = sesion && sesion->tipo == TipoCampo::Relacion && sesion->comodelo == modeloSesiones &&
            m->buscar(QStringLiteral("amount_total")) && m->buscar(QStringLiteral("tarin_metodo"));
    c.conEstado = m->buscar(QStringLiteral("state")) != nullptr;
    c.conFecha = m->buscar(QStringLiteral("date_order")) != nullptr;
    c.conDevolucion = m->buscar(QStringLiteral("tarin_devolucion_de")) != nullptr;
    return c;
}

// condicion is pasted into the SQL text with its ? placeholders, and parametros are bound to them.
// For example, a row (7, "efectivo", 3, 1500) adds 3 sales, 1500 to the total and 1500 to cash in
// session 7.
QHash<qint64, SumasCaja> sumarVentas(Entorno& env, const ColumnasVentas& c, const QString& condicion,
                                     QVariantList parametros)
{
    QHash<qint64, SumasCaja> r;
    // Una devolución suma su monto negativo (el reembolso sale de la gaveta) pero no es una venta más.
    const QString cuenta =
        c.conDevolucion ? QStringLiteral("SUM(CASE WHEN tarin_devolucion_de IS NULL THEN 1 ELSE 0 END)")
                        : QStringLiteral("COUNT(*)");
    QString sql = QStringLiteral("SELECT COALESCE(session_id, 0), lower(COALESCE(tarin_metodo, '')), %1, "
                                 "COALESCE(SUM(amount_total), 0) FROM pos_order WHERE (%2)")
                      .arg(cuenta, condicion);
    // Una venta anulada o en borrador no es dinero en la gaveta.
    if (c.conEstado) sql += QStringLiteral(" AND state IN ('paid', 'done', 'invoiced')");
    sql += QStringLiteral(" GROUP BY 1, 2");
    QSqlQuery q = env.base().ejecutar(sql, parametros);
    while (q.next()) {
        SumasCaja& s = r[q.value(0).toLongLong()];
        const QString metodo = q.value(1).toString();
        const double monto = q.value(3).toDouble();
        s.ventas += q.value(2).toLongLong();
        s.total += monto;
        // SQLite's lower() folds only ASCII letters, so the accented spelling is matched as a
        // value of its own. Any other method counts in ventas and total but in no cash, card or
        // credit bucket.
        if (metodo == QLatin1String("efectivo"))
            s.efectivo += monto;
        else if (metodo == QLatin1String("tarjeta") || metodo == QLatin1String("transferencia"))
            s.tarjeta += monto;
        else if (metodo == QLatin1String("credito") || metodo == QStringLiteral("crédito"))
            s.credito += monto;
    }
    return r;
}

// Los abonos en efectivo de las cuentas de crédito (y sus reintegros) entran a la gaveta pero no son ventas:
// suman al efectivo y no al total ni a la cuenta de ventas.
void sumarAbonos(Entorno& env, QHash<qint64, SumasCaja>& r, const QString& condicion,
                 const QVariantList& parametros)
{
    // Skipped when the credit payment model is not registered, so the query never touches a table
    // that may not exist.
    if (!env.registro().buscar(QStringLiteral("tarin.credito.abono"))) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(session_id, 0), COALESCE(SUM(monto), 0) FROM tarin_credito_abono "
                       "WHERE (%1) GROUP BY 1")
            .arg(condicion),
        parametros);
    while (q.next()) {
        SumasCaja& s = r[q.value(0).toLongLong()];
        s.abonos += q.value(1).toDouble();
        s.efectivo += q.value(1).toDouble();
    }
}

// Lo que salió de la gaveta por sesión (filas sesión, monto): resta del efectivo y se anota como pago.
void anotarPagos(QHash<qint64, SumasCaja>& r, QSqlQuery& q)
{
    // Reads rows of (session, amount). Every amount is recorded as a payment and taken off that
    // session's cash, which can make the cash figure negative.
    while (q.next()) {
        SumasCaja& s = r[q.value(0).toLongLong()];
        s.pagos += q.value(1).toDouble();
        s.efectivo -= q.value(1).toDouble();
    }
}

// Lo pagado en efectivo al entrar mercancía sale de la gaveta por la que pasó (la regla del efectivo sin
// cajero): resta del efectivo, no es una venta.
void sumarComprasDeContado(Entorno& env, QHash<qint64, SumasCaja>& r, const QString& condicion,
                           const QVariantList& parametros)
{
    // Only entries with cash above zero are read. Goods bought on credit do not touch the drawer.
    if (!env.registro().buscar(QStringLiteral("tarin.entrada.mercancia"))) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(session_id, 0), COALESCE(SUM(efectivo), 0) "
                       "FROM tarin_entrada_mercancia WHERE (%1) AND efectivo > 0 GROUP BY 1")
            .arg(condicion),
        parametros);
    anotarPagos(r, q);
}

// Los gastos y los abonos a suplidores pagados en efectivo salen de la gaveta: restan del efectivo.
void sumarPagos(Entorno& env, QHash<qint64, SumasCaja>& r, const QString& condicion,
                const QVariantList& parametros)
{
    if (!env.registro().buscar(QStringLiteral("tarin.movimiento.abono"))) return;
    // condicion appears in both halves of the UNION, so every parameter is bound twice. For
    // example, [a, b] becomes [a, b, a, b].
    QVariantList dobles = parametros;
    dobles += parametros;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(session_id, 0), SUM(monto) FROM ("
                       "SELECT session_id, monto FROM tarin_movimiento WHERE tipo = 'gasto' AND metodo = "
                       "'Efectivo' AND (%1) UNION ALL SELECT session_id, monto FROM tarin_movimiento_abono "
                       "WHERE metodo = 'Efectivo' AND (%1)) GROUP BY 1")
            .arg(condicion),
        dobles);
    anotarPagos(r, q);
}

} // namespace

// Shifts the UTC instant by the store's offset and takes the date. With the four-hour offset that
// inicioDiaUtc describes, 03:30 UTC still belongs to the previous store day.
QDate fechaTienda(const QDateTime& utc)
{
    return utc.toUTC().addSecs(desfaseTiendaSegundos).date();
}

// Checks run in order: the cashier exists, is not archived, and has no open till. Each failure
// comes back in a.error with no session created. On success, a.error is empty and a.sesion holds
// the new id.
AperturaCaja abrirSesionCaja(Entorno& env, std::optional<qint64> cajero, double fondo,
                             const QDateTime& inicioUtc)
{
    AperturaCaja a;
    if (cajero) {
        const auto c = buscarCajero(env, *cajero);
        if (!c) {
            a.error = QStringLiteral("Ese cajero no existe.");
            return a;
        }
        if (!c->activo) {
            a.error = QStringLiteral("%1 está archivado: no puede abrir caja.").arg(c->nombre);
            return a;
        }
    }
    if (const auto s = sesionAbierta(env, cajero)) {
        a.error = QStringLiteral("La caja de %1 ya está abierta desde el %2. Ciérrala antes de abrir otra.")
                      .arg(nombreDeCajero(env, cajero), textoFecha(fechaTienda(s->inicio)));
        return a;
    }
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM pos_session"));
    // The name uses the highest session id plus one, zero-padded to five digits: a highest id of
    // 41 gives "CAJA/00042". Longer ids are not cut.
    a.nombre = QStringLiteral("CAJA/%1").arg(q.next() ? q.value(0).toLongLong() : 1, 5, 10, QLatin1Char('0'));
    QJsonObject valores{{QStringLiteral("name"), a.nombre},
                        {QStringLiteral("state"), abierta},
                        {QStringLiteral("start_at"), inicioUtc.toUTC().toString(formatoUtc)},
                        {QStringLiteral("cash_register_balance_start"), fondo}};
    if (cajero) valores.insert(QStringLiteral("cajero_id"), *cajero);
    a.sesion = interno(env).crear(modeloSesiones, valores);
    // The opening is posted to the books only after the session row exists, because it is
    // identified by a.sesion.
    Contabilidad::asentarAperturaCaja(env, a.sesion);
    return a;
}

// Prefers the open store till. Otherwise it takes the open session started most recently, with id
// breaking ties, and returns nullopt when nothing is open.
std::optional<qint64> cajaDelEfectivo(Entorno& env)
{
    if (const auto s = sesionAbierta(env, std::nullopt)) return s->id;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id FROM pos_session WHERE state = ? ORDER BY start_at DESC, id DESC LIMIT 1"),
        {abierta});
    if (!q.next()) return std::nullopt;
    return q.value(0).toLongLong();
}

// One high-severity alert per open till started on an earlier store date. The amount reported is
// the cash expected in that drawer.
QJsonArray alertasDeCajas(Entorno& env)
{
    QJsonArray r;
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    for (const Sesion& s : sesionesAbiertas(env)) {
        const QDate apertura = fechaTienda(s.inicio);
        const qint64 dias = apertura.daysTo(hoy);
        // Same-day tills and tills whose opening date is in the future produce no alert.
        if (dias < 1) continue;
        const SumasCaja v = ventasPorSesion(env, {s.id}).value(s.id);
        const QString nombre = nombreDeCajero(env, s.cajero);
        r.append(QJsonObject{
            {QStringLiteral("tipo"), QStringLiteral("caja_sin_cerrar")},
            {QStringLiteral("severidad"), QStringLiteral("alta")},
            {QStringLiteral("titulo"), QStringLiteral("Caja sin cerrar: %1").arg(nombre)},
            {QStringLiteral("detalle"),
             QStringLiteral("Abierta desde el %1 (%2). Ciérrala con su arqueo en Corte → Cajas por cajero.")
                 .arg(textoFecha(apertura),
                      dias == 1 ? QStringLiteral("ayer") : QStringLiteral("hace %1 días").arg(dias))},
            {QStringLiteral("cantidad"), dias},
            {QStringLiteral("monto"), s.fondo + v.efectivo}});
    }
    return r;
}

// One placeholder per id: {3, 5} gives "session_id IN (?,?)" with [3, 5]. An empty list returns
// early, because "IN ()" is not valid SQL. Sales come first, then credit payments, expenses and
// cash purchases adjust the same entries. A session with only movements still gets an entry.
QHash<qint64, SumasCaja> ventasPorSesion(Entorno& env, const QList<qint64>& sesiones)
{
    const ColumnasVentas c = columnasVentas(env.registro());
    if (!c.hay || sesiones.isEmpty()) return {};
    QStringList marcas;
    QVariantList parametros;
    for (qint64 id : sesiones) {
        marcas << QStringLiteral("?");
        parametros << id;
    }
    const QString condicion = QStringLiteral("session_id IN (%1)").arg(marcas.join(QLatin1Char(',')));
    QHash<qint64, SumasCaja> r = sumarVentas(env, c, condicion, parametros);
    sumarAbonos(env, r, condicion, parametros);
    sumarPagos(env, r, condicion, parametros);
    sumarComprasDeContado(env, r, condicion, parametros);
    return r;
}

QHash<qint64, SumasCaja> ventasDelDia(Entorno& env, const QDate& dia)
{
    const ColumnasVentas c = columnasVentas(env.registro());
    // Without date_order there is no way to pick a day, so the result is empty.
    if (!c.hay || !c.conFecha) return {};
    // The range is half-open: from the day's start in UTC up to, but not including, the next day's
    // start.
    const QVariantList limites{inicioDiaUtc(dia), inicioDiaUtc(dia.addDays(1))};
    QHash<qint64, SumasCaja> r =
        sumarVentas(env, c, QStringLiteral("date_order >= ? AND date_order < ?"), limites);
    // The other tables are filtered on their own fecha column with the same limits.
    sumarAbonos(env, r, QStringLiteral("fecha >= ? AND fecha < ?"), limites);
    sumarPagos(env, r, QStringLiteral("fecha >= ? AND fecha < ?"), limites);
    sumarComprasDeContado(env, r, QStringLiteral("fecha >= ? AND fecha < ?"), limites);
    return r;
}

// Subtracting the offset turns the store's midnight into UTC text that can be compared directly
// with the stored timestamps.
QString inicioDiaUtc(const QDate& dia)
{
    // date_order va en UTC: el día de la tienda empieza a las 04:00 UTC.
    return QDateTime(dia, QTime(0, 0), Qt::UTC).addSecs(-desfaseTiendaSegundos).toString(formatoUtc);
}

void registrarCajas(Registro& r)
{
    // Writes are admin-only, sessions cannot be deleted, and the newest sessions are listed first.
    Modelo& m = r.modelo(modeloSesiones).escrituraSoloAdmin().sinBorrar().ordenPorDefecto(QStringLiteral("id desc"));
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    // Sin cajero: la caja de la tienda.
    m.relacion(QStringLiteral("cajero_id"), QStringLiteral("hr.employee"));
    // New sessions start as opened unless told otherwise. No other states are accepted.
    m.seleccion(QStringLiteral("state"), {abierta, cerrada}).obligatorio().conDefecto(abierta);
    m.campo(QStringLiteral("start_at"), TipoCampo::FechaHora).obligatorio();
    m.campo(QStringLiteral("stop_at"), TipoCampo::FechaHora);
    m.campo(QStringLiteral("cash_register_balance_start"), TipoCampo::Decimal); // fondo
    // El corte asentado al cerrar.
    m.campo(QStringLiteral("cash_register_balance_end"), TipoCampo::Decimal);      // efectivo esperado
    m.campo(QStringLiteral("cash_register_balance_end_real"), TipoCampo::Decimal); // efectivo contado
    m.campo(QStringLiteral("tarin_con_conteo"), TipoCampo::Logico);
    m.campo(QStringLiteral("tarin_diferencia"), TipoCampo::Decimal);
    m.campo(QStringLiteral("tarin_ventas"), TipoCampo::Entero);
    m.campo(QStringLiteral("tarin_total"), TipoCampo::Decimal);
    m.campo(QStringLiteral("tarin_efectivo"), TipoCampo::Decimal);
    m.campo(QStringLiteral("tarin_tarjeta"), TipoCampo::Decimal);
    m.campo(QStringLiteral("tarin_credito"), TipoCampo::Decimal);

    // The till methods are attached to pos.order, not to pos.session.
    r.metodo(modeloVentas, QStringLiteral("estado_caja_app"), estadoCaja);
    r.metodo(modeloVentas, QStringLiteral("abrir_caja_app"), abrirCaja);
    r.metodo(modeloVentas, QStringLiteral("cerrar_caja_app"), cerrarCaja);
    r.metodo(modeloVentas, QStringLiteral("cajas_estado_app"), cajasEstado);
    r.metodo(modeloVentas, QStringLiteral("arqueo_dia"), arqueoDia);
}

} // namespace TarinTienda
