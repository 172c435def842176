#pragma once

#include "core/selling/contenido_carrito.h"

#include <QList>
#include <QObject>

#include <optional>

// El carrito de la pantalla de venta, sin pantalla: líneas en orden de entrada, la línea seleccionada
// (sobre la que actúa el teclado) y los productos vistos. La pantalla solo lo dibuja.
class Carrito : public QObject
{
    Q_OBJECT
public:
    // Una línea tal como está, con su lugar; sirve para devolverla a ese estado.
    struct Linea
    {
        int id = 0;
        double cantidad = 0;
        std::optional<double> descuento;
        std::optional<double> precio;
        qsizetype posicion = 0;
    };

    explicit Carrito(QObject* parent = nullptr);

    const MapaCarrito& items() const { return _c.items; }
    const MapaCarrito& descuentos() const { return _c.descuentos; }
    const MapaCarrito& precios() const { return _c.precios; }
    const QHash<int, Articulo>& conocidos() const { return _c.conocidos; }
    std::optional<int> seleccionado() const { return _seleccionado; }
    // Copias independientes de todo (para el cobro o para retener la venta).
    ContenidoCarrito contenido() const { return _c; }

    bool vacio() const { return _c.items.vacio(); }
    bool contiene(int id) const { return _c.items.contiene(id); }
    std::optional<Linea> linea(int id) const;

    double precioBase(int id) const { return _c.precioBase(id); }
    double importe(int id) const { return _c.importe(id); }
    double total() const { return _c.total(); }
    double itbis() const { return _c.itbis(); }
    double piezas() const { return _c.piezas(); }

    // Productos vistos (grilla, escaneos); nunca se olvidan.
    void conocer(const Articulo& a);
    void conocer(const QList<Articulo>& lista);

    // Suma uno (un producto nuevo entra al final con 1) y lo selecciona.
    void agregar(int id);
    void agregar(const Articulo& a);
    // Cantidad + paso; si no queda por encima de 0 la línea sale. Solo líneas del carrito.
    void cambiar(int id, double paso);
    void quitarUno(int id) { cambiar(id, -1); }
    // La línea sale con su descuento y su precio; si era la seleccionada, pasa a la última.
    void sacar(int id);
    void seleccionar(int id);
    void vaciar();

    // Fijan el valor de una línea que está en el carrito; fuera de rango quitan la entrada
    // (cantidad ≤ 0 saca la línea; descuento ≤ 0 o precio ≤ 0 vuelven a lo normal).
    void fijarCantidad(int id, double cantidad);
    void fijarDescuento(int id, double porcentaje); // se topa en 100
    void fijarPrecio(int id, double precio);

    // Descuento a toda la venta: de 0 a 100, para las líneas de este momento (0 quita los descuentos).
    void aplicarDescuentoGlobal(double porcentaje);
    // Pone otras líneas (venta recuperada); los productos vistos se quedan; la última queda seleccionada.
    void reemplazar(const MapaCarrito& items, const MapaCarrito& descuentos, const MapaCarrito& precios);
    // Devuelve una línea al estado guardado; si había salido, vuelve a su lugar y a la selección.
    void reponer(const Linea& l);

Q_SIGNALS:
    void cambio();
    // Otra línea seleccionada, o un producto agregado: lo tecleado para la línea anterior ya no vale.
    void seleccionNueva();

private:
    void _seleccionarUltima();
    void _fijarEnOrden(MapaCarrito& mapa, int id, double v) const;

    ContenidoCarrito _c;
    std::optional<int> _seleccionado;
};
