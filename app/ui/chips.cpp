/*
 * Builds a wrapping row of checkable chip buttons in a button group that is exclusive only in
 * single mode. A chip's index is both its group id and its list position, and its value is kept as
 * a property. Clicks go through _tocado, which always reports the tapped index. It reports the
 * selection only when that differs from the last one recorded; fijarSeleccion updates that record
 * without signalling.
 */
#include "app/ui/chips.h"

#include "app/ui/fila_flexible.h"

#include <QButtonGroup>
#include <QPushButton>

Chips::Chips(Modo modo, QWidget* parent) : QWidget(parent), _modo(modo)
{
    setObjectName(QStringLiteral("chips"));
    _fila = new FilaFlexible(this, 8);
    _grupo = new QButtonGroup(this);
    _grupo->setExclusive(modo == Unica);
    connect(_grupo, &QButtonGroup::buttonClicked, this, &Chips::_tocado);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int Chips::agregar(const QString& texto, const QVariant& valor)
{
    const int i = int(_chips.size());
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QStringLiteral("chip%1").arg(i));
    b->setProperty("rol", QStringLiteral("chip"));
    b->setProperty("valor", valor);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    // El foco llega con Tab; un toque no deja el recuadro de foco puesto.
    b->setFocusPolicy(Qt::TabFocus);
    _grupo->addButton(b, i);
    _fila->addWidget(b);
    _chips.append(b);
    return i;
}

QList<int> Chips::seleccion() const
{
    QList<int> r;
    for (int i = 0; i < _chips.size(); ++i)
        if (_chips.at(i)->isChecked()) r.append(i);
    return r;
}

int Chips::elegido() const
{
    const QList<int> s = seleccion();
    return s.isEmpty() ? -1 : s.first();
}

QVariant Chips::valor(int i) const
{
    auto* b = chip(i);
    return b ? b->property("valor") : QVariant();
}

void Chips::fijarSeleccion(const QList<int>& indices)
{
    // Un grupo exclusivo no deja desmarcar el elegido; se suelta un momento.
    _grupo->setExclusive(false);
    for (int i = 0; i < _chips.size(); ++i)
        _chips.at(i)->setChecked(indices.contains(i) && (_modo == Multiple || i == indices.first()));
    _grupo->setExclusive(_modo == Unica);
    _anterior = seleccion();
}

void Chips::_tocado(QAbstractButton* b)
{
    Q_EMIT tocado(_grupo->id(b));
    const QList<int> ahora = seleccion();
    // In single mode, tapping the chosen chip leaves the selection unchanged, so only tocado
    // fires.
    if (ahora == _anterior) return;
    _anterior = ahora;
    Q_EMIT seleccionCambiada(ahora);
}
