#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

// Conciliación bancaria: los movimientos pendientes del mes marcados contra el estado de cuenta.
class PantallaConciliacion : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaConciliacion(OdooPtr odoo, QWidget* parent = nullptr);

private:
    OdooPtr _odoo;
};
