/*
 * Appends to the stack a page with a centred Cargando and returns that indicator, so the caller
 * can stop it once loading ends.
 */
#include "app/ui/pagina_espera.h"

#include "app/ui/cargando.h"

#include <QStackedWidget>
#include <QVBoxLayout>

Cargando* agregarPaginaEspera(QStackedWidget* vistas)
{
    auto* espera = new QWidget(vistas);
    auto* caja = new QVBoxLayout(espera);
    auto* cargando = new Cargando(espera);
    caja->addWidget(cargando, 0, Qt::AlignCenter);
    vistas->addWidget(espera);
    return cargando;
}
