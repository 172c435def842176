#include "app/inventory/captura_factura.h"

// Provisional: la captura llega con la pantalla de entrada.
QCoro::Task<std::optional<FacturaCaptura>> capturarFactura(QWidget*)
{
    co_return std::nullopt;
}
