/*
 * Keeps a button 20 pixels from its parent's bottom-right corner. An event filter on the parent
 * repositions it on every parent resize.
 */
#include "app/ui/boton_flotante.h"

#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QEvent>

BotonFlotante::BotonFlotante(Icono icono, const QString& texto, const QString& nombre, QWidget* padre)
    : QPushButton(Iconos::de(icono, Colores::blanco), texto, padre)
{
    setObjectName(nombre);
    setProperty("rol", QStringLiteral("flotante"));
    setIconSize(QSize(22, 22));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // padre must not be null; it is dereferenced here.
    padre->installEventFilter(this);
    _colocar();
}

bool BotonFlotante::eventFilter(QObject* o, QEvent* e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize) _colocar();
    return QPushButton::eventFilter(o, e);
}

void BotonFlotante::_colocar()
{
    // adjustSize first so the size fits the text and icon, e.g. parent 400×300 and button 120×48
    // give (260, 232).
    adjustSize();
    const QWidget* p = parentWidget();
    move(p->width() - width() - 20, p->height() - height() - 20);
}
