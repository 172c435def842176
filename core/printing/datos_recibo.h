#pragma once

#include "core/checkout/resultado_venta.h"
#include "core/selling/articulo.h"
#include "core/selling/mapa_carrito.h"

#include <QHash>
#include <QString>

#include <optional>

// Lo que lleva el recibo de una venta terminada: lo arma el cobro y lo leen la vista en pantalla,
// el ticket y la pantalla de venta hecha. No cambia después de armado.
struct DatosRecibo
{
    QString tienda; // nunca vacío
    QString rnc;
    QString direccion;
    QString telefono;
    MapaCarrito items; // en el orden del carrito
    QHash<int, Articulo> articulos;
    MapaCarrito descuentos;
    MapaCarrito precios;
    std::optional<QString> cliente;
    std::optional<double> recibido;
    std::optional<double> vuelto;
    double total = 0; // el del cliente, sin redondear
    QString pago;
    ResultadoVenta venta;

    // Precio fijado, si no el de lista, si no 0.
    double baseUnit(int productoId) const;
    double descDe(int productoId) const;
    // Cantidad × base × (1 − descuento / 100).
    double importe(int productoId) const;
};
