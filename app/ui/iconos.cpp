#include "app/ui/iconos.h"

#include "core/shell/tarin.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr qreal kDensidad = 2.0;

QPixmap lienzo(int lado, const std::function<void(QPainter&, qreal)>& dibujar)
{
    QPixmap pm(QSize(lado, lado) * kDensidad);
    pm.setDevicePixelRatio(kDensidad);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    dibujar(p, lado);
    return pm;
}

// Un icono con su versión gris para el estado desactivado.
QIcon conDesactivado(int lado, const std::function<void(QPainter&, qreal, const QColor&)>& dibujar,
                     const QColor& color = Colores::navy)
{
    QIcon icono;
    icono.addPixmap(lienzo(lado, [&](QPainter& p, qreal l) { dibujar(p, l, color); }), QIcon::Normal);
    icono.addPixmap(lienzo(lado, [&](QPainter& p, qreal l) { dibujar(p, l, Colores::grisClaro); }),
                    QIcon::Disabled);
    return icono;
}

QPen trazo(const QColor& c, qreal ancho)
{
    return QPen(c, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace Iconos {

QPixmap error(int lado)
{
    return lienzo(lado, [](QPainter& p, qreal l) {
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::rojo);
        p.drawEllipse(QRectF(0, 0, l, l));
        p.setPen(trazo(Colores::blanco, l * 0.12));
        p.drawLine(QPointF(l / 2, l * 0.27), QPointF(l / 2, l * 0.56));
        p.drawPoint(QPointF(l / 2, l * 0.74));
    });
}

QIcon flecha(bool izquierda)
{
    return conDesactivado(24, [izquierda](QPainter& p, qreal l, const QColor& c) {
        p.setPen(trazo(c, 2.4));
        const qreal x0 = izquierda ? l * 0.62 : l * 0.38;
        const qreal x1 = izquierda ? l * 0.38 : l * 0.62;
        p.drawPolyline(QPolygonF({QPointF(x0, l * 0.25), QPointF(x1, l * 0.5), QPointF(x0, l * 0.75)}));
    });
}

QIcon borrar()
{
    return conDesactivado(28, [](QPainter& p, qreal l, const QColor& c) {
        p.setPen(trazo(c, 2.0));
        QPainterPath forma;
        forma.moveTo(l * 0.08, l * 0.5);
        forma.lineTo(l * 0.32, l * 0.22);
        forma.lineTo(l * 0.92, l * 0.22);
        forma.lineTo(l * 0.92, l * 0.78);
        forma.lineTo(l * 0.32, l * 0.78);
        forma.closeSubpath();
        p.drawPath(forma);
        p.drawLine(QPointF(l * 0.5, l * 0.38), QPointF(l * 0.74, l * 0.62));
        p.drawLine(QPointF(l * 0.74, l * 0.38), QPointF(l * 0.5, l * 0.62));
    });
}

QIcon aceptar()
{
    return conDesactivado(
        28,
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(trazo(c, 2.6));
            p.drawPolyline(QPolygonF(
                {QPointF(l * 0.2, l * 0.52), QPointF(l * 0.42, l * 0.74), QPointF(l * 0.8, l * 0.3)}));
        },
        Colores::blanco);
}

} // namespace Iconos
