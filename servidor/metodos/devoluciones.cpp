// Devoluciones: las ventas recientes que la caja puede devolver (ventas_recientes) y la devolución de unas
// unidades de una de ellas, con su reembolso en efectivo (crear_devolucion_app).

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/clientes.h"
#include "servidor/metodos/ecf.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

// Layout used both for the lower date bound of recent sales and for the new return's date_order.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Reciente: de hoy y de los 30 días de la tienda anteriores, hasta 100, las más nuevas primero.
constexpr int diasRecientes = 30;
// Cap on how many sales ventas_recientes returns.
constexpr int ventasRecientesMaximas = 100;
// Most lines a single return request may carry.
constexpr int lineasMaximas = 500;
// Smallest quantity a return line may ask for.
constexpr double cantidadMinima = 0.001;
// Holgura al comparar cantidades con decimales (una venta pesada se devuelve por partes).
constexpr double holgura = 1e-6;
// Sólo lo cobrado cuenta, para la venta y para sus devoluciones (una anulada no devolvió nada).
const QString cobrada = QStringLiteral("state IN ('paid', 'done', 'invoiced')");

// Una línea de la venta con lo que ya devolvieron las devoluciones cobradas que la señalan.
struct LineaVendida
{
    // Id of the sale line, stored on each return line as refunded_orderline_id.
    qint64 id = 0;
    qint64 producto = 0;
    QString nombre;
    double cantidad = 0;
    double precio = 0;
    double descuento = 0;
    double monto = 0;
    double itbis = 0;
    // Quantity, amount and tax already returned by paid returns, turned positive from the negative
    // values stored on the return lines.
    double devuelta = 0;
    double montoDevuelto = 0;
    double itbisDevuelto = 0;
    QVariant costo; // por unidad al venderla; nulo en las ventas de antes de guardarlo

    // Units still returnable; it can dip slightly below zero, so callers clamp it with std::max.
    double quedan() const { return cantidad - devuelta; }
};

// Loads each line of a sale along with what paid returns have already taken back from it.
QList<LineaVendida> lineasVendidas(Entorno& env, qint64 venta)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT l.id, l.product_id, COALESCE(l.name, ''), COALESCE(l.qty, 0), "
            "COALESCE(l.price_unit, 0), COALESCE(l.discount, 0), COALESCE(l.price_subtotal_incl, 0), "
            "COALESCE(l.tarin_itbis, 0), -COALESCE(SUM(d.qty), 0), "
            "-COALESCE(SUM(d.price_subtotal_incl), 0), -COALESCE(SUM(d.tarin_itbis), 0), l.tarin_costo "
            "FROM pos_order_line l "
            "LEFT JOIN (SELECT x.* FROM pos_order_line x JOIN pos_order o ON o.id = x.order_id "
            "WHERE o.%1) d ON d.refunded_orderline_id = l.id "
            "WHERE l.order_id = ? GROUP BY l.id ORDER BY l.id")
            .arg(cobrada),
        {venta});
    QList<LineaVendida> r;
    while (q.next())
        r << LineaVendida{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                          q.value(3).toDouble(),   q.value(4).toDouble(),   q.value(5).toDouble(),
                          q.value(6).toDouble(),   q.value(7).toDouble(),   q.value(8).toDouble(),
                          q.value(9).toDouble(),   q.value(10).toDouble(),  q.value(11)};
    return r;
}

} // namespace

// Lists paid, non-return sales from the last diasRecientes store days that still have something
// left to return, newest first, with each line's sold and returned quantities.
QJsonArray ventasParaDevolver(Entorno& env)
{
    // Start date is the store's today minus 30, so today plus 30 earlier days are covered.
    const QDate desde = fechaTienda(QDateTime::currentDateTimeUtc()).addDays(-diasRecientes);
    // Store midnight of that day, shifted by desfaseTiendaSegundos to compare with the UTC
    // date_order.
    const QDateTime inicio = QDateTime(desde, QTime(0, 0), Qt::UTC).addSecs(-desfaseTiendaSegundos);
    // Una venta ya devuelta entera no tiene nada que devolver: no se lista.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT o.id, o.name, o.date_order, COALESCE(o.amount_total, 0), p.name "
            "FROM pos_order o LEFT JOIN res_partner p ON p.id = o.partner_id "
            "WHERE o.tarin_devolucion_de IS NULL AND o.%1 AND o.date_order >= ? "
            "AND EXISTS (SELECT 1 FROM pos_order_line l WHERE l.order_id = o.id AND "
            "COALESCE(l.qty, 0) > %2 + COALESCE((SELECT -SUM(d.qty) FROM pos_order_line d "
            "JOIN pos_order r ON r.id = d.order_id WHERE d.refunded_orderline_id = l.id AND r.%1), 0)) "
            "ORDER BY o.date_order DESC, o.id DESC LIMIT ?")
            .arg(cobrada)
            .arg(holgura),
        {inicio.toString(formatoUtc), ventasRecientesMaximas});
    struct Fila
    {
        qint64 id;
        QJsonObject venta;
    };
    QList<Fila> filas;
    // All rows of this query are read into filas before any lineasVendidas query runs.
    while (q.next()) {
        QJsonObject o{{QStringLiteral("id"), q.value(0).toLongLong()},
                      {QStringLiteral("name"), q.value(1).toString()},
                      {QStringLiteral("fecha"), q.value(2).toString()},
                      {QStringLiteral("total"), q.value(3).toDouble()}};
        if (!q.value(4).isNull()) o.insert(QStringLiteral("cliente"), q.value(4).toString());
        filas << Fila{q.value(0).toLongLong(), o};
    }
    QJsonArray r;
    for (Fila& f : filas) {
        QJsonArray lineas;
        // Every line is listed, fully returned ones too, with qty_devuelta so the caller can
        // compute what is left.
        for (const LineaVendida& v : lineasVendidas(env, f.id))
            lineas.append(QJsonObject{{QStringLiteral("product_id"), v.producto},
                                      {QStringLiteral("nombre"), v.nombre},
                                      {QStringLiteral("qty"), v.cantidad},
                                      {QStringLiteral("price_unit"), v.precio},
                                      {QStringLiteral("discount"), v.descuento},
                                      {QStringLiteral("qty_devuelta"), v.devuelta}});
        f.venta.insert(QStringLiteral("lineas"), lineas);
        r.append(f.venta);
    }
    return r;
}

namespace {

// ---- crear_devolucion_app ----

struct Pedida
{
    qint64 producto = 0;
    double cantidad = 0;
};

struct Articulo
{
    QString nombre;
    // True only when the product template's type is "product"; only those put stock back on a
    // return.
    bool inventariable = false;
};

Articulo articuloDe(Entorno& env, qint64 variante)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT t.name, t.type FROM product_product p "
                       "JOIN product_template t ON t.id = p.product_tmpl_id WHERE p.id = ?"),
        {variante});
    // Unknown variant: its id as text stands in for the name, and it is not inventoried.
    if (!q.next()) return {QStringLiteral("%1").arg(variante)};
    return {q.value(0).toString(), q.value(1).toString() == QLatin1String("product")};
}

QString cantidadTexto(double v)
{
    // Up to ten significant digits without trailing zeros, e.g. 2.5 gives "2.5" and 3 gives "3".
    return QString::number(v, 'g', 10);
}

// Validates the requested lines: a non-empty array of at most lineasMaximas objects, each with a
// whole positive product_id and a finite qty of at least cantidadMinima.
QList<Pedida> leerLineas(const QJsonValue& valor)
{
    if (!valor.isArray())
        throw ErrorOdoo::validacion(
            QStringLiteral("crear_devolucion_app espera la lista de productos a devolver."));
    const QJsonArray lineas = valor.toArray();
    if (lineas.isEmpty())
        throw ErrorOdoo::usuario(QStringLiteral("Elige al menos una unidad para devolver."));
    if (lineas.size() > lineasMaximas)
        throw ErrorOdoo::validacion(
            QStringLiteral("Una devolución lleva hasta %1 productos.").arg(lineasMaximas));
    QList<Pedida> r;
    int n = 0;
    for (const QJsonValue& v : lineas) {
        ++n;
        // A non-object entry yields an empty object here, so the check below reports it as a
        // missing product.
        const QJsonObject o = v.toObject();
        const QJsonValue producto = o.value(QStringLiteral("product_id"));
        const double id = producto.toDouble(-1);
        if (!v.isObject() || !producto.isDouble() || id < 1 || id != std::floor(id) || id > 9.0e15)
            throw ErrorOdoo::validacion(
                QStringLiteral("La línea %1 de la devolución no dice qué producto es.").arg(n));
        const QJsonValue qty = o.value(QStringLiteral("qty"));
        if (!qty.isDouble() || !std::isfinite(qty.toDouble()))
            throw ErrorOdoo::validacion(
                QStringLiteral("La cantidad de la línea %1 de la devolución no es un número.").arg(n));
        if (qty.toDouble() <= 0)
            throw ErrorOdoo::validacion(
                QStringLiteral("La cantidad de la línea %1 de la devolución debe ser mayor que cero.")
                    .arg(n));
        // Menos de una milésima redondearía la línea a cero, como en la venta.
        if (qty.toDouble() < cantidadMinima)
            throw ErrorOdoo::validacion(
                QStringLiteral("La cantidad de la línea %1 de la devolución es demasiado pequeña.").arg(n));
        // Each product may appear once; its total quantity is spread over the sale's lines later.
        for (const Pedida& p : r)
            if (p.producto == qint64(id))
                throw ErrorOdoo::validacion(
                    QStringLiteral("El producto de la línea %1 ya viene en la devolución: manda una sola "
                                   "cantidad por producto.")
                        .arg(n));
        r << Pedida{qint64(id), qty.toDouble()};
    }
    return r;
}

// Una línea de la devolución: lo que vuelve de una línea de la venta.
struct LineaDevuelta
{
    // Points into the vendidas list of crearDevolucionApp, which is not changed after loading, so
    // the pointer stays valid while the return is written.
    const LineaVendida* origen = nullptr;
    double cantidad = 0;
    double monto = 0; // positivos: se guardan con signo menos
    double itbis = 0;
};

// Works out the amount and tax one sale line gives back for a quantity.
LineaDevuelta devolverDe(const LineaVendida& v, double cantidad)
{
    LineaDevuelta d{&v, cantidad};
    // Taking the last units (within holgura) returns the exact remainder; e.g. 3 units billed
    // 100.00, with 33.33 already returned, gives back 66.67 for the last 2.
    if (v.devuelta + cantidad >= v.cantidad - holgura) {
        // Lo último que queda de la línea se lleva el resto exacto: las devoluciones de una línea nunca
        // suman un centavo más (ni menos) de lo que se cobró por ella.
        d.monto = centavos(v.monto - v.montoDevuelto);
        d.itbis = centavos(v.itbis - v.itbisDevuelto);
    } else {
        // Partial returns are priced after discount, e.g. precio 200 with 10% off and 2 units
        // gives 360.00.
        d.monto = centavos(v.precio * (1 - v.descuento / 100) * cantidad);
        // Con el ITBIS que llevó la venta: una línea exenta devuelve sin impuesto.
        d.itbis = v.itbis == 0 ? 0 : itbisIncluido(d.monto);
    }
    return d;
}

// Returns units of a paid sale in cash: validates everything first, then discounts any credit
// account, writes the negative order and its lines, restores stock, posts the ledger entry and
// handles the e-CF credit note.
QJsonValue crearDevolucionApp(Llamada& l)
{
    Entorno& env = l.env;
    const QJsonValue nombreVenta = l.argumento(0, QStringLiteral("venta"));
    if (!nombreVenta.isString() || nombreVenta.toString().trimmed().isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("crear_devolucion_app espera el nombre de la venta."));
    const QString nombre = nombreVenta.toString().trimmed();
    const QList<Pedida> pedidas = leerLineas(l.argumento(1, QStringLiteral("lineas")));
    const QJsonValue metodo = l.argumento(2, QStringLiteral("metodo"));
    // Comparison ignores case and surrounding spaces; any method other than cash is refused.
    QString m = metodo.toString().trimmed().toLower();
    m.replace(QChar(u'é'), QLatin1Char('e'));
    if (!metodo.isString() || m != QLatin1String("efectivo"))
        throw ErrorOdoo::usuario(QStringLiteral("Las devoluciones se reembolsan sólo en efectivo."));

    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT o.id, o.tarin_devolucion_de, o.%1, o.partner_id, o.tarin_metodo, COALESCE(o.encf, ''), "
            "COALESCE(o.tarin_ecf_rnc_comprador, p.vat, '') "
            "FROM pos_order o LEFT JOIN res_partner p ON p.id = o.partner_id WHERE o.name = ? "
            "ORDER BY o.id LIMIT 1")
            .arg(cobrada),
        {nombre});
    if (!q.next()) throw ErrorOdoo::usuario(QStringLiteral("No existe la venta «%1».").arg(nombre));
    const qint64 venta = q.value(0).toLongLong();
    if (!q.value(1).isNull())
        throw ErrorOdoo::usuario(
            QStringLiteral("«%1» es una devolución: elige la venta de la que vuelven los artículos.")
                .arg(nombre));
    if (q.value(2).toInt() == 0)
        throw ErrorOdoo::usuario(
            QStringLiteral("La venta «%1» no está cobrada: no se puede devolver.").arg(nombre));
    const QVariant cliente = q.value(3);
    // Sales sold on credit go through descontarDeCredito before any cash is refunded.
    const bool aCredito = q.value(4).toString() == QLatin1String("credito");
    const QString encfVenta = q.value(5).toString();
    // Buyer document from the order's own field, else the partner's vat, else empty.
    const QString rncComprador = documentoNormalizado(q.value(6).toString());

    // Primero se revisa todo; sólo después se escribe.
    const QList<LineaVendida> vendidas = lineasVendidas(env, venta);
    QList<LineaDevuelta> devueltas;
    for (const Pedida& p : pedidas) {
        double vendido = 0, quedan = 0;
        QList<const LineaVendida*> suyas;
        for (const LineaVendida& v : vendidas)
            if (v.producto == p.producto) {
                suyas << &v;
                vendido += v.cantidad;
                // Lines already overreturned add 0 rather than a negative amount.
                quedan += std::max(0.0, v.quedan());
            }
        if (suyas.isEmpty())
            throw ErrorOdoo::usuario(QStringLiteral("«%1» no está en la venta «%2».")
                                         .arg(articuloDe(env, p.producto).nombre, nombre));
        const QString articulo = suyas.first()->nombre;
        if (quedan < holgura)
            throw ErrorOdoo::usuario(
                QStringLiteral("«%1» de la venta «%2» ya se devolvió completo.").arg(articulo, nombre));
        // Two messages: one when part has already come back, one when the request simply exceeds
        // what was sold.
        if (p.cantidad > quedan + holgura)
            throw ErrorOdoo::usuario(
                quedan < vendido - holgura
                    ? QStringLiteral("De «%1» se vendieron %2 y ya se devolvieron %3: se pueden devolver "
                                     "hasta %4.")
                          .arg(articulo, cantidadTexto(vendido), cantidadTexto(vendido - quedan),
                               cantidadTexto(quedan))
                    : QStringLiteral("De «%1» se vendieron %2: no se pueden devolver %3.")
                          .arg(articulo, cantidadTexto(vendido), cantidadTexto(p.cantidad)));
        // Dos líneas del mismo producto: la cantidad se reparte entre ellas en el orden de la venta.
        double falta = p.cantidad;
        // E.g. lines of 2 and 3 units with 1 already returned from the first: a request for 3
        // takes 1 from the first and 2 from the second.
        for (const LineaVendida* v : suyas) {
            if (falta < holgura) break;
            const double toca = std::min(falta, std::max(0.0, v->quedan()));
            if (toca < holgura) continue;
            devueltas << devolverDe(*v, toca);
            falta -= toca;
        }
    }

    double total = 0, impuesto = 0;
    for (const LineaDevuelta& d : devueltas) {
        total += d.monto;
        impuesto += d.itbis;
    }
    // Line amounts are already in cents; the sums are rounded again to avoid floating-point
    // leftovers.
    total = centavos(total);
    impuesto = centavos(impuesto);

    // Lo fiado no se pagó: la devolución baja primero lo que se debe y sólo lo ya abonado sale de la
    // gaveta, como reintegro de la cuenta. Sin cuenta, todo sale en efectivo.
    const DescuentoCredito credito = aCredito ? descontarDeCredito(env, venta, total) : DescuentoCredito{};
    // Only what the credit account did not absorb is paid from the drawer.
    const double enEfectivo = centavos(total - credito.descontado);
    const std::optional<qint64> sesion = cajaDelEfectivo(env);
    Entorno e = env.comoServidor();
    QJsonObject valores{{QStringLiteral("name"), QStringLiteral("Devolución")},
                        {QStringLiteral("date_order"), QDateTime::currentDateTimeUtc().toString(formatoUtc)},
                        {QStringLiteral("state"), QStringLiteral("paid")},
                        {QStringLiteral("amount_total"), -total},
                        {QStringLiteral("amount_tax"), -impuesto},
                        {QStringLiteral("amount_untaxed"), -centavos(total - impuesto)},
                        {QStringLiteral("tarin_metodo"),
                         credito.cuenta ? QStringLiteral("credito") : QStringLiteral("efectivo")},
                        {QStringLiteral("tarin_devolucion_de"), venta},
                        {QStringLiteral("note"), QStringLiteral("Devolución de %1").arg(nombre)}};
    if (!cliente.isNull()) valores.insert(QStringLiteral("partner_id"), cliente.toLongLong());
    if (sesion) valores.insert(QStringLiteral("session_id"), *sesion);
    const qint64 id = e.crear(modeloVenta, valores);
    // Zero-padded to four digits, e.g. id 42 gives "Devolución 0042"; written straight to the
    // table after the insert, since the name needs the id.
    const QString referencia = QStringLiteral("Devolución %1").arg(id, 4, 10, QLatin1Char('0'));
    env.base().ejecutar(QStringLiteral("UPDATE pos_order SET name = ? WHERE id = ?"), {referencia, id});
    // The cash refunded on a credit sale is recorded as a negative abono so the cash session
    // reflects it.
    if (credito.cuenta && enEfectivo > 0)
        movimientoDeCredito(env, credito.cuenta, -enEfectivo,
                            QStringLiteral("Reintegro de %1").arg(referencia));

    for (const LineaDevuelta& d : devueltas) {
        const LineaVendida& v = *d.origen;
        QJsonObject valoresLinea{{QStringLiteral("order_id"), id},
                                 {QStringLiteral("product_id"), v.producto},
                                 {QStringLiteral("name"), v.nombre},
                                 {QStringLiteral("qty"), -d.cantidad},
                                 {QStringLiteral("price_unit"), v.precio},
                                 {QStringLiteral("discount"), v.descuento},
                                 {QStringLiteral("price_subtotal_incl"), -d.monto},
                                 {QStringLiteral("price_subtotal"), -centavos(d.monto - d.itbis)},
                                 {QStringLiteral("tarin_itbis"), -d.itbis},
                                 {QStringLiteral("refunded_orderline_id"), v.id}};
        // Vuelve con el costo con que salió: la ganancia del día se corrige por lo mismo que contó.
        if (!v.costo.isNull()) valoresLinea.insert(QStringLiteral("tarin_costo"), v.costo.toDouble());
        e.crear(modeloLineaVenta, valoresLinea);
        // Stock is moved back by the positive returned quantity, only for inventoried products.
        if (articuloDe(env, v.producto).inventariable) moverExistencia(env, v.producto, d.cantidad);
    }
    // Posted after all return lines exist.
    Contabilidad::asentarDevolucion(env, id);
    QJsonObject respuesta{{QStringLiteral("name"), referencia},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("total"), total},
                          {QStringLiteral("efectivo"), enEfectivo},
                          {QStringLiteral("credito"), credito.descontado}};
    // La venta llevó e-CF: la devolución lo corrige con una nota de crédito E34. Sin número para emitirla
    // la devolución se hace igual (el cliente ya tiene su dinero) y la nota queda pendiente, con el porqué.
    if (!encfVenta.isEmpty()) {
        const QString tipo = QStringLiteral("E34");
        const EmpresaEcf empresa = empresaEcf(env);
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        // Las pendientes primero: sus números van antes.
        emitirNotasPendientes(env);
        const QString queda =
            QStringLiteral("la nota de crédito quedó pendiente y se emite sola en cuanto haya número");
        const QString motivo = motivoSinEcf(env, empresa, tipo, fechaTienda(ahora), queda);
        const QJsonObject nota =
            motivo.isEmpty() ? emitirEcf(env, id, tipo, empresa, rncComprador, total, ahora, encfVenta)
                             : QJsonObject();
        for (auto it = nota.begin(); it != nota.end(); ++it)
            respuesta.insert(it.key(), it.value());
        if (nota.isEmpty()) {
            const QString porque =
                motivo.isEmpty() ? motivoSinEcf(env, empresa, tipo, fechaTienda(ahora), queda) : motivo;
            dejarNotaPendiente(env, id, encfVenta, rncComprador, porque, ahora);
            respuesta.insert(QStringLiteral("estado_dgii"), estadoPendiente);
            respuesta.insert(QStringLiteral("ecf_mensaje"), porque);
        }
    }
    return respuesta;
}

} // namespace

void registrarDevoluciones(Registro& r)
{
    // Una devolución es una orden de montos y cantidades negativos que señala la venta y sus líneas.
    r.modelo(modeloVenta).relacion(QStringLiteral("tarin_devolucion_de"), modeloVenta);
    r.modelo(modeloLineaVenta).relacion(QStringLiteral("refunded_orderline_id"), modeloLineaVenta);

    r.metodo(modeloVenta, QStringLiteral("ventas_recientes"),
             [](Llamada& l) -> QJsonValue { return ventasParaDevolver(l.env); });
    r.metodo(modeloVenta, QStringLiteral("crear_devolucion_app"), crearDevolucionApp);
}

} // namespace TarinTienda
