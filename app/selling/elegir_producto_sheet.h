#pragma once

#include "app/selling/hoja_productos.h"

// Selector "¿A cuál producto pertenece?": elige el producto al que se enlaza un código desconocido.
// Empieza con los primeros 40 productos por nombre.
class ElegirProductoSheet : public HojaProductos
{
    Q_OBJECT
public:
    ElegirProductoSheet(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);

    // Abre el selector sobre `anfitrion` (la pantalla actual si es nulo) y espera el producto.
    static QCoro::Task<std::optional<Articulo>> elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);
};
