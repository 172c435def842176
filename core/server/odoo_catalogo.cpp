/*
 * Catalogue reads and edits go to the Odoo product, template and POS category models. Each method
 * builds positional arguments and optional keyword arguments, awaits _call, and turns the reply
 * into Articulo or Categoria values through their desde functions. List replies pass through
 * registros, which fails the whole call on a malformed reply, while the large image and the
 * business type swallow errors and fall back. The business type is fetched once and kept in
 * giroCache for later calls.
 */
#include "core/selling/articulo.h"
#include "core/selling/categoria.h"
#include "core/selling/lectura_odoo.h"
#include "core/server/odoo.h"

namespace {

const QString kProducto = QStringLiteral("product.product");
const QString kPlantilla = QStringLiteral("product.template");
// The business type used when the server gives none, gives an empty one, or fails.
const QString kGiroPorDefecto = QStringLiteral("minimarket");

// This builds one Odoo domain term, a triple such as ["sale_ok", "=", true].
QJsonArray termino(const QString& campo, const QString& operador, const QJsonValue& valor)
{
    return QJsonArray{campo, operador, valor};
}

// Una lista de registros; otra forma es una respuesta mal formada y falla la llamada entera.
QJsonArray registros(const QJsonValue& v)
{
    if (!v.isArray()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Se esperaba una lista"));
    return v.toArray();
}

} // namespace

// Terms in an Odoo domain are ANDed unless a prefix "|" joins the two that follow. For texto "
// leche " and categoriaId 5 the domain becomes [sale_ok = true, pos_categ_ids child_of 5, "|",
// "|", name ilike "leche", default_code ilike "leche", barcode ilike "leche"], so any one of the
// three text matches is enough.
QCoro::Task<QList<Articulo>> Odoo::buscarArticulos(QString texto, std::optional<int> categoriaId, int limite)
{
    auto yo = shared_from_this();
    QJsonArray dominio{termino(QStringLiteral("sale_ok"), QStringLiteral("="), true)};
    if (categoriaId)
        dominio.append(termino(QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), *categoriaId));
    const QString t = texto.trimmed();
    if (!t.isEmpty()) {
        const QString como = QStringLiteral("ilike");
        // Two prefix ORs are needed to join three terms; with only one, the barcode term would be
        // ANDed.
        dominio.append(QStringLiteral("|"));
        dominio.append(QStringLiteral("|"));
        dominio.append(termino(QStringLiteral("name"), como, t));
        dominio.append(termino(QStringLiteral("default_code"), como, t));
        dominio.append(termino(QStringLiteral("barcode"), como, t));
    }
    const QJsonArray campos{
        QStringLiteral("id"),        QStringLiteral("display_name"),  QStringLiteral("default_code"),
        QStringLiteral("lst_price"), QStringLiteral("qty_available"), QStringLiteral("uom_id"),
        QStringLiteral("image_128")};
    const QJsonArray args{dominio, campos};
    const QJsonObject kwargs{{QStringLiteral("limit"), limite},
                             {QStringLiteral("order"), QStringLiteral("name asc")}};
    const QJsonValue r = co_await _call(kProducto, QStringLiteral("search_read"), args, kwargs);
    QList<Articulo> lista;
    // registros throws before any article is built, so a bad reply never yields a partial list.
    for (const QJsonValue& v : registros(r))
        lista.append(Articulo::desde(v.toObject()));
    co_return lista;
}

// The reply goes through _verificar first. A non-object or empty object means no article has that
// code, and std::nullopt is returned.
QCoro::Task<std::optional<Articulo>> Odoo::buscarPorCodigo(QString codigo)
{
    auto yo = shared_from_this();
    // El código va tal cual llegó: el servidor decide qué hacer con los espacios.
    const QJsonArray args{codigo};
    const QJsonValue r = _verificar(co_await _call(kPlantilla, QStringLiteral("buscar_por_codigo"), args));
    if (!r.isObject() || r.toObject().isEmpty()) co_return std::nullopt;
    co_return Articulo::desde(r.toObject());
}

// An empty domain reads every category, sorted by sequence and then by name.
QCoro::Task<QList<Categoria>> Odoo::categorias()
{
    auto yo = shared_from_this();
    const QJsonArray args{
        QJsonArray{}, QJsonArray{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("parent_id")}};
    const QJsonObject kwargs{{QStringLiteral("order"), QStringLiteral("sequence, name")}};
    const QJsonValue r =
        co_await _call(QStringLiteral("pos.category"), QStringLiteral("search_read"), args, kwargs);
    QList<Categoria> lista;
    for (const QJsonValue& v : registros(r))
        lista.append(Categoria::desde(v.toObject()));
    co_return lista;
}

// A missing record gives an empty reply array, and at(0) on it yields undefined; that case, an
// empty string and any error all fall through to std::nullopt.
QCoro::Task<std::optional<QString>> Odoo::imagenGrande(int productoId)
{
    auto yo = shared_from_this();
    const QJsonArray args{QJsonArray{productoId}, QJsonArray{QStringLiteral("image_1024")}};
    try {
        const QJsonValue r = co_await _call(kProducto, QStringLiteral("read"), args);
        const QJsonValue foto = r.toArray().at(0).toObject().value(QStringLiteral("image_1024"));
        if (foto.isString() && !foto.toString().isEmpty()) co_return foto.toString();
    } catch (...) {
        // Sin foto grande se queda la pequeña: nada que avisar.
    }
    co_return std::nullopt;
}

QCoro::Task<QString> Odoo::giro()
{
    auto yo = shared_from_this();
    // Siempre una copia: QCoro mueve lo que se devuelve con co_return aunque no sea una variable local,
    // y dejaría vacío el valor guardado.
    if (giroCache) co_return QString(*giroCache);
    QString valor;
    try {
        // Only this first fetch reaches the server; the result is kept whether it came from the
        // server or from the default.
        const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("giro_app"), QJsonArray{});
        valor = r.toObject().value(QStringLiteral("giro")).toString();
    } catch (...) {
        valor.clear();
    }
    if (valor.isEmpty()) valor = kGiroPorDefecto;
    // También el valor por defecto se guarda: no se vuelve a preguntar en esta sesión.
    if (!giroCache) giroCache = valor;
    co_return QString(*giroCache);
}

// A many2one field reads as [id, name], so a reply of [12, "Leche"] returns 12. When the field is
// not in that form, the product id itself is returned. Call errors propagate.
QCoro::Task<int> Odoo::plantillaDeProducto(int productoId)
{
    auto yo = shared_from_this();
    const QJsonArray args{QJsonArray{productoId}, QJsonArray{QStringLiteral("product_tmpl_id")}};
    const QJsonValue r = co_await _call(kProducto, QStringLiteral("read"), args);
    const QJsonValue par = r.toArray().at(0).toObject().value(QStringLiteral("product_tmpl_id"));
    if (par.isArray() && par.toArray().at(0).isDouble()) co_return int(par.toArray().at(0).toInteger());
    co_return productoId;
}

// Returns std::nullopt only when "ok" is true. A non-object reply becomes an empty map, so it is
// treated as a failure and yields _textoError's text or the default message.
QCoro::Task<std::optional<QString>> Odoo::asignarBarcode(int plantillaId, QString codigo)
{
    auto yo = shared_from_this();
    const QJsonArray args{plantillaId, codigo};
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("asignar_barcode"), args);
    const QJsonObject m = r.toObject();
    if (m.value(QStringLiteral("ok")).toBool(false)) co_return std::nullopt;
    co_return _textoError(m, QStringLiteral("No se pudo guardar el código."));
}

// Throws OdooError unless "ok" is true. Otherwise it returns the "borradas" count, or 0 when that
// count is missing.
QCoro::Task<int> Odoo::borrarCategoria(int categoriaId)
{
    auto yo = shared_from_this();
    const QJsonArray args{categoriaId};
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("borrar_categoria_app"), args);
    const QJsonObject m = r.toObject();
    if (!m.value(QStringLiteral("ok")).toBool(false))
        throw OdooError(_textoError(m, QStringLiteral("No se pudo borrar la categoría.")));
    co_return m.value(QStringLiteral("borradas")).toInt(0);
}
