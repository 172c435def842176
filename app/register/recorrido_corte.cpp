// Capturas del corte del día (con ventas y caja abierta; sin ventas y caja cerrada) y del corte del mes.

#include "app/register/pantalla_corte.h"
#include "app/register/pantalla_corte_mensual.h"
#include "app/shell/recorrido.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Builds one canned sale as search_read would return it. The number is zero-padded to four digits,
// so 47 becomes "Venta 0047".
QJsonObject venta(int numero, double monto, const char* fecha)
{
    return {{QStringLiteral("name"), QStringLiteral("Venta %1").arg(numero, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("amount_total"), monto},
            {QStringLiteral("date_order"), QString::fromLatin1(fecha)}};
}

} // namespace

// Canned replies for each server method are set up before the screen is created.
TARIN_RECORRIDO("corte", [](ContextoRecorrido& c) -> Pantalla* {
    // Seven sales for the day's list, newest first.
    c.responder(QStringLiteral("pos.order"), QStringLiteral("search_read"),
                QJsonArray{venta(47, 1250, "2026-03-11 01:32:10"), venta(46, 385.5, "2026-03-11 00:58:41"),
                           venta(45, 4120, "2026-03-10 23:15:02"), venta(44, 96, "2026-03-10 21:40:19"),
                           venta(43, 2310.75, "2026-03-10 19:05:55"), venta(42, 640, "2026-03-10 16:22:08"),
                           venta(41, 18.5, "2026-03-10 14:01:37")});
    // The summary total, 8820.75, equals the sum of the seven sale amounts above. The card figure
    // matches sale 43 and the credit figure matches sale 42.
    c.responder(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"),
                QJsonObject{{QStringLiteral("abierta"), true},
                            {QStringLiteral("sesion"), QStringLiteral("POS/00031")},
                            {QStringLiteral("ventas"), 7},
                            {QStringLiteral("total"), 8820.75},
                            {QStringLiteral("tarjeta"), 2310.75},
                            {QStringLiteral("credito"), 640.0},
                            {QStringLiteral("efectivo_esperado"), 7870.0},
                            {QStringLiteral("maneja_efectivo"), true}});
    return new PantallaCorte(c.odoo, false);
})

TARIN_RECORRIDO("corte_vacio", [](ContextoRecorrido& c) -> Pantalla* {
    // Empty case: no sales, and a closed register whose reply carries only "abierta", so every
    // other field is absent.
    c.responder(QStringLiteral("pos.order"), QStringLiteral("search_read"), QJsonArray{});
    c.responder(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"),
                QJsonObject{{QStringLiteral("abierta"), false}});
    return new PantallaCorte(c.odoo, false);
})

TARIN_RECORRIDO("corte_mensual", ([](ContextoRecorrido& c) -> Pantalla* {
                    // Builds one row of the expenses-by-category list.
                    const auto categoria = [](const char* nombre, double monto) {
                        return QJsonObject{{QStringLiteral("categoria"), QString::fromUtf8(nombre)},
                                           {QStringLiteral("monto"), monto}};
                    };
                    // The figures are mutually consistent. The five categories add up to
                    // operativos (61340.5). beneficio_operativo = ingresos − operativos (184250 −
                    // 61340.5 = 122909.5), and resultado_caja = beneficio − inversion (122909.5 −
                    // 135000 = −12090.5), so the month's result is negative.
                    c.responder(
                        QStringLiteral("pos.order"), QStringLiteral("corte_mensual_app"),
                        QJsonObject{
                            {QStringLiteral("ingresos"), 184250.0},
                            {QStringLiteral("operativos"), 61340.5},
                            {QStringLiteral("inversion"), 135000.0},
                            {QStringLiteral("beneficio_operativo"), 122909.5},
                            {QStringLiteral("resultado_caja"), -12090.5},
                            {QStringLiteral("comprometido"), 28400.0},
                            {QStringLiteral("por_categoria"),
                             QJsonArray{categoria("Alquiler", 25000), categoria("Nómina", 22800),
                                        categoria("Electricidad", 8740.5), categoria("Agua y teléfono", 2300),
                                        categoria("Transporte", 2500)}}});
                    return new PantallaCorteMensual(c.odoo);
                }))
