/*
 * Shows the day's cash count. A stacked widget switches between a loading page, an error page and
 * the content page, using the Vista indices. _cargar fetches arqueoDia from the server and hands
 * the result to _mostrar, which fills the header and summary labels, rebuilds the per-cashier rows
 * and stores the data. _recalcular then compares the counted cash typed by the user with the
 * stored expected cash. The refresh button reruns _cargar, and a tour entry at the end supplies
 * sample server data for screenshots.
 */
#include "app/register/pantalla_arqueo.h"

#include "app/register/piezas_caja.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indices into _vistas. They match only because the constructor adds the pages in this same order.
enum Vista
{
    VistaCargando,
    VistaError,
    VistaContenido
};

// Returns the last QLabel among the row's children, which the summary treats as the row's value
// label. The row must contain at least one QLabel.
QLabel* valorDe(QWidget* fila)
{
    return fila->findChildren<QLabel*>().constLast();
}

} // namespace

PantallaArqueo::PantallaArqueo(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaArqueo"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Arqueo de caja"), this);
    _refrescar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                      QStringLiteral("botonActualizar"));
    // Pressing refresh during a load does nothing, because of the _cargando_ guard in _cargar. The
    // button is also disabled while loading.
    connect(_refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    _vistas = new QStackedWidget(this);
    auto* espera = new QWidget;
    auto* cajaEspera = new QVBoxLayout(espera);
    _giro = new Cargando(espera);
    cajaEspera->addWidget(_giro, 0, Qt::AlignCenter);
    _vistas->addWidget(espera);

    _error = new Etiqueta;
    _error->setObjectName(QStringLiteral("errorArqueo"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setMargin(24);
    PiezasCaja::fijarTono(_error, QStringLiteral("error"));
    _vistas->addWidget(_error);
    // The content page is built only once; later loads just update its labels and rows.
    _vistas->addWidget(_armarContenido());
    caja->addWidget(_vistas, 1);

    // Loading starts immediately, so the screen opens on the spinner page.
    tarin::lanzar(_cargar());
}

QWidget* PantallaArqueo::_armarContenido()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* lienzo = new QWidget;
    auto* fila = new QHBoxLayout(lienzo);
    auto* columnaW = new QWidget(lienzo);
    // The column is capped at 560 wide and centered between two equal stretches.
    columnaW->setMaximumWidth(560);
    fila->addStretch(0);
    fila->addWidget(columnaW, 1);
    fila->addStretch(0);
    auto* col = new QVBoxLayout(columnaW);
    col->setContentsMargins(4, 12, 4, 24);
    col->setSpacing(14);

    // Cabecera oscura: lo que debe haber en la gaveta.
    auto* cabecera = new QFrame(columnaW);
    cabecera->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* cajaCab = new QVBoxLayout(cabecera);
    cajaCab->setContentsMargins(20, 18, 20, 18);
    auto* tituloCab = new Etiqueta(QStringLiteral("Efectivo esperado en caja"), cabecera);
    tituloCab->setProperty("rol", QStringLiteral("secundario"));
    _esperado = new Etiqueta(cabecera);
    _esperado->setObjectName(QStringLiteral("efectivoEsperado"));
    _esperado->setProperty("rol", QStringLiteral("montoGrande"));
    _desglose = new Etiqueta(cabecera);
    _desglose->setObjectName(QStringLiteral("desgloseEsperado"));
    _desglose->setProperty("rol", QStringLiteral("secundario"));
    _desglose->setWordWrap(true);
    cajaCab->addWidget(tituloCab);
    cajaCab->addWidget(_esperado);
    cajaCab->addWidget(_desglose);
    col->addWidget(cabecera);

    auto* resumen = new Tarjeta({}, columnaW);
    QVBoxLayout* r = resumen->cuerpo();
    // Each summary row starts with an empty value. The returned label is stored in a member and
    // filled later by _mostrar.
    const auto agregar = [&](const QString& etiqueta, const QString& nombre, bool enfatizada = false) {
        QWidget* w = PiezasCaja::fila(etiqueta, {}, nombre, resumen, enfatizada);
        r->addWidget(w);
        return valorDe(w);
    };
    _ventas = agregar(QStringLiteral("Ventas del día"), QStringLiteral("valorVentasDia"), true);
    _efectivo = agregar(QStringLiteral("  • En efectivo"), QStringLiteral("valorEnEfectivo"));
    _noEfectivo = agregar(QStringLiteral("  • Tarjeta / transferencia"), QStringLiteral("valorNoEfectivo"));
    _fondo = agregar(QStringLiteral("Fondo inicial"), QStringLiteral("valorFondo"));
    _cantidad = agregar(QStringLiteral("Ventas contadas"), QStringLiteral("valorCantidad"));
    _sinSesion =
        new Etiqueta(QStringLiteral("No hay caja abierta en el POS; se muestra el total de hoy."), resumen);
    _sinSesion->setObjectName(QStringLiteral("notaSinSesion"));
    _sinSesion->setProperty("rol", QStringLiteral("secundario"));
    _sinSesion->setWordWrap(true);
    r->addWidget(_sinSesion);
    col->addWidget(resumen);

    auto* conteo = new Tarjeta(QStringLiteral("Cuenta el efectivo de la gaveta"), columnaW);
    _contado = PiezasCaja::campoMonto(conteo->cuerpo(), QStringLiteral("Efectivo contado"),
                                      QStringLiteral("campoContado"), conteo);
    // Every edit of the counted amount recomputes the balance.
    connect(_contado, &QLineEdit::textChanged, this, &PantallaArqueo::_recalcular);
    _cuadre = new QFrame(conteo);
    _cuadre->setObjectName(QStringLiteral("cuadre"));
    _cuadre->setProperty("rol", QStringLiteral("cuadre"));
    auto* cajaCuadre = new QHBoxLayout(_cuadre);
    cajaCuadre->setContentsMargins(16, 12, 16, 12);
    _palabra = new Etiqueta(_cuadre);
    _palabra->setObjectName(QStringLiteral("palabraCuadre"));
    _diferencia = new Etiqueta(_cuadre);
    _diferencia->setObjectName(QStringLiteral("montoCuadre"));
    cajaCuadre->addWidget(_palabra, 1);
    cajaCuadre->addWidget(_diferencia);
    // Hidden until a count can be read and data has been loaded.
    _cuadre->hide();
    conteo->cuerpo()->addWidget(_cuadre);
    col->addWidget(conteo);

    auto* porCajero = new Tarjeta(QStringLiteral("Por cajero"), columnaW);
    porCajero->setObjectName(QStringLiteral("seccionPorCajero"));
    _porCajero = porCajero;
    _filasCajero = porCajero->cuerpo();
    // Stays hidden until _mostrar receives at least two cashiers.
    porCajero->hide();
    col->addWidget(porCajero);
    col->addStretch();

    area->setWidget(lienzo);
    return area;
}

QCoro::Task<> PantallaArqueo::_cargar()
{
    // Only one load runs at a time; a second call returns at once.
    if (_cargando_) co_return;
    QPointer vivo(this);
    _cargando_ = true;
    _refrescar->setEnabled(false);
    _vistas->setCurrentIndex(VistaCargando);
    _giro->iniciar();
    std::optional<Arqueo> a;
    QString error;
    try {
        a = co_await _odoo->arqueoDia();
    } catch (...) {
        // The error text is kept for the error page. a stays empty, which selects that page below.
        error = textoDeError(std::current_exception());
    }
    // If the screen was destroyed during the call, nothing else is touched, not even _cargando_.
    if (!vivo) co_return;
    _cargando_ = false;
    _refrescar->setEnabled(true);
    _giro->detener();
    if (!a) {
        _error->setText(error);
        _vistas->setCurrentIndex(VistaError);
        co_return;
    }
    _mostrar(*a);
}

void PantallaArqueo::_mostrar(const Arqueo& a)
{
    // Stored for _recalcular, which compares counts against efectivoEsperado.
    _arqueo = a;
    _esperado->setText(Tarin::pesos(a.efectivoEsperado));
    // With the tour data this reads Fondo 2000 + ventas efectivo 18450, which adds up to the 20450
    // shown in the header. The header value comes from the server, not from this sum.
    _desglose->setText(QStringLiteral("Fondo ") + Tarin::pesos(a.fondo) +
                       QStringLiteral("  +  ventas efectivo ") + Tarin::pesos(a.efectivo));
    _ventas->setText(Tarin::pesos(a.total));
    _efectivo->setText(Tarin::pesos(a.efectivo));
    _noEfectivo->setText(Tarin::pesos(a.noEfectivo));
    _fondo->setText(Tarin::pesos(a.fondo));
    _cantidad->setText(QString::number(a.cantidad));
    _sinSesion->setVisible(!a.sesionAbierta);

    // Each load removes the previous cashier rows. Their widgets go through deleteLater, while the
    // layout items are deleted at once.
    while (QLayoutItem* item = _filasCajero->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Con un solo cajero el desglose repetiría el total.
    _porCajero->setVisible(a.porCajero.size() >= 2);
    if (a.porCajero.size() >= 2) {
        for (const ArqueoCajero& c : a.porCajero) {
            auto* fila = new QWidget;
            fila->setObjectName(QStringLiteral("filaPorCajero"));
            auto* f = new QHBoxLayout(fila);
            f->setContentsMargins(0, 4, 0, 4);
            auto* textos = new QVBoxLayout;
            textos->setSpacing(0);
            auto* nombre = new Etiqueta(c.nombre, fila);
            nombre->setProperty("rol", QStringLiteral("valorFila"));
            auto* linea = new Etiqueta(c.linea(), fila);
            linea->setObjectName(QStringLiteral("lineaPorCajero"));
            linea->setProperty("rol", QStringLiteral("secundario"));
            textos->addWidget(nombre);
            textos->addWidget(linea);
            auto* total = new Etiqueta(Tarin::pesos(c.total), fila);
            total->setProperty("rol", QStringLiteral("valorFila"));
            f->addLayout(textos, 1);
            f->addWidget(total);
            _filasCajero->addWidget(fila);
        }
    }
    _vistas->setCurrentIndex(VistaContenido);
    // Runs again so that a count typed before a refresh is checked against the new expected
    // amount.
    _recalcular();
}

void PantallaArqueo::_recalcular()
{
    const std::optional<double> contado = leerMonto(_contado->text());
    // With no readable count, or no loaded data yet, the balance box is hidden.
    if (!contado || !_arqueo) {
        _cuadre->hide();
        return;
    }
    const Cuadre c = Cuadre::de(*contado, _arqueo->efectivoEsperado);
    _palabra->setText(c.palabra());
    _diferencia->setText(c.monto());
    // Only a Cuadrada result uses the success tone; every other result uses the error tone.
    PiezasCaja::fijarTono(_cuadre, c.resultado == Cuadre::Resultado::Cuadrada ? QStringLiteral("exito")
                                                                              : QStringLiteral("error"));
    _cuadre->show();
}

TARIN_RECORRIDO("arqueo", ([](ContextoRecorrido& c) {
                    if (c.responder) {
                        const auto cajero = [](const char* nombre, double efectivo, double total,
                                               int cantidad) {
                            return QJsonObject{{QStringLiteral("nombre"), QString::fromUtf8(nombre)},
                                               {QStringLiteral("efectivo"), efectivo},
                                               {QStringLiteral("total"), total},
                                               {QStringLiteral("cantidad"), cantidad}};
                        };
                        // The sample figures agree with each other: efectivo 18450 plus fondo 2000
                        // gives efectivo_esperado 20450, and 18450 plus no_efectivo 6320.5 gives
                        // total 24770.5. The cashiers' cash (11200 + 7250), totals (15890.5 +
                        // 8880) and counts (29 + 18) sum to 18450, 24770.5 and 47.
                        c.responder(QStringLiteral("pos.order"), QStringLiteral("arqueo_dia"),
                                    QJsonObject{{QStringLiteral("efectivo"), 18450.0},
                                                {QStringLiteral("no_efectivo"), 6320.5},
                                                {QStringLiteral("fondo"), 2000.0},
                                                {QStringLiteral("efectivo_esperado"), 20450.0},
                                                {QStringLiteral("total"), 24770.5},
                                                {QStringLiteral("cantidad"), 47},
                                                {QStringLiteral("sesion_abierta"), true},
                                                {QStringLiteral("por_cajero"),
                                                 QJsonArray{cajero("María Rodríguez", 11200, 15890.5, 29),
                                                            cajero("José Peña", 7250, 8880, 18)}}});
                    }
                    return new PantallaArqueo(c.odoo);
                }))
