/*
 * Draws the sale screen's icons in code instead of loading images. Each icon is a drawing function
 * called with the logical side length and a color, so every coordinate is a fraction of the side.
 * lienzo renders the drawing at twice the pixels, and icono pairs a normal version in the icon's
 * color with a disabled one in azulPalido.
 */
#include "app/selling/venta_iconos.h"

#include "core/shell/tarin.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr qreal kDensidad = 2.0;

QPixmap lienzo(int lado, const std::function<void(QPainter&, qreal)>& dibujar)
{
    // A side of 24 yields a 48×48 pixmap whose device pixel ratio lays it out as 24×24, so it
    // stays sharp on high-density screens.
    QPixmap pm(QSize(lado, lado) * kDensidad);
    pm.setDevicePixelRatio(kDensidad);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawer gets the logical side, not the pixel size, because the painter already works in
    // logical units on a pixmap with this ratio.
    dibujar(p, lado);
    return pm;
}

QPen trazo(const QColor& c, qreal ancho)
{
    // Round caps and joins soften the ends and corners of every stroke.
    return QPen(c, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QIcon icono(const std::function<void(QPainter&, qreal, const QColor&)>& dibujar, const QColor& color,
            int lado = 24)
{
    QIcon i;
    // The lambdas capture the color by reference, which works because it is used right away,
    // before icono returns.
    i.addPixmap(lienzo(lado, [&](QPainter& p, qreal l) { dibujar(p, l, color); }), QIcon::Normal);
    i.addPixmap(lienzo(lado, [&](QPainter& p, qreal l) { dibujar(p, l, Colores::azulPalido); }), QIcon::Disabled);
    return i;
}

} // namespace

namespace IconosVenta {

QIcon papelera()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            // Stroke width scales with the side: 8% of 24 is about 1.9 logical pixels.
            p.setPen(trazo(c, l * 0.08));
            p.drawLine(QPointF(l * 0.2, l * 0.28), QPointF(l * 0.8, l * 0.28));
            p.drawLine(QPointF(l * 0.4, l * 0.28), QPointF(l * 0.42, l * 0.16));
            p.drawLine(QPointF(l * 0.42, l * 0.16), QPointF(l * 0.58, l * 0.16));
            p.drawLine(QPointF(l * 0.58, l * 0.16), QPointF(l * 0.6, l * 0.28));
            QPainterPath cubo;
            cubo.moveTo(l * 0.27, l * 0.32);
            cubo.lineTo(l * 0.32, l * 0.84);
            cubo.lineTo(l * 0.68, l * 0.84);
            cubo.lineTo(l * 0.73, l * 0.32);
            p.drawPath(cubo);
        },
        Colores::rojo);
}

QIcon persona()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(l / 2, l * 0.33), l * 0.17, l * 0.17);
            // Qt angles are in sixteenths of a degree, so 0 to 180·16 is the upper half of the
            // ellipse, filled to form the shoulders below the head.
            p.drawChord(QRectF(l * 0.18, l * 0.56, l * 0.64, l * 0.6), 0, 180 * 16);
        },
        Colores::navy);
}

QIcon nota()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(trazo(c, l * 0.08));
            p.drawRoundedRect(QRectF(l * 0.22, l * 0.14, l * 0.56, l * 0.72), l * 0.06, l * 0.06);
            for (const qreal y : {0.34, 0.5, 0.66})
                p.drawLine(QPointF(l * 0.34, l * y), QPointF(l * 0.66, l * y));
        },
        Colores::navy);
}

QIcon lector()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(trazo(c, l * 0.08));
            // The uneven gaps between the seven bars give the look of a barcode.
            for (const qreal x : {0.2, 0.32, 0.4, 0.52, 0.6, 0.72, 0.8})
                p.drawLine(QPointF(l * x, l * 0.25), QPointF(l * x, l * 0.75));
        },
        Colores::blanco);
}

QIcon info()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(l * 0.1, l * 0.1, l * 0.8, l * 0.8));
            // The "i" is always drawn in white, so the disabled icon keeps a white mark on its
            // pale circle.
            p.setPen(trazo(Colores::blanco, l * 0.1));
            p.drawLine(QPointF(l / 2, l * 0.45), QPointF(l / 2, l * 0.7));
            p.drawPoint(QPointF(l / 2, l * 0.3));
        },
        Colores::cyan);
}

QIcon devolucion()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(trazo(c, l * 0.09));
            // The arc starts at the top of its rectangle, at 90°, and runs 250° clockwise. The two
            // lines from (0.5, 0.26) put the arrowhead on that starting point.
            p.drawArc(QRectF(l * 0.22, l * 0.26, l * 0.56, l * 0.5), 90 * 16, -250 * 16);
            p.drawLine(QPointF(l * 0.5, l * 0.26), QPointF(l * 0.38, l * 0.16));
            p.drawLine(QPointF(l * 0.5, l * 0.26), QPointF(l * 0.38, l * 0.36));
        },
        Colores::blanco);
}

QIcon inicio()
{
    // Marcado va sobre fondo azul marino: la casa en blanco
    const auto casa = [](QPainter& p, qreal l, const QColor& c) {
        p.setPen(trazo(c, l * 0.09));
        QPainterPath techo;
        techo.moveTo(l * 0.18, l * 0.48);
        techo.lineTo(l * 0.5, l * 0.2);
        techo.lineTo(l * 0.82, l * 0.48);
        p.drawPath(techo);
        p.drawPolyline(QPolygonF({QPointF(l * 0.28, l * 0.42), QPointF(l * 0.28, l * 0.8), QPointF(l * 0.72, l * 0.8),
                                  QPointF(l * 0.72, l * 0.42)}));
    };
    QIcon i = icono(casa, Colores::navy);
    // The extra pixmap serves the On state, used while the button is checked.
    i.addPixmap(lienzo(24, [&](QPainter& p, qreal l) { casa(p, l, Colores::blanco); }), QIcon::Normal, QIcon::On);
    return i;
}

QIcon cerrar()
{
    return icono(
        [](QPainter& p, qreal l, const QColor& c) {
            p.setPen(trazo(c, l * 0.1));
            p.drawLine(QPointF(l * 0.3, l * 0.3), QPointF(l * 0.7, l * 0.7));
            p.drawLine(QPointF(l * 0.7, l * 0.3), QPointF(l * 0.3, l * 0.7));
        },
        Colores::pizarra, 16);
}

QPixmap caja(int lado)
{
    // Returned as a plain pixmap, in navy only and with no disabled version, at whatever side the
    // caller asks for.
    return lienzo(lado, [](QPainter& p, qreal l) {
        p.setPen(trazo(Colores::navy, l * 0.05));
        p.drawRoundedRect(QRectF(l * 0.15, l * 0.45, l * 0.7, l * 0.35), l * 0.05, l * 0.05);
        p.drawRect(QRectF(l * 0.3, l * 0.2, l * 0.4, l * 0.2));
        p.drawLine(QPointF(l * 0.5, l * 0.4), QPointF(l * 0.5, l * 0.45));
    });
}

} // namespace IconosVenta
