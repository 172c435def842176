/*
 * Implements the base screen. Closing hands a result to whoever awaits it, through the enclosing
 * navigator or directly when there is none. Destruction abandons a pending result and unregisters
 * the screen from its navigator. Enter goes to the focused button, and Escape goes to this
 * screen's own visible back arrow.
 */
#include "app/shell/pantalla.h"

#include "app/shell/navegador.h"
#include "app/ui/teclado.h"

#include <QKeyEvent>
#include <QToolButton>

Pantalla::Pantalla(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

Pantalla::~Pantalla()
{
    _resultado.abandonar();
    if (auto* nav = navegador()) nav->_olvidar(this);
}

void Pantalla::cerrar(const QVariant& resultado)
{
    if (auto* nav = navegador())
        nav->sacar(this, resultado);
    else {
        _resultado.cumplir(resultado);
        Q_EMIT cerrada(resultado);
    }
}

void Pantalla::volver()
{
    if (puedeVolver()) cerrar();
}

namespace {

// La Pantalla más cercana que contiene a `w`.
const Pantalla* cercana(const QWidget* w)
{
    // The search starts at the parent, so a back arrow inside a screen nested in this one belongs
    // to that inner screen and is skipped here.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* pantalla = qobject_cast<const Pantalla*>(p)) return pantalla;
    return nullptr;
}

} // namespace

Navegador* Pantalla::navegador() const
{
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* n = qobject_cast<Navegador*>(p)) return n;
    return nullptr;
}

void Pantalla::keyPressEvent(QKeyEvent* e)
{
    if (Teclado::pulsarEnfocado(this, e)) return;
    if (e->key() == Qt::Key_Escape) {
        // Solo la flecha propia: sin ella (o sin vuelta atrás) Escape no saca a nadie de la pantalla.
        for (auto* atras : findChildren<QToolButton*>(QStringLiteral("botonAtras")))
            if (atras->isVisible() && atras->isEnabled() && cercana(atras) == this) {
                atras->click();
                return;
            }
    }
    QWidget::keyPressEvent(e);
}
