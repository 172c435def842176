#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/producto_edit.h"
#include "core/server/odoo.h"

// "Editar producto": nombre, foto, costo, precio, categoría, vencimiento (farmacia), existencia, código,
// opciones y archivar. Se cierra con true tras guardar o eliminar; sin resultado al volver.
class PantallaEditarProducto : public Pantalla
{
    Q_OBJECT
public:
    PantallaEditarProducto(OdooPtr odoo, ProductoEdit producto, QWidget* parent = nullptr);

private:
    OdooPtr _odoo;
    ProductoEdit _producto;
};
