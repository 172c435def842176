#pragma once

#include "core/inventory/propuesta_entrada.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

// La fila de un producto en el último paso de la entrada: nombre, botón de escanear (marcado cuando el
// código quedó pegado), el código, la categoría y, en farmacias, el vencimiento. Solo muestra: lo que
// hace cada toque lo decide el paso.
class _CorreccionCategoria : public QFrame
{
    Q_OBJECT
public:
    explicit _CorreccionCategoria(bool conVencimiento, QWidget* parent = nullptr);

    void mostrar(const ItemEntrada& item);
    // Mientras se guarda una categoría no se elige otra: un fallo vuelve a la de antes sin pisar otra.
    void fijarGuardando(bool guardando);

Q_SIGNALS:
    void escanear();
    void elegirCategoria();
    void elegirVencimiento();

private:
    QLabel* _nombre;
    QToolButton* _escanear;
    QLabel* _codigo;
    QPushButton* _categoria;
    QPushButton* _vence = nullptr;
};
