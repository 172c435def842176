#pragma once

#include <QJsonObject>
#include <QString>

// Un aviso pendiente que calcula el servidor (crédito vencido, poco inventario…).
struct Alerta
{
    QString tipo;
    QString severidad = QStringLiteral("info");
    QString titulo;
    QString detalle;
    int cantidad = 0;
    double monto = 0;

    static Alerta desde(const QJsonObject& o);
};
