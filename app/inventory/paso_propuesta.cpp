#include "app/inventory/paso_propuesta.h"

// Provisional: las tarjetas, el pago y aplicar llegan con su propio trabajo.
PasoPropuesta::PasoPropuesta(OdooPtr odoo, FacturaEnCurso factura, PropuestaEntrada propuesta, QWidget* parent)
    : QWidget(parent), _odoo(std::move(odoo)), _factura(std::move(factura)), _propuesta(std::move(propuesta))
{
    for (const auto& l : _propuesta.lineas)
        _decisiones.append(_Decision::desde(l));
}
