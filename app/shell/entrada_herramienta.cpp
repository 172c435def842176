/*
 * Builds a tappable tool card from the shared icon row plus a trailing arrow. Also provides a
 * helper that appends an uppercase section heading to a vertical list.
 */
#include "app/shell/entrada_herramienta.h"

#include "app/shell/fila_funcion.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EntradaHerramienta::EntradaHerramienta(Icono icono, const QString& titulo, const QString& subtitulo,
                                       QWidget* parent)
    : TarjetaTocable(parent)
{
    setMinimumHeight(64);
    QHBoxLayout* fila = filaConIcono(this, icono, titulo, subtitulo);
    fila->setContentsMargins(14, 10, 14, 10);
    auto* flecha = new Etiqueta(this);
    flecha->setPixmap(Iconos::imagen(Icono::siguiente, Colores::pizarra, 20));
    fila->addWidget(flecha);
    // alTocar is read at tap time, so it can be assigned after construction. If it is left empty,
    // a tap does nothing.
    connect(this, &TarjetaTocable::tocada, this, [this] {
        if (alTocar) alTocar();
    });
}

QLabel* seccionHerramientas(QVBoxLayout* caja, const QString& titulo)
{
    auto* l = new Etiqueta(titulo.toUpper(), caja->parentWidget());
    l->setProperty("rol", QStringLiteral("seccion"));
    caja->addSpacing(10);
    caja->addWidget(l);
    return l;
}
