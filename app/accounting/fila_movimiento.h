#pragma once

#include "core/accounting/movimiento.h"

#include <QPushButton>

// Renglón tocable de un gasto o una cuenta por pagar: título y suplidor con fecha a la izquierda; a la
// derecha lo que se debe (o el monto) y su estado. Lo vencido va en rojo, lo pendiente en naranja.
class FilaMovimiento : public QPushButton
{
    Q_OBJECT
public:
    FilaMovimiento(const Movimiento& m, QWidget* parent = nullptr);

    const Movimiento& movimiento() const { return _m; }
    // "vencida", "pendiente" o vacío (saldado): el tono del monto.
    static QString tono(const Movimiento& m);

private:
    Movimiento _m;
};
