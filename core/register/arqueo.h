#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Ventas de un cajero en el arqueo del día.
struct ArqueoCajero
{
    QString nombre;
    double efectivo = 0;
    double total = 0;
    int cantidad = 0;

    static ArqueoCajero desde(const QJsonObject& m);
    // "Efectivo RD$1,234.00  ·  3 ventas"
    QString linea() const;
};

// Resumen del efectivo de hoy ("arqueo_dia").
struct Arqueo
{
    double efectivo = 0;
    double noEfectivo = 0;
    double fondo = 0;
    double efectivoEsperado = 0;
    double total = 0;
    int cantidad = 0;
    bool sesionAbierta = false;
    QList<ArqueoCajero> porCajero;

    static Arqueo desde(const QJsonObject& m);
};

// Lo contado frente a lo esperado.
struct Cuadre
{
    enum class Resultado
    {
        Cuadrada,
        Sobrante,
        Faltante
    };
    Resultado resultado = Resultado::Cuadrada;
    double diferencia = 0; // contado − esperado

    static Cuadre de(double contado, double esperado);
    // "Caja cuadrada", "Sobrante" o "Faltante".
    QString palabra() const;
    // Valor absoluto de la diferencia en pesos.
    QString monto() const;
};

// Montos tecleados: sin espacios a los lados y sin comas; vacío o ilegible es ninguno.
std::optional<double> leerMonto(const QString& texto);
// Pesos enteros para prellenar un conteo ("1235" para 1234.56).
QString pesosEnteros(double monto);
