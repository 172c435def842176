// Capturas de los estados financieros (uno que cuadra y otro con descuadre y cajas abiertas) y de la
// conciliación bancaria (sin marcar y con movimientos marcados).

#include "app/accounting/pantalla_conciliacion.h"
#include "app/accounting/pantalla_estados_financieros.h"
#include "app/shell/recorrido.h"
#include "app/ui/chips.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

namespace {

QJsonObject linea(const char* cuenta, double monto)
{
    // Account name and amount, the pair every statement list is built from.
    return {{QStringLiteral("cuenta"), QString::fromUtf8(cuenta)}, {QStringLiteral("monto"), monto}};
}

// Un mes de colmado; con descuadre, el balance no cierra por 1,250 y quedan dos cajas abiertas.
QJsonObject estadosMuestra(bool descuadre)
{
    // Figures are chosen so the totals add up. Income is 412850.4 + 1500 = 414350.4. Gross profit
    // is 414350.4 − 298410.75 = 115939.65. Expenses are 79040.5, which leaves a net result of
    // 36899.15, repeated below as the month's result.
    const QJsonObject resultados{
        {QStringLiteral("ingresos"), QJsonArray{linea("Ventas", 412850.4), linea("Otros ingresos", 1500)}},
        {QStringLiteral("costo_ventas"), QJsonArray{linea("Costo de mercancía vendida", 298410.75)}},
        {QStringLiteral("gastos"), QJsonArray{linea("Alquiler", 25000), linea("Electricidad", 8740.5),
                                              linea("Nómina", 42800), linea("Transporte", 2500)}},
        {QStringLiteral("total_ingresos"), 414350.4},
        {QStringLiteral("total_costo"), 298410.75},
        {QStringLiteral("utilidad_bruta"), 115939.65},
        {QStringLiteral("total_gastos"), 79040.5},
        {QStringLiteral("utilidad_neta"), 36899.15}};
    // Assets are 582170.3 current plus 85000 non-current, or 667170.3. With the mismatch, prior
    // results drop by 1250. Equity then falls to 583379.7 and liabilities plus equity to 665920.3,
    // which is exactly 1250 short of assets.
    const QJsonObject balance{
        {QStringLiteral("activos_corrientes"),
         QJsonArray{linea("Caja", 48250), linea("Banco Popular", 185400.3),
                    linea("Cobros por conciliar", 12380), linea("Cuentas por cobrar", 9640),
                    linea("Inventario", 326500)}},
        {QStringLiteral("activos_no_corrientes"), QJsonArray{linea("Mobiliario y equipo", 85000)}},
        {QStringLiteral("pasivos_corrientes"),
         QJsonArray{linea("Cuentas por pagar", 64300), linea("ITBIS por pagar", 18240.6)}},
        {QStringLiteral("pasivos_no_corrientes"), QJsonArray{}},
        {QStringLiteral("patrimonio"),
         QJsonArray{linea("Capital", 500000),
                    linea("Resultados de meses anteriores", descuadre ? 46480.55 : 47730.55),
                    linea("Resultado del mes", 36899.15)}},
        {QStringLiteral("total_activo"), 667170.3},
        {QStringLiteral("total_pasivo"), 82540.6},
        {QStringLiteral("total_patrimonio"), descuadre ? 583379.7 : 584629.7},
        {QStringLiteral("total_pas_patr"), descuadre ? 665920.3 : 667170.3},
        {QStringLiteral("cuadra"), !descuadre},
        {QStringLiteral("descuadre"), descuadre ? 1250.0 : 0.0}};
    // Net flow is 402150.4 − 357450.4 = 44700, and the closing balance is the opening 201330.3
    // plus that net.
    const QJsonObject flujo{{QStringLiteral("saldo_inicial"), 201330.3},
                            {QStringLiteral("entradas"), 402150.4},
                            {QStringLiteral("salidas"), 357450.4},
                            {QStringLiteral("neto"), 44700.0},
                            {QStringLiteral("saldo_final"), 246030.3}};
    return {{QStringLiteral("resultados"), resultados},
            {QStringLiteral("balance"), balance},
            {QStringLiteral("flujo"), flujo},
            {QStringLiteral("cajas_abiertas"), descuadre ? 2 : 0}};
}

Pantalla* estados(ContextoRecorrido& c, bool descuadre, int pestana)
{
    c.responder(QStringLiteral("pos.order"), QStringLiteral("contab_estados_financieros_app"),
                estadosMuestra(descuadre));
    auto* p = new PantallaEstadosFinancieros(c.odoo);
    // Tab 0 is the default, so no click is needed. Any other tab is clicked on a zero-delay timer,
    // once the event loop runs after the screen has been built.
    if (pestana > 0)
        QTimer::singleShot(0, p, [p, pestana] {
            p->findChild<Chips*>(QStringLiteral("pestanasEstados"))->chip(pestana)->click();
        });
    return p;
}

QJsonObject movimiento(int id, double monto, const char* fecha, const char* descripcion, const char* cuenta)
{
    // The date is plain ASCII, so Latin-1 is enough. Descriptions and accounts can carry accents
    // and are read as UTF-8.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("monto"), monto},
            {QStringLiteral("fecha"), QString::fromLatin1(fecha)},
            {QStringLiteral("descripcion"), QString::fromUtf8(descripcion)},
            {QStringLiteral("cuenta"), QString::fromUtf8(cuenta)}};
}

Pantalla* conciliacion(ContextoRecorrido& c, bool marcada)
{
    // The pending total matches these rows: 4250 + 1875.5 + 12600 − 350 + 980 + 2300 = 21655.5.
    const QJsonArray pendientes{
        movimiento(31, 4250, "2026-03-02 14:10:00", "Venta 0412 · tarjeta", "Cobros por conciliar"),
        movimiento(32, 1875.5, "2026-03-03 10:42:00", "Venta 0431 · transferencia", "Cobros por conciliar"),
        movimiento(33, 12600, "2026-03-05 16:05:00",
                   "Ventas con tarjeta del 5 de marzo, lote 118 del datáfono", "Cobros por conciliar"),
        movimiento(34, -350, "2026-03-06 09:00:00", "Comisión del datáfono", "Cobros por conciliar"),
        movimiento(35, 980, "2026-03-08 19:30:00", "Venta 0502 · tarjeta", "Cobros por conciliar"),
        movimiento(36, 2300, "2026-03-09 11:15:00", "Abono de crédito · transferencia",
                   "Cobros por conciliar")};
    c.responder(
        QStringLiteral("pos.order"), QStringLiteral("conciliacion_resumen_app"),
        QJsonObject{{QStringLiteral("pendientes"), pendientes},
                    {QStringLiteral("destinos"),
                     QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                            {QStringLiteral("nombre"), QStringLiteral("Banco Popular")}},
                                QJsonObject{{QStringLiteral("id"), 8},
                                            {QStringLiteral("nombre"), QStringLiteral("Banreservas")}},
                                QJsonObject{{QStringLiteral("id"), 1},
                                            {QStringLiteral("nombre"), QStringLiteral("Caja")}}}},
                    {QStringLiteral("total_pendiente"), 21655.5}});
    auto* p = new PantallaConciliacion(c.odoo);
    if (marcada)
        // Tras la carga (el recorrido espera un momento antes de la captura): tres marcados.
        QTimer::singleShot(150, p, [p] {
            const auto casillas = p->findChildren<QCheckBox*>(QStringLiteral("casillaMovimiento"));
            // Indexes 0, 2 and 3 are the rows with ids 31, 33 and 34, which include the one
            // negative fee.
            for (int i : {0, 2, 3})
                if (i < casillas.size()) casillas.at(i)->click();
        });
    return p;
}

} // namespace

// The two mismatch variants use the unbalanced sample and open the second and third tab.
TARIN_RECORRIDO("estados_financieros", [](ContextoRecorrido& c) { return estados(c, false, 0); })
TARIN_RECORRIDO("estados_financieros_descuadre", [](ContextoRecorrido& c) { return estados(c, true, 1); })
TARIN_RECORRIDO("estados_financieros_flujo", [](ContextoRecorrido& c) { return estados(c, true, 2); })
TARIN_RECORRIDO("conciliacion", [](ContextoRecorrido& c) { return conciliacion(c, false); })
TARIN_RECORRIDO("conciliacion_marcada", [](ContextoRecorrido& c) { return conciliacion(c, true); })
