/*
 * Sets up the product search sheet used for inventory edits. Its title and subtitle depend on
 * whether a scanned code is still unregistered, and it supplies the sheet's rows and empty-state
 * texts. elegir opens the sheet and awaits the choice. Two tour entries show the sheet with and
 * without a sample code.
 */
#include "app/inventory/buscar_en_inventario.h"

#include "app/selling/fila_lista.h"
#include "app/selling/foto_producto.h"
#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"
#include "core/server/odoo.h"

namespace {

HojaProductos::Opciones opciones(const QString& codigo)
{
    HojaProductos::Opciones o;
    if (codigo.isEmpty()) {
        o.titulo = QStringLiteral("Buscar producto");
        o.subtitulo = QStringLiteral("Toca el producto que quieres editar.");
    } else {
        o.titulo = QStringLiteral("Ese código no está registrado");
        o.subtitulo =
            QStringLiteral("Busca el producto y le pegamos el código ") + codigo + QStringLiteral(".");
    }
    o.pista = QStringLiteral("Nombre o referencia del producto");
    o.altoPorCiento = 85;
    o.lineaProgreso = true;
    o.conservarSiFalla = true;
    // Se edita lo que hay en el servidor: el espejo de la venta no sirve de respaldo aquí.
    o.buscar = [](OdooPtr odoo, QString texto, int limite) -> QCoro::Task<QList<Articulo>> {
        // No value is passed as the second argument, and the limit comes from the sheet.
        co_return co_await odoo->buscarArticulos(texto, std::nullopt, limite);
    };
    return o;
}

} // namespace

BuscarEnInventario::BuscarEnInventario(QWidget* anfitrion, std::shared_ptr<Odoo> odoo, const QString& codigo)
    : HojaProductos(anfitrion, std::move(odoo), opciones(codigo))
{
    setObjectName(QStringLiteral("buscarEnInventario"));
}

QCoro::Task<std::optional<Articulo>> BuscarEnInventario::elegir(QWidget* anfitrion,
                                                                std::shared_ptr<Odoo> odoo, QString codigo)
{
    auto* hoja = new BuscarEnInventario(anfitrion, std::move(odoo), codigo);
    // The sheet is opened before elegido is awaited, so the task resolves only once a product is
    // picked or the sheet is dismissed.
    hoja->abrir();
    co_return co_await hoja->elegido();
}

FilaLista* BuscarEnInventario::_fila(const Articulo& a, QWidget* padre) const
{
    auto* f = new FilaLista(padre);
    auto* foto = new FotoProducto;
    foto->setObjectName(QStringLiteral("fotoFila"));
    foto->setFixedSize(42, 42);
    foto->fijarArticulo(a);
    f->fijarDelante(foto);
    f->fijarTitulo(a.nombreMostrar(), 2);
    // A product without a code shows "sin referencia"; the detail then reads, for example, "sin
    // referencia · 12 en existencia", with stock rounded to whole units.
    const QString referencia = a.codigo().isEmpty() ? QStringLiteral("sin referencia") : a.codigo();
    f->fijarDetalle(referencia + QStringLiteral(" · ") + QString::number(a.existencia(), 'f', 0) +
                    QStringLiteral(" en existencia"));
    // The price always shows two decimals: 1250.5 becomes "RD$ 1250.50".
    f->fijarFinal(QStringLiteral("RD$ ") + QString::number(a.precio(), 'f', 2));
    return f;
}

QString BuscarEnInventario::_textoVacio(const QString& texto) const
{
    // Blank or whitespace-only search text means the whole inventory came back empty; any other
    // text means no product matched it.
    return texto.trimmed().isEmpty() ? kInventarioVacio : kNingunoConEseNombre;
}

TARIN_RECORRIDO("buscar_en_inventario", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionBuscarEnInventario"));
    (new BuscarEnInventario(p, c.odoo))->abrir();
    return p;
})
TARIN_RECORRIDO("buscar_en_inventario_codigo", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionBuscarEnInventario"));
    (new BuscarEnInventario(p, c.odoo, QStringLiteral("7460123456789")))->abrir();
    return p;
})
