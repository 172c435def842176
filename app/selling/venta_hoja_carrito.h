#pragma once

#include <QCoroTask>
#include <QPushButton>

class Carrito;
class QLabel;

// Barra inferior de la forma estrecha: piezas y "Cobrar  RD$…"; tocarla abre la hoja del carrito.
class BarraCarritoEstrecha : public QPushButton
{
    Q_OBJECT
public:
    explicit BarraCarritoEstrecha(QWidget* parent = nullptr);
    // Se ve solo con piezas distintas de 0.
    void refrescar(const Carrito& carrito, bool forma);

private:
    QLabel* _piezas;
    QLabel* _cobrar;
};

// "3 artículos" / "1 artículo"
QString textoPiezas(double piezas);

// Hoja del carrito (forma estrecha): "Vaciar", el total, líneas con − y +, y "Cobrar RD$…".
// Da true cuando se tocó "Cobrar"; se cierra sola cuando el carrito queda vacío.
QCoro::Task<bool> abrirHojaCarrito(QWidget* anfitrion, Carrito& carrito);
