#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// Un movimiento de dinero del mes: positivo entra a la tienda, negativo sale.
struct MovimientoDinero
{
    double monto = 0;
    bool conciliado = false;
    QString fecha; // como la escribe el servidor
    QString descripcion;
    QString cuenta; // nombre de la cuenta

    static MovimientoDinero desde(const QJsonValue& v);

    bool entra() const { return monto >= 0; }
    // Día/mes de "AAAA-MM-DD…"; un texto más corto queda igual.
    QString fechaCorta() const;
    // Fecha, cuenta y estado de conciliación, los que no están vacíos, separados por "  ·  ".
    QString detalle() const;
};

// Los movimientos de dinero del mes y su resumen.
struct DineroMes
{
    QList<MovimientoDinero> filas;
    double entradas = 0;
    double salidas = 0;
    double neto = 0;

    // Lo que no es un objeto cuenta como vacío.
    static DineroMes desde(const QJsonValue& v);
};
