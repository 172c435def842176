#include "app/accounting/pantalla_estados_financieros.h"

#include "app/ui/barra_app.h"

#include <QVBoxLayout>

// Provisional: la pantalla llega con su propio trabajo.
PantallaEstadosFinancieros::PantallaEstadosFinancieros(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Estados financieros"), this));
    caja->addStretch();
}
