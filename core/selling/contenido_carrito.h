#pragma once

#include "core/selling/articulo.h"
#include "core/selling/mapa_carrito.h"

#include <QHash>

// Lo que lleva un carrito: cantidades, descuentos (%) y precios fijados, con los productos de donde salen
// nombres y precios de lista. Es un valor: una copia es independiente (cobro y ventas en espera).
// El dinero queda en reales; se redondea solo al mostrarlo.
struct ContenidoCarrito
{
    // Precio con ITBIS = precio sin ITBIS × 1.18.
    static constexpr double kFactorItbis = 1.18;

    MapaCarrito items;
    MapaCarrito descuentos;
    MapaCarrito precios;
    QHash<int, Articulo> conocidos;

    // Precio fijado, si no el de lista, si no 0.
    double precioBase(int id) const;
    // Base menos el descuento de la línea.
    double precioNeto(int id) const;
    double importe(int id) const;
    // Suma de los importes en el orden de las líneas, sin redondear.
    double total() const;
    // El ITBIS que ya va dentro del total (precios con 18 % incluido).
    double itbis() const { return itbisDe(total()); }
    // Suma de cantidades (una línea pesada cuenta sus kilos).
    double piezas() const;

    static double itbisDe(double total) { return total - total / kFactorItbis; }
};
