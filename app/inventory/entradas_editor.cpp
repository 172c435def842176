/*
 * Flows that lead to the product editor. One picks a product from the inventory. Another scans a
 * code and, if no product has it, attaches the code to one chosen from the inventory. Each server
 * call through OdooPtr catches every exception and reports it with Aviso on contexto. After every
 * await a QPointer checks that contexto still exists. abrirEditor is the common end: it reads the
 * editable product for a template id and pushes PantallaEditarProducto on the Navegador.
 */
#include "app/inventory/entradas_editor.h"

#include "app/inventory/buscar_en_inventario.h"
#include "app/inventory/form_producto.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/pantalla_escaner.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "core/server/errores.h"

#include <QPointer>

namespace {

const QString kNoSeAbrio = QStringLiteral("No se pudo abrir el producto. ");

// Lee la plantilla y abre el editor; espera a que se cierre. Una falla se avisa en `contexto`.
// El editor marca el catálogo como cambiado él mismo al guardar o eliminar.
QCoro::Task<> abrirEditor(QWidget* contexto, OdooPtr odoo, int plantillaId)
{
    QPointer<QWidget> vivo(contexto);
    std::optional<ProductoEdit> producto;
    QString falla;
    try {
        // Any exception becomes the text appended to kNoSeAbrio.
        producto = co_await odoo->productoEditable(plantillaId);
    } catch (...) {
        falla = textoDeError(std::current_exception());
    }
    // If contexto was destroyed during the read, nothing is shown.
    if (!vivo) co_return;
    if (!producto) {
        // Reached whenever no product was read; falla stays empty when nothing was thrown.
        Aviso::mostrar(contexto, kNoSeAbrio + falla, Aviso::Error);
        co_return;
    }
    Navegador* nav = Navegador::de(contexto);
    if (!nav) co_return;
    // Waits until the editor screen closes.
    co_await nav->empujar(new PantallaEditarProducto(odoo, *producto));
}

// La plantilla de la variante elegida; nada (y el aviso) si no se pudo leer.
QCoro::Task<std::optional<int>> plantillaPara(QWidget* contexto, OdooPtr odoo, int productoId)
{
    QPointer<QWidget> vivo(contexto);
    try {
        co_return co_await odoo->plantillaDeProducto(productoId);
    } catch (...) {
        // The notice appears only if contexto is alive, and the function then falls through to
        // nullopt.
        if (vivo) Aviso::mostrar(contexto, kNoSeAbrio + textoDeError(std::current_exception()), Aviso::Error);
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> EntradasEditor::_buscarProductoParaEditar(QWidget* contexto, OdooPtr odoo)
{
    QPointer<QWidget> vivo(contexto);
    const std::optional<Articulo> elegido = co_await BuscarEnInventario::elegir(contexto, odoo);
    // No pick means the user closed the picker; the flow ends without a notice.
    if (!vivo || !elegido) co_return;
    const std::optional<int> plantilla = co_await plantillaPara(contexto, odoo, elegido->id());
    if (!vivo || !plantilla) co_return;
    co_await abrirEditor(contexto, odoo, *plantilla);
}

QCoro::Task<> EntradasEditor::_editarPorEscaneo(QWidget* contexto, OdooPtr odoo)
{
    QPointer<QWidget> vivo(contexto);
    const std::optional<QString> codigo =
        co_await escanearCodigo(contexto, QStringLiteral("Escanear producto a editar"));
    if (!vivo || !codigo) co_return;
    std::optional<Articulo> encontrado;
    try {
        encontrado = co_await odoo->buscarPorCodigo(*codigo);
    } catch (...) {
        if (vivo) Aviso::mostrar(contexto, kNoSeAbrio + textoDeError(std::current_exception()), Aviso::Error);
        co_return;
    }
    if (!vivo) co_return;
    // Si nadie tiene ese código, se pega a un producto del inventario y se abre ese.
    std::optional<int> plantilla;
    if (encontrado)
        plantilla = co_await plantillaPara(contexto, odoo, encontrado->id());
    else
        plantilla = co_await _pegarCodigoAProductoDelInventario(contexto, odoo, *codigo);
    if (!vivo || !plantilla) co_return;
    co_await abrirEditor(contexto, odoo, *plantilla);
}

QCoro::Task<std::optional<int>>
EntradasEditor::_pegarCodigoAProductoDelInventario(QWidget* contexto, OdooPtr odoo, QString codigo)
{
    QPointer<QWidget> vivo(contexto);
    const std::optional<Articulo> elegido = co_await BuscarEnInventario::elegir(contexto, odoo, codigo);
    if (!vivo || !elegido) co_return std::nullopt;
    int plantilla = 0;
    std::optional<QString> rechazo;
    try {
        // The template lookup and the barcode assignment share one try, so a failure in either
        // shows "No se pudo guardar el código.".
        plantilla = co_await odoo->plantillaDeProducto(elegido->id());
        rechazo = co_await odoo->asignarBarcode(plantilla, codigo);
    } catch (...) {
        if (vivo)
            Aviso::mostrar(contexto,
                           QStringLiteral("No se pudo guardar el código. ") +
                               textoDeError(std::current_exception()),
                           Aviso::Error);
        co_return std::nullopt;
    }
    if (!vivo) co_return std::nullopt;
    // A returned text is the server's refusal and is shown as is; no template is given back, so
    // the editor does not open.
    if (rechazo) {
        Aviso::mostrar(contexto, *rechazo, Aviso::Error);
        co_return std::nullopt;
    }
    // A success notice names the product, and the template then goes to abrirEditor in
    // _editarPorEscaneo.
    Aviso::mostrar(contexto, QStringLiteral("Código guardado en ") + elegido->nombreMostrar(), Aviso::Exito);
    co_return plantilla;
}

QCoro::Task<> EntradasEditor::_agregarProducto(QWidget* contexto, OdooPtr odoo)
{
    QPointer<QWidget> vivo(contexto);
    const std::optional<ProdNuevo> nuevo = co_await abrirFormProducto(contexto, odoo);
    if (!vivo || !nuevo) co_return;
    // Only a notice is shown; the new product is not opened in the editor.
    Aviso::mostrar(contexto, QStringLiteral("Producto \"") + nuevo->nombre + QStringLiteral("\" agregado."),
                   Aviso::Exito);
}
