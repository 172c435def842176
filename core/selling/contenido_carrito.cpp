/*
 * Works out prices and totals from the cart maps each time they are asked for, with nothing
 * cached.
 */
#include "core/selling/contenido_carrito.h"

double ContenidoCarrito::precioBase(int id) const
{
    if (const auto p = precios.buscar(id)) return *p;
    const auto a = conocidos.constFind(id);
    return a != conocidos.cend() ? a->precio() : 0;
}

double ContenidoCarrito::precioNeto(int id) const
{
    // For example, a base of 200 with a 10 % discount gives 180, and with quantity 2 importe is
    // 360.
    return precioBase(id) * (1 - descuentos.valor(id) / 100);
}

double ContenidoCarrito::importe(int id) const
{
    return precioNeto(id) * items.valor(id);
}

double ContenidoCarrito::total() const
{
    double t = 0;
    for (const auto& [id, cantidad] : items)
        t += precioNeto(id) * cantidad;
    return t;
}

double ContenidoCarrito::piezas() const
{
    double p = 0;
    for (const auto& par : items)
        p += par.second;
    return p;
}
