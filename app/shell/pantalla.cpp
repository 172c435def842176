#include "app/shell/pantalla.h"

#include "app/shell/navegador.h"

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

Navegador* Pantalla::navegador() const
{
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* n = qobject_cast<Navegador*>(p)) return n;
    return nullptr;
}
