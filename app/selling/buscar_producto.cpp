/*
 * A product picker dialog. The constructor lays out a search field with an arrow button, a
 * spinner, a "no results" label and a fixed-height scrolling list. Each search runs as a coroutine
 * against the offline catalogue, and a turn counter ensures only the latest search's results are
 * shown. Clicking a row fulfils _espera, which elegido() awaits, and ends the dialog with the
 * article's id. elegir wraps creating, opening and awaiting into one call.
 */
#include "app/selling/buscar_producto.h"

#include "app/selling/fila_lista.h"
#include "app/selling/hoja_productos.h"
#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/server/odoo.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

BuscarProducto::BuscarProducto(QWidget* anfitrion, std::shared_ptr<Odoo> odoo)
    : Dialogo(anfitrion, {}, 480), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("buscarProducto"));
    auto* filaCampo = new QHBoxLayout;
    filaCampo->setSpacing(8);
    _campo = ListaBusqueda::campo(_tarjeta, QStringLiteral("campoBuscar"), QStringLiteral("Nombre o código"));
    filaCampo->addWidget(_campo, 1);
    auto* flecha =
        ListaBusqueda::botonCampo(_tarjeta, QStringLiteral("botonBuscar"), QStringLiteral("Buscar"),
                                  Iconos::de(Icono::siguiente, Colores::navy, Colores::grisClaro));
    filaCampo->addWidget(flecha);
    cuerpo()->addLayout(filaCampo);
    connect(_campo, &QLineEdit::returnPressed, this, &BuscarProducto::_buscar);
    connect(flecha, &QToolButton::clicked, this, &BuscarProducto::_buscar);

    _cargando = new Cargando(_tarjeta, 24);
    // The spinner starts stopped because, unlike the customer picker, nothing is searched when the
    // dialog opens.
    _cargando->detener();
    cuerpo()->addWidget(_cargando, 0, Qt::AlignHCenter);
    _vacio = new Etiqueta(HojaProductos::kSinResultados, _tarjeta);
    _vacio->setObjectName(QStringLiteral("sinResultados"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->hide();
    cuerpo()->addWidget(_vacio);

    _area = new QScrollArea(_tarjeta);
    _area->setObjectName(QStringLiteral("listaProductos"));
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Alto fijo: la tarjeta no salta al llegar los resultados.
    _area->setFixedHeight(320);
    _lista = new QWidget;
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    // The stretch stays last; rows are inserted before it by index, so they pack at the top.
    _filas->addStretch();
    _area->setWidget(_lista);
    cuerpo()->addWidget(_area);
}

BuscarProducto::~BuscarProducto()
{
    _espera.abandonar();
}

void BuscarProducto::abrir()
{
    Dialogo::abrir();
    _campo->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<Articulo>> BuscarProducto::elegido()
{
    // Awaits a local copy instead of the member, so the awaited object stays valid if the dialog
    // is destroyed while the caller is waiting.
    const auto espera = _espera;
    co_return co_await espera;
}

void BuscarProducto::_buscar()
{
    // Every search takes a new turn. If "a" is sent (turn 1) and then "ar" (turn 2), a late reply
    // for turn 1 finds _turno = 2 and is dropped.
    const int turno = ++_turno;
    _buscando = true;
    _vacio->hide();
    _cargando->iniciar();
    tarin::lanzar(_esperarBusqueda(_campo->text(), turno));
}

QCoro::Task<> BuscarProducto::_esperarBusqueda(QString texto, int turno)
{
    // The QPointer becomes null if the dialog is deleted during the await, and it is checked
    // before any member is touched.
    QPointer vivo(this);
    const auto odoo = _odoo;
    QList<Articulo> lista;
    try {
        lista = co_await CatalogoSinRed::de().buscarArticulos(odoo, texto);
    } catch (...) {
        lista.clear();
    }
    // The liveness check comes first, so _turno is read only while the dialog still exists.
    if (!vivo || turno != _turno) co_return;
    _buscando = false;
    _cargando->detener();
    _mostrar(lista);
}

void BuscarProducto::_mostrar(const QList<Articulo>& lista)
{
    _resultados = lista;
    // The previous rows are removed before the new ones are added.
    ListaBusqueda::vaciar(_filas);
    int i = 0;
    for (const Articulo& a : lista) {
        auto* f = new FilaLista(_lista);
        f->setObjectName(QStringLiteral("filaProducto%1").arg(i));
        // Este selector muestra el nombre completo, con su referencia.
        f->fijarTitulo(a.nombre(), 2);
        f->fijarFinal(Tarin::pesos(a.precio()));
        // The article is captured by value, so the click handler does not depend on _resultados,
        // which later searches replace.
        connect(f, &FilaLista::clicked, this, [this, a] {
            _espera.cumplir(a);
            terminar(a.id());
        });
        // Inserting at index i keeps rows in result order, ahead of the trailing stretch.
        _filas->insertWidget(i++, f);
    }
    _vacio->setVisible(lista.isEmpty());
}

QCoro::Task<std::optional<Articulo>> BuscarProducto::elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo)
{
    auto* d = new BuscarProducto(anfitrion, std::move(odoo));
    d->abrir();
    co_return co_await d->elegido();
}

// Walkthrough: sets up the sample catalogue, then types "a" and emits returnPressed, so a search
// runs just as if the user had pressed Enter.
TARIN_RECORRIDO("buscar_producto", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionBuscarProducto"));
    auto* d = new BuscarProducto(p, c.odoo);
    d->abrir();
    d->campo()->setText(QStringLiteral("a"));
    Q_EMIT d->campo()->returnPressed();
    return p;
})
