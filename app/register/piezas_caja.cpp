/*
 * Builds the small widgets shared by the register and cashier screens. The free functions in
 * PiezasCaja create a widget, parent it to the given widget or add it to the given layout, and
 * return the piece the caller keeps. Their look comes from dynamic properties ("rol", "tono") that
 * the stylesheet matches, which is why fijarTono has to re-polish after a change. PuntosPin paints
 * one circle per PIN digit, filling the first `llenos`, plus an optional focus frame. IconoCandado
 * paints a faint disc in its tone colour behind a lock pixmap of the same colour.
 */
#include "app/register/piezas_caja.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace PiezasCaja {

// Returning early on an unchanged tone saves a restyle. The unpolish/polish pair is needed because
// a stylesheet selector on a dynamic property is not re-evaluated when only the property changes.
void fijarTono(QWidget* w, const QString& tono)
{
    if (w->property("tono").toString() == tono) return;
    w->setProperty("tono", tono);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The side sets both width and height, so the badge is square (40×40 by default) and the
// stylesheet can round it.
QLabel* inicial(const QString& letra, QWidget* padre, int lado)
{
    auto* l = new Etiqueta(letra, padre);
    l->setObjectName(QStringLiteral("inicialCajero"));
    l->setProperty("rol", QStringLiteral("inicial"));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(lado, lado);
    return l;
}

// An emphasized row puts both texts in the "filaFuerte" role; otherwise the label is "secundario"
// and the value "valorFila". The label's stretch factor of 1 pushes the value to the right edge.
QWidget* fila(const QString& etiqueta, const QString& valor, const QString& nombreValor, QWidget* padre,
              bool enfatizada)
{
    auto* w = new QWidget(padre);
    auto* f = new QHBoxLayout(w);
    f->setContentsMargins(0, 2, 0, 2);
    auto* e = new Etiqueta(etiqueta, w);
    auto* v = new Etiqueta(valor, w);
    v->setObjectName(nombreValor);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setProperty("rol", enfatizada ? QStringLiteral("filaFuerte") : QStringLiteral("secundario"));
    v->setProperty("rol", enfatizada ? QStringLiteral("filaFuerte") : QStringLiteral("valorFila"));
    f->addWidget(e, 1);
    f->addWidget(v);
    return w;
}

QVBoxLayout* columnaCentrada(QBoxLayout* caja, int anchoMaximo)
{
    // Con estiramientos a los lados y no con alineación: así los textos que se parten calculan su
    // alto con el ancho real de la columna.
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    auto* columna = new QWidget;
    columna->setMaximumWidth(anchoMaximo);
    columna->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* dentro = new QVBoxLayout(columna);
    dentro->setContentsMargins(0, 0, 0, 0);
    // The column has factor 1 and grows only up to anchoMaximo. After that, the two zero-factor
    // stretches split the leftover width evenly, which centres the column.
    fila->addStretch(0);
    fila->addWidget(columna, 1);
    fila->addStretch(0);
    caja->addLayout(fila);
    return dentro;
}

QLineEdit* campoMonto(QBoxLayout* caja, const QString& etiqueta, const QString& nombreObjeto, QWidget* padre)
{
    auto* e = new Etiqueta(etiqueta, padre);
    e->setProperty("rol", QStringLiteral("etiquetaCampo"));
    caja->addWidget(e);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    // The currency prefix is a separate label, so the field's text holds only the number.
    auto* prefijo = new Etiqueta(QStringLiteral("RD$ "), padre);
    prefijo->setObjectName(QStringLiteral("prefijoMonto"));
    prefijo->setProperty("rol", QStringLiteral("prefijoMonto"));
    auto* c = new QLineEdit(padre);
    c->setObjectName(nombreObjeto);
    c->setMinimumHeight(48);
    // Las comas de miles se toleran al escribir; quien lee el monto las quita.
    c->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*(\\.[0-9]*)?")), c));
    // The validator must match the whole text. It accepts "", "1,250", "1250." and "1,250.75" but
    // only one dot, and it does not check where commas go, so "1,2,3" passes. This hint asks
    // on-screen keyboards for a numeric layout.
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Buddying the label to the field makes a mnemonic in the label's text move focus to the
    // field.
    e->setBuddy(c);
    fila->addWidget(prefijo);
    fila->addWidget(c, 1);
    caja->addLayout(fila);
    return c;
}

} // namespace PiezasCaja

PuntosPin::PuntosPin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("puntosPin"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PuntosPin::fijar(int total, int llenos)
{
    // Nothing is redrawn when both values are unchanged. updateGeometry is needed because sizeHint
    // depends on _total.
    if (total == _total && llenos == _llenos) return;
    _total = total;
    _llenos = llenos;
    updateGeometry();
    update();
}

void PuntosPin::fijarFoco(bool foco)
{
    if (foco == _foco) return;
    _foco = foco;
    update();
}

QSize PuntosPin::sizeHint() const
{
    // Each dot takes 28 px plus 24 px of margin: the default 4 dots give 136×36.
    return {_total * 28 + 24, 36};
}

void PuntosPin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr qreal kLado = 16;
    constexpr qreal kPaso = 28;
    // The row spans (total−1) steps plus one dot, and x0 centres it. With width 136 and 4 dots the
    // span is 3·28+16 = 100, so x0 = 18.
    const qreal x0 = (width() - (_total - 1) * kPaso - kLado) / 2;
    const qreal y = (height() - kLado) / 2;
    for (int i = 0; i < _total; ++i) {
        const QRectF r(x0 + i * kPaso, y, kLado, kLado);
        // Dots before _llenos are solid and the rest are outlined. If llenos exceeds total, every
        // dot is simply filled.
        if (i < _llenos) {
            p.setPen(Qt::NoPen);
            p.setBrush(Colores::navy);
        } else {
            p.setPen(QPen(Colores::pizarra, 1.6));
            p.setBrush(Qt::NoBrush);
        }
        // Insetting by 0.8, half the 1.6 pen, keeps the outline inside the 16 px box.
        p.drawEllipse(r.adjusted(0.8, 0.8, -0.8, -0.8));
    }
    if (_foco) {
        p.setPen(QPen(Colores::cyan, 1.6));
        p.setBrush(Qt::NoBrush);
        // The frame is the dot span plus 24: with 4 dots, 3·28+16+24 = 124, centred horizontally.
        // The 1 px top and bottom inset keeps the pen inside the widget.
        const qreal ancho = (_total - 1) * kPaso + kLado + 24;
        p.drawRoundedRect(QRectF((width() - ancho) / 2, 1, ancho, height() - 2), 10, 10);
    }
}

IconoCandado::IconoCandado(bool abierto, Tono tono, QWidget* parent)
    : QWidget(parent), _abierto(abierto), _tono(tono)
{
    // The object name records the state given at construction; the class offers no way to change
    // _abierto later.
    setObjectName(abierto ? QStringLiteral("candadoAbierto") : QStringLiteral("candadoCerrado"));
    setFixedSize(40, 40);
}

void IconoCandado::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Gris is the fallback for any tone other than Verde or Rojo.
    const QColor c = _tono == Tono::Verde  ? Colores::verde
                     : _tono == Tono::Rojo ? Colores::rojo
                                           : Colores::pizarra;
    QColor fondo = c;
    // The disc uses the icon colour at 12% opacity, so it reads as a faint tint of the same
    // colour.
    fondo.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(rect());
    constexpr int kLado = 22;
    // The 22 px pixmap is centred in the 40 px widget at a 9 px offset.
    p.drawPixmap((width() - kLado) / 2, (height() - kLado) / 2,
                 Iconos::imagen(_abierto ? Icono::candadoAbierto : Icono::candado, c, kLado));
}
