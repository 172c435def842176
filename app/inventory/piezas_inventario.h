#pragma once

#include <QColor>

enum class Icono;
class QLabel;
class QLayout;
class QPixmap;
class QVBoxLayout;
class QWidget;

namespace PiezasInventario {

// Icono sobre un cuadrado redondeado del mismo color, pálido.
QPixmap baldosa(Icono icono, const QColor& color, int lado);
// Columna centrada de ancho cómodo dentro de una lista que ocupa toda la pantalla.
QVBoxLayout* columna(QVBoxLayout* cuerpo);
// Quita y borra las filas de una lista que se vuelve a cargar (ocultas ya, aunque se borren luego).
void vaciar(QLayout* filas);
// Estado de la lista entera (vacía o con falla): icono grande, título y texto, centrados.
QWidget* estado(QWidget* padre, QLabel** icono, QLabel** titulo, QLabel** texto);

} // namespace PiezasInventario
