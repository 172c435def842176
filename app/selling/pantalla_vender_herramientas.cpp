// Herramientas de la pantalla de venta: ventas en espera, descuento a toda la venta, nota, cliente,
// borrado de categorías, la comprobación de administrador, y editar o duplicar un producto.

#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/dialogo_cliente.h"
#include "app/selling/pantalla_vender.h"
#include "app/selling/venta_barra_categorias.h"
#include "app/selling/venta_dialogos.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/dialogo.h"
#include "core/selling/contador_catalogo.h"
#include "core/server/errores.h"
#include "core/shell/modo_caja.h"

#include <QPointer>

void PantallaVender::_retener()
{
    _enEspera.retener(_carrito, _venta);
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_verEspera()
{
    QPointer vivo(this);
    // Descartar una cierra la lista y la vuelve a abrir mientras queden otras
    while (!_enEspera.vacia()) {
        const EleccionEspera e = co_await elegirVentaEnEspera(_anfitrion(), _enEspera.enEspera());
        if (!vivo) co_return;
        if (e.tipo == EleccionEspera::Descartar) {
            _enEspera.descartar(e.indice);
            continue;
        }
        if (e.tipo == EleccionEspera::Recuperar) _recuperar(e.indice);
        break;
    }
    _recuperarFoco();
}

void PantallaVender::_recuperar(qsizetype i)
{
    _enEspera.recuperar(i, _carrito, _venta);
    _refrescar();
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_descuentoGlobal()
{
    if (_carrito.vacio()) co_return;
    QPointer vivo(this);
    const std::optional<double> porcentaje = co_await pedirDescuentoGlobal(_anfitrion());
    if (!vivo) co_return;
    // Solo las líneas de este momento: lo que se agregue después va sin descuento
    if (porcentaje) _carrito.aplicarDescuentoGlobal(*porcentaje);
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_editarNota()
{
    QPointer vivo(this);
    const std::optional<QString> nota = co_await pedirNota(_anfitrion(), _venta.nota.value_or(QString()));
    if (!vivo) co_return;
    if (nota) {
        _venta.nota = nota->isEmpty() ? std::nullopt : std::optional<QString>(*nota);
        _refrescar();
    }
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_elegirCliente()
{
    QPointer vivo(this);
    const std::optional<ClienteBusca> c = co_await DialogoCliente::elegir(_anfitrion(), _odoo);
    if (!vivo) co_return;
    if (c) {
        _venta.partnerId = c->id;
        _venta.partnerNombre = c->nombre;
        _refrescar();
    }
    _recuperarFoco();
}

QCoro::Task<> PantallaVender::_borrarCategoria(Categoria c)
{
    QPointer vivo(this);
    const QString texto =
        _nav.tieneHijas(c.id)
            ? QStringLiteral(
                  "Se borrará esta categoría y todas sus subcategorías. Los productos quedarán sin "
                  "categoría (no se borra ningún producto).")
            : QStringLiteral(
                  "Los productos de esta categoría quedarán sin categoría. No se borra ningún producto.");
    const bool borrar = co_await preguntar(_anfitrion(), QStringLiteral("Borrar \"") + c.nombre + u'"', texto,
                                           QStringLiteral("Cancelar"), QStringLiteral("Borrar"), true);
    if (!vivo) co_return;
    _recuperarFoco();
    if (!borrar) co_return;
    const bool admin = co_await _pedirClaveAdmin();
    if (!vivo || !admin) co_return;

    std::optional<int> borradas;
    QString fallo;
    try {
        borradas = co_await _odoo->borrarCategoria(c.id);
    } catch (const OdooError& e) {
        fallo = e.mensaje(); // la negativa del servidor, tal cual
    } catch (...) {
        fallo = QStringLiteral("No se pudo borrar: ") + textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (!borradas) {
        Aviso::mostrar(_anfitrion(), fallo, Aviso::Error);
        co_return;
    }
    _nav.limpiar();
    _barra->reconstruir();
    // Recarga categorías y grilla (ya sin filtro)
    marcarCatalogoSucio();
    Aviso::mostrar(_anfitrion(),
                   *borradas < 2 ? QStringLiteral("Categoría borrada")
                                 : QStringLiteral("Borradas %1 categorías").arg(*borradas),
                   Aviso::Exito);
}

QCoro::Task<bool> PantallaVender::_pedirClaveAdmin()
{
    if (AdminDesbloqueado::valor()) co_return true;
    QPointer vivo(this);
    const std::optional<QString> clave = co_await pedirClaveAdmin(_anfitrion());
    if (!vivo) co_return false;
    _recuperarFoco();
    if (!clave) co_return false;
    const bool ok = co_await _odoo->verificarClaveAdmin(*clave);
    if (!vivo) co_return false;
    if (!ok) {
        Aviso::mostrar(_anfitrion(), QStringLiteral("Contraseña incorrecta"), Aviso::Error, 4000);
        co_return false;
    }
    // Queda desbloqueado para el resto de la sesión: no se vuelve a preguntar
    AdminDesbloqueado::fijar(true);
    co_return true;
}

QCoro::Task<> PantallaVender::_editarProducto(Articulo a)
{
    QPointer vivo(this);
    std::optional<ProductoEdit> p;
    QString fallo;
    try {
        if (!co_await _pedirClaveAdmin()) co_return;
        if (!vivo) co_return;
        const int plantilla = co_await _odoo->plantillaDeProducto(a.id());
        p = co_await _odoo->productoEditable(plantilla);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (!p) {
        Aviso::mostrar(_anfitrion(), QStringLiteral("No se pudo abrir para editar: ") + fallo, Aviso::Error);
        co_return;
    }
    co_await _abrirEditor(*p);
}

QCoro::Task<> PantallaVender::_duplicarProducto(Articulo a)
{
    QPointer vivo(this);
    std::optional<ProductoEdit> copia;
    QString fallo;
    try {
        if (!co_await _pedirClaveAdmin()) co_return;
        if (!vivo) co_return;
        const int plantilla = co_await _odoo->plantillaDeProducto(a.id());
        const int id = co_await _odoo->duplicarProducto(plantilla);
        // La copia ya existe: que la venta la vea aunque no se abra el editor
        marcarCatalogoSucio();
        copia = co_await _odoo->productoEditable(id);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (!copia) {
        Aviso::mostrar(_anfitrion(), QStringLiteral("No se pudo duplicar: ") + fallo, Aviso::Error);
        co_return;
    }
    co_await _abrirEditor(*copia, QStringLiteral("Copia creada. Ajusta nombre, precio y foto."));
}

QCoro::Task<> PantallaVender::_abrirEditor(ProductoEdit p, QString aviso)
{
    Navegador* nav = navegador();
    if (!nav) co_return;
    QPointer vivo(this);
    auto* editor = new PantallaEditarProducto(_odoo, std::move(p));
    QCoro::Task<QVariant> cerrado = nav->empujar(editor);
    // Sobre el editor, que es lo que queda a la vista: esta pantalla se esconde detrás
    if (!aviso.isEmpty()) Aviso::mostrar(editor, aviso, Aviso::Exito, 4000);
    co_await std::move(cerrado);
    // El editor pudo cambiar precio, nombre o código aunque se saliera sin guardar lo último
    marcarCatalogoSucio();
    if (vivo) _recuperarFoco();
}
