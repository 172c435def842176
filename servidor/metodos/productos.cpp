// El editor de productos: impuestos (taxes_id y la marca de exento que usa la venta), existencia a mano,
// clasificación, unidad de venta, reglas de precio por cantidad, duplicar, departamentos, y la ubicación y
// el conteo de inventario (stock.location, stock.quant) con que el programa pone la cantidad de uno nuevo.

#include "servidor/metodos/productos.h"
#include "servidor/base_tienda.h"
#include "servidor/despacho.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace TarinTienda {

namespace {

// Model names shared by the registration in registrarProductos and by the methods that create,
// read and search those records. The three field names after them belong to product.template and
// are the ones that sincronizarImpuestos and the editor methods read and write.
const QString modeloImpuestos = QStringLiteral("account.tax");
const QString modeloReglas = QStringLiteral("tarin.regla.precio");
const QString modeloUbicaciones = QStringLiteral("stock.location");
const QString modeloConteos = QStringLiteral("stock.quant");
const QString impuestos = QStringLiteral("taxes_id");
const QString exento = QStringLiteral("tarin_exento");
const QString ventaPor = QStringLiteral("tarin_venta_por");

// Existencia que se pone a mano o en un conteo: más no cabe en una tienda y rompería las sumas.
constexpr double existenciaMaxima = 1e9;
// Lo que una línea de venta admite como cantidad: una rebaja desde más allá no se aplicaría nunca.
constexpr double cantidadMaxima = 1e6;
// revisarReglas checks this limit before it parses any rule, so a list of 51 entries throws
// ValidationError however well formed each entry is.
constexpr qsizetype reglasMaximas = 50;
// crearDepartamentoApp compares the trimmed name against this limit. A longer name gets a catalog
// refusal for the person rather than an exception.
constexpr qsizetype nombreDepartamentoMaximo = 100;

// Rounds to three decimals, for counted quantities and for the "desde" of a price rule. For
// example, 2.34567 × 1000 = 2345.67, which rounds to 2346 and gives 2.346. Halves round away from
// zero, as std::round does.
double milesimas(double v)
{
    return std::round(v * 1000) / 1000;
}

// Una lista de un solo elemento: QJsonArray{otraLista} copiaría la lista en vez de anidarla.
QJsonArray envuelta(const QJsonValue& v)
{
    // Used for search domains, which are a list of conditions, and for taxes_id and pos_categ_ids,
    // whose commands have the form [[6, 0, ids]].
    QJsonArray r;
    r.append(v);
    return r;
}

// Lo que los métodos del editor necesitan saber de una plantilla.
struct Ficha
{
    // tipo holds the stored product.template type ("product", "consu" or "service"), not the
    // Spanish name. variante is the id from product_product and is 0 when the template has no
    // variant row.
    qint64 plantilla = 0;
    QString nombre;
    QString tipo;
    bool activo = false;
    qint64 variante = 0;
};

// The LEFT JOIN returns a Ficha even for a template without a variant. If there are several
// variants, only the first row the query returns is used. COALESCE makes a null active count as
// archived. The result is nullopt only when no template has that id.
std::optional<Ficha> fichaDe(Entorno& env, qint64 plantilla)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT t.name, t.type, COALESCE(t.active, 0), p.id FROM product_template t "
                       "LEFT JOIN product_product p ON p.product_tmpl_id = t.id WHERE t.id = ?"),
        {plantilla});
    if (!q.next()) return std::nullopt;
    return Ficha{plantilla, q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0,
                 q.value(3).toLongLong()};
}

// La plantilla del primer argumento, activa; si no, la negativa para la persona.
std::optional<Ficha> productoVivo(Llamada& l, const QString& metodo, QJsonObject& negativa)
{
    const qint64 id = idDeArgumento(l, 0, QStringLiteral("product_tmpl_id"), metodo);
    std::optional<Ficha> f = fichaDe(l.env, id);
    // A missing template and an archived one get the same refusal. The refusal is placed in
    // `negativa` and nullopt is returned, so callers hand it back as a normal answer instead of
    // throwing.
    if (!f || !f->activo) {
        negativa = negativaCatalogo(QStringLiteral("Ese producto ya no existe."));
        return std::nullopt;
    }
    return f;
}

// The same message serves as a catalog refusal in the editor methods and as a user error for stock
// counts.
QString noLlevaInventario(const Ficha& f)
{
    return QStringLiteral("«%1» no lleva inventario: es un servicio o un consumible.").arg(f.nombre);
}

// Un número finito del argumento i; ValidationError si no lo es.
double numeroDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    // Only a JSON number passes. The string "5" throws, and so do NaN and infinity, so later
    // comparisons never see a non-finite value.
    const QJsonValue v = l.argumento(i, nombre);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como número.").arg(metodo, nombre));
    return v.toDouble();
}

// The value is trimmed, so "  " becomes empty. Each caller decides what an empty text means.
QString textoDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como texto.").arg(metodo, nombre));
    return v.toString().trimmed();
}

// ---- Impuestos ----

// El ITBIS de ventas de la tienda (18 %, incluido en el precio de góndola); se crea si falta.
qint64 impuestoItbis(Entorno& env)
{
    // The oldest active sales tax is taken as the ITBIS. The query is finished before the insert
    // so the read is not left open during the write. The insert runs with server rights because
    // account.tax is registered as writable only by the server.
    QSqlQuery q = env.base().ejecutar(QStringLiteral(
        "SELECT id FROM account_tax WHERE active = 1 AND type_tax_use = 'sale' ORDER BY id LIMIT 1"));
    if (q.next()) return q.value(0).toLongLong();
    q.finish();
    return env.comoServidor().crear(modeloImpuestos,
                                    QJsonObject{{QStringLiteral("name"), QStringLiteral("ITBIS 18%")},
                                                {QStringLiteral("amount"), 18},
                                                {QStringLiteral("type_tax_use"), QStringLiteral("sale")}});
}

// One message covers every malformed shape of taxes_id, whether a bad id, a bad command or a
// non-list.
ErrorOdoo impuestosInvalidos()
{
    return ErrorOdoo::validacion(QStringLiteral(
        "Valor no válido para «taxes_id» de «product.template»: se esperan ids de «account.tax» o "
        "comandos [6, 0, ids], [5, 0, 0], [4, id, 0] o [3, id, 0]."));
}

qint64 impuestoDe(Entorno& env, const QJsonValue& v)
{
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15) throw impuestosInvalidos();
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT 1 FROM account_tax WHERE id = ?"), {qint64(d)});
    if (!q.next())
        throw ErrorOdoo::validacion(QStringLiteral("«taxes_id» apunta a un impuesto que no existe."));
    return qint64(d);
}

// Si el producto queda con impuesto tras los comandos de taxes_id. La tienda tiene un solo impuesto (el
// ITBIS), así que cada comando deja el resultado dicho sin mirar lo que tenía; nada si no cambia nada.
std::optional<bool> gravadoDeComandos(Entorno& env, const QJsonValue& valor)
{
    // Both null and false clear the taxes, so the product is untaxed. A true value is a bool but
    // is not false, so it falls through to the list check and throws.
    if (valor.isNull() || (valor.isBool() && !valor.toBool())) return false;
    if (!valor.isArray()) throw impuestosInvalidos();
    const QJsonArray lista = valor.toArray();
    // An empty list leaves the taxes as they are. The caller gets nullopt and the exempt flag
    // decides, if one was given.
    if (lista.isEmpty()) return std::nullopt;
    // Every id must name an existing tax, or the call throws. Because the store has a single tax,
    // any non-empty id list means the product is taxed.
    const auto ids = [&](const QJsonValue& v) {
        if (!v.isArray()) throw impuestosInvalidos();
        for (const QJsonValue& x : v.toArray())
            impuestoDe(env, x);
        return !v.toArray().isEmpty();
    };
    // A plain list of numbers such as [3] is read as the full set of taxes, so [3] gives taxed.
    if (std::all_of(lista.begin(), lista.end(), [](const QJsonValue& v) { return v.isDouble(); }))
        return ids(lista);
    std::optional<bool> r;
    // Commands apply in order and the last one decides. For example, [[5,0,0],[4,3,0]] gives
    // taxed, and [[4,3,0],[3,3,0]] gives untaxed. Each command still checks its id first.
    for (const QJsonValue& x : lista) {
        const QJsonArray cmd = x.toArray();
        if (!x.isArray() || cmd.isEmpty() || !cmd.at(0).isDouble()) throw impuestosInvalidos();
        // A command code that is not a whole number, or that is not one of 6, 5, 4 or 3, reaches
        // the default branch and throws.
        switch (cmd.at(0).toInt(-1)) {
        case 6:
            // If the third element is missing, it is not a list, so the lambda throws.
            r = ids(cmd.at(2));
            break;
        case 5:
            r = false;
            break;
        case 4:
            impuestoDe(env, cmd.at(1));
            r = true;
            break;
        case 3:
            impuestoDe(env, cmd.at(1));
            r = false;
            break;
        default:
            throw impuestosInvalidos();
        }
    }
    return r;
}

// taxes_id y la marca de exento que usa la venta dicen siempre lo mismo, se escriba el que se escriba. Un
// producto nuevo sin ninguno de los dos lleva ITBIS, como lo vende la tienda.
void sincronizarImpuestos(Entorno& env, QJsonObject& valores, ColumnasInternas&, const QList<qint64>& ids)
{
    // Si vienen los dos manda taxes_id: al crear, la marca llega siempre (un lógico vale false por defecto).
    std::optional<bool> gravado;
    if (valores.contains(impuestos)) gravado = gravadoDeComandos(env, valores.value(impuestos));
    // La venta lee una marca nula como "no exento".
    const QJsonValue marca = valores.value(exento);
    // A flag that is neither a bool nor null, such as a number, is ignored here. A null flag gives
    // taxed, because toBool() on null is false.
    if (!gravado && valores.contains(exento) && (marca.isBool() || marca.isNull())) gravado = !marca.toBool();
    // An empty id list means a record being created. If neither field was given, the product is
    // taxed.
    if (!gravado && ids.isEmpty()) gravado = true;
    // With nothing decided, any taxes_id that arrived (an empty list) is removed from the values,
    // so the write leaves both fields untouched.
    if (!gravado) {
        valores.remove(impuestos);
        return;
    }
    // Both fields are rewritten together: tarin_exento becomes the opposite of gravado, and
    // taxes_id becomes [[6, 0, [itbis]]] or [[6, 0, []]]. impuestoItbis may create the tax the
    // first time it is needed.
    valores.insert(exento, !*gravado);
    valores.insert(impuestos,
                   envuelta(QJsonArray{6, 0, *gravado ? QJsonArray{impuestoItbis(env)} : QJsonArray{}}));
}

// Bases de antes de taxes_id: sus productos con ITBIS lo enlazan; los exentos se marcan como cambiados
// para que un espejo del catálogo, que los guardó gravados porque el servidor no daba taxes_id, los relea.
void impuestosDeProductosViejos(Entorno& env)
{
    // This runs as a data step. INSERT OR IGNORE makes a second run add no duplicate links. A null
    // tarin_exento counts as taxed here, the same way the sale reads it.
    const qint64 itbis = impuestoItbis(env);
    env.base().ejecutar(
        QStringLiteral("INSERT OR IGNORE INTO product_template_taxes_id_rel (registro_id, destino_id) "
                       "SELECT id, ? FROM product_template WHERE COALESCE(tarin_exento, 0) = 0"),
        {itbis});
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id FROM product_template WHERE COALESCE(tarin_exento, 0) = 1"));
    QList<qint64> exentos;
    while (q.next())
        exentos << q.value(0).toLongLong();
    q.finish();
    // Marking the exempt products as changed is what makes a mirror that refreshes by write date
    // read them again.
    env.tocar(modeloPlantillas, exentos);
}

// ---- Ubicación y conteo ----

void almacenDeLaTienda(Entorno& env)
{
    // A location is created only when no internal location exists, so the step can run again
    // without adding a second warehouse.
    if (env.contar(modeloUbicaciones, envuelta(QJsonArray{QStringLiteral("usage"), QStringLiteral("="),
                                                          QStringLiteral("internal")})) > 0)
        return;
    env.crear(modeloUbicaciones, QJsonObject{{QStringLiteral("name"), QStringLiteral("WH/Existencias")},
                                             {QStringLiteral("usage"), QStringLiteral("internal")}});
}

// The context must carry inventory_mode as the JSON value true. A value of 1 or "true" does not
// compare equal to it and is refused.
void exigirModoInventario(const Llamada& l, const QString& metodo)
{
    const QJsonObject contexto = l.kwargs.value(QStringLiteral("context")).toObject();
    if (contexto.value(QStringLiteral("inventory_mode")) != QJsonValue(true))
        throw ErrorOdoo::validacion(
            QStringLiteral("%1 de «stock.quant» sólo en modo inventario (context inventory_mode).")
                .arg(metodo));
}

// Un conteo por crear: la variante (inventariable y activa), una ubicación interna y la cantidad contada.
qint64 crearConteo(Entorno& env, const QJsonObject& vals)
{
    // Any other key rejects the whole conteo. This keeps a client from setting quantity or
    // inventory_quantity_set itself.
    for (auto it = vals.constBegin(); it != vals.constEnd(); ++it)
        if (it.key() != u"product_id" && it.key() != u"location_id" && it.key() != u"inventory_quantity")
            throw ErrorOdoo::validacion(
                QStringLiteral("Un conteo de «stock.quant» no admite «%1».").arg(it.key()));
    const QJsonValue variante = vals.value(QStringLiteral("product_id"));
    const QJsonValue ubicacion = vals.value(QStringLiteral("location_id"));
    const QJsonValue cantidad = vals.value(QStringLiteral("inventory_quantity"));
    if (!variante.isDouble() || !ubicacion.isDouble())
        throw ErrorOdoo::validacion(QStringLiteral("Un conteo necesita «product_id» y «location_id»."));
    if (!cantidad.isDouble() || !std::isfinite(cantidad.toDouble()) || cantidad.toDouble() < 0 ||
        cantidad.toDouble() > existenciaMaxima)
        throw ErrorOdoo::validacion(
            QStringLiteral("«inventory_quantity» debe ser un número de 0 a mil millones."));
    const std::optional<Ficha> f = fichaDe(env, plantillaDeVariante(env, variante.toInteger()));
    if (!f || !f->activo)
        throw ErrorOdoo::validacion(QStringLiteral("«product_id» apunta a un producto que no existe."));
    // A product of the wrong type is a user error with a readable message, while malformed input
    // above is a ValidationError.
    if (f->tipo != u"product") throw ErrorOdoo::usuario(noLlevaInventario(*f));
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM stock_location WHERE id = ? AND usage = 'internal' AND active = 1"),
        {ubicacion.toInteger()});
    if (!q.next())
        throw ErrorOdoo::validacion(
            QStringLiteral("«location_id» no es una ubicación interna de la tienda."));
    q.finish();
    // stock.quant is writable only by the server, so the record is created with server rights.
    // inventory_quantity_set = true marks the conteo as pending for aplicarInventario. The count
    // is stored rounded to thousandths.
    return env.comoServidor().crear(
        modeloConteos, QJsonObject{{QStringLiteral("product_id"), variante},
                                   {QStringLiteral("location_id"), ubicacion},
                                   {QStringLiteral("inventory_quantity"), milesimas(cantidad.toDouble())},
                                   {QStringLiteral("inventory_quantity_set"), true}});
}

QJsonValue crearConteos(Llamada& l)
{
    // This replaces the generic create for stock.quant. A single object returns one id, and a list
    // returns the ids in the same order, one per object.
    exigirModoInventario(l, QStringLiteral("create"));
    const QJsonValue v = l.argumento(0, QStringLiteral("vals_list"));
    if (v.isObject()) return crearConteo(l.env, v.toObject());
    if (!v.isArray()) throw ErrorOdoo::validacion(QStringLiteral("create espera «vals» como objeto."));
    QJsonArray ids;
    for (const QJsonValue& x : v.toArray()) {
        if (!x.isObject()) throw ErrorOdoo::validacion(QStringLiteral("create espera «vals» como objeto."));
        ids.append(crearConteo(l.env, x.toObject()));
    }
    return ids;
}

// Aplica lo contado: la existencia del producto pasa a ser esa cantidad. Un conteo ya aplicado no cambia
// nada: aplicarlo otra vez desharía lo vendido desde entonces.
QJsonValue aplicarInventario(Llamada& l)
{
    exigirModoInventario(l, QStringLiteral("action_apply_inventory"));
    // Conteos whose inventory_quantity_set is already false are skipped in the loop below. That is
    // what makes a second apply of the same ids do nothing.
    const QList<qint64> ids = idsDeLlamada(l, QStringLiteral("action_apply_inventory"));
    Entorno servidor = l.env.comoServidor();
    const QJsonArray conteos =
        servidor.leer(modeloConteos, ids,
                      {QStringLiteral("product_id"), QStringLiteral("inventory_quantity"),
                       QStringLiteral("inventory_quantity_set")});
    for (const QJsonValue& v : conteos) {
        const QJsonObject c = v.toObject();
        if (!c.value(QStringLiteral("inventory_quantity_set")).toBool()) continue;
        // product_id is read as an [id, name] pair, so its first element is the variant id.
        const qint64 variante = c.value(QStringLiteral("product_id")).toArray().at(0).toInteger();
        const std::optional<Ficha> f = fichaDe(servidor, plantillaDeVariante(servidor, variante));
        if (!f || !f->activo)
            throw ErrorOdoo::usuario(QStringLiteral("El producto de ese conteo ya no existe."));
        if (f->tipo != u"product") throw ErrorOdoo::usuario(noLlevaInventario(*f));
        const double cantidad = c.value(QStringLiteral("inventory_quantity")).toDouble();
        // The stock is set before the conteo is updated. The conteo then keeps the applied amount
        // in quantity and drops its pending mark, so it is not applied twice.
        fijarExistencia(servidor, variante, cantidad);
        servidor.escribir(modeloConteos, {c.value(QStringLiteral("id")).toInteger()},
                          QJsonObject{{QStringLiteral("quantity"), cantidad},
                                      {QStringLiteral("inventory_quantity_set"), false}});
    }
    return true;
}

// ---- Métodos del editor ----

QJsonValue fijarExistenciaApp(Llamada& l)
{
    // The amount is parsed before the product refusal is returned, so a malformed amount throws
    // even for a missing product. The refusals come in this order: missing, not inventoried,
    // negative, too large. For example, 3.14159 is stored as 3.142.
    const QString metodo = QStringLiteral("fijar_existencia_app");
    QJsonObject negativa;
    const std::optional<Ficha> f = productoVivo(l, metodo, negativa);
    const double cantidad = numeroDe(l, 1, QStringLiteral("cantidad"), metodo);
    if (!f) return negativa;
    if (f->tipo != u"product") return negativaCatalogo(noLlevaInventario(*f));
    if (cantidad < 0) return negativaCatalogo(QStringLiteral("La existencia no puede ser negativa."));
    if (cantidad > existenciaMaxima)
        return negativaCatalogo(QStringLiteral("Esa cantidad es demasiado grande."));
    fijarExistencia(l.env, f->variante, milesimas(cantidad));
    return hechoCatalogo();
}

QJsonValue barcodeEnUso(Llamada& l)
{
    const QString codigo = codigoDe(l, 0, QStringLiteral("barcode_en_uso"));
    const QJsonValue propio = l.argumento(1, QStringLiteral("product_tmpl_id"));
    const qint64 salvo =
        propio.isNull() || propio.isUndefined() || propio == QJsonValue(false)
            ? 0
            : idDeArgumento(l, 1, QStringLiteral("product_tmpl_id"), QStringLiteral("barcode_en_uso"));
    // An empty code is never in use. This check comes after both arguments are parsed, so a bad
    // second argument still throws.
    if (codigo.isEmpty()) return QJsonObject{{QStringLiteral("en_uso"), false}};
    // Sólo los activos: uno archivado suelta el código cuando otro lo toma.
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT id FROM product_template WHERE barcode = ? AND id != ? AND active = 1 "
                       "ORDER BY id LIMIT 1"),
        {codigo, salvo});
    if (!q.next()) return QJsonObject{{QStringLiteral("en_uso"), false}};
    const qint64 otro = q.value(0).toLongLong();
    q.finish();
    // When several active products share the code, the one with the lowest id is named.
    return QJsonObject{
        {QStringLiteral("en_uso"), true},
        {QStringLiteral("nombre"), l.env.nombres(l.env.modelo(modeloPlantillas), {otro}).value(otro)}};
}

QJsonValue fijarItbisApp(Llamada& l)
{
    QJsonObject negativa;
    const std::optional<Ficha> f = productoVivo(l, QStringLiteral("fijar_itbis_app"), negativa);
    // gravado must be a JSON bool, and it is checked before the product refusal. Only tarin_exento
    // is written, and the save hook sincronizarImpuestos then sets taxes_id to match.
    const QJsonValue gravado = l.argumento(1, QStringLiteral("gravado"));
    if (!gravado.isBool())
        throw ErrorOdoo::validacion(QStringLiteral("fijar_itbis_app espera «gravado» como true o false."));
    if (!f) return negativa;
    l.env.escribir(modeloPlantillas, {f->plantilla}, QJsonObject{{exento, !gravado.toBool()}});
    return hechoCatalogo();
}

// El producto vivo del primer argumento y el texto del segundo, que debe ser uno de `validos` (sin mirar
// mayúsculas); si no, `negativa` queda con lo que se dice a la persona.
std::optional<QPair<Ficha, QString>> eleccionDe(Llamada& l, const QString& metodo, const QString& argumento,
                                                const QStringList& validos, const QString& aviso,
                                                QJsonObject& negativa)
{
    // Both arguments are parsed before any refusal. The value is lowercased, so "Libra" matches
    // "libra". The refusal text shows the lowercased value.
    const std::optional<Ficha> f = productoVivo(l, metodo, negativa);
    const QString valor = textoDe(l, 1, argumento, metodo).toLower();
    if (!f) return std::nullopt;
    if (!validos.contains(valor)) {
        negativa = negativaCatalogo(aviso.arg(valor));
        return std::nullopt;
    }
    return QPair<Ficha, QString>{*f, valor};
}

QJsonValue fijarClasificacionApp(Llamada& l)
{
    // validas follows the order of clasificaciones(), so indexOf maps a name back to its stored
    // type. For example, "servicio" is at index 2 and gives "service".
    QStringList validas;
    for (const auto& par : clasificaciones())
        validas << par.first;
    QJsonObject negativa;
    const auto e = eleccionDe(
        l, QStringLiteral("fijar_clasificacion_app"), QStringLiteral("clasificacion"), validas,
        QStringLiteral("Clasificación desconocida: «%1». Usa almacenable, consumible o servicio."), negativa);
    if (!e) return negativa;
    const auto& [f, clase] = *e;
    const QString tipo = clasificaciones().at(validas.indexOf(clase)).second;
    l.env.escribir(modeloPlantillas, {f.plantilla}, QJsonObject{{QStringLiteral("type"), tipo}});
    // Lo que no lleva inventario no tiene existencia que contar: queda en 0 y las ventas no la mueven.
    if (tipo != u"product") fijarExistencia(l.env, f.variante, 0);
    return hechoCatalogo();
}

QJsonValue fijarVentaPorApp(Llamada& l)
{
    QJsonObject negativa;
    const auto e = eleccionDe(
        l, QStringLiteral("fijar_venta_por_app"), QStringLiteral("venta_por"), unidadesDeVenta(),
        QStringLiteral("Unidad de venta desconocida: «%1». Usa unidad, libra o paquete."), negativa);
    if (!e) return negativa;
    // The unit is stored in lowercase, as eleccionDe returned it.
    l.env.escribir(modeloPlantillas, {e->first.plantilla}, QJsonObject{{ventaPor, e->second}});
    return hechoCatalogo();
}

// Sin unidad de venta guardada: "libra" para lo que se vende por peso, "unidad" para lo demás.
QString ventaPorDe(Entorno& env, qint64 plantilla)
{
    // The LEFT JOIN keeps templates that have no unit of measure. A missing template gives
    // "unidad". A stored unit always wins. Without one, a unit name such as "KG", lowercased to
    // "kg", gives "libra".
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT t.tarin_venta_por, u.name FROM product_template t "
                                           "LEFT JOIN uom_uom u ON u.id = t.uom_id WHERE t.id = ?"),
                            {plantilla});
    if (!q.next()) return unidadesDeVenta().first();
    const QString guardada = q.value(0).toString();
    if (!guardada.isEmpty()) return guardada;
    static const QStringList peso{QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("lb"),
                                  QStringLiteral("libra"), QStringLiteral("libras")};
    return peso.contains(q.value(1).toString().toLower()) ? QStringLiteral("libra")
                                                          : unidadesDeVenta().first();
}

// The rules come out ordered by desde and then by id, as {desde, precio} objects. This is the same
// shape ponerReglas accepts, which lets duplicarProductoApp copy them directly.
QJsonArray reglasDe(Entorno& env, qint64 plantilla)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT desde, precio FROM tarin_regla_precio WHERE product_tmpl_id = ? ORDER BY desde, id"),
        {plantilla});
    QJsonArray r;
    while (q.next())
        r.append(QJsonObject{{QStringLiteral("desde"), q.value(0).toDouble()},
                             {QStringLiteral("precio"), q.value(1).toDouble()}});
    return r;
}

} // namespace

// Every existing rule of the template is deleted, then each given rule is created in list order.
// An empty list only deletes. Nothing is checked here, so callers pass rules from revisarReglas or
// from reglasDe. Rules are written as server because the model is writable only by the server.
void ponerReglas(Entorno& env, qint64 plantilla, const QJsonArray& reglas)
{
    Entorno servidor = env.comoServidor();
    const QList<qint64> viejas = servidor.buscar(
        modeloReglas,
        envuelta(QJsonArray{QStringLiteral("product_tmpl_id"), QStringLiteral("="), plantilla}));
    if (!viejas.isEmpty()) servidor.borrar(modeloReglas, viejas);
    for (const QJsonValue& r : reglas) {
        QJsonObject valores = r.toObject();
        valores.insert(QStringLiteral("product_tmpl_id"), plantilla);
        servidor.crear(modeloReglas, valores);
    }
    // Las reglas viajan con el producto: quien lo refresca por write_date las vuelve a pedir.
    env.tocar(modeloPlantillas, {plantilla});
}

// Maps each name the person uses to the stored product type. The order matters:
// fijarClasificacionApp relies on it through indexOf.
const QList<QPair<QString, QString>>& clasificaciones()
{
    static const QList<QPair<QString, QString>> lista{
        {QStringLiteral("almacenable"), QStringLiteral("product")},
        {QStringLiteral("consumible"), QStringLiteral("consu")},
        {QStringLiteral("servicio"), QStringLiteral("service")}};
    return lista;
}

// The first entry, "unidad", is the default that ventaPorDe falls back to.
const QStringList& unidadesDeVenta()
{
    static const QStringList lista{QStringLiteral("unidad"), QStringLiteral("libra"),
                                   QStringLiteral("paquete")};
    return lista;
}

// Structural faults throw: not a list, too many rules, or an entry without numeric desde and
// precio. Value faults come back in negativa instead. Values are rounded before sorting, so desde
// 2.0004 and 2.0001 both become 2 and are refused as a duplicate.
ReglasRevisadas revisarReglas(const QJsonValue& lista, const QString& metodo)
{
    if (!lista.isArray())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «reglas» como lista.").arg(metodo));
    if (lista.toArray().size() > reglasMaximas)
        throw ErrorOdoo::validacion(
            QStringLiteral("%1 admite hasta %2 reglas.").arg(metodo).arg(reglasMaximas));
    ReglasRevisadas r;
    QList<QPair<double, double>> reglas;
    for (const QJsonValue& v : lista.toArray()) {
        // A non-object entry turns into an empty object here. The isObject check on the next line
        // then rejects it.
        const QJsonObject o = v.toObject();
        const QJsonValue desde = o.value(QStringLiteral("desde"));
        const QJsonValue precio = o.value(QStringLiteral("precio"));
        if (!v.isObject() || !desde.isDouble() || !precio.isDouble() || !std::isfinite(desde.toDouble()) ||
            !std::isfinite(precio.toDouble()))
            throw ErrorOdoo::validacion(
                QStringLiteral("%1 espera cada regla como {\"desde\": número, \"precio\": número}.")
                    .arg(metodo));
        reglas.append({milesimas(desde.toDouble()), centavos(precio.toDouble())});
    }
    // Pairs sort by desde and then by precio, so equal starts end up next to each other. The
    // duplicate check only has to compare each rule with the one before it.
    std::sort(reglas.begin(), reglas.end());
    for (qsizetype i = 0; i < reglas.size(); ++i) {
        const auto& [desde, precio] = reglas.at(i);
        if (desde <= 0 || desde > cantidadMaxima)
            r.negativa = QStringLiteral("Cada rebaja empieza en una cantidad mayor que 0.");
        else if (precio < 0 || precio > precioMaximo)
            r.negativa = QStringLiteral("El precio de una rebaja debe estar entre 0 y 100,000,000.");
        else if (i > 0 && reglas.at(i - 1).first == desde)
            r.negativa =
                QStringLiteral("Dos rebajas empiezan en la misma cantidad (%1).").arg(QString::number(desde));
        // The check stops at the first bad rule. r.reglas may already hold the earlier rules, so
        // callers must check negativa before using them.
        if (!r.negativa.isEmpty()) return r;
        r.reglas.append(QJsonObject{{QStringLiteral("desde"), desde}, {QStringLiteral("precio"), precio}});
    }
    return r;
}

namespace {

// Returns what the price editor shows. An unknown stored type is shown as it is. A null exempt
// flag shows as taxed, the same way the sale reads it.
QJsonValue preciosProductoApp(Llamada& l)
{
    QJsonObject negativa;
    const std::optional<Ficha> f = productoVivo(l, QStringLiteral("precios_producto_app"), negativa);
    if (!f) return negativa;
    const qint64 plantilla = f->plantilla;
    const QJsonObject p = l.env
                              .leer(modeloPlantillas, {plantilla},
                                    {QStringLiteral("list_price"), QStringLiteral("standard_price"), exento})
                              .at(0)
                              .toObject();
    const auto clase = std::find_if(clasificaciones().cbegin(), clasificaciones().cend(),
                                    [&](const auto& par) { return par.second == f->tipo; });
    return QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("clasificacion"), clase == clasificaciones().cend() ? f->tipo : clase->first},
        {QStringLiteral("venta_por"), ventaPorDe(l.env, plantilla)},
        {QStringLiteral("base"), p.value(QStringLiteral("list_price")).toDouble()},
        {QStringLiteral("costo"), p.value(QStringLiteral("standard_price")).toDouble()},
        {QStringLiteral("gravado"), !p.value(exento).toBool()},
        {QStringLiteral("reglas"), reglasDe(l.env, plantilla)}};
}

// A base of 0 leaves list_price unchanged, while the rules are still replaced. Argument faults
// throw first. Refusals for the product, the base and the rules then come back in that order, all
// before any write.
QJsonValue guardarPreciosApp(Llamada& l)
{
    const QString metodo = QStringLiteral("guardar_precios_app");
    QJsonObject negativa;
    const std::optional<Ficha> f = productoVivo(l, metodo, negativa);
    const double base = numeroDe(l, 1, QStringLiteral("base"), metodo);
    // Todo se revisa antes de escribir nada.
    const ReglasRevisadas reglas = revisarReglas(l.argumento(2, QStringLiteral("reglas")), metodo);
    if (!f) return negativa;
    if (base < 0 || base > precioMaximo)
        return negativaCatalogo(QStringLiteral("El precio debe estar entre 0 y 100,000,000."));
    if (!reglas.negativa.isEmpty()) return negativaCatalogo(reglas.negativa);
    const qint64 plantilla = f->plantilla;
    if (base > 0)
        l.env.escribir(modeloPlantillas, {plantilla},
                       QJsonObject{{QStringLiteral("list_price"), centavos(base)}});
    ponerReglas(l.env, plantilla, reglas.reglas);
    return hechoCatalogo();
}

// The copy takes its exempt flag but not taxes_id, so sincronizarImpuestos on create sets the
// taxes to match that flag. The new product's rules are copies of the original's.
QJsonValue duplicarProductoApp(Llamada& l)
{
    QJsonObject negativa;
    const std::optional<Ficha> f = productoVivo(l, QStringLiteral("duplicar_producto_app"), negativa);
    if (!f) return negativa;
    const qint64 plantilla = f->plantilla;
    // Sin código de barras ni referencia interna (una etiqueta de balanza la usa como código): dos
    // productos no comparten código. La existencia empieza en 0.
    const QStringList copiados{QStringLiteral("sale_ok"),
                               QStringLiteral("purchase_ok"),
                               QStringLiteral("available_in_pos"),
                               QStringLiteral("type"),
                               QStringLiteral("list_price"),
                               QStringLiteral("standard_price"),
                               QStringLiteral("uom_id"),
                               QStringLiteral("pos_categ_ids"),
                               QStringLiteral("image_1920"),
                               QStringLiteral("tarin_vencimiento"),
                               exento,
                               ventaPor};
    const QStringList logicos{QStringLiteral("sale_ok"), QStringLiteral("purchase_ok"),
                              QStringLiteral("available_in_pos"), exento};
    const QJsonObject origen = l.env.leer(modeloPlantillas, {plantilla}, copiados).at(0).toObject();
    QJsonObject copia;
    for (const QString& campo : copiados) {
        const QJsonValue v = origen.value(campo);
        // uom_id is read as an [id, name] pair and written back as just the id. When the original
        // has no unit, the read value is not a list and the copy has no unit.
        if (campo == u"uom_id") {
            if (v.isArray()) copia.insert(campo, v.toArray().at(0));
        } else if (campo == u"pos_categ_ids") {
            // The read category ids are written back as a single replace command, [[6, 0, ids]].
            copia.insert(campo, envuelta(QJsonArray{6, 0, v}));
        } else if (!v.isBool() || logicos.contains(campo)) {
            // Los demás falsos son "sin valor" (sin foto, sin vencimiento): la copia tampoco lo lleva.
            copia.insert(campo, v);
        }
    }
    const QString sufijo = QStringLiteral(" (copia)");
    // The name is cut so the name plus the suffix fits Campo::caracterMaximo. The suffix "
    // (copia)" has 8 characters, so the original keeps at most caracterMaximo − 8 of them.
    copia.insert(QStringLiteral("name"), f->nombre.left(Campo::caracterMaximo - sufijo.size()) + sufijo);
    const qint64 nueva = l.env.crear(modeloPlantillas, copia);
    ponerReglas(l.env, nueva, reglasDe(l.env, plantilla));
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), nueva}};
}

// The name is trimmed before the checks. A parent that is null, false or absent means a top-level
// department, and the parent is then never looked up.
QJsonValue crearDepartamentoApp(Llamada& l)
{
    const QString metodo = QStringLiteral("crear_departamento_app");
    const QString nombre = textoDe(l, 0, QStringLiteral("nombre"), metodo);
    const QJsonValue padreArg = l.argumento(1, QStringLiteral("parent_id"));
    const bool conPadre = !(padreArg.isNull() || padreArg.isUndefined() || padreArg == QJsonValue(false));
    const qint64 padre = conPadre ? idDeArgumento(l, 1, QStringLiteral("parent_id"), metodo) : 0;
    if (nombre.isEmpty()) return negativaCatalogo(QStringLiteral("Escribe el nombre del departamento."));
    if (nombre.size() > nombreDepartamentoMaximo)
        return negativaCatalogo(QStringLiteral("El nombre del departamento es muy largo."));
    Entorno& env = l.env;
    if (conPadre) {
        QSqlQuery q = env.base().ejecutar(
            QStringLiteral("SELECT 1 FROM pos_category WHERE id = ? AND active = 1"), {padre});
        if (!q.next()) return negativaCatalogo(QStringLiteral("El departamento de arriba ya no existe."));
    }
    // El mismo nombre en el mismo lugar (sin mirar mayúsculas) es el mismo departamento: no se repite.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, name FROM pos_category WHERE active = 1 AND parent_id IS ? "
                       "AND tarin_plegar(name) = tarin_plegar(?) ORDER BY id LIMIT 1"),
        {conPadre ? QVariant(padre) : QVariant(), nombre});
    if (q.next())
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("id"), q.value(0).toLongLong()},
                           {QStringLiteral("nombre"), q.value(1).toString()}};
    q.finish();
    QJsonObject valores{{QStringLiteral("name"), nombre}};
    if (conPadre) valores.insert(QStringLiteral("parent_id"), padre);
    // The parent was checked as active just above. The new department gets the name as trimmed.
    const qint64 id = env.crear(modeloCategorias, valores);
    return QJsonObject{
        {QStringLiteral("ok"), true}, {QStringLiteral("id"), id}, {QStringLiteral("nombre"), nombre}};
}

} // namespace

void registrarProductos(Registro& r)
{
    // account.tax can only be written by the server and cannot be deleted. This keeps the single
    // ITBIS that impuestoItbis looks up by lowest id.
    Modelo& i = r.modelo(modeloImpuestos).escrituraSoloServidor().sinBorrar();
    i.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    i.campo(QStringLiteral("amount"), TipoCampo::Decimal);
    i.seleccion(QStringLiteral("type_tax_use"),
                {QStringLiteral("sale"), QStringLiteral("purchase"), QStringLiteral("none")})
        .conDefecto(QStringLiteral("sale"));
    i.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    // sincronizarImpuestos runs on every save of a template. It receives the values and the ids,
    // and the ids are empty when the template is being created.
    Modelo& t = r.modelo(modeloPlantillas).alGuardar(sincronizarImpuestos);
    t.muchos(impuestos, modeloImpuestos);
    t.seleccion(ventaPor, unidadesDeVenta());

    // Rebajas por cantidad: desde esa cantidad, ese precio por unidad (con ITBIS). Sólo las escribe
    // guardar_precios_app, que las revisa.
    Modelo& g = r.modelo(modeloReglas)
                    .escrituraSoloServidor()
                    .ordenPorDefecto(QStringLiteral("product_tmpl_id, desde"));
    g.relacion(QStringLiteral("product_tmpl_id"), modeloPlantillas).obligatorio();
    g.campo(QStringLiteral("desde"), TipoCampo::Decimal).entre(0, cantidadMaxima);
    g.campo(QStringLiteral("precio"), TipoCampo::Decimal).entre(0, precioMaximo);

    Modelo& u = r.modelo(modeloUbicaciones).escrituraSoloServidor().sinBorrar();
    u.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    u.seleccion(QStringLiteral("usage"),
                {QStringLiteral("internal"), QStringLiteral("view"), QStringLiteral("supplier"),
                 QStringLiteral("customer"), QStringLiteral("inventory")})
        .conDefecto(QStringLiteral("internal"));
    u.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    // Cada conteo queda como registro de quién puso qué cantidad y cuándo.
    Modelo& c = r.modelo(modeloConteos).escrituraSoloServidor().sinBorrar();
    c.relacion(QStringLiteral("product_id"), modeloVariantes).obligatorio();
    c.relacion(QStringLiteral("location_id"), modeloUbicaciones).obligatorio();
    c.campo(QStringLiteral("inventory_quantity"), TipoCampo::Decimal);
    c.campo(QStringLiteral("quantity"), TipoCampo::Decimal);
    c.campo(QStringLiteral("inventory_quantity_set"), TipoCampo::Logico).conDefecto(false);

    // Both data steps can run more than once without harm: the tax links use INSERT OR IGNORE, and
    // the warehouse is created only when none exists.
    r.pasoDeDatos(QStringLiteral("impuestos de los productos"), impuestosDeProductosViejos);
    r.pasoDeDatos(QStringLiteral("almacen de la tienda"), almacenDeLaTienda);

    // These two replace the generic create and add the apply action for stock.quant. Every other
    // method below belongs to product.template.
    r.metodo(modeloConteos, QStringLiteral("create"), crearConteos);
    r.metodo(modeloConteos, QStringLiteral("action_apply_inventory"), aplicarInventario);
    r.metodo(modeloPlantillas, QStringLiteral("fijar_existencia_app"), fijarExistenciaApp);
    r.metodo(modeloPlantillas, QStringLiteral("barcode_en_uso"), barcodeEnUso);
    r.metodo(modeloPlantillas, QStringLiteral("fijar_itbis_app"), fijarItbisApp);
    r.metodo(modeloPlantillas, QStringLiteral("fijar_clasificacion_app"), fijarClasificacionApp);
    r.metodo(modeloPlantillas, QStringLiteral("fijar_venta_por_app"), fijarVentaPorApp);
    r.metodo(modeloPlantillas, QStringLiteral("precios_producto_app"), preciosProductoApp);
    r.metodo(modeloPlantillas, QStringLiteral("guardar_precios_app"), guardarPreciosApp);
    r.metodo(modeloPlantillas, QStringLiteral("duplicar_producto_app"), duplicarProductoApp);
    r.metodo(modeloPlantillas, QStringLiteral("crear_departamento_app"), crearDepartamentoApp);
}

} // namespace TarinTienda
