#pragma once

#include <QString>

class BarraMes;
class ListaRefrescable;
class QBoxLayout;
class QLabel;
class Tarjeta;
class QVBoxLayout;
class QWidget;

// Piezas de las pantallas de un mes con lista (corte del mes, gastos y cuentas por pagar, dinero).
namespace PiezasMes {

// Franja con la barra de mes, sin meses futuros, añadida a `caja`; da la barra.
BarraMes* franjaMes(QBoxLayout* caja, QWidget* padre);
// Columna centrada dentro de la lista, con márgenes y el estiramiento al pie; da la caja de la columna.
QVBoxLayout* columnaDeLista(ListaRefrescable* lista);
// Tarjeta sin márgenes para las filas de la lista, añadida a `col`; sus filas van en su cuerpo().
Tarjeta* tarjetaDeFilas(QVBoxLayout* col, const QString& nombre);
// Cifra del mes en su tarjeta (rótulo arriba, monto en pesos abajo), añadida a `fila`; da la etiqueta del monto.
QLabel* cifra(QBoxLayout* fila, const QString& rotulo, const QString& nombre, QWidget* padre);

} // namespace PiezasMes
