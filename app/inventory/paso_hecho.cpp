#include "app/inventory/paso_hecho.h"

// Provisional: las filas de cada producto llegan con su propio trabajo.
PasoHecho::PasoHecho(OdooPtr odoo, ResultadoEntrada resultado, QList<CategoriaOpcion> categorias, double,
                     QString, QString, QWidget* parent)
    : QWidget(parent), _odoo(std::move(odoo)), _resultado(std::move(resultado)), _categorias(std::move(categorias))
{
    _items = _resultado.creados + _resultado.sumados;
}
