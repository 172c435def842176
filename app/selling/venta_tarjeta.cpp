/*
 * Draws one product tile by hand and turns taps and long presses into agregar and quitar signals
 * carrying the tile's article. fijarArticulo, fijarCantidad and fijarEstrecha store state and
 * schedule a repaint; resizeEvent and fijarArticulo recompute the two derived pieces, the scaled
 * photo and the name split into two lines, which paintEvent only reads. The scaled photo is
 * remembered by product id, image data and device-pixel size, so a repeated resize or the same
 * article does no rescale. A present quantity marks the tile as in the cart with a thicker cyan
 * border and a count pill.
 */
#include "app/selling/venta_tarjeta.h"

#include "app/selling/foto_producto.h"
#include "app/selling/venta_pulsacion.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/selling/cache_fotos.h"
#include "core/shell/tarin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace {
// Corner radius of the outline and inner margin on every side; photo, name and price all start
// kMargen in from the edge.
constexpr int kRadio = 12;
constexpr int kMargen = 6;
constexpr int kLado = 40; // botón de información: blanco táctil

// Fonts are built once on first use and shared by every tile and paint; only the font part of the
// style is kept, and paintEvent sets the pen colour itself.
const QFont& fuenteNombre()
{
    static const QFont f = Tarin::cuerpo(12, Colores::navy, 500).fuente;
    return f;
}
const QFont& fuentePrecio()
{
    static const QFont f = Tarin::titulo(14, Colores::navy, 600).fuente;
    return f;
}
const QFont& fuentePequena()
{
    static const QFont f = Tarin::cuerpo(11, Colores::rojo, 600).fuente;
    return f;
}
} // namespace

TarjetaProducto::TarjetaProducto(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    _info = new QToolButton(this);
    _info->setObjectName(QStringLiteral("botonInfo"));
    _info->setProperty("rol", QStringLiteral("infoTarjeta"));
    _info->setIcon(Iconos::de(Icono::info, Colores::cyan));
    _info->setIconSize(QSize(20, 20));
    _info->setToolTip(QStringLiteral("Ver información"));
    _info->setFocusPolicy(Qt::NoFocus);
    _info->setAutoRaise(true);
    _info->setFixedSize(kLado, kLado);
    connect(_info, &QToolButton::clicked, this, [this] { Q_EMIT info(_articulo); });
    // A long press removes only when the tile shows a quantity, so products not in the cart ignore
    // it.
    auto* larga = new PulsacionLarga(this);
    connect(larga, &PulsacionLarga::larga, this, [this] {
        if (_cantidad) Q_EMIT quitar(_articulo);
    });
}

QString TarjetaProducto::precioCorto(double precio)
{
    // Rounding first makes the decimals always zero, so chopping the last three characters loses
    // nothing; 1249.6 is formatted as 1250.
    QString t = Tarin::_miles(std::round(precio));
    t.chop(3); // sin ".00"
    return QStringLiteral("RD$") + t;
}

void TarjetaProducto::fijarArticulo(const Articulo& a)
{
    _articulo = a;
    setObjectName(QStringLiteral("tarjeta_%1").arg(a.id()));
    setToolTip(ayudaPlana(a.nombreMostrar()));
    // Una baldosa nueva aún no tiene su medida: la foto y el nombre se ajustan al recibirla
    if (testAttribute(Qt::WA_Resized)) {
        _escalarFoto();
        _partirNombre();
    }
    update();
}

// Optional equality treats two empty values as equal, so an unchanged count or an unchanged
// absence skips the repaint.
void TarjetaProducto::fijarCantidad(std::optional<double> cantidad)
{
    if (cantidad == _cantidad) return;
    _cantidad = cantidad;
    update();
}

void TarjetaProducto::fijarEstrecha(bool estrecha)
{
    if (estrecha == _estrecha) return;
    _estrecha = estrecha;
    update();
}

// The photo takes the full inner width and whatever height is left after the text block and bottom
// margin, never under 20. Example: a 180×196 narrow tile gives 168 × (196 − 76 − 6) = 168 × 114.
QRect TarjetaProducto::_areaFoto() const
{
    // Debajo: dos líneas de nombre, el precio y, en la forma estrecha, "agotado"
    const int abajo = 62 + (_estrecha ? 14 : 0);
    return QRect(kMargen, kMargen, width() - 2 * kMargen, qMax(20, height() - abajo - kMargen));
}

void TarjetaProducto::_escalarFoto()
{
    // Size is in device pixels so the pixmap stays sharp on high-DPI screens; setDevicePixelRatio
    // below makes it paint at logical size again.
    const QSize medida = _areaFoto().size() * devicePixelRatioF();
    // Comparing the image data as well as the id catches a photo replaced while the product stays
    // the same.
    if (_fotoDe == _articulo.id() && _fotoDatos == _articulo.imagen128() && _fotoPara == medida) return;
    _fotoDe = _articulo.id();
    _fotoDatos = _articulo.imagen128();
    _fotoPara = medida;
    const QImage img = CacheFotos::imagen(_articulo);
    // A missing image or empty area leaves a null pixmap, and paintEvent then draws the neutral
    // placeholder instead.
    if (img.isNull() || medida.isEmpty()) {
        _foto = QPixmap();
        return;
    }
    _foto = QPixmap::fromImage(img.scaled(medida, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    _foto.setDevicePixelRatio(devicePixelRatioF());
}

void TarjetaProducto::_partirNombre()
{
    // Dos líneas a lo sumo, cortando entre palabras; la segunda termina en "…" si no cabe
    const QFontMetrics fm(fuenteNombre());
    const int ancho = width() - 2 * kMargen;
    const QString nombre = _articulo.nombreMostrar();
    qsizetype corte = nombre.size();
    // While the prefix is too wide the cut moves back to the previous space, or one character when
    // none lies before it. Example: if "Arroz blanco selecto" is too wide, the cut lands before
    // "selecto"; if "Arroz blanco" fits, the second line becomes "selecto".
    while (corte > 0 && fm.horizontalAdvance(nombre.left(corte)) > ancho) {
        const qsizetype espacio = nombre.lastIndexOf(u' ', corte - 1);
        corte = espacio > 0 ? espacio : corte - 1;
    }
    _nombre[0] = nombre.left(corte);
    _nombre[1] = fm.elidedText(nombre.mid(corte).trimmed(), Qt::ElideRight, ancho);
}

void TarjetaProducto::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The info button is pinned to the top-right corner; photo and name depend on both dimensions,
    // so both are recomputed on every resize.
    _info->move(width() - kLado, 0);
    _escalarFoto();
    _partirNombre();
}

void TarjetaProducto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1 px border on pixel centres so antialiasing does not
    // blur it.
    const QRectF borde = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_cantidad ? Colores::cyan : Colores::grisClaro, _cantidad ? 2 : 1));
    p.setBrush(Colores::blanco);
    p.drawRoundedRect(borde, kRadio, kRadio);

    const QRect foto = _areaFoto();
    if (!_foto.isNull()) {
        const QSizeF s = _foto.deviceIndependentSize();
        p.drawPixmap(QPointF(foto.x() + (foto.width() - s.width()) / 2, foto.y() + (foto.height() - s.height()) / 2),
                     _foto);
    } else {
        FotoProducto::pintarNeutro(p, foto);
    }

    if (_cantidad) {
        const QString t = Tarin::cant(*_cantidad);
        p.setFont(fuentePequena());
        // At least 22 wide, so a single digit yields a 22×22 circle with radius 11; longer counts
        // widen with 12 px of padding.
        const int ancho = qMax(22, p.fontMetrics().horizontalAdvance(t) + 12);
        const QRectF pastilla(kMargen, kMargen, ancho, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::cyan);
        p.drawRoundedRect(pastilla, 11, 11);
        p.setPen(Colores::blanco);
        p.drawText(pastilla, Qt::AlignCenter, t);
    }

    // Text stacks under the photo: two name lines, a 2 px gap, the price, then in narrow form the
    // 14 px row that _areaFoto reserved.
    int y = foto.bottom() + 4;
    const int ancho = width() - 2 * kMargen;
    p.setFont(fuenteNombre());
    p.setPen(Colores::navy);
    const QFontMetrics fmNombre(fuenteNombre());
    const int alto = fmNombre.lineSpacing() * 2;
    for (int i = 0; i < 2; ++i)
        p.drawText(QRect(kMargen, y + i * fmNombre.lineSpacing(), ancho, fmNombre.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, _nombre[i]);
    y += alto + 2;
    p.setFont(fuentePrecio());
    const QFontMetrics fmPrecio(fuentePrecio());
    p.drawText(QRect(kMargen, y, ancho, fmPrecio.height()), Qt::AlignLeft | Qt::AlignVCenter,
               precioCorto(_articulo.precio()));
    y += fmPrecio.height();
    if (_estrecha && _articulo.existencia() <= 0) {
        p.setFont(fuentePequena());
        p.setPen(Colores::rojo);
        p.drawText(QRect(kMargen, y, ancho, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("agotado"));
    }
}

void TarjetaProducto::mouseReleaseEvent(QMouseEvent* e)
{
    // Like the cart rows, only a left release inside the tile counts, so dragging off cancels the
    // add.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT agregar(_articulo);
    QWidget::mouseReleaseEvent(e);
}
