#pragma once

#include "app/ui/dialogo.h"
#include "core/selling/articulo.h"

#include <QUrl>

#include <functional>
#include <memory>

class FotoProducto;
class Odoo;

// Lo que quien abre la ficha hace con el producto. Cada acción corre ya cerrada la ficha.
struct AccionesProducto
{
    std::function<void()> agregar;
    std::function<void()> editar;
    std::function<void()> duplicar;
};

// Ficha de un producto (botón de información de la baldosa): foto ampliable, precio, código,
// existencia y costo; agregar al carrito, buscar para qué sirve en la web, editar y duplicar.
class InfoProducto : public Dialogo
{
    Q_OBJECT
public:
    // Ajuste con la dirección base del buscador web; la ruta "/search" y la clave "q" son fijas.
    static inline const QString kClaveBuscador = QStringLiteral("tarin_buscador_web");
    static inline const QString kBuscadorPorDefecto = QStringLiteral("https://www.google.com");

    InfoProducto(QWidget* anfitrion, const Articulo& articulo, const QString& giro,
                 std::shared_ptr<Odoo> odoo, AccionesProducto acciones);

    FotoProducto* foto() const { return _foto; }

    // "12", "2.50 kg", o vacío cuando está agotado.
    static QString textoExistencia(const Articulo& articulo);
    // Texto que se busca: el nombre y lo que conviene preguntar según el giro de la tienda.
    static QString consultaWeb(const QString& nombre, const QString& giro);
    // Página de resultados del buscador para ese nombre y giro.
    static QUrl urlBusqueda(const QString& nombre, const QString& giro);

private:
    void _accion(const std::function<void()>& accion);

    Articulo _articulo;
    std::shared_ptr<Odoo> _odoo;
    AccionesProducto _acciones;
    FotoProducto* _foto;
};

// Abre en el navegador del sistema la búsqueda de para qué sirve el producto.
void buscarInfoProducto(const QString& nombre, const QString& giro);

// Abre la ficha sobre `anfitrion` (la pantalla actual si es nulo).
InfoProducto* mostrarInfoProducto(QWidget* anfitrion, const Articulo& articulo, const QString& giro,
                                  std::shared_ptr<Odoo> odoo, AccionesProducto acciones);
