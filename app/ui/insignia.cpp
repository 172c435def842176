#include "app/ui/insignia.h"
#include "app/ui/etiqueta.h"

#include <QEvent>
#include <QStyle>

Insignia::Insignia(QWidget* parent, int tope, Tipo tipo) : Etiqueta(parent), _tope(tope)
{
    setObjectName(QStringLiteral("insignia"));
    setProperty("rol", QStringLiteral("insignia"));
    setAlignment(Qt::AlignCenter);
    setFixedHeight(20);
    setMinimumWidth(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fijarTipo(tipo);
    _mostrar();
}

void Insignia::fijarConteo(int conteo)
{
    _conteo = conteo;
    _mostrar();
}

void Insignia::fijarTope(int tope)
{
    _tope = tope;
    _mostrar();
}

void Insignia::fijarTipo(Tipo tipo)
{
    setProperty("tipo", tipo == Naranja ? QStringLiteral("naranja") : QStringLiteral("roja"));
    // La hoja de estilo lee la propiedad al pulir el widget.
    style()->unpolish(this);
    style()->polish(this);
}

void Insignia::_mostrar()
{
    setText(_tope > 0 && _conteo > _tope ? QString::number(_tope) + u'+' : QString::number(_conteo));
    // Sin padre, mostrarla abriría una ventana suelta; se decide al entrar en su padre.
    if (parentWidget() || _conteo <= 0) setVisible(_conteo > 0);
}

void Insignia::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::ParentChange) _mostrar();
}
