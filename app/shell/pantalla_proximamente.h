#pragma once

#include "app/shell/pantalla.h"

// Pantalla que aún no existe: muestra su título y vuelve atrás.
class PantallaProximamente : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaProximamente(const QString& titulo, bool conBarra = true, QWidget* parent = nullptr);
};
