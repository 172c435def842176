#pragma once

#include "core/accounting/movimiento.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Lo que se escribió en el diálogo de abono, tal cual: el monto sin leer todavía y el método.
struct PedidoAbono
{
    QString monto;
    QString metodo;
};

// Diálogo "Abonar a …" de una cuenta por pagar: el monto viene con el saldo en pesos enteros, "La mitad"
// y "Saldar todo" lo llenan, y el método se elige entre los cuatro de siempre. Nada si se cancela.
QCoro::Task<std::optional<PedidoAbono>> pedirAbono(QWidget* anfitrion, Movimiento m);
