#pragma once

#include <QPixmap>

// Marcas de la venta hecha, dibujadas con los colores del tema (nítidas a cualquier escala).
namespace MarcasCobro {

QPixmap hecho(int lado);       // círculo verde con visto
QPixmap sinConexion(int lado); // nube tachada
QPixmap verificado(int lado);  // sello con visto
QPixmap recibo(int lado);      // hoja de recibo

} // namespace MarcasCobro
