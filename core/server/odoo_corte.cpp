// Corte del día y corte del mes.

#include "core/platform/reloj.h"
#include "core/register/corte_dia.h"
#include "core/server/odoo.h"

namespace {

const QString kPedido = QStringLiteral("pos.order");
constexpr int kLimiteVentasDia = 300;

// Fuera de la corrutina: g++ 12 no acepta listas de inicio de arreglos dentro de una.
QJsonArray argumentosDia(const LimitesDia& dia)
{
    const QJsonArray dominio{
        QJsonArray{QStringLiteral("state"), QStringLiteral("in"),
                   QJsonArray{QStringLiteral("paid"), QStringLiteral("done"), QStringLiteral("invoiced")}},
        QJsonArray{QStringLiteral("date_order"), QStringLiteral(">="), dia.desde},
        QJsonArray{QStringLiteral("date_order"), QStringLiteral("<="), dia.hasta}};
    const QJsonArray campos{QStringLiteral("name"), QStringLiteral("amount_total"),
                            QStringLiteral("date_order")};
    return {dominio, campos};
}

QJsonObject kwargsDia()
{
    return {{QStringLiteral("order"), QStringLiteral("date_order desc")},
            {QStringLiteral("limit"), kLimiteVentasDia}};
}

} // namespace

QCoro::Task<CorteDia> Odoo::corteDelDia()
{
    auto yo = shared_from_this();
    // "date_order" se guarda en UTC: con la fecha local tal cual se perderían las ventas de la noche
    // (en Santo Domingo, desde las 20:00), así que se piden los límites del día local pasados a UTC.
    const LimitesDia dia = limitesDiaUtc(Reloj::de().ahora().toLocalTime().date());
    co_return CorteDia::desdeOdoo(
        co_await _call(kPedido, QStringLiteral("search_read"), argumentosDia(dia), kwargsDia()));
}

QCoro::Task<QJsonObject> Odoo::corteMensual(QString mes)
{
    auto yo = shared_from_this();
    QJsonArray args;
    args.append(mes);
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("corte_mensual_app"), args);
    co_return r.toObject();
}
