/*
 * Sends each catalog query to the server first. When the call throws a network error and the
 * store's mirror is open and loaded, the mirror answers instead, and sinServidor is set, with the
 * signal emitted only on change. Products answered by the mirror are tracked in _delEspejo, and
 * fijarPreciosDelEspejo later turns their shown prices into fixed cart prices. The mirror is
 * reopened whenever the server and database path changes, and that also forgets those marks.
 */
#include "core/selling/catalogo_sin_red.h"

#include "core/checkout/cola_offline.h"

CatalogoSinRed& CatalogoSinRed::de()
{
    static CatalogoSinRed* c = new CatalogoSinRed; // vive lo que el programa
    return *c;
}

EspejoCatalogo* CatalogoSinRed::espejo(const Odoo& odoo)
{
    const QString ruta = EspejoCatalogo::rutaPara(odoo.servidor, odoo.base);
    if (ruta != _ruta || !_espejo) {
        _espejo = std::make_unique<EspejoCatalogo>(ruta);
        _ruta = ruta;
        _delEspejo.clear();
    }
    return _espejo->abierto() ? _espejo.get() : nullptr;
}

EspejoCatalogo* CatalogoSinRed::_respaldo(const OdooPtr& odoo, const std::exception_ptr& e)
{
    // A null session or any error that is not a network error gives null, and the caller rethrows.
    // An open mirror with no load yet also gives null.
    if (!odoo || !ColaOffline::esErrorDeRed(e)) return nullptr;
    EspejoCatalogo* m = espejo(*odoo);
    return m && m->cargado() ? m : nullptr;
}

void CatalogoSinRed::_fijarSinServidor(bool valor)
{
    if (valor == _sinServidor) return;
    _sinServidor = valor;
    Q_EMIT sinServidorCambiado(valor);
}

void CatalogoSinRed::_marcar(const QList<Articulo>& lista, bool deEspejo)
{
    // The latest answer wins for each product: a server answer clears its mark and a mirror answer
    // sets it.
    for (const Articulo& a : lista) {
        if (deEspejo)
            _delEspejo.insert(a.id());
        else
            _delEspejo.remove(a.id());
    }
}

QCoro::Task<QList<Articulo>> CatalogoSinRed::buscarArticulos(OdooPtr odoo, QString texto,
                                                             std::optional<int> categoriaId, int limite)
{
    QList<Articulo> lista;
    std::exception_ptr fallo;
    try {
        lista = co_await odoo->buscarArticulos(texto, categoriaId, limite);
    } catch (...) {
        fallo = std::current_exception();
    }
    // Success also clears sinServidor, so the first server answer after an outage ends offline
    // mode.
    if (!fallo) {
        _fijarSinServidor(false);
        _marcar(lista, false);
        co_return lista;
    }
    EspejoCatalogo* m = _respaldo(odoo, fallo);
    // When no fallback applies, the server's original exception is rethrown unchanged.
    if (!m) std::rethrow_exception(fallo);
    lista = m->buscar(texto, categoriaId, limite);
    _fijarSinServidor(true);
    _marcar(lista, true);
    co_return lista;
}

QCoro::Task<std::optional<Articulo>> CatalogoSinRed::buscarPorCodigo(OdooPtr odoo, QString codigo)
{
    std::optional<Articulo> encontrado;
    std::exception_ptr fallo;
    try {
        encontrado = co_await odoo->buscarPorCodigo(codigo);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (!fallo) {
        _fijarSinServidor(false);
        // A code the server does not know is an ordinary empty result, not an error, and it
        // changes no marks.
        if (encontrado) _marcar({*encontrado}, false);
        co_return encontrado;
    }
    EspejoCatalogo* m = _respaldo(odoo, fallo);
    if (!m) std::rethrow_exception(fallo);
    // Offline mode is flagged before the lookup, so sinServidor is already true when an unknown
    // code throws.
    _fijarSinServidor(true);
    encontrado = m->porCodigo(codigo);
    // Sin servidor, un código que el espejo no conoce no se puede enlazar ni registrar: solo se dice.
    if (!encontrado) throw OdooError(avisoCodigoDesconocido(codigo));
    _marcar({*encontrado}, true);
    co_return encontrado;
}

QCoro::Task<QList<Categoria>> CatalogoSinRed::categorias(OdooPtr odoo)
{
    QList<Categoria> lista;
    std::exception_ptr fallo;
    try {
        lista = co_await odoo->categorias();
    } catch (...) {
        fallo = std::current_exception();
    }
    // A server success here does not clear sinServidor; only article and code lookups clear it.
    if (!fallo) co_return lista;
    EspejoCatalogo* m = _respaldo(odoo, fallo);
    if (!m) std::rethrow_exception(fallo);
    _fijarSinServidor(true);
    co_return m->categorias();
}

QCoro::Task<> CatalogoSinRed::refrescar(OdooPtr odoo)
{
    // With no session, or a mirror that could not open, there is nothing to refresh.
    EspejoCatalogo* m = odoo ? espejo(*odoo) : nullptr;
    if (!m) co_return;
    try {
        co_await m->refrescar(odoo);
    } catch (...) {
        // Sin red o con el servidor en problemas: el espejo queda como estaba y se intenta luego.
    }
}

void CatalogoSinRed::fijarPreciosDelEspejo(ContenidoCarrito& carrito) const
{
    for (const auto& [id, cantidad] : carrito.items) {
        Q_UNUSED(cantidad);
        // Skips products last answered by the server and lines that already carry a fixed price.
        if (!delEspejo(id) || carrito.precios.valor(id) > 0) continue;
        const auto it = carrito.conocidos.constFind(id);
        // For example, product 7 shown from the mirror at 150 with no fixed price gets precios[7]
        // = 150. A product without a positive list price is left alone.
        if (it != carrito.conocidos.cend() && it->precio() > 0) carrito.precios.fijar(id, it->precio());
    }
}

QString CatalogoSinRed::avisoCodigoDesconocido(const QString& codigo)
{
    return QStringLiteral("Sin conexión: el código ") + codigo + QStringLiteral(" no está en el catálogo guardado.");
}
