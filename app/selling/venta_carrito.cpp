/*
 * Builds the cart side panel: a header with held-sales, hold and empty buttons; removable chips
 * for customer and note; a stack that switches between an empty-cart welcome and the line list;
 * totals; a grid of action buttons; and the sales keypad. The panel keeps references to the
 * Carrito and TecladoVenta. Of the buttons built here, only Vaciar changes the cart directly; the
 * rest re-emit as the panel's signals for the screen to handle. refrescar sets every label,
 * visibility and stack page from the cart, the held sales and the sale data, so it must run after
 * any of them changes.
 */
#include "app/selling/venta_carrito.h"

#include "app/selling/venta_renglon.h"
#include "app/selling/venta_teclado.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/selling/carrito.h"
#include "core/selling/ventas_en_espera.h"
#include "core/shell/tarin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared setup for every button here: no focus, so a tap leaves keyboard focus where it was, a
// pointing-hand cursor, and a "rol" property tagging its role.
QPushButton* boton(const QString& texto, const QString& nombre, const QString& rol, QWidget* padre)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setProperty("rol", rol);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Ficha de cliente o nota: icono, texto y una marca que la quita.
QWidget* ficha(const QIcon& icono, const QString& nombre, QLabel*& texto, QToolButton*& quitar, QWidget* padre)
{
    // The text label and remove button come back through the reference parameters, so the caller
    // can keep the label for refrescar and connect the button. The text is capped at 150 px wide.
    auto* f = new QFrame(padre);
    f->setObjectName(nombre);
    f->setProperty("rol", QStringLiteral("fichaVenta"));
    auto* fila = new QHBoxLayout(f);
    fila->setContentsMargins(10, 0, 2, 0);
    fila->setSpacing(6);
    auto* i = new Etiqueta(f);
    i->setPixmap(icono.pixmap(18, 18));
    fila->addWidget(i);
    texto = new Etiqueta(f);
    texto->setObjectName(nombre + QStringLiteral("Texto"));
    texto->setMaximumWidth(150);
    fila->addWidget(texto);
    quitar = new QToolButton(f);
    quitar->setObjectName(nombre + QStringLiteral("Quitar"));
    quitar->setIcon(Iconos::de(Icono::cerrar, Colores::pizarra));
    quitar->setToolTip(QStringLiteral("Quitar"));
    quitar->setFocusPolicy(Qt::NoFocus);
    quitar->setFixedSize(40, 40);
    quitar->setAutoRaise(true);
    fila->addWidget(quitar);
    return f;
}
} // namespace

CarritoLateral::CarritoLateral(Carrito& carrito, TecladoVenta& teclado, QWidget* parent)
    : QFrame(parent), _carrito(carrito), _tecladoVenta(teclado)
{
    // The panel has fixed width kAncho. Its outer row holds the main column and a hidden tools
    // column that fijarDosColumnas fills.
    setObjectName(QStringLiteral("carritoLateral"));
    setProperty("rol", QStringLiteral("carritoLateral"));
    setFixedWidth(kAncho);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    _columna = new QVBoxLayout;
    _columna->setContentsMargins(14, 8, 14, 8);
    _columna->setSpacing(6);
    fila->addLayout(_columna);
    _columna->addWidget(_cabecera());
    _columna->addWidget(_fichas());

    // Stack page 0 is the scrollable empty view and page 1 is the line list; refrescar chooses
    // between them by these indexes, so the order of addWidget matters.
    _centro = new QStackedWidget(this);
    _lineas = new ListaRenglones(_carrito, RenglonCarrito::Lateral, _centro);
    // El carrito vacío se desplaza si no cabe: su alto no se suma al mínimo de la ventana
    auto* areaVacio = new QScrollArea(_centro);
    areaVacio->setFrameShape(QFrame::NoFrame);
    areaVacio->setWidgetResizable(true);
    areaVacio->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    areaVacio->setFocusPolicy(Qt::NoFocus);
    areaVacio->setWidget(_vacio());
    _centro->addWidget(areaVacio);
    _centro->addWidget(_lineas);
    // The stack gets stretch 1, the only stretch in the column, so it takes all spare height and
    // the widgets below keep their natural size.
    _columna->addWidget(_centro, 1);
    _columna->addWidget(_totales());
    _filaAcciones = _acciones();
    _columna->addWidget(_filaAcciones);
    _teclado = new PanelTecladoVenta(_carrito, _tecladoVenta, this);
    // The keypad's cliente and cobrar are forwarded as this panel's own signals.
    connect(_teclado, &PanelTecladoVenta::cliente, this, &CarritoLateral::cliente);
    connect(_teclado, &PanelTecladoVenta::cobrar, this, &CarritoLateral::cobrar);
    _columna->addWidget(_teclado);

    _herramientas = new QWidget(this);
    _herramientas->setObjectName(QStringLiteral("herramientasCarrito"));
    auto* columnaHerramientas = new QVBoxLayout(_herramientas);
    // The left margin is 0 because the main column already leaves 14 px on its right.
    columnaHerramientas->setContentsMargins(0, 8, 14, 8);
    columnaHerramientas->setSpacing(6);
    fila->addWidget(_herramientas);
    _herramientas->hide();
}

void CarritoLateral::fijarDosColumnas(bool dos)
{
    // Calling again with the current mode returns early, so the widgets are never moved twice.
    if (dos == _dosColumnas) return;
    _dosColumnas = dos;
    auto* aparte = static_cast<QVBoxLayout*>(_herramientas->layout());
    auto* destino = dos ? aparte : _columna;
    // Action row first, then keypad, so the actions stay above the keypad in both places. Each
    // widget is removed from both layouts because only one of them holds it at a time.
    for (QWidget* w : {_filaAcciones, static_cast<QWidget*>(_teclado)}) {
        _columna->removeWidget(w);
        aparte->removeWidget(w);
        w->setParent(dos ? _herramientas : this);
        // Aparte, el teclado crece hasta llenar su columna; debajo de las líneas se queda en su mínimo
        // (las líneas tienen el único estiramiento de la columna)
        destino->addWidget(w, w == _teclado && dos ? 1 : 0);
        // Changing a widget's parent hides it, so it has to be shown again.
        w->show();
    }
    _herramientas->setVisible(dos);
    // In two-column mode the panel widens by kAnchoHerramientas to fit the tools column.
    setFixedWidth(dos ? kAncho + kAnchoHerramientas : kAncho);
}

QWidget* CarritoLateral::_cabecera()
{
    auto* w = new QWidget(this);
    // La misma altura con o sin botones: el carrito no salta al vaciarse
    w->setMinimumHeight(40);
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    auto* titulo = new Etiqueta(QStringLiteral("Carrito"), w);
    titulo->setProperty("rol", QStringLiteral("tituloCarrito"));
    fila->addWidget(titulo);
    fila->addStretch();
    // Starts with no text; refrescar writes the held-sales count into it.
    _enEspera = boton({}, QStringLiteral("botonEnEspera"), QStringLiteral("texto"), w);
    connect(_enEspera, &QPushButton::clicked, this, &CarritoLateral::verEspera);
    _retener = boton(QStringLiteral("Retener"), QStringLiteral("botonRetener"), QStringLiteral("texto"), w);
    connect(_retener, &QPushButton::clicked, this, &CarritoLateral::retener);
    _vaciar = boton(QStringLiteral("Vaciar"), QStringLiteral("botonVaciar"), QStringLiteral("textoPeligro"), w);
    // Vaciar empties the cart directly. Hold and held sales only emit signals.
    connect(_vaciar, &QPushButton::clicked, this, [this] { _carrito.vaciar(); });
    fila->addWidget(_enEspera);
    fila->addWidget(_retener);
    fila->addWidget(_vaciar);
    return w;
}

QWidget* CarritoLateral::_fichas()
{
    _filaFichas = new QWidget(this);
    auto* fila = new QHBoxLayout(_filaFichas);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(6);
    // A single quitar pointer is reused: each ficha call overwrites it, so each connect must come
    // right after its own chip is built.
    QToolButton* quitar = nullptr;
    _fichaCliente = ficha(Iconos::de(Icono::persona, Colores::navy), QStringLiteral("fichaCliente"),
                          _textoCliente, quitar, _filaFichas);
    connect(quitar, &QToolButton::clicked, this, &CarritoLateral::quitarCliente);
    _fichaNota = ficha(Iconos::de(Icono::nota, Colores::navy), QStringLiteral("fichaNota"), _textoNota,
                       quitar, _filaFichas);
    connect(quitar, &QToolButton::clicked, this, &CarritoLateral::quitarNota);
    fila->addWidget(_fichaCliente);
    fila->addWidget(_fichaNota);
    fila->addStretch();
    return _filaFichas;
}

QWidget* CarritoLateral::_vacio()
{
    auto* w = new QWidget(_centro);
    w->setObjectName(QStringLiteral("carritoVacio"));
    auto* caja = new QVBoxLayout(w);
    caja->setSpacing(8);
    caja->addStretch();
    auto* logo = new Etiqueta(w);
    logo->setObjectName(QStringLiteral("logoCarritoVacio"));
    // Uses the logo from the resource file. If it can't load, a 72 px register icon drawn in navy
    // takes its place.
    const QPixmap pm(QStringLiteral(":/imagenes/logo_tarin.png"));
    logo->setPixmap(pm.isNull()
                        ? Iconos::imagen(Icono::registradora, Colores::navy, 72)
                        : pm.scaled(QSize(72, 72) * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!pm.isNull()) logo->setScaledContents(true);
    logo->setFixedSize(72, 72);
    caja->addWidget(logo, 0, Qt::AlignHCenter);
    auto* titulo = new Etiqueta(QStringLiteral("Empieza a vender"), w);
    titulo->setProperty("rol", QStringLiteral("tituloCarrito"));
    titulo->setAlignment(Qt::AlignCenter);
    caja->addWidget(titulo);
    auto* ayuda = new Etiqueta(QStringLiteral("Escanea con la pistola o toca un producto para agregarlo"), w);
    ayuda->setProperty("rol", QStringLiteral("secundario"));
    ayuda->setAlignment(Qt::AlignCenter);
    ayuda->setWordWrap(true);
    caja->addWidget(ayuda);
    // A second held-sales button, shown in the empty view, that emits the same verEspera signal as
    // the header one.
    _esperaVacio = boton({}, QStringLiteral("botonEsperaVacio"), QStringLiteral("secundario"), w);
    connect(_esperaVacio, &QPushButton::clicked, this, &CarritoLateral::verEspera);
    caja->addWidget(_esperaVacio, 0, Qt::AlignHCenter);
    caja->addStretch();
    auto* marca = new Etiqueta(QStringLiteral("Tarín · tu punto de venta"), w);
    marca->setProperty("rol", QStringLiteral("marcaCarrito"));
    marca->setAlignment(Qt::AlignCenter);
    caja->addWidget(marca);
    return w;
}

QWidget* CarritoLateral::_totales()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("totalesCarrito"));
    auto* caja = new QVBoxLayout(w);
    caja->setContentsMargins(0, 4, 0, 0);
    caja->setSpacing(0);
    auto* fila = new QHBoxLayout;
    auto* etiqueta = new Etiqueta(QStringLiteral("Total"), w);
    etiqueta->setProperty("rol", QStringLiteral("tituloCarrito"));
    fila->addWidget(etiqueta);
    fila->addStretch();
    _total = new Etiqueta(w);
    _total->setObjectName(QStringLiteral("totalCarrito"));
    _total->setProperty("rol", QStringLiteral("totalCarrito"));
    fila->addWidget(_total);
    caja->addLayout(fila);
    // The tax line sits right-aligned under the total; refrescar fills both.
    _itbis = new Etiqueta(w);
    _itbis->setObjectName(QStringLiteral("itbisCarrito"));
    _itbis->setProperty("rol", QStringLiteral("secundario"));
    _itbis->setAlignment(Qt::AlignRight);
    caja->addWidget(_itbis);
    return w;
}

QWidget* CarritoLateral::_acciones()
{
    auto* w = new QWidget(this);
    auto* rejilla = new QGridLayout(w);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setSpacing(4);
    struct Accion
    {
        const char* texto;
        const char* nombre;
        const char* clave;
        // An off action still emits accion with its key when clicked; the flag only sets the
        // "apagada" property.
        bool apagada; // aún sin uso en la tienda
    };
    const QList<QList<Accion>> filas = {
        {{"Devolución", "accionDevolucion", "devolucion", false},
         {"Lista de precios DOP predeterminada (DOP)", "accionListaPrecios", "listas de precios", true}},
        {{"Nota", "accionNota", "nota", false},
         {"Descuento", "accionDescuento", "descuento", false},
         {"Código", "accionCodigo", "cupones / códigos", true}},
        {{"Programas", "accionProgramas", "fidelización", true},
         {"Recompensa", "accionRecompensa", "fidelización", true},
         {"Cotización", "accionCotizacion", "cotizaciones", true}},
    };
    for (int f = 0; f < filas.size(); ++f) {
        const auto& fila = filas.at(f);
        // Seis columnas: tres botones ocupan dos cada uno; la lista de precios, de texto largo, cuatro
        int col = 0;
        for (int c = 0; c < fila.size(); ++c) {
            // A three-button row gives each button 2 of the 6 columns. A two-button row gives the
            // first 2 and the second 4. For example, row 0 puts Devolución at column 0 spanning 2
            // and the price list at column 2 spanning 4.
            const int ancho = fila.size() == 3 ? 2 : (c == 0 ? 2 : 4);
            const Accion& a = fila.at(c);
            auto* b = boton(QString::fromUtf8(a.texto), QString::fromLatin1(a.nombre), QStringLiteral("accionVenta"), w);
            b->setProperty("apagada", a.apagada);
            const QString clave = QString::fromUtf8(a.clave);
            // The key is converted to a QString once and captured by value, so each button's
            // lambda carries its own copy.
            connect(b, &QPushButton::clicked, this, [this, clave] { Q_EMIT accion(clave); });
            rejilla->addWidget(b, f, col, 1, ancho);
            col += ancho;
        }
    }
    return w;
}

void CarritoLateral::refrescar(const VentasEnEspera& espera, const DatosVenta& datos)
{
    // Hold and Empty depend on piezas() being above zero, while the stack page below depends on
    // vacio().
    const bool hayPiezas = _carrito.piezas() > 0;
    // Both held-sales buttons show the same count and hide when nothing is held. For example, two
    // held sales read "En espera (2)" and "Ventas en espera (2)".
    const QString conteo = QStringLiteral("(%1)").arg(espera.cantidad());
    _enEspera->setText(QStringLiteral("En espera ") + conteo);
    _enEspera->setVisible(!espera.vacia());
    _esperaVacio->setText(QStringLiteral("Ventas en espera ") + conteo);
    _esperaVacio->setVisible(!espera.vacia());
    _retener->setVisible(hayPiezas);
    _vaciar->setVisible(hayPiezas);

    _fichaCliente->setVisible(datos.partnerNombre.has_value());
    _textoCliente->setText(datos.partnerNombre.value_or(QString()));
    _fichaNota->setVisible(datos.nota.has_value());
    // The note is collapsed to one line with simplified() and cut with an ellipsis at 150 px, the
    // same as the label's maximum width.
    _textoNota->setText(_textoNota->fontMetrics().elidedText(datos.nota.value_or(QString()).simplified(),
                                                             Qt::ElideRight, 150));
    // The chip row hides when there is neither a customer nor a note, so it leaves no empty gap.
    _filaFichas->setVisible(datos.partnerNombre || datos.nota);

    _centro->setCurrentIndex(_carrito.vacio() ? 0 : 1);
    // The line list syncs with the cart on every refresh, after the stack page is chosen and
    // before the totals and keypad update.
    _lineas->sincronizar();
    _total->setText(Tarin::pesos(_carrito.total()));
    _itbis->setText(QStringLiteral("ITBIS incluido (18%): ") + Tarin::pesos(_carrito.itbis()));
    _teclado->refrescar();
}
