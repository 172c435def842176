/*
 * Shows the accounting screen: a month bar, figures for the month's expenses and the payables, a
 * single-choice filter, and a list of FilaMovimiento rows. App-bar actions open other screens
 * through the navigator. _cargar fetches the month's movements and then the payables, and keeps
 * both only when both arrived and the load is still the newest. _mostrar redraws the figures and
 * rows from _delMes, _porPagar and _filtro through FiltroContable::aplicar. Opening a row or
 * registering a new movimiento waits for the pushed screen and then reloads.
 */
#include "app/accounting/pantalla_contabilidad.h"

#include "app/accounting/fila_movimiento.h"
#include "app/accounting/pantalla_estados_financieros.h"
#include "app/accounting/pantalla_movimiento.h"
#include "app/accounting/pantalla_nuevo_movimiento.h"
#include "app/inventory/piezas_inventario.h"
#include "app/register/pantalla_corte_mensual.h"
#include "app/register/piezas_mes.h"
#include "app/shell/entrada_herramienta.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/ui/barra_app.h"
#include "app/ui/barra_mes.h"
#include "app/ui/boton_flotante.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "app/ui/teclado.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PantallaContabilidad::PantallaContabilidad(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaContabilidad"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Contabilidad"), this);
    caja->addWidget(barra);
    const OdooPtr o = _odoo;
    // Each tap builds a new screen; _abrirPantalla deletes it if there is no navigator to show it.
    connect(barra->agregarAccion(QStringLiteral("Estados financieros"), QStringLiteral("Estados financieros"),
                                 QStringLiteral("accionEstados")),
            &QToolButton::clicked, this, [this, o] { _abrirPantalla(new PantallaEstadosFinancieros(o)); });
    connect(barra->agregarAccion(QStringLiteral("Comprobantes (e-CF)"), QStringLiteral("Comprobantes (e-CF)"),
                                 QStringLiteral("accionComprobantes")),
            &QToolButton::clicked, this,
            [this] { _abrirPantalla(new PantallaProximamente(QStringLiteral("Comprobantes (e-CF)"))); });
    connect(barra->agregarAccion(QStringLiteral("Corte del mes"), QStringLiteral("Corte del mes"),
                                 QStringLiteral("accionCorteMes")),
            &QToolButton::clicked, this, [this, o] { _abrirPantalla(new PantallaCorteMensual(o)); });
    // The same refresh button is handed to CargasLista below along with the list and the spinner.
    QToolButton* refrescar =
        barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"), QStringLiteral("botonActualizar"));
    connect(refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });

    _barraMes = PiezasMes::franjaMes(caja, this);
    connect(_barraMes, &BarraMes::mesCambiado, this, [this] { tarin::lanzar(_cargar()); });

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaContabilidad"));
    // The figures, chips and labels are parented to the widget that owns this column layout.
    QVBoxLayout* col = PiezasMes::columnaDeLista(_lista);
    QWidget* columna = col->parentWidget();
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    _lista->refrescarConF5De(this);
    caja->addWidget(_lista, 1);

    auto* cifras = new QHBoxLayout;
    cifras->setSpacing(12);
    _gastos = PiezasMes::cifra(cifras, QStringLiteral("Gastos del mes"), QStringLiteral("cifraGastos"), columna);
    _pendiente = PiezasMes::cifra(cifras, QStringLiteral("Por pagar"), QStringLiteral("cifraPorPagar"), columna);
    col->addLayout(cifras);

    _chips = new Chips(Chips::Unica, columna);
    _chips->setObjectName(QStringLiteral("filtroContabilidad"));
    _chips->agregar(QStringLiteral("Todos"));
    _chips->agregar(QStringLiteral("Gastos"));
    _chips->agregar(QStringLiteral("Por pagar"));
    // The chips start on _filtro so the selection matches the list before any load.
    _chips->fijarSeleccion({_filtro});
    // User chip changes go through fijarFiltro, which ignores the value already chosen.
    connect(_chips, &Chips::seleccionCambiada, this, [this] { fijarFiltro(_chips->elegido()); });
    col->addWidget(_chips);

    auto* giro = new Cargando(columna, 32);
    col->addWidget(giro, 0, Qt::AlignHCenter);
    // _cargas exists only from here on; cargando() and _cargar dereference it, and the first load
    // starts at the end of the constructor.
    _cargas.emplace(_lista, giro, refrescar);

    _cabeceraPorPagar = Etiqueta::con(QStringLiteral("Cuentas por pagar de todos los meses (vencidas primero)"),
                                      QStringLiteral("secundario"), QStringLiteral("cabeceraPorPagar"), columna);
    _cabeceraPorPagar->setWordWrap(true);
    col->addWidget(_cabeceraPorPagar);
    _vacio = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("vacioContabilidad"), columna);
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setContentsMargins(0, 24, 0, 0);
    col->addWidget(_vacio);
    _filas = PiezasMes::tarjetaDeFilas(col, QStringLiteral("tarjetaMovimientos"))->cuerpo();
    // Lugar para que el botón flotante no tape la última fila.
    col->addSpacing(72);

    auto* registrar = new BotonFlotante(Icono::agregar, QStringLiteral("Registrar"), QStringLiteral("botonRegistrar"), this);
    connect(registrar, &QPushButton::clicked, this, [this] { tarin::lanzar(_registrar()); });

    _mostrar();
    tarin::lanzar(_cargar());
}

QDate PantallaContabilidad::mes() const
{
    return _barraMes->mes();
}

void PantallaContabilidad::fijarFiltro(int filtro)
{
    // _filtro is assigned before fijarSeleccion, so if that emits seleccionCambiada, the call back
    // into this method sees the same value and returns.
    if (filtro < FiltroContable::Todos || filtro > FiltroContable::PorPagar || filtro == _filtro) return;
    _filtro = filtro;
    _chips->fijarSeleccion({filtro});
    _mostrar();
}

QList<Movimiento> PantallaContabilidad::visibles() const
{
    return FiltroContable::aplicar(_filtro, _delMes, _porPagar);
}

QCoro::Task<> PantallaContabilidad::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const int numero = _cargas->empezar();
    _vacio->hide();
    std::optional<MovimientosMes> delMes;
    std::optional<CuentasPorPagar> porPagar;
    try {
        // The requests run one after the other, and an exception in the first skips the second.
        // Either way at least one optional stays empty and nothing is stored.
        delMes = co_await odoo->contabMovimientos(BarraMes::aTexto(_barraMes->mes()));
        porPagar = co_await odoo->cuentasPorPagar();
    } catch (...) {
        // Sin aviso: se queda lo que ya se veía.
    }
    if (!vivo) co_return;
    // La respuesta de un mes que ya se dejó atrás no se muestra; las dos se cambian juntas o ninguna.
    if (!_cargas->terminar(numero) || !delMes || !porPagar) {
        // _mostrar still runs here so the empty-state label, hidden at the start, is evaluated
        // again.
        _mostrar();
        co_return;
    }
    _delMes = std::move(*delMes);
    _porPagar = std::move(*porPagar);
    _mostrar();
}

void PantallaContabilidad::_mostrar()
{
    _gastos->setText(Tarin::pesos(_delMes.gastos));
    _pendiente->setText(Tarin::pesos(_porPagar.totalPendiente));
    // The header about payables from all months only shows under the PorPagar filter.
    const bool porPagar = _filtro == FiltroContable::PorPagar;
    _cabeceraPorPagar->setVisible(porPagar);

    PiezasInventario::vaciar(_filas);
    const QList<Movimiento> lista = visibles();
    for (const Movimiento& m : lista) {
        // Rows belong to the card body, and each click lambda captures its Movimiento by value.
        auto* fila = new FilaMovimiento(m, _filas->parentWidget());
        connect(fila, &QPushButton::clicked, this, [this, m] { tarin::lanzar(_abrir(m)); });
        Teclado::recorrerConFlechas(fila);
        _filas->addWidget(fila);
    }
    // The card hides when the list is empty. The empty text shows only when no load is running, so
    // a load in progress isn't reported as "Sin movimientos este mes".
    _filas->parentWidget()->setVisible(!lista.isEmpty());
    _vacio->setText(porPagar ? QStringLiteral("Nada por pagar") : QStringLiteral("Sin movimientos este mes"));
    _vacio->setVisible(lista.isEmpty() && !cargando());
}

void PantallaContabilidad::_abrirPantalla(Pantalla* p)
{
    // Without a navigator the screen would be left unowned, so it is deleted.
    if (Navegador* nav = navegador())
        nav->mostrar(p);
    else
        delete p;
}

// m is taken by value so it survives the suspension. The list is reloaded once the detail screen
// closes, whatever it returns.
QCoro::Task<> PantallaContabilidad::_abrir(Movimiento m)
{
    QPointer vivo(this);
    Navegador* nav = navegador();
    if (!nav) co_return;
    co_await nav->empujar(new PantallaMovimiento(_odoo, m));
    if (!vivo) co_return;
    co_await _cargar();
}

QCoro::Task<> PantallaContabilidad::_registrar()
{
    QPointer vivo(this);
    // Each option finishes the sheet with its value: 0 for an expense and 1 for a payable.
    auto* hoja = new HojaInferior(this, QStringLiteral("Registrar"));
    hoja->setObjectName(QStringLiteral("hojaRegistrar"));
    const auto opcion = [hoja](Icono icono, const QString& titulo, const QString& linea, const QString& nombre,
                               int valor) {
        auto* e = new EntradaHerramienta(icono, titulo, linea, hoja->panel());
        e->setObjectName(nombre);
        e->alTocar = [hoja, valor] { hoja->terminar(valor); };
        hoja->cuerpo()->addWidget(e);
        return e;
    };
    QWidget* primera = opcion(Icono::pagos, QStringLiteral("Gasto (pagado ahora)"),
                              QStringLiteral("Combustible, servicios, materiales…"), QStringLiteral("opcionGasto"), 0);
    opcion(Icono::factura, QStringLiteral("Cuenta por pagar (suplidor)"),
           QStringLiteral("Queda abierta y la abonas después"), QStringLiteral("opcionPorPagar"), 1);
    hoja->abrir();
    // Starts on the first option so the keyboard can choose right away.
    primera->setFocus();
    const std::optional<QVariant> r = co_await hoja->resultado();
    // An empty result means the sheet was dismissed without a choice.
    if (!vivo || !r) co_return;
    Navegador* nav = navegador();
    if (!nav) co_return;
    QString tipo = PantallaNuevoMovimiento::kGasto;
    // Any value other than 1 stays an expense.
    if (r->toInt() == 1) tipo = PantallaNuevoMovimiento::kPorPagar;
    const QVariant hecho = co_await nav->empujar(new PantallaNuevoMovimiento(_odoo, tipo));
    // Reloads only when the new-movement screen returns true.
    if (!vivo || !hecho.toBool()) co_return;
    co_await _cargar();
}
