/*
 * A customer picker dialog. The constructor builds a header with a close button, a search field
 * with an arrow button, a spinner, error and empty labels and a scrolling list, then immediately
 * searches with empty text. Searches call the server's buscarClientes from a coroutine; a turn
 * counter and a QPointer discard replies that are stale or arrive after the dialog is gone. A
 * click on a result row fulfils _espera and ends the dialog with the customer's id, while the
 * close button ends it with Descartado. Unlike the product picker, a failed search shows its error
 * text.
 */
#include "app/selling/dialogo_cliente.h"

#include "app/selling/fila_lista.h"
#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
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

namespace {
// Default card height; resizeEvent lowers it on short windows.
constexpr int kAlto = 520;
}

DialogoCliente::DialogoCliente(QWidget* anfitrion, std::shared_ptr<Odoo> odoo)
    : Dialogo(anfitrion, {}, 420), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("dialogoCliente"));
    _tarjeta->setFixedHeight(kAlto);

    auto* cabecera = new QHBoxLayout;
    auto* titulo = new Etiqueta(QStringLiteral("Elegir cliente"), _tarjeta);
    titulo->setObjectName(QStringLiteral("tituloCliente"));
    titulo->setProperty("rol", QStringLiteral("tituloDialogo"));
    cabecera->addWidget(titulo, 1);
    auto* cerrar = new QToolButton(_tarjeta);
    cerrar->setObjectName(QStringLiteral("botonCerrar"));
    cerrar->setProperty("rol", QStringLiteral("botonCampo"));
    cerrar->setIcon(Iconos::de(Icono::cerrar, Colores::navy));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setCursor(Qt::PointingHandCursor);
    // Closing ends the dialog with Descartado and does not fulfil _espera.
    connect(cerrar, &QToolButton::clicked, this, [this] { terminar(Descartado); });
    cabecera->addWidget(cerrar);
    cuerpo()->addLayout(cabecera);

    auto* filaCampo = new QHBoxLayout;
    filaCampo->setSpacing(8);
    _campo = ListaBusqueda::campo(_tarjeta, QStringLiteral("campoBuscarCliente"), QStringLiteral("Nombre, teléfono o RNC/cédula"));
    filaCampo->addWidget(_campo, 1);
    auto* flecha =
        ListaBusqueda::botonCampo(_tarjeta, QStringLiteral("botonBuscar"), QStringLiteral("Buscar"),
                                  Iconos::de(Icono::siguiente, Colores::navy, Colores::grisClaro));
    filaCampo->addWidget(flecha);
    cuerpo()->addLayout(filaCampo);
    connect(_campo, &QLineEdit::returnPressed, this, [this] { _buscar(_campo->text()); });
    connect(flecha, &QToolButton::clicked, this, [this] { _buscar(_campo->text()); });

    // The spinner is left running because the constructor starts a search straight away.
    _cargando = new Cargando(_tarjeta, 28);
    cuerpo()->addWidget(_cargando, 0, Qt::AlignHCenter);
    _error = new Etiqueta(_tarjeta);
    _error->setObjectName(QStringLiteral("errorClientes"));
    _error->setProperty("rol", QStringLiteral("textoError"));
    _error->setWordWrap(true);
    _error->hide();
    cuerpo()->addWidget(_error);
    _vacio = new Etiqueta(kSinClientes, _tarjeta);
    _vacio->setObjectName(QStringLiteral("sinClientes"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->hide();
    cuerpo()->addWidget(_vacio);

    _area = new QScrollArea(_tarjeta);
    _area->setObjectName(QStringLiteral("listaClientes"));
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lista = new QWidget;
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    _filas->addStretch();
    _area->setWidget(_lista);
    // Stretch factor 1 lets the list take whatever height is left in the fixed-height card.
    cuerpo()->addWidget(_area, 1);

    // Al abrir: los clientes que ya compraron.
    _buscar(QString());
}

DialogoCliente::~DialogoCliente()
{
    _espera.abandonar();
}

void DialogoCliente::abrir()
{
    Dialogo::abrir();
    _campo->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<ClienteBusca>> DialogoCliente::elegido()
{
    const auto espera = _espera;
    co_return co_await espera;
}

QString DialogoCliente::error() const
{
    // Error text is reported only while the label is visible, so an earlier error hidden by a new
    // search reads as empty.
    return _error->isHidden() ? QString() : _error->text();
}

void DialogoCliente::resizeEvent(QResizeEvent* e)
{
    Dialogo::resizeEvent(e);
    // En una pantalla baja no se sale por abajo.
    _tarjeta->setFixedHeight(qMax(240, qMin(kAlto, height() - 32)));
}

QString DialogoCliente::detalleDe(const ClienteBusca& c)
{
    QStringList partes;
    // Empty parts are skipped so no separator dangles. Only an RNC gives just the RNC, both give
    // "rnc  ·  phone", and neither gives an empty string.
    if (!c.rnc.isEmpty()) partes << c.rnc;
    if (!c.telefono.isEmpty()) partes << c.telefono;
    return partes.join(QStringLiteral("  ·  "));
}

QString DialogoCliente::inicialDe(const QString& nombre)
{
    const QString t = nombre.trimmed();
    // The first character after trimming is upper-cased, so "  ana" gives "A". A blank or
    // all-space name shows "?".
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

void DialogoCliente::_buscar(const QString& texto)
{
    // Each call bumps _turno; a reply whose turn no longer matches is dropped in _esperarBusqueda.
    const int turno = ++_turno;
    _buscando = true;
    // The old error and empty message are hidden while loading, but the old rows stay until the
    // reply arrives.
    _error->hide();
    _vacio->hide();
    _cargando->iniciar();
    tarin::lanzar(_esperarBusqueda(texto, turno));
}

QCoro::Task<> DialogoCliente::_esperarBusqueda(QString texto, int turno)
{
    QPointer vivo(this);
    const auto odoo = _odoo;
    QList<ClienteBusca> lista;
    QString fallo;
    try {
        lista = co_await odoo->buscarClientes(texto);
    } catch (...) {
        // The exception is turned into text inside the catch. It is shown only if this turn is
        // still current.
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo || turno != _turno) co_return;
    _buscando = false;
    _cargando->detener();
    if (!fallo.isEmpty()) {
        // On failure the rows are cleared and the error is shown while the empty label stays
        // hidden, so the user sees the error rather than "no customers".
        _mostrar({});
        _error->setText(fallo);
        _error->show();
        co_return;
    }
    _mostrar(lista);
    // The empty label appears only for a successful reply with no customers.
    _vacio->setVisible(lista.isEmpty());
}

void DialogoCliente::_mostrar(const QList<ClienteBusca>& lista)
{
    _resultados = lista;
    ListaBusqueda::vaciar(_filas);
    int i = 0;
    for (const ClienteBusca& c : lista) {
        auto* f = new FilaLista(_lista);
        f->setObjectName(QStringLiteral("filaCliente%1").arg(i));
        // The badge matches PiezasCaja::inicial in role, size and alignment, and fijarDelante
        // places it at the front of the row.
        auto* inicial = new Etiqueta(inicialDe(c.nombre));
        inicial->setObjectName(QStringLiteral("inicialCliente"));
        inicial->setProperty("rol", QStringLiteral("inicial"));
        inicial->setAlignment(Qt::AlignCenter);
        inicial->setFixedSize(40, 40);
        f->fijarDelante(inicial);
        f->fijarTitulo(c.nombre, 1);
        f->fijarDetalle(detalleDe(c));
        // The customer is captured by value, so the handler does not depend on _resultados, which
        // later searches replace.
        connect(f, &FilaLista::clicked, this, [this, c] {
            _espera.cumplir(c);
            terminar(c.id);
        });
        _filas->insertWidget(i++, f);
    }
}

QCoro::Task<std::optional<ClienteBusca>> DialogoCliente::elegir(QWidget* anfitrion,
                                                                std::shared_ptr<Odoo> odoo)
{
    auto* d = new DialogoCliente(anfitrion, std::move(odoo));
    d->abrir();
    co_return co_await d->elegido();
}

// Walkthrough: opening the dialog is enough, because its constructor has already started the
// empty-text search.
TARIN_RECORRIDO("dialogo_cliente", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionDialogoCliente"));
    (new DialogoCliente(p, c.odoo))->abrir();
    return p;
})
