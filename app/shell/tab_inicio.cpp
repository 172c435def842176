/*
 * Builds the home tab that shows the store's management summary. A pull-to-refresh list holds a
 * centered column with a title, a spinner and a fallback line, and `_cargar` fetches the summary
 * while `_mostrar` rebuilds the content from the last summary held. Loads can overlap: a counter
 * lets only the last one to finish stop the spinner and redraw, and a failed load keeps the
 * previous summary. The content is a left side (today, the 7-day chart, week and month totals) and
 * a right side of things to attend, placed side by side or stacked as `Adaptable` reports the
 * width. Two tour captures register the tab, one with a programmed summary and one with none.
 */
#include "app/shell/tab_inicio.h"

#include "app/inventory/pantalla_bajo_stock.h"
#include "app/register/piezas_caja.h"
#include "app/shell/actualizador.h"
#include "app/shell/grafica_7d.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/adaptable.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tarjeta pequeña con un rótulo y un monto.
Tarjeta* tarjetaMonto(const QString& rotulo, double monto, const QString& nombre, QWidget* padre)
{
    // The empty title leaves only the label and the amount in the body; `nombre` names the amount
    // label.
    auto* t = new Tarjeta(QString(), padre);
    t->cuerpo()->addWidget(Etiqueta::con(rotulo, QStringLiteral("secundario"), QString(), t));
    t->cuerpo()->addWidget(Etiqueta::con(Tarin::pesos(monto), QStringLiteral("montoMediano"), nombre, t));
    return t;
}

// Título y los tres primeros productos, con su valor ya escrito por `valor`.
Tarjeta* listaTop(const QString& titulo, const QList<TopProducto>& lista, const QString& nombre,
                  QString (*valor)(double), QWidget* padre)
{
    auto* t = new Tarjeta(titulo, padre);
    t->setObjectName(nombre);
    // mid(0, 3) keeps at most three rows: the four best sellers in the tour sample show their
    // first three, and shorter lists show all they have.
    for (const TopProducto& p : lista.mid(0, 3)) {
        auto* fila = new QWidget(t);
        fila->setObjectName(QStringLiteral("filaTop"));
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // The name takes stretch factor 1, so extra width goes to it and the value keeps its
        // natural size.
        auto* n = new EtiquetaRecortada(p.producto, fila);
        n->setObjectName(QStringLiteral("productoTop"));
        h->addWidget(n, 1);
        h->addWidget(
            Etiqueta::con(valor(p.valor), QStringLiteral("valorFila"), QStringLiteral("valorTop"), fila));
        t->cuerpo()->addWidget(fila);
    }
    return t;
}

QString dinero(double v)
{
    return Tarin::pesos(v);
}

QString unidades(double v)
{
    // Zero decimals plus the unit suffix: 420 becomes "420 u".
    return QString::number(v, 'f', 0) + QStringLiteral(" u");
}

} // namespace

TabInicio::TabInicio(OdooPtr odoo, QString empresa, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("tabInicio"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaInicio"));
    fuera->addWidget(_lista);
    // A pull starts another load that may overlap one still running; `_cargas` sorts out which
    // load finishes them.
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });

    _lista->cuerpo()->setContentsMargins(16, 18, 16, 18);
    // Child widgets go into the layout returned for a 1240 column. Its parent widget owns every
    // label and, later, `_contenido`.
    _columna = PiezasCaja::columnaCentrada(_lista->cuerpo(), 1240);
    _columna->setSpacing(12);
    // This stretch comes after the column, so the column stays at the top when the list is taller
    // than its content.
    _lista->cuerpo()->addStretch();
    QWidget* columna = _columna->parentWidget();

    // An empty company name, as in the no-data capture, falls back to a generic title.
    const QString titulo = empresa.isEmpty() ? QStringLiteral("Mi tienda") : empresa;
    _columna->addWidget(
        Etiqueta::con(titulo, QStringLiteral("tituloGrande"), QStringLiteral("tituloInicio"), columna));
    _columna->addWidget(Etiqueta::con(QStringLiteral("Cómo va tu negocio hoy"), QStringLiteral("secundario"),
                                      QString(), columna));
    _giro = new Cargando(columna, 32);
    _columna->addWidget(_giro, 0, Qt::AlignHCenter);
    _sinResumen = Etiqueta::con(QStringLiteral("Baja para actualizar"), QStringLiteral("secundario"),
                           QStringLiteral("textoSinResumen"), columna);
    _sinResumen->setAlignment(Qt::AlignCenter);
    // Stays hidden until a load ends with no summary held at all.
    _sinResumen->hide();
    _columna->addWidget(_sinResumen);

    _adaptable = new Adaptable(this);
    // Only redirects existing content; `_reparto` is null while no summary has been drawn.
    connect(_adaptable, &Adaptable::formaCambiada, this, [this](bool ancha) {
        if (_reparto) _reparto->setDirection(ancha ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });

    // The first load starts right from the constructor, so the spinner shows at once.
    tarin::lanzar(_cargar());
    // Cada vez que se crea la pestaña, aunque la caja pase luego a solo vender, justo tras dibujarse.
    QTimer::singleShot(0, this, &TabInicio::_revisarActualizacion);
}

void TabInicio::keyPressEvent(QKeyEvent* e)
{
    // F5 asks the list for a refresh instead of loading directly; every other key goes to the base
    // screen.
    if (e->key() == Qt::Key_F5) {
        _lista->pedirRefresco();
        return;
    }
    Pantalla::keyPressEvent(e);
}

void TabInicio::_revisarActualizacion()
{
    // Las pruebas que no son del actualizador no salen a buscar el manifiesto.
    if (qEnvironmentVariableIntValue("TARIN_SIN_ACTUALIZADOR") == 1) return;
    // The tab goes in as a QPointer argument, so the coroutine frame holds a guarded pointer and
    // not a raw `this`.
    tarin::lanzar([](QPointer<TabInicio> yo) -> QCoro::Task<> {
        if (yo) co_await Actualizador::revisar(yo);
    }(this));
}

QCoro::Task<> TabInicio::_cargar()
{
    // After the await, no member is touched unless this guard is still set.
    QPointer vivo(this);
    // Kept in a local so the await does not reach the session through `this`.
    OdooPtr odoo = _odoo;
    // Counts the loads in flight. With two overlapping pulls this reaches 2; the first to finish
    // brings it to 1 and returns early, and only the second stops the spinner and redraws.
    ++_cargas;
    _sinResumen->hide();
    // Old content is only hidden here; `_mostrar` deletes it when it rebuilds.
    if (_contenido) _contenido->hide();
    // Al tirar de la lista ya gira su propio indicador.
    if (!_lista->refrescando()) _giro->iniciar();
    std::optional<ResumenGerencial> nuevo;
    try {
        nuevo = co_await odoo->resumenGerencial();
    } catch (...) {
        // Una falla deja el resumen anterior, sin mensaje.
    }
    if (!vivo) co_return;
    // Only a success replaces the summary. A failure after a good load redraws the older data, and
    // a failure with nothing before it leads to the fallback line.
    if (nuevo) _resumen = std::move(nuevo);
    if (--_cargas > 0) co_return;
    _giro->detener();
    _lista->terminarRefresco();
    _mostrar();
}

void TabInicio::_mostrar()
{
    // deleteLater defers destruction to the event loop; hiding first takes the old content off the
    // screen right away.
    if (_contenido) {
        _contenido->hide();
        _contenido->deleteLater();
        _contenido = nullptr;
        // `_reparto` belongs to the old content, so it is cleared with it and the width handler
        // never reaches a layout that is being deleted.
        _reparto = nullptr;
    }
    // With no summary, only the fallback line shows and nothing is built.
    _sinResumen->setVisible(!_resumen);
    if (!_resumen) return;
    const ResumenGerencial& r = *_resumen;
    QWidget* columna = _columna->parentWidget();
    _contenido = new QWidget(columna);
    _contenido->setObjectName(QStringLiteral("contenidoInicio"));
    // Ancha: hoy y la semana a la izquierda, lo que hay que atender a la derecha (cabe sin desplazar).
    _reparto = new QBoxLayout(_adaptable->ancha() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, _contenido);
    _reparto->setContentsMargins(0, 0, 0, 0);
    _reparto->setSpacing(12);
    // Each side is a widget with stretch 1 in `_reparto`, so in a row the two sides split the
    // width evenly.
    const auto lado = [this] {
        auto* w = new QWidget(_contenido);
        auto* caja = new QVBoxLayout(w);
        caja->setContentsMargins(0, 0, 0, 0);
        caja->setSpacing(12);
        _reparto->addWidget(w, 1);
        return caja;
    };
    QVBoxLayout* izquierda = lado();
    QVBoxLayout* derecha = lado();

    izquierda->addWidget(_tarjetaHoy(r));
    auto* semana = new Tarjeta(QStringLiteral("Últimos 7 días"), _contenido);
    auto* grafica = new Grafica7d(semana);
    grafica->fijarSerie(r.serie7d);
    semana->cuerpo()->addWidget(grafica);
    izquierda->addWidget(semana);
    auto* totales = new QHBoxLayout;
    totales->setSpacing(12);
    totales->addWidget(tarjetaMonto(QStringLiteral("Esta semana"), r.totalSemana, QStringLiteral("totalSemana"),
                                    _contenido));
    totales->addWidget(tarjetaMonto(QStringLiteral("Este mes"), r.totalMes, QStringLiteral("totalMes"), _contenido));
    izquierda->addLayout(totales);
    izquierda->addStretch();

    // Each right-side item appears only when it has data: a positive low-stock count or a
    // non-empty top list.
    if (r.bajoInventario > 0) derecha->addWidget(_filaBajoInventario(r.bajoInventario));
    if (!r.topVenta.isEmpty())
        derecha->addWidget(listaTop(QStringLiteral("Más vendidos (30 días)"), r.topVenta,
                                    QStringLiteral("listaMasVendidos"), dinero, _contenido));
    if (!r.topSalida.isEmpty())
        derecha->addWidget(listaTop(QStringLiteral("Con más salida (30 días)"), r.topSalida,
                                    QStringLiteral("listaMasSalida"), unidades, _contenido));
    // Sin nada que atender, hoy y la semana ocupan todo el ancho.
    if (derecha->isEmpty()) derecha->parentWidget()->hide();
    // This stretch is added after the emptiness check, so it does not count as content there.
    derecha->addStretch();
    // The new content goes below the title, spinner and fallback line already in the column.
    _columna->addWidget(_contenido);
}

QWidget* TabInicio::_tarjetaHoy(const ResumenGerencial& r)
{
    // A plain frame with its own dark-card role and 20 by 18 padding, rather than a `Tarjeta`.
    auto* t = new QFrame(_contenido);
    t->setObjectName(QStringLiteral("tarjetaHoy"));
    t->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* caja = new QVBoxLayout(t);
    caja->setContentsMargins(20, 18, 20, 18);
    caja->setSpacing(6);
    caja->addWidget(Etiqueta::con(QStringLiteral("Vendido hoy"), QStringLiteral("secundario"), QString(), t));
    caja->addWidget(
        Etiqueta::con(Tarin::pesos(r.totalHoy), QStringLiteral("montoGrande"), QStringLiteral("totalHoy"), t));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Singular only for exactly one sale: 1 gives "1 venta", while 0 and 37 give "0 ventas" and
    // "37 ventas".
    const QString ventas = QString::number(r.ventasHoy) +
                           (r.ventasHoy == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
    chips->addWidget(Etiqueta::con(ventas, QStringLiteral("chipHoy"), QStringLiteral("chipVentas"), t));
    chips->addWidget(Etiqueta::con(QStringLiteral("Ganancia ") + Tarin::pesos(r.gananciaHoy),
                                   QStringLiteral("chipHoy"), QStringLiteral("chipGanancia"), t));
    chips->addStretch();
    caja->addSpacing(4);
    caja->addLayout(chips);
    return t;
}

QWidget* TabInicio::_filaBajoInventario(int cantidad)
{
    auto* fila = new TarjetaTocable(_contenido);
    fila->setObjectName(QStringLiteral("filaBajoInventario"));
    fila->setProperty("tono", QStringLiteral("aviso"));
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(14, 6, 8, 6);
    h->setSpacing(10);
    auto* icono = new Etiqueta(fila);
    icono->setPixmap(Iconos::imagen(Icono::advertencia, Colores::naranja, 22));
    h->addWidget(icono);
    // Same rule: 1 gives "1 producto bajo en inventario" and 7 gives "7 productos bajos en
    // inventario".
    const QString texto = QString::number(cantidad) +
                          (cantidad == 1 ? QStringLiteral(" producto bajo") : QStringLiteral(" productos bajos")) +
                          QStringLiteral(" en inventario");
    auto* l = Etiqueta::con(texto, QStringLiteral("textoAviso"), QStringLiteral("textoBajoInventario"), fila);
    l->setWordWrap(true);
    h->addWidget(l, 1);
    auto* ver = new QPushButton(QStringLiteral("Ver qué pedir"), fila);
    ver->setObjectName(QStringLiteral("botonVerQuePedir"));
    ver->setProperty("rol", QStringLiteral("texto"));
    ver->setCursor(Qt::PointingHandCursor);
    h->addWidget(ver);
    // The button and a tap on the row both lead to the same low-stock screen.
    connect(ver, &QPushButton::clicked, this, &TabInicio::_abrirBajoStock);
    connect(fila, &TarjetaTocable::tocada, this, &TabInicio::_abrirBajoStock);
    return fila;
}

void TabInicio::_abrirBajoStock()
{
    // Opens only when the tab sits under a navigator; otherwise the tap does nothing.
    if (Navegador* nav = navegador()) nav->mostrar(new PantallaBajoStock(_odoo));
}

namespace {
// One point of the 7-day series, in the field shape the sample server answers with.
QJsonObject punto(const char* dia, double total)
{
    return {{QStringLiteral("dia"), QString::fromLatin1(dia)}, {QStringLiteral("total"), total}};
}

QJsonObject top(const char* producto, double valor)
{
    // fromUtf8 keeps accented characters in product names.
    return {{QStringLiteral("producto"), QString::fromUtf8(producto)}, {QStringLiteral("valor"), valor}};
}
} // namespace

TARIN_RECORRIDO("inicio", [](ContextoRecorrido& c) {
    // Programs the summary reply for this capture. Four best sellers make the list show three,
    // three top movers fill the second list, and a low-stock count of 7 makes the warning row
    // appear.
    c.responder(
        QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"),
        QJsonObject{
            {QStringLiteral("hoy"), QJsonObject{{QStringLiteral("total"), 18450.75},
                                                {QStringLiteral("ventas"), 37},
                                                {QStringLiteral("ganancia"), 4120.3}}},
            {QStringLiteral("semana"), QJsonObject{{QStringLiteral("total"), 86210.0}}},
            {QStringLiteral("mes"), QJsonObject{{QStringLiteral("total"), 312480.5}}},
            {QStringLiteral("serie_7d"),
             QJsonArray{punto("2026-03-03", 9800), punto("2026-03-04", 12340), punto("2026-03-05", 950),
                        punto("2026-03-06", 15300), punto("2026-03-07", 21010), punto("2026-03-08", 0),
                        punto("2026-03-09", 18450.75)}},
            {QStringLiteral("top_venta"),
             QJsonArray{top("Cerveza Presidente grande 650 ml (caja de 24 unidades, retornable)", 24500),
                        top("Arroz selecto 10 lb", 12800.5), top("Aceite de soya 1 galón", 9200),
                        top("Salami súper especial", 5100)}},
            {QStringLiteral("top_salida"),
             QJsonArray{top("Agua 16 oz", 420), top("Pan de agua", 380), top("Huevos (unidad)", 250)}},
            {QStringLiteral("bajo_inventario"), 7},
        });
    // The tab is built after the reply is programmed, because its constructor starts loading
    // immediately.
    return new TabInicio(c.odoo, QStringLiteral("Colmado La Esquina"));
})
// El servidor no contesta: solo el título y la invitación a tirar de la lista.
TARIN_RECORRIDO("inicio_sin_datos", [](ContextoRecorrido& c) { return new TabInicio(c.odoo, QString()); })
