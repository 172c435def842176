#include "app/shell/navegador.h"

namespace {
QPointer<Navegador> gNav;
}

Navegador::Navegador(QWidget* parent) : QWidget(parent), _capas(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navegador"));
    _capas->setContentsMargins(0, 0, 0, 0);
    if (!gNav) gNav = this;
}

Navegador::~Navegador()
{
    // Las pantallas mueren después, con los hijos; que no avisen a un navegador a medio destruir.
    // También las ya sacadas de la pila que aún esperan su deleteLater.
    for (Pantalla* p : findChildren<Pantalla*>(Qt::FindDirectChildrenOnly))
        disconnect(p, nullptr, this, nullptr);
}

Navegador* Navegador::kNav() { return gNav; }

Navegador* Navegador::de(QObject* contexto)
{
    for (QObject* o = contexto; o; o = o->parent())
        if (auto* nav = qobject_cast<Navegador*>(o)) return nav;
    return gNav;
}

Pantalla* Navegador::actual() const
{
    for (auto it = _pila.crbegin(); it != _pila.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

QCoro::Task<QVariant> Navegador::empujar(Pantalla* p)
{
    // La espera comparte estado con la pantalla: sigue válida aunque la pantalla se destruya.
    const tarin::Espera<QVariant> espera = p->_resultado;
    mostrar(p);
    const std::optional<QVariant> r = co_await espera;
    co_return r.value_or(QVariant());
}

void Navegador::mostrar(Pantalla* p)
{
    if (Pantalla* tapada = actual(); tapada && tapada->isAncestorOf(QApplication::focusWidget()))
        tapada->_focoAlVolver = QApplication::focusWidget();
    _pila.append(p);
    _capas->addWidget(p);
    _activar();
}

void Navegador::reemplazar(Pantalla* p)
{
    Pantalla* vieja = actual();
    mostrar(p);
    if (vieja) _quitar(vieja, {}, false);
}

void Navegador::reemplazarTodo(Pantalla* p)
{
    const auto viejas = _pila;
    mostrar(p);
    for (const auto& v : viejas)
        if (v) _quitar(v, {}, false);
}

void Navegador::sacar(Pantalla* p, const QVariant& resultado)
{
    if (!_pila.contains(p)) return;
    _quitar(p, resultado, true);
}

void Navegador::_quitar(Pantalla* p, const QVariant& resultado, bool cumplir)
{
    _pila.removeAll(p);
    _capas->removeWidget(p);
    p->hide();
    if (cumplir) {
        p->_resultado.cumplir(resultado);
        Q_EMIT p->cerrada(resultado);
    } else {
        p->_resultado.abandonar();
    }
    p->deleteLater();
    _activar();
}

void Navegador::_olvidar(Pantalla* p)
{
    // Lo llama ~Pantalla: la pantalla aún es una Pantalla, y sus QPointer todavía no son nulos. Si no
    // se quitara aquí, _activar le devolvería el foco a una pantalla a medio destruir.
    _pila.removeIf([p](const QPointer<Pantalla>& x) { return x.isNull() || x.data() == p; });
    _activar();
}

void Navegador::_activar()
{
    Pantalla* a = actual();
    if (a && _capas->currentWidget() != a) _capas->setCurrentWidget(a);
    QWidget* foco = a ? a->_focoAlVolver.data() : nullptr;
    if (a) a->_focoAlVolver.clear();
    if (foco && foco->isVisibleTo(a) && foco->isEnabled())
        foco->setFocus(Qt::OtherFocusReason);
    else if (a && !a->isAncestorOf(QApplication::focusWidget()))
        a->setFocus(Qt::OtherFocusReason);
    Q_EMIT pantallaCambiada(a);
}
