#pragma once

#include "core/inventory/producto_edit.h"
#include "core/server/odoo.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// Hoja "Nuevo producto": crea uno rápido (nombre, foto, costo, precio, cantidad, código y, en farmacia,
// vencimiento). Da lo creado; nada si se descarta. Si el producto se creó pero su cantidad no se pudo
// poner, lo dice en rojo y lo da igual.
QCoro::Task<std::optional<ProdNuevo>> abrirFormProducto(QWidget* contexto, OdooPtr odoo);
