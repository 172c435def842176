#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// Estados financieros del mes tal como los calcula el servidor desde su contabilidad: aquí solo se
// leen, ninguna cifra se recalcula. Un monto ausente o que no es un número cuenta como 0; una lista o
// un estado que no llega con su forma cuenta como vacío.

// Una línea de un estado: la cuenta y su monto.
struct LineaCuenta
{
    QString cuenta;
    double monto = 0;
};

struct EstadoResultados
{
    double utilidadNeta = 0;
    double totalIngresos = 0;
    double totalCosto = 0;
    double utilidadBruta = 0;
    double totalGastos = 0;
    QList<LineaCuenta> ingresos;
    QList<LineaCuenta> costoVentas;
    QList<LineaCuenta> gastos;
};

struct BalanceGeneral
{
    double totalActivo = 0;
    double totalPasivo = 0;
    double totalPatrimonio = 0;
    double totalPasivoPatrimonio = 0;
    double descuadre = 0;
    // Solo un true del servidor.
    bool cuadra = false;
    QList<LineaCuenta> activosCorrientes;
    QList<LineaCuenta> activosNoCorrientes;
    QList<LineaCuenta> pasivosCorrientes;
    QList<LineaCuenta> pasivosNoCorrientes;
    QList<LineaCuenta> patrimonio;
};

struct FlujoEfectivo
{
    double saldoInicial = 0;
    double entradas = 0;
    double salidas = 0;
    double neto = 0;
    double saldoFinal = 0;
};

struct EstadosFinancieros
{
    EstadoResultados resultados;
    BalanceGeneral balance;
    FlujoEfectivo flujo;
    int cajasAbiertas = 0;

    static EstadosFinancieros desde(const QJsonValue& v);
};
