#pragma once

#include <QIcon>
#include <QPixmap>

// Iconos dibujados con los colores del tema: no dependen de que la fuente tenga el símbolo.
namespace Iconos {

// Círculo rojo con "!" para los avisos de error.
QPixmap error(int lado);
// Chevrón hacia la izquierda o la derecha; gris cuando el botón está desactivado.
QIcon flecha(bool izquierda);
// Tecla de borrar (flecha con una ×).
QIcon borrar();
// Marca de aceptar.
QIcon aceptar();

} // namespace Iconos
