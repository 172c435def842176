#include "app/selling/foto_producto.h"

#include "core/selling/articulo.h"
#include "core/selling/cache_fotos.h"
#include "core/shell/tarin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

FotoProducto::FotoProducto(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fotoProducto"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FotoProducto::fijarArticulo(const Articulo& articulo)
{
    fijarImagen(CacheFotos::imagen(articulo));
}

void FotoProducto::fijarImagen(const QImage& imagen)
{
    _imagen = imagen;
    update();
}

void FotoProducto::fijarMarcaZoom(bool si)
{
    _marcaZoom = si;
    setCursor(si ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void FotoProducto::pintarNeutro(QPainter& p, const QRectF& r)
{
    const qreal l = qMin(r.width(), r.height()) * 0.5;
    const QRectF c(r.center().x() - l / 2, r.center().y() - l / 2, l, l);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(Colores::azulPalido, qMax<qreal>(1.5, l * 0.06), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Caja vista de frente con su tapa.
    QPainterPath caja;
    caja.moveTo(c.left(), c.top() + l * 0.3);
    caja.lineTo(c.center().x(), c.top() + l * 0.1);
    caja.lineTo(c.right(), c.top() + l * 0.3);
    caja.lineTo(c.right(), c.bottom() - l * 0.12);
    caja.lineTo(c.center().x(), c.bottom() + l * 0.08);
    caja.lineTo(c.left(), c.bottom() - l * 0.12);
    caja.closeSubpath();
    p.drawPath(caja);
    p.drawLine(QPointF(c.left(), c.top() + l * 0.3), QPointF(c.center().x(), c.top() + l * 0.5));
    p.drawLine(QPointF(c.right(), c.top() + l * 0.3), QPointF(c.center().x(), c.top() + l * 0.5));
    p.drawLine(QPointF(c.center().x(), c.top() + l * 0.5), QPointF(c.center().x(), c.bottom() + l * 0.08));
    p.restore();
}

void FotoProducto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    QRectF destino = r;
    if (_imagen.isNull()) {
        pintarNeutro(p, r);
    } else {
        QSizeF t = _imagen.size();
        t.scale(r.size(), Qt::KeepAspectRatio);
        destino =
            QRectF(r.center().x() - t.width() / 2, r.center().y() - t.height() / 2, t.width(), t.height());
        p.drawImage(destino, _imagen);
    }
    if (_marcaZoom) {
        // Lupa en un círculo sobre la esquina inferior derecha de la foto.
        const qreal d = 28;
        const QRectF circulo(destino.right() - d - 4, destino.bottom() - d - 4, d, d);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::navy);
        p.drawEllipse(circulo);
        p.setPen(QPen(Colores::blanco, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QPointF c = circulo.center() - QPointF(2, 2);
        p.drawEllipse(c, 6, 6);
        p.drawLine(c + QPointF(4.5, 4.5), c + QPointF(9, 9));
    }
}

void FotoProducto::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocada();
    QWidget::mouseReleaseEvent(e);
}
