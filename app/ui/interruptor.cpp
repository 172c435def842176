/*
 * Painted on/off switch built on QAbstractButton's checkable state. toggled drives _mover, which
 * animates _posicion between 0 and 1, and paintEvent derives both the track color and the knob
 * position from that one value. A focus ring is drawn only when focus arrived by Tab or Backtab.
 */
#include "app/ui/interruptor.h"

#include "core/shell/tarin.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

Interruptor::Interruptor(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("interruptor"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _animacion = new QVariantAnimation(this);
    _animacion->setDuration(140);
    _animacion->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame stores the value and repaints.
    connect(_animacion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _posicion = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &Interruptor::_mover);
}

void Interruptor::_mover(bool encendido)
{
    const qreal destino = encendido ? 1.0 : 0.0;
    _animacion->stop();
    // A hidden switch jumps straight to the end, so setChecked before showing starts at 1 with no
    // animation.
    if (!isVisible()) {
        _posicion = destino;
        update();
        return;
    }
    // Starting from the current _posicion lets a toggle mid-animation reverse from where the knob
    // is.
    _animacion->setStartValue(_posicion);
    _animacion->setEndValue(destino);
    _animacion->start();
}

void Interruptor::focusInEvent(QFocusEvent* e)
{
    // El anillo de foco solo cuando se llega con el teclado, no tras un toque.
    _focoTeclado = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Interruptor::focusOutEvent(QFocusEvent* e)
{
    _focoTeclado = false;
    QAbstractButton::focusOutEvent(e);
}

void Interruptor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);

    // Track 44x24 at x = 4, centered vertically: in the 40-pixel hint height its top is at 8.
    const QRectF pista(QPointF(4, (height() - 24) / 2.0), QSizeF(44, 24));
    QColor fondo = Colores::azulPalido;
    const QColor encendido = Colores::navy;
    // Mezcla del azul pálido al azul marino mientras corre la perilla.
    fondo.setRgbF(fondo.redF() + (encendido.redF() - fondo.redF()) * _posicion,
                  fondo.greenF() + (encendido.greenF() - fondo.greenF()) * _posicion,
                  fondo.blueF() + (encendido.blueF() - fondo.blueF()) * _posicion);
    if (_focoTeclado && hasFocus()) {
        p.setPen(QPen(Colores::cyan, 2));
        p.setBrush(Qt::NoBrush);
        // Ring 3 pixels outside the track; radius 15 is the track's 12 plus that gap.
        p.drawRoundedRect(pista.adjusted(-3, -3, 3, 3), 15, 15);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(pista, 12, 12);

    const qreal lado = 18;
    // The knob keeps 3 pixels inside each end: with 44 - 18 - 6 = 20 of travel, x is 7 at 0 and 27
    // at 1, leaving its right edge 3 short of the track's 48.
    const qreal x = pista.left() + 3 + (pista.width() - lado - 6) * _posicion;
    p.setBrush(Colores::blanco);
    p.drawEllipse(QRectF(x, pista.center().y() - lado / 2, lado, lado));
}
