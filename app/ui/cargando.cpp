/*
 * Draws a wait indicator: a grey ring with a cyan arc. The arc either turns, driven by a looping
 * 0–360 animation that repaints every frame, or stays fixed at the length set by fijarProgreso.
 * iniciar and detener switch between the two and show or hide the widget. Hide and show events
 * pause and restart the animation, so it runs only while the indicator is visible and active.
 */
#include "app/ui/cargando.h"

#include "core/shell/tarin.h"

#include <QPainter>
#include <QVariantAnimation>

Cargando::Cargando(QWidget* parent, int lado) : QWidget(parent), _lado(lado)
{
    setObjectName(QStringLiteral("cargando"));
    setFixedSize(lado, lado);
    _giro = new QVariantAnimation(this);
    _giro->setStartValue(0.0);
    _giro->setEndValue(360.0);
    _giro->setDuration(900);
    _giro->setLoopCount(-1);
    connect(_giro, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _angulo = v.toReal();
        update();
    });
}

void Cargando::iniciar()
{
    _activo = true;
    show();
    if (_giro->state() != QAbstractAnimation::Running) _giro->start();
}

void Cargando::detener()
{
    _activo = false;
    _giro->stop();
    hide();
}

void Cargando::fijarProgreso(qreal p)
{
    _progreso = qBound(0.0, p, 1.0);
    update();
}

void Cargando::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (_activo && _giro->state() != QAbstractAnimation::Running) _giro->start();
}

void Cargando::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Paused, not stopped; showEvent starts it again only while still active.
    if (_giro->state() == QAbstractAnimation::Running) _giro->pause();
}

void Cargando::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the side, at least 2.5, and the rect is inset by it so the pen
    // stays inside, e.g. side 32 gives 3.2.
    const qreal grosor = qMax(2.5, _lado / 10.0);
    const QRectF r = QRectF(rect()).adjusted(grosor, grosor, -grosor, -grosor);
    p.setPen(QPen(Colores::grisClaro, grosor));
    p.drawEllipse(r);
    p.setPen(QPen(Colores::cyan, grosor, Qt::SolidLine, Qt::RoundCap));
    // Ángulos de QPainter en dieciseisavos de grado, en sentido antihorario.
    if (_activo)
        p.drawArc(r, int((90 - _angulo) * 16), -100 * 16);
    else
        p.drawArc(r, 90 * 16, int(-330 * 16 * _progreso));
}
