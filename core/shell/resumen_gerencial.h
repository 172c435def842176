#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// Un día de la serie de la semana: su fecha como la manda el servidor (AAAA-MM-DD) y lo vendido.
struct PuntoDia
{
    QString dia;
    double total = 0;

    // Letra del día de la semana ("L" … "D"); si la fecha no se lee, el día del mes (caracteres 9 y
    // 10) o, en un texto más corto, el texto entero.
    QString etiqueta() const;
};

// Un renglón de las listas de lo más vendido: el producto y su valor (dinero o unidades).
struct TopProducto
{
    QString producto;
    double valor = 0;
};

// Resumen del negocio que calcula el servidor en una sola llamada. La lectura no falla nunca: lo que
// falta cuenta como 0 o como lista vacía.
struct ResumenGerencial
{
    double totalHoy = 0;
    int ventasHoy = 0;
    double gananciaHoy = 0;
    double totalSemana = 0;
    double totalMes = 0;
    QList<PuntoDia> serie7d;
    QList<TopProducto> topVenta;
    QList<TopProducto> topSalida;
    int bajoInventario = 0;

    static ResumenGerencial desdeOdoo(const QJsonValue& resultado);
};
