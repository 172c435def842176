/*
 * Watches one widget through an event filter. A left press starts a single-shot timer; if the
 * timer fires before release, the long-press signal goes out and the release is swallowed. A right
 * press emits the signal at once, and both the right press and the right release are swallowed.
 */
#include "app/selling/venta_pulsacion.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

// Parented to the watched widget, so the watcher goes away with it.
PulsacionLarga::PulsacionLarga(QWidget* vigilado) : QObject(vigilado), _vigilado(vigilado)
{
    _reloj = new QTimer(this);
    _reloj->setSingleShot(true);
    _reloj->setInterval(kMs);
    connect(_reloj, &QTimer::timeout, this, [this] {
        _hecha = true;
        Q_EMIT larga();
    });
    vigilado->installEventFilter(this);
    // Sin menú contextual propio: el clic derecho ya es la pulsación larga
    vigilado->setContextMenuPolicy(Qt::PreventContextMenu);
}

bool PulsacionLarga::eventFilter(QObject* o, QEvent* e)
{
    if (o != _vigilado) return QObject::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    // A double click also restarts the timer, so holding down the second tap counts too.
    case QEvent::MouseButtonDblClick: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            Q_EMIT larga();
            return true;
        }
        if (m->button() == Qt::LeftButton) {
            _hecha = false;
            _reloj->start();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) return true;
        _reloj->stop();
        if (_hecha) {
            _hecha = false;
            // El botón no llega a emitir clicked
            if (auto* b = qobject_cast<QAbstractButton*>(_vigilado.data())) b->setDown(false);
            return true;
        }
        break;
    }
    // Leaving or hiding the widget cancels a pending long press.
    case QEvent::Leave:
    case QEvent::Hide:
        _reloj->stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}
