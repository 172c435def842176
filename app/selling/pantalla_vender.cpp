/*
 * Main selling screen: a product grid with search and categories, the cart beside it or as a
 * bottom bar, and a physical-key path for the barcode reader. Cart, held sales and keypad changes
 * all funnel into `_refrescar`, which repaints every view. Loads run as detached coroutines that
 * recheck a QPointer when they resume, and `_cargar` also drops stale replies by generation. Keys
 * reach the scanner only when nothing else holds focus, so every dialog, sheet or pushed screen is
 * followed by `_recuperarFoco`.
 */
#include "app/selling/pantalla_vender.h"

#include "app/checkout/pantalla_cobrar.h"
#include "app/selling/elegir_producto_sheet.h"
#include "app/selling/info_producto.h"
#include "app/selling/muestras_catalogo.h"
#include "app/selling/pantalla_devolucion.h"
#include "app/selling/venta_barra_categorias.h"
#include "app/selling/venta_carrito.h"
#include "app/selling/venta_hoja_carrito.h"
#include "app/selling/venta_rejilla.h"
#include "app/selling/venta_tarjeta.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/adaptable.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/dialogo.h"
#include "app/ui/iconos.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/selling/contador_catalogo.h"
#include "core/shell/tarin.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

PantallaVender::PantallaVender(OdooPtr odoo, QString empresa, std::optional<int> cajeroId, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa)), _cajeroId(cajeroId)
{
    setObjectName(QStringLiteral("pantallaVender"));
    // El foco propio: recibe el lector y el teclado cuando ningún campo lo tiene
    setFocusPolicy(Qt::StrongFocus);

    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    // With no company name the bar title falls back to "Vender".
    auto* barra = new BarraApp(_empresa.isEmpty() ? QStringLiteral("Vender") : _empresa, this, false);
    auto* devolucion = barra->agregarAccion(Icono::devolucion, QStringLiteral("Devolución"),
                                            QStringLiteral("botonDevolucion"));
    // No focus, so clicking the action does not take the keyboard away from the screen and the
    // reader.
    devolucion->setFocusPolicy(Qt::NoFocus);
    connect(devolucion, &QToolButton::clicked, this, [this] { tarin::lanzar(_devolucion()); });
    auto* lector = new QToolButton(barra);
    lector->setObjectName(QStringLiteral("lectorListo"));
    lector->setText(QStringLiteral("Lector listo"));
    lector->setIcon(Iconos::de(Icono::lector, Colores::blanco));
    lector->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lector->setProperty("rol", QStringLiteral("lectorListo"));
    // Solo una señal de que el lector escribe aquí: no se toca
    lector->setAttribute(Qt::WA_TransparentForMouseEvents);
    lector->setFocusPolicy(Qt::NoFocus);
    barra->layout()->addWidget(lector);
    caja->addWidget(barra);

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(0);
    _lateral = new CarritoLateral(_carrito, _teclado, this);
    connect(_lateral, &CarritoLateral::retener, this, &PantallaVender::_retener);
    connect(_lateral, &CarritoLateral::verEspera, this, [this] { tarin::lanzar(_verEspera()); });
    connect(_lateral, &CarritoLateral::quitarCliente, this, [this] {
        // `_venta` is not connected to any signal here, so both fields are cleared and the views
        // are refreshed by hand.
        _venta.partnerId.reset();
        _venta.partnerNombre.reset();
        _refrescar();
    });
    connect(_lateral, &CarritoLateral::quitarNota, this, [this] {
        _venta.nota.reset();
        _refrescar();
    });
    connect(_lateral, &CarritoLateral::cliente, this, [this] { tarin::lanzar(_elegirCliente()); });
    connect(_lateral, &CarritoLateral::cobrar, this, [this] { tarin::lanzar(_irACobrar()); });
    connect(_lateral, &CarritoLateral::accion, this, &PantallaVender::_accion);
    cuerpo->addWidget(_lateral);
    cuerpo->addWidget(_columnaProductos(), 1);
    caja->addLayout(cuerpo, 1);

    _barraEstrecha = new BarraCarritoEstrecha(this);
    connect(_barraEstrecha, &QPushButton::clicked, this, [this] { tarin::lanzar(_abrirHojaCarrito()); });
    caja->addWidget(_barraEstrecha);

    connect(&_carrito, &Carrito::cambio, this, &PantallaVender::_refrescar);
    connect(&_enEspera, &VentasEnEspera::cambio, this, &PantallaVender::_refrescar);
    connect(&_teclado, &TecladoVenta::modoCambiado, this, &PantallaVender::_refrescar);
    // Otra pantalla cambió productos o categorías en el servidor: se vuelve a cargar lo mostrado
    connect(&catalogoDirty(), &ContadorCatalogo::cambio, this, [this] {
        tarin::lanzar(_cargarCategorias());
        tarin::lanzar(_cargar());
    });

    // The current shape is applied once right away, so the first layout matches before any change
    // signal arrives.
    _forma = new Adaptable(this);
    connect(_forma, &Adaptable::formaCambiada, this, &PantallaVender::_aplicarForma);
    _aplicarForma(_forma->ancha());

    // Categorías, giro y grilla a la vez
    tarin::lanzar(_cargarCategorias());
    tarin::lanzar(_cargarGiro());
    tarin::lanzar(_cargar());
}

// Must run before the loads in the constructor, because `_cargar` reads `_buscar` and the grid.
QWidget* PantallaVender::_columnaProductos()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("columnaProductos"));
    auto* caja = new QVBoxLayout(w);
    caja->setContentsMargins(12, 12, 12, 0);
    caja->setSpacing(6);
    _buscar = new QLineEdit(w);
    _buscar->setObjectName(QStringLiteral("campoBuscarVenta"));
    _buscar->setPlaceholderText(QStringLiteral("Nombre o código"));
    _buscar->setMinimumHeight(48);
    _buscar->setClearButtonEnabled(true);
    auto* ir = _buscar->addAction(Iconos::de(Icono::siguiente, Colores::navy, Colores::grisClaro),
                                  QLineEdit::TrailingPosition);
    ir->setObjectName(QStringLiteral("accionBuscar"));
    ir->setToolTip(QStringLiteral("Buscar"));
    connect(ir, &QAction::triggered, this, [this] { tarin::lanzar(_cargar()); });
    connect(_buscar, &QLineEdit::returnPressed, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(_buscar);

    // The category bar shares `_nav` with `_cargar`, which reads the selected category id from it.
    _barra = new BarraCategorias(_nav, w);
    connect(_barra, &BarraCategorias::tocada, this, [this] { tarin::lanzar(_cargar()); });
    connect(_barra, &BarraCategorias::borrar, this,
            [this](const Categoria& c) { tarin::lanzar(_borrarCategoria(c)); });
    caja->addWidget(_barra);

    _rejilla = new RejillaProductos(w);
    connect(_rejilla, &RejillaProductos::agregar, this, &PantallaVender::_agregar);
    connect(_rejilla, &RejillaProductos::quitar, this,
            [this](const Articulo& a) { _carrito.quitarUno(a.id()); });
    connect(_rejilla, &RejillaProductos::info, this, &PantallaVender::_mostrarInfo);
    caja->addWidget(_rejilla, 1);
    return w;
}

bool PantallaVender::ancha() const
{
    return _forma->ancha();
}

void PantallaVender::_aplicarForma(bool ancha)
{
    // Narrow shapes hide the side cart; `_refrescar` then shows the bottom bar in its place.
    _lateral->setVisible(ancha);
    _acomodarCarrito();
    _rejilla->fijarEstrecha(!ancha);
    _refrescar();
}

void PantallaVender::resizeEvent(QResizeEvent* e)
{
    Pantalla::resizeEvent(e);
    _acomodarCarrito();
}

void PantallaVender::_acomodarCarrito()
{
    // Alto de la pantalla con el que una sola columna aún deja ver cinco líneas con el teclado
    // debajo; por debajo, y si la rejilla conserva unas cuatro baldosas, el teclado va aparte.
    constexpr int kAltoUnaColumna = 780;
    constexpr int kAnchoRejilla = 440;
    // Skips the check until `_forma` exists; the resize that reaches it first may come from
    // construction.
    if (!_forma) return;
    // Two columns only when wide, shorter than 780 and wide enough for cart, tools and a 440 px
    // grid. For example, a height of 700 with enough width gives two columns, while a height of
    // 800 always gives one.
    const bool dos = ancha() && height() < kAltoUnaColumna &&
                     width() >= CarritoLateral::kAncho + CarritoLateral::kAnchoHerramientas + kAnchoRejilla;
    _lateral->fijarDosColumnas(dos);
}

void PantallaVender::_refrescar()
{
    // The side cart is only refreshed while it is shown. The bar gets !ancha() to decide whether
    // it should appear.
    if (_lateral->isVisibleTo(this)) _lateral->refrescar(_enEspera, _venta);
    _barraEstrecha->refrescar(_carrito, !ancha());
    _rejilla->fijarCantidades(_carrito);
}

QWidget* PantallaVender::_anfitrion()
{
    // Returns the outermost ancestor that is a Pantalla, or this screen. Notices, dialogs and
    // sheets are anchored there.
    QWidget* r = this;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<Pantalla*>(w)) r = w;
    return r;
}

void PantallaVender::_recuperarFoco()
{
    if (isVisible()) setFocus(Qt::OtherFocusReason);
}

bool PantallaVender::_tengoElTeclado() const
{
    // True when no widget holds focus or this screen does; any field or overlay with focus keeps
    // the keys.
    const QWidget* f = window()->focusWidget();
    return !f || f == this;
}

void PantallaVender::showEvent(QShowEvent* e)
{
    Pantalla::showEvent(e);
    _recuperarFoco();
}

// --- Carga ---

QCoro::Task<> PantallaVender::_cargar()
{
    QPointer vivo(this);
    // Each load takes a new generation number. If the search is submitted twice, the first reply
    // comes back with turn 1 while `_generacion` is 2 and is dropped.
    const int turno = ++_generacion;
    _cargando = true;
    _error.reset();
    _rejilla->cargando();
    QList<Articulo> lista;
    std::optional<QString> fallo;
    try {
        lista = co_await CatalogoSinRed::de().buscarArticulos(_odoo, _buscar->text(), _nav.categoriaId());
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo || turno != _generacion) co_return;
    _cargando = false;
    if (fallo) {
        _error = fallo;
        _rejilla->error(*fallo);
        co_return;
    }
    _productos = lista;
    // The fresh list is passed to the cart before the grid shows it with the cart's quantities.
    _carrito.conocer(lista);
    _rejilla->mostrar(lista, _carrito);
}

QCoro::Task<> PantallaVender::_cargarCategorias()
{
    QPointer vivo(this);
    QList<Categoria> lista;
    bool ok = true;
    try {
        lista = co_await CatalogoSinRed::de().categorias(_odoo);
    } catch (...) {
        ok = false; // barra vacía (o la de antes); la venta sigue
    }
    if (!vivo || !ok) co_return;
    // Only a successful load replaces the categories and rebuilds the bar.
    _nav.fijarCategorias(lista);
    _barra->reconstruir();
}

QCoro::Task<> PantallaVender::_cargarGiro()
{
    QPointer vivo(this);
    const QString g = co_await _odoo->giro();
    if (!vivo) co_return;
    // Kept for the product info sheet opened by `_mostrarInfo`.
    _giro = g;
}

// --- Carrito y lector ---

void PantallaVender::_agregar(const Articulo& a)
{
    _carrito.agregar(a);
    // Tapping a tile gives focus back to the screen so the reader's keys keep arriving here.
    _recuperarFoco();
}

void PantallaVender::keyPressEvent(QKeyEvent* e)
{
    // Keys the scanner handles are accepted; all others go to the base screen.
    if (_teclaFisica(e))
        e->accept();
    else
        Pantalla::keyPressEvent(e);
}

bool PantallaVender::_teclaFisica(QKeyEvent* e)
{
    // Con un campo de texto o una capa con el foco, la tecla es de ellos
    if (!_tengoElTeclado()) return false;
    const Escaner::Accion accion = _escaner.teclaFisica(*e);
    // Pasar leaves the key unhandled, Consumida swallows it with no action, Cobrar opens checkout,
    // and Buscar looks up the finished code.
    switch (accion.resultado) {
    case Escaner::Resultado::Pasar:
        return false;
    case Escaner::Resultado::Consumida:
        break;
    case Escaner::Resultado::Cobrar:
        tarin::lanzar(_irACobrar());
        break;
    case Escaner::Resultado::Buscar:
        tarin::lanzar(_procesarEscaneo(accion.escaneo));
        break;
    }
    return true;
}

QCoro::Task<> PantallaVender::_procesarEscaneo(Escaner::Escaneo escaneo)
{
    // El primer carácter ya se deshizo y la etiqueta ya se leyó (Escaner)
    QPointer vivo(this);
    std::optional<Articulo> encontrado;
    std::optional<QString> fallo;
    try {
        // Looks up the code that `Escaner` chose for the search, which can differ from the raw
        // scanned text.
        encontrado = co_await CatalogoSinRed::de().buscarPorCodigo(_odoo, escaneo.codigoBuscar());
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (fallo) {
        Aviso::mostrar(_anfitrion(), *fallo, Aviso::Error);
        co_return;
    }
    if (!encontrado) {
        // An unknown code from a label gets a 2-second error notice. A plain unknown code offers
        // to link it to a product.
        if (escaneo.etiqueta)
            Aviso::mostrar(_anfitrion(), Escaner::avisoNoEncontrado(*escaneo.etiqueta), Aviso::Error, 2000);
        else
            co_await _codigoNoEncontrado(escaneo.codigo);
        co_return;
    }
    // `Escaner` adds the found article and may return a short notice, shown for 1 second.
    const QString aviso = _escaner.agregarEncontrado(*encontrado, escaneo);
    _recuperarFoco();
    if (!aviso.isEmpty()) Aviso::mostrar(_anfitrion(), aviso, Aviso::Info, 1000);
}

QCoro::Task<> PantallaVender::_codigoNoEncontrado(QString codigo)
{
    QPointer vivo(this);
    // Asks first, then lets the cashier pick a product. Cancelling at either step only refocuses
    // the screen.
    const bool enlazar = co_await preguntar(
        _anfitrion(), QStringLiteral("Código no registrado"), Escaner::textoCodigoNoRegistrado(codigo),
        QStringLiteral("Cancelar"), QStringLiteral("Enlazar a un producto"));
    if (!vivo) co_return;
    if (!enlazar) {
        _recuperarFoco();
        co_return;
    }
    const std::optional<Articulo> elegido = co_await ElegirProductoSheet::elegir(_anfitrion(), _odoo);
    if (!vivo) co_return;
    _recuperarFoco();
    if (!elegido) co_return;

    std::optional<QString> mensaje;
    try {
        const int plantilla = co_await _odoo->plantillaDeProducto(elegido->id());
        // `asignarBarcode` returns a message only on failure; the catch turns an exception into
        // the same kind of message.
        mensaje = co_await _odoo->asignarBarcode(plantilla, codigo);
    } catch (...) {
        mensaje = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (mensaje) {
        Aviso::mostrar(_anfitrion(), *mensaje, Aviso::Error);
        co_return;
    }
    _agregar(*elegido);
    // Marks the catalogue dirty, which also triggers the reload connected in this screen's
    // constructor.
    marcarCatalogoSucio();
    Aviso::mostrar(_anfitrion(),
                   QStringLiteral("Código ") + codigo + QStringLiteral(" enlazado a ") +
                       elegido->nombreMostrar(),
                   Aviso::Exito, 2000);
}

QCoro::Task<> PantallaVender::_irACobrar()
{
    Navegador* nav = navegador();
    // Skips when a checkout is already open, the cart is empty, or there is no navigator to push
    // onto.
    if (_cobrando || _carrito.vacio() || !nav) co_return;
    QPointer vivo(this);
    _cobrando = true;
    // El cobro recibe copias: lo que haga no toca este carrito
    auto* cobro = new PantallaCobrar(_odoo, _carrito.contenido(), _venta, _cajeroId, _empresa);
    const QVariant r = co_await nav->empujar(cobro);
    if (!vivo) co_return;
    _cobrando = false;
    // True means the sale was registered or queued; false leaves the cart as it was for another
    // try.
    if (r.toBool()) {
        // Venta registrada o en cola: la próxima empieza limpia (las ventas en espera se quedan)
        _carrito.vaciar();
        _venta.limpiar();
        _refrescar();
    }
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_abrirHojaCarrito()
{
    QPointer vivo(this);
    // The sheet reports whether the cashier asked to check out from it.
    const bool cobrar = co_await abrirHojaCarrito(_anfitrion(), _carrito);
    if (!vivo) co_return;
    _recuperarFoco();
    if (cobrar) co_await _irACobrar();
}

QCoro::Task<> PantallaVender::_devolucion()
{
    Navegador* nav = navegador();
    if (!nav) co_return;
    QPointer vivo(this);
    // Pushes the return screen with the company name as the store. Its result is not used here.
    co_await nav->empujar(new PantallaDevolucion(_odoo, _empresa));
    if (vivo) _recuperarFoco();
}

void PantallaVender::_mostrarInfo(const Articulo& a)
{
    QPointer vivo(this);
    AccionesProducto acciones;
    // Each action captures a QPointer and a copy of the article, so pressing it after the screen
    // is gone does nothing.
    acciones.agregar = [vivo, a] {
        if (vivo) vivo->_agregar(a);
    };
    acciones.editar = [vivo, a] {
        if (vivo) tarin::lanzar(vivo->_editarProducto(a));
    };
    acciones.duplicar = [vivo, a] {
        if (vivo) tarin::lanzar(vivo->_duplicarProducto(a));
    };
    mostrarInfoProducto(_anfitrion(), a, _giro, _odoo, acciones);
}

void PantallaVender::_accion(const QString& clave)
{
    // `devolucion`, `nota` and `descuento` are handled. Any other key only shows a notice.
    if (clave == QLatin1String("devolucion"))
        tarin::lanzar(_devolucion());
    else if (clave == QLatin1String("nota"))
        tarin::lanzar(_editarNota());
    else if (clave == QLatin1String("descuento"))
        tarin::lanzar(_descuentoGlobal());
    else
        Aviso::mostrar(_anfitrion(), clave + QStringLiteral(": se activa en Odoo cuando la tienda lo use."));
}

namespace {
// Toca lo que se llame así, como lo haría el cajero.
void tocar(QWidget* p, const QString& nombre)
{
    if (auto* b = p->findChild<QAbstractButton*>(nombre)) b->click();
}

void agregarMuestras(PantallaVender* p, const QList<int>& ids)
{
    // Tiles are found by the name `tarjeta_<id>`. A missing tile is skipped, and emitting
    // `agregar` follows the same path as a tap.
    for (const int id : ids)
        if (auto* t = p->findChild<TarjetaProducto*>(QStringLiteral("tarjeta_%1").arg(id)))
            Q_EMIT t->agregar(t->articulo());
}

Pantalla* muestraVender(ContextoRecorrido& c, bool conCarrito)
{
    // Schedules the sample catalogue replies before the screen starts its loads.
    MuestrasCatalogo::programar(c);
    auto* p = new PantallaVender(c.odoo, QStringLiteral("Colmado La Esquina"), std::nullopt);
    if (conCarrito) {
        // Como si el cajero tocara tres baldosas en cuanto llega la grilla
        QTimer::singleShot(150, p, [p] { agregarMuestras(p, {101, 104, 102, 101}); });
    }
    return p;
}
} // namespace

TARIN_RECORRIDO("vender", [](ContextoRecorrido& c) { return muestraVender(c, true); })
TARIN_RECORRIDO("vender_vacio", [](ContextoRecorrido& c) { return muestraVender(c, false); })
TARIN_RECORRIDO("vender_espera", [](ContextoRecorrido& c) {
    // Builds two held sales: one with 101 and 103, another with three units of 106. It then opens
    // the held-sales list.
    auto* p = muestraVender(c, false);
    // Dos ventas apartadas y la lista abierta
    QTimer::singleShot(150, p, [p] {
        auto* v = static_cast<PantallaVender*>(p);
        agregarMuestras(v, {101, 103});
        tocar(v, QStringLiteral("botonRetener"));
        agregarMuestras(v, {106, 106, 106});
        tocar(v, QStringLiteral("botonRetener"));
        tocar(v, QStringLiteral("botonEsperaVacio"));
    });
    return p;
})
