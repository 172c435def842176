#pragma once

// Piezas de las pruebas de las hojas de productos: registros como los manda el servidor, las filas a la
// vista y la espera a que lleguen las respuestas lentas.

#include "app/selling/fila_lista.h"
#include "core/server/odoo.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/tarea.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace ProductosPrueba {

inline const QString kProducto = QStringLiteral("product.product");
inline const QString kPlantilla = QStringLiteral("product.template");
inline const QString kBuscar = QStringLiteral("search_read");

// Registro de product.product como lo da una búsqueda.
inline QJsonObject producto(int id, const QString& nombre, double precio = 50,
                            const QJsonValue& codigo = false, double existencia = 3)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("display_name"), nombre},
                       {QStringLiteral("default_code"), codigo},
                       {QStringLiteral("lst_price"), precio},
                       {QStringLiteral("qty_available"), existencia},
                       {QStringLiteral("uom_id"), QJsonArray{1, QStringLiteral("Unidades")}},
                       {QStringLiteral("image_128"), false}};
}

// Las filas a la vista, de arriba abajo.
inline QList<FilaLista*> filas(QWidget* w)
{
    QList<FilaLista*> r;
    for (FilaLista* f : w->findChildren<FilaLista*>())
        if (!f->isHidden()) r.append(f);
    std::sort(r.begin(), r.end(), [](FilaLista* a, FilaLista* b) { return a->y() < b->y(); });
    return r;
}

inline QStringList titulos(QWidget* w)
{
    QStringList t;
    for (FilaLista* f : filas(w))
        t << f->titulo();
    return t;
}

// Pide al servidor falso, por otra llamada, algo que tarda `ms`: cuando vuelve, las respuestas
// programadas antes con menos demora ya llegaron.
inline void esperarRespuestasHasta(ServidorFalso& falso, const OdooPtr& odoo, int ms)
{
    falso.programar(QStringLiteral("tarin.sonda"), QStringLiteral("esperar"),
                    ServidorFalso::Respuesta::resultado(true).conDemora(ms));
    auto sonda =
        arrancar(odoo->_call(QStringLiteral("tarin.sonda"), QStringLiteral("esperar"), QJsonArray{}));
    QTRY_VERIFY_WITH_TIMEOUT(sonda->listo, 15000);
}

} // namespace ProductosPrueba
