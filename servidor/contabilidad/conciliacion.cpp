// El dinero que entra y sale en un mes, y la conciliación: lo cobrado con tarjeta o transferencia espera en
// "Cobros por conciliar" hasta que la persona lo confirma contra el extracto y lo pasa a un banco o a la caja.
// Todo se lee de las líneas del diario.

#include "servidor/contabilidad/libro.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

using namespace Contabilidad;

const QString reglaConciliacion = QStringLiteral("conciliacion");
const QString modeloConciliacion = QStringLiteral("tarin.conciliacion");
const QString modeloLinea = QStringLiteral("account.move.line");
// Hasta cuántos movimientos se confirman de una vez: los de un mes caben de sobra.
constexpr int conciliarMaximo = 2000;

// Cuentas donde está el dinero de verdad: caja y bancos (todo el grupo 110x menos la cuenta puente).
QString cuentasDestino()
{
    return QStringLiteral("a.code LIKE '110%' AND a.code <> '%1'").arg(Cuenta::porConciliar);
}
const QString cuentasDinero = QStringLiteral("a.code LIKE '110%'");

// El detalle para la persona: el concepto del asiento y, si dice algo más, el de la línea.
QString descripcion(const QString& concepto, const QString& detalle)
{
    if (detalle.isEmpty() || concepto.contains(detalle)) return concepto;
    if (concepto.isEmpty() || detalle.contains(concepto)) return detalle;
    return concepto + QStringLiteral(" · ") + detalle;
}

// Entradas y salidas de dinero del mes: las líneas de caja, bancos y cobros por conciliar de los asientos
// que tocan además otra cuenta (pasar de una de ellas a otra no entra ni sale, como en el flujo). Una línea
// por conciliar ya confirmada dice la cuenta a la que pasó.
QJsonValue dineroDelMes(Llamada& l)
{
    const QDate primero = mesPedido(l, QStringLiteral("contab_dinero_movimientos_app"));
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral(
            "SELECT l.debit - l.credit, l.date, COALESCE(m.ref, ''), COALESCE(l.name, ''), a.code, "
            "COALESCE(l.tarin_conciliado, 0), (SELECT d.name FROM tarin_conciliacion c JOIN account_account d ON "
            "d.code = c.cuenta WHERE c.move_line_id = l.id LIMIT 1), a.name, l.id FROM account_move_line l "
            "JOIN account_move m ON m.id = l.move_id JOIN account_account a ON a.id = l.account_id "
            "WHERE %1 AND l.date >= ? AND l.date < ? AND EXISTS (SELECT 1 FROM account_move_line o "
            "JOIN account_account a ON a.id = o.account_id WHERE o.move_id = l.move_id AND NOT (%1)) "
            "ORDER BY l.date, l.id")
            .arg(cuentasDinero),
        {inicioDiaUtc(primero), inicioDiaUtc(primero.addMonths(1))});
    QJsonArray filas;
    qint64 entradas = 0, salidas = 0;
    while (q.next()) {
        const qint64 monto = aCentavos(q.value(0).toDouble());
        (monto >= 0 ? entradas : salidas) += std::abs(monto);
        const bool puente = q.value(4).toString() == Cuenta::porConciliar;
        // Lo que está en caja o en un banco ya está donde debe; lo cobrado espera su confirmación.
        const bool conciliado = !puente || q.value(5).toBool();
        const QString cuenta = puente && conciliado && !q.value(6).isNull() ? q.value(6).toString()
                                                                              : q.value(7).toString();
        filas.append(QJsonObject{{QStringLiteral("id"), q.value(8).toLongLong()},
                                 {QStringLiteral("monto"), aPesos(monto)},
                                 {QStringLiteral("conciliado"), conciliado},
                                 {QStringLiteral("fecha"), horaTienda(q.value(1).toString())},
                                 {QStringLiteral("descripcion"), descripcion(q.value(2).toString(), q.value(3).toString())},
                                 {QStringLiteral("cuenta"), cuenta}});
    }
    return QJsonObject{{QStringLiteral("mes"), primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("filas"), filas},
                       {QStringLiteral("resumen"), QJsonObject{{QStringLiteral("entradas"), aPesos(entradas)},
                                                               {QStringLiteral("salidas"), aPesos(salidas)},
                                                               {QStringLiteral("neto"), aPesos(entradas - salidas)}}}};
}

QJsonArray destinos(Entorno& env)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT a.id, a.name FROM account_account a WHERE %1 ORDER BY a.code").arg(cuentasDestino()));
    QJsonArray r;
    while (q.next())
        r.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()}, {QStringLiteral("nombre"), q.value(1).toString()}});
    return r;
}

// Los cobros por conciliar: líneas de la cuenta puente aún sin confirmar (las de la propia conciliación
// nacen confirmadas).
const QString selectPendientes = QStringLiteral(
    "SELECT l.id, l.debit - l.credit, l.date, COALESCE(m.ref, ''), COALESCE(l.name, ''), a.name "
    "FROM account_move_line l JOIN account_move m ON m.id = l.move_id JOIN account_account a ON a.id = l.account_id "
    "WHERE a.code = ? AND COALESCE(l.tarin_conciliado, 0) = 0 ");

QJsonValue resumen(Llamada& l)
{
    const QDate primero = mesPedido(l, QStringLiteral("conciliacion_resumen_app"));
    QSqlQuery q = l.env.base().ejecutar(selectPendientes + QStringLiteral("AND l.date >= ? AND l.date < ? ORDER BY l.date, l.id"),
                                        {Cuenta::porConciliar, inicioDiaUtc(primero), inicioDiaUtc(primero.addMonths(1))});
    QJsonArray pendientes;
    qint64 total = 0;
    while (q.next()) {
        const qint64 monto = aCentavos(q.value(1).toDouble());
        total += monto;
        pendientes.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                                      {QStringLiteral("monto"), aPesos(monto)},
                                      {QStringLiteral("fecha"), horaTienda(q.value(2).toString())},
                                      {QStringLiteral("descripcion"), descripcion(q.value(3).toString(), q.value(4).toString())},
                                      {QStringLiteral("cuenta"), q.value(5).toString()}});
    }
    return QJsonObject{{QStringLiteral("mes"), primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("pendientes"), pendientes},
                       {QStringLiteral("destinos"), destinos(l.env)},
                       {QStringLiteral("total_pendiente"), aPesos(total)}};
}

// Pasa cada cobro elegido de la cuenta puente a la cuenta elegida, un asiento por cobro: todos o ninguno.
QJsonValue conciliar(Llamada& l)
{
    const QString metodo = QStringLiteral("conciliar_lineas_app");
    const QJsonValue ids = l.argumento(0, QStringLiteral("ids"));
    if (!ids.isArray()) throw ErrorOdoo::validacion(QStringLiteral("%1 espera la lista de movimientos.").arg(metodo));
    if (ids.toArray().size() > conciliarMaximo)
        throw ErrorOdoo::validacion(QStringLiteral("%1 concilia hasta %2 movimientos a la vez.").arg(metodo).arg(conciliarMaximo));
    QList<qint64> lineas;
    for (const QJsonValue& v : ids.toArray()) {
        const std::optional<qint64> id = idDeValor(v);
        if (!id) throw ErrorOdoo::validacion(QStringLiteral("%1 espera ids de movimientos.").arg(metodo));
        if (!lineas.contains(*id)) lineas << *id;
    }
    if (lineas.isEmpty()) return rechazo(QStringLiteral("Elige al menos un movimiento para conciliar."));

    const std::optional<qint64> destino = idDeValor(l.argumento(1, QStringLiteral("cuenta_id")));
    QString codigo, nombre;
    if (destino) {
        QSqlQuery d = l.env.base().ejecutar(
            QStringLiteral("SELECT a.code, a.name FROM account_account a WHERE a.id = ? AND %1").arg(cuentasDestino()),
            {*destino});
        if (d.next()) {
            codigo = d.value(0).toString();
            nombre = d.value(1).toString();
        }
    }
    if (codigo.isEmpty()) return rechazo(QStringLiteral("Elige una cuenta de banco o de caja."));

    struct Cobro
    {
        qint64 id;
        qint64 monto;
        QJsonObject valores;
    };
    QList<Cobro> cobros;
    qint64 total = 0;
    const QString ahora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (qint64 id : std::as_const(lineas)) {
        QSqlQuery q = l.env.base().ejecutar(
            QStringLiteral("SELECT a.code, COALESCE(l.tarin_conciliado, 0), l.debit - l.credit, COALESCE(m.ref, ''), "
                           "COALESCE(l.name, ''), m.tarin_regla, m.tarin_origen_modelo, m.tarin_origen_id "
                           "FROM account_move_line l JOIN account_move m ON m.id = l.move_id "
                           "JOIN account_account a ON a.id = l.account_id WHERE l.id = ?"),
            {id});
        if (!q.next() || q.value(0).toString() != Cuenta::porConciliar)
            return rechazo(QStringLiteral("Ese movimiento no está por conciliar."));
        if (q.value(1).toBool())
            return rechazo(QStringLiteral("«%1» ya está conciliado.")
                               .arg(descripcion(q.value(3).toString(), q.value(4).toString())));
        const qint64 monto = aCentavos(q.value(2).toDouble());
        cobros.append({id, monto,
                       QJsonObject{{QStringLiteral("move_line_id"), id},
                                   {QStringLiteral("linea_regla"), q.value(5).toString()},
                                   {QStringLiteral("linea_origen_modelo"), q.value(6).toString()},
                                   {QStringLiteral("linea_origen_id"), q.value(7).toLongLong()},
                                   {QStringLiteral("linea_nombre"), q.value(4).toString()},
                                   {QStringLiteral("cuenta"), codigo},
                                   {QStringLiteral("monto"), aPesos(monto)},
                                   {QStringLiteral("fecha"), ahora}}});
        total += monto;
    }

    Entorno e = l.env.comoServidor();
    for (const Cobro& c : std::as_const(cobros))
        asentarConciliacion(l.env, e.crear(modeloConciliacion, c.valores));
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("conciliados"), cobros.size()},
                       {QStringLiteral("monto"), aPesos(total)},
                       {QStringLiteral("cuenta"), nombre}};
}

} // namespace

namespace Contabilidad {

void asentarConciliacion(Entorno& env, qint64 conciliacion)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT linea_regla, linea_origen_modelo, linea_origen_id, linea_nombre, cuenta, fecha "
                       "FROM tarin_conciliacion WHERE id = ?"),
        {conciliacion});
    if (!q.next()) return;
    // El cobro se reconoce por el asiento que lo puso en la cuenta puente y su detalle: así también en una
    // base que se vuelve a asentar desde cero, donde las líneas cambian de id.
    QSqlQuery c = env.base().ejecutar(
        QStringLiteral("SELECT l.id, l.debit - l.credit, COALESCE(m.ref, ''), COALESCE(l.name, '') "
                       "FROM account_move_line l JOIN account_move m ON m.id = l.move_id "
                       "JOIN account_account a ON a.id = l.account_id WHERE m.tarin_regla = ? AND "
                       "m.tarin_origen_modelo = ? AND m.tarin_origen_id = ? AND COALESCE(l.name, '') = ? AND "
                       "a.code = ? AND COALESCE(l.tarin_conciliado, 0) = 0 ORDER BY l.id LIMIT 1"),
        {q.value(0), q.value(1), q.value(2), q.value(3), Cuenta::porConciliar});
    if (!c.next()) return;
    const qint64 linea = c.value(0).toLongLong();
    const qint64 monto = aCentavos(c.value(1).toDouble());
    const QString detalle = descripcion(c.value(2).toString(), c.value(3).toString());
    const QString codigo = q.value(4).toString();
    QSqlQuery n = env.base().ejecutar(QStringLiteral("SELECT name FROM account_account WHERE code = ?"), {codigo});
    const QString nombre = n.next() ? n.value(0).toString() : codigo;
    const qint64 asiento = asentar(env, Asiento{reglaConciliacion,
                                                modeloConciliacion,
                                                conciliacion,
                                                QStringLiteral("Conciliado: %1").arg(detalle),
                                                q.value(5).toString(),
                                                std::nullopt,
                                                {{codigo, monto, 0, QStringLiteral("Confirmado en %1").arg(nombre)},
                                                 {Cuenta::porConciliar, 0, monto, detalle}}});
    if (asiento == 0) return;
    // El cobro y las dos líneas que lo pasan quedan confirmados: ninguno vuelve a la lista.
    QList<qint64> confirmadas{linea};
    QSqlQuery p = env.base().ejecutar(QStringLiteral("SELECT id FROM account_move_line WHERE move_id = ?"), {asiento});
    while (p.next())
        confirmadas << p.value(0).toLongLong();
    Entorno e = env.comoServidor();
    e.escribir(modeloLinea, confirmadas, QJsonObject{{QStringLiteral("tarin_conciliado"), true}});
    e.escribir(modeloConciliacion, {conciliacion}, QJsonObject{{QStringLiteral("move_line_id"), linea}});
}

} // namespace Contabilidad

void registrarConciliacion(Registro& r)
{
    // Cada cobro confirmado contra el banco: de qué asiento y línea salió, a qué cuenta pasó y cuándo. Es
    // lo que el diario vuelve a asentar si se arma desde cero.
    Modelo& c = r.modelo(modeloConciliacion).escrituraSoloServidor().sinBorrar().ordenPorDefecto(QStringLiteral("id"));
    c.campo(QStringLiteral("move_line_id"), TipoCampo::Entero).conIndice(); // la línea de ahora
    c.campo(QStringLiteral("linea_regla"), TipoCampo::Caracter).obligatorio();
    c.campo(QStringLiteral("linea_origen_modelo"), TipoCampo::Caracter);
    c.campo(QStringLiteral("linea_origen_id"), TipoCampo::Entero);
    c.campo(QStringLiteral("linea_nombre"), TipoCampo::Caracter);
    c.campo(QStringLiteral("cuenta"), TipoCampo::Caracter).obligatorio(); // código del plan
    c.campo(QStringLiteral("monto"), TipoCampo::Decimal);
    c.campo(QStringLiteral("fecha"), TipoCampo::FechaHora).obligatorio(); // UTC

    const QString ventas = QStringLiteral("pos.order");
    r.metodo(ventas, QStringLiteral("contab_dinero_movimientos_app"), dineroDelMes);
    r.metodo(ventas, QStringLiteral("conciliacion_resumen_app"), resumen);
    r.metodo(ventas, QStringLiteral("conciliar_lineas_app"), conciliar);
}

} // namespace TarinTienda
