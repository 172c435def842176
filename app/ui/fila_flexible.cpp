/*
 * Lays out items left to right and wraps to a new row when the next item would pass the right
 * edge. One routine, _colocar, both measures and places: heightForWidth runs it without moving
 * anything to learn how tall the rows get at a width, and setGeometry runs it again to move each
 * item. sizeHint asks for everything on one row, while minimumSize needs only the widest item.
 */
#include "app/ui/fila_flexible.h"

#include <QWidget>

FilaFlexible::FilaFlexible(QWidget* parent, int espacio) : QLayout(parent), _espacio(espacio)
{
    setContentsMargins(0, 0, 0, 0);
}

FilaFlexible::~FilaFlexible()
{
    // The layout owns its items; emptying through takeAt deletes each QLayoutItem once.
    while (QLayoutItem* e = takeAt(0))
        delete e;
}

void FilaFlexible::addItem(QLayoutItem* item)
{
    _elementos.append(item);
}

QLayoutItem* FilaFlexible::takeAt(int i)
{
    // Out-of-range indexes give null, which is what ends the destructor's loop.
    if (i < 0 || i >= _elementos.size()) return nullptr;
    return _elementos.takeAt(i);
}

int FilaFlexible::heightForWidth(int ancho) const
{
    return _colocar(QRect(0, 0, ancho, 0), false);
}

QSize FilaFlexible::minimumSize() const
{
    QSize s;
    // Only the largest minimum of any single item counts, since wrapping can put each item on its
    // own row.
    for (const QLayoutItem* e : _elementos)
        s = s.expandedTo(e->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FilaFlexible::sizeHint() const
{
    // Todo en una sola fila: es lo que pediría con espacio de sobra.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem* e : _elementos) {
        if (e->isEmpty()) continue;
        ancho += (ancho > 0 ? _espacio : 0) + e->sizeHint().width();
        alto = qMax(alto, e->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom());
}

void FilaFlexible::setGeometry(const QRect& r)
{
    QLayout::setGeometry(r);
    _colocar(r, true);
}

int FilaFlexible::_colocar(const QRect& r, bool aplicar) const
{
    const QRect util = r.marginsRemoved(contentsMargins());
    int x = util.x();
    int y = util.y();
    int altoFila = 0;
    for (QLayoutItem* e : _elementos) {
        if (e->isEmpty()) continue;
        // Clamping to the usable width keeps an item wider than the row from overflowing; it still
        // gets a row to itself.
        const QSize s = e->sizeHint().boundedTo(QSize(util.width(), QWIDGETSIZE_MAX));
        // Wraps only when the row already has an item: with x starting at 0, width 100, x at 70
        // and a 40-wide item, 110 > 100, so it moves down.
        if (x > util.x() && x + s.width() > util.right() + 1) {
            x = util.x();
            y += altoFila + _espacio;
            altoFila = 0;
        }
        if (aplicar) e->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + _espacio;
        altoFila = qMax(altoFila, s.height());
    }
    // Height from r's top: last row's bottom plus the bottom margin; the top margin is already in
    // util.y().
    return y + altoFila - r.y() + contentsMargins().bottom();
}
