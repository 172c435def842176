#pragma once

#include "core/printing/recibo_escpos.h"
#include "core/selling/mapa_carrito.h"

#include <QJsonValue>
#include <QList>
#include <QString>

// Una línea de una venta reciente.
struct LineaVenta
{
    int productId = 0;
    QString nombre;
    double qty = 0;
    double precio = 0;     // unitario, antes del descuento
    double descuento = 0;  // por ciento

    double netoUnitario() const { return precio * (1 - descuento / 100); }
};

// Una venta reciente que se puede devolver.
struct VentaRef
{
    QString name;
    QString fecha; // como la escribe el servidor
    double total = 0;
    QString cliente;
    QList<LineaVenta> lineas;

    // Lanza ErrorRed si no es un objeto o si sus líneas no lo son.
    static VentaRef desde(const QJsonValue& v);
};

// Lo que se va a devolver de una venta: cantidades por producto (dos líneas del mismo producto comparten
// la suya), en el orden en que se pusieron por primera vez, que es el orden que se manda al servidor.
class Devolucion
{
public:
    Devolucion() = default;
    explicit Devolucion(VentaRef venta) : _venta(std::move(venta)) {}

    const VentaRef& venta() const { return _venta; }
    const MapaCarrito& cantidades() const { return _cantidades; }
    double cantidad(int productoId) const { return _cantidades.valor(productoId); }

    // Lo vendido de ese producto en la venta (todas sus líneas).
    double vendido(int productoId) const;
    bool puedeSumar(int productoId) const { return cantidad(productoId) < vendido(productoId); }
    bool puedeRestar(int productoId) const { return cantidad(productoId) > 0; }
    void sumar(int productoId);
    // A 0 o menos, el producto sale del mapa.
    void restar(int productoId);

    // Piezas (redondeadas) y total a devolver.
    int piezas() const;
    double total() const;
    // Una por línea de la venta con algo que devolver, en el orden de la venta.
    QList<LineaDevuelta> lineasImpresas() const;
    // Lo que vuelve de cada línea de la venta, en su orden.
    QList<double> porLinea() const;

private:
    VentaRef _venta;
    MapaCarrito _cantidades;
};

// Ventas cuyo nombre o cliente contienen el texto (sin distinguir mayúsculas); texto en blanco: todas.
QList<VentaRef> filtrarVentas(const QList<VentaRef>& ventas, const QString& texto);
