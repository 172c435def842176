/*
 * Implements the open-cash and close-cash dialogs as coroutines, plus the presets that adjust
 * their texts and behavior. Each function builds a Dialogo, opens it and awaits its answer. Only
 * on the confirm code does it read the captured field text and call the server. A server refusal
 * shows the returned text as an error notice through Anfitrion; success shows the preset's success
 * text. Before closing, a preset that carries a session first re-reads the cash state and stops if
 * that session is no longer the open one.
 */
#include "app/register/dialogos_caja.h"

#include "app/register/piezas_caja.h"
#include "app/ui/aviso.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "core/register/arqueo.h"
#include "core/shell/tarin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Response code shared by the confirm button and by Enter. Any other answer, including
// Dialogo::Descartado, counts as cancel.
constexpr int kConfirmar = 1;

// Avisos sobre el anfitrión pedido; si era uno concreto y ya no existe, ninguno.
struct Anfitrion
{
    // pedido records whether any host was passed. This separates a null host, which means the
    // current screen, from a host that was given but later destroyed.
    explicit Anfitrion(QWidget* w) : pedido(w != nullptr), host(w) {}
    bool pedido;
    QPointer<QWidget> host;

    void aviso(const QString& texto, Aviso::Tipo tipo) const
    {
        // Example: if the host widget closes during the server call, host becomes null while
        // pedido stays true, so the notice is skipped. With no host requested, Aviso::mostrar
        // still runs, with a null host.
        if (pedido && !host) return;
        // Errors pass 4000 as the duration argument; success and info notices pass 3000.
        Aviso::mostrar(host, texto, tipo, tipo == Aviso::Error ? 4000 : 3000);
    }
};

// El texto del campo se toma al terminar: después el diálogo se borra.
std::shared_ptr<QString> textoAlTerminar(Dialogo* d, QLineEdit* campo)
{
    // Shared, so the slot and the awaiting coroutine both see the same string after the dialog is
    // gone.
    auto texto = std::make_shared<QString>();
    // The field is used as the connection context, so the slot is dropped if the field is
    // destroyed first.
    QObject::connect(d, &Dialogo::terminado, campo, [texto, campo] { *texto = campo->text(); });
    return texto;
}

} // namespace

OpcionesAbrirCaja OpcionesAbrirCaja::inicioDeTurno(std::optional<int> cajeroId)
{
    OpcionesAbrirCaja o;
    o.titulo = QStringLiteral("Abrir caja del día");
    o.cajeroId = cajeroId;
    o.exitoConFondo = QStringLiteral("Caja abierta con %1 de fondo. Ya puedes cobrar.");
    o.exitoSinFondo = QStringLiteral("Caja abierta. Ya puedes cobrar.");
    return o;
}

// Keeps every default: generic title, no cashier, and a dialog that can be dismissed.
OpcionesAbrirCaja OpcionesAbrirCaja::corteDelDia()
{
    return {};
}

OpcionesCerrarCaja OpcionesCerrarCaja::corteDelDia(bool hayEstado)
{
    OpcionesCerrarCaja o;
    // Without a loaded state it is unknown whether the box handles cash, so the count field is
    // forced.
    o.conteoSiempre = !hayEstado;
    return o;
}

OpcionesCerrarCaja OpcionesCerrarCaja::cajaVencida(const EstadoCaja& estado, std::optional<int> cajeroId)
{
    OpcionesCerrarCaja o;
    o.titulo = QStringLiteral("Cerrar caja del ") + estado.fechaApertura;
    o.cajeroId = cajeroId;
    // Storing the session turns on the re-check before closing in dialogoCerrarCaja.
    o.sesion = estado.sesion;
    o.textoCancelar = QStringLiteral("Ahora no");
    // Not dismissable, so only the two buttons can close it.
    o.descartable = false;
    return o;
}

OpcionesCerrarCaja OpcionesCerrarCaja::auditoria(const CajaCajero& caja)
{
    OpcionesCerrarCaja o;
    o.titulo = QStringLiteral("Cerrar caja de ") + caja.cajero;
    o.sesion = caja.estado.sesion;
    // The red opening-date line is added only when the box was not opened today.
    if (!caja.estado.deHoy) o.lineaExtra = QStringLiteral("Abierta desde el ") + caja.estado.fechaApertura;
    o.cajeroId = caja.cajeroId;
    o.exito = QStringLiteral("Caja de ") + caja.cajero + QStringLiteral(" cerrada. Corte asentado.");
    return o;
}

QCoro::Task<bool> dialogoAbrirCaja(QWidget* anfitrion, OdooPtr odoo, OpcionesAbrirCaja o)
{
    const Anfitrion host(anfitrion);
    auto* d = new Dialogo(anfitrion, o.titulo);
    d->setObjectName(QStringLiteral("dialogoAbrirCaja"));
    d->fijarDescartable(o.descartable);
    d->agregarTexto(QStringLiteral("¿Cuánto efectivo hay en la caja para empezar? Se guarda como fondo para "
                                   "cuadrar al cierre."));
    QLineEdit* campo = PiezasCaja::campoMonto(d->cuerpo(), QStringLiteral("Efectivo en caja"),
                                              QStringLiteral("campoFondo"), d);
    auto* pista = new Etiqueta(QStringLiteral("Si arranca en cero, déjalo vacío."), d);
    pista->setProperty("rol", QStringLiteral("secundario"));
    d->cuerpo()->addWidget(pista);
    d->agregarBoton(o.textoCancelar, Dialogo::Descartado)->setObjectName(QStringLiteral("botonCancelarCaja"));
    d->agregarBoton(QStringLiteral("Abrir caja"), kConfirmar)
        ->setObjectName(QStringLiteral("botonAbrirCaja"));
    // Enter in the amount field confirms, just like the Open button.
    QObject::connect(campo, &QLineEdit::returnPressed, d, [d] { d->terminar(kConfirmar); });
    const auto texto = textoAlTerminar(d, campo);
    d->setFocusProxy(campo);
    d->abrir();

    // Any answer other than confirm returns false before any server call is made.
    if (co_await d->respuesta() != kConfirmar) co_return false;
    // leerMonto may yield no value; abrirCaja receives the optional unchanged.
    const std::optional<double> monto = leerMonto(*texto);
    // A returned text means the server refused; no value means the box was opened. Exceptions from
    // the call propagate to the caller.
    const std::optional<QString> rechazo = co_await odoo->abrirCaja(monto, o.cajeroId);
    if (rechazo) {
        host.aviso(*rechazo, Aviso::Error);
        co_return false;
    }
    // Example: an amount of 1500 puts the peso-formatted 1500 into exitoConFondo's %1. Zero or no
    // amount uses exitoSinFondo.
    host.aviso(monto && *monto > 0 ? o.exitoConFondo.arg(Tarin::pesos(*monto)) : o.exitoSinFondo,
               Aviso::Exito);
    co_return true;
}

QCoro::Task<bool> dialogoCerrarCaja(QWidget* anfitrion, OdooPtr odoo, EstadoCaja estado, OpcionesCerrarCaja o)
{
    const Anfitrion host(anfitrion);
    auto* d = new Dialogo(anfitrion, o.titulo);
    d->setObjectName(QStringLiteral("dialogoCerrarCaja"));
    d->fijarDescartable(o.descartable);
    // The extra line comes before the figures and uses the error tone.
    if (!o.lineaExtra.isEmpty()) {
        QLabel* extra = d->agregarTexto(o.lineaExtra);
        extra->setObjectName(QStringLiteral("lineaExtraCaja"));
        PiezasCaja::fijarTono(extra, QStringLiteral("error"));
    }
    auto* filas = new QVBoxLayout;
    filas->setSpacing(2);
    filas->addWidget(PiezasCaja::fila(QStringLiteral("Ventas"), QString::number(estado.ventas),
                                      QStringLiteral("valorVentas"), d));
    filas->addWidget(PiezasCaja::fila(QStringLiteral("Total vendido"), Tarin::pesos(estado.total),
                                      QStringLiteral("valorTotal"), d));
    filas->addWidget(PiezasCaja::fila(QStringLiteral("Efectivo esperado"),
                                      Tarin::pesos(estado.efectivoEsperado), QStringLiteral("valorEsperado"),
                                      d));
    // The card and credit rows appear only for positive amounts, so empty payment kinds are not
    // listed.
    if (estado.tarjeta > 0)
        filas->addWidget(PiezasCaja::fila(QStringLiteral("Tarjeta/transf."), Tarin::pesos(estado.tarjeta),
                                          QStringLiteral("valorTarjeta"), d));
    if (estado.credito > 0)
        filas->addWidget(PiezasCaja::fila(QStringLiteral("A crédito (fiado)"), Tarin::pesos(estado.credito),
                                          QStringLiteral("valorCredito"), d));
    d->cuerpo()->addLayout(filas);

    QLineEdit* campo = nullptr;
    std::shared_ptr<QString> texto;
    // The count field is built only when the box handles cash or the preset forces it. Otherwise
    // texto stays null and contado below has no value.
    if (estado.manejaEfectivo || o.conteoSiempre) {
        campo = PiezasCaja::campoMonto(d->cuerpo(), QStringLiteral("Efectivo contado (opcional)"),
                                       QStringLiteral("campoContado"), d);
        campo->setInputMethodHints(Qt::ImhDigitsOnly);
        // Pre-filled with the expected cash and selected, so confirming without typing sends that
        // amount, and any typing replaces it.
        campo->setText(pesosEnteros(estado.efectivoEsperado));
        campo->selectAll();
        texto = textoAlTerminar(d, campo);
        d->setFocusProxy(campo);
    }
    QLabel* nota =
        d->agregarTexto(QStringLiteral("Se cierra la sesión del POS y se asienta el corte en contabilidad."));
    nota->setProperty("rol", QStringLiteral("secundario"));
    d->agregarBoton(o.textoCancelar, Dialogo::Descartado)->setObjectName(QStringLiteral("botonCancelarCaja"));
    d->agregarBoton(QStringLiteral("Cerrar caja"), kConfirmar)
        ->setObjectName(QStringLiteral("botonCerrarCaja"));
    d->abrir();

    if (co_await d->respuesta() != kConfirmar) co_return false;
    const std::optional<double> contado = texto ? leerMonto(*texto) : std::nullopt;
    // Only presets with a session re-read the state. If the box is closed, or a different session
    // is open, an info notice is shown and nothing is closed.
    if (!o.sesion.isEmpty()) {
        const EstadoCaja ahora = co_await odoo->estadoCaja(o.cajeroId);
        if (!ahora.abierta || ahora.sesion != o.sesion) {
            host.aviso(QStringLiteral("Esa caja ya se cerró en otra caja."), Aviso::Info);
            co_return false;
        }
    }
    // Exceptions from this call, like those from estadoCaja above, are not caught here and reach
    // the caller.
    const std::optional<QString> rechazo = co_await odoo->cerrarCaja(contado, o.cajeroId);
    if (rechazo) {
        host.aviso(*rechazo, Aviso::Error);
        co_return false;
    }
    host.aviso(o.exito, Aviso::Exito);
    co_return true;
}
