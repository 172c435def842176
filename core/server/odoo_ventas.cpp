// Registro de ventas: la carga de "crear_venta_app", el consumidor final y lo que entiende el servidor.

#include "core/checkout/resultado_venta.h"
#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"

namespace {
const QString kVenta = QStringLiteral("pos.order");
const QString kCliente = QStringLiteral("res.partner");
const QString kConsumidorFinal = QStringLiteral("Consumidor Final");

// Fuera de la corrutina: GCC no acepta listas de inicio anidadas dentro de su marco.
QJsonArray argsBusqueda()
{
    // append y no llaves: {arreglo} copiaría en vez de anidar.
    QJsonArray dominio;
    dominio.append(QJsonArray{QStringLiteral("name"), QStringLiteral("="), kConsumidorFinal});
    QJsonArray args;
    args.append(dominio);
    return args;
}

QJsonArray argsCreacion()
{
    const QJsonObject nuevo{{QStringLiteral("name"), kConsumidorFinal},
                            {QStringLiteral("company_type"), QStringLiteral("person")}};
    QJsonArray args;
    args.append(nuevo);
    return args;
}

QJsonArray lineasDe(const MapaCarrito& items, const MapaCarrito& descuentos, const MapaCarrito& precios)
{
    QJsonArray lineas;
    for (const auto& [id, cantidad] : items) {
        QJsonObject l{{QStringLiteral("product_id"), id}, {QStringLiteral("qty"), cantidad}};
        const double desc = descuentos.valor(id);
        if (desc > 0) l.insert(QStringLiteral("discount"), desc);
        const double precio = precios.valor(id);
        if (precio > 0) l.insert(QStringLiteral("price"), precio);
        lineas.append(l);
    }
    return lineas;
}
} // namespace

QCoro::Task<ResultadoVenta> Odoo::registrarVenta(MapaCarrito items, QString metodo, std::optional<QString> nota,
                                                 std::optional<int> partnerId, MapaCarrito descuentos,
                                                 MapaCarrito precios, std::optional<QString> soporteB64,
                                                 std::optional<QJsonObject> credito,
                                                 std::optional<int> cajeroId, std::optional<QString> ecfTipo,
                                                 std::optional<QString> uuid, std::optional<QDateTime> hecha)
{
    auto yo = shared_from_this();
    int partner = 0;
    if (partnerId)
        partner = *partnerId;
    else
        partner = co_await _consumidorFinal();

    QJsonObject kw;
    if (partner != 0) kw.insert(QStringLiteral("partner_id"), partner);
    QString textoNota = QStringLiteral("Cobrado por: ") + metodo + QStringLiteral(" (app Tarín)");
    if (nota && !nota->trimmed().isEmpty()) textoNota += QLatin1Char('\n') + nota->trimmed();
    kw.insert(QStringLiteral("nota"), textoNota);
    if (soporteB64 && !soporteB64->isEmpty()) {
        kw.insert(QStringLiteral("soporte_b64"), *soporteB64);
        kw.insert(QStringLiteral("soporte_nombre"), QStringLiteral("Soporte transferencia.jpg"));
    }
    if (credito) kw.insert(QStringLiteral("credito"), *credito);
    if (cajeroId) kw.insert(QStringLiteral("cajero_id"), *cajeroId);
    if (ecfTipo) kw.insert(QStringLiteral("ecf_tipo"), *ecfTipo);
    // Solo a un servidor que descarta repeticiones por este identificador.
    if (uuid && !uuid->isEmpty()) {
        const bool acepta = co_await aceptaUuidVenta();
        if (acepta) kw.insert(QStringLiteral("uuid"), *uuid);
    }
    // Una venta de la cola lleva la hora en que se cobró, para que caiga en su día y no en el del envío.
    if (hecha && hecha->isValid()) {
        const QJsonObject cap = co_await capacidades();
        if (cap.value(QStringLiteral("venta_fecha")) == QJsonValue(true))
            kw.insert(QStringLiteral("fecha"), hecha->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    QJsonArray args;
    args.append(lineasDe(items, descuentos, precios));
    args.append(metodo);
    const QJsonValue r = co_await _call(kVenta, QStringLiteral("crear_venta_app"), args, kw, tiempoVentaMs);
    const ResultadoVenta resultado = ResultadoVenta::desde(_verificar(r));
    co_return resultado;
}

QCoro::Task<int> Odoo::_consumidorFinal()
{
    auto yo = shared_from_this();
    try {
        const QJsonArray args = argsBusqueda();
        QJsonObject kw;
        kw.insert(QStringLiteral("limit"), 1);
        const QJsonValue ids = co_await _call(kCliente, QStringLiteral("search"), args, kw);
        if (ids.isArray() && !ids.toArray().isEmpty() && ids.toArray().at(0).isDouble())
            co_return ids.toArray().at(0).toInt();
        const QJsonArray nuevo = argsCreacion();
        const QJsonValue id = co_await _call(kCliente, QStringLiteral("create"), nuevo);
        if (id.isDouble()) co_return id.toInt();
        if (id.isArray() && id.toArray().at(0).isDouble()) co_return id.toArray().at(0).toInt();
    } catch (...) {
    }
    co_return 0;
}

QCoro::Task<QJsonObject> Odoo::capacidades()
{
    QJsonObject c;
    // Copia antes de devolver: GCC 12 mueve desde un co_return de un miembro.
    if (capacidadesCache) {
        c = *capacidadesCache;
        co_return c;
    }
    auto yo = shared_from_this();
    try {
        const QJsonValue r = co_await _call(kVenta, QStringLiteral("capacidades_app"), {});
        c = r.toObject();
    } catch (const ErrorRed&) {
        // Sin red no se sabe: mandar la venta sin su identificador podría duplicarla si luego se
        // reenvía. El fallo sube como fallo de red y la venta va a la cola, que preguntará otra vez.
        throw;
    } catch (...) {
        c = {};
    }
    capacidadesCache = c;
    co_return c;
}

QCoro::Task<bool> Odoo::aceptaUuidVenta()
{
    const QJsonObject c = co_await capacidades();
    co_return c.value(QStringLiteral("venta_uuid")) == QJsonValue(true);
}

QCoro::Task<bool> Odoo::emiteEcf()
{
    auto yo = shared_from_this();
    try {
        const QJsonValue r = co_await _call(kVenta, QStringLiteral("emite_ecf_app"), {});
        co_return r.isBool() && r.toBool();
    } catch (...) {
    }
    co_return false;
}
