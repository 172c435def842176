#pragma once

#include "app/shell/pantalla.h"
#include "core/selling/articulo.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

class Cargando;
class ListaRefrescable;
class QLabel;
class QToolButton;
class QVBoxLayout;

// "Se está acabando": los productos con poca existencia, para copiar la lista de pedido al suplidor.
class PantallaBajoStock : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaBajoStock(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas > 0; }
    const QList<Articulo>& productos() const { return _productos; }

    // "quedan 2" / "agotado": la cantidad sin decimales; 0 o menos es agotado.
    static QString cantidadSinDecimales(double cantidad);
    // Encabezado: "{n} productos por pedir", y " · {k} sin nada en tienda" si alguno está en 0 o menos.
    static QString encabezado(const QList<Articulo>& productos);
    // Lo que se copia: "Pedido:\n" y un renglón por producto en el orden de la lista.
    static QString textoPedido(const QList<Articulo>& productos);

    QCoro::Task<> _cargar();
    void _copiarPedido();

private:
    void _mostrar(const QString& error);
    QWidget* _fila(const Articulo& a);

    OdooPtr _odoo;
    QList<Articulo> _productos;
    int _cargas = 0;

    QToolButton* _copiar;
    ListaRefrescable* _lista;
    Cargando* _giro;
    QLabel* _mensaje;
    QLabel* _encabezado;
    QVBoxLayout* _filas;
};
