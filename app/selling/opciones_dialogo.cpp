#include "app/selling/opciones_dialogo.h"

// Provisional: la hoja llega en su rama.
QCoro::Task<std::optional<OpcionesProducto>> mostrarOpcionesProducto(QWidget*, OpcionesProducto, QString,
                                                                     bool)
{
    co_return std::nullopt;
}
