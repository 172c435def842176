#pragma once

#include "app/selling/hoja_productos.h"

// Selector "Enlazar a un producto existente": parte de un texto dado (la línea de una factura) y
// permite escanear el código; un código conocido elige su producto al momento.
class BuscarProductoSheet : public HojaProductos
{
    Q_OBJECT
public:
    BuscarProductoSheet(QWidget* anfitrion, std::shared_ptr<Odoo> odoo, const QString& inicial);

    static QCoro::Task<std::optional<Articulo>> elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo,
                                                       QString inicial);
};
