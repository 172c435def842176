#pragma once

#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class _CorreccionCategoria;

// El paso "hecho" de la entrada de mercancía: resumen, categoría, código y vencimiento de cada producto.
class PasoHecho : public QWidget
{
    Q_OBJECT
public:
    PasoHecho(OdooPtr odoo, ResultadoEntrada resultado, QList<CategoriaOpcion> categorias,
              double totalAplicado, QString modoAplicado, QString giro, QWidget* parent = nullptr);

    const QList<ItemEntrada>& items() const { return _items; }
    // El suplidor de la factura, cuando se sabe: el resumen dice a quién se le pagó o se le debe.
    void fijarSuplidor(const QString& suplidor);
    // Pone un producto tal como está (código, vencimiento ya puestos): el recorrido muestra así el paso a
    // medio hacer.
    void fijarItem(int i, const ItemEntrada& item);

Q_SIGNALS:
    // "Listo": la pantalla se cierra.
    void listo();

private:
    void _resumirDinero();
    QCoro::Task<> _cambiarCategoria(int i);
    QCoro::Task<> _escanearItem(int i);
    QCoro::Task<> _elegirVencimientoItem(int i);

    OdooPtr _odoo;
    ResultadoEntrada _resultado;
    QList<CategoriaOpcion> _categorias;
    QList<ItemEntrada> _items;
    QList<_CorreccionCategoria*> _filas;
    double _total;
    QString _modo;
    QString _suplidor;
    QLabel* _tituloDinero;
    QLabel* _detalleDinero;
    QLabel* _montoDinero;
};
