// Capturas del cobro y de la venta hecha para el recorrido.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>

namespace {

// Builds a cart from the first four sample catalog products. Each product goes into conocidos and
// into items with quantity 1, except the second (i == 1), which gets 3. The key at position 1 of
// items.claves() then gets a discount of 10. Example: with products A, B, C, D the cart holds A×1,
// B×3, C×1, D×1.
ContenidoCarrito carritoMuestra()
{
    ContenidoCarrito c;
    const QJsonArray productos = MuestrasCatalogo::productos();
    int i = 0;
    for (const QJsonValue& v : productos) {
        const Articulo a = Articulo::desde(v.toObject());
        c.conocidos.insert(a.id(), a);
        c.items.fijar(a.id(), i == 1 ? 3 : 1);
        if (++i == 4) break;
    }
    const int segundo = c.items.claves().value(1);
    c.descuentos.fijar(segundo, 10);
    return c;
}

// Sets canned replies for the server calls the checkout screen makes: features with credito on or
// off and comanda off, whether e-CF is emitted, the user's company, and that company's details for
// the receipt. credito and ecf choose which variant the capture shows.
void programar(ContextoRecorrido& c, bool credito, bool ecf)
{
    c.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                QJsonObject{{QStringLiteral("credito"), credito}, {QStringLiteral("comanda"), false}});
    c.responder(QStringLiteral("pos.order"), QStringLiteral("emite_ecf_app"), ecf);
    c.responder(QStringLiteral("res.users"), QStringLiteral("read"), QJsonArray{QJsonObject{{QStringLiteral("company_id"), QJsonArray{1, QStringLiteral("Colmado")}}}});
    c.responder(QStringLiteral("res.company"), QStringLiteral("read"),
                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Colmado La Esquina")},
                                       {QStringLiteral("vat"), QStringLiteral("131000001")},
                                       {QStringLiteral("phone"), QStringLiteral("809-555-0101")},
                                       {QStringLiteral("street"), QStringLiteral("Calle 5 #12")},
                                       {QStringLiteral("city"), QStringLiteral("Santo Domingo Este")}}});
}

// Receipt for the done screen, built from the same sample cart and paid in cash with 1000
// received, so vuelto is 1000 minus the cart total. With conEcf it carries a sale name, an e-NCF
// and an accepted DGII state; otherwise it uses ResultadoVenta::pendiente().
DatosRecibo reciboMuestra(bool conEcf)
{
    const ContenidoCarrito c = carritoMuestra();
    DatosRecibo r;
    r.tienda = QStringLiteral("Colmado La Esquina");
    r.items = c.items;
    r.articulos = c.conocidos;
    r.descuentos = c.descuentos;
    r.total = c.total();
    r.pago = QStringLiteral("Efectivo");
    r.recibido = 1000;
    r.vuelto = 1000 - r.total;
    if (conEcf) {
        r.venta.name = QStringLiteral("Venta 0042");
        r.venta.encf = QStringLiteral("E320000000042");
        r.venta.estadoDgii = QStringLiteral("ACEPTADA");
    } else {
        r.venta = ResultadoVenta::pendiente();
    }
    return r;
}

} // namespace

TARIN_RECORRIDO("cobrar", [](ContextoRecorrido& c) -> Pantalla* {
    programar(c, true, true);
    // The received-amount field is looked up by its object name and filled with 1000, so the
    // capture shows a cash payment with change.
    auto* p = new PantallaCobrar(c.odoo, carritoMuestra(), DatosVenta{}, std::nullopt, QStringLiteral("Colmado"));
    p->findChild<QLineEdit*>(QStringLiteral("campoRecibido"))->setText(QStringLiteral("1000"));
    return p;
})
TARIN_RECORRIDO("cobrar_credito", [](ContextoRecorrido& c) -> Pantalla* {
    programar(c, true, false);
    auto* p = new PantallaCobrar(c.odoo, carritoMuestra(), DatosVenta{}, std::nullopt, QStringLiteral("Colmado"));
    // The switch to credit waits 100 ms on a timer owned by p, so it runs after the screen is
    // returned and is dropped if the screen is destroyed first.
    QTimer::singleShot(100, p, [p] { p->elegirMetodo(Metodo::credito); });
    return p;
})
TARIN_RECORRIDO("venta_hecha", [](ContextoRecorrido&) -> Pantalla* { return new PantallaHecho(reciboMuestra(true), false); })
TARIN_RECORRIDO("venta_hecha_sin_conexion",
                [](ContextoRecorrido&) -> Pantalla* { return new PantallaHecho(reciboMuestra(false), true); })
