#pragma once

#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QWidget>

// El paso "hecho" de la entrada de mercancía: resumen, categoría, código y vencimiento de cada producto.
class PasoHecho : public QWidget
{
    Q_OBJECT
public:
    PasoHecho(OdooPtr odoo, ResultadoEntrada resultado, QList<CategoriaOpcion> categorias, double totalAplicado,
              QString modoAplicado, QString giro, QWidget* parent = nullptr);

    const QList<ItemEntrada>& items() const { return _items; }

Q_SIGNALS:
    // "Listo": la pantalla se cierra.
    void listo();

private:
    OdooPtr _odoo;
    ResultadoEntrada _resultado;
    QList<CategoriaOpcion> _categorias;
    QList<ItemEntrada> _items;
};
