#pragma once

#include "tests/support/servidor_tienda.h"

#include <QCoroTask>
#include <QStringList>

// Carga concurrente sobre tarin-tienda: varias cajas, cada una con su cajero y su caja abierta, cobran a
// la vez ventas con e-CF a través de un proxy que pierde ventas al azar; cada venta perdida se vuelve a
// mandar con su uuid, como lo hace la cola. Después se comprueba en el servidor, exactamente, que cada
// venta está una vez, las existencias, la numeración e-CF por tipo y los totales de cada caja.
struct OpcionesCarga
{
    int clientes = 4;
    int ventasPorCliente = 40;
    quint32 semilla = 1;
    double cortesAntes = 0.1;   // la venta no llega
    double cortesDespues = 0.1; // la venta se asienta y la respuesta se pierde
};

struct ResultadoCarga
{
    int ventas = 0;
    int reenvios = 0;
    int cortesAntes = 0, cortesDespues = 0;
    double segundos = 0; // sólo el cobro concurrente
    // Cada comprobación que no cuadró, en palabras; vacía si todo cuadra.
    QStringList fallas;
};

// La tienda "demo" ya creada (con su clave de administrador) y el servidor en marcha.
QCoro::Task<ResultadoCarga> correrCarga(ServidorTienda& tienda, QString claveAdmin, OpcionesCarga opciones);
