/*
 * Helpers for using the UI from the keyboard alone. cadena walks Qt's focus chain from a root and
 * keeps, in Tab order, the descendants that take focus with Tab. The public functions use it to
 * find the first or last focusable widget and to cycle focus inside a root. Flechas uses it to
 * find siblings. A single Flechas, created on first use as a child of the application, filters
 * events for every widget passed to activarConEnter or recorrerConFlechas.
 */
#include "app/ui/teclado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Marks the widgets that opted into arrow moves. activarConEnter installs the same filter without
// this mark, so those widgets react only to Enter.
constexpr const char* kFlechas = "recorreConFlechas";

bool tomaFocoConTab(const QWidget* w)
{
    // A widget with a focus proxy is skipped, because focusing it would send focus to the proxy
    // instead.
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

// Orden de Tab de los enfocables dentro de `raiz` (sin ella misma).
QList<QWidget*> cadena(QWidget* raiz)
{
    QList<QWidget*> l;
    // The walk stops when the chain returns to the root or ends. The contains check keeps a widget
    // from being listed twice.
    for (QWidget* w = raiz->nextInFocusChain(); w && w != raiz; w = w->nextInFocusChain())
        if (raiz->isAncestorOf(w) && tomaFocoConTab(w) && !l.contains(w)) l << w;
    return l;
}

// Un solo filtro para todos: Enter en botones y flechas entre hermanos.
class Flechas : public QObject
{
public:
    using QObject::QObject;

    static Flechas* una()
    {
        // The QPointer goes null if the filter is deleted, so the next call creates a new one
        // instead of returning a dangling pointer.
        static QPointer<Flechas> f;
        if (!f) f = new Flechas(qApp);
        return f;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            // Enter on anything other than an enabled button is passed on unhandled.
            if (!b || !b->isEnabled()) return false;
            b->click();
            return true;
        }
        // Only Up and Down on marked widgets that have a parent go on; all other keys pass
        // through.
        if ((tecla != Qt::Key_Up && tecla != Qt::Key_Down) || !w->property(kFlechas).toBool() || !w->parentWidget())
            return false;
        const QVariant rol = w->property("rol");
        // Siblings are the focusable widgets with the same direct parent and the same "rol", in
        // Tab order. With three such cards under one list, Down on the second focuses the third,
        // and Down on the third changes nothing.
        QList<QWidget*> hermanos;
        for (QWidget* h : cadena(w->parentWidget()))
            if (h->parentWidget() == w->parentWidget() && h->property("rol") == rol) hermanos << h;
        const qsizetype i = hermanos.indexOf(w);
        const qsizetype j = tecla == Qt::Key_Down ? i + 1 : i - 1;
        // En los extremos la flecha no hace nada: el foco no salta fuera de la lista.
        if (i >= 0 && j >= 0 && j < hermanos.size()) hermanos.at(j)->setFocus(Qt::TabFocusReason);
        // Returns true even at either end, so the arrow key is consumed and never reaches the
        // widget's normal key handling.
        return true;
    }
};

} // namespace

namespace Teclado {

bool pulsarEnfocado(QWidget* raiz, const QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // Only the widget that holds focus is considered, and only when it sits inside raiz and is
    // visible and enabled.
    if (!b || !raiz->isAncestorOf(b) || !b->isVisible() || !b->isEnabled()) return false;
    b->click();
    return true;
}

void activarConEnter(QWidget* boton)
{
    boton->installEventFilter(Flechas::una());
}

void recorrerConFlechas(QWidget* elemento)
{
    elemento->setProperty(kFlechas, true);
    elemento->installEventFilter(Flechas::una());
}

QWidget* primeroEnfocable(QWidget* raiz, bool ultimo)
{
    const QList<QWidget*> l = cadena(raiz);
    if (l.isEmpty()) return nullptr;
    return ultimo ? l.constLast() : l.constFirst();
}

bool moverDentro(QWidget* raiz, bool adelante)
{
    const QList<QWidget*> l = cadena(raiz);
    if (l.isEmpty()) return false;
    // When focus is outside the list, i is -1 and the move starts at the first widget (forward) or
    // the last (backward).
    const qsizetype i = l.indexOf(QApplication::focusWidget());
    qsizetype j;
    if (i < 0)
        j = adelante ? 0 : l.size() - 1;
    else
        j = (i + (adelante ? 1 : l.size() - 1)) % l.size();
    l.at(j)->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace Teclado
