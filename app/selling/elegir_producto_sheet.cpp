/*
 * Sets up the shared product search sheet as the selector for linking an unknown code, with a link
 * mark on each row. It also offers a single call that opens the selector and waits for the choice.
 * A walkthrough scene opens the same selector over a sample host.
 */
#include "app/selling/elegir_producto_sheet.h"

#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"

namespace {
HojaProductos::Opciones opciones()
{
    HojaProductos::Opciones o;
    o.titulo = QStringLiteral("¿A cuál producto pertenece?");
    o.pista = QStringLiteral("Buscar por nombre");
    o.marca = HojaProductos::Marca::Enlace;
    return o;
}
} // namespace

ElegirProductoSheet::ElegirProductoSheet(QWidget* anfitrion, std::shared_ptr<Odoo> odoo)
    : HojaProductos(anfitrion, std::move(odoo), opciones())
{
    setObjectName(QStringLiteral("elegirProductoSheet"));
}

QCoro::Task<std::optional<Articulo>> ElegirProductoSheet::elegir(QWidget* anfitrion,
                                                                 std::shared_ptr<Odoo> odoo)
{
    // The sheet is opened before the await so it is on screen while elegido waits for a tap, or
    // for nothing if it is dismissed.
    auto* hoja = new ElegirProductoSheet(anfitrion, std::move(odoo));
    hoja->abrir();
    co_return co_await hoja->elegido();
}

TARIN_RECORRIDO("elegir_producto", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionElegirProducto"));
    (new ElegirProductoSheet(p, c.odoo))->abrir();
    return p;
})
