/*
 * Builds a placeholder screen: an optional app bar carrying the title, then the title and a fixed
 * secondary line centered between two stretches, so both sit in the middle of the free height.
 */
#include "app/shell/pantalla_proximamente.h"

#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"

#include <QLabel>
#include <QVBoxLayout>

PantallaProximamente::PantallaProximamente(const QString& titulo, bool conBarra, QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaProximamente"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    // Without the bar the screen shows only the centered texts, with no bar to go back from.
    if (conBarra) caja->addWidget(new BarraApp(titulo, this));
    caja->addStretch();
    auto* t = new Etiqueta(titulo, this);
    t->setObjectName(QStringLiteral("tituloProximamente"));
    t->setProperty("rol", QStringLiteral("titulo"));
    t->setAlignment(Qt::AlignCenter);
    caja->addWidget(t);
    auto* d = new Etiqueta(QStringLiteral("Disponible pronto en Tarín."), this);
    d->setProperty("rol", QStringLiteral("secundario"));
    d->setAlignment(Qt::AlignCenter);
    caja->addWidget(d);
    caja->addStretch();
}

// The tour builds it with the bar shown, since `conBarra` defaults to true.
TARIN_RECORRIDO("proximamente", [](ContextoRecorrido&) { return new PantallaProximamente(QStringLiteral("Contabilidad")); })
