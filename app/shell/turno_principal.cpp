// Inicio del turno de la pantalla principal: primer PIN, cajero, configuración inicial, caja del día,
// cambio de día.

#include "app/register/dialogos_caja.h"
#include "app/register/pantalla_cajeros.h"
#include "app/shell/dialogos_turno.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/ui/aviso.h"
#include "core/platform/ajustes.h"
#include "core/platform/reloj.h"

namespace {
// Settings key marking the first-PIN step as handled; once it is true, later starts skip that step
// without contacting the server.
const QString kOnboardingPin = QStringLiteral("tarin_onboarding_pin");
}

// Today's date as yyyy-MM-dd text, so the day-change check reduces to string equality with
// _fechaActual.
QString PantallaPrincipal::_hoyStr() { return Reloj::de().ahora().date().toString(QStringLiteral("yyyy-MM-dd")); }

// Runs the start-up steps strictly in order and stops quietly if the screen disappears between
// them. arranqueTerminado fires even when the register step throws, but _fechaActual is set only
// on success, which keeps _revisarCambioDeDia idle because it returns on an empty date.
QCoro::Task<> PantallaPrincipal::_arranque()
{
    QPointer vivo(this);
    co_await _quizasCrearPrimerPin();
    if (!vivo) co_return;
    co_await _quizasCajero();
    if (!vivo) co_return;
    co_await _quizasConfigurar();
    if (!vivo) co_return;
    bool ok = true;
    try {
        co_await _quizasAbrirCaja();
    } catch (...) {
        // Abrir o cerrar falló dentro de un diálogo: la cadena termina sin fecha.
        ok = false;
    }
    if (!vivo) co_return;
    if (ok) _fechaActual = _hoyStr();
    Q_EMIT arranqueTerminado();
}

// The flag is set when cashiers already exist, when the dialog is dismissed, or when creation
// succeeds; only a failed creation leaves it unset. Any other exception ends the step silently.
QCoro::Task<> PantallaPrincipal::_quizasCrearPrimerPin()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    try {
        if (Ajustes::de().booleano(kOnboardingPin, false)) co_return;
        const QList<Cajero> cajeros = co_await odoo->cajerosLogin();
        if (!vivo) co_return;
        if (!cajeros.isEmpty()) {
            Ajustes::de().fijar(kOnboardingPin, true);
            co_return;
        }
        const std::optional<PrimerCajero> datos = co_await pedirPrimerPin(this);
        if (!vivo) co_return;
        if (!datos) {
            Ajustes::de().fijar(kOnboardingPin, true);
            co_return;
        }
        // The error is kept as text so the alive check can run before the notice is shown.
        QString error;
        try {
            co_await odoo->crearCajero(datos->nombre, datos->pin);
        } catch (...) {
            error = textoDeError(std::current_exception());
        }
        if (!vivo) co_return;
        if (!error.isEmpty()) {
            // La bandera queda sin poner: se vuelve a preguntar en el próximo arranque.
            Aviso::mostrar(this, QStringLiteral("No se pudo crear el cajero: ") + error, Aviso::Error);
            co_return;
        }
        Ajustes::de().fijar(kOnboardingPin, true);
    } catch (...) {
    }
}

// Does nothing without cashiers. The picker's result must convert to Cajero; anything else leaves
// _cajero as it was. Accounting cashiers load the credit flag, and other cashiers go on to the
// register check. Failures are swallowed.
QCoro::Task<> PantallaPrincipal::_quizasCajero()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    try {
        const QList<Cajero> cajeros = co_await odoo->cajerosLogin();
        if (!vivo || cajeros.isEmpty()) co_return;
        Navegador* nav = navegador();
        if (!nav) co_return;
        const QVariant r = co_await nav->empujar(new PantallaCajeros(odoo, _empresa, cajeros));
        if (!vivo || !r.canConvert<Cajero>()) co_return;
        _cajero = r.value<Cajero>();
        _actualizarCara();
        if (_cajero->esContable) {
            const auto f = co_await odoo->features();
            if (!vivo) co_return;
            _creditoHabilitado = f.value(QStringLiteral("credito"), false);
            // La cara ya se mostró sin esperar la respuesta: la tarjeta de crédito llega ahora.
            _actualizarCara();
        } else {
            co_await _quizasAbrirCaja();
        }
    } catch (...) {
    }
}

// Only a product count of exactly zero pushes the setup placeholder, and the step waits until that
// screen returns; errors skip the step.
QCoro::Task<> PantallaPrincipal::_quizasConfigurar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    try {
        const int n = co_await odoo->contarProductos();
        if (!vivo || n != 0) co_return;
        if (Navegador* nav = navegador())
            co_await nav->empujar(new PantallaProximamente(QStringLiteral("Configura tu tienda")));
    } catch (...) {
    }
}

QCoro::Task<> PantallaPrincipal::_quizasAbrirCaja()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Without a chosen cashier the status is requested with no cashier id.
    const std::optional<int> cajeroId = _cajero ? std::optional<int>(_cajero->id) : std::nullopt;
    std::optional<EstadoCaja> estado;
    // At most two attempts with a two-second pause between them; if both fail, a five-second error
    // notice asks the user to use Corte.
    for (int intento = 0; intento < 2 && !estado; ++intento) {
        QString error;
        try {
            estado = co_await odoo->estadoCaja(cajeroId);
        } catch (...) {
            error = textoDeError(std::current_exception());
        }
        if (!vivo) co_return;
        // Un servidor sin ese método: se salta en silencio.
        if (error.toLower().contains(QStringLiteral("estado_caja_app"))) co_return;
        if (!estado && intento == 0) {
            co_await tarin::pausa(std::chrono::seconds(2));
            if (!vivo) co_return;
        }
    }
    if (!estado) {
        Aviso::mostrar(this,
                       QStringLiteral("No se pudo verificar la caja (conexión lenta). Ábrela o ciérrala desde "
                                      "Corte antes de cobrar."),
                       Aviso::Error, 5000);
        co_return;
    }
    // A closed register, or one opened today, is not stale; an open register from an earlier day
    // is stored in _cajaVencida and the screen face is refreshed.
    if (!estado->abierta || estado->deHoy) {
        // Ninguna caja de otro día: se quita el bloqueo antes de ofrecer abrir la de hoy.
        if (_cajaVencida) {
            _cajaVencida.reset();
            _actualizarCara();
        }
        if (!estado->abierta) co_await _promptAbrirCaja();
    } else {
        _cajaVencida = estado;
        _actualizarCara();
    }
}

// Opens the dialog with start-of-shift options for the current cashier, or with no cashier id.
QCoro::Task<> PantallaPrincipal::_promptAbrirCaja()
{
    co_await dialogoAbrirCaja(this, _odoo,
                              OpcionesAbrirCaja::inicioDeTurno(_cajero ? std::optional<int>(_cajero->id) : std::nullopt));
}

// Acts only on a stale register. If the dialog throws, the state is kept. A completed close clears
// the block, moves the date to today and offers to open a register. Otherwise the status is
// checked again, which sets the block again if the register is still open from another day.
QCoro::Task<> PantallaPrincipal::_resolverCajaVencida()
{
    if (!_cajaVencida) co_return;
    QPointer vivo(this);
    const OpcionesCerrarCaja o = OpcionesCerrarCaja::cajaVencida(
        *_cajaVencida, _cajero ? std::optional<int>(_cajero->id) : std::nullopt);
    bool cerrada = false;
    try {
        cerrada = co_await dialogoCerrarCaja(this, _odoo, *_cajaVencida, o);
    } catch (...) {
        co_return; // el cierre mismo falló: la caja queda como estaba
    }
    if (!vivo) co_return;
    try {
        if (cerrada) {
            _cajaVencida.reset();
            _fechaActual = _hoyStr();
            _actualizarCara();
            co_await _promptAbrirCaja();
        } else {
            co_await _quizasAbrirCaja();
        }
    } catch (...) {
    }
}

QCoro::Task<> PantallaPrincipal::_revisarCambioDeDia()
{
    // Skips when a check is already running, when start-up never recorded a date, or when the date
    // is unchanged.
    if (_cambioDeDiaCorriendo || _fechaActual.isEmpty() || _hoyStr() == _fechaActual) co_return;
    QPointer vivo(this);
    _cambioDeDiaCorriendo = true;
    // A new day drops the cashier, so the face changes and the picker is offered again.
    if (_cajero) {
        _cajero.reset();
        _actualizarCara();
    }
    bool ok = true;
    try {
        co_await _quizasCajero();
        if (vivo) co_await _quizasAbrirCaja();
    } catch (...) {
        ok = false;
    }
    if (!vivo) co_return;
    // The date moves forward only when both steps succeeded; a failure leaves the old date, so the
    // next check tries again.
    if (ok) _fechaActual = _hoyStr();
    _cambioDeDiaCorriendo = false;
}
