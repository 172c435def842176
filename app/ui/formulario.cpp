/*
 * Builds form screens: columnaCentrada wraps a screen in a frameless scroll area holding one
 * column capped at a maximum width and returns that column's box, and campo stacks a label over a
 * line edit in such a box and returns the field.
 */
#include "app/ui/formulario.h"
#include "app/ui/etiqueta.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace Formulario {

QLineEdit* campo(QBoxLayout* caja, const QString& etiqueta, const QString& pista, const QString& nombreObjeto)
{
    auto* padre = caja->parentWidget();
    auto* e = new Etiqueta(etiqueta, padre);
    e->setProperty("rol", QStringLiteral("etiquetaCampo"));
    auto* c = new QLineEdit(padre);
    c->setObjectName(nombreObjeto);
    c->setPlaceholderText(pista);
    c->setMinimumHeight(48);
    // Buddy lets the label's shortcut move focus to the field.
    e->setBuddy(c);
    caja->addWidget(e);
    caja->addWidget(c);
    return c;
}

QVBoxLayout* columnaCentrada(QWidget* pantalla, int anchoMaximo, QScrollArea** area)
{
    auto* fuera = new QVBoxLayout(pantalla);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pantalla);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No es una parada de Tab (no tiene marca de foco): se desplaza sola hasta el campo enfocado.
    scroll->setFocusPolicy(Qt::NoFocus);
    fuera->addWidget(scroll);
    auto* lienzo = new QWidget;
    scroll->setWidget(lienzo);
    auto* fila = new QHBoxLayout(lienzo);
    fila->setContentsMargins(20, 24, 20, 24);
    auto* columna = new QWidget(lienzo);
    columna->setMaximumWidth(anchoMaximo);
    columna->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Zero-stretch spacers on both sides of a stretch-1 column: once the column reaches
    // anchoMaximo the spare width is split between the spacers, which centers it.
    fila->addStretch(0);
    fila->addWidget(columna, 1);
    fila->addStretch(0);
    auto* caja = new QVBoxLayout(columna);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(10);
    // Optional out parameter, for callers that need the scroll area itself.
    if (area) *area = scroll;
    return caja;
}

} // namespace Formulario
