/*
 * Parses recent sales from server JSON and tracks how much of each product is being returned,
 * capped by what the sale sold of it. porLinea spreads the per-product quantities over the sale's
 * lines. total and lineasImpresas both price that split with each line's own net unit price.
 * filtrarVentas narrows a list of sales by a search text.
 */
#include "core/selling/devolucion.h"

#include "core/selling/lectura_odoo.h"
#include "core/server/errores.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

VentaRef VentaRef::desde(const QJsonValue& v)
{
    // A value that is not an object fails the whole parse with RespuestaInvalida instead of being
    // skipped.
    if (!v.isObject()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("venta reciente sin forma"));
    const QJsonObject m = v.toObject();
    VentaRef r;
    r.name = LecturaOdoo::soloTexto(m, QStringLiteral("name"));
    r.fecha = LecturaOdoo::soloTexto(m, QStringLiteral("fecha"));
    r.total = LecturaOdoo::numero(m, QStringLiteral("total"));
    r.cliente = LecturaOdoo::soloTexto(m, QStringLiteral("cliente"));
    const QJsonValue lineas = m.value(QStringLiteral("lineas"));
    // A missing lineas value, or one that is not an array, yields no lines; only an element that
    // is not an object throws.
    for (const QJsonValue& l : lineas.toArray()) {
        if (!l.isObject())
            throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("línea de venta sin forma"));
        const QJsonObject o = l.toObject();
        LineaVenta lv;
        lv.productId = int(LecturaOdoo::numero(o, QStringLiteral("product_id")));
        lv.nombre = LecturaOdoo::soloTexto(o, QStringLiteral("nombre"));
        lv.qty = LecturaOdoo::numero(o, QStringLiteral("qty"));
        lv.precio = LecturaOdoo::numero(o, QStringLiteral("price_unit"));
        lv.descuento = LecturaOdoo::numero(o, QStringLiteral("discount"));
        r.lineas.append(lv);
    }
    return r;
}

double Devolucion::vendido(int productoId) const
{
    double n = 0;
    for (const LineaVenta& l : _venta.lineas)
        if (l.productId == productoId) n += l.qty;
    return n;
}

void Devolucion::sumar(int productoId)
{
    if (!puedeSumar(productoId)) return;
    // Un producto pesado (1.5 kg) llega hasta lo vendido, no más allá.
    _cantidades.fijar(productoId, std::min(cantidad(productoId) + 1, vendido(productoId)));
}

void Devolucion::restar(int productoId)
{
    if (!puedeRestar(productoId)) return;
    // For example, 0.5 kg returned minus one gives -0.5, so the product leaves the map instead of
    // keeping a negative amount.
    const double n = cantidad(productoId) - 1;
    if (n <= 0)
        _cantidades.quitar(productoId);
    else
        _cantidades.fijar(productoId, n);
}

int Devolucion::piezas() const
{
    double n = 0;
    for (const auto& [id, c] : _cantidades) n += c;
    // Weighed quantities are summed first and then rounded half away from zero, so 1.5 plus 1
    // gives 3.
    return int(std::lround(n));
}

QList<double> Devolucion::porLinea() const
{
    // La cantidad de un producto se reparte entre sus líneas en el orden de la venta, sin pasar de lo
    // vendido en cada una (como lo reparte el servidor): contarla entera en cada línea cobraría dos veces.
    MapaCarrito falta = _cantidades;
    QList<double> r;
    r.reserve(_venta.lineas.size());
    // For example, product 5 sold in lines of 2 and 3 with 4 returned gives 2 to the first line
    // and 2 to the second. A line with a negative quantity takes nothing.
    for (const LineaVenta& l : _venta.lineas) {
        const double queda = falta.valor(l.productId);
        const double aqui = std::min(queda, std::max(l.qty, 0.0));
        r.append(aqui);
        if (aqui > 0) falta.fijar(l.productId, queda - aqui);
    }
    return r;
}

double Devolucion::total() const
{
    const QList<double> c = porLinea();
    double t = 0;
    // Each line is priced at its own net unit, so a product sold at two prices is refunded at
    // each: 2 at 90 plus 2 at 100 gives 380.
    for (qsizetype i = 0; i < c.size(); ++i) t += _venta.lineas.at(i).netoUnitario() * c.at(i);
    return t;
}

QList<LineaDevuelta> Devolucion::lineasImpresas() const
{
    const QList<double> c = porLinea();
    QList<LineaDevuelta> r;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const LineaVenta& l = _venta.lineas.at(i);
        // Lines with nothing returned are left off the receipt.
        if (c.at(i) > 0) r.append({l.nombre, c.at(i), l.netoUnitario() * c.at(i)});
    }
    return r;
}

QList<VentaRef> filtrarVentas(const QList<VentaRef>& ventas, const QString& texto)
{
    const QString t = texto.trimmed().toLower();
    if (t.isEmpty()) return ventas;
    QList<VentaRef> r;
    for (const VentaRef& v : ventas)
        if (v.name.toLower().contains(t) || v.cliente.toLower().contains(t)) r.append(v);
    return r;
}
