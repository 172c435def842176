#pragma once

#include "app/selling/hoja_productos.h"

// Búsqueda en el inventario para editar un producto, o para pegarle un código que ninguno tiene.
// Ocupa el 85 % del alto; cada fila lleva la foto, la referencia, la existencia y el precio.
class BuscarEnInventario : public HojaProductos
{
    Q_OBJECT
public:
    // Con `codigo` la hoja dice que ese código no está registrado y que se pegará al elegido.
    BuscarEnInventario(QWidget* anfitrion, std::shared_ptr<Odoo> odoo, const QString& codigo = {});

    // Abre la hoja sobre `anfitrion` y espera el producto; nada si se descarta.
    static QCoro::Task<std::optional<Articulo>> elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo,
                                                       QString codigo = {});

    static inline const QString kInventarioVacio = QStringLiteral("Tu inventario está vacío.");
    static inline const QString kNingunoConEseNombre = QStringLiteral("Ningún producto con ese nombre.");

protected:
    FilaLista* _fila(const Articulo& a, QWidget* padre) const override;
    QString _textoVacio(const QString& texto) const override;
};
