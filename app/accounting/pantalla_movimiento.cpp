/*
 * Shows one `Movimiento`, either a paid expense or a pending account to pay. `_mostrar` rebuilds
 * the header card from `_m` and shows the payments section and the floating button only when the
 * account is pending. `_cargarAbonos` fetches its payments and `_mostrarAbonos` draws them.
 * `_abonar` asks for a payment in a dialog, checks the amount and sends it to the server. It then
 * replaces `_m` with the movement the server returns, redraws, and reloads the payments if a
 * balance is still due.
 */
#include "app/accounting/pantalla_movimiento.h"

#include "app/accounting/dialogo_abono.h"
#include "app/inventory/piezas_inventario.h"
#include "app/register/piezas_caja.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/boton_flotante.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "core/register/arqueo.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PantallaMovimiento::PantallaMovimiento(OdooPtr odoo, Movimiento m, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _m(std::move(m))
{
    setObjectName(QStringLiteral("pantallaMovimiento"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    _barra = new BarraApp({}, this);
    caja->addWidget(_barra);
    auto* cuerpo = new QWidget(this);
    caja->addWidget(cuerpo, 1);
    QVBoxLayout* col = Formulario::columnaCentrada(cuerpo, 640);
    QWidget* columna = col->parentWidget();
    col->setSpacing(12);

    auto* ficha = new Tarjeta({}, columna);
    _titulo = Etiqueta::con({}, QStringLiteral("tituloTarjeta"), QStringLiteral("tituloMovimiento"), ficha);
    _titulo->setWordWrap(true);
    ficha->cuerpo()->addWidget(_titulo);
    _suplidor = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("suplidorMovimiento"), ficha);
    _suplidor->setWordWrap(true);
    ficha->cuerpo()->addWidget(_suplidor);
    _filas = new QVBoxLayout;
    _filas->setSpacing(2);
    ficha->cuerpo()->addSpacing(6);
    ficha->cuerpo()->addLayout(_filas);
    col->addWidget(ficha);

    auto* abonos = new Tarjeta(QStringLiteral("Abonos"), columna);
    abonos->setObjectName(QStringLiteral("seccionAbonos"));
    _seccionAbonos = abonos;
    // The spinner starts stopped; from then on only `_mostrarAbonos` starts or stops it, based on
    // `_cargandoAbonos`.
    _giroAbonos = new Cargando(abonos, 28);
    _giroAbonos->detener();
    abonos->cuerpo()->addWidget(_giroAbonos, 0, Qt::AlignHCenter);
    _sinAbonos = Etiqueta::con(QStringLiteral("Aún sin abonos"), QStringLiteral("secundario"),
                               QStringLiteral("sinAbonos"), abonos);
    abonos->cuerpo()->addWidget(_sinAbonos);
    _filasAbonos = new QVBoxLayout;
    _filasAbonos->setSpacing(2);
    abonos->cuerpo()->addLayout(_filasAbonos);
    col->addWidget(abonos);
    // Lugar para que el botón flotante no tape el último abono.
    col->addSpacing(72);
    col->addStretch();

    _botonAbono =
        new BotonFlotante(Icono::agregar, QStringLiteral("Registrar abono"), QStringLiteral("botonRegistrarAbono"), this);
    connect(_botonAbono, &QPushButton::clicked, this, [this] { tarin::lanzar(_abonar()); });

    // Both parts are drawn before any fetch. Payments are requested only for a pending account,
    // since the section is hidden otherwise.
    _mostrar();
    _mostrarAbonos();
    if (_m.pendiente()) tarin::lanzar(_cargarAbonos());
}

void PantallaMovimiento::_mostrar()
{
    const bool pendiente = _m.pendiente();
    _barra->fijarTitulo(pendiente ? QStringLiteral("Cuenta por pagar") : QStringLiteral("Gasto"));
    _titulo->setText(_m.titulo());
    _suplidor->setText(_m.suplidor);
    _suplidor->setVisible(!_m.suplidor.isEmpty());

    // Rows are cleared first because `_mostrar` runs again after each payment.
    PiezasInventario::vaciar(_filas);
    QWidget* padre = _titulo->parentWidget();
    // The lambda returns the row so the caller can restyle one of its labels, as the due-date row
    // does below.
    const auto fila = [&](const QString& etiqueta, const QString& valor, const char* nombre, bool enfatizada = false) {
        QWidget* f = PiezasCaja::fila(etiqueta, valor, QString::fromLatin1(nombre), padre, enfatizada);
        _filas->addWidget(f);
        return f;
    };
    fila(QStringLiteral("Monto"), Tarin::pesos(_m.monto), "valorMonto");
    if (!pendiente) {
        fila(QStringLiteral("Estado"), QStringLiteral("Pagado"), "valorEstado");
    } else {
        fila(QStringLiteral("Abonado"), Tarin::pesos(_m.pagado), "valorAbonado");
        fila(QStringLiteral("Saldo"), Tarin::pesos(_m.saldo), "valorSaldo", true);
        if (!_m.numFactura.isEmpty()) fila(QStringLiteral("No. factura"), _m.numFactura, "valorFactura");
        if (!_m.vencimiento.isEmpty()) {
            QWidget* vence = fila(QStringLiteral("Vence"), _m.vencimiento, "valorVence");
            // The value label is found by the object name that `fila` was given, "valorVence".
            if (_m.vencida)
                PiezasCaja::fijarTono(vence->findChild<QLabel*>(QStringLiteral("valorVence")), QStringLiteral("error"));
        }
    }
    fila(QStringLiteral("Fecha"), _m.fecha, "valorFecha");
    // For a paid expense, this hides the whole payments section along with the button.
    _seccionAbonos->setVisible(pendiente);
    _botonAbono->setVisible(pendiente);
}

void PantallaMovimiento::_mostrarAbonos()
{
    PiezasInventario::vaciar(_filasAbonos);
    // Starts the spinner while loading and stops it otherwise.
    _cargandoAbonos ? _giroAbonos->iniciar() : _giroAbonos->detener();
    // The "no payments yet" text appears only after a finished load that returned no payments.
    _sinAbonos->setVisible(!_cargandoAbonos && _abonos.isEmpty());
    if (_cargandoAbonos) return;
    QWidget* padre = _seccionAbonos;
    for (const Abono& a : std::as_const(_abonos)) {
        auto* f = new QWidget(padre);
        f->setObjectName(QStringLiteral("filaAbono"));
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(0, 4, 0, 4);
        h->addWidget(Etiqueta::con(a.fecha + QStringLiteral(" · ") + a.metodo, {}, QStringLiteral("textoAbono"), f), 1);
        h->addWidget(Etiqueta::con(Tarin::pesos(a.monto), QStringLiteral("valorFila"), QStringLiteral("montoAbono"), f));
        _filasAbonos->addWidget(f);
    }
}

QCoro::Task<> PantallaMovimiento::_cargarAbonos()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // The counter lets the newest request win, for example when `_abonar` reloads while an earlier
    // load is still pending.
    const int numero = ++_cargasAbonos;
    _cargandoAbonos = true;
    _mostrarAbonos();
    std::optional<QList<Abono>> abonos;
    try {
        abonos = co_await odoo->abonosDeCuenta(_m.id);
    } catch (...) {
        // El indicador se queda en lugar de la lista hasta que se vuelva a abrir la pantalla.
    }
    // After a failure `_cargandoAbonos` stays true, so the list is never drawn.
    if (!vivo || numero != _cargasAbonos || !abonos) co_return;
    _abonos = *abonos;
    _cargandoAbonos = false;
    _mostrarAbonos();
}

QCoro::Task<> PantallaMovimiento::_abonar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const std::optional<PedidoAbono> pedido = co_await pedirAbono(this, _m);
    if (!vivo || !pedido) co_return;
    // An amount that cannot be read becomes 0. The `!(monto > 0)` test then rejects it, along with
    // negatives and NaN.
    const double monto = leerMonto(pedido->monto).value_or(0);
    if (!(monto > 0)) {
        Aviso::mostrar(this, QStringLiteral("Monto inválido."), Aviso::Error);
        co_return;
    }
    std::optional<Movimiento> nuevo;
    QString fallo;
    try {
        nuevo = co_await odoo->abonarCuenta(_m.id, pedido->metodo, monto);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (!nuevo) {
        // The error stays on screen for 4000 ms.
        Aviso::mostrar(this, fallo, Aviso::Error, 4000);
        co_return;
    }
    // The movement returned by the server replaces the local one, so the paid amount, balance and
    // state shown come from the server.
    _m = *nuevo;
    _mostrar();
    Aviso::mostrar(this, QStringLiteral("Abono registrado."), Aviso::Exito);
    // Once fully paid, the account is no longer pending, so `_mostrar` has already hidden the
    // section and no reload is made.
    if (_m.pendiente()) co_await _cargarAbonos();
}
