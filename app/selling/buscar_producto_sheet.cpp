/*
 * A thin HojaProductos subclass. The constructor passes fixed options (title, hint, the add mark
 * and scanner enabled) along with the starting text, and elegir creates the sheet, opens it and
 * awaits the chosen article.
 */
#include "app/selling/buscar_producto_sheet.h"

#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"

namespace {
// The options come from a free function because they must exist before the base-class constructor
// runs in the initializer list.
HojaProductos::Opciones opciones(const QString& inicial)
{
    HojaProductos::Opciones o;
    o.titulo = QStringLiteral("Enlazar a un producto existente");
    o.pista = QStringLiteral("Buscar por nombre o código");
    o.inicial = inicial;
    o.marca = HojaProductos::Marca::Agregar;
    o.conEscaner = true;
    return o;
}
} // namespace

BuscarProductoSheet::BuscarProductoSheet(QWidget* anfitrion, std::shared_ptr<Odoo> odoo,
                                         const QString& inicial)
    : HojaProductos(anfitrion, std::move(odoo), opciones(inicial))
{
    setObjectName(QStringLiteral("buscarProductoSheet"));
}

QCoro::Task<std::optional<Articulo>> BuscarProductoSheet::elegir(QWidget* anfitrion,
                                                                 std::shared_ptr<Odoo> odoo, QString inicial)
{
    auto* hoja = new BuscarProductoSheet(anfitrion, std::move(odoo), inicial);
    hoja->abrir();
    co_return co_await hoja->elegido();
}

// Walkthrough that opens the sheet with "arroz" already filled in as the starting text.
TARIN_RECORRIDO("enlazar_producto", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionEnlazarProducto"));
    (new BuscarProductoSheet(p, c.odoo, QStringLiteral("arroz")))->abrir();
    return p;
})
