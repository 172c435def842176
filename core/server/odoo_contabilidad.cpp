// Contabilidad: gastos y cuentas por pagar, sus abonos y los movimientos de dinero del mes.

#include "core/accounting/dinero.h"
#include "core/accounting/movimiento.h"
#include "core/server/odoo.h"

namespace {
const QString kPedido = QStringLiteral("pos.order");
// The tipo value that marks a payable account; any other tipo is treated as an immediate expense
// by venceDe.
const QString kPorPagar = QStringLiteral("cuenta_por_pagar");

// Fuera de las corrutinas: g++ 12 evalúa mal los ?: con temporales dentro de una.
QJsonValue nuloSiFalta(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Un gasto se paga en el acto: nunca lleva vencimiento, aunque se lo den.
QJsonValue venceDe(const QString& tipo, const std::optional<QDate>& vencimiento)
{
    if (tipo != kPorPagar || !vencimiento || !vencimiento->isValid()) return QJsonValue::Null;
    return vencimiento->toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// The month text is sent unchanged; MovimientosMes::desde receives the raw reply.
QCoro::Task<MovimientosMes> Odoo::contabMovimientos(QString mes)
{
    auto yo = shared_from_this();
    QJsonArray args;
    args.append(mes);
    co_return MovimientosMes::desde(co_await _call(kPedido, QStringLiteral("contab_movimientos_app"), args));
}

QCoro::Task<CuentasPorPagar> Odoo::cuentasPorPagar()
{
    auto yo = shared_from_this();
    co_return CuentasPorPagar::desde(co_await _call(kPedido, QStringLiteral("cuentas_por_pagar_app"), QJsonArray{}));
}

QCoro::Task<CatalogosContables> Odoo::contabCatalogos()
{
    auto yo = shared_from_this();
    co_return CatalogosContables::desde(
        co_await _call(kPedido, QStringLiteral("contab_catalogos_app"), QJsonArray{}));
}

// Eleven positional arguments are sent in the server's order. Text fields are trimmed, except the
// method and the photo fields. The reply must pass _verificar before it becomes a Movimiento.
QCoro::Task<Movimiento> Odoo::contabRegistrar(QString tipo, double monto, std::optional<QString> categoria,
                                              QString descripcion, QString suplidor, QString metodo,
                                              std::optional<QDate> vencimiento, QString numFactura,
                                              std::optional<QString> fotoB64, std::optional<QString> fotoNombre)
{
    auto yo = shared_from_this();
    QJsonArray args;
    args.append(tipo);
    args.append(monto);
    args.append(nuloSiFalta(categoria));
    args.append(descripcion.trimmed());
    args.append(suplidor.trimmed());
    // The sixth slot is always sent as null; no parameter of this method fills it.
    args.append(QJsonValue::Null);
    args.append(metodo);
    args.append(venceDe(tipo, vencimiento));
    args.append(numFactura.trimmed());
    args.append(nuloSiFalta(fotoB64));
    args.append(nuloSiFalta(fotoNombre));
    co_return Movimiento::desde(_verificar(co_await _call(kPedido, QStringLiteral("contab_registrar_app"), args)));
}

// A reply that is not an array yields an empty list, because toArray returns an empty array, and
// non-object entries are skipped. Call errors still propagate.
QCoro::Task<QList<Abono>> Odoo::abonosDeCuenta(int id)
{
    auto yo = shared_from_this();
    QJsonArray args;
    args.append(id);
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("abonos_de_cuenta_app"), args);
    QList<Abono> abonos;
    for (const QJsonValue& v : r.toArray())
        if (v.isObject()) abonos.append(Abono::desde(v));
    co_return abonos;
}

QCoro::Task<Movimiento> Odoo::abonarCuenta(int id, QString metodo, double monto)
{
    auto yo = shared_from_this();
    // El orden es el del servidor, no el de este método; los tres nulos del final no se usan aquí.
    QJsonArray args;
    args.append(id);
    args.append(monto);
    args.append(metodo);
    args.append(QJsonValue::Null);
    args.append(QJsonValue::Null);
    args.append(QJsonValue::Null);
    // A rejection from _verificar is thrown before any Movimiento is built.
    co_return Movimiento::desde(_verificar(co_await _call(kPedido, QStringLiteral("abonar_cuenta_app"), args)));
}

QCoro::Task<DineroMes> Odoo::contabDineroMovimientos(QString mes)
{
    auto yo = shared_from_this();
    QJsonArray args;
    args.append(mes);
    co_return DineroMes::desde(co_await _call(kPedido, QStringLiteral("contab_dinero_movimientos_app"), args));
}
