// Capturas de los diálogos de caja y del editor de cajero, abiertos sobre una pantalla de fondo.

#include "app/register/dialogo_cajero.h"
#include "app/register/dialogos_caja.h"
#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"

#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Builds a bare background screen containing only an app bar. The zero-delay single shot runs
// `abrir` once control returns to the event loop, after the screen has been returned to the
// caller. Using the screen as the context object drops the call if the screen is destroyed first.
Pantalla* conDialogo(const QString& titulo, std::function<void(Pantalla*)> abrir)
{
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(titulo, p, false));
    caja->addStretch();
    QTimer::singleShot(0, p, [p, abrir = std::move(abrir)] { abrir(p); });
    return p;
}

QCoro::Task<> abrirCaja(Pantalla* p, OdooPtr odoo)
{
    co_await dialogoAbrirCaja(p, odoo, OpcionesAbrirCaja::inicioDeTurno(1));
}

QCoro::Task<> cerrarCaja(Pantalla* p, OdooPtr odoo)
{
    // Sample state of a register still open from an earlier day (deHoy false, one day open),
    // passed to the audit closing dialog.
    EstadoCaja e;
    e.abierta = true;
    e.ventas = 29;
    e.total = 15890.5;
    e.tarjeta = 4120;
    e.credito = 350;
    e.efectivoEsperado = 13420.5;
    e.manejaEfectivo = true;
    e.deHoy = false;
    e.diasAbierta = 1;
    e.fechaApertura = QStringLiteral("2026-03-08");
    CajaCajero c{2, QStringLiteral("María Rodríguez"), e};
    co_await dialogoCerrarCaja(p, odoo, e, OpcionesCerrarCaja::auditoria(c));
}

} // namespace

TARIN_RECORRIDO("dialogo_abrir_caja", ([](ContextoRecorrido& c) {
                    OdooPtr odoo = c.odoo;
                    // tarin::lanzar starts the coroutine without awaiting it. The lambda holds its
                    // own copy of the server pointer.
                    return conDialogo(QStringLiteral("Tarín"),
                                      [odoo](Pantalla* p) { tarin::lanzar(abrirCaja(p, odoo)); });
                }))

TARIN_RECORRIDO("dialogo_cerrar_caja", ([](ContextoRecorrido& c) {
                    OdooPtr odoo = c.odoo;
                    return conDialogo(QStringLiteral("Cajas por cajero"),
                                      [odoo](Pantalla* p) { tarin::lanzar(cerrarCaja(p, odoo)); });
                }))

TARIN_RECORRIDO(
    "dialogo_cajero", ([](ContextoRecorrido& c) {
        OdooPtr odoo = c.odoo;
        // The cashier editor needs no coroutine: it is constructed and opened directly.
        return conDialogo(QStringLiteral("Cajeros"), [odoo](Pantalla* p) {
            (new DialogoCajero(p, odoo, Cajero{2, QStringLiteral("José Peña"), {}, false, false}))->abrir();
        });
    }))
