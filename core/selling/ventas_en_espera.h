#pragma once

#include "core/selling/carrito.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Lo que acompaña al carrito de una venta: la nota y el cliente elegido.
struct DatosVenta
{
    std::optional<QString> nota; // ausente en lugar de vacía
    std::optional<int> partnerId;
    std::optional<QString> partnerNombre;

    void limpiar() { *this = {}; }
    bool operator==(const DatosVenta&) const = default;
};

// Una venta apartada: copias de los tres mapas, nota, cliente, y piezas y total del momento.
struct VentaEnEspera
{
    MapaCarrito items;
    MapaCarrito descuentos;
    MapaCarrito precios;
    DatosVenta datos;
    double piezas = 0;
    double total = 0;

    // "3 artículos · RD$150.00"
    QString titulo() const;
    // El nombre del cliente o "Sin cliente".
    QString cliente() const;
};

// Ventas en espera de la pantalla de venta, en el orden en que se apartaron. Solo en memoria.
class VentasEnEspera : public QObject
{
    Q_OBJECT
public:
    explicit VentasEnEspera(QObject* parent = nullptr) : QObject(parent) {}

    const QList<VentaEnEspera>& enEspera() const { return _lista; }
    qsizetype cantidad() const { return _lista.size(); }
    bool vacia() const { return _lista.isEmpty(); }

    // Aparta el carrito con su nota y cliente, y los deja vacíos (también la selección).
    // Un carrito vacío no se aparta: da false.
    bool retener(Carrito& carrito, DatosVenta& datos);
    // Trae la venta `i`: el carrito actual, si tiene algo, se aparta antes al final de la lista.
    // La última línea queda seleccionada. Da false si `i` no existe.
    bool recuperar(qsizetype i, Carrito& carrito, DatosVenta& datos);
    // La descarta sin traerla.
    void descartar(qsizetype i);

Q_SIGNALS:
    void cambio();

private:
    QList<VentaEnEspera> _lista;
};
