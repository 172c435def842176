#pragma once

#include <QProgressBar>

// Barra de progreso fina, sin texto; indeterminada cuando no se sabe cuánto falta.
class BarraProgreso : public QProgressBar
{
    Q_OBJECT
public:
    explicit BarraProgreso(QWidget* parent = nullptr);

    void fijarIndeterminada(bool indeterminada);
    bool indeterminada() const { return minimum() == 0 && maximum() == 0; }
};
