/*
 * Wraps the main window for window-manager tasks. It filters the window's close events so that a
 * prevented close turns into the cierreSolicitado signal, switches frameless and full-screen
 * modes, and clamps a requested geometry to the available area. destruir sets a flag and queues a
 * real close, which the filter then lets through.
 */
#include "app/platform/gestor_ventana.h"

#include <QCloseEvent>

namespace {
// Becomes null by itself when the installed gestor is destroyed, so de() may return null.
QPointer<GestorVentana> gGestor;
}

GestorVentana::GestorVentana(QWidget* ventana, QObject* parent) : QObject(parent), _ventana(ventana)
{
    if (_ventana) _ventana->installEventFilter(this);
}

GestorVentana* GestorVentana::de() { return gGestor; }

void GestorVentana::instalar(GestorVentana* g) { gGestor = g; }

QRect GestorVentana::geometriaInicial(const QRect& pedida, const QRect& disponible)
{
    if (disponible.isEmpty()) return pedida;
    // Example: pedida (1800,100) 400x300 in disponible (0,0) 1920x1040 keeps its size; left is
    // bounded to 1919-400+1 = 1520, top stays 100.
    QRect r(pedida.topLeft(), pedida.size().boundedTo(disponible.size()));
    // El origen dentro del área; si no cabe con él, se corre hacia arriba y a la izquierda
    r.moveLeft(qBound(disponible.left(), r.left(), disponible.right() - r.width() + 1));
    r.moveTop(qBound(disponible.top(), r.top(), disponible.bottom() - r.height() + 1));
    return r;
}

void GestorVentana::ocultarBarraTitulo()
{
    if (!_ventana) return;
    const bool visible = _ventana->isVisible();
    _ventana->setWindowFlag(Qt::FramelessWindowHint, true);
    // Changing window flags hides a shown window, so it is shown again only if it was visible
    // before.
    if (visible) _ventana->show();
}

void GestorVentana::pantallaCompleta(bool si)
{
    _completa = si;
    if (!_ventana) return;
    if (si)
        _ventana->setWindowState(_ventana->windowState() | Qt::WindowFullScreen);
    else
        _ventana->setWindowState(_ventana->windowState() & ~Qt::WindowFullScreen);
}

void GestorVentana::destruir()
{
    if (!_ventana) return;
    _destruyendo = true;
    // En diferido: un close() dentro del manejo de otro cierre se ignoraría.
    QMetaObject::invokeMethod(_ventana, &QWidget::close, Qt::QueuedConnection);
}

bool GestorVentana::eventFilter(QObject* o, QEvent* e)
{
    // Only a close of the watched window while prevented and not being destroyed is swallowed;
    // ignore() keeps it open.
    if (o == _ventana && e->type() == QEvent::Close && _prevenido && !_destruyendo) {
        e->ignore();
        Q_EMIT cierreSolicitado();
        return true;
    }
    return QObject::eventFilter(o, e);
}
