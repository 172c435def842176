// Catálogo: productos (plantilla y variante), unidades, categorías del punto de venta y los métodos de la
// pantalla de venta: buscar por código, giro, asignar un código de barras y borrar una categoría.

#include "servidor/metodos/catalogo.h"

#include "servidor/base_tienda.h"
#include "servidor/despacho.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

constexpr int largoMaximoCodigo = 64;

// Los códigos se guardan sin espacios alrededor; uno vacío es "sin código".
void limpiarCodigo(QJsonObject& valores, const QString& campo)
{
    // Only text values are touched: "  7501 " is stored as "7501", and a blank string becomes
    // false, the JSON value for an empty field. Numbers and false pass through unchanged.
    const QJsonValue v = valores.value(campo);
    if (!v.isString()) return;
    const QString t = v.toString().trimmed();
    valores.insert(campo, t.isEmpty() ? QJsonValue(false) : QJsonValue(t));
}

// Runs before every save of a template. An empty ids list means a create, so the defaults below
// apply only to new products.
void prepararPlantilla(Entorno& env, QJsonObject& valores, ColumnasInternas& internas,
                       const QList<qint64>& ids)
{
    limpiarCodigo(valores, QStringLiteral("barcode"));
    limpiarCodigo(valores, QStringLiteral("default_code"));
    if (ids.isEmpty()) {
        // Existencia 0, no nula: "qty_available <= 5" debe hallar lo que nunca tuvo existencia.
        internas.insert(QStringLiteral("qty_available"), 0.0);
        // unidad() finds the unit named "Unidades" or creates it, so a new product always gets a
        // unit even on an empty database.
        if (!valores.contains(QStringLiteral("uom_id")))
            valores.insert(QStringLiteral("uom_id"), unidad(env, QStringLiteral("Unidades")));
    }
    // Un código de barras es de un solo producto; el aviso nombra al que ya lo tiene.
    const QJsonValue codigo = valores.value(QStringLiteral("barcode"));
    // The owner check runs only for a text barcode written to at most one record. A barcode
    // already turned into false by limpiarCodigo never reaches it.
    if (!codigo.isString() || ids.size() > 1) return;
    // On create, salvo is 0, so any other holder counts. On edit, the product being saved is
    // excluded, so saving it with its own code passes. duenoDeCodigo may also clear the code from
    // archived products as a side effect.
    const qint64 otro = duenoDeCodigo(env, codigo.toString(), ids.isEmpty() ? 0 : ids.first());
    if (otro != 0) throw ErrorOdoo::validacion(codigoYaAsignado(env, codigo.toString(), otro));
}

// On a write, the template link is frozen. On a create, a second variant for the same template is
// refused, which keeps the one-variant-per-product rule.
void prepararVariante(Entorno& env, QJsonObject& valores, ColumnasInternas&, const QList<qint64>& ids)
{
    const QString plantilla = QStringLiteral("product_tmpl_id");
    if (!ids.isEmpty()) {
        if (valores.contains(plantilla))
            throw ErrorOdoo::validacion(QStringLiteral("Una variante no cambia de producto."));
        return;
    }
    const QJsonValue t = valores.value(plantilla);
    if (!t.isDouble()) return; // la validación genérica pide el campo obligatorio
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM product_product WHERE product_tmpl_id = ? LIMIT 1"), {t.toInteger()});
    if (q.next())
        throw ErrorOdoo::validacion(
            QStringLiteral("Cada producto tiene una sola variante: ya existe la de este producto."));
}

// Como Odoo: crear una plantilla crea su variante.
void crearVariante(Entorno& env, qint64 plantilla)
{
    // Registered as the template's trasCrear hook. The new variant carries only the template link,
    // and prepararVariante accepts it because no variant exists yet.
    env.crear(modeloVariantes, QJsonObject{{QStringLiteral("product_tmpl_id"), plantilla}});
}

QJsonValue buscarPorCodigo(Llamada& l)
{
    const QString codigo = codigoDe(l, 0, QStringLiteral("buscar_por_codigo"));
    // Codes that are empty or longer than 64 characters return an empty object, the same result as
    // a code that matches nothing.
    if (codigo.isEmpty() || codigo.size() > largoMaximoCodigo) return QJsonObject{};
    const qint64 id = varianteDeCodigo(l.env, codigo);
    if (id == 0) return QJsonObject{};
    // Reads back the fields in camposArticulo for the single variant found.
    return l.env.leer(modeloVariantes, {id}, camposArticulo()).at(0);
}

QJsonValue giroApp(Llamada& l)
{
    return QJsonObject{{QStringLiteral("giro"), giroTienda(l.env)}};
}

QJsonValue asignarBarcode(Llamada& l)
{
    const qint64 plantilla =
        idDeArgumento(l, 0, QStringLiteral("product_tmpl_id"), QStringLiteral("asignar_barcode"));
    const QString codigo = codigoDe(l, 1, QStringLiteral("asignar_barcode"));
    if (codigo.isEmpty()) return negativaCatalogo(QStringLiteral("El código está vacío."));
    // Rejects ASCII control characters (0x00–0x1f and 0x7f), which a scanner can append, for
    // example a carriage return.
    static const QRegularExpression raro(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    if (codigo.size() > largoMaximoCodigo || codigo.contains(raro))
        return negativaCatalogo(QStringLiteral("Ese código no es válido."));
    Entorno& env = l.env;
    QSqlQuery existe =
        env.base().ejecutar(QStringLiteral("SELECT 1 FROM product_template WHERE id = ?"), {plantilla});
    if (!existe.next()) return negativaCatalogo(QStringLiteral("Ese producto ya no existe."));
    // The existence query is released before duenoDeCodigo and the write below run their own
    // statements.
    existe.finish();
    // Another active owner gives a refusal object rather than an exception, so the screen can show
    // the message. The write below goes through env.escribir, so prepararPlantilla checks the code
    // again.
    if (const qint64 otro = duenoDeCodigo(env, codigo, plantilla))
        return negativaCatalogo(codigoYaAsignado(env, codigo, otro));
    env.escribir(modeloPlantillas, {plantilla}, QJsonObject{{QStringLiteral("barcode"), codigo}});
    return hechoCatalogo();
}

// Archiva las categorías y todas sus descendientes activas, y las quita de los productos (activos o no),
// que no se borran. Archivar en vez de borrar deja el rastro que un refresco por write_date necesita para
// enterarse de que ya no están. Devuelve cuántas archivó.
qsizetype archivarCategorias(Entorno& env, const QList<qint64>& ids)
{
    QJsonArray raices;
    for (qint64 id : ids)
        raices.append(id);
    // child_of returns the given roots together with their descendants. If nothing is found,
    // nothing is written and 0 is returned.
    const QList<qint64> ramas = env.buscar(
        modeloCategorias, QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("child_of"), raices}});
    if (ramas.isEmpty()) return 0;
    env.escribir(modeloCategorias, ramas, QJsonObject{{QStringLiteral("active"), false}});
    QJsonArray soltar;
    for (qint64 id : ramas)
        soltar.append(QJsonArray{3, id, 0});
    // Por la escritura de cada producto: así cambia su write_date y el de su variante.
    const QList<qint64> productos = env.buscar(
        modeloPlantillas,
        QJsonArray{QJsonArray{QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), raices}}, 0, -1,
        {}, false);
    // One write covers every product found that belongs to any of the archived branches.
    env.escribir(modeloPlantillas, productos, QJsonObject{{QStringLiteral("pos_categ_ids"), soltar}});
    return ramas.size();
}

QJsonValue borrarCategoriaApp(Llamada& l)
{
    const qint64 id =
        idDeArgumento(l, 0, QStringLiteral("categoria_id"), QStringLiteral("borrar_categoria_app"));
    QSqlQuery existe =
        l.env.base().ejecutar(QStringLiteral("SELECT 1 FROM pos_category WHERE id = ? AND active = 1"), {id});
    if (!existe.next()) return negativaCatalogo(QStringLiteral("Esa categoría ya no existe."));
    existe.finish();
    // The count includes descendants: a category with two active subcategories returns borradas =
    // 3.
    const qsizetype archivadas = archivarCategorias(l.env, {id});
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("borradas"), archivadas}};
}

// unlink de un cliente de Odoo: archiva como el programa, para que los espejos del catálogo lo vean.
QJsonValue desenlazarCategorias(Llamada& l)
{
    const QList<qint64> ids = idsDeLlamada(l, QStringLiteral("unlink"));
    // Como unlink: un id que no existe es MissingError y no se toca nada.
    l.env.leer(modeloCategorias, ids, {QStringLiteral("id")});
    archivarCategorias(l.env, ids);
    // Returns true, as Odoo's unlink does, instead of the count.
    return true;
}

} // namespace

QJsonObject negativaCatalogo(const QString& texto)
{
    // Failures in the catalog methods are returned as values, not thrown, so the client gets
    // readable text in "error".
    return QJsonObject{{QStringLiteral("error"), texto}};
}

QJsonObject hechoCatalogo()
{
    return QJsonObject{{QStringLiteral("ok"), true}};
}

qint64 idDeArgumento(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15)
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como id.").arg(metodo, nombre));
    return qint64(d);
}

QString codigoDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("codigo"));
    // A scanner may send the code as a number. 7501031311309 becomes the text "7501031311309".
    // Negative or fractional numbers fall through and fail the string check.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= 0 && d == std::floor(d) && d < 1e15) return QString::number(qint64(d));
    }
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera el código como texto.").arg(metodo));
    return v.toString().trimmed();
}

qint64 duenoDeCodigo(Entorno& env, const QString& codigo, qint64 salvo)
{
    // An empty code never has an owner, and no query is run.
    if (codigo.isEmpty()) return 0;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, COALESCE(active, 0) FROM product_template WHERE barcode = ? AND id != ?"),
        {codigo, salvo});
    qint64 activo = 0;
    QList<qint64> archivados;
    while (q.next()) {
        // Active rows win. If several active templates share the code, the last row read is the
        // one returned.
        if (q.value(1).toInt() != 0)
            activo = q.value(0).toLongLong();
        else
            archivados << q.value(0).toLongLong();
    }
    q.finish();
    // Un producto archivado no se ve en la caja ni se puede editar: suelta el código para que se pueda usar.
    if (activo == 0 && !archivados.isEmpty())
        env.escribir(modeloPlantillas, archivados, QJsonObject{{QStringLiteral("barcode"), false}});
    // Returns the active owner's id, or 0 when the code is free.
    return activo;
}

QString codigoYaAsignado(Entorno& env, const QString& codigo, qint64 otro)
{
    // The product name comes from env.nombres. If the id has no name there, the message shows an
    // empty name.
    return QStringLiteral("El código %1 ya está asignado a «%2».")
        .arg(codigo, env.nombres(env.modelo(modeloPlantillas), {otro}).value(otro));
}

const QStringList& camposArticulo()
{
    // These are the fields buscarPorCodigo reads for the sale screen. The list is built once and
    // shared.
    static const QStringList campos{QStringLiteral("id"),
                                    QStringLiteral("display_name"),
                                    QStringLiteral("default_code"),
                                    QStringLiteral("barcode"),
                                    QStringLiteral("lst_price"),
                                    QStringLiteral("qty_available"),
                                    QStringLiteral("uom_id"),
                                    QStringLiteral("image_128"),
                                    QStringLiteral("standard_price"),
                                    QStringLiteral("product_tmpl_id")};
    return campos;
}

qint64 varianteDeCodigo(Entorno& env, const QString& codigo)
{
    // Sólo lo que se vende, como el punto de venta de Odoo; entre varios, el más viejo.
    for (const QString& campo : {QStringLiteral("barcode"), QStringLiteral("default_code")}) {
        // Barcode is tried first, then internal reference. Each search keeps only sellable
        // variants, orders by id and takes one, so the lowest id wins.
        const QList<qint64> ids =
            env.buscar(modeloVariantes,
                       QJsonArray{QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
                                  QJsonArray{campo, QStringLiteral("="), codigo}},
                       0, 1, QStringLiteral("id"));
        if (!ids.isEmpty()) return ids.first();
    }
    // Una etiqueta de balanza trae el código del producto con ceros a la izquierda ("001001" para la
    // referencia "1001"): un número corto se compara por su valor.
    static const QRegularExpression corto(QStringLiteral("^[0-9]{1,6}$"));
    QString valor = codigo;
    // Strips leading zeros: "001001" becomes "1001", and "000" becomes empty.
    while (valor.startsWith(QLatin1Char('0')))
        valor.remove(0, 1);
    // The 1–6 digit test is applied to the code as received, not to the stripped value. A 13-digit
    // barcode therefore never reaches the zero-insensitive search, and an all-zero code returns 0.
    if (!corto.match(codigo).hasMatch() || valor.isEmpty()) return 0;
    // NOT GLOB '*[^0-9]*' keeps only all-digit codes. Both sides are compared without leading
    // zeros, so "001001" finds a reference stored as "1001" or "01001". Only active, sellable
    // templates count.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT p.id FROM product_product p JOIN product_template t ON t.id = p.product_tmpl_id "
            "WHERE t.active = 1 AND t.sale_ok = 1 AND ("
            "(t.default_code NOT GLOB '*[^0-9]*' AND ltrim(t.default_code, '0') = ?) OR "
            "(t.barcode NOT GLOB '*[^0-9]*' AND ltrim(t.barcode, '0') = ?)) "
            "ORDER BY p.id LIMIT 1"),
        {valor, valor});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 plantillaDeVariante(Entorno& env, qint64 variante)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT product_tmpl_id FROM product_product WHERE id = ?"), {variante});
    // Returns 0 when the variant does not exist.
    return q.next() ? q.value(0).toLongLong() : 0;
}

void fijarExistencia(Entorno& env, qint64 variante, double cantidad)
{
    // Writes the stock level with SQL because qty_available is read-only in the model. env.tocar
    // then marks the template as changed.
    env.base().ejecutar(
        QStringLiteral("UPDATE product_template SET qty_available = ? "
                       "WHERE id = (SELECT product_tmpl_id FROM product_product WHERE id = ?)"),
        {cantidad, variante});
    env.tocar(modeloPlantillas, {plantillaDeVariante(env, variante)});
}

void moverExistencia(Entorno& env, qint64 variante, double diferencia)
{
    // COALESCE treats a null stock level as 0. For example, a stock of 3 moved by -1 becomes 2.
    env.base().ejecutar(
        QStringLiteral("UPDATE product_template SET qty_available = COALESCE(qty_available, 0) + ? "
                       "WHERE id = (SELECT product_tmpl_id FROM product_product WHERE id = ?)"),
        {diferencia, variante});
    env.tocar(modeloPlantillas, {plantillaDeVariante(env, variante)});
}

qint64 unidad(Entorno& env, const QString& nombre)
{
    // Matches the exact unit name and takes the lowest id when names repeat.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id FROM uom_uom WHERE name = ? ORDER BY id LIMIT 1"), {nombre});
    if (q.next()) return q.value(0).toLongLong();
    // Las unidades son datos de la tienda, no del usuario que pidió el producto.
    Entorno interno(env.base(), env.registro(), env.uid(), true);
    return interno.crear(modeloUnidades, QJsonObject{{QStringLiteral("name"), nombre}});
}

QString giroTienda(Entorno& env)
{
    const QString giro = parametro(env, QStringLiteral("tarin.giro")).value_or(QString()).trimmed();
    // A missing or blank tarin.giro parameter falls back to "minimarket".
    return giro.isEmpty() ? QStringLiteral("minimarket") : giro;
}

void registrarCatalogo(Registro& r)
{
    Modelo& u = r.modelo(modeloUnidades).ordenPorDefecto(QStringLiteral("name"));
    u.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    u.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    Modelo& c = r.modelo(modeloCategorias).ordenPorDefecto(QStringLiteral("sequence, name"));
    c.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    c.relacion(QStringLiteral("parent_id"), modeloCategorias);
    c.campo(QStringLiteral("sequence"), TipoCampo::Entero).conDefecto(10);
    c.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    // Templates run prepararPlantilla before each save and crearVariante after each create.
    Modelo& t = r.modelo(modeloPlantillas)
                    .ordenPorDefecto(QStringLiteral("name"))
                    .prefijoNombre(QStringLiteral("default_code"))
                    .alGuardar(prepararPlantilla)
                    .trasCrear(crearVariante);
    t.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    t.campo(QStringLiteral("sale_ok"), TipoCampo::Logico).conDefecto(true);
    t.campo(QStringLiteral("purchase_ok"), TipoCampo::Logico).conDefecto(true);
    t.campo(QStringLiteral("available_in_pos"), TipoCampo::Logico).conDefecto(true);
    // Como Odoo: "product" se cuenta en inventario, "consu" no, "service" es mano de obra.
    t.seleccion(QStringLiteral("type"),
                {QStringLiteral("consu"), QStringLiteral("service"), QStringLiteral("product")})
        .conDefecto(QStringLiteral("product"));
    // Sale price and cost must lie between 0 and precioMaximo.
    t.campo(QStringLiteral("list_price"), TipoCampo::Decimal).entre(0, precioMaximo); // con ITBIS
    t.campo(QStringLiteral("standard_price"), TipoCampo::Decimal).entre(0, precioMaximo);
    t.campo(QStringLiteral("default_code"), TipoCampo::Caracter);
    // The barcode is marked as unique on the model as well as checked by the save hook.
    t.campo(QStringLiteral("barcode"), TipoCampo::Caracter).irrepetible();
    t.relacion(QStringLiteral("uom_id"), modeloUnidades);
    t.muchos(QStringLiteral("pos_categ_ids"), modeloCategorias);
    // Clients cannot write the stock level. It is set to 0 on create through the internal columns,
    // and afterwards only fijarExistencia and moverExistencia change it.
    t.campo(QStringLiteral("qty_available"), TipoCampo::Decimal).deSoloLectura();
    t.campo(QStringLiteral("image_1920"), TipoCampo::Binario);
    // The smaller images are derived from image_1920, with 1024, 256 and 128 as their sizes.
    t.imagenReducida(QStringLiteral("image_1024"), QStringLiteral("image_1920"), 1024);
    t.imagenReducida(QStringLiteral("image_256"), QStringLiteral("image_1920"), 256);
    t.imagenReducida(QStringLiteral("image_128"), QStringLiteral("image_1920"), 128);
    t.campo(QStringLiteral("tarin_vencimiento"), TipoCampo::Fecha);
    t.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    Modelo& p = r.modelo(modeloVariantes)
                    .ordenPorDefecto(QStringLiteral("default_code, name, id"))
                    .prefijoNombre(QStringLiteral("default_code"))
                    .alGuardar(prepararVariante);
    p.relacion(QStringLiteral("product_tmpl_id"), modeloPlantillas);
    p.relacionado(QStringLiteral("lst_price"), QStringLiteral("product_tmpl_id.list_price"));
    // The variant delegates to its template, so template fields such as barcode and default_code
    // are reached through product_tmpl_id. The variant searches in varianteDeCodigo rely on this.
    p.delegaEn(QStringLiteral("product_tmpl_id"));

    r.metodo(modeloPlantillas, QStringLiteral("buscar_por_codigo"), buscarPorCodigo);
    r.metodo(modeloPlantillas, QStringLiteral("giro_app"), giroApp);
    r.metodo(modeloPlantillas, QStringLiteral("asignar_barcode"), asignarBarcode);
    r.metodo(modeloPlantillas, QStringLiteral("borrar_categoria_app"), borrarCategoriaApp);
    // Replaces unlink on categories, so removal from an Odoo client archives instead of deleting.
    r.metodo(modeloCategorias, QStringLiteral("unlink"), desenlazarCategorias);
}

} // namespace TarinTienda
