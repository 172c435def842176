#pragma once

#include <QJsonValue>
#include <QString>

// Una cuenta de crédito (fiado) abierta, como la manda el servidor. Lo que falta o es nulo cuenta como
// vacío o 0.
struct CreditoInfo
{
    int id = 0;
    QString cliente;
    QString whatsapp;   // como se escribió
    double saldo = 0;
    QString vence;      // como lo formatea el servidor
    int diasVencido = 0; // <0 faltan días, 0 vence hoy, >0 ya venció
    QString mensaje;    // recordatorio escrito por el servidor

    static CreditoInfo desde(const QJsonValue& v);

    // Más de 9 dígitos.
    bool tieneWhatsapp() const;
    // Solo dígitos; 10 llevan un 1 delante, 11 que empiezan con 1 quedan, menos de 11 dan vacío, 11 que no
    // empiezan con 1 y más largos quedan igual.
    QString numeroWa() const;
};
