// Capturas de contabilidad para el recorrido: el centro (dueño y contable), el mes, los formularios, el
// detalle de una cuenta por pagar y los movimientos de dinero.

#include "app/accounting/pantalla_contabilidad.h"
#include "app/accounting/pantalla_contabilidad_hub.h"
#include "app/accounting/pantalla_movimiento.h"
#include "app/accounting/pantalla_movimientos_dinero.h"
#include "app/accounting/pantalla_nuevo_movimiento.h"
#include "app/shell/recorrido.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Every canned answer in this file is registered on this model name, each under a different
// method.
const QString kPedido = QStringLiteral("pos.order");

QJsonObject movimiento(int id, const char* suplidor, const char* descripcion, double monto, double pagado,
                       const char* fecha, const char* vence = "", bool vencida = false, const char* factura = "")
{
    // The balance is derived here, so the numbers always agree. For example, 18500 with 6000 paid
    // gives a balance of 12500.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("suplidor"), QString::fromUtf8(suplidor)},
            {QStringLiteral("descripcion"), QString::fromUtf8(descripcion)},
            {QStringLiteral("monto"), monto},
            {QStringLiteral("pagado"), pagado},
            {QStringLiteral("saldo"), monto - pagado},
            {QStringLiteral("fecha"), QString::fromUtf8(fecha)},
            {QStringLiteral("vencimiento"), QString::fromUtf8(vence)},
            {QStringLiteral("num_factura"), QString::fromUtf8(factura)},
            {QStringLiteral("vencida"), vencida}};
}

QJsonObject porPagarMuestra()
{
    // The same sample payable is used in the month list, the payables list and the detail screen,
    // so all three show the same record.
    return movimiento(7, "Distribuidora Caribe", "Mercancía de diciembre", 18500, 6000, "2026-12-02", "2026-12-10",
                      true, "B0100004512");
}

void programarMes(ContextoRecorrido& c)
{
    // The month's answer and the payables answer are both registered before the screen is built,
    // so they are ready when it asks.
    c.responder(kPedido, QStringLiteral("contab_movimientos_app"),
                QJsonObject{{QStringLiteral("resumen"), QJsonObject{{QStringLiteral("gastos"), 12840.5}}},
                            {QStringLiteral("items"),
                             QJsonArray{movimiento(1, "EDESUR", "Luz del local", 4350, 4350, "2026-12-05"),
                                        movimiento(2, "", "Combustible del motor", 1500, 1500, "2026-12-08"),
                                        porPagarMuestra(),
                                        movimiento(3, "Agua Planeta Azul", "", 2400, 0, "2026-12-12",
                                                   "2026-12-30")}}});
    // The pending total matches the item balances: 12500 for the first payable plus 2400 for the
    // unpaid one gives 14900.
    c.responder(kPedido, QStringLiteral("cuentas_por_pagar_app"),
                QJsonObject{{QStringLiteral("total_pendiente"), 14900},
                            {QStringLiteral("items"),
                             QJsonArray{porPagarMuestra(), movimiento(3, "Agua Planeta Azul", "", 2400, 0,
                                                                      "2026-12-12", "2026-12-30")}}});
}

void programarCatalogos(ContextoRecorrido& c)
{
    // The method list is empty on purpose. `PantallaNuevoMovimiento` then keeps its default
    // methods and only takes these four categories.
    c.responder(kPedido, QStringLiteral("contab_catalogos_app"),
                QJsonObject{{QStringLiteral("categorias"),
                             QJsonArray{QStringLiteral("Servicios"), QStringLiteral("Combustible"),
                                        QStringLiteral("Materiales"), QStringLiteral("Alquiler")}},
                            {QStringLiteral("metodos"), QJsonArray{}}});
}

Pantalla* muestraDinero(ContextoRecorrido& c)
{
    // Negative amounts stand for money going out. An empty account string gives a row with no
    // account.
    const auto fila = [](double monto, bool conciliado, const char* fecha, const char* descripcion,
                         const char* cuenta) {
        return QJsonObject{{QStringLiteral("monto"), monto},
                           {QStringLiteral("conciliado"), conciliado},
                           {QStringLiteral("fecha"), QString::fromUtf8(fecha)},
                           {QStringLiteral("descripcion"), QString::fromUtf8(descripcion)},
                           {QStringLiteral("cuenta"), QString::fromUtf8(cuenta)}};
    };
    // The summary's net equals the money in minus the money out: 86450 − 23790.5 = 62659.5. The
    // money in is the sum of the three positive rows: 45200 + 12850 + 28400.
    c.responder(kPedido, QStringLiteral("contab_dinero_movimientos_app"),
                QJsonObject{{QStringLiteral("resumen"), QJsonObject{{QStringLiteral("entradas"), 86450},
                                                                    {QStringLiteral("salidas"), 23790.5},
                                                                    {QStringLiteral("neto"), 62659.5}}},
                            {QStringLiteral("filas"),
                             QJsonArray{fila(45200, true, "2026-12-01 18:40:00", "Ventas en efectivo del día", "Caja"),
                                        fila(12850, false, "2026-12-01 18:40:00", "Ventas con tarjeta",
                                             "Por conciliar (tarjetas)"),
                                        fila(-4350, true, "2026-12-05", "Luz del local — EDESUR", "Banco Popular"),
                                        fila(-6000, false, "2026-12-09", "Abono a Distribuidora Caribe", ""),
                                        fila(28400, true, "2026-12-10", "Transferencias de clientes", "Banco BHD")}}});
    // The period is passed as a year-month string, matching the dates of the rows above.
    return new PantallaMovimientosDinero(c.odoo, QStringLiteral("2026-12"));
}

} // namespace

TARIN_RECORRIDO("contabilidad_hub", [](ContextoRecorrido& c) -> Pantalla* {
    // Hub with the flag set to true and no other arguments.
    return new PantallaContabilidadHub(c.odoo, true);
})
TARIN_RECORRIDO("contabilidad_hub_contable", [](ContextoRecorrido& c) -> Pantalla* {
    // Same hub with the flag false, a display name and a callback that does nothing.
    return new PantallaContabilidadHub(c.odoo, false, QStringLiteral("Marisol Peña"), [] {});
})
TARIN_RECORRIDO("contabilidad_mes", [](ContextoRecorrido& c) -> Pantalla* {
    programarMes(c);
    return new PantallaContabilidad(c.odoo);
})
TARIN_RECORRIDO("nuevo_gasto", [](ContextoRecorrido& c) -> Pantalla* {
    programarCatalogos(c);
    return new PantallaNuevoMovimiento(c.odoo, PantallaNuevoMovimiento::kGasto);
})
TARIN_RECORRIDO("nueva_cuenta_por_pagar", [](ContextoRecorrido& c) -> Pantalla* {
    programarCatalogos(c);
    auto* p = new PantallaNuevoMovimiento(c.odoo, PantallaNuevoMovimiento::kPorPagar);
    // The date is set before the screen is shown, so the capture already shows the "Vence:" text
    // on the button.
    p->fijarVencimiento(QDate(2027, 1, 5));
    return p;
})
TARIN_RECORRIDO("movimiento_detalle", [](ContextoRecorrido& c) -> Pantalla* {
    // The two payments add up to 6000, the amount the sample payable shows as paid.
    c.responder(kPedido, QStringLiteral("abonos_de_cuenta_app"),
                QJsonArray{QJsonObject{{QStringLiteral("fecha"), QStringLiteral("2026-12-04")},
                                       {QStringLiteral("metodo"), QStringLiteral("Transferencia")},
                                       {QStringLiteral("monto"), 4000}},
                           QJsonObject{{QStringLiteral("fecha"), QStringLiteral("2026-12-09")},
                                       {QStringLiteral("metodo"), QStringLiteral("Efectivo")},
                                       {QStringLiteral("monto"), 2000}}});
    return new PantallaMovimiento(c.odoo, Movimiento::desde(porPagarMuestra()));
})
TARIN_RECORRIDO("dinero_movimientos", muestraDinero)
