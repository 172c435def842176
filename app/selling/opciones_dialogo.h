#pragma once

#include "core/selling/opciones_producto.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Opciones de venta de un producto en una hoja inferior (a lo sumo el 90 % del alto): clasificación,
// ITBIS, unidad de venta, el precio base si `editarBase`, y los precios por cantidad. Edita una copia;
// da las opciones de "Guardar opciones", o nada si se descarta.
QCoro::Task<std::optional<OpcionesProducto>> mostrarOpcionesProducto(QWidget* contexto,
                                                                     OpcionesProducto opciones,
                                                                     QString titulo, bool editarBase = false);
