#pragma once

#include <QFrame>

class Carrito;
class ListaRenglones;
class PanelTecladoVenta;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TecladoVenta;
class VentasEnEspera;
struct DatosVenta;

// Carrito lateral de la forma ancha (`_carritoLateral`), de 460 de ancho: cabecera con ventas en
// espera, "Retener" y "Vaciar"; fichas de cliente y nota; líneas o el carrito vacío; total con su
// ITBIS; tres filas de acciones; y el teclado. Las acciones y el teclado quedan a su alto mínimo y
// el resto es de las líneas; en una pantalla ancha y baja pasan a una segunda columna a la derecha
// (`fijarDosColumnas`) para que las líneas tengan todo el alto. Solo dibuja: lo que se toca sale por
// señales o va directo al carrito y al teclado.
class CarritoLateral : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAncho = 460;
    // Ancho de la columna de acciones y teclado cuando van aparte
    static constexpr int kAnchoHerramientas = 400;

    CarritoLateral(Carrito& carrito, TecladoVenta& teclado, QWidget* parent = nullptr);

    void refrescar(const VentasEnEspera& espera, const DatosVenta& datos);
    PanelTecladoVenta* teclado() const { return _teclado; }
    void fijarDosColumnas(bool dos);
    bool dosColumnas() const { return _dosColumnas; }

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
    QWidget* _filaAcciones;
    QVBoxLayout* _columna;
    QWidget* _herramientas;
    bool _dosColumnas = false;
};
