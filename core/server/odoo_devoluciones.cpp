// Devoluciones: las ventas recientes y la devolución en efectivo.

#include "core/checkout/resultado_venta.h"
#include "core/selling/devolucion.h"
#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"

namespace {
// Both the sales list and the return go to this model.
const QString kVenta = QStringLiteral("pos.order");

// Only positive quantities become lines, so {7: 2, 9: 0} sends one line {product_id: 7, qty: 2}.
// The arguments are [venta, lines, "efectivo"], and the refund method is always cash.
QJsonArray argsDevolucion(const MapaCarrito& cantidades, const QString& venta)
{
    QJsonArray lineas;
    for (const auto& [id, qty] : cantidades)
        if (qty > 0) lineas.append(QJsonObject{{QStringLiteral("product_id"), id}, {QStringLiteral("qty"), qty}});
    QJsonArray args;
    args.append(venta);
    args.append(lineas);
    args.append(QStringLiteral("efectivo"));
    return args;
}
} // namespace

QCoro::Task<QList<VentaRef>> Odoo::ventasRecientes()
{
    auto yo = shared_from_this();
    const QJsonValue r = co_await _call(kVenta, QStringLiteral("ventas_recientes"), QJsonArray{});
    if (!r.isArray()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("ventas recientes sin lista"));
    QList<VentaRef> ventas;
    for (const QJsonValue& v : r.toArray()) ventas.append(VentaRef::desde(v));
    co_return ventas;
}

// A rejection from _verificar propagates. Only the name is filled in the result, falling back to
// "Devolución" when the reply has no name or an empty one.
QCoro::Task<ResultadoVenta> Odoo::registrarDevolucion(MapaCarrito cantidades, QString venta)
{
    auto yo = shared_from_this();
    const QJsonValue r =
        _verificar(co_await _call(kVenta, QStringLiteral("crear_devolucion_app"), argsDevolucion(cantidades, venta)));
    ResultadoVenta hecho;
    const QJsonValue nombre = r.toObject().value(QStringLiteral("name"));
    hecho.name = nombre.isString() && !nombre.toString().isEmpty() ? nombre.toString() : QStringLiteral("Devolución");
    co_return hecho;
}
