/*
 * A screen holding only the brand mark, centred between two stretches, and registered with
 * TARIN_RECORRIDO as "bienvenida".
 */
#include "app/shell/pantalla_bienvenida.h"

#include "app/shell/recorrido.h"
#include "app/ui/marca.h"

#include <QVBoxLayout>

PantallaBienvenida::PantallaBienvenida(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaBienvenida"));
    auto* caja = new QVBoxLayout(this);
    caja->addStretch();
    caja->addWidget(new Marca(this), 0, Qt::AlignHCenter);
    caja->addStretch();
}

TARIN_RECORRIDO("bienvenida", [](ContextoRecorrido&) { return new PantallaBienvenida; })
