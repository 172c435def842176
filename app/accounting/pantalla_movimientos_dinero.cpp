/*
 * Lists one month's money inflows and outflows, with totals for inflows, outflows and net above
 * the rows. The constructor builds the list, the three figures, a spinner, a message label and a
 * card for the rows, then starts `_cargar` for `_mes`. `_cargar` either stores the server's
 * `DineroMes` or sets `_fallo` and writes the error into the message. `_mostrar` redraws
 * everything from `_datos` and the two flags. `_fallo` is never cleared, so after a failure a pull
 * only ends its indicator.
 */
#include "app/accounting/pantalla_movimientos_dinero.h"

#include "app/inventory/piezas_inventario.h"
#include "app/register/piezas_caja.h"
#include "app/register/piezas_mes.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Zero counts as a success tone, so a net of 0 is not shown as an error.
QString tono(double monto)
{
    return monto >= 0 ? QStringLiteral("exito") : QStringLiteral("error");
}

QWidget* filaDinero(const MovimientoDinero& m, QWidget* padre)
{
    auto* f = new QWidget(padre);
    f->setObjectName(QStringLiteral("filaDinero"));
    f->setMinimumHeight(56);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(12);
    auto* flecha = new Etiqueta(f);
    // `entra()` picks the object name, the icon and its colour together: green in, red out.
    flecha->setObjectName(m.entra() ? QStringLiteral("flechaEntra") : QStringLiteral("flechaSale"));
    flecha->setPixmap(Iconos::imagen(m.entra() ? Icono::entradaDinero : Icono::salidaDinero,
                                     m.entra() ? Colores::verde : Colores::rojo, 22));
    h->addWidget(flecha);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* descripcion = new EtiquetaRecortada(m.descripcion, f);
    descripcion->setObjectName(QStringLiteral("descripcionDinero"));
    descripcion->setProperty("rol", QStringLiteral("tituloFila"));
    textos->addWidget(descripcion);
    textos->addWidget(Etiqueta::con(m.detalle(), QStringLiteral("detalleFila"), QStringLiteral("detalleDinero"), f));
    h->addLayout(textos, 1);
    auto* monto = Etiqueta::con(Tarin::pesos(m.monto), QStringLiteral("finalFila"), QStringLiteral("montoDinero"), f);
    // The tone is set as a property so the style can colour the amount by its sign.
    monto->setProperty("tono", tono(m.monto));
    h->addWidget(monto);
    return f;
}

} // namespace

PantallaMovimientosDinero::PantallaMovimientosDinero(OdooPtr odoo, QString mes, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _mes(std::move(mes))
{
    setObjectName(QStringLiteral("pantallaMovimientosDinero"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Movimientos de dinero"), this));

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaDinero"));
    QVBoxLayout* col = PiezasMes::columnaDeLista(_lista);
    QWidget* columna = col->parentWidget();
    // Pulls after a failure are answered without a request, matching the rule that a failed screen
    // must be reopened.
    connect(_lista, &ListaRefrescable::refrescar, this, [this] {
        // Tras una falla no se refresca: el indicador del tirón se apaga sin cargar.
        if (_fallo)
            _lista->terminarRefresco();
        else
            tarin::lanzar(_cargar());
    });
    _lista->refrescarConF5De(this);
    caja->addWidget(_lista, 1);

    _cifras = new QWidget(columna);
    auto* fila = new QHBoxLayout(_cifras);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    _entradas = PiezasMes::cifra(fila, QStringLiteral("Entradas"), QStringLiteral("cifraEntradas"), _cifras);
    _salidas = PiezasMes::cifra(fila, QStringLiteral("Salidas"), QStringLiteral("cifraSalidas"), _cifras);
    _neto = PiezasMes::cifra(fila, QStringLiteral("Neto"), QStringLiteral("cifraNeto"), _cifras);
    col->addWidget(_cifras);

    _giro = new Cargando(columna, 32);
    col->addWidget(_giro, 0, Qt::AlignHCenter);
    _mensaje = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("mensajeDinero"), columna);
    _mensaje->setAlignment(Qt::AlignCenter);
    _mensaje->setWordWrap(true);
    _mensaje->setContentsMargins(0, 24, 0, 0);
    col->addWidget(_mensaje);
    Tarjeta* tarjeta = PiezasMes::tarjetaDeFilas(col, QStringLiteral("tarjetaDinero"));
    _tarjetaFilas = tarjeta;
    _filas = tarjeta->cuerpo();

    // Loading is marked before the first draw, so the empty-month message and the rows card stay
    // hidden during the first fetch.
    _cargando = true;
    _mostrar();
    tarin::lanzar(_cargar());
}

QCoro::Task<> PantallaMovimientosDinero::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    _cargando = true;
    // When the load comes from a pull, the list's own indicator is shown instead of the spinner.
    if (!_lista->refrescando()) _giro->iniciar();
    std::optional<DineroMes> datos;
    QString fallo;
    try {
        datos = co_await odoo->contabDineroMovimientos(_mes);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    // No run counter here: if pulls overlap, each result is stored in the order it arrives.
    if (!vivo) co_return;
    _cargando = false;
    _giro->detener();
    _lista->terminarRefresco();
    if (datos) {
        _datos = std::move(*datos);
    } else {
        // Sets a permanent state; nothing resets `_fallo`.
        _fallo = true;
        _mensaje->setText(QStringLiteral("No se pudo cargar.\n") + fallo);
    }
    _mostrar();
}

void PantallaMovimientosDinero::_mostrar()
{
    _entradas->setText(Tarin::pesos(_datos.entradas));
    // Inflows are always green and outflows always red; only the net takes its tone from its sign.
    PiezasCaja::fijarTono(_entradas, QStringLiteral("exito"));
    _salidas->setText(Tarin::pesos(_datos.salidas));
    PiezasCaja::fijarTono(_salidas, QStringLiteral("error"));
    _neto->setText(Tarin::pesos(_datos.neto));
    PiezasCaja::fijarTono(_neto, tono(_datos.neto));

    // Rows are rebuilt on every call, even after a failure; the card is hidden in that case.
    PiezasInventario::vaciar(_filas);
    for (const MovimientoDinero& m : std::as_const(_datos.filas))
        _filas->addWidget(filaDinero(m, _tarjetaFilas));
    const bool listo = !_cargando && !_fallo;
    _cifras->setVisible(!_fallo);
    _tarjetaFilas->setVisible(listo && !_datos.filas.isEmpty());
    if (listo && _datos.filas.isEmpty()) _mensaje->setText(QStringLiteral("Sin movimientos este mes."));
    // The message shows either the error text set in `_cargar` or, for example, after a successful
    // load with zero rows, "Sin movimientos este mes.".
    _mensaje->setVisible(_fallo || (listo && _datos.filas.isEmpty()));
}
