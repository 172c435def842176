#pragma once

#include "core/selling/articulo.h"
#include "core/selling/categoria.h"
#include "core/selling/contenido_carrito.h"
#include "core/selling/espejo_catalogo.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

// Las preguntas del catálogo de la venta (rejilla, búsqueda, lector, categorías) con el espejo de la
// tienda como respaldo: primero el servidor, siempre; solo si la llamada falla por red y el espejo ya
// tiene una carga, contesta el espejo. Mientras contesta el espejo, `sinServidor` es verdadero.
// Una instancia para todo el programa, con el espejo de la última tienda en uso.
class CatalogoSinRed : public QObject
{
    Q_OBJECT
public:
    static CatalogoSinRed& de();

    // El espejo de la tienda de esa sesión (lo abre la primera vez); nulo si no se pudo abrir.
    EspejoCatalogo* espejo(const Odoo& odoo);

    QCoro::Task<QList<Articulo>> buscarArticulos(OdooPtr odoo, QString texto,
                                                 std::optional<int> categoriaId = std::nullopt, int limite = 60);
    QCoro::Task<std::optional<Articulo>> buscarPorCodigo(OdooPtr odoo, QString codigo);
    QCoro::Task<QList<Categoria>> categorias(OdooPtr odoo);
    // Refresca el espejo sin lanzar nunca (un fallo se reintenta en el próximo).
    QCoro::Task<> refrescar(OdooPtr odoo);

    bool sinServidor() const { return _sinServidor; }
    // ¿El precio que muestra este producto salió del espejo? Entonces la venta lo lleva como precio fijo,
    // para que el servidor registre lo cobrado aunque el precio haya cambiado mientras tanto.
    bool delEspejo(int productoId) const { return _delEspejo.contains(productoId); }
    // Fija en el carrito el precio de cada línea que salió del espejo y no tiene uno fijado.
    void fijarPreciosDelEspejo(ContenidoCarrito& carrito) const;

    // Texto de un código que el espejo no conoce mientras no hay servidor.
    static QString avisoCodigoDesconocido(const QString& codigo);

Q_SIGNALS:
    void sinServidorCambiado(bool sinServidor);

private:
    // El espejo que contesta si esa excepción es de red; nulo si hay que relanzarla.
    EspejoCatalogo* _respaldo(const OdooPtr& odoo, const std::exception_ptr& e);
    void _fijarSinServidor(bool valor);
    void _marcar(const QList<Articulo>& lista, bool espejo);

    QString _ruta;
    std::unique_ptr<EspejoCatalogo> _espejo;
    bool _sinServidor = false;
    QSet<int> _delEspejo;
};
