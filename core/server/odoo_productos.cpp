/*
 * Reads and edits product templates and their prices, sale unit, ITBIS, classification, expiry and
 * departments, all through `_call`. `crearProducto` creates the template and, when stock is given,
 * calls `_ponerExistencia`. That step finds the template's first variant and the first internal
 * location, then creates and applies a `stock.quant` count in inventory mode. Field writes use the
 * x2many command triples (6 replaces with a list, 5 clears) and false to clear a field. Replies
 * are checked in different ways: "ok" or "error" keys, `_verificar`, or only the errors `_call`
 * itself raises.
 */
#include "core/inventory/producto_edit.h"
#include "core/selling/lectura_odoo.h"
#include "core/selling/opciones_producto.h"
#include "core/server/odoo.h"

namespace {

const QString kPlantilla = QStringLiteral("product.template");
const QString kVariante = QStringLiteral("product.product");
const QString kConteo = QStringLiteral("stock.quant");

// Los conteos de inventario solo se aceptan en modo inventario.
QJsonObject modoInventario()
{
    // This context goes with both the quant creation and its apply.
    return {{QStringLiteral("context"), QJsonObject{{QStringLiteral("inventory_mode"), true}}}};
}

// El "id" del primer registro de una búsqueda; 0 si no hay.
int primerId(const QJsonValue& r)
{
    // An empty result gives `at(0)` as undefined, and a non-numeric id also yields 0.
    const QJsonValue id = r.toArray().at(0).toObject().value(QStringLiteral("id"));
    return id.isDouble() ? int(id.toInteger()) : 0;
}

} // namespace

QCoro::Task<ProductoEdit> Odoo::productoEditable(int plantillaId)
{
    auto yo = shared_from_this();
    const QJsonArray campos{QStringLiteral("name"),
                            QStringLiteral("standard_price"),
                            QStringLiteral("list_price"),
                            QStringLiteral("barcode"),
                            QStringLiteral("default_code"),
                            QStringLiteral("image_256"),
                            QStringLiteral("qty_available"),
                            QStringLiteral("pos_categ_ids"),
                            QStringLiteral("tarin_vencimiento")};
    // One id is read with the listed fields; an empty result passes an empty object to `desde`.
    const QJsonArray args{QJsonArray{plantillaId}, campos};
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("read"), args);
    co_return ProductoEdit::desde(plantillaId, r.toArray().at(0).toObject());
}

QCoro::Task<int> Odoo::crearProducto(QString nombre, double costo, double precio, double existencia,
                                     QString barcode, std::optional<QString> foto,
                                     std::optional<QString> vencimiento, bool farmacia)
{
    auto yo = shared_from_this();
    // Every new product is storable and can be sold, bought and used in the point of sale.
    QJsonObject valores{
        {QStringLiteral("name"), nombre},           {QStringLiteral("type"), QStringLiteral("product")},
        {QStringLiteral("sale_ok"), true},          {QStringLiteral("purchase_ok"), true},
        {QStringLiteral("available_in_pos"), true}, {QStringLiteral("standard_price"), costo},
        {QStringLiteral("list_price"), precio}};
    // En farmacia los medicamentos van sin impuesto.
    if (farmacia) valores.insert(QStringLiteral("taxes_id"), QJsonArray{QJsonArray{6, 0, QJsonArray{}}});
    // An empty photo string is not sent.
    if (foto && !foto->isEmpty()) valores.insert(QStringLiteral("image_1920"), *foto);
    // The barcode is trimmed and left out when blank.
    if (!barcode.trimmed().isEmpty()) valores.insert(QStringLiteral("barcode"), barcode.trimmed());
    // The expiry is stored only for pharmacy products.
    if (farmacia && vencimiento && !vencimiento->isEmpty())
        valores.insert(QStringLiteral("tarin_vencimiento"), *vencimiento);
    const QJsonArray args{valores};
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("create"), args);
    // A non-numeric reply gives id 0, and then no stock is set.
    const int id = r.isDouble() ? int(r.toInteger()) : 0;
    // Zero or negative stock leaves the product with no quantity.
    if (id > 0 && existencia > 0) {
        std::exception_ptr fallo;
        try {
            co_await _ponerExistencia(id, existencia);
        } catch (...) {
            fallo = std::current_exception();
        }
        // El producto ya existe: quien llama debe saberlo aunque la cantidad no se pusiera.
        if (fallo)
            throw OdooStockError(
                QStringLiteral(
                    "El producto se guardó, pero no se le pudo poner la cantidad. Ajústala desde el "
                    "inventario. (") +
                textoDeError(fallo) + QStringLiteral(")"));
    }
    co_return id;
}

QCoro::Task<> Odoo::_ponerExistencia(int plantillaId, double cantidad)
{
    auto yo = shared_from_this();
    const QJsonArray soloId{QStringLiteral("id")};
    // The search returns only the "id" of at most one variant of the template.
    const QJsonArray deLaPlantilla{
        QJsonArray{QJsonArray{QStringLiteral("product_tmpl_id"), QStringLiteral("="), plantillaId}}, soloId};
    const QJsonObject uno{{QStringLiteral("limit"), 1}};
    const QJsonValue variantes = co_await _call(kVariante, QStringLiteral("search_read"), deLaPlantilla, uno);
    const int variante = primerId(variantes);
    if (variante <= 0)
        throw OdooError(QStringLiteral("El producto se creó, pero no se pudo ponerle la cantidad."));
    // The internal location with the lowest id is used.
    const QJsonArray internas{
        QJsonArray{QJsonArray{QStringLiteral("usage"), QStringLiteral("="), QStringLiteral("internal")}},
        soloId};
    const QJsonObject laPrimera{{QStringLiteral("limit"), 1},
                                {QStringLiteral("order"), QStringLiteral("id asc")}};
    const QJsonValue ubicaciones =
        co_await _call(QStringLiteral("stock.location"), QStringLiteral("search_read"), internas, laPrimera);
    const int ubicacion = primerId(ubicaciones);
    if (ubicacion <= 0)
        throw OdooError(QStringLiteral(
            "El producto se creó, pero la tienda no tiene almacén para guardarle la cantidad."));
    // `inventory_quantity` is the counted amount; `action_apply_inventory` then turns that count
    // into actual stock.
    const QJsonObject conteo{{QStringLiteral("product_id"), variante},
                             {QStringLiteral("location_id"), ubicacion},
                             {QStringLiteral("inventory_quantity"), cantidad}};
    const QJsonArray args{conteo};
    const QJsonValue r = co_await _call(kConteo, QStringLiteral("create"), args, modoInventario());
    // `create` may answer with a list or a single id, so the first element is taken when it is a
    // list.
    const QJsonValue idConteo = r.isArray() ? r.toArray().at(0) : r;
    const int quant = idConteo.isDouble() ? int(idConteo.toInteger()) : 0;
    // With no quant id, the count is left unapplied and no error is raised.
    if (quant <= 0) co_return;
    const QJsonArray aplicar{QJsonArray{quant}};
    co_await _call(kConteo, QStringLiteral("action_apply_inventory"), aplicar, modoInventario());
}

QCoro::Task<> Odoo::actualizarProducto(int plantillaId, QString nombre, double costo, double precio,
                                       QString barcode, std::optional<QString> fotoNueva, int categoriaId,
                                       QString vencimiento, bool farmacia)
{
    auto yo = shared_from_this();
    // Every update writes cost, price, barcode and categories. A blank name keeps the current
    // name, and the photo is written only when a new one is given.
    QJsonObject valores;
    // false borra la fecha o el código guardados.
    if (farmacia)
        valores.insert(QStringLiteral("tarin_vencimiento"),
                       vencimiento.isEmpty() ? QJsonValue(false) : QJsonValue(vencimiento));
    if (!nombre.trimmed().isEmpty()) valores.insert(QStringLiteral("name"), nombre.trimmed());
    valores.insert(QStringLiteral("standard_price"), costo);
    valores.insert(QStringLiteral("list_price"), precio);
    const QString codigo = barcode.trimmed();
    // A blank barcode clears the stored one.
    valores.insert(QStringLiteral("barcode"), codigo.isEmpty() ? QJsonValue(false) : QJsonValue(codigo));
    if (fotoNueva) valores.insert(QStringLiteral("image_1920"), *fotoNueva);
    // A `categoriaId` below 1 clears every category with [5,0,0]; otherwise the categories become
    // exactly that one, e.g. 7 becomes [[6,0,[7]]].
    valores.insert(QStringLiteral("pos_categ_ids"),
                   categoriaId < 1 ? QJsonArray{QJsonArray{5, 0, 0}}
                                   : QJsonArray{QJsonArray{6, 0, QJsonArray{categoriaId}}});
    const QJsonArray args{QJsonArray{plantillaId}, valores};
    // The write's reply is not checked; only errors from `_call` surface.
    co_await _call(kPlantilla, QStringLiteral("write"), args);
}

QCoro::Task<> Odoo::fijarExistencia(int plantillaId, double cantidad)
{
    auto yo = shared_from_this();
    // Unlike `_ponerExistencia`, this leaves the stock change to a single server method.
    const QJsonArray args{plantillaId, cantidad};
    _verificar(co_await _call(kPlantilla, QStringLiteral("fijar_existencia_app"), args));
}

QCoro::Task<std::optional<QString>> Odoo::barcodeEnUso(QString codigo, std::optional<int> tmplId)
{
    auto yo = shared_from_this();
    // Without a template id, null is sent in its place.
    const QJsonArray args{codigo, tmplId ? QJsonValue(*tmplId) : QJsonValue(QJsonValue::Null)};
    const QJsonObject m = (co_await _call(kPlantilla, QStringLiteral("barcode_en_uso"), args)).toObject();
    // Only a JSON true in "en_uso" means the code is taken; an empty name falls back to a generic
    // label.
    if (m.value(QStringLiteral("en_uso")) != QJsonValue(true)) co_return std::nullopt;
    const QString nombre = LecturaOdoo::comoTexto(m.value(QStringLiteral("nombre")));
    co_return nombre.isEmpty() ? QStringLiteral("otro producto") : nombre;
}

QCoro::Task<> Odoo::fijarItbis(int plantillaId, bool gravado)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId, gravado};
    _verificar(co_await _call(kPlantilla, QStringLiteral("fijar_itbis_app"), args));
}

QCoro::Task<std::optional<QString>> Odoo::fijarClasificacion(int plantillaId, QString clasificacion)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId, clasificacion};
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("fijar_clasificacion_app"), args);
    const QJsonValue error = r.toObject().value(QStringLiteral("error"));
    // An absent, null or false "error" means success; any other value is returned as the rejection
    // text.
    if (error.isUndefined() || error.isNull() || error == QJsonValue(false)) co_return std::nullopt;
    co_return LecturaOdoo::comoTexto(error);
}

QCoro::Task<> Odoo::archivarProducto(int plantillaId)
{
    auto yo = shared_from_this();
    // Archiving writes `active` = false instead of deleting the record.
    const QJsonArray args{QJsonArray{plantillaId}, QJsonObject{{QStringLiteral("active"), false}}};
    co_await _call(kPlantilla, QStringLiteral("write"), args);
}

QCoro::Task<int> Odoo::duplicarProducto(int plantillaId)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId};
    const QJsonObject m =
        (co_await _call(kPlantilla, QStringLiteral("duplicar_producto_app"), args)).toObject();
    // Anything but "ok" true throws, with `_textoError` choosing between the server's text and the
    // default.
    if (m.value(QStringLiteral("ok")) != QJsonValue(true))
        throw OdooError(_textoError(m, QStringLiteral("No se pudo duplicar.")));
    // A missing id gives 0.
    co_return int(m.value(QStringLiteral("id")).toInteger());
}

QCoro::Task<OpcionesProducto> Odoo::preciosProducto(int plantillaId)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId};
    const QJsonObject m =
        (co_await _call(kPlantilla, QStringLiteral("precios_producto_app"), args)).toObject();
    // Same "ok" rule as duplication, with its own default message.
    if (m.value(QStringLiteral("ok")) != QJsonValue(true))
        throw OdooError(_textoError(m, QStringLiteral("No se pudo leer.")));
    co_return OpcionesProducto::desde(m);
}

QCoro::Task<> Odoo::guardarPrecios(int plantillaId, QList<ReglaPrecio> reglas, double base)
{
    auto yo = shared_from_this();
    QJsonArray lista;
    for (const ReglaPrecio& r : reglas)
        lista.append(r.json());
    // The argument order is template id, base price, then the list of rules.
    const QJsonArray args{plantillaId, base, lista};
    _verificar(co_await _call(kPlantilla, QStringLiteral("guardar_precios_app"), args));
}

QCoro::Task<> Odoo::fijarVentaPor(int plantillaId, QString ventaPor)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId, ventaPor};
    _verificar(co_await _call(kPlantilla, QStringLiteral("fijar_venta_por_app"), args));
}

QCoro::Task<Departamento> Odoo::crearDepartamento(QString nombre, std::optional<int> madreId)
{
    auto yo = shared_from_this();
    // The name is trimmed, and a top-level department sends null as its parent.
    const QJsonArray args{nombre.trimmed(), madreId ? QJsonValue(*madreId) : QJsonValue(QJsonValue::Null)};
    const QJsonObject m =
        _verificar(co_await _call(kPlantilla, QStringLiteral("crear_departamento_app"), args)).toObject();
    co_return Departamento{int(m.value(QStringLiteral("id")).toInteger()),
                           LecturaOdoo::comoTexto(m.value(QStringLiteral("nombre")))};
}
