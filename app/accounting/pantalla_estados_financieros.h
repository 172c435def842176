#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

// Estados financieros: resultados, balance y flujo del mes.
class PantallaEstadosFinancieros : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaEstadosFinancieros(OdooPtr odoo, QWidget* parent = nullptr);

private:
    OdooPtr _odoo;
};
