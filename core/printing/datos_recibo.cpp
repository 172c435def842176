/*
 * Computes per-product prices for a receipt from its maps of quantities, discounts and fixed
 * prices.
 */
#include "core/printing/datos_recibo.h"

double DatosRecibo::baseUnit(int productoId) const
{
    if (const auto fijo = precios.buscar(productoId)) return *fijo;
    const auto a = articulos.constFind(productoId);
    return a != articulos.cend() ? a->precio() : 0;
}

double DatosRecibo::descDe(int productoId) const
{
    return descuentos.valor(productoId);
}

double DatosRecibo::importe(int productoId) const
{
    // The discount is a percentage: quantity 2, base 100 and discount 10 give 2 × 100 × 0.9 = 180.
    return items.valor(productoId) * baseUnit(productoId) * (1 - descDe(productoId) / 100);
}
