/*
 * Shows the cart's lines as rows in a scrolling list and turns taps on them into changes to the
 * Carrito. ListaRenglones::sincronizar reads the cart's item keys, creates a RenglonCarrito for
 * each new id, deletes rows whose id left, reorders the layout to match, then calls actualizar on
 * every row so texts, marks and selection styling follow the cart. Rows never change the cart
 * themselves: they emit tocado, quitar or paso with their id, and the list forwards those to
 * seleccionar, sacar or cambiar. Nothing here listens to the cart, so sincronizar has to be called
 * after each cart change.
 */
#include "app/selling/venta_renglon.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/selling/carrito.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Style-sheet selectors on dynamic properties are only re-evaluated after an unpolish/polish
// cycle, so this runs whenever "conMarca" or "seleccionado" flips.
void repulir(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Square 40×40 step button for the compact form; NoFocus keeps keyboard focus on the sale screen,
// and the object name is what the constructor later uses to find and connect it.
QPushButton* botonPaso(const QString& texto, const QString& nombre, QWidget* padre)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("pasoCarrito"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(40, 40);
    return b;
}
} // namespace

// Name and detail stack on the left with stretch 1, the amount column sits on the right; Compacta
// puts − before and + after that column, Lateral adds a remove button under the amount that starts
// hidden and is shown by actualizar only while the row is selected.
RenglonCarrito::RenglonCarrito(int id, Forma forma, QWidget* parent) : QFrame(parent), _id(id), _forma(forma)
{
    setObjectName(QStringLiteral("renglon_%1").arg(id));
    setProperty("rol", QStringLiteral("renglonCarrito"));
    setProperty("seleccionado", false);
    setAttribute(Qt::WA_StyledBackground, true);
    setCursor(Qt::PointingHandCursor);

    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 8, 8, 8);
    fila->setSpacing(8);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    _nombre = new Etiqueta(this);
    _nombre->setObjectName(QStringLiteral("nombreRenglon"));
    _nombre->setProperty("rol", QStringLiteral("nombreRenglon"));
    _nombre->setWordWrap(true);
    // A lo sumo dos líneas de nombre
    _nombre->setMaximumHeight(_nombre->fontMetrics().lineSpacing() * 2 + 4);
    _detalle = new Etiqueta(this);
    _detalle->setObjectName(QStringLiteral("detalleRenglon"));
    _detalle->setProperty("rol", QStringLiteral("detalleRenglon"));
    textos->addWidget(_nombre);
    textos->addWidget(_detalle);
    fila->addLayout(textos, 1);

    // The − button is created here so it sits left of the amount; its click is connected further
    // down, once + also exists.
    if (forma == Compacta) fila->addWidget(botonPaso(QStringLiteral("−"), QStringLiteral("botonMenos"), this));
    auto* derecha = new QVBoxLayout;
    derecha->setSpacing(2);
    _importe = new Etiqueta(this);
    _importe->setObjectName(QStringLiteral("importeRenglon"));
    _importe->setProperty("rol", QStringLiteral("importeRenglon"));
    _importe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    derecha->addWidget(_importe, 0, Qt::AlignRight);
    if (forma == Lateral) {
        _quitar = new QPushButton(this);
        _quitar->setIcon(Iconos::de(Icono::cerrar, Colores::rojo));
        _quitar->setObjectName(QStringLiteral("botonQuitarRenglon"));
        _quitar->setProperty("rol", QStringLiteral("quitarRenglon"));
        _quitar->setToolTip(QStringLiteral("Quitar"));
        _quitar->setFocusPolicy(Qt::NoFocus);
        _quitar->setFixedSize(40, 40);
        _quitar->hide();
        connect(_quitar, &QPushButton::clicked, this, [this] { Q_EMIT quitar(_id); });
        derecha->addWidget(_quitar, 0, Qt::AlignRight);
    }
    fila->addLayout(derecha);
    if (forma == Compacta) {
        fila->addWidget(botonPaso(QStringLiteral("+"), QStringLiteral("botonMas"), this));
        // findChild searches this row's own descendants, so each row connects its own pair of
        // buttons even though every row uses the same names.
        connect(findChild<QPushButton*>(QStringLiteral("botonMenos")), &QPushButton::clicked, this,
                [this] { Q_EMIT paso(_id, -1); });
        connect(findChild<QPushButton*>(QStringLiteral("botonMas")), &QPushButton::clicked, this,
                [this] { Q_EMIT paso(_id, 1); });
    }
}

// Order is fixed: "precio" first if the cart's precios hold this id, then the discount with no
// decimals, e.g. 10 becomes "-10%".
QStringList RenglonCarrito::marcas(const Carrito& carrito, int id)
{
    QStringList r;
    if (carrito.precios().contiene(id)) r << QStringLiteral("precio");
    if (const auto d = carrito.descuentos().buscar(id))
        r << QStringLiteral("-") + QString::number(*d, 'f', 0) + QStringLiteral("%");
    return r;
}

// With no marks the parenthesised part is left out entirely, giving just quantity × base price per
// unit.
QString RenglonCarrito::detalle(const Carrito& carrito, int id)
{
    QString t = Tarin::cant(carrito.items().valor(id)) + QStringLiteral(" x ") +
                Tarin::pesos(carrito.precioBase(id)) + QStringLiteral(" / c/u");
    const QStringList m = marcas(carrito, id);
    if (!m.isEmpty()) t += QStringLiteral("   (") + m.join(QStringLiteral(" · ")) + u')';
    return t;
}

// All three labels are rewritten on every call; styles are re-polished only when a flag really
// changes, so a sync with no change does no polishing.
void RenglonCarrito::actualizar(const Carrito& carrito)
{
    const Articulo a = carrito.conocidos().value(_id);
    _nombre->setText(a.nombreMostrar());
    _detalle->setText(detalle(carrito, _id));
    _importe->setText(Tarin::pesos(carrito.importe(_id)));
    const bool conMarca = !marcas(carrito, _id).isEmpty();
    if (_detalle->property("conMarca").toBool() != conMarca) {
        _detalle->setProperty("conMarca", conMarca);
        repulir(_detalle);
    }
    // Selection only matters in the lateral form; compact rows have no remove button, so _quitar
    // is only touched here.
    if (_forma == Lateral) {
        const bool sel = carrito.seleccionado() == _id;
        if (property("seleccionado").toBool() != sel) {
            setProperty("seleccionado", sel);
            repulir(this);
        }
        _quitar->setVisible(sel);
    }
}

void RenglonCarrito::mouseReleaseEvent(QMouseEvent* e)
{
    // Counts as a tap only when the left button is released inside the row, so dragging off the
    // row cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocado(_id);
    QFrame::mouseReleaseEvent(e);
}

ListaRenglones::ListaRenglones(Carrito& carrito, RenglonCarrito::Forma forma, QWidget* parent)
    : QScrollArea(parent), _carrito(carrito), _forma(forma)
{
    setObjectName(QStringLiteral("listaRenglones"));
    // Resizable so the body widget follows the viewport width, which together with the hidden
    // horizontal bar keeps rows from scrolling sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // El teclado sigue en la pantalla de venta aunque se toque la lista
    setFocusPolicy(Qt::NoFocus);
    auto* cuerpo = new QWidget;
    _caja = new QVBoxLayout(cuerpo);
    _caja->setContentsMargins(0, 0, 0, 0);
    _caja->setSpacing(4);
    // The trailing stretch keeps rows packed at the top; rows are always inserted by index in
    // front of it.
    _caja->addStretch();
    setWidget(cuerpo);
}

// Structural work runs only when the ordered key list differs from the last one. Example: _orden
// [3,5,7] and claves [5,9] delete rows 3 and 7, move row 5 to index 0 and create row 9 at index 1.
void ListaRenglones::sincronizar()
{
    const QList<int> claves = _carrito.items().claves();
    if (claves != _orden) {
        for (auto it = _renglones.begin(); it != _renglones.end();) {
            if (!claves.contains(it.key())) {
                // Destruction waits for the event loop; hiding and removing it from the box make
                // the row vanish at once.
                it.value()->deleteLater();
                it.value()->hide();
                _caja->removeWidget(it.value());
                it = _renglones.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = 0; i < claves.size(); ++i) {
            const int id = claves.at(i);
            RenglonCarrito* r = _renglones.value(id);
            if (!r) {
                r = new RenglonCarrito(id, _forma, widget());
                connect(r, &RenglonCarrito::tocado, this, [this](int id) { _carrito.seleccionar(id); });
                connect(r, &RenglonCarrito::quitar, this, [this](int id) { _carrito.sacar(id); });
                connect(r, &RenglonCarrito::paso, this, [this](int id, double p) { _carrito.cambiar(id, p); });
                _renglones.insert(id, r);
            } else {
                // An existing row is taken out and reinserted so layout order follows key order.
                _caja->removeWidget(r);
            }
            // Rows already handled fill indexes 0..i−1, so inserting at i keeps them in key order
            // and the stretch stays last.
            _caja->insertWidget(i, r);
        }
        _orden = claves;
    }
    // Every row is refreshed even when the order is unchanged, since quantities, prices and
    // selection change without touching the keys.
    for (RenglonCarrito* r : std::as_const(_renglones))
        r->actualizar(_carrito);
    // Scrolling happens only when the selection changes, so otherwise the user's own scroll
    // position is left alone.
    const auto sel = _carrito.seleccionado();
    if (sel != _visto) {
        _visto = sel;
        // Tras acomodarse la lista: una línea recién puesta aún no tiene su lugar
        if (sel)
            QTimer::singleShot(0, this, [this, id = *sel] {
                // The row is looked up again when the timer fires because it may have been removed
                // in between; 8 px of vertical margin are kept around it.
                if (auto* r = _renglones.value(id)) ensureWidgetVisible(r, 0, 8);
            });
    }
}
