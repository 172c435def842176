#pragma once

#include "app/shell/pantalla.h"
#include "core/selling/contenido_carrito.h"
#include "core/selling/ventas_en_espera.h"
#include "core/server/odoo.h"

#include <optional>

// Lugar del cobro mientras no existe la pantalla de cobro: recibe lo mismo que ella (copias del
// carrito, nota, cliente, cajero y empresa), lo resume y solo vuelve atrás sin tocar el carrito.
class PantallaCobroPendiente : public Pantalla
{
    Q_OBJECT
public:
    PantallaCobroPendiente(OdooPtr odoo, ContenidoCarrito carrito, DatosVenta datos, std::optional<int> cajeroId,
                           QString empresa, QWidget* parent = nullptr);

    const ContenidoCarrito& carrito() const { return _carrito; }
    const DatosVenta& datos() const { return _datos; }

private:
    OdooPtr _odoo;
    ContenidoCarrito _carrito;
    DatosVenta _datos;
    std::optional<int> _cajeroId;
    QString _empresa;
};
