#pragma once

#include "app/shell/pantalla.h"

// Primera pantalla mientras no hay pantalla de entrada: solo la marca.
class PantallaBienvenida : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaBienvenida(QWidget* parent = nullptr);
};
