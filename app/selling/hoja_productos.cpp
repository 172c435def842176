#include "app/selling/hoja_productos.h"

#include "app/selling/fila_lista.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/server/odoo.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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
    : HojaInferior(anfitrion, o.titulo), _odoo(std::move(odoo)), _marca(o.marca)
{
    auto* filaCampo = new QHBoxLayout;
    filaCampo->setSpacing(8);
    _campo = ListaBusqueda::campo(panel(), QStringLiteral("campoBuscar"), o.pista);
    _campo->setClearButtonEnabled(true);
    filaCampo->addWidget(_campo, 1);
    if (o.conEscaner) {
        _escaner =
            ListaBusqueda::botonCampo(panel(), QStringLiteral("botonEscanear"), QStringLiteral("Escanear"),
                                      Iconos::de(Icono::lector, Colores::navy));
        connect(_escaner, &QToolButton::clicked, this, [this] { tarin::lanzar(_escanear()); });
        filaCampo->addWidget(_escaner);
    }
    cuerpo()->addLayout(filaCampo);

    _cargando = new Cargando(panel(), 24);
    cuerpo()->addWidget(_cargando, 0, Qt::AlignHCenter);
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
    _area->setFixedHeight(0);
    cuerpo()->addWidget(_area);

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
    _colocar();
    HojaInferior::resizeEvent(e);
    _colocar();
}

void HojaProductos::_colocar()
{
    // El teclado en pantalla (si lo hay) tapa el pie: la hoja se apoya encima de él.
    const int teclado = qMax(0, int(QGuiApplication::inputMethod()->keyboardRectangle().height()));
    const int disponible = qMax(0, height() - teclado);
    const int objetivo = qMin(height() * 8 / 10, disponible);
    QLayout* l = panel()->layout();
    // Las cajas anidadas guardan su tamaño; sin esto la hoja se mediría con el alto viejo de la lista.
    l->invalidate();
    const int resto = panel()->sizeHint().height() - _area->minimumHeight();
    _area->setFixedHeight(qMax(96, objetivo - resto));
    l->invalidate();
    l->activate();
    if (panel()->isVisible() && teclado > 0) {
        const int alto = qMin(panel()->sizeHint().height(), disponible);
        panel()->setGeometry(panel()->x(), disponible - alto, panel()->width(), alto);
    }
}

void HojaProductos::_buscar(const QString& texto)
{
    const int turno = ++_turno;
    _buscando = true;
    _vacio->hide();
    _cargando->iniciar();
    tarin::lanzar(_esperarBusqueda(texto, turno));
}

QCoro::Task<> HojaProductos::_esperarBusqueda(QString texto, int turno)
{
    QPointer vivo(this);
    const auto odoo = _odoo;
    QList<Articulo> lista;
    try {
        lista = co_await CatalogoSinRed::de().buscarArticulos(odoo, texto, std::nullopt, kLimite);
    } catch (...) {
        // Una búsqueda fallida deja la lista vacía, sin texto de error.
        lista.clear();
    }
    // Solo la última búsqueda pedida llena la lista.
    if (!vivo || turno != _turno) co_return;
    _buscando = false;
    _cargando->detener();
    _mostrar(lista);
}

void HojaProductos::_mostrar(const QList<Articulo>& lista)
{
    _resultados = lista;
    ListaBusqueda::vaciar(_filas);
    int i = 0;
    for (const Articulo& a : lista) {
        auto* f = new FilaLista(_lista);
        f->setObjectName(QStringLiteral("filaProducto%1").arg(i));
        f->fijarTitulo(a.nombreMostrar(), 2);
        f->fijarDetalle(detalleDe(a));
        f->fijarMarca(Iconos::de(_marca == Marca::Enlace ? Icono::enlace : Icono::agregar, Colores::cyan));
        connect(f, &FilaLista::clicked, this, [this, a] { _elegir(a); });
        _filas->insertWidget(i++, f);
    }
    _vacio->setVisible(lista.isEmpty());
}

void HojaProductos::_elegir(const Articulo& a)
{
    _espera.cumplir(a);
    terminar(a.id());
}

QCoro::Task<> HojaProductos::_escanear()
{
    QPointer vivo(this);
    const auto odoo = _odoo;
    const std::optional<QString> codigo =
        co_await escanearCodigo(this, QStringLiteral("Escanear el producto"));
    if (!vivo || !codigo) co_return;
    _cargando->iniciar();
    std::optional<Articulo> encontrado;
    try {
        encontrado = co_await CatalogoSinRed::de().buscarPorCodigo(odoo, *codigo);
    } catch (...) {
        // Sin respuesta se busca como texto, igual que un código desconocido.
        encontrado.reset();
    }
    if (!vivo) co_return;
    if (!_buscando) _cargando->detener();
    if (encontrado) {
        _elegir(*encontrado);
        co_return;
    }
    if (_campo->text() == *codigo)
        _buscar(*codigo);
    else
        _campo->setText(*codigo);
    _campo->setFocus(Qt::OtherFocusReason);
}
