#pragma once

#include <QHash>
#include <QWidget>

class Carrito;
class QPushButton;
class TecladoVenta;

// Teclado de la forma ancha: "Cliente" y "Cobrar"; los dígitos 1–9, +/- 0 .; los modos "Cant.",
// "Desc %", "Precio" y "⌫". Las teclas van a `TecladoVenta`; ninguna toma el foco, así el lector
// sigue escribiendo en la pantalla de venta.
class PanelTecladoVenta : public QWidget
{
    Q_OBJECT
public:
    PanelTecladoVenta(Carrito& carrito, TecladoVenta& teclado, QWidget* parent = nullptr);

    // Teclas activas según haya línea elegida, modo marcado, "Cobrar" según las piezas.
    void refrescar();
    QPushButton* tecla(const QString& texto) const { return _teclas.value(texto); }

Q_SIGNALS:
    void cliente();
    void cobrar();

private:
    QPushButton* _boton(const QString& texto, const QString& nombre, const QString& tipo);

    Carrito& _carrito;
    TecladoVenta& _teclado;
    QHash<QString, QPushButton*> _teclas;
    QPushButton* _cliente;
    QPushButton* _cobrar;
    QPushButton* _modos[3];
};
