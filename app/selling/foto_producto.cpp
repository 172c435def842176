/*
 * Paints a product image scaled to fit the widget without distortion, or a neutral box icon when
 * there is no image, with an optional magnifier badge on top. It emits tocada on a left-button
 * release inside its rect. fijarArticulo takes its image from CacheFotos, and every setter asks
 * for a repaint.
 */
#include "app/selling/foto_producto.h"

#include "app/ui/iconos.h"
#include "core/selling/articulo.h"
#include "core/selling/cache_fotos.h"
#include "core/shell/tarin.h"

#include <QMouseEvent>
#include <QPainter>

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
    // The icon is half the shorter side and centred. A 200×100 rect at the origin gets a 50 px
    // icon drawn at (75,25). A rect with no area draws nothing.
    const int l = qRound(qMin(r.width(), r.height()) * 0.5);
    if (l <= 0) return;
    const QRectF c(r.center().x() - l / 2.0, r.center().y() - l / 2.0, l, l);
    p.drawPixmap(c.topLeft(), Iconos::imagen(Icono::caja, Colores::azulPalido, l));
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
        // KeepAspectRatio fits the image inside the rect: a 400×200 image in a 300×300 widget
        // becomes 300×150, centred and drawn from y 75.
        t.scale(r.size(), Qt::KeepAspectRatio);
        destino =
            QRectF(r.center().x() - t.width() / 2, r.center().y() - t.height() / 2, t.width(), t.height());
        p.drawImage(destino, _imagen);
    }
    if (_marcaZoom) {
        // Lupa en un círculo sobre la esquina inferior derecha de la foto.
        const qreal d = 28;
        constexpr int kLupa = 18;
        // The badge is anchored to destino, the area the image was drawn in, so it sits 4 px
        // inside the photo's own corner. With no image, destino is the whole widget.
        const QRectF circulo(destino.right() - d - 4, destino.bottom() - d - 4, d, d);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::navy);
        p.drawEllipse(circulo);
        p.drawPixmap(circulo.center() - QPointF(kLupa, kLupa) / 2,
                     Iconos::imagen(Icono::zoom, Colores::blanco, kLupa));
    }
}

void FotoProducto::mouseReleaseEvent(QMouseEvent* e)
{
    // The release must fall inside the rect, so dragging off the photo before letting go does not
    // count as a tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocada();
    QWidget::mouseReleaseEvent(e);
}
