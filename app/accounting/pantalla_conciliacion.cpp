#include "app/accounting/pantalla_conciliacion.h"

#include "app/ui/barra_app.h"

#include <QVBoxLayout>

// Provisional: la pantalla llega con su propio trabajo.
PantallaConciliacion::PantallaConciliacion(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Conciliación bancaria"), this));
    caja->addStretch();
}
