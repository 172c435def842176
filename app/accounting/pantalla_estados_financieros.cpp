/*
 * Shows the month's income statement, balance sheet and cash flow, all drawn from one server
 * fetch, with each statement in its own tab. The constructor builds a top bar with a refresh
 * action, then a strip with the tab chips and the month bar, then a stack that holds the wait
 * page, the error label and an inner stack of three refreshable lists. The refresh button, a month
 * change, pulling any list and F5 all start `_cargar`. `_cargar` numbers each run so only the
 * newest result is stored, then hands off to `_mostrar`. `_mostrar` either shows the error or
 * rebuilds all three columns. Picking a tab only switches the inner page and never reloads.
 */
#include "app/accounting/pantalla_estados_financieros.h"

#include "app/accounting/pantalla_movimientos_dinero.h"

#include "app/accounting/piezas_estados.h"
#include "app/inventory/piezas_inventario.h"
#include "app/shell/navegador.h"
#include "app/ui/adaptable.h"
#include "app/ui/barra_app.h"
#include "app/ui/barra_mes.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/pagina_espera.h"
#include "app/ui/tarjeta.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

using namespace PiezasEstados;

namespace {

// The values are used as indexes into `_vistas`, so they depend on the constructor adding the wait
// page, then the error label, then the statements stack, in that order.
enum Vista
{
    Espera,
    Fallo,
    Contenido
};

} // namespace

PantallaEstadosFinancieros::PantallaEstadosFinancieros(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaEstadosFinancieros"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Estados financieros"), this);
    _actualizar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                       QStringLiteral("botonActualizarEstados"));
    // While a load runs the button is disabled by `_cargar`, so it cannot start a second load; a
    // month change or a pull still can.
    connect(_actualizar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    // Pestañas y mes en una fila; en la forma estrecha, el mes debajo.
    auto* franja = new QWidget(this);
    // A plain `QBoxLayout` is used so that `disponer` can later flip its direction between a row
    // and a column.
    auto* fila = new QBoxLayout(QBoxLayout::LeftToRight, franja);
    fila->setContentsMargins(16, 8, 16, 0);
    fila->setSpacing(12);
    _pestanas = new Chips(Chips::Unica, franja);
    _pestanas->setObjectName(QStringLiteral("pestanasEstados"));
    for (const QString& t : {QStringLiteral("Estado de resultados"), QStringLiteral("Estado general"),
                             QStringLiteral("Flujo de efectivo")})
        _pestanas->agregar(t);
    // Tab 0 is selected to match `_paginas`, which starts on its first page; the chips and the
    // pages share one index.
    _pestanas->fijarSeleccion({0});
    fila->addWidget(_pestanas, 1);
    // Los meses futuros también se pueden ver (salen en cero).
    _barraMes = new BarraMes(true, franja);
    _barraMes->setMaximumWidth(360);
    fila->addWidget(_barraMes, 0, Qt::AlignVCenter);
    connect(_barraMes, &BarraMes::mesCambiado, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(franja);
    auto* forma = new Adaptable(this);
    const auto disponer = [fila](bool ancha) {
        fila->setDirection(ancha ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    };
    connect(forma, &Adaptable::formaCambiada, this, disponer);
    // Applied once at once, so the strip matches the current width from the start and not only
    // after the shape changes.
    disponer(forma->ancha());

    _vistas = new QStackedWidget(this);
    agregarPaginaEspera(_vistas);
    _textoError = Etiqueta::con({}, QStringLiteral("textoError"), QStringLiteral("errorEstados"), _vistas);
    _textoError->setAlignment(Qt::AlignCenter);
    _textoError->setWordWrap(true);
    _textoError->setContentsMargins(24, 24, 24, 24);
    _vistas->addWidget(_textoError);
    _paginas = new QStackedWidget(_vistas);
    _paginas->setObjectName(QStringLiteral("paginasEstados"));
    // This order must match the order of the tab chips and of the `mostrar` array in `_mostrar`:
    // tab i shows page i, and column i is filled by drawer i.
    for (const QString& nombre : {QStringLiteral("paginaResultados"), QStringLiteral("paginaBalance"),
                                  QStringLiteral("paginaFlujo")}) {
        auto* lista = new ListaRefrescable(_paginas);
        lista->setObjectName(nombre);
        // Pulling any one of the lists reloads all three statements, since they come from a single
        // request.
        connect(lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
        // `_columnas` and `_listas` are appended together, so index i in both refers to the same
        // page.
        _columnas.append(PiezasInventario::columna(lista->cuerpo()));
        _listas.append(lista);
        _paginas->addWidget(lista);
    }
    _vistas->addWidget(_paginas);
    caja->addWidget(_vistas, 1);
    connect(_pestanas, &Chips::seleccionCambiada, this, [this](const QList<int>& s) {
        // An empty selection is ignored and the current page stays.
        if (!s.isEmpty()) _paginas->setCurrentIndex(s.first());
    });

    // Builds the columns once from the default statements; the load started next switches to the
    // wait page at once, unless a list is being pulled.
    _mostrar();
    tarin::lanzar(_cargar());
}

QDate PantallaEstadosFinancieros::mes() const
{
    return _barraMes->mes();
}

void PantallaEstadosFinancieros::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        // F5 is ignored during a load; month changes and pulls are not, which is why `_cargar`
        // numbers its runs.
        if (!_cargando) tarin::lanzar(_cargar());
        return;
    }
    Pantalla::keyPressEvent(e);
}

QCoro::Task<> PantallaEstadosFinancieros::_cargar()
{
    // `vivo` becomes null if the screen is destroyed during the await. `odoo` is a local copy so
    // the server handle outlives the screen.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Example: the month changes twice quickly, starting runs 1 and 2. When run 1 returns,
    // `_ultimaCarga` is 2, so it exits without touching anything, and `_cargando` stays true until
    // run 2 finishes.
    const int numero = ++_ultimaCarga;
    _cargando = true;
    _actualizar->setEnabled(false);
    // Al tirar de la lista ya gira su propio indicador: lo que se ve se queda hasta que llegue lo nuevo.
    bool tirando = false;
    // If any list is already showing its pull indicator, the current view is left in place.
    for (const ListaRefrescable* l : std::as_const(_listas))
        tirando = tirando || l->refrescando();
    if (!tirando) _vistas->setCurrentIndex(Espera);
    std::optional<EstadosFinancieros> estados;
    QString fallo;
    try {
        estados = co_await odoo->contabEstadosFinancieros(BarraMes::aTexto(_barraMes->mes()));
    } catch (...) {
        // On failure `estados` stays empty and only the message text is kept.
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    // Lo de un mes que ya se dejó atrás no se muestra: la carga más nueva es la que manda.
    if (numero != _ultimaCarga) co_return;
    _cargando = false;
    _actualizar->setEnabled(true);
    for (ListaRefrescable* l : std::as_const(_listas))
        l->terminarRefresco();
    // A failed load keeps the previous `_estados` but sets `_error`, so `_mostrar` shows the error
    // page instead of old figures.
    if (estados) {
        _estados = *estados;
        _error.clear();
    } else {
        _error = fallo;
    }
    _mostrar();
}

void PantallaEstadosFinancieros::_mostrar()
{
    // Does nothing while a load is pending; `_cargar` calls it again once the result is in.
    if (_cargando) return;
    if (!_error.isEmpty()) {
        _textoError->setText(QStringLiteral("No se pudo cargar.\n") + _error);
        _vistas->setCurrentIndex(Fallo);
        return;
    }
    // Cada estado se arma en una hoja aún oculta que se muestra entera al final: un hijo nuevo de algo que
    // ya se ve quedaría oculto hasta la próxima vuelta del bucle de eventos.
    const std::array mostrar{&PantallaEstadosFinancieros::_mostrarResultados,
                             &PantallaEstadosFinancieros::_mostrarBalance,
                             &PantallaEstadosFinancieros::_mostrarFlujo};
    // There are three columns and three drawers, and `mostrar.at(i)` pairs each column with the
    // drawer for its tab.
    for (qsizetype i = 0; i < _columnas.size(); ++i) {
        // Removes the sheet drawn by the previous call before the new one is added.
        PiezasInventario::vaciar(_columnas.at(i));
        auto* hoja = new QWidget;
        auto* caja = new QVBoxLayout(hoja);
        caja->setContentsMargins(0, 0, 0, 0);
        caja->setSpacing(12);
        (this->*mostrar.at(i))(caja);
        _columnas.at(i)->addWidget(hoja);
        hoja->show();
    }
    _vistas->setCurrentIndex(Contenido);
}

void PantallaEstadosFinancieros::_notaCajas(QVBoxLayout* col)
{
    const int n = _estados.cajasAbiertas;
    // Zero or negative counts add no note.
    if (n < 1) return;
    col->addWidget(nota(QStringLiteral("Hay ") + QString::number(n) +
                            QStringLiteral(" caja(s) abierta(s). Sus ventas entran a los estados cuando "
                                           "cierres la caja."),
                        QStringLiteral("notaCajasAbiertas"), QStringLiteral("cajaProvisional")));
}

void PantallaEstadosFinancieros::_mostrarResultados(QVBoxLayout* col)
{
    const EstadoResultados& r = _estados.resultados;
    QFrame* cabeza = encabezado(QStringLiteral("Utilidad neta del mes"), r.utilidadNeta,
                                QStringLiteral("encabezadoResultados"));
    // The badge uses `>= 0`, so a net profit of exactly zero gets the positive badge.
    cabeza->layout()->addWidget(insigniaResultado(r.utilidadNeta >= 0));
    col->addWidget(cabeza);
    _notaCajas(col);

    Panel ingresos(QStringLiteral("Ingresos"), QStringLiteral("panelIngresos"));
    // An empty panel still gets its subtotal line; it is a zero total rather than no panel at all.
    if (r.ingresos.isEmpty()) ingresos.vacio(QStringLiteral("Sin ingresos este mes."));
    ingresos.lineas(r.ingresos, Tono::Exito);
    ingresos.subtotal(QStringLiteral("Total ingresos"), r.totalIngresos, Tono::Exito);
    col->addWidget(ingresos.tarjeta());

    // The cost panel, and with it the gross-profit line, appears only when the server sends cost
    // lines.
    if (!r.costoVentas.isEmpty()) {
        Panel costo(QStringLiteral("Costo de ventas"), QStringLiteral("panelCostoVentas"));
        costo.lineas(r.costoVentas, Tono::Error);
        costo.subtotal(QStringLiteral("Total costo de ventas"), r.totalCosto, Tono::Error);
        costo.total(QStringLiteral("Utilidad bruta"), r.utilidadBruta);
        col->addWidget(costo.tarjeta());
    }

    Panel gastos(QStringLiteral("Gastos operativos"), QStringLiteral("panelGastos"));
    if (r.gastos.isEmpty()) gastos.vacio(QStringLiteral("Sin gastos registrados este mes."));
    gastos.lineas(r.gastos, Tono::Error);
    gastos.subtotal(QStringLiteral("Total gastos"), r.totalGastos, Tono::Error);
    col->addWidget(gastos.tarjeta());
}

void PantallaEstadosFinancieros::_mostrarBalance(QVBoxLayout* col)
{
    const BalanceGeneral& b = _estados.balance;
    col->addWidget(
        encabezado(QStringLiteral("Total activos"), b.totalActivo, QStringLiteral("encabezadoBalance")));
    _notaCajas(col);

    Panel activos(QStringLiteral("Activos"), QStringLiteral("panelActivos"));
    activos.secciones(b.activosCorrientes, b.activosNoCorrientes, Tono::Normal);
    activos.total(QStringLiteral("Total activos"), b.totalActivo);
    col->addWidget(activos.tarjeta());

    Panel pasivos(QStringLiteral("Pasivos"), QStringLiteral("panelPasivos"));
    if (b.pasivosCorrientes.isEmpty() && b.pasivosNoCorrientes.isEmpty())
        pasivos.vacio(QStringLiteral("Sin pasivos registrados."));
    pasivos.secciones(b.pasivosCorrientes, b.pasivosNoCorrientes, Tono::Error);
    pasivos.total(QStringLiteral("Total pasivos"), b.totalPasivo);
    col->addWidget(pasivos.tarjeta());

    Panel patrimonio(QStringLiteral("Patrimonio"), QStringLiteral("panelPatrimonio"));
    patrimonio.lineas(b.patrimonio, Tono::Normal);
    patrimonio.total(QStringLiteral("Total patrimonio"), b.totalPatrimonio);
    col->addWidget(patrimonio.tarjeta());

    // The server's `cuadra` flag picks the message; the screen itself never compares the totals.
    col->addWidget(b.cuadra
                       ? cuadre(true, QStringLiteral("El balance cuadra: activos = pasivos + patrimonio (") +
                                          Tarin::pesos(b.totalPasivoPatrimonio) + QStringLiteral(")."))
                       : cuadre(false, QStringLiteral("Descuadre de ") + Tarin::pesos(b.descuadre) +
                                           QStringLiteral(". Revisa asientos sin postear.")));
}

void PantallaEstadosFinancieros::_mostrarFlujo(QVBoxLayout* col)
{
    const FlujoEfectivo& f = _estados.flujo;
    col->addWidget(encabezado(QStringLiteral("Saldo final de efectivo"), f.saldoFinal,
                              QStringLiteral("encabezadoFlujo")));
    _notaCajas(col);

    Panel mes(QStringLiteral("Movimiento del mes"), QStringLiteral("panelMovimientoMes"));
    mes.linea(QStringLiteral("Saldo inicial"), f.saldoInicial, Tono::Normal);
    mes.linea(QStringLiteral("Entradas de efectivo"), f.entradas, Tono::Exito);
    // Outflows are negated for display: for example, `salidas` of 500 appears as -500 in the error
    // tone.
    mes.linea(QStringLiteral("Salidas de efectivo"), -f.salidas, Tono::Error);
    mes.total(QStringLiteral("Flujo neto del mes"), f.neto);
    col->addWidget(mes.tarjeta());

    auto* ver = new QPushButton(QStringLiteral("Ver movimientos de dinero"));
    ver->setObjectName(QStringLiteral("botonMovimientosDinero"));
    ver->setProperty("rol", QStringLiteral("secundario"));
    connect(ver, &QPushButton::clicked, this, &PantallaEstadosFinancieros::_abrirMovimientos);
    col->addWidget(ver);

    col->addWidget(
        nota(QStringLiteral("Método directo: efectivo en caja, banco y lo recibido por conciliar. Para "
                            "confirmar contra el extracto del banco usa Contabilidad → Conciliación "
                            "bancaria."),
             QStringLiteral("notaMetodoDirecto"), QStringLiteral("secundario")));
}

// Does nothing when the screen has no navigator. The month goes in the text form produced by
// `BarraMes::aTexto`.
void PantallaEstadosFinancieros::_abrirMovimientos()
{
    // Los del mes que se está viendo.
    if (Navegador* nav = navegador())
        nav->mostrar(new PantallaMovimientosDinero(_odoo, BarraMes::aTexto(_barraMes->mes())));
}
