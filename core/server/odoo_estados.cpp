// Estados financieros del mes y conciliación bancaria.

#include "core/accounting/conciliacion.h"
#include "core/accounting/estados.h"
#include "core/server/odoo.h"

namespace {
const QString kPedido = QStringLiteral("pos.order");
} // namespace

QCoro::Task<EstadosFinancieros> Odoo::contabEstadosFinancieros(QString mes)
{
    // Both statement calls pass only the month and hand the raw result to `desde`, without
    // `_verificar`.
    auto yo = shared_from_this();
    const QJsonArray args{mes};
    co_return EstadosFinancieros::desde(
        co_await _call(kPedido, QStringLiteral("contab_estados_financieros_app"), args));
}

QCoro::Task<ResumenConciliacion> Odoo::conciliacionResumen(QString mes)
{
    auto yo = shared_from_this();
    const QJsonArray args{mes};
    co_return ResumenConciliacion::desde(
        co_await _call(kPedido, QStringLiteral("conciliacion_resumen_app"), args));
}

QCoro::Task<std::optional<QString>> Odoo::conciliarLineas(QList<int> ids, int destino)
{
    auto yo = shared_from_this();
    QJsonArray lista;
    for (int id : ids)
        lista.append(id);
    QJsonArray args;
    args.append(lista);
    args.append(destino);
    args.append(QJsonValue::Null);
    // Transport errors from `_call` propagate. Only an `OdooError` from `_verificar` becomes the
    // returned rejection text, and nullopt means the lines were reconciled.
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("conciliar_lineas_app"), args);
    std::optional<QString> rechazo;
    try {
        _verificar(r);
    } catch (const OdooError& e) {
        rechazo = e.mensaje();
    }
    co_return rechazo;
}
