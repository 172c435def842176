#include "app/inventory/entradas_editor.h"

// Provisional: las entradas llegan en su rama.
QCoro::Task<> EntradasEditor::_buscarProductoParaEditar(QWidget*, OdooPtr)
{
    co_return;
}
QCoro::Task<> EntradasEditor::_editarPorEscaneo(QWidget*, OdooPtr)
{
    co_return;
}
QCoro::Task<std::optional<int>> EntradasEditor::_pegarCodigoAProductoDelInventario(QWidget*, OdooPtr, QString)
{
    co_return std::nullopt;
}
QCoro::Task<> EntradasEditor::_agregarProducto(QWidget*, OdooPtr)
{
    co_return;
}
