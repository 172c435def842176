/*
 * Shows a product photo over a host widget with pinch, wheel, double-tap and drag zoom, first from
 * the cached small image, then from the large one fetched from Odoo. ZoomFoto builds the layer
 * hidden and starts the fetch in its constructor; abrir shows it, and cerrar hides it, emits
 * cerrada and schedules deletion, while the coroutine checks both the QPointer and _cerrada before
 * touching widgets. VistaZoom keeps only a zoom factor relative to the fitted size and an offset
 * from the centre, so swapping the image keeps the framing. mostrarFotoZoom creates and opens it
 * in one call.
 */
#include "app/selling/zoom_foto.h"

#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"
#include "app/ui/cargando.h"
#include "app/ui/iconos.h"
#include "core/selling/cache_fotos.h"
#include "core/server/odoo.h"
#include "core/shell/tarin.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// ---- VistaZoom ----

VistaZoom::VistaZoom(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vistaZoom"));
    // Touch events must be accepted for pinch gestures to be recognised from a touch screen.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setCursor(Qt::OpenHandCursor);
}

void VistaZoom::fijarImagen(const QImage& imagen)
{
    // La grande sustituye a la pequeña sin perder el encuadre: el zoom es relativo al ajuste.
    _imagen = imagen;
    _limitar();
    update();
}

// Fits the image inside the view keeping aspect, multiplies by _zoom and centres it at the view
// centre plus the offset. Example: 1000×500 in a 400×400 view fits to 400×200, and zoom 2 makes it
// 800×400.
QRectF VistaZoom::_destino() const
{
    if (_imagen.isNull()) return {};
    QSizeF t = _imagen.size();
    t.scale(size(), Qt::KeepAspectRatio);
    t *= _zoom;
    const QPointF centro = QRectF(rect()).center() + _desplazamiento;
    return QRectF(centro.x() - t.width() / 2, centro.y() - t.height() / 2, t.width(), t.height());
}

void VistaZoom::_limitar()
{
    _zoom = qBound(1.0, _zoom, kZoomMaximo);
    // La foto no se puede arrastrar fuera de la vista.
    const QRectF d = _destino();
    // The offset may reach half the overflow on each axis; an axis smaller than the view gets
    // limit 0 and stays centred. Example: 800×400 in 400×400 allows x in [−200, 200] and y only 0.
    const qreal mx = qMax(0.0, (d.width() - width()) / 2);
    const qreal my = qMax(0.0, (d.height() - height()) / 2);
    _desplazamiento.setX(qBound(-mx, _desplazamiento.x(), mx));
    _desplazamiento.setY(qBound(-my, _desplazamiento.y(), my));
}

void VistaZoom::ampliar(qreal factor, const QPointF& centro)
{
    const qreal antes = _zoom;
    _zoom = qBound(1.0, _zoom * factor, kZoomMaximo);
    // The ratio uses the clamped zoom, so at the 1 or kZoomMaximo bound it is 1 and the offset
    // does not shift.
    const qreal f = _zoom / antes;
    // El punto bajo los dedos se queda donde está.
    const QPointF c = centro - QRectF(rect()).center();
    // With c the point relative to the centre, c − offset scaled by f keeps that point fixed.
    // Example: offset 0, c = (100, 0), zoom 1→2 gives offset (−100, 0), and the point stays at
    // 100.
    _desplazamiento = c - (c - _desplazamiento) * f;
    _limitar();
    update();
}

bool VistaZoom::event(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* g = static_cast<QGestureEvent*>(e);
        // The pinch is consumed only when the gesture event holds one; since ampliar multiplies,
        // each reported factor is applied on top of the current zoom.
        if (auto* pellizco = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
            if (pellizco->changeFlags() & QPinchGesture::ScaleFactorChanged)
                ampliar(pellizco->scaleFactor(), mapFromGlobal(pellizco->centerPoint()));
            g->accept(pellizco);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto* n = static_cast<QNativeGestureEvent*>(e);
        if (n->gestureType() == Qt::ZoomNativeGesture) {
            // Native zoom values are small deltas around zero, so 1 + value is used as the
            // multiplying factor.
            ampliar(1.0 + n->value(), n->position());
            return true;
        }
    }
    return QWidget::event(e);
}

void VistaZoom::paintEvent(QPaintEvent*)
{
    if (_imagen.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(_destino(), _imagen);
}

void VistaZoom::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        _arrastre = e->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void VistaZoom::mouseMoveEvent(QMouseEvent* e)
{
    if (!_arrastre) return;
    // The offset moves by the mouse delta since the last move and _limitar then clamps it, so at
    // zoom 1 dragging has no visible effect.
    _desplazamiento += e->position() - *_arrastre;
    _arrastre = e->position();
    _limitar();
    update();
}

void VistaZoom::mouseReleaseEvent(QMouseEvent*)
{
    _arrastre.reset();
    setCursor(Qt::OpenHandCursor);
}

void VistaZoom::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Doble toque: de ajustada a 2,5 veces y de vuelta.
    if (_zoom > 1.01) {
        // The 1.01 threshold treats a zoom within rounding of the fitted size as fitted; zoom 1
        // with a zero offset is already within bounds, so no _limitar is needed.
        _zoom = 1;
        _desplazamiento = {};
        update();
    } else {
        ampliar(2.5, e->position());
    }
}

void VistaZoom::wheelEvent(QWheelEvent* e)
{
    // A wheel notch is 120 units and each zooms by 1.2: two notches up give 1.44, one down about
    // 0.83.
    const qreal pasos = e->angleDelta().y() / 120.0;
    if (pasos != 0) ampliar(std::pow(1.2, pasos), e->position());
    e->accept();
}

// ---- ZoomFoto ----

ZoomFoto::ZoomFoto(QWidget* anfitrion, const Articulo& articulo, std::shared_ptr<Odoo> odoo)
    : Capa(anfitrion), _articulo(articulo), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("zoomFoto"));
    setProperty("rol", QStringLiteral("veloZoom"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);

    auto* caja = new QVBoxLayout(this);
    // The 64 px top margin leaves room for the 48 px close button that resizeEvent places at y =
    // 8.
    caja->setContentsMargins(16, 64, 16, 16);
    _vista = new VistaZoom(this);
    caja->addWidget(_vista, 1);
    // Si la pequeña no se deja leer, un indicador de 200 de alto ocupa su lugar.
    _sinFoto = new QWidget(this);
    _sinFoto->setObjectName(QStringLiteral("sinFotoZoom"));
    _sinFoto->setFixedHeight(200);
    auto* cajaSin = new QVBoxLayout(_sinFoto);
    cajaSin->addWidget(new Cargando(_sinFoto, 48), 0, Qt::AlignCenter);
    caja->addWidget(_sinFoto);
    // Small spinner shown under the photo while the large image is awaited; stopped on any answer.
    _pequeno = new Cargando(this, 24);
    _pequeno->setObjectName(QStringLiteral("cargandoGrande"));
    caja->addWidget(_pequeno, 0, Qt::AlignHCenter);

    // The cached small image decides at start whether the zoom view or the 200 px placeholder is
    // visible.
    const QImage pequena = CacheFotos::imagen(_articulo);
    _vista->fijarImagen(pequena);
    _vista->setVisible(!pequena.isNull());
    _sinFoto->setVisible(pequena.isNull());

    _cerrar = new QToolButton(this);
    _cerrar->setObjectName(QStringLiteral("botonCerrarZoom"));
    _cerrar->setProperty("rol", QStringLiteral("cerrarZoom"));
    _cerrar->setIcon(Iconos::de(Icono::cerrar, Colores::blanco));
    _cerrar->setIconSize(QSize(24, 24));
    _cerrar->setToolTip(QStringLiteral("Cerrar"));
    _cerrar->setCursor(Qt::PointingHandCursor);
    connect(_cerrar, &QToolButton::clicked, this, &ZoomFoto::cerrar);
    // The layer starts hidden so abrir can size it before showing; the large-image fetch already
    // starts here.
    hide();
    tarin::lanzar(_cargarGrande());
}

void ZoomFoto::abrir()
{
    _ajustar();
    show();
    raise();
    // Focus is taken so Escape reaches keyPressEvent.
    setFocus(Qt::OtherFocusReason);
}

void ZoomFoto::cerrar()
{
    // Only the first call emits cerrada and schedules deletion; later calls return at once.
    if (_cerrada) return;
    _cerrada = true;
    hide();
    Q_EMIT cerrada();
    deleteLater();
}

void ZoomFoto::resizeEvent(QResizeEvent* e)
{
    Capa::resizeEvent(e);
    _cerrar->setGeometry(width() - 56, 8, 48, 48);
    // Raised so later layout children cannot cover the close button.
    _cerrar->raise();
}

void ZoomFoto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        cerrar();
        return;
    }
    Capa::keyPressEvent(e);
}

QCoro::Task<> ZoomFoto::_cargarGrande()
{
    // The QPointer tells whether this object was deleted during the await, and the shared_ptr copy
    // keeps Odoo alive through it even if this is gone.
    QPointer vivo(this);
    const auto odoo = _odoo;
    const int id = _articulo.id();
    const std::optional<QString> grande = co_await odoo->imagenGrande(id);
    // Cerrada antes de la respuesta: se descarta.
    if (!vivo || _cerrada) co_return;
    _esperando = false;
    _pequeno->detener();
    // Without a usable large image, _sinFoto stays visible only if there was no small one either.
    if (!grande) co_return;
    const QImage img = CacheFotos::decodificar(*grande);
    if (img.isNull()) co_return;
    _conGrande = true;
    _vista->fijarImagen(img);
    _vista->show();
    _sinFoto->hide();
}

ZoomFoto* mostrarFotoZoom(QWidget* anfitrion, const Articulo& articulo, std::shared_ptr<Odoo> odoo)
{
    auto* z = new ZoomFoto(anfitrion, articulo, std::move(odoo));
    z->abrir();
    return z;
}

// Opens the zoom on the first sample product inside a host made for it and returns that host.
TARIN_RECORRIDO("zoom_foto", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionZoomFoto"));
    const Articulo a = Articulo::desde(MuestrasCatalogo::productos().at(0).toObject());
    mostrarFotoZoom(p, a, c.odoo);
    return p;
})
