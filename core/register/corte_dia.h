#pragma once

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QString>

// Una venta del día tal como llega: nombre, monto ("amount_total", 0 si es nulo) y "date_order" sin tocar
// (UTC, "AAAA-MM-DD HH:MM:SS").
struct VentaDia
{
    QString nombre;
    double monto = 0;
    QString fecha;

    // Hora local "HH:MM" de la fecha UTC del servidor; vacía si el texto tiene menos de 16 caracteres.
    QString hora() const;
};

// Lo vendido hoy según las ventas traídas (a lo sumo las 300 más nuevas), la más nueva primero. Las
// devoluciones del día vienen con monto negativo: restan del total y no cuentan como ventas.
struct CorteDia
{
    double total = 0;
    int cantidad = 0;
    QList<VentaDia> ventas;

    // Lee la lista de search_read; lo que no es un objeto se salta.
    static CorteDia desdeOdoo(const QJsonValue& v);
};

// Límites del día local `dia` en UTC como los guarda el servidor: "AAAA-MM-DD HH:MM:SS" para 00:00:00 y
// 23:59:59 de ese día en este equipo.
struct LimitesDia
{
    QString desde;
    QString hasta;
};
LimitesDia limitesDiaUtc(const QDate& dia);
