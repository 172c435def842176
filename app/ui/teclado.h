#pragma once

class QKeyEvent;
class QWidget;

// Uso con el teclado solo: muchas cajas tienen teclado y lector y ningún ratón.
namespace Teclado {

// Enter sobre un botón enfocado dentro de `raiz` lo pulsa, como Espacio. true si lo pulsó.
bool pulsarEnfocado(QWidget* raiz, const QKeyEvent* e);

// Enter pulsa este botón cuando tiene el foco, aunque la pantalla use Enter para otra cosa.
void activarConEnter(QWidget* boton);

// Las flechas arriba y abajo llevan el foco al hermano anterior o siguiente con el mismo "rol"
// (filas de una lista o tarjetas); si es un botón, Enter lo pulsa. Se instala en cada elemento.
void recorrerConFlechas(QWidget* elemento);

// El primer o último widget de `raiz` que toma el foco con Tab, en orden de Tab; nulo si no hay.
QWidget* primeroEnfocable(QWidget* raiz, bool ultimo = false);

// Tab y Mayús+Tab dentro de `raiz` sin salir de ella (diálogos y hojas encima de una pantalla).
bool moverDentro(QWidget* raiz, bool adelante);

} // namespace Teclado
