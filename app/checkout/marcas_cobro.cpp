/*
 * Draws the icons for a finished sale as vector shapes on square, transparent pixmaps. Each public
 * function passes a drawing lambda to lienzo. lienzo sizes the pixmap to the screen's device pixel
 * ratio and maps a 0 to 100 coordinate space onto it. Each shape is therefore written once in
 * those units and drawn sharp at any side length the caller asks for.
 */
#include "app/checkout/marcas_cobro.h"

#include "core/shell/tarin.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Lienzo transparente a la densidad de la pantalla, con coordenadas de 0 a 100.
template <typename Dibujo> QPixmap lienzo(int lado, Dibujo dibujar)
{
    // Falls back to a ratio of 1 when no QGuiApplication exists yet, so drawing still works
    // without a screen.
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The backing store is in physical pixels while the pixmap reports logical size: lado 64 on a
    // 2x screen gives 128x128 pixels shown as 64x64.
    QPixmap p(QSize(lado, lado) * dpr);
    p.setDevicePixelRatio(dpr);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Maps 100 drawing units onto lado logical pixels. With lado 50, a point at (50, 50) lands at
    // the center, (25, 25).
    g.scale(lado / 100.0, lado / 100.0);
    dibujar(g);
    return p;
}

QPen trazo(const QColor& c, qreal ancho)
{
    return QPen(c, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace MarcasCobro {

QPixmap hecho(int lado)
{
    return lienzo(lado, [](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(Colores::verde);
        g.drawEllipse(QRectF(4, 4, 92, 92));
        g.setPen(trazo(Colores::blanco, 9));
        g.setBrush(Qt::NoBrush);
        g.drawPolyline(QPolygonF({QPointF(29, 52), QPointF(44, 67), QPointF(72, 37)}));
    });
}

QPixmap sinConexion(int lado)
{
    return lienzo(lado, [](QPainter& g) {
        QPainterPath nube;
        // Winding fill plus simplified() merges the overlapping ellipses and the rectangle into
        // one outline, so the overlaps are filled once without seams.
        nube.setFillRule(Qt::WindingFill);
        nube.addEllipse(QRectF(14, 42, 30, 30));
        nube.addEllipse(QRectF(30, 26, 40, 40));
        nube.addEllipse(QRectF(56, 42, 30, 30));
        nube.addRoundedRect(QRectF(28, 52, 44, 20), 6, 6);
        g.setPen(Qt::NoPen);
        g.setBrush(Colores::naranja);
        g.drawPath(nube.simplified());
        // A wide white stroke is drawn first and a narrower orange one on top. This gives the
        // slash a white border that separates it from the cloud.
        g.setPen(trazo(Colores::blanco, 12));
        g.drawLine(QPointF(18, 18), QPointF(84, 84));
        g.setPen(trazo(Colores::naranja, 6));
        g.drawLine(QPointF(18, 18), QPointF(84, 84));
    });
}

QPixmap verificado(int lado)
{
    return lienzo(lado, [](QPainter& g) {
        QPolygonF sello;
        // There are 16 vertices 22.5 degrees apart, alternating radius 47 and 40. That yields an
        // eight-pointed serrated seal centered at (50, 50).
        for (int i = 0; i < 16; ++i) {
            const qreal r = i % 2 ? 40 : 47;
            const qreal a = i * M_PI / 8;
            sello << QPointF(50 + r * std::cos(a), 50 + r * std::sin(a));
        }
        g.setPen(Qt::NoPen);
        g.setBrush(Colores::verde);
        g.drawPolygon(sello);
        g.setPen(trazo(Colores::blanco, 9));
        g.drawPolyline(QPolygonF({QPointF(31, 52), QPointF(45, 65), QPointF(70, 38)}));
    });
}

QPixmap recibo(int lado)
{
    return lienzo(lado, [](QPainter& g) {
        // The bottom edge zigzags between y 85 and 92 to look like a torn receipt.
        QPolygonF hoja({QPointF(22, 8), QPointF(78, 8), QPointF(78, 92), QPointF(69, 85), QPointF(60, 92),
                        QPointF(50, 85), QPointF(40, 92), QPointF(31, 85), QPointF(22, 92)});
        g.setPen(trazo(Colores::pizarra, 6));
        g.setBrush(Qt::NoBrush);
        g.drawPolygon(hoja);
        for (qreal y : {30.0, 46.0, 62.0})
            g.drawLine(QPointF(34, y), QPointF(66, y));
    });
}

} // namespace MarcasCobro
