#pragma once

#include <QIcon>
#include <QPixmap>

// Iconos de la pantalla de venta, dibujados con los colores del tema.
namespace IconosVenta {

QIcon papelera();
QIcon persona();
QIcon nota();
QIcon lector(); // pistola lectora de códigos
QIcon info();
QIcon devolucion();
QIcon inicio();
QIcon cerrar();
// La caja registradora del carrito vacío cuando falta el logo.
QPixmap caja(int lado);

} // namespace IconosVenta
