/*
 * Shows products as fixed-size tiles in a scroll area, or a message page with a spinner while
 * loading, on error, or when nothing is found. Tiles are recycled: mostrar reuses the ones already
 * in use, pulls more from a free list, and creates new ones only when both run out; no tile is
 * ever deleted. Layout is manual: _colocar positions every tile and sizes the container whenever
 * the view is resized or the width mode changes.
 */
#include "app/selling/venta_rejilla.h"

#include "app/selling/venta_tarjeta.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "core/selling/carrito.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kEspacio = 8;
constexpr QSize kAncha(104, 158);
constexpr QSize kEstrecha(180, 196);
} // namespace

RejillaProductos::RejillaProductos(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("rejillaProductos"));
    _area = new QScrollArea(this);
    _area->setObjectName(QStringLiteral("areaRejilla"));
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setFocusPolicy(Qt::NoFocus);
    // The container is sized by _colocar, not by the scroll area.
    _area->setWidgetResizable(false);
    _contenedor = new QWidget;
    _contenedor->setObjectName(QStringLiteral("contenedorRejilla"));
    _area->setWidget(_contenedor);
    _area->viewport()->installEventFilter(this);
    addWidget(_area);

    _paginaMensaje = new QWidget(this);
    auto* caja = new QVBoxLayout(_paginaMensaje);
    caja->addStretch();
    _giro = new Cargando(_paginaMensaje);
    caja->addWidget(_giro, 0, Qt::AlignHCenter);
    _texto = new Etiqueta(_paginaMensaje);
    _texto->setObjectName(QStringLiteral("mensajeRejilla"));
    _texto->setAlignment(Qt::AlignCenter);
    _texto->setWordWrap(true);
    caja->addWidget(_texto);
    caja->addStretch(2);
    addWidget(_paginaMensaje);
    // Starts on the spinner until the first call to mostrar or error.
    cargando();
}

void RejillaProductos::fijarEstrecha(bool estrecha)
{
    if (estrecha == _estrecha) return;
    _estrecha = estrecha;
    // Only tiles in use are updated here; free tiles get the mode when mostrar reuses them.
    for (TarjetaProducto* t : std::as_const(_enUso))
        t->fijarEstrecha(estrecha);
    _colocar();
}

void RejillaProductos::_mensaje(const QString& texto, bool esError)
{
    _texto->setText(texto);
    _texto->setVisible(!texto.isEmpty());
    _texto->setProperty("rol", esError ? QStringLiteral("errorRejilla") : QStringLiteral("secundario"));
    // Repolishing makes the style sheet pick up the new "rol" value.
    _texto->style()->unpolish(_texto);
    _texto->style()->polish(_texto);
    setCurrentWidget(_paginaMensaje);
}

void RejillaProductos::cargando()
{
    _giro->iniciar();
    _giro->show();
    _mensaje({}, false);
}

void RejillaProductos::error(const QString& texto)
{
    _giro->detener();
    _mensaje(texto, true);
}

QString RejillaProductos::mensaje() const
{
    // Returns empty text while the grid page is showing.
    return currentWidget() == _paginaMensaje ? _texto->text() : QString();
}

void RejillaProductos::mostrar(const QList<Articulo>& productos, const Carrito& carrito)
{
    _giro->detener();
    // Las baldosas sobrantes se guardan para la próxima carga
    while (_enUso.size() > productos.size()) {
        // Hidden tiles keep their connections, so reusing them needs no reconnecting.
        TarjetaProducto* t = _enUso.takeLast();
        t->hide();
        _libres.append(t);
    }
    for (qsizetype i = 0; i < productos.size(); ++i) {
        TarjetaProducto* t = nullptr;
        if (i < _enUso.size()) {
            t = _enUso.at(i);
        } else {
            t = _libres.isEmpty() ? nullptr : _libres.takeLast();
            if (!t) {
                t = new TarjetaProducto(_contenedor);
                // Signals are connected only when a tile is created.
                connect(t, &TarjetaProducto::agregar, this, &RejillaProductos::agregar);
                connect(t, &TarjetaProducto::quitar, this, &RejillaProductos::quitar);
                connect(t, &TarjetaProducto::info, this, &RejillaProductos::info);
            }
            _enUso.append(t);
        }
        t->fijarEstrecha(_estrecha);
        t->fijarArticulo(productos.at(i));
    }
    fijarCantidades(carrito);
    // With no products, every tile is already in the free list, and the message page replaces the
    // grid.
    if (productos.isEmpty()) {
        _mensaje(QStringLiteral("No se encontró ese artículo"), false);
        return;
    }
    setCurrentWidget(_area);
    _colocar();
    for (TarjetaProducto* t : std::as_const(_enUso))
        t->show();
    // Each new result starts scrolled to the top.
    _area->verticalScrollBar()->setValue(0);
}

void RejillaProductos::fijarCantidades(const Carrito& carrito)
{
    for (TarjetaProducto* t : std::as_const(_enUso))
        t->fijarCantidad(carrito.items().buscar(t->articulo().id()));
}

TarjetaProducto* RejillaProductos::tarjeta(int productoId) const
{
    // Linear search over the tiles in use: the first match wins, and the result is nullptr if the
    // product is not showing.
    for (TarjetaProducto* t : _enUso)
        if (t->articulo().id() == productoId) return t;
    return nullptr;
}

void RejillaProductos::_colocar()
{
    const QSize tope = _estrecha ? kEstrecha : kAncha;
    // Never narrower than one tile, so even a very small view lays out one column.
    const int ancho = qMax(tope.width(), _area->viewport()->width() - 2 * kEspacio);
    // Tantas columnas como hagan falta para que ninguna baldosa pase del tope
    const int columnas = qMax(1, (ancho + kEspacio + tope.width() + kEspacio - 1) / (tope.width() + kEspacio));
    const int w = qMin(tope.width(), (ancho - (columnas - 1) * kEspacio) / columnas);
    const int h = tope.height();
    for (qsizetype i = 0; i < _enUso.size(); ++i) {
        const int fila = int(i) / columnas, col = int(i) % columnas;
        _enUso.at(i)->setGeometry(kEspacio + col * (w + kEspacio), kEspacio + fila * (h + kEspacio), w, h);
    }
    const int filas = (int(_enUso.size()) + columnas - 1) / columnas;
    // With 12 tiles in 5 columns, 3 rows give a height of 8 + 3 × 166 = 506.
    _contenedor->resize(_area->viewport()->width(), kEspacio + filas * (h + kEspacio));
}

bool RejillaProductos::eventFilter(QObject* o, QEvent* e)
{
    // Lays the tiles out again on every viewport resize, since they are positioned by hand.
    if (o == _area->viewport() && e->type() == QEvent::Resize) _colocar();
    return QStackedWidget::eventFilter(o, e);
}
