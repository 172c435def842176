#pragma once

#include <QString>

class QBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace Formulario {

// Etiqueta sobre un campo de texto; la pista va dentro del campo. Da el campo.
QLineEdit* campo(QBoxLayout* caja, const QString& etiqueta, const QString& pista, const QString& nombreObjeto);

// Columna centrada de ancho máximo dentro de un área con desplazamiento; da la caja de la columna.
QVBoxLayout* columnaCentrada(QWidget* pantalla, int anchoMaximo, QScrollArea** area = nullptr);

} // namespace Formulario
