#pragma once

#include <QFrame>

class Carrito;
class ListaRenglones;
class PanelTecladoVenta;
class QLabel;
class QPushButton;
class QStackedWidget;
class TecladoVenta;
class VentasEnEspera;
struct DatosVenta;

// Carrito lateral de la forma ancha (`_carritoLateral`), de 460 de ancho: cabecera con ventas en
// espera, "Retener" y "Vaciar"; fichas de cliente y nota; líneas o el carrito vacío; total con su
// ITBIS; tres filas de acciones; y el teclado. Solo dibuja: lo que se toca sale por señales o va
// directo al carrito y al teclado.
class CarritoLateral : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAncho = 460;

    CarritoLateral(Carrito& carrito, TecladoVenta& teclado, QWidget* parent = nullptr);

    void refrescar(const VentasEnEspera& espera, const DatosVenta& datos);
    PanelTecladoVenta* teclado() const { return _teclado; }

Q_SIGNALS:
    void retener();
    void verEspera();
    void quitarCliente();
    void quitarNota();
    void cliente();
    void cobrar();
    // "devolucion", "nota", "descuento", o una función aún sin uso en la tienda ("listas de precios"…)
    void accion(const QString& clave);

private:
    QWidget* _cabecera();
    QWidget* _fichas();
    QWidget* _vacio();
    QWidget* _totales();
    QWidget* _acciones();

    Carrito& _carrito;
    TecladoVenta& _tecladoVenta;
    QPushButton* _enEspera;
    QPushButton* _retener;
    QPushButton* _vaciar;
    QWidget* _filaFichas;
    QWidget* _fichaCliente;
    QLabel* _textoCliente;
    QWidget* _fichaNota;
    QLabel* _textoNota;
    QStackedWidget* _centro;
    ListaRenglones* _lineas;
    QPushButton* _esperaVacio;
    QLabel* _total;
    QLabel* _itbis;
    PanelTecladoVenta* _teclado;
};
