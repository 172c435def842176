/*
 * Tracks whether a watched widget is wide by filtering its resize events; the starting state comes
 * from its width at construction, and formaCambiada fires only when a resize crosses the 900 px
 * threshold.
 */
#include "app/ui/adaptable.h"

#include <QEvent>
#include <QWidget>

Adaptable::Adaptable(QWidget* vigilado)
    : QObject(vigilado), _vigilado(vigilado), _ancha(vigilado && esAncha(vigilado->width()))
{
    if (vigilado) vigilado->installEventFilter(this);
}

bool Adaptable::eventFilter(QObject* o, QEvent* e)
{
    if (o == _vigilado && e->type() == QEvent::Resize) {
        const bool ancha = esAncha(_vigilado->width());
        if (ancha != _ancha) {
            _ancha = ancha;
            Q_EMIT formaCambiada(ancha);
        }
    }
    return QObject::eventFilter(o, e);
}
