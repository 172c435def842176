// La entrada de mercancía: la conciliación del ITBIS de una factura leída, el emparejamiento de sus líneas
// con el catálogo (y con lo aprendido de ese suplidor), la entrada ya hecha, aplicar la entrada (existencias,
// productos nuevos, soporte, libro diario y pago) y las categorías y vencimientos del paso final.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/contabilidad/movimientos.h"
#include "servidor/entorno.h"
#include "servidor/entrada/texto_factura.h"
#include "servidor/error_odoo.h"
#include "servidor/lectura/analisis_factura.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/productos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace TarinTienda {

namespace {

using namespace TextoFactura;

// Model names of the records this file reads and writes: the goods entry, its lines, the learned
// supplier-description matches, the saved invoice readings and the DGII RNC registry, which is
// only queried when that model is registered.
const QString modeloEntrada = QStringLiteral("tarin.entrada.mercancia");
const QString modeloLineaEntrada = QStringLiteral("tarin.entrada.mercancia.linea");
const QString modeloAprendido = QStringLiteral("tarin.entrada.aprendido");
const QString modeloLectura = QStringLiteral("tarin.lectura.factura");
const QString modeloRegistroDgii = QStringLiteral("dgii.rnc.registry");
// Stored timestamps are UTC text in this form, so comparisons such as the reading cutoff work as
// plain string comparisons.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Line actions: CREAR makes a new product, SUMAR adds to an existing one, and CONFIRMAR is only a
// proposal that the person must turn into one of the other two before applying.
const QString crear = QStringLiteral("CREAR");
const QString sumar = QStringLiteral("SUMAR");
const QString confirmar = QStringLiteral("CONFIRMAR");
// Ways an entry is paid: on credit (leaves a payable), cash (comes out of the open cash session)
// or just supporting paperwork with no money or ledger movement.
const QStringList modos{QStringLiteral("credito"), QStringLiteral("contado"), QStringLiteral("soporte")};

// Más líneas que éstas no las trae ninguna factura de una tienda.
constexpr qsizetype lineasMaximas = 500;
// Upper bound for one line's quantity; together with the -1 default in leerDecision it keeps
// quantities in (0, 1e6].
constexpr double cantidadMaxima = 1e6;
// El soporte: la foto en una página PDF, o la foto misma.
constexpr qsizetype soporteMaximo = 15 * 1024 * 1024;
// Parecido desde el que una línea suma a un producto sin preguntar, y desde el que se propone confirmarlo.
constexpr double umbralSumar = 0.9;
// Between this and umbralSumar a name match is only proposed as CONFIRMAR; below it the line
// becomes CREAR.
constexpr double umbralConfirmar = 0.6;
// Por debajo de esto ni el departamento del más parecido se sugiere.
constexpr double umbralDepartamento = 0.3;
// Margen (sobre el precio de venta) cuando la tienda no tiene con qué compararlo, y sus límites.
constexpr double margenSinDatos = 0.30;
// Any margin, however obtained, is clamped to this range before pricing, so a 5 % history still
// prices at 10 % and an 80 % one at 60 %.
constexpr double margenMinimo = 0.10;
constexpr double margenMaximo = 0.60;
// Cuántos puntos por debajo de su margen de siempre deja de ser razonable un precio.
constexpr double toleranciaMargen = 0.03;
// ITBIS rate used to compare a tax-free cost with a shelf price that includes tax.
constexpr double tasaItbis = 0.18;
// Las lecturas se guardan este tiempo para tomar de ellas el RNC y el NCF de la compra.
constexpr int diasLectura = 30;

// Wraps one value in a one-element array, the shape used here for a single search condition and
// for the relation command list [[6, 0, ids]].
QJsonArray envuelta(const QJsonValue& v)
{
    QJsonArray r;
    r.append(v);
    return r;
}

// Missing, null and false all mean "not given" for every argument read in this file.
bool falso(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull() || v == QJsonValue(false);
}

// Client-side mistakes become a ValidationError prefixed with the method name, e.g.
// "emparejar_factura: «lineas» debe ser una lista."; see rechazo for errors the person can fix.
ErrorOdoo invalido(const QString& metodo, const QString& que)
{
    return ErrorOdoo::validacion(QStringLiteral("%1: %2").arg(metodo, que));
}

// Un número finito, o `siFalta` si no vino; ValidationError si vino otra cosa.
double numero(const QJsonObject& o, const QString& clave, const QString& metodo, double siFalta = 0)
{
    // A missing value yields siFalta; callers that pass -1 make an absent quantity or cost fail
    // their own range check.
    const QJsonValue v = o.value(clave);
    if (falso(v)) return siFalta;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw invalido(metodo, QStringLiteral("«%1» debe ser un número.").arg(clave));
    return v.toDouble();
}

// Returns the trimmed text; the length limit is checked after trimming, so surrounding spaces do
// not count toward it.
QString texto(const QJsonValue& v, const QString& clave, const QString& metodo, qsizetype maximo = 1000)
{
    if (falso(v)) return {};
    if (!v.isString()) throw invalido(metodo, QStringLiteral("«%1» debe ser texto.").arg(clave));
    const QString t = v.toString().trimmed();
    if (t.size() > maximo) throw invalido(metodo, QStringLiteral("«%1» es demasiado largo.").arg(clave));
    return t;
}

// Accepts only whole numbers from 1 up to 9e15, staying below 2^53 so the double converts to
// qint64 exactly; 0, 2.5 or a string are rejected, while false or null give no id.
std::optional<qint64> idOpcional(const QJsonValue& v, const QString& clave, const QString& metodo)
{
    if (falso(v)) return std::nullopt;
    // A non-number reads as -1 here, which the range test below rejects along with the type test.
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15)
        throw invalido(metodo, QStringLiteral("«%1» debe ser un id.").arg(clave));
    return qint64(d);
}

// Validates a list argument: it must be an array of at most 500 objects, so later loops can call
// toObject without checking.
QJsonArray listaDeObjetos(const QJsonValue& v, const QString& clave, const QString& metodo)
{
    if (!v.isArray()) throw invalido(metodo, QStringLiteral("«%1» debe ser una lista.").arg(clave));
    const QJsonArray a = v.toArray();
    // The 500 limit also caps the work of matching, since every line scans the whole catalog.
    if (a.size() > lineasMaximas)
        throw invalido(metodo,
                       QStringLiteral("«%1» admite hasta %2 elementos.").arg(clave).arg(lineasMaximas));
    for (const QJsonValue& x : a)
        if (!x.isObject())
            throw invalido(metodo, QStringLiteral("cada elemento de «%1» debe ser un objeto.").arg(clave));
    return a;
}

// Hora UTC de ahora con el formato de las fechas guardadas.
QString ahoraUtc()
{
    // Used both for the entry's fecha and for the accounting date, so the two agree within one
    // call.
    return QDateTime::currentDateTimeUtc().toString(formatoUtc);
}

// La fecha de una factura como AAAA-MM-DD ("2026-03-05", "05/03/2026", "5-3-2026"); vacía si no se entiende.
QString fechaDeFactura(const QString& t)
{
    // Formats are tried in order and the first valid parse wins; "05/03/2026" is read day first as
    // 5 March, never as May 3.
    for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "d-M-yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(formato));
        if (d.isValid()) return d.toString(Qt::ISODate);
    }
    return {};
}

// ---- Catálogo para emparejar ----

struct Producto
{
    // One active product template as loaded for matching and pricing; the catalog holds these by
    // value.
    qint64 id = 0;
    QString nombre;
    QString codigo; // referencia interna
    QString barras;
    double venta = 0;
    double costo = 0; // standard_price: sin ITBIS
    bool exento = false;
    qint64 departamento = 0;
    // Words of the name as split by palabras, computed once so matching does not re-split each
    // name per line.
    QStringList palabras;

    // Lo que gana la tienda sobre el precio de venta con el costo de ahora, ITBIS incluido en los dos.
    std::optional<double> margen() const
    {
        // Example: sale 100, cost 70, taxed: 1 - 70 × 1.18 / 100 = 0.174; the same product exempt
        // gives 0.30.
        if (venta <= 0 || costo <= 0) return std::nullopt;
        const double m = 1 - costo * (exento ? 1 : 1 + tasaItbis) / venta;
        // Margins at or below 2 % or at or above 90 % are treated as bad data and left out, so
        // they never feed the medians.
        if (m <= 0.02 || m >= 0.9) return std::nullopt;
        return m;
    }
};

// The loaded catalog plus the margins used to price: per product, the median per department and
// the store median.
struct Catalogo
{
    QList<Producto> productos;
    // Maps a template id to its index in productos; buscar hands out pointers into productos,
    // which stay valid because the catalog is not changed after loading.
    QHash<qint64, qsizetype> porId;
    QHash<qint64, double> margenDepartamento;
    std::optional<double> margenTienda;

    // Returns null for any id not loaded, including the 0 that aprendido gives when nothing was
    // learned.
    const Producto* buscar(qint64 id) const
    {
        const auto it = porId.constFind(id);
        return it == porId.cend() ? nullptr : &productos.at(*it);
    }

    // Fallback chain: the product's own margin, then its department's median, then the store
    // median, then 30 %, and the result is clamped to 10 %–60 %.
    double margenDe(const Producto* p, qint64 departamento) const
    {
        std::optional<double> m = p ? p->margen() : std::nullopt;
        if (!m && margenDepartamento.contains(departamento)) m = margenDepartamento.value(departamento);
        if (!m) m = margenTienda;
        return std::clamp(m.value_or(margenSinDatos), margenMinimo, margenMaximo);
    }
};

// Takes the list by value because it sorts it; with an even count it picks the upper middle, e.g.
// 0.2, 0.3, 0.4, 0.5 gives 0.4.
std::optional<double> mediana(QList<double> v)
{
    // Con menos de tres no hay costumbre que seguir.
    if (v.size() < 3) return std::nullopt;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

Catalogo cargarCatalogo(Entorno& env)
{
    Catalogo c;
    // Each product's department is the lowest id among its active POS categories; with none the
    // subquery is NULL and reads as 0.
    QSqlQuery q = env.base().ejecutar(QStringLiteral(
        "SELECT t.id, t.name, COALESCE(t.default_code, ''), COALESCE(t.barcode, ''), COALESCE(t.list_price, "
        "0), "
        "COALESCE(t.standard_price, 0), COALESCE(t.tarin_exento, 0), "
        "(SELECT MIN(r.destino_id) FROM product_template_pos_categ_ids_rel r JOIN pos_category k "
        "ON k.id = r.destino_id AND k.active = 1 WHERE r.registro_id = t.id) "
        "FROM product_template t WHERE t.active = 1 ORDER BY t.id"));
    QHash<qint64, QList<double>> porDepartamento;
    QList<double> todos;
    while (q.next()) {
        Producto p;
        p.id = q.value(0).toLongLong();
        p.nombre = q.value(1).toString();
        p.codigo = q.value(2).toString();
        p.barras = q.value(3).toString();
        p.venta = q.value(4).toDouble();
        p.costo = q.value(5).toDouble();
        p.exento = q.value(6).toInt() != 0;
        p.departamento = q.value(7).toLongLong();
        p.palabras = palabras(p.nombre);
        // Only products with a usable margin contribute to the department and store medians.
        if (const auto m = p.margen()) {
            todos << *m;
            if (p.departamento) porDepartamento[p.departamento] << *m;
        }
        c.porId.insert(p.id, c.productos.size());
        c.productos << p;
    }
    // A department with fewer than three usable margins gets no median and falls back to the
    // store's.
    for (auto it = porDepartamento.cbegin(); it != porDepartamento.cend(); ++it)
        if (const auto m = mediana(it.value())) c.margenDepartamento.insert(it.key(), *m);
    c.margenTienda = mediana(todos);
    return c;
}

// Un precio de venta como los de góndola: al peso de arriba, y de cinco en cinco desde RD$100.
double precioRedondo(double v)
{
    // Zero or negative input prices at 0; the 1e-9 keeps an exact value from rounding up, so 47
    // stays 47, 47.3 becomes 48, 100 stays 100 and 101 becomes 105.
    if (v <= 0) return 0;
    if (v < 100) return std::ceil(v - 1e-9);
    return std::ceil(v / 5 - 1e-9) * 5;
}

double sugerido(double costo, double margen)
{
    // Price whose share of profit on the sale price is the margin: cost 80 at 30 % gives 80 / 0.7
    // = 114.29, rounded to 115.
    return precioRedondo(costo / (1 - margen));
}

// Los departamentos (pos.category activas) con su ruta: "Alimentos › Arroz".
QJsonArray departamentos(Entorno& env)
{
    // Loads every active category with its parent so paths are built in memory without one query
    // per level.
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT id, name, parent_id FROM pos_category WHERE active = 1"));
    QHash<qint64, QPair<QString, qint64>> todas;
    while (q.next())
        todas.insert(q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toLongLong()});
    QList<QPair<QString, qint64>> lista;
    for (auto it = todas.cbegin(); it != todas.cend(); ++it) {
        QString ruta = it.value().first;
        qint64 arriba = it.value().second;
        // Walks up the parents, stopping at a missing or inactive parent or after 20 steps, so a
        // loop in parent links cannot hang the call.
        for (int vueltas = 0; arriba && todas.contains(arriba) && vueltas < 20; ++vueltas) {
            ruta = todas.value(arriba).first + QStringLiteral(" › ") + ruta;
            arriba = todas.value(arriba).second;
        }
        lista.append({ruta, it.key()});
    }
    // Sorted by the full path with the locale's collation, so the children follow their parent in
    // the list.
    std::sort(lista.begin(), lista.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    QJsonArray r;
    for (const auto& [ruta, id] : lista)
        r.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("nombre"), ruta}});
    return r;
}

// El producto que una entrada anterior de este suplidor confirmó para esta descripción.
qint64 aprendido(Entorno& env, const QString& suplidor, const QString& descripcion)
{
    // Returns 0 for an empty supplier or description, which never matches a product.
    if (suplidor.isEmpty() || descripcion.isEmpty()) return 0;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT product_tmpl_id FROM tarin_entrada_aprendido WHERE tarin_suplidor_clave = ? "
                       "AND descripcion_clave = ? ORDER BY id DESC LIMIT 1"),
        {suplidor, descripcion});
    // The newest learned row wins; aprender keeps only one per key anyway.
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Un código de barras o una referencia impresos en la línea.
const Producto* porCodigo(const Catalogo& c, const QString& descripcion)
{
    // Tokens are split on spaces, commas and semicolons; the first token that exactly equals a
    // barcode or internal reference decides the match.
    for (const QString& palabra :
         descripcion.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        const bool conCifra =
            std::any_of(palabra.begin(), palabra.end(), [](QChar ch) { return ch.isDigit(); });
        // Skips short or digit-free tokens, so words like "de" or a brand name cannot match a
        // reference.
        if (palabra.size() < 3 || !conCifra) continue;
        for (const Producto& p : c.productos)
            if (palabra == p.barras || palabra == p.codigo) return &p;
    }
    return nullptr;
}

QString porciento(double m)
{
    // Whole percent with a space before the sign, e.g. 0.174 becomes "17 %".
    return QString::number(std::round(m * 100)) + QStringLiteral(" %");
}

// Builds the proposal for one invoice line: which product it is, the action, a confidence, the
// suggested sale price and a note for the person.
QJsonObject propuestaDeLinea(Entorno& env, const Catalogo& c, const QString& suplidor, const QJsonObject& l,
                             const QString& metodo)
{
    const QString descripcion =
        texto(l.value(QStringLiteral("descripcion")), QStringLiteral("descripcion"), metodo);
    const double cantidad = numero(l, QStringLiteral("cantidad"), metodo);
    const double costo = numero(l, QStringLiteral("costo"), metodo);
    const double referido = numero(l, QStringLiteral("precio_referido"), metodo);
    const double mercado = numero(l, QStringLiteral("estimacion_mercado"), metodo);
    QJsonObject r{
        {QStringLiteral("linea"), descripcion},          {QStringLiteral("cantidad"), cantidad},
        {QStringLiteral("costo_factura"), costo},        {QStringLiteral("precio_referido"), referido},
        {QStringLiteral("estimacion_mercado"), mercado}, {QStringLiteral("aprendido"), false}};

    // Primero lo aprendido de este suplidor, luego un código impreso, y por último el nombre.
    const Producto* elegido = c.buscar(aprendido(env, suplidor, normalizar(descripcion)));
    // Learned and code matches keep confidence 1 and SUMAR; only name matching lowers it.
    double confianza = 1;
    QString accion = sumar;
    QString nota;
    if (elegido) {
        r.insert(QStringLiteral("aprendido"), true);
        nota = QStringLiteral("Emparejado como en la entrada anterior de este suplidor.");
    } else if ((elegido = porCodigo(c, descripcion))) {
        nota = QStringLiteral("Su código está en la factura.");
    }
    const Producto* parecido1 = nullptr;
    if (!elegido) {
        // Keeps the best and second-best similarity over the whole catalog; parecido1 points at
        // the best one.
        const QStringList ps = palabras(descripcion);
        double mejor = 0, segundo = 0;
        for (const Producto& p : c.productos) {
            const double v = parecido(ps, p.palabras);
            if (v > mejor) {
                segundo = mejor;
                mejor = v;
                parecido1 = &p;
            } else if (v > segundo) {
                segundo = v;
            }
        }
        // Confidence is rounded to two decimals for display and the department threshold, while
        // the thresholds below use the unrounded best score.
        confianza = std::round(mejor * 100) / 100;
        // Dos casi iguales de buenos: que la persona diga cuál.
        if (mejor >= umbralSumar && mejor - segundo >= 0.05) {
            elegido = parecido1;
        } else if (mejor >= umbralConfirmar) {
            elegido = parecido1;
            accion = confirmar;
            nota = QStringLiteral("Se parece a «%1»: confirma si es el mismo.").arg(parecido1->nombre);
        } else {
            accion = crear;
        }
    }
    r.insert(QStringLiteral("accion"), accion);
    r.insert(QStringLiteral("confianza"), confianza);

    if (!elegido) {
        // Nuevo: el departamento del más parecido, y el precio con el margen de ese departamento, salvo que
        // la factura traiga impreso el precio al público.
        const qint64 departamento =
            parecido1 && confianza >= umbralDepartamento ? parecido1->departamento : 0;
        if (departamento) r.insert(QStringLiteral("departamento_sugerido_id"), departamento);
        // A printed retail price is used as given, without rounding; otherwise the price comes
        // from the department's margin or the store's.
        const double venta = referido > 0 ? referido : sugerido(costo, c.margenDe(nullptr, departamento));
        r.insert(QStringLiteral("venta_sugerida"), venta);
        r.insert(QStringLiteral("recomendacion"), QString());
        r.insert(QStringLiteral("nota"), QStringLiteral("No está en tu catálogo: se creará."));
        return r;
    }

    r.insert(QStringLiteral("producto_id"), elegido->id);
    r.insert(QStringLiteral("producto"),
             env.nombres(env.modelo(modeloPlantillas), {elegido->id}).value(elegido->id, elegido->nombre));
    r.insert(QStringLiteral("venta_actual"), elegido->venta);
    if (elegido->departamento) r.insert(QStringLiteral("departamento_sugerido_id"), elegido->departamento);
    // The product's usual margin, by the margenDe fallback chain, drives both the suggested price
    // and the raise advice.
    const double margen = c.margenDe(elegido, elegido->departamento);
    const double venta = sugerido(costo, margen);
    r.insert(QStringLiteral("venta_sugerida"), venta);
    // Subir cuando el costo nuevo deja el precio de ahora por debajo del margen que ese producto (o su
    // departamento) suele dejar.
    const double actual = elegido->venta > 0 ? 1 - costo / elegido->venta : -1;
    // Example: sale 100, new cost 85, usual margin 0.30: actual 0.15 < 0.27 and suggested ceil(85
    // / 0.7 = 121.4) to 125 > 100, so "subir".
    const bool subir = costo > 0 && actual < margen - toleranciaMargen && venta > elegido->venta;
    r.insert(QStringLiteral("recomendacion"), subir ? QStringLiteral("subir") : QStringLiteral("mantener"));
    if (subir)
        nota = actual <= 0 ? QStringLiteral("Con este costo pierdes en cada venta.")
                           : QStringLiteral("Con este costo ganas %1 de lo que lo vendes; sueles ganar %2.")
                                 .arg(porciento(actual), porciento(margen));
    r.insert(QStringLiteral("nota"), nota);
    return r;
}

// Proposes a match for every invoice line and adds the department list for pickers and a count of
// each action.
QJsonValue emparejarFactura(Llamada& l)
{
    const QString metodo = QStringLiteral("emparejar_factura");
    const QJsonArray lineas =
        listaDeObjetos(l.argumento(0, QStringLiteral("lineas")), QStringLiteral("lineas"), metodo);
    // The supplier is optional and reduced with claveSuplidor, the same key aprender stores, so
    // learned matches can be found again.
    const QString suplidor =
        claveSuplidor(texto(l.kwargs.value(QStringLiteral("suplidor")), QStringLiteral("suplidor"), metodo));
    const Catalogo c = cargarCatalogo(l.env);
    QJsonArray propuestas;
    int cuenta[3] = {0, 0, 0};
    for (const QJsonValue& v : lineas) {
        const QJsonObject p = propuestaDeLinea(l.env, c, suplidor, v.toObject(), metodo);
        const QString accion = p.value(QStringLiteral("accion")).toString();
        // Index 0 counts SUMAR, 1 CONFIRMAR, and anything else, which here is CREAR, goes to 2.
        ++cuenta[accion == sumar ? 0 : accion == confirmar ? 1 : 2];
        propuestas.append(p);
    }
    return QJsonObject{{QStringLiteral("lineas"), propuestas},
                       {QStringLiteral("departamentos"), departamentos(l.env)},
                       {QStringLiteral("resumen"), QJsonObject{{QStringLiteral("sumar"), cuenta[0]},
                                                               {QStringLiteral("confirmar"), cuenta[1]},
                                                               {QStringLiteral("crear"), cuenta[2]}}}};
}

// ---- ITBIS ----

QJsonValue reconciliarItbis(Llamada& l)
{
    const QString metodo = QStringLiteral("reconciliar_itbis_app");
    const QJsonArray lineas =
        listaDeObjetos(l.argumento(0, QStringLiteral("lineas")), QStringLiteral("lineas"), metodo);
    // The declared total is optional; when given it must be a finite non-negative number.
    const QJsonValue t = l.argumento(1, QStringLiteral("total_declarado"));
    if (!falso(t) && (!t.isDouble() || !std::isfinite(t.toDouble()) || t.toDouble() < 0))
        throw invalido(metodo, QStringLiteral("«total_declarado» debe ser un número o null."));
    double suma = 0;
    for (const QJsonValue& v : lineas) {
        const QJsonObject o = v.toObject();
        // Sum of quantity times cost across the lines, compared with the declared total to find
        // the ITBIS left out of the line costs.
        suma += numero(o, QStringLiteral("cantidad"), metodo) * numero(o, QStringLiteral("costo"), metodo);
    }
    // Without a declared total no percent is applied and the lines come back unchanged with
    // itbis_aplicado 0.
    const double pct = falso(t) ? 0 : porcentajeItbisEncima(suma, t.toDouble());
    QJsonArray r;
    for (const QJsonValue& v : lineas) {
        QJsonObject o = v.toObject();
        // Each cost is raised by the percent and rounded to cents, e.g. 18 % turns 100.00 into
        // 118.00; a zero or negative percent leaves costs as they are.
        if (pct > 0)
            o.insert(QStringLiteral("costo"),
                     centavos(numero(o, QStringLiteral("costo"), metodo) * (1 + pct / 100)));
        r.append(o);
    }
    return QJsonObject{{QStringLiteral("lineas"), r}, {QStringLiteral("itbis_aplicado"), pct}};
}

// ---- Entradas ya hechas ----

QJsonValue facturaYaEntrada(Llamada& l)
{
    const QString metodo = QStringLiteral("factura_ya_entrada_app");
    const QString suplidor =
        claveSuplidor(texto(l.argumento(0, QStringLiteral("suplidor")), QStringLiteral("suplidor"), metodo));
    const QString numero =
        claveNumero(texto(l.argumento(1, QStringLiteral("numero")), QStringLiteral("numero"), metodo));
    // Without a usable number there is nothing to compare, so it reports not entered.
    if (numero.isEmpty()) return QJsonObject{{QStringLiteral("ya"), false}};
    // Sin suplidor vale el número solo: es un aviso, y perderlo duplica el inventario y la deuda.
    QString sql = QStringLiteral(
        "SELECT suplidor, fecha, total FROM tarin_entrada_mercancia WHERE tarin_numero_clave = ?");
    QVariantList parametros{numero};
    if (!suplidor.isEmpty()) {
        sql += QStringLiteral(" AND tarin_suplidor_clave = ?");
        parametros << suplidor;
    }
    QSqlQuery q = l.env.base().ejecutar(sql + QStringLiteral(" ORDER BY id DESC LIMIT 1"), parametros);
    if (!q.next()) return QJsonObject{{QStringLiteral("ya"), false}};
    // Stored time is UTC text; it is marked UTC before fechaTienda turns it into the store's date
    // for display.
    const QDateTime cuando = QDateTime::fromString(q.value(1).toString(), formatoUtc);
    return QJsonObject{{QStringLiteral("ya"), true},
                       {QStringLiteral("suplidor"), q.value(0).toString()},
                       {QStringLiteral("fecha"), fechaTienda(QDateTime(cuando.date(), cuando.time(), Qt::UTC))
                                                     .toString(QStringLiteral("dd/MM/yyyy"))},
                       {QStringLiteral("total"), q.value(2).toDouble()}};
}

// ---- Aplicar ----

struct Decision
{
    // One reviewed line of the entry, ready to apply, with every value already checked.
    bool crea = false;
    qint64 producto = 0; // plantilla, al sumar
    QString nombre;      // del nuevo
    QString descripcion;
    double cantidad = 0;
    double costo = 0;
    // Optional overrides apply only when the screen sent them; absent means the product keeps what
    // it has.
    std::optional<double> venta;
    std::optional<qint64> departamento;
    QString imagen; // base64
    std::optional<QString> tipo;
    std::optional<QString> ventaPor;
    // Price rules already checked by revisarReglas, written with ponerReglas after the product
    // exists.
    std::optional<QJsonArray> reglas;
};

ErrorOdoo rechazo(const QString& texto)
{
    // A UserError with a message for the person, as opposed to invalido's ValidationError for
    // malformed requests.
    return ErrorOdoo::usuario(texto);
}

// Una decisión revisada entera, o el porqué (UserError) si la persona puede corregirla.
Decision leerDecision(Entorno& env, const QJsonObject& o, int n, const QString& metodo)
{
    Decision d;
    const QString accion = texto(o.value(QStringLiteral("accion")), QStringLiteral("accion"), metodo);
    if (accion != crear && accion != sumar)
        throw invalido(metodo, QStringLiteral("«accion» debe ser CREAR o SUMAR (línea %1).").arg(n));
    d.crea = accion == crear;
    d.descripcion = texto(o.value(QStringLiteral("descripcion")), QStringLiteral("descripcion"), metodo);
    // Messages name the line by its description when it has one, otherwise by its 1-based
    // position.
    const QString cual = d.descripcion.isEmpty() ? QStringLiteral("la línea %1").arg(n)
                                                 : QStringLiteral("«%1»").arg(d.descripcion);
    d.cantidad = numero(o, QStringLiteral("cantidad"), metodo, -1);
    d.costo = numero(o, QStringLiteral("costo"), metodo, -1);
    // With the -1 defaults a missing quantity or cost fails here; the cost range also includes
    // zero, so a free line is accepted.
    if (d.cantidad <= 0 || d.cantidad > cantidadMaxima)
        throw rechazo(QStringLiteral("La cantidad de %1 debe ser mayor que 0.").arg(cual));
    if (d.costo < 0 || d.costo > precioMaximo)
        throw rechazo(QStringLiteral("El costo de %1 no puede ser negativo.").arg(cual));
    if (!falso(o.value(QStringLiteral("venta")))) {
        d.venta = numero(o, QStringLiteral("venta"), metodo);
        if (*d.venta < 0 || *d.venta > precioMaximo)
            throw rechazo(QStringLiteral("El precio de venta de %1 no es válido.").arg(cual));
    }
    if (d.crea) {
        d.nombre = texto(o.value(QStringLiteral("nombre")), QStringLiteral("nombre"), metodo);
        // A new product without its own name takes the invoice description; with neither it is
        // rejected.
        if (d.nombre.isEmpty()) d.nombre = d.descripcion;
        if (d.nombre.isEmpty())
            throw rechazo(QStringLiteral("El producto nuevo de la línea %1 no tiene nombre.").arg(n));
        d.departamento =
            idOpcional(o.value(QStringLiteral("departamento_id")), QStringLiteral("departamento_id"), metodo);
        // A chosen department must still exist and be active, since the screen may have been open
        // a while.
        if (d.departamento) {
            QSqlQuery q = env.base().ejecutar(
                QStringLiteral("SELECT 1 FROM pos_category WHERE id = ? AND active = 1"), {*d.departamento});
            if (!q.next()) throw rechazo(QStringLiteral("El departamento de %1 ya no existe.").arg(cual));
        }
    } else {
        const auto id =
            idOpcional(o.value(QStringLiteral("producto_id")), QStringLiteral("producto_id"), metodo);
        // The query runs with id 0 when none was given; the !id test below rejects that case
        // either way.
        QSqlQuery q(env.base().ejecutar(
            QStringLiteral("SELECT 1 FROM product_template WHERE id = ? AND active = 1"), {id.value_or(0)}));
        if (!id || !q.next()) throw rechazo(QStringLiteral("El producto de %1 ya no existe.").arg(cual));
        d.producto = *id;
    }
    // The image text may be up to 20 million characters; it is only checked for valid base64 and a
    // recognised image type, and is stored as received.
    d.imagen = texto(o.value(QStringLiteral("imagen")), QStringLiteral("imagen"), metodo, 20 * 1024 * 1024);
    if (!d.imagen.isEmpty()) {
        const auto bytes =
            QByteArray::fromBase64Encoding(d.imagen.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes || mimeDeImagen(bytes.decoded).isEmpty())
            throw rechazo(QStringLiteral("La foto de %1 no es una imagen.").arg(cual));
    }
    // Las opciones sólo cuentan si vienen las tres, como las manda la pantalla.
    if (o.contains(QStringLiteral("clasificacion"))) {
        const QString clase =
            texto(o.value(QStringLiteral("clasificacion")), QStringLiteral("clasificacion"), metodo)
                .toLower();
        // Matches the lower-cased label against the known classification names and keeps its type;
        // an unknown label is rejected.
        for (const auto& [nombre, tipo] : clasificaciones())
            if (nombre == clase) d.tipo = tipo;
        if (!d.tipo) throw rechazo(QStringLiteral("Clasificación desconocida en %1: «%2».").arg(cual, clase));
    }
    if (o.contains(QStringLiteral("venta_por"))) {
        d.ventaPor =
            texto(o.value(QStringLiteral("venta_por")), QStringLiteral("venta_por"), metodo).toLower();
        if (!unidadesDeVenta().contains(*d.ventaPor))
            throw rechazo(QStringLiteral("Unidad de venta desconocida en %1: «%2».").arg(cual, *d.ventaPor));
    }
    if (o.contains(QStringLiteral("reglas"))) {
        // Rule problems come back as text in negativa and are shown to the person as a UserError.
        const ReglasRevisadas r = revisarReglas(o.value(QStringLiteral("reglas")), metodo);
        if (!r.negativa.isEmpty()) throw rechazo(r.negativa);
        d.reglas = r.reglas;
    }
    return d;
}

// El soporte en base64: un PDF o una imagen. Vacío si no vino.
QByteArray leerSoporte(const QJsonValue& v, const QString& metodo)
{
    // Caps the base64 text at about four thirds of 15 MB plus padding, so oversized uploads fail
    // before decoding.
    const QString b64 = texto(v, QStringLiteral("soporte_pdf_b64"), metodo, 4 * soporteMaximo / 3 + 4);
    if (b64.isEmpty()) return {};
    const auto bytes =
        QByteArray::fromBase64Encoding(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Accepted as a PDF by its "%PDF-" signature or as an image mimeDeImagen recognises; the 15 MB
    // limit is rechecked on the decoded bytes.
    if (!bytes || bytes.decoded.isEmpty() ||
        (!bytes.decoded.startsWith("%PDF-") && mimeDeImagen(bytes.decoded).isEmpty()))
        throw rechazo(QStringLiteral("El soporte no es un PDF ni una foto."));
    if (bytes.decoded.size() > soporteMaximo) throw rechazo(QStringLiteral("El soporte pasa de 15 MB."));
    return bytes.decoded;
}

// Costo promedio: lo que había al costo de antes y lo que entra al de ahora. Sin existencia (o negativa, lo
// vendido sin contar), el de ahora.
double costoPromedio(double existencia, double costoAntes, double cantidad, double costoAhora)
{
    // Example: 10 in stock at 50 plus 5 arriving at 60 gives (500 + 300) / 15 = 53.33; no stock or
    // no previous cost gives 60.
    if (existencia <= 0 || costoAntes <= 0) return costoAhora;
    return (existencia * costoAntes + cantidad * costoAhora) / (existencia + cantidad);
}

// La compra en el inventario: la existencia sube y queda un conteo aplicado en stock.quant como registro de
// la entrada (cantidad resultante, como los conteos del editor).
void subirExistencia(Entorno& env, qint64 plantilla, double cantidad)
{
    // Uses the first variant of the template; only storable products ("product") have stock, so
    // services and consumables move nothing and leave no quant.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT p.id, t.type FROM product_product p JOIN product_template t ON t.id = p.product_tmpl_id "
            "WHERE t.id = ?"),
        {plantilla});
    if (!q.next() || q.value(1).toString() != QLatin1String("product")) return;
    const qint64 variante = q.value(0).toLongLong();
    // Each query is finished before the next statement so an open result does not hold the
    // connection.
    q.finish();
    moverExistencia(env, variante, cantidad);
    // The record goes on the lowest-id active internal location; with none, stock has already
    // moved but no record is written.
    QSqlQuery u = env.base().ejecutar(QStringLiteral(
        "SELECT id FROM stock_location WHERE usage = 'internal' AND active = 1 ORDER BY id LIMIT 1"));
    if (!u.next()) return;
    const qint64 ubicacion = u.value(0).toLongLong();
    u.finish();
    QSqlQuery e = env.base().ejecutar(
        QStringLiteral("SELECT qty_available FROM product_template WHERE id = ?"), {plantilla});
    // Reads the quantity after moverExistencia, so the record carries the resulting total; if the
    // read fails it records just the arrival.
    const double ahora = e.next() ? e.value(0).toDouble() : cantidad;
    e.finish();
    env.comoServidor().crear(QStringLiteral("stock.quant"),
                             QJsonObject{{QStringLiteral("product_id"), variante},
                                         {QStringLiteral("location_id"), ubicacion},
                                         {QStringLiteral("inventory_quantity"), ahora},
                                         {QStringLiteral("quantity"), ahora},
                                         {QStringLiteral("inventory_quantity_set"), false}});
}

// Recuerda para este suplidor qué producto es cada descripción confirmada.
void aprender(Entorno& env, const QString& suplidor, const QString& descripcion, qint64 plantilla)
{
    // The key is the normalised description, the same one propuestaDeLinea looks up through
    // aprendido.
    const QString clave = normalizar(descripcion);
    if (suplidor.isEmpty() || clave.isEmpty()) return;
    Entorno servidor = env.comoServidor();
    const QList<qint64> ya = servidor.buscar(
        modeloAprendido,
        QJsonArray{QJsonArray{QStringLiteral("tarin_suplidor_clave"), QStringLiteral("="), suplidor},
                   QJsonArray{QStringLiteral("descripcion_clave"), QStringLiteral("="), clave}});
    // Removing the old row before creating keeps one match per supplier and description, so a
    // correction replaces the earlier choice.
    if (!ya.isEmpty()) servidor.borrar(modeloAprendido, ya);
    servidor.crear(modeloAprendido, QJsonObject{{QStringLiteral("tarin_suplidor_clave"), suplidor},
                                                {QStringLiteral("descripcion_clave"), clave},
                                                {QStringLiteral("product_tmpl_id"), plantilla}});
}

} // namespace

// Finds the RNC and NCF of a purchase: the RNC from a saved invoice reading with that number, else
// from the DGII registry by supplier name.
QPair<QString, QString> fiscalDeCompra(Entorno& env, const QString& suplidor, const QString& numero,
                                       QHash<QString, QString>* registroVisto)
{
    QString rnc;
    // The NCF is filled only when the number has an NCF's form; other invoice numbers are still
    // used as a lookup key.
    const QString ncf = esNcf(numero) ? claveNumero(numero) : QString();
    const QString clave = claveNumero(numero);
    if (!clave.isEmpty()) {
        QString sql = QStringLiteral(
            "SELECT rnc FROM tarin_lectura_factura WHERE tarin_numero_clave = ? AND rnc != ''");
        QVariantList p{clave};
        // With a supplier the reading must also match it, so two suppliers sharing an invoice
        // number do not mix RNCs.
        if (!suplidor.isEmpty()) {
            sql += QStringLiteral(" AND tarin_suplidor_clave = ?");
            p << claveSuplidor(suplidor);
        }
        QSqlQuery q = env.base().ejecutar(sql + QStringLiteral(" ORDER BY id DESC LIMIT 1"), p);
        if (q.next()) rnc = q.value(0).toString();
    }
    // The registry is consulted only if its model is registered and no reading supplied an RNC.
    if (rnc.isEmpty() && !suplidor.isEmpty() && env.registro().buscar(modeloRegistroDgii)) {
        // The cache stores empty results too, so a supplier not in the registry is looked up once
        // per cache.
        if (registroVisto && registroVisto->contains(suplidor)) return {registroVisto->value(suplidor), ncf};
        QSqlQuery q = env.base().ejecutar(
            QStringLiteral("SELECT rnc FROM dgii_rnc_registry WHERE tarin_plegar(name) = tarin_plegar(?) OR "
                           "tarin_plegar(commercial_name) = tarin_plegar(?) ORDER BY id LIMIT 1"),
            {suplidor, suplidor});
        if (q.next()) rnc = q.value(0).toString();
        if (registroVisto) registroVisto->insert(suplidor, rnc);
    }
    return {rnc, ncf};
}

namespace {

// Applies an entry: checks every line, writes the entry header, then per line creates or updates
// the product, raises stock and learns the match, then attaches the support and posts the
// accounting.
QJsonValue aplicarEntrada(Llamada& l)
{
    const QString metodo = QStringLiteral("aplicar_entrada_mercancia");
    const QJsonArray lista =
        listaDeObjetos(l.argumento(0, QStringLiteral("decisiones")), QStringLiteral("decisiones"), metodo);
    const QJsonObject& kw = l.kwargs;
    // Mode defaults to credit when not given.
    const QString modo = falso(kw.value(QStringLiteral("modo")))
                             ? QStringLiteral("credito")
                             : texto(kw.value(QStringLiteral("modo")), QStringLiteral("modo"), metodo);
    if (!modos.contains(modo))
        throw invalido(metodo, QStringLiteral("«modo» debe ser credito, contado o soporte."));
    const QString proveedor =
        texto(kw.value(QStringLiteral("proveedor")), QStringLiteral("proveedor"), metodo, 200);
    const QString numeroFactura =
        texto(kw.value(QStringLiteral("num_factura")), QStringLiteral("num_factura"), metodo, 100);
    const QString fechaTexto = texto(kw.value(QStringLiteral("fecha")), QStringLiteral("fecha"), metodo, 40);
    const double itbis = numero(kw, QStringLiteral("itbis"), metodo);
    const QByteArray soporte = leerSoporte(kw.value(QStringLiteral("soporte_pdf_b64")), metodo);
    if (lista.isEmpty()) throw rechazo(QStringLiteral("No hay ninguna línea aprobada para aplicar."));

    // Todo se revisa antes de escribir; lo que falle después (una foto que no se deja reducir) deshace la
    // llamada entera.
    QList<Decision> decisiones;
    double total = 0;
    // The total is summed from the invoice costs, ITBIS included, and rounded to cents afterwards.
    for (qsizetype i = 0; i < lista.size(); ++i) {
        decisiones << leerDecision(l.env, lista.at(i).toObject(), int(i) + 1, metodo);
        total += decisiones.last().cantidad * decisiones.last().costo;
    }
    total = centavos(total);
    // ITBIS may equal the total plus half a cent of rounding but not exceed it, and may not be
    // negative.
    if (itbis < 0 || itbis > total + 0.005)
        throw rechazo(QStringLiteral("El ITBIS (%1) no puede pasar del total de la factura (%2).")
                          .arg(pesos(itbis), pesos(total)));
    // Los costos de las líneas traen el ITBIS de la factura: al inventario va cada uno sin él.
    const double sinItbis = total > 0 ? (total - itbis) / total : 1;

    Entorno& env = l.env;
    const QString suplidor = claveSuplidor(proveedor);
    const QString ahora = ahoraUtc();
    const auto [rnc, ncf] = fiscalDeCompra(env, proveedor, numeroFactura);
    const bool contado = modo == QLatin1String("contado");
    // Cash purchases are tied to the session cajaDelEfectivo gives, so that cash drawer's expected
    // cash accounts for it.
    const std::optional<qint64> caja = contado ? cajaDelEfectivo(env) : std::nullopt;
    QJsonObject valores{{QStringLiteral("suplidor"), proveedor},
                        {QStringLiteral("tarin_suplidor_clave"), suplidor},
                        {QStringLiteral("rnc"), rnc},
                        {QStringLiteral("ncf"), ncf},
                        {QStringLiteral("numero"), numeroFactura},
                        {QStringLiteral("tarin_numero_clave"), claveNumero(numeroFactura)},
                        {QStringLiteral("fecha"), ahora},
                        {QStringLiteral("modo"), modo},
                        {QStringLiteral("total"), total},
                        {QStringLiteral("itbis"), centavos(itbis)},
                        {QStringLiteral("efectivo"), contado ? total : 0.0}};
    // fecha is when the entry was applied; the invoice's own date is saved only if one of the
    // known formats parses it.
    if (const QString f = fechaDeFactura(fechaTexto); !f.isEmpty())
        valores.insert(QStringLiteral("fecha_factura"), f);
    if (caja) valores.insert(QStringLiteral("session_id"), *caja);
    Entorno servidor = env.comoServidor();
    const qint64 entrada = servidor.crear(modeloEntrada, valores);
    // The name needs the new id, so it is written after creating: id 42 gives "ENT/00042".
    servidor.escribir(modeloEntrada, {entrada},
                      QJsonObject{{QStringLiteral("name"),
                                   QStringLiteral("ENT/%1").arg(entrada, 5, 10, QLatin1Char('0'))}});

    QJsonArray creados, sumados;
    // Loaded at most once and only when a new product arrives without a sale price.
    std::optional<Catalogo> catalogo; // para el precio de un nuevo que llega sin él
    for (const Decision& d : std::as_const(decisiones)) {
        const double costo = d.costo * sinItbis;
        qint64 plantilla = d.producto;
        QJsonObject cambios;
        if (d.crea) {
            if (!catalogo && !(d.venta && *d.venta > 0)) catalogo = cargarCatalogo(env);
            const double venta =
                d.venta && *d.venta > 0
                    ? *d.venta
                    : sugerido(d.costo, catalogo->margenDe(nullptr, d.departamento.value_or(0)));
            QJsonObject nuevo{{QStringLiteral("name"), d.nombre},
                              {QStringLiteral("type"), d.tipo.value_or(QStringLiteral("product"))},
                              {QStringLiteral("sale_ok"), true},
                              {QStringLiteral("purchase_ok"), true},
                              {QStringLiteral("available_in_pos"), true},
                              {QStringLiteral("list_price"), centavos(venta)},
                              {QStringLiteral("standard_price"), centavos(costo)}};
            if (d.departamento)
                nuevo.insert(QStringLiteral("pos_categ_ids"),
                             envuelta(QJsonArray{6, 0, QJsonArray{*d.departamento}}));
            // The product is created through the caller's env, while entry records go through the
            // server env.
            plantilla = env.crear(modeloPlantillas, nuevo);
        } else {
            // Stock and cost are read before subirExistencia runs below, so the average weighs the
            // old stock at the old cost against the arrival.
            QSqlQuery q = env.base().ejecutar(
                QStringLiteral("SELECT COALESCE(qty_available, 0), COALESCE(standard_price, 0) FROM "
                               "product_template WHERE id = ?"),
                {plantilla});
            q.next();
            cambios.insert(
                QStringLiteral("standard_price"),
                centavos(costoPromedio(q.value(0).toDouble(), q.value(1).toDouble(), d.cantidad, costo)));
            if (d.venta && *d.venta > 0) cambios.insert(QStringLiteral("list_price"), centavos(*d.venta));
            if (d.tipo) cambios.insert(QStringLiteral("type"), *d.tipo);
        }
        if (!d.imagen.isEmpty()) cambios.insert(QStringLiteral("image_1920"), d.imagen);
        if (d.ventaPor) cambios.insert(QStringLiteral("tarin_venta_por"), *d.ventaPor);
        // Writes only what changed; a new product with no image, sale unit or type override needs
        // no second write.
        if (!cambios.isEmpty()) env.escribir(modeloPlantillas, {plantilla}, cambios);
        if (d.reglas) ponerReglas(env, plantilla, *d.reglas);
        subirExistencia(env, plantilla, d.cantidad);
        // Each applied line teaches its description, so the next invoice from this supplier finds
        // it as learned.
        aprender(env, suplidor, d.descripcion, plantilla);
        // The line keeps the invoice cost with ITBIS, as on paper, unlike the product's
        // standard_price.
        servidor.crear(modeloLineaEntrada, QJsonObject{{QStringLiteral("entrada_id"), entrada},
                                                       {QStringLiteral("product_tmpl_id"), plantilla},
                                                       {QStringLiteral("descripcion"), d.descripcion},
                                                       {QStringLiteral("cantidad"), d.cantidad},
                                                       {QStringLiteral("costo"), d.costo},
                                                       {QStringLiteral("accion"), d.crea ? crear : sumar}});
        // Reads back the name and the lowest-id category to report each product in the response.
        QSqlQuery q = env.base().ejecutar(
            QStringLiteral("SELECT t.name, COALESCE((SELECT k.name FROM product_template_pos_categ_ids_rel r "
                           "JOIN pos_category k ON k.id = r.destino_id WHERE r.registro_id = t.id ORDER BY "
                           "k.id LIMIT 1), '') "
                           "FROM product_template t WHERE t.id = ?"),
            {plantilla});
        q.next();
        const QJsonObject item{{QStringLiteral("id"), plantilla},
                               {QStringLiteral("nombre"), q.value(0).toString()},
                               {QStringLiteral("categoria"), q.value(1).toString()}};
        (d.crea ? creados : sumados).append(item);
    }

    if (!soporte.isEmpty()) {
        const QString dado = nombreBaseDeArchivo(
            texto(kw.value(QStringLiteral("soporte_nombre")), QStringLiteral("soporte_nombre"), metodo));
        // A support with no usable file name is stored as "Entrada.pdf", even when the bytes are
        // an image.
        const QString nombre = dado.isEmpty() ? QStringLiteral("Entrada.pdf") : dado;
        servidor.crear(modeloAdjunto,
                       QJsonObject{{QStringLiteral("name"), nombre},
                                   {QStringLiteral("res_model"), modeloEntrada},
                                   {QStringLiteral("res_id"), entrada},
                                   {QStringLiteral("mimetype"), soporte.startsWith("%PDF-")
                                                                    ? QStringLiteral("application/pdf")
                                                                    : mimeDeImagen(soporte)},
                                   {QStringLiteral("datas"), QString::fromLatin1(soporte.toBase64())}});
    }

    // "soporte" guarda el documento y sube lo que llegó, pero no mueve dinero ni el libro.
    if (modo != QLatin1String("soporte")) {
        Contabilidad::Compra compra;
        compra.origenModelo = modeloEntrada;
        compra.origenId = entrada;
        compra.concepto = proveedor.isEmpty() ? QStringLiteral("Compra de mercancía")
                                              : QStringLiteral("Compra a %1").arg(proveedor);
        if (!numeroFactura.isEmpty()) compra.concepto += QStringLiteral(" · factura %1").arg(numeroFactura);
        compra.fechaUtc = ahora;
        // Amounts are converted to whole cents before posting, and the cost is the total minus
        // ITBIS so the two add up exactly.
        compra.itbis = Contabilidad::aCentavos(itbis);
        compra.costo = Contabilidad::aCentavos(total) - compra.itbis;
        // Cash mode pays the full total from cash; credit leaves it owed.
        compra.enEfectivo = contado ? Contabilidad::aCentavos(total) : 0;
        Contabilidad::asentarCompra(env, compra);
        if (!contado) {
            // La deuda con el suplidor, para abonarla desde las cuentas por pagar. No se asienta otra vez:
            // asentarCompra ya dejó el total en Cuentas por pagar.
            Contabilidad::NuevoMovimiento deuda;
            deuda.tipo = Contabilidad::tipoPorPagar;
            deuda.monto = Contabilidad::aCentavos(total);
            deuda.categoria = Contabilidad::categoriaMercancia;
            deuda.descripcion = compra.concepto;
            deuda.suplidor = proveedor;
            deuda.numFactura = numeroFactura;
            deuda.fechaUtc = ahora;
            deuda.asentar = false;
            deuda.origenModelo = modeloEntrada;
            deuda.origenId = entrada;
            // A zero total records no payable movement.
            if (deuda.monto > 0) Contabilidad::registrarMovimiento(env, deuda);
        }
    }
    // aplicadas counts the decisions; creados and sumados list each product with its name and
    // category.
    return QJsonObject{{QStringLiteral("aplicadas"), decisiones.size()},
                       {QStringLiteral("creados"), creados},
                       {QStringLiteral("sumados"), sumados},
                       {QStringLiteral("total"), total}};
}

// ---- Paso final ----

QJsonValue categoriasDisponibles(Llamada& l)
{
    // Groups each parent with its children: ordered by the folded parent name (or own name at the
    // top), the parent before its children, then children by folded name and id.
    QSqlQuery q = l.env.base().ejecutar(QStringLiteral(
        "SELECT c.name, m.name FROM pos_category c LEFT JOIN pos_category m ON m.id = c.parent_id "
        "WHERE c.active = 1 ORDER BY tarin_plegar(COALESCE(m.name, c.name)), m.name IS NOT NULL, "
        "tarin_plegar(c.name), c.id"));
    QJsonArray r;
    while (q.next())
        r.append(QJsonObject{{QStringLiteral("nombre"), q.value(0).toString()},
                             {QStringLiteral("madre"),
                              q.value(1).isNull() ? QJsonValue(false) : QJsonValue(q.value(1).toString())}});
    return r;
}

// La categoría activa con ese nombre bajo esa madre (0: arriba del todo), creada si falta.
qint64 categoria(Entorno& env, const QString& nombre, qint64 madre)
{
    // "parent_id IS ?" with a null value matches top-level categories; names are compared after
    // tarin_plegar, so case and accents do not make a duplicate.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id FROM pos_category WHERE active = 1 AND parent_id IS ? AND "
                       "tarin_plegar(name) = tarin_plegar(?) ORDER BY id LIMIT 1"),
        {madre ? QVariant(madre) : QVariant(), nombre});
    if (q.next()) return q.value(0).toLongLong();
    q.finish();
    QJsonObject v{{QStringLiteral("name"), nombre}};
    if (madre) v.insert(QStringLiteral("parent_id"), madre);
    return env.crear(modeloCategorias, v);
}

// Moves products to categories by name: every change is checked first, then each product's POS
// categories are replaced by the single destination.
QJsonValue aplicarDepartamentos(Llamada& l)
{
    const QString metodo = QStringLiteral("aplicar_departamentos");
    const QJsonArray cambios =
        listaDeObjetos(l.argumento(0, QStringLiteral("cambios")), QStringLiteral("cambios"), metodo);
    QList<std::tuple<qint64, QString, QString>> revisados;
    for (const QJsonValue& v : cambios) {
        const QJsonObject o = v.toObject();
        const auto id = idOpcional(o.value(QStringLiteral("id")), QStringLiteral("id"), metodo);
        const QString nombre =
            texto(o.value(QStringLiteral("categoria")), QStringLiteral("categoria"), metodo, 100);
        const QString madre = texto(o.value(QStringLiteral("madre")), QStringLiteral("madre"), metodo, 100);
        // Each change needs a product id and a category name; the parent is optional.
        if (!id || nombre.isEmpty())
            throw invalido(metodo, QStringLiteral("cada cambio lleva «id» y «categoria»."));
        QSqlQuery q = l.env.base().ejecutar(
            QStringLiteral("SELECT 1 FROM product_template WHERE id = ? AND active = 1"), {*id});
        if (!q.next()) throw rechazo(QStringLiteral("Ese producto ya no existe."));
        revisados.append({*id, nombre, madre});
    }
    for (const auto& [id, nombre, madre] : std::as_const(revisados)) {
        // Sin madre, la que ya tenga ese nombre en cualquier lugar; si no hay, una nueva arriba del todo.
        qint64 destino = 0;
        if (madre.isEmpty()) {
            // Prefers a top-level category with that name, then the lowest id, e.g. "Arroz" under
            // "Alimentos" is used when no top-level "Arroz" exists.
            QSqlQuery q = l.env.base().ejecutar(
                QStringLiteral(
                    "SELECT id FROM pos_category WHERE active = 1 AND tarin_plegar(name) = tarin_plegar(?) "
                    "ORDER BY parent_id IS NOT NULL, id LIMIT 1"),
                {nombre});
            if (q.next()) destino = q.value(0).toLongLong();
        }
        // With a parent, the parent is found or created at the top level, then the child under it;
        // the [6, 0, ids] command replaces all existing categories.
        if (!destino) destino = categoria(l.env, nombre, madre.isEmpty() ? 0 : categoria(l.env, madre, 0));
        l.env.escribir(
            modeloPlantillas, {id},
            QJsonObject{{QStringLiteral("pos_categ_ids"), envuelta(QJsonArray{6, 0, QJsonArray{destino}})}});
    }
    return QJsonObject{{QStringLiteral("aplicadas"), revisados.size()}};
}

// Sets or clears a product's expiry date; false clears it.
QJsonValue fijarVencimiento(Llamada& l)
{
    const QString metodo = QStringLiteral("fijar_vencimiento_app");
    const qint64 id = idDeArgumento(l, 0, QStringLiteral("product_tmpl_id"), metodo);
    const QJsonValue v = l.argumento(1, QStringLiteral("fecha"));
    QJsonValue fecha = false;
    if (!falso(v)) {
        const QDate d = v.isString() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
        // Requires exactly the ten-character YYYY-MM-DD form, so a date like "2026-3-5" is
        // rejected even if it could be parsed.
        if (!d.isValid() || v.toString().size() != 10)
            throw invalido(metodo, QStringLiteral("«fecha» debe ser AAAA-MM-DD o false."));
        fecha = d.toString(Qt::ISODate);
    }
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM product_template WHERE id = ? AND active = 1"), {id});
    if (!q.next()) throw rechazo(QStringLiteral("Ese producto ya no existe."));
    q.finish();
    l.env.escribir(modeloPlantillas, {id}, QJsonObject{{QStringLiteral("tarin_vencimiento"), fecha}});
    return QJsonObject{{QStringLiteral("ok"), true}};
}

} // namespace

// Saves an invoice reading so a later entry can take the purchase's RNC and NCF from it through
// fiscalDeCompra.
void guardarLecturaFactura(Entorno& env, const QJsonObject& lectura)
{
    Entorno servidor = env.comoServidor();
    // Readings older than 30 days are deleted on each save, before the new one is written.
    const QString limite = QDateTime::currentDateTimeUtc().addDays(-diasLectura).toString(formatoUtc);
    const QList<qint64> viejas = servidor.buscar(
        modeloLectura, envuelta(QJsonArray{QStringLiteral("create_date"), QStringLiteral("<"), limite}));
    if (!viejas.isEmpty()) servidor.borrar(modeloLectura, viejas);
    // Every field is read as text and cut to 200 characters.
    const auto campo = [&](const char* clave) {
        return lectura.value(QLatin1String(clave)).toString().left(200);
    };
    // A reading with neither a number nor an RNC gives fiscalDeCompra nothing to use, so it is not
    // stored.
    if (campo("numero").isEmpty() && campo("rnc").isEmpty()) return;
    servidor.crear(modeloLectura,
                   QJsonObject{{QStringLiteral("suplidor"), campo("suplidor")},
                               {QStringLiteral("tarin_suplidor_clave"), claveSuplidor(campo("suplidor"))},
                               {QStringLiteral("rnc"), campo("rnc")},
                               {QStringLiteral("numero"), campo("numero")},
                               {QStringLiteral("tarin_numero_clave"), claveNumero(campo("numero"))},
                               {QStringLiteral("fecha"), campo("fecha")}});
}

void registrarEntrada(Registro& r)
{
    // La compra: lo que entró, de quién, con qué papeles y cómo se pagó. Sólo la escribe aplicar; queda.
    Modelo& e = r.modelo(modeloEntrada)
                    .escrituraSoloServidor()
                    .sinBorrar()
                    .ordenPorDefecto(QStringLiteral("id desc"));
    e.campo(QStringLiteral("name"), TipoCampo::Caracter);
    e.campo(QStringLiteral("suplidor"), TipoCampo::Caracter);
    e.campo(QStringLiteral("tarin_suplidor_clave"), TipoCampo::Caracter).conIndice();
    e.campo(QStringLiteral("rnc"), TipoCampo::Caracter);
    e.campo(QStringLiteral("ncf"), TipoCampo::Caracter);
    e.campo(QStringLiteral("numero"), TipoCampo::Caracter);
    e.campo(QStringLiteral("tarin_numero_clave"), TipoCampo::Caracter).conIndice();
    e.campo(QStringLiteral("fecha_factura"), TipoCampo::Fecha);
    e.campo(QStringLiteral("fecha"), TipoCampo::FechaHora).obligatorio().conIndice();
    e.seleccion(QStringLiteral("modo"), modos).obligatorio();
    e.campo(QStringLiteral("total"), TipoCampo::Decimal);
    e.campo(QStringLiteral("itbis"), TipoCampo::Decimal);
    // Lo pagado en efectivo y la caja por la que salió: lo resta el efectivo esperado de esa caja.
    e.campo(QStringLiteral("efectivo"), TipoCampo::Decimal);
    e.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));

    // Lines are written only by the server and never deleted, so the entry keeps its detail.
    Modelo& li = r.modelo(modeloLineaEntrada).escrituraSoloServidor().sinBorrar();
    li.relacion(QStringLiteral("entrada_id"), modeloEntrada).obligatorio();
    li.relacion(QStringLiteral("product_tmpl_id"), modeloPlantillas);
    li.campo(QStringLiteral("descripcion"), TipoCampo::Caracter);
    li.campo(QStringLiteral("cantidad"), TipoCampo::Decimal);
    li.campo(QStringLiteral("costo"), TipoCampo::Decimal);
    li.seleccion(QStringLiteral("accion"), {crear, sumar});

    // Learned matches allow deletion, which aprender needs to replace a previous match.
    Modelo& a = r.modelo(modeloAprendido).escrituraSoloServidor();
    a.campo(QStringLiteral("tarin_suplidor_clave"), TipoCampo::Caracter).obligatorio().conIndice();
    a.campo(QStringLiteral("descripcion_clave"), TipoCampo::Caracter).obligatorio();
    a.relacion(QStringLiteral("product_tmpl_id"), modeloPlantillas).obligatorio();

    // Readings allow deletion so guardarLecturaFactura can prune those past 30 days.
    Modelo& le = r.modelo(modeloLectura).escrituraSoloServidor();
    le.campo(QStringLiteral("suplidor"), TipoCampo::Caracter);
    le.campo(QStringLiteral("tarin_suplidor_clave"), TipoCampo::Caracter);
    le.campo(QStringLiteral("rnc"), TipoCampo::Caracter);
    le.campo(QStringLiteral("numero"), TipoCampo::Caracter);
    le.campo(QStringLiteral("tarin_numero_clave"), TipoCampo::Caracter).conIndice();
    le.campo(QStringLiteral("fecha"), TipoCampo::Caracter);

    // Every entry method is registered on the product template model.
    r.metodo(modeloPlantillas, QStringLiteral("reconciliar_itbis_app"), reconciliarItbis);
    r.metodo(modeloPlantillas, QStringLiteral("emparejar_factura"), emparejarFactura);
    r.metodo(modeloPlantillas, QStringLiteral("factura_ya_entrada_app"), facturaYaEntrada);
    r.metodo(modeloPlantillas, QStringLiteral("aplicar_entrada_mercancia"), aplicarEntrada);
    r.metodo(modeloPlantillas, QStringLiteral("categorias_disponibles"), categoriasDisponibles);
    r.metodo(modeloPlantillas, QStringLiteral("aplicar_departamentos"), aplicarDepartamentos);
    r.metodo(modeloPlantillas, QStringLiteral("fijar_vencimiento_app"), fijarVencimiento);
}

} // namespace TarinTienda
