/*
 * Keeps the sale's lines in a ContenidoCarrito together with the selected line. Each change emits
 * cambio. Adding a product, removing the selected line, replacing the lines or bringing a line
 * back emits seleccionNueva before that. The descuento and precio maps follow the item order
 * through _fijarEnOrden. Removing a line clears its entries in all three maps.
 */
#include "core/selling/carrito.h"

#include <algorithm>
#include <cmath>

Carrito::Carrito(QObject* parent) : QObject(parent) {}

// Descuentos y precios siguen el orden de las líneas, no el orden en que se tecleó cada uno.
void Carrito::_fijarEnOrden(MapaCarrito& mapa, int id, double v) const
{
    if (mapa.contiene(id)) {
        mapa.fijar(id, v);
        return;
    }
    // Counts the entries whose lines come before this one and inserts at that index. With lines A,
    // B and C where only C has a discount, discounting A puts A at index 0, ahead of C.
    const qsizetype pos = _c.items.posicion(id);
    qsizetype antes = 0;
    for (const auto& par : mapa)
        if (_c.items.posicion(par.first) < pos) ++antes;
    mapa.insertar(antes, id, v);
}

std::optional<Carrito::Linea> Carrito::linea(int id) const
{
    const qsizetype pos = _c.items.posicion(id);
    if (pos < 0) return std::nullopt;
    return Linea{id, _c.items.pares().at(pos).second, _c.descuentos.buscar(id), _c.precios.buscar(id), pos};
}

void Carrito::conocer(const Articulo& a)
{
    _c.conocidos.insert(a.id(), a);
    Q_EMIT cambio();
}

void Carrito::conocer(const QList<Articulo>& lista)
{
    for (const Articulo& a : lista)
        _c.conocidos.insert(a.id(), a);
    Q_EMIT cambio();
}

void Carrito::agregar(int id)
{
    _c.items.fijar(id, _c.items.valor(id) + 1);
    // Selection moves to the added product even when it was already in the cart.
    _seleccionado = id;
    Q_EMIT seleccionNueva();
    Q_EMIT cambio();
}

void Carrito::agregar(const Articulo& a)
{
    _c.conocidos.insert(a.id(), a);
    agregar(a.id());
}

void Carrito::cambiar(int id, double paso)
{
    if (!contiene(id)) return;
    fijarCantidad(id, _c.items.valor(id) + paso);
}

void Carrito::sacar(int id)
{
    if (!contiene(id)) return;
    _c.items.quitar(id);
    _c.descuentos.quitar(id);
    _c.precios.quitar(id);
    if (_seleccionado == id) {
        _seleccionarUltima();
        Q_EMIT seleccionNueva();
    }
    Q_EMIT cambio();
}

void Carrito::seleccionar(int id)
{
    if (!contiene(id)) return;
    _seleccionado = id;
    Q_EMIT seleccionNueva();
    Q_EMIT cambio();
}

void Carrito::vaciar()
{
    _c.items.limpiar();
    _c.descuentos.limpiar();
    _c.precios.limpiar();
    _seleccionado.reset();
    Q_EMIT cambio();
}

void Carrito::fijarCantidad(int id, double cantidad)
{
    if (!contiene(id)) return;
    // Written as !(cantidad > 0) so that NaN, zero and negative values all remove the line.
    if (!(cantidad > 0)) {
        sacar(id);
        return;
    }
    _c.items.fijar(id, cantidad);
    Q_EMIT cambio();
}

void Carrito::fijarDescuento(int id, double porcentaje)
{
    if (!contiene(id)) return;
    // A NaN or non-positive percentage removes the discount, and 150 is stored as 100.
    if (porcentaje > 0)
        _fijarEnOrden(_c.descuentos, id, std::min(porcentaje, 100.0));
    else
        _c.descuentos.quitar(id);
    Q_EMIT cambio();
}

void Carrito::fijarPrecio(int id, double precio)
{
    if (!contiene(id)) return;
    if (precio > 0)
        _fijarEnOrden(_c.precios, id, precio);
    else
        _c.precios.quitar(id);
    Q_EMIT cambio();
}

void Carrito::aplicarDescuentoGlobal(double porcentaje)
{
    // NaN returns early because std::clamp would pass it through and the loop would then clear
    // every discount. Otherwise -5 becomes 0, which clears the discounts, and 120 becomes 100.
    if (std::isnan(porcentaje)) return;
    const double p = std::clamp(porcentaje, 0.0, 100.0);
    for (const int id : _c.items.claves()) {
        if (p > 0)
            _fijarEnOrden(_c.descuentos, id, p);
        else
            _c.descuentos.quitar(id);
    }
    Q_EMIT cambio();
}

void Carrito::reemplazar(const MapaCarrito& items, const MapaCarrito& descuentos, const MapaCarrito& precios)
{
    _c.items = items;
    _c.descuentos = descuentos;
    _c.precios = precios;
    _seleccionarUltima();
    Q_EMIT seleccionNueva();
    Q_EMIT cambio();
}

void Carrito::reponer(const Linea& l)
{
    // A zero, negative or NaN quantity leaves the cart untouched.
    if (!(l.cantidad > 0)) return;
    const bool habiaSalido = !contiene(l.id);
    // A line that had left goes back to its saved index. A line still present keeps its place and
    // only takes the quantity.
    if (habiaSalido)
        _c.items.insertar(l.posicion, l.id, l.cantidad);
    else
        _c.items.fijar(l.id, l.cantidad);
    // Discount and price are restored through _fijarEnOrden so those maps keep line order. A
    // missing saved value removes the current one.
    if (l.descuento)
        _fijarEnOrden(_c.descuentos, l.id, *l.descuento);
    else
        _c.descuentos.quitar(l.id);
    if (l.precio)
        _fijarEnOrden(_c.precios, l.id, *l.precio);
    else
        _c.precios.quitar(l.id);
    // Selection only moves when the line came back, so restoring a line that is still present
    // keeps the current selection.
    if (habiaSalido) {
        _seleccionado = l.id;
        Q_EMIT seleccionNueva();
    }
    Q_EMIT cambio();
}

void Carrito::_seleccionarUltima()
{
    if (_c.items.vacio())
        _seleccionado.reset();
    else
        _seleccionado = _c.items.pares().constLast().first;
}
