#include "app/inventory/pantalla_editar_producto.h"

// Provisional: la pantalla llega en su rama.
PantallaEditarProducto::PantallaEditarProducto(OdooPtr odoo, ProductoEdit producto, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _producto(std::move(producto))
{
}
