/*
 * Implements the search-as-you-type product sheet. Each text change takes a new turn and starts an
 * async search through the injected source, or through the offline-capable catalogue if none is
 * given, and only the reply whose turn is still current fills the list. Results become FilaLista
 * rows placed before the list's trailing stretch. Tapping a row fulfils the wait behind elegido
 * and closes the sheet with the product id. _colocar sizes the scroll area so the panel reaches
 * the requested share of the height and sits above an on-screen keyboard. The scanner looks a code
 * up directly and falls back to a text search.
 */
#include "app/selling/hoja_productos.h"

#include "app/selling/fila_lista.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/barra_progreso.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/teclado.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/server/odoo.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The code is included only when present, followed by the price and the stock without decimals,
// joined by a spaced middle dot. For example, code A1 with stock 3.0 gives "A1  ·  <price>  ·  Hay
// 3".
QString detalleDe(const Articulo& a)
{
    QStringList partes;
    if (!a.codigo().isEmpty()) partes << a.codigo();
    partes << Tarin::pesos(a.precio());
    partes << QStringLiteral("Hay ") + QString::number(a.existencia(), 'f', 0);
    return partes.join(QStringLiteral("  ·  "));
}

} // namespace

HojaProductos::HojaProductos(QWidget* anfitrion, std::shared_ptr<Odoo> odoo, const Opciones& o)
    : HojaInferior(anfitrion, o.titulo), _odoo(std::move(odoo)), _marca(o.marca),
      _altoPorCiento(o.altoPorCiento), _conservarSiFalla(o.conservarSiFalla), _fuente(o.buscar)
{
    if (!o.subtitulo.isEmpty()) {
        auto* sub = new Etiqueta(o.subtitulo, panel());
        sub->setObjectName(QStringLiteral("subtituloHoja"));
        sub->setProperty("rol", QStringLiteral("secundario"));
        sub->setWordWrap(true);
        cuerpo()->addWidget(sub);
    }
    auto* filaCampo = new QHBoxLayout;
    filaCampo->setSpacing(8);
    _campo = ListaBusqueda::campo(panel(), QStringLiteral("campoBuscar"), o.pista);
    _campo->setClearButtonEnabled(true);
    // The filter catches the Down key in the field to move focus into the list (see eventFilter).
    _campo->installEventFilter(this);
    filaCampo->addWidget(_campo, 1);
    if (o.conEscaner) {
        _escaner =
            ListaBusqueda::botonCampo(panel(), QStringLiteral("botonEscanear"), QStringLiteral("Escanear"),
                                      Iconos::de(Icono::lector, Colores::navy));
        connect(_escaner, &QToolButton::clicked, this, [this] { tarin::lanzar(_escanear()); });
        filaCampo->addWidget(_escaner);
    }
    cuerpo()->addLayout(filaCampo);

    if (o.lineaProgreso) {
        auto* linea = new BarraProgreso(panel());
        linea->setObjectName(QStringLiteral("lineaProgreso"));
        linea->setFixedHeight(3);
        linea->fijarIndeterminada(true);
        // Guarda su sitio oculta: la lista no salta con cada búsqueda.
        QSizePolicy pol = linea->sizePolicy();
        pol.setRetainSizeWhenHidden(true);
        linea->setSizePolicy(pol);
        _linea = linea;
        cuerpo()->addWidget(_linea);
    } else {
        _cargando = new Cargando(panel(), 24);
        cuerpo()->addWidget(_cargando, 0, Qt::AlignHCenter);
    }
    _vacio = new Etiqueta(kSinResultados, panel());
    _vacio->setObjectName(QStringLiteral("sinResultados"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setWordWrap(true);
    _vacio->hide();
    cuerpo()->addWidget(_vacio);

    _area = new QScrollArea(panel());
    _area->setObjectName(QStringLiteral("listaProductos"));
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lista = new QWidget;
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    _filas->addStretch();
    _area->setWidget(_lista);
    // The area starts at zero height, and _colocar gives it its real height once the panel can be
    // measured.
    _area->setFixedHeight(0);
    cuerpo()->addWidget(_area);

    // The text is set before textChanged is connected so it does not trigger a search of its own.
    // The explicit call below runs the first search, even when the initial text is empty.
    _campo->setText(o.inicial);
    connect(_campo, &QLineEdit::textChanged, this, &HojaProductos::_buscar);
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
            &HojaProductos::_colocar);
    _buscar(o.inicial);
}

HojaProductos::~HojaProductos()
{
    _espera.abandonar();
}

void HojaProductos::abrir()
{
    _colocar();
    HojaInferior::abrir();
    _campo->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<Articulo>> HojaProductos::elegido()
{
    const auto espera = _espera;
    co_return co_await espera;
}

void HojaProductos::resizeEvent(QResizeEvent* e)
{
    // Runs before the base handler so it lays out with an area height suited to the new size, and
    // again afterwards so the keyboard lift uses the final geometry.
    _colocar();
    HojaInferior::resizeEvent(e);
    _colocar();
}

void HojaProductos::_colocar()
{
    // El teclado en pantalla (si lo hay) tapa el pie: la hoja se apoya encima de él.
    const int teclado = qMax(0, int(QGuiApplication::inputMethod()->keyboardRectangle().height()));
    const int disponible = qMax(0, height() - teclado);
    // With a height of 800, 80 % and a 300 px keyboard, the target is min(640, 500) = 500.
    const int objetivo = qMin(height() * _altoPorCiento / 100, disponible);
    QLayout* l = panel()->layout();
    // Las cajas anidadas guardan su tamaño; sin esto la hoja se mediría con el alto viejo de la lista.
    l->invalidate();
    // Medido al ancho que tendrá el panel: los textos que se parten en líneas cambian su alto.
    const int ancho = qMin(width(), anchoMaximo);
    const auto altoPanel = [&] {
        return panel()->hasHeightForWidth() ? panel()->heightForWidth(ancho) : panel()->sizeHint().height();
    };
    // resto is the panel's height without the list area; the area's minimum equals its fixed
    // height, so subtracting it works. If the panel measures 300 with a 100 px area, resto is 200,
    // and a target of 500 gives the area 300. The area is never smaller than 96.
    const int resto = altoPanel() - _area->minimumHeight();
    _area->setFixedHeight(qMax(96, objetivo - resto));
    l->invalidate();
    l->activate();
    // Only when the panel is visible and a keyboard is showing: the panel's bottom is placed at
    // the keyboard's top, and its height is clipped to the space above it.
    if (panel()->isVisible() && teclado > 0) {
        const int alto = qMin(altoPanel(), disponible);
        panel()->setGeometry(panel()->x(), disponible - alto, panel()->width(), alto);
    }
}

void HojaProductos::_indicar(bool buscando)
{
    if (_linea) _linea->setVisible(buscando);
    // The constructor creates either the line or the spinner, never both. The line only toggles
    // its visibility.
    if (!_cargando) return;
    if (buscando)
        _cargando->iniciar();
    else
        _cargando->detener();
}

void HojaProductos::_buscar(const QString& texto)
{
    // Each call takes a new turn. Any search still in flight will find a different _turno when it
    // finishes and will drop its result.
    const int turno = ++_turno;
    _buscando = true;
    _vacio->hide();
    _indicar(true);
    tarin::lanzar(_esperarBusqueda(texto, turno));
}

QCoro::Task<> HojaProductos::_esperarBusqueda(QString texto, int turno)
{
    // The sheet may be destroyed while this awaits. QPointer detects that, and the local copies of
    // _odoo and _fuente keep the search independent of the members.
    QPointer vivo(this);
    const auto odoo = _odoo;
    const auto fuente = _fuente;
    QList<Articulo> lista;
    bool fallo = false;
    try {
        if (fuente)
            lista = co_await fuente(odoo, texto, kLimite);
        else
            lista = co_await CatalogoSinRed::de().buscarArticulos(odoo, texto, std::nullopt, kLimite);
    } catch (...) {
        // Sin texto de error: o la lista queda vacía o se quedan las filas de antes.
        fallo = true;
        lista.clear();
    }
    // Solo la última búsqueda pedida llena la lista.
    if (!vivo || turno != _turno) co_return;
    // Only the current turn clears _buscando and the indicator, so a late reply cannot stop the
    // spinner of a newer search.
    _buscando = false;
    _indicar(false);
    if (fallo && _conservarSiFalla) {
        // The old rows stay. The empty message reappears only if an earlier search already
        // answered with no results.
        _vacio->setVisible(_respondida && _resultados.isEmpty());
        co_return;
    }
    _mostrar(lista, texto);
}

FilaLista* HojaProductos::_fila(const Articulo& a, QWidget* padre) const
{
    auto* f = new FilaLista(padre);
    f->fijarTitulo(a.nombreMostrar(), 2);
    f->fijarDetalle(detalleDe(a));
    f->fijarMarca(Iconos::de(_marca == Marca::Enlace ? Icono::enlace : Icono::agregar, Colores::cyan));
    return f;
}

QString HojaProductos::_textoVacio(const QString&) const
{
    return kSinResultados;
}

void HojaProductos::_mostrar(const QList<Articulo>& lista, const QString& texto)
{
    _resultados = lista;
    _respondida = true;
    // Rows are rebuilt on every answer. Inserting at i keeps them in result order, ahead of the
    // stretch.
    ListaBusqueda::vaciar(_filas);
    int i = 0;
    for (const Articulo& a : lista) {
        FilaLista* f = _fila(a, _lista);
        f->setObjectName(QStringLiteral("filaProducto%1").arg(i));
        Teclado::recorrerConFlechas(f);
        // The article is captured by value, so a click delivers the product shown in that row even
        // after _resultados changes.
        connect(f, &FilaLista::clicked, this, [this, a] { _elegir(a); });
        _filas->insertWidget(i++, f);
    }
    _vacio->setText(_textoVacio(texto));
    _vacio->setVisible(lista.isEmpty());
}

bool HojaProductos::eventFilter(QObject* o, QEvent* e)
{
    // La flecha abajo en el campo baja a la primera fila; desde ahí las filas se recorren solas.
    if (o == _campo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) {
        // count() > 1 means there is at least one row besides the stretch. Otherwise Down passes
        // through to the base filter.
        if (QLayoutItem* primera = _filas->count() > 1 ? _filas->itemAt(0) : nullptr) {
            if (QWidget* w = primera->widget(); w && w->isVisible()) {
                w->setFocus(Qt::TabFocusReason);
                _area->ensureWidgetVisible(w);
                return true;
            }
        }
    }
    return HojaInferior::eventFilter(o, e);
}

void HojaProductos::_elegir(const Articulo& a)
{
    // The wait is fulfilled before the sheet closes, and terminar receives the product id as its
    // result.
    _espera.cumplir(a);
    terminar(a.id());
}

QCoro::Task<> HojaProductos::_escanear()
{
    QPointer vivo(this);
    const auto odoo = _odoo;
    const std::optional<QString> codigo =
        co_await escanearCodigo(this, QStringLiteral("Escanear el producto"));
    // A cancelled scan or a destroyed sheet ends here with no effect.
    if (!vivo || !codigo) co_return;
    _indicar(true);
    std::optional<Articulo> encontrado;
    try {
        encontrado = co_await CatalogoSinRed::de().buscarPorCodigo(odoo, *codigo);
    } catch (...) {
        // Sin respuesta se busca como texto, igual que un código desconocido.
        encontrado.reset();
    }
    if (!vivo) co_return;
    // If a text search started during the lookup, its indicator is left running.
    if (!_buscando) _indicar(false);
    if (encontrado) {
        _elegir(*encontrado);
        co_return;
    }
    // Setting the same text again would not emit textChanged, so in that case the search is
    // started explicitly.
    if (_campo->text() == *codigo)
        _buscar(*codigo);
    else
        _campo->setText(*codigo);
    _campo->setFocus(Qt::OtherFocusReason);
}
