/*
 * Lets the cashier pick a recent sale, choose how many units of each line to give back, register
 * the return on the server and print a ticket. The screen is a two-page stack. Page 0 lists the
 * sales that `_cargar` fetches in the constructor, filtered live by the search field. Page 1 shows
 * the chosen sale's lines with minus and plus buttons. The chosen sale lives in `_elegida`, which
 * holds the per-product quantities; each press changes it, then `_actualizarBoton` repaints every
 * count and the submit button from it. `_ocupada` is set during the server call and blocks edits,
 * a second submit and going back.
 */
#include "app/selling/pantalla_devolucion.h"

#include "app/selling/fila_lista.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "core/checkout/resultado_venta.h"
#include "core/printing/fecha_recibo.h"
#include "core/printing/impresora_red.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used by the bar at construction and again by `volver`, which restores it after `_elegir`
// replaced the title with the sale name.
const QString kTitulo = QStringLiteral("Devolución");

// Área desplazable con una columna de ancho cómodo centrada; da la columna.
QVBoxLayout* columnaDesplazable(QWidget* pagina, QVBoxLayout* caja, const QString& nombre)
{
    auto* area = new QScrollArea(pagina);
    area->setObjectName(nombre);
    // A resizable inner widget follows the viewport width, so the column can widen up to its 720
    // px cap instead of keeping its size hint.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* dentro = new QWidget(area);
    auto* fuera = new QHBoxLayout(dentro);
    fuera->setContentsMargins(16, 12, 16, 16);
    auto* col = new QWidget(dentro);
    col->setMaximumWidth(720);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    fuera->addWidget(col, 1);
    area->setWidget(dentro);
    caja->addWidget(area, 1);
    // Callers add their rows to this inner column, not to the scroll area or the page layout.
    return v;
}

// El servidor guarda la hora en UTC; el cajero la lee en la de la tienda. Ilegible: tal cual.
QString fechaVisible(const QString& fecha)
{
    const auto local = fechaServidorLocal(fecha);
    return local ? local->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : fecha;
}

QPushButton* botonCantidad(const QString& texto, const QString& nombre, QWidget* padre)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("secundario"));
    // A fixed size keeps minus and plus identical on every row, whatever the count label between
    // them shows.
    b->setFixedSize(48, 44);
    return b;
}

// Fuera de la pantalla: el ticket puede salir después de cerrarla. Cualquier fallo se calla.
QCoro::Task<> imprimirCallado(QString tienda, QList<LineaDevuelta> lineas, QString nombre, double total)
{
    // The parameters are taken by value so the coroutine frame owns its copies; references would
    // dangle once the launching call has returned.
    try {
        co_await ImpresoraRed::imprimirDevolucion(std::move(tienda), std::move(lineas), std::move(nombre), total);
    } catch (...) {
    }
}

} // namespace

// Both pages are built up front, and the load is launched last. `_elegir` and `volver` rely on the
// list being index 0 and the detail being index 1.
PantallaDevolucion::PantallaDevolucion(OdooPtr odoo, QString tienda, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _tienda(std::move(tienda))
{
    setObjectName(QStringLiteral("pantallaDevolucion"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    _barra = new BarraApp(kTitulo, this);
    caja->addWidget(_barra);
    _paginas = new QStackedWidget(this);
    caja->addWidget(_paginas, 1);

    // Lista de ventas
    auto* lista = new QWidget(_paginas);
    auto* vl = new QVBoxLayout(lista);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setSpacing(0);
    auto* arriba = new QWidget(lista);
    auto* ha = new QHBoxLayout(arriba);
    ha->setContentsMargins(16, 12, 16, 0);
    _buscar = ListaBusqueda::campo(arriba, QStringLiteral("campoBuscarVenta"),
                                   QStringLiteral("Buscar por número o cliente"));
    _buscar->setMaximumWidth(720);
    ha->addWidget(_buscar, 1);
    vl->addWidget(arriba);
    // Every keystroke rebuilds the rows from the already loaded `_ventas`; no new server request
    // is made.
    connect(_buscar, &QLineEdit::textChanged, this, [this] { _mostrarLista(); });
    QVBoxLayout* col = columnaDesplazable(lista, vl, QStringLiteral("listaVentas"));
    // The spinner gets no parent here; adding it to the column layout reparents it into the page.
    _giro = new Cargando(nullptr, 32);
    col->addWidget(_giro, 0, Qt::AlignHCenter);
    _textoLista = new Etiqueta(QString());
    _textoLista->setObjectName(QStringLiteral("textoLista"));
    _textoLista->setProperty("rol", QStringLiteral("secundario"));
    _textoLista->setAlignment(Qt::AlignCenter);
    _textoLista->setWordWrap(true);
    _textoLista->hide();
    col->addWidget(_textoLista);
    // The rows layout ends with a stretch, and `_mostrarLista` inserts rows before it so they stay
    // packed at the top.
    _filas = new QVBoxLayout;
    _filas->setSpacing(4);
    _filas->addStretch();
    col->addLayout(_filas, 1);
    _paginas->addWidget(lista);

    // Detalle de la venta elegida
    auto* detalle = new QWidget(_paginas);
    auto* vd = new QVBoxLayout(detalle);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(0);
    QVBoxLayout* cd = columnaDesplazable(detalle, vd, QStringLiteral("lineasVenta"));
    _mensaje = new AvisoError(detalle);
    _mensaje->setObjectName(QStringLiteral("mensajeDevolucion"));
    cd->addWidget(_mensaje);
    auto* pista = new Etiqueta(QStringLiteral("Elige cuántas unidades devolver de cada artículo"));
    pista->setProperty("rol", QStringLiteral("secundario"));
    pista->setWordWrap(true);
    cd->addWidget(pista);
    _lineas = new QVBoxLayout;
    _lineas->setSpacing(4);
    cd->addLayout(_lineas);
    cd->addStretch();
    auto* abajo = new QWidget(detalle);
    auto* hb = new QHBoxLayout(abajo);
    hb->setContentsMargins(16, 8, 16, 12);
    // The button starts with no text; `_actualizarBoton` fills in the amount or blanks it while
    // busy.
    _devolver = new QPushButton(abajo);
    _devolver->setObjectName(QStringLiteral("botonDevolver"));
    _devolver->setMinimumHeight(48);
    _devolver->setMaximumWidth(720);
    // A layout inside the button hosts the small spinner at its right edge, visible when the text
    // is blanked during submission.
    auto* enBoton = new QHBoxLayout(_devolver);
    enBoton->setContentsMargins(12, 0, 12, 0);
    _giroBoton = new Cargando(_devolver, 20);
    // Stopped until `_confirmar` sets `_ocupada` and `_actualizarBoton` starts it.
    _giroBoton->detener();
    enBoton->addWidget(_giroBoton, 0, Qt::AlignRight | Qt::AlignVCenter);
    hb->addWidget(_devolver, 1);
    vd->addWidget(abajo);
    connect(_devolver, &QPushButton::clicked, this, [this] { tarin::lanzar(_confirmar()); });
    _paginas->addWidget(detalle);

    tarin::lanzar(_cargar());
}

// `vivo` is checked after each await because the screen can be destroyed while the request is
// pending.
QCoro::Task<> PantallaDevolucion::_cargar()
{
    QPointer vivo(this);
    // While the spinner runs, `_mostrarLista` returns at once, so typing in the search field
    // before the data arrives does nothing.
    _giro->iniciar();
    std::optional<QString> error;
    try {
        QList<VentaRef> ventas = co_await _odoo->ventasRecientes();
        if (!vivo) co_return;
        _ventas = std::move(ventas);
    } catch (...) {
        if (!vivo) co_return;
        error = textoDeError(std::current_exception());
    }
    // The spinner must stop before `_mostrarLista` runs, otherwise its early return would leave
    // the list empty.
    _giro->detener();
    if (error) {
        // On failure the rows are cleared and the error text takes their place; `_ventas` keeps
        // whatever it held before.
        ListaBusqueda::vaciar(_filas);
        _textoLista->setText(*error);
        _textoLista->show();
        co_return;
    }
    _mostrarLista();
}

// Rebuilds all rows from `_ventas` filtered by the current search text.
void PantallaDevolucion::_mostrarLista()
{
    if (_giro->activo()) return;
    ListaBusqueda::vaciar(_filas);
    const QList<VentaRef> ventas = filtrarVentas(_ventas, _buscar->text());
    // The label is set to the empty-list text on every rebuild, which also replaces a previous
    // load error, and is shown only when the filter leaves nothing.
    _textoLista->setText(QStringLiteral("No hay ventas para devolver"));
    _textoLista->setVisible(ventas.isEmpty());
    for (const VentaRef& v : ventas) {
        auto* fila = new FilaLista;
        fila->setObjectName(QStringLiteral("filaVenta"));
        fila->fijarTitulo(v.name, 1);
        const QString fecha = fechaVisible(v.fecha);
        // The detail reads "date · client", or the date alone when the sale has no client.
        fila->fijarDetalle(v.cliente.isEmpty() ? fecha : fecha + QStringLiteral("  ·  ") + v.cliente);
        fila->fijarFinal(Tarin::pesos(v.total));
        fila->setProperty("venta", v.name);
        // The lambda keeps its own copy of the sale, so the row does not depend on `_ventas`
        // staying unchanged.
        connect(fila, &QPushButton::clicked, this, [this, v] { _elegir(v); });
        // count() - 1 places the row just before the trailing stretch.
        _filas->insertWidget(_filas->count() - 1, fila);
    }
}

void PantallaDevolucion::_elegir(const VentaRef& venta)
{
    // `emplace` replaces any previous choice, so reopening a sale starts from a fresh set of
    // quantities.
    _elegida.emplace(venta);
    _mensaje->fijarTexto({});
    _barra->fijarTitulo(QStringLiteral("Devolver de ") + venta.name);
    _mostrarDetalle();
    // The detail page is built before it is switched to, so it never shows stale lines.
    _paginas->setCurrentIndex(1);
    _devolver->setFocus();
}

void PantallaDevolucion::volver()
{
    // On the list page the normal back behaviour leaves the screen.
    if (!_elegida) {
        Pantalla::volver();
        return;
    }
    // Mientras se registra la devolución no se suelta la venta: la respuesta la necesita.
    if (_ocupada) return;
    // Dropping the choice discards the quantities picked so far.
    _elegida.reset();
    _mensaje->fijarTexto({});
    _barra->fijarTitulo(kTitulo);
    _paginas->setCurrentIndex(0);
    _buscar->setFocus();
}

void PantallaDevolucion::_mostrarDetalle()
{
    // Clears the previous sale's rows; `deleteLater` defers destroying the widgets to the event
    // loop.
    while (QLayoutItem* item = _lineas->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const VentaRef& venta = _elegida->venta();
    for (const LineaVenta& l : venta.lineas) {
        auto* fila = new QWidget;
        fila->setObjectName(QStringLiteral("lineaDevolver"));
        // `_actualizarBoton` reads this property to look up the row's quantity. Two lines with the
        // same product therefore show the same count.
        fila->setProperty("productId", l.productId);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 6, 0, 6);
        h->setSpacing(8);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto* nombre = new Etiqueta(l.nombre, fila);
        nombre->setObjectName(QStringLiteral("nombreLinea"));
        nombre->setWordWrap(true);
        textos->addWidget(nombre);
        auto* detalle = new Etiqueta(QStringLiteral("Vendidas: ") + Tarin::cant(l.qty) + QStringLiteral("  ·  ") +
                                         Tarin::pesos(l.netoUnitario()) + QStringLiteral(" c/u"),
                                     fila);
        detalle->setProperty("rol", QStringLiteral("secundario"));
        textos->addWidget(detalle);
        h->addLayout(textos, 1);
        auto* menos = botonCantidad(QStringLiteral("−"), QStringLiteral("botonMenos"), fila);
        auto* cantidad = new Etiqueta(QString(), fila);
        cantidad->setObjectName(QStringLiteral("cantidadDevolver"));
        cantidad->setAlignment(Qt::AlignCenter);
        cantidad->setMinimumWidth(40);
        auto* mas = botonCantidad(QStringLiteral("+"), QStringLiteral("botonMas"), fila);
        h->addWidget(menos);
        h->addWidget(cantidad);
        h->addWidget(mas);
        const int id = l.productId;
        connect(menos, &QPushButton::clicked, this, [this, id] {
            // Rechecked inside the handler because the buttons only reflect the busy state after a
            // repaint.
            if (!_elegida || _ocupada) return;
            _elegida->restar(id);
            _actualizarBoton();
        });
        connect(mas, &QPushButton::clicked, this, [this, id] {
            if (!_elegida || _ocupada) return;
            _elegida->sumar(id);
            _actualizarBoton();
        });
        _lineas->addWidget(fila);
    }
    // Paints the initial counts, the button states and the submit label for the new rows.
    _actualizarBoton();
}

void PantallaDevolucion::_actualizarBoton()
{
    if (!_elegida) return;
    // Las líneas del mismo producto comparten su cantidad: se repintan todas.
    for (int i = 0; i < _lineas->count(); ++i) {
        QWidget* fila = _lineas->itemAt(i)->widget();
        if (!fila) continue;
        const int id = fila->property("productId").toInt();
        // The child widgets are found by the object names set in `_mostrarDetalle`; renaming them
        // there breaks this lookup.
        fila->findChild<QLabel*>(QStringLiteral("cantidadDevolver"))->setText(Tarin::cant(_elegida->cantidad(id)));
        fila->findChild<QPushButton*>(QStringLiteral("botonMenos"))->setEnabled(!_ocupada && _elegida->puedeRestar(id));
        fila->findChild<QPushButton*>(QStringLiteral("botonMas"))->setEnabled(!_ocupada && _elegida->puedeSumar(id));
    }
    // While busy the text is blanked so only the spinner shows. Otherwise it reads "Devolver "
    // followed by the amount, for example the formatted 250 for a total of 250.
    _devolver->setText(_ocupada ? QString() : QStringLiteral("Devolver ") + Tarin::pesos(_elegida->total()));
    // Requires at least one piece, the same rule `_confirmar` checks before sending.
    _devolver->setEnabled(!_ocupada && _elegida->piezas() >= 1);
    if (_ocupada)
        _giroBoton->iniciar();
    else
        _giroBoton->detener();
}

QCoro::Task<> PantallaDevolucion::_confirmar()
{
    // Ignores a second press while a submission is running.
    if (!_elegida || _ocupada) co_return;
    if (_elegida->piezas() < 1) {
        _mensaje->fijarTexto(QStringLiteral("Elige al menos una unidad para devolver."));
        co_return;
    }
    QPointer vivo(this);
    _ocupada = true;
    _mensaje->fijarTexto({});
    _actualizarBoton();
    // The ticket lines and total are taken before the call, so the printed ticket matches what was
    // sent.
    const QList<LineaDevuelta> impresas = _elegida->lineasImpresas();
    const double total = _elegida->total();
    std::optional<ResultadoVenta> hecha;
    try {
        // Sends the per-product quantities and the sale name. If it throws, the error is shown and
        // `hecha` stays empty.
        hecha = co_await _odoo->registrarDevolucion(_elegida->cantidades(), _elegida->venta().name);
    } catch (...) {
        if (!vivo) co_return;
        _mensaje->fijarTexto(textoDeError(std::current_exception()));
    }
    if (!vivo) co_return;
    // Busy is cleared on both success and failure, so after an error the cashier can edit and
    // retry.
    _ocupada = false;
    _actualizarBoton();
    if (!hecha) co_return;

    _imprimir(impresas, hecha->name, total);
    auto* d = new Dialogo(this, QStringLiteral("Devolución hecha"));
    d->setObjectName(QStringLiteral("dialogoDevolucionHecha"));
    // Not dismissable, so the dialog answers only through its Listo button.
    d->fijarDescartable(false);
    d->agregarTexto(hecha->name + QLatin1Char('\n') + QStringLiteral("Se devolvieron ") + Tarin::pesos(total) +
                    QLatin1Char('.'));
    QPushButton* otra = d->agregarBoton(QStringLiteral("Reimprimir"), 0, QStringLiteral("secundario"));
    otra->setObjectName(QStringLiteral("botonReimprimir"));
    // Reimprimir no cierra el diálogo.
    disconnect(otra, &QPushButton::clicked, d, nullptr);
    const QString nombre = hecha->name;
    // Captures copies so every reprint uses the same lines, name and total as the first ticket.
    connect(otra, &QPushButton::clicked, this, [this, impresas, nombre, total] { _imprimir(impresas, nombre, total); });
    d->agregarBoton(QStringLiteral("Listo"), 1)->setObjectName(QStringLiteral("botonListo"));
    d->abrir();
    // After Listo the screen closes with true, the value the caller receives for a completed
    // return.
    co_await d->respuesta();
    if (!vivo) co_return;
    cerrar(true);
}

void PantallaDevolucion::_imprimir(const QList<LineaDevuelta>& lineas, const QString& nombre, double total)
{
    // Solo la impresora de red: la del sistema no recibe devoluciones.
    if (!ImpresoraRed::guardada()) return;
    // Launched detached, so the ticket can finish printing after the screen is gone.
    tarin::lanzar(imprimirCallado(_tienda, lineas, nombre, total));
}

namespace {

// Registers canned replies for the recent-sales and return-creation calls, then builds the screen.
// A positive `toquesMas` schedules a script that opens the first sale, presses plus buttons and
// optionally submits.
Pantalla* muestraDevolucion(ContextoRecorrido& c, int toquesMas, bool devolver)
{
    c.responder(QStringLiteral("pos.order"), QStringLiteral("ventas_recientes"), QJsonDocument::fromJson(R"([
      {"name": "Venta/0042", "fecha": "2026-12-15 14:03:00", "total": 425.5, "cliente": "María Pérez",
       "lineas": [{"product_id": 7, "nombre": "Arroz Selecto 5 lb", "qty": 2, "price_unit": 100, "discount": 10},
                  {"product_id": 9, "nombre": "Aceite de soya Crisol 1 L", "qty": 3, "price_unit": 50},
                  {"product_id": 11, "nombre": "Leche evaporada Carnation 315 g", "qty": 1, "price_unit": 55.5}]},
      {"name": "Venta/0041", "fecha": "2026-12-15 13:10:00", "total": 60, "cliente": false, "lineas": []},
      {"name": "Venta/0040", "fecha": "2026-12-15 12:55:00", "total": 1280, "cliente": "Ferretería Núñez",
       "lineas": []},
      {"name": "Venta/0039", "fecha": "2026-12-15 11:20:00", "total": 95, "cliente": false, "lineas": []}
    ])").array());
    c.responder(QStringLiteral("pos.order"), QStringLiteral("crear_devolucion_app"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("Venta/0042/DEV/1")}});
    auto* p = new PantallaDevolucion(c.odoo, QStringLiteral("Colmado La Esquina"));
    if (toquesMas > 0)
        QTimer::singleShot(150, p, [p, toquesMas, devolver] {
            const auto filas = p->findChildren<QPushButton*>(QStringLiteral("filaVenta"));
            if (filas.isEmpty()) return;
            filas.first()->click();
            const auto mas = p->findChildren<QPushButton*>(QStringLiteral("botonMas"));
            for (int i = 0; i < toquesMas && i < mas.size() * 2; ++i) mas.at(i % mas.size())->click();
            if (devolver) p->findChild<QPushButton*>(QStringLiteral("botonDevolver"))->click();
        });
    return p;
}

} // namespace

// Three tours: the plain list, the detail after two presses, and a finished return.
TARIN_RECORRIDO("devolucion", [](ContextoRecorrido& c) { return muestraDevolucion(c, 0, false); })
TARIN_RECORRIDO("devolucion_detalle", [](ContextoRecorrido& c) { return muestraDevolucion(c, 2, false); })
TARIN_RECORRIDO("devolucion_hecha", [](ContextoRecorrido& c) { return muestraDevolucion(c, 2, true); })
