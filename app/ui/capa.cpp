/*
 * Makes an overlay that fills its host and follows the host's resizes. It keeps Tab inside the
 * overlay and picks where focus lands when it opens.
 */
#include "app/ui/capa.h"

#include "app/shell/navegador.h"
#include "app/ui/teclado.h"

#include <QApplication>
#include <QEvent>

// The host is chosen in this order: the requested widget, the navigator's current screen, the
// navigator itself, then the active window, which may be null.
QWidget* Capa::anfitrionPorDefecto(QWidget* pedido)
{
    if (pedido) return pedido;
    if (auto* nav = Navegador::kNav()) {
        if (auto* p = nav->actual()) return p;
        return nav;
    }
    return QApplication::activeWindow();
}

Capa::Capa(QWidget* anfitrion) : QWidget(anfitrionPorDefecto(anfitrion))
{
    if (parentWidget()) parentWidget()->installEventFilter(this);
    _ajustar();
}

bool Capa::eventFilter(QObject* o, QEvent* e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize) _ajustar();
    return QWidget::eventFilter(o, e);
}

void Capa::_ajustar()
{
    if (parentWidget()) setGeometry(parentWidget()->rect());
}

bool Capa::focusNextPrevChild(bool siguiente)
{
    return Teclado::moverDentro(this, siguiente);
}

void Capa::_enfocar()
{
    // With a focus proxy, focusing the overlay itself passes focus to the proxy.
    QWidget* primero = focusProxy() ? nullptr : Teclado::primeroEnfocable(this);
    if (primero)
        primero->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}
