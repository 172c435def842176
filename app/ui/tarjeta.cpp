/*
 * Card frames for the UI. Tarjeta stacks an optional title over a body layout that callers fill.
 * TarjetaTocable acts as a whole-card button: it emits tocada on Enter, Return or Space, or when a
 * left click is released inside it, and it joins Up/Down navigation through Teclado. Both take
 * their look from the style sheet through the "rol" property.
 */
#include "app/ui/tarjeta.h"

#include "app/ui/etiqueta.h"
#include "app/ui/teclado.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

Tarjeta::Tarjeta(const QString& titulo, QWidget* parent) : QFrame(parent)
{
    setProperty("rol", QStringLiteral("tarjeta"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(16, 14, 16, 16);
    caja->setSpacing(10);
    _titulo = new Etiqueta(this);
    _titulo->setObjectName(QStringLiteral("tituloTarjeta"));
    _titulo->setProperty("rol", QStringLiteral("tituloTarjeta"));
    _titulo->setWordWrap(true);
    caja->addWidget(_titulo);
    // The body is a nested layout, so callers' widgets always come after the title and use spacing
    // 8 instead of the outer 10.
    _cuerpo = new QVBoxLayout;
    _cuerpo->setSpacing(8);
    caja->addLayout(_cuerpo);
    fijarTitulo(titulo);
}

void Tarjeta::fijarTitulo(const QString& titulo)
{
    _titulo->setText(titulo);
    // An empty title hides the label, so no blank row or extra spacing sits above the body.
    _titulo->setVisible(!titulo.isEmpty());
}

QString Tarjeta::titulo() const
{
    return _titulo->text();
}

TarjetaTocable::TarjetaTocable(QWidget* parent) : QFrame(parent)
{
    setProperty("rol", QStringLiteral("tarjeta"));
    setProperty("tocable", true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Lets Up and Down move focus between sibling cards that share the "tarjeta" role.
    Teclado::recorrerConFlechas(this);
}

void TarjetaTocable::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        Q_EMIT tocada();
        return;
    }
    QFrame::keyPressEvent(e);
}

void TarjetaTocable::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the card does nothing, which lets a press be cancelled by dragging away,
    // as with a push button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocada();
}
