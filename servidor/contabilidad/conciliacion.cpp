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
const QString modeloLinea = QStringLiteral("account.move.line");
// Hasta cuántos movimientos se confirman de una vez: los de un mes caben de sobra.
constexpr int conciliarMaximo = 2000;

double aPesos(qint64 c)
{
    return double(c) / 100.0;
}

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
            "COALESCE(l.tarin_conciliado, 0), (SELECT d.name FROM account_move c JOIN account_move_line cl ON "
            "cl.move_id = c.id JOIN account_account d ON d.id = cl.account_id WHERE c.tarin_regla = ? AND "
            "c.tarin_origen_id = l.id AND d.code <> ? LIMIT 1), a.name, l.id FROM account_move_line l "
            "JOIN account_move m ON m.id = l.move_id JOIN account_account a ON a.id = l.account_id "
            "WHERE %1 AND l.date >= ? AND l.date < ? AND l.move_id IN (SELECT o.move_id FROM account_move_line o "
            "JOIN account_account a ON a.id = o.account_id WHERE NOT (%1)) ORDER BY l.date, l.id")
            .arg(cuentasDinero),
        {reglaConciliacion, Cuenta::porConciliar, inicioDiaUtc(primero), inicioDiaUtc(primero.addMonths(1))});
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

QJsonObject rechazo(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

std::optional<qint64> idDe(const QJsonValue& v)
{
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15) return std::nullopt;
    return qint64(d);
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
        const std::optional<qint64> id = idDe(v);
        if (!id) throw ErrorOdoo::validacion(QStringLiteral("%1 espera ids de movimientos.").arg(metodo));
        if (!lineas.contains(*id)) lineas << *id;
    }
    if (lineas.isEmpty()) return rechazo(QStringLiteral("Elige al menos un movimiento para conciliar."));

    const std::optional<qint64> destino = idDe(l.argumento(1, QStringLiteral("cuenta_id")));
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
        QString detalle;
    };
    QList<Cobro> cobros;
    qint64 total = 0;
    for (qint64 id : std::as_const(lineas)) {
        QSqlQuery q = l.env.base().ejecutar(
            QStringLiteral("SELECT a.code, COALESCE(l.tarin_conciliado, 0), l.debit - l.credit, COALESCE(m.ref, ''), "
                           "COALESCE(l.name, '') FROM account_move_line l JOIN account_move m ON m.id = l.move_id "
                           "JOIN account_account a ON a.id = l.account_id WHERE l.id = ?"),
            {id});
        if (!q.next() || q.value(0).toString() != Cuenta::porConciliar)
            return rechazo(QStringLiteral("Ese movimiento no está por conciliar."));
        const QString detalle = descripcion(q.value(3).toString(), q.value(4).toString());
        if (q.value(1).toBool()) return rechazo(QStringLiteral("«%1» ya está conciliado.").arg(detalle));
        const qint64 monto = aCentavos(q.value(2).toDouble());
        cobros.append({id, monto, detalle});
        total += monto;
    }

    Entorno e = l.env.comoServidor();
    const QString ahora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const Cobro& c : std::as_const(cobros)) {
        const qint64 asiento = asentar(l.env, Asiento{reglaConciliacion,
                                                      modeloLinea,
                                                      c.id,
                                                      QStringLiteral("Conciliado: %1").arg(c.detalle),
                                                      ahora,
                                                      std::nullopt,
                                                      {{codigo, c.monto, 0, QStringLiteral("Confirmado en %1").arg(nombre)},
                                                       {Cuenta::porConciliar, 0, c.monto, c.detalle}}});
        // El cobro y las dos líneas que lo pasan quedan confirmados: ninguno vuelve a la lista.
        QList<qint64> confirmadas{c.id};
        QSqlQuery n = l.env.base().ejecutar(QStringLiteral("SELECT id FROM account_move_line WHERE move_id = ?"), {asiento});
        while (n.next())
            confirmadas << n.value(0).toLongLong();
        n.finish();
        e.escribir(modeloLinea, confirmadas, QJsonObject{{QStringLiteral("tarin_conciliado"), true}});
    }
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("conciliados"), cobros.size()},
                       {QStringLiteral("monto"), aPesos(total)},
                       {QStringLiteral("cuenta"), nombre}};
}

} // namespace

void registrarConciliacion(Registro& r)
{
    const QString ventas = QStringLiteral("pos.order");
    r.metodo(ventas, QStringLiteral("contab_dinero_movimientos_app"), dineroDelMes);
    r.metodo(ventas, QStringLiteral("conciliacion_resumen_app"), resumen);
    r.metodo(ventas, QStringLiteral("conciliar_lineas_app"), conciliar);
}

} // namespace TarinTienda
