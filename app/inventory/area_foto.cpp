/*
 * Paints the photo scaled to cover the widget, the caption texts with a dark outline, and the crop
 * frame, and turns left-button presses and drags into edits on the shared EdicionFoto. Both the
 * screen and capturar paint through _pintar; capturar renders into a larger image and leaves out
 * the crop overlay. Texts are hidden while a crop is in progress. A press decides what is dragged
 * (a text, the whole crop, or one corner handle), each move applies the offset to the edit, and
 * release ends the drag. Touches that change the edit call update() and emit cambiada.
 */
#include "app/inventory/area_foto.h"

#include "core/shell/tarin.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Line height as a multiple of the font's pixel size, used both to measure and to draw, so the
// touch box matches the painted text.
constexpr double kInterlineado = 1.1;
// Contorno negro fino: cuatro sombras corridas en diagonal.
constexpr double kSombra = 1.5;
// Padding around a text's box, used for the selection frame and for the text's touch area.
constexpr double kMargenMarco = 6;

QStringList lineas(const QString& texto)
{
    return texto.split(QLatin1Char('\n'));
}

} // namespace

AreaFoto::AreaFoto(EdicionFoto& edicion, const QImage& foto, QWidget* parent)
    : QWidget(parent), _edicion(edicion), _foto(foto)
{
    setObjectName(QStringLiteral("areaFoto"));
    // _pintar always fills the whole area with black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

double AreaFoto::proporcion() const
{
    // A null or zero-height image falls back to 1 instead of dividing by zero.
    if (_foto.isNull() || _foto.height() == 0) return 1;
    return double(_foto.width()) / _foto.height();
}

QSize AreaFoto::tamanoCaptura() const
{
    const double dpr = devicePixelRatioF();
    // Example: a 400-point-wide area at ratio 2 is 800 pixels; a 2200-pixel photo is wider, so the
    // photo's own size is used; otherwise the result is 800 by twice the height.
    if (!_foto.isNull() && _foto.width() > width() * dpr) return _foto.size();
    return QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
}

QImage AreaFoto::capturar() const
{
    const QSize tam = tamanoCaptura();
    // An empty size or an unsized widget yields a null image instead of a painter scaled by zero.
    if (tam.isEmpty() || width() <= 0 || height() <= 0) return {};
    QImage img(tam, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    // Se dibuja en puntos del área sobre más píxeles: la foto y los textos conservan su detalle.
    p.scale(double(tam.width()) / width(), double(tam.height()) / height());
    // false leaves out the crop shading and frame; texts are still painted unless a crop is in
    // progress.
    _pintar(p, false);
    return img;
}

void AreaFoto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    _pintar(p, true);
    p.end();
    Q_EMIT pintada();
}

void AreaFoto::_pintar(QPainter& p, bool conRecorte) const
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF area(0, 0, width(), height());
    p.fillRect(area, Qt::black);
    if (!_foto.isNull()) {
        // Cubrir: la parte central de la foto con la proporción del área.
        const double escala = std::max(area.width() / _foto.width(), area.height() / _foto.height());
        const QSizeF vista(area.width() / escala, area.height() / escala);
        const QRectF fuente(
            QPointF((_foto.width() - vista.width()) / 2, (_foto.height() - vista.height()) / 2), vista);
        p.drawImage(area, _foto, fuente);
    }
    if (!_edicion.recortando()) {
        const auto& textos = _edicion.textos();
        for (int i = 0; i < textos.size(); ++i)
            _pintarTexto(p, textos.at(i), _edicion.seleccionado() == i);
    }
    if (conRecorte && _edicion.recorte()) _pintarRecorte(p);
}

QFont AreaFoto::_fuente(const TextoFoto& t) const
{
    QFont f = font();
    f.setBold(true);
    // tamano is used as a pixel size in area points, the same unit as the line height below.
    f.setPixelSize(t.tamano);
    return f;
}

QRectF AreaFoto::_rectTexto(const TextoFoto& t) const
{
    const QFontMetricsF m(_fuente(t));
    double ancho = 0;
    const QStringList ls = lineas(t.texto);
    for (const QString& l : ls)
        ancho = std::max(ancho, m.horizontalAdvance(l));
    // Height is the number of lines times the line height: two lines at size 20 give 44 points.
    // Width is the widest line.
    const double alto = ls.size() * t.tamano * kInterlineado;
    // posicion is a fraction of the area, so (0.5, 0.5) centers the box whatever the widget size.
    const QPointF centro(t.posicion.x() * width(), t.posicion.y() * height());
    return QRectF(centro.x() - ancho / 2, centro.y() - alto / 2, ancho, alto);
}

void AreaFoto::_pintarTexto(QPainter& p, const TextoFoto& t, bool elegido) const
{
    const QRectF caja = _rectTexto(t);
    p.setFont(_fuente(t));
    const double alto = t.tamano * kInterlineado;
    const QStringList ls = lineas(t.texto);
    for (int i = 0; i < ls.size(); ++i) {
        const QRectF renglon(caja.left(), caja.top() + i * alto, caja.width(), alto);
        p.setPen(Qt::black);
        // Black copies shifted 1.5 points along each diagonal are drawn first, then the colored
        // text on top, which produces the outline.
        for (const QPointF d : {QPointF(kSombra, kSombra), QPointF(-kSombra, kSombra),
                                QPointF(kSombra, -kSombra), QPointF(-kSombra, -kSombra)})
            p.drawText(renglon.translated(d), Qt::AlignCenter, ls.at(i));
        p.setPen(t.color);
        p.drawText(renglon, Qt::AlignCenter, ls.at(i));
    }
    if (elegido) {
        p.setPen(QPen(Colores::blanco, 1));
        p.setBrush(Qt::NoBrush);
        // The selection frame sits kMargenMarco outside the text box, matching the enlarged touch
        // area in mousePressEvent.
        p.drawRoundedRect(caja.adjusted(-kMargenMarco, -kMargenMarco, kMargenMarco, kMargenMarco), 6, 6);
    }
}

void AreaFoto::_pintarRecorte(QPainter& p) const
{
    const QRectF f = *_edicion.recorte();
    // The crop is stored as fractions of the area and is scaled to points here.
    const QRectF r(f.left() * width(), f.top() * height(), f.width() * width(), f.height() * height());
    QPainterPath fuera;
    fuera.addRect(QRectF(0, 0, width(), height()));
    // With the odd-even rule the inner rectangle becomes a hole, so only the outside of the crop
    // is darkened, at alpha 115 (0.45 of 255).
    fuera.addRect(r);
    fuera.setFillRule(Qt::OddEvenFill);
    p.fillPath(fuera, QColor(0, 0, 0, int(std::lround(0.45 * 255))));
    p.setPen(QPen(Colores::blanco, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    // Las asas solo mientras se recorta: un recorte aplicado queda dibujado pero ya no se toca.
    if (!_edicion.recortando()) return;
    p.setPen(Qt::NoPen);
    p.setBrush(Colores::blanco);
    for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawEllipse(c, diametroAsa / 2, diametroAsa / 2);
}

void AreaFoto::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _origen = e->position();
    _arrastre = Arrastre::Nada;
    if (_edicion.recortando()) {
        // In crop mode with no crop rectangle there is nothing to drag, and texts cannot be
        // selected either.
        if (!_edicion.recorte()) return;
        // The crop at press time is kept in _base; later moves apply the total offset to it
        // instead of adding up steps.
        _base = *_edicion.recorte();
        const QRectF r(_base.left() * width(), _base.top() * height(), _base.width() * width(),
                       _base.height() * height());
        const std::array<std::pair<QPointF, EdicionFoto::Asa>, 4> asas{{
            {r.topLeft(), EdicionFoto::Asa::ArribaIzquierda},
            {r.topRight(), EdicionFoto::Asa::ArribaDerecha},
            {r.bottomLeft(), EdicionFoto::Asa::AbajoIzquierda},
            {r.bottomRight(), EdicionFoto::Asa::AbajoDerecha},
        }};
        // Handles are tested before the interior, so a press near a corner resizes instead of
        // moving the crop; each touch area is a 32-point square centered on its corner.
        for (const auto& [punto, asa] : asas) {
            if (QRectF(punto - QPointF(toqueAsa / 2, toqueAsa / 2), QSizeF(toqueAsa, toqueAsa))
                    .contains(_origen)) {
                _arrastre = Arrastre::Asa;
                _asa = asa;
                return;
            }
        }
        // A press outside both the handles and the crop leaves _arrastre at Nada, so the moves
        // that follow are ignored.
        if (r.contains(_origen)) _arrastre = Arrastre::Recorte;
        return;
    }
    // El texto de encima (el último) gana; tocar fuera de todos quita la selección.
    const auto& textos = _edicion.textos();
    for (int i = int(textos.size()) - 1; i >= 0; --i) {
        const QRectF caja =
            _rectTexto(textos.at(i)).adjusted(-kMargenMarco, -kMargenMarco, kMargenMarco, kMargenMarco);
        if (caja.contains(_origen)) {
            _arrastre = Arrastre::Texto;
            _texto = i;
            _edicion.seleccionar(i);
            update();
            Q_EMIT cambiada();
            return;
        }
    }
    _edicion.seleccionar(std::nullopt);
    update();
    Q_EMIT cambiada();
}

void AreaFoto::mouseMoveEvent(QMouseEvent* e)
{
    if (_arrastre == Arrastre::Nada || width() <= 0 || height() <= 0) return QWidget::mouseMoveEvent(e);
    const QPointF d = e->position() - _origen;
    // The offset is converted to fractions of the area, the unit EdicionFoto works in: 40 points
    // across a 400-point area is 0.1.
    const QPointF fraccion(d.x() / width(), d.y() / height());
    switch (_arrastre) {
    case Arrastre::Texto:
        // El texto sigue al dedo paso a paso: pegado a un borde, vuelve en cuanto el dedo vuelve.
        _edicion.moverTexto(_texto, fraccion);
        _origen = e->position();
        break;
    case Arrastre::Recorte:
        // Crop and handle moves use the offset from the press point against _base, because _origen
        // is not updated for them.
        _edicion.moverRecorte(_base, fraccion);
        break;
    case Arrastre::Asa:
        _edicion.moverAsa(_asa, _base, fraccion);
        break;
    case Arrastre::Nada:
        break;
    }
    update();
    Q_EMIT cambiada();
}

void AreaFoto::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Only the left button ends a drag, matching the button that started it.
    _arrastre = Arrastre::Nada;
}
