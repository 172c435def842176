#pragma once

#include "app/shell/pantalla.h"

class FilaFuncion;
class QStackedWidget;

// "Modo kiosco": caja fija a pantalla completa; el cambio vale desde el próximo arranque.
class PantallaKiosco : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaKiosco(QWidget* parent = nullptr);

private:
    FilaFuncion* _fila;
};
