/*
 * Holds the photo editor's state without drawing anything: text overlays, an optional selected
 * index, a crop-mode flag and an optional crop rectangle, all in 0..1 fractions of the edit area.
 * Size, color and delete act on the selected index, which agregar, moverTexto and seleccionar set
 * and entrarRecorte clears. The crop methods take the rectangle as it was when the drag began, so
 * each call recomputes from that start instead of adding up deltas. recorteEnPixeles turns the
 * result into pixels for a capture of a given size.
 */
#include "core/inventory/edicion_foto.h"

#include <algorithm>
#include <cmath>

const QList<QColor>& EdicionFoto::colores()
{
    static const QList<QColor> c{Qt::white, Qt::black, QColor(0xFF, 0xEB, 0x3B), QColor(0xF4, 0x43, 0x36),
                                 QColor(0x4C, 0xAF, 0x50)};
    return c;
}

bool EdicionFoto::agregar(const QString& texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty()) return false;
    _textos.append(TextoFoto{limpio});
    // The new text is appended last, so its index is the size minus one.
    _seleccionado = int(_textos.size()) - 1;
    return true;
}

void EdicionFoto::seleccionar(std::optional<int> i)
{
    // A negative or out-of-range index clears the selection rather than keeping an index that
    // points at no text.
    _seleccionado = i && *i >= 0 && *i < _textos.size() ? i : std::nullopt;
}

void EdicionFoto::moverTexto(int i, QPointF delta)
{
    if (i < 0 || i >= _textos.size()) return;
    QPointF& p = _textos[i].posicion;
    // Each axis is clamped on its own: from x 0.9, a delta of 0.3 stops at 1.0 while y still moves
    // freely.
    p = QPointF(std::clamp(p.x() + delta.x(), 0.0, 1.0), std::clamp(p.y() + delta.y(), 0.0, 1.0));
    _seleccionado = i;
}

void EdicionFoto::cambiarTamano(int pasos)
{
    if (!_seleccionado) return;
    int& t = _textos[*_seleccionado].tamano;
    // Example: size 30 with pasos 2 becomes 38. Size 86 with pasos 2 would be 94 and is clamped to
    // 90.
    t = std::clamp(t + pasos * pasoTamano, tamanoMinimo, tamanoMaximo);
}

void EdicionFoto::colorear(const QColor& c)
{
    if (_seleccionado) _textos[*_seleccionado].color = c;
}

void EdicionFoto::borrarSeleccionado()
{
    if (!_seleccionado) return;
    _textos.removeAt(*_seleccionado);
    // Later texts shift down one index after the removal, so the selection is cleared rather than
    // left pointing at a different text.
    _seleccionado.reset();
}

void EdicionFoto::entrarRecorte()
{
    _seleccionado.reset();
    _recortando = true;
    // An existing rectangle is kept, so entering crop mode again resumes the last crop.
    if (!_recorte) _recorte = QRectF(QPointF(0.08, 0.08), QPointF(0.92, 0.92));
}

void EdicionFoto::aplicarRecorte() { _recortando = false; }

void EdicionFoto::quitarRecorte()
{
    _recorte.reset();
    _recortando = false;
}

void EdicionFoto::moverRecorte(const QRectF& base, QPointF delta)
{
    if (!_recorte) return;
    // The upper bound, 1 minus the width, keeps the right edge inside the area; the max with 0
    // covers a base wider than the area. Example: width 0.5 from left 0.4 with delta 0.3 stops at
    // 0.5.
    const double x = std::clamp(base.left() + delta.x(), 0.0, std::max(0.0, 1 - base.width()));
    const double y = std::clamp(base.top() + delta.y(), 0.0, std::max(0.0, 1 - base.height()));
    _recorte = QRectF(QPointF(x, y), base.size());
}

void EdicionFoto::moverAsa(Asa asa, const QRectF& base, QPointF delta)
{
    if (!_recorte) return;
    double izq = base.left(), arr = base.top(), der = base.right(), aba = base.bottom();
    const bool izquierda = asa == Asa::ArribaIzquierda || asa == Asa::AbajoIzquierda;
    const bool arriba = asa == Asa::ArribaIzquierda || asa == Asa::ArribaDerecha;
    // Only the two edges at the dragged corner move. Each one is bounded by the fixed opposite
    // edge: left 0.2 and right 0.8 with delta 0.7 give left 0.7.
    if (izquierda)
        izq = std::clamp(izq + delta.x(), 0.0, der - ladoMinimo);
    else
        der = std::clamp(der + delta.x(), izq + ladoMinimo, 1.0);
    if (arriba)
        arr = std::clamp(arr + delta.y(), 0.0, aba - ladoMinimo);
    else
        aba = std::clamp(aba + delta.y(), arr + ladoMinimo, 1.0);
    _recorte = QRectF(QPointF(izq, arr), QPointF(der, aba));
}

bool EdicionFoto::recorteCuenta() const
{
    if (!_recorte) return false;
    const QRectF& r = *_recorte;
    // Cada borde a menos de 0.005 del de la foto: el rectángulo aún la cubre toda (de 0.004 a 0.998, sí).
    return r.left() > 0.005 || r.top() > 0.005 || r.right() < 0.995 || r.bottom() < 0.995;
}

QRect EdicionFoto::recorteEnPixeles(QSize tam) const
{
    if (tam.isEmpty()) return {};
    // Without a crop, the whole capture is used.
    const QRectF r = _recorte.value_or(QRectF(0, 0, 1, 1));
    const int w = tam.width(), h = tam.height();
    // Example: left 0.25 on width 400 gives x 100. The clamps keep x inside the image and the
    // width between 1 and w minus x, so rounding never spills past the edge.
    const int x = std::clamp(int(std::lround(r.left() * w)), 0, w - 1);
    const int y = std::clamp(int(std::lround(r.top() * h)), 0, h - 1);
    const int ancho = std::clamp(int(std::lround(r.width() * w)), 1, w - x);
    const int alto = std::clamp(int(std::lround(r.height() * h)), 1, h - y);
    return QRect(x, y, ancho, alto);
}
