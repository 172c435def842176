#pragma once

#include "core/register/estado_caja.h"

#include <QWidget>

// Caja abierta desde otro día: bloquea la venta hasta cerrarla con su corte.
class CaraCajaVencida : public QWidget
{
    Q_OBJECT
public:
    explicit CaraCajaVencida(const EstadoCaja& estado, QWidget* parent = nullptr);

Q_SIGNALS:
    void cerrarPedido();
    void actualizarPedido();
};
