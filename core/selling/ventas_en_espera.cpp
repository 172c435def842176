/*
 * Holds parked sales in memory. retener copies the cart's three maps and the sale data into a new
 * entry, then empties the originals. recuperar swaps a held sale back into the cart, and descartar
 * drops one. Every change emits cambio.
 */
#include "core/selling/ventas_en_espera.h"

#include "core/shell/tarin.h"

QString VentaEnEspera::titulo() const
{
    return Tarin::cant(piezas) + (piezas == 1 ? QStringLiteral(" artículo") : QStringLiteral(" artículos")) +
           QStringLiteral(" · ") + Tarin::pesos(total);
}

QString VentaEnEspera::cliente() const
{
    return datos.partnerNombre.value_or(QStringLiteral("Sin cliente"));
}

bool VentasEnEspera::retener(Carrito& carrito, DatosVenta& datos)
{
    // An empty cart returns false with no signal and no change.
    if (carrito.vacio()) return false;
    VentaEnEspera v;
    v.items = carrito.items();
    v.descuentos = carrito.descuentos();
    v.precios = carrito.precios();
    v.datos = datos;
    v.piezas = carrito.piezas();
    // Pieces and total are snapshots taken now, used later for the title.
    v.total = carrito.total();
    _lista.append(v);
    carrito.vaciar();
    datos.limpiar();
    Q_EMIT cambio();
    return true;
}

bool VentasEnEspera::recuperar(qsizetype i, Carrito& carrito, DatosVenta& datos)
{
    if (i < 0 || i >= _lista.size()) return false;
    // Se toma antes de apartar el carrito actual: ese va al final y no mueve a `i`
    const VentaEnEspera v = _lista.takeAt(i);
    // Does nothing when the current cart is empty, so recovering onto an empty cart adds no entry.
    retener(carrito, datos);
    // The recovered maps overwrite the now-empty cart, and its data replace the cleared sale data.
    carrito.reemplazar(v.items, v.descuentos, v.precios);
    datos = v.datos;
    Q_EMIT cambio();
    return true;
}

void VentasEnEspera::descartar(qsizetype i)
{
    if (i < 0 || i >= _lista.size()) return;
    _lista.removeAt(i);
    Q_EMIT cambio();
}
