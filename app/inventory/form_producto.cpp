#include "app/inventory/form_producto.h"

// Provisional: la hoja llega en su rama.
QCoro::Task<std::optional<ProdNuevo>> abrirFormProducto(QWidget*, OdooPtr)
{
    co_return std::nullopt;
}
