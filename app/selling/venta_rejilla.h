#pragma once

#include "core/selling/articulo.h"

#include <QList>
#include <QStackedWidget>

class Carrito;
class Cargando;
class QLabel;
class QScrollArea;
class TarjetaProducto;

// Grilla de productos: baldosas de a lo sumo 104 × 158 (ancha) o 180 × 196 (estrecha), o bien el
// indicador de carga, el error en rojo o "No se encontró ese artículo". Reutiliza las baldosas
// entre cargas y solo cambia las cantidades cuando cambia el carrito.
class RejillaProductos : public QStackedWidget
{
    Q_OBJECT
public:
    explicit RejillaProductos(QWidget* parent = nullptr);

    void fijarEstrecha(bool estrecha);
    void cargando();
    void error(const QString& texto);
    void mostrar(const QList<Articulo>& productos, const Carrito& carrito);
    void fijarCantidades(const Carrito& carrito);

    TarjetaProducto* tarjeta(int productoId) const;
    QList<TarjetaProducto*> tarjetas() const { return _enUso; }
    QString mensaje() const;

Q_SIGNALS:
    void agregar(const Articulo& a);
    void quitar(const Articulo& a);
    void info(const Articulo& a);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _colocar();
    void _mensaje(const QString& texto, bool esError);

    bool _estrecha = false;
    QScrollArea* _area;
    QWidget* _contenedor;
    QWidget* _paginaMensaje;
    Cargando* _giro;
    QLabel* _texto;
    QList<TarjetaProducto*> _enUso;
    QList<TarjetaProducto*> _libres;
};
