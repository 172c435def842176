// Capturas de la entrada de mercancía para el recorrido: el origen, la espera mientras se lee la foto y
// las líneas que van llegando.

#include "app/inventory/pantalla_entrada.h"
#include "app/shell/recorrido.h"
#include "app/ui/tarjeta.h"

#include <QJsonObject>

namespace {

// La pantalla ya en el paso de las líneas, leyendo: sin ninguna línea aún, o con las de muestra.
PantallaEntrada* leyendo(ContextoRecorrido& c, bool conLineas)
{
    c.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"),
                QJsonObject{{QStringLiteral("giro"), QStringLiteral("colmado")}});
    auto* p = new PantallaEntrada(c.odoo);
    Q_EMIT p->findChild<TarjetaTocable*>(QStringLiteral("botonAMano"))->tocada();
    LecturaFactura& l = p->lectura();
    l.leyendo = true;
    l.lineas.clear();
    l.suplidor = QStringLiteral("Distribuidora Caribe");
    if (conLineas) {
        l.numero = QStringLiteral("B0100004512");
        l.fecha = QStringLiteral("2026-03-02");
        l.lineas = {{QStringLiteral("Arroz Selecto 25 lb"), 4, 1150, 0, 0},
                    {QStringLiteral("Aceite Crisol 1 L"), 12, 215.5, 0, 0},
                    {QStringLiteral("Habichuelas rojas La Famosa 15 oz"), 24, 48.75, 0, 0},
                    {QStringLiteral("Salami Induveca 1 lb"), 6, 142, 0, 0}};
    }
    Q_EMIT l.cambio();
    return p;
}

} // namespace

TARIN_RECORRIDO("entrada_origen", [](ContextoRecorrido& c) -> Pantalla* {
    c.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"),
                QJsonObject{{QStringLiteral("giro"), QStringLiteral("colmado")}});
    return new PantallaEntrada(c.odoo);
})

TARIN_RECORRIDO("entrada_leyendo", [](ContextoRecorrido& c) -> Pantalla* { return leyendo(c, false); })

TARIN_RECORRIDO("entrada_lineas", [](ContextoRecorrido& c) -> Pantalla* { return leyendo(c, true); })
