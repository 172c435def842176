#pragma once

#include "core/server/odoo.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Las entradas al editor de productos que ofrece la pantalla de la empresa. Cada una avisa en
// `contexto` lo que pasó; ninguna lanza.
struct EntradasEditor
{
    // Busca en el inventario y abre el editor del elegido.
    static QCoro::Task<> _buscarProductoParaEditar(QWidget* contexto, OdooPtr odoo);
    // Escanea; si el código es de un producto lo abre, si no, lo pega a uno del inventario y abre ese.
    static QCoro::Task<> _editarPorEscaneo(QWidget* contexto, OdooPtr odoo);
    // Busca un producto y le pone el código; da la plantilla si se guardó.
    static QCoro::Task<std::optional<int>> _pegarCodigoAProductoDelInventario(QWidget* contexto, OdooPtr odoo,
                                                                              QString codigo);
    // La hoja "Nuevo producto" y su aviso.
    static QCoro::Task<> _agregarProducto(QWidget* contexto, OdooPtr odoo);
};
