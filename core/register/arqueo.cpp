/*
 * Reads the day's cash summary from JSON into Arqueo and one ArqueoCajero per cashier, through the
 * LecturaCaja readers, so missing or mistyped fields become 0, false or empty. Cuadre compares a
 * counted amount with the expected one and classifies the difference with a one-cent tolerance;
 * palabra and monto then render the verdict and its absolute size. leerMonto and pesosEnteros
 * convert between typed text and numbers for the count fields.
 */
#include "core/register/arqueo.h"

#include "core/register/estado_caja.h"
#include "core/shell/tarin.h"

#include <QJsonArray>

#include <cmath>

using namespace LecturaCaja;

ArqueoCajero ArqueoCajero::desde(const QJsonObject& m)
{
    ArqueoCajero c;
    c.nombre = texto(m, QStringLiteral("nombre"));
    c.efectivo = numero(m, QStringLiteral("efectivo"));
    c.total = numero(m, QStringLiteral("total"));
    c.cantidad = entero(m, QStringLiteral("cantidad"));
    return c;
}

QString ArqueoCajero::linea() const
{
    // Singular only for exactly one: 1 gives "1 venta", while 0 or 2 give "ventas".
    return QStringLiteral("Efectivo ") + Tarin::pesos(efectivo) + QStringLiteral("  ·  ") +
           QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

Arqueo Arqueo::desde(const QJsonObject& m)
{
    Arqueo a;
    a.efectivo = numero(m, QStringLiteral("efectivo"));
    a.noEfectivo = numero(m, QStringLiteral("no_efectivo"));
    a.fondo = numero(m, QStringLiteral("fondo"));
    a.efectivoEsperado = numero(m, QStringLiteral("efectivo_esperado"));
    a.total = numero(m, QStringLiteral("total"));
    a.cantidad = entero(m, QStringLiteral("cantidad"));
    a.sesionAbierta = si(m, QStringLiteral("sesion_abierta"));
    const QJsonArray lista = m.value(QStringLiteral("por_cajero")).toArray();
    // Non-object entries in por_cajero are skipped, and a missing or non-array key leaves the list
    // empty.
    for (const QJsonValue& v : lista)
        if (v.isObject()) a.porCajero.append(ArqueoCajero::desde(v.toObject()));
    return a;
}

Cuadre Cuadre::de(double contado, double esperado)
{
    Cuadre c;
    c.diferencia = contado - esperado;
    // Holgura para el error binario de la resta: 999.99 − 1000 da −0.00999999999999…, que en
    // decimal es un centavo justo y no cuadra.
    constexpr double kCentavo = 0.01 - 1e-7;
    // Counted 1000.004 against 1000 is Cuadrada; 1000.02 is Sobrante and 999.98 is Faltante.
    if (std::fabs(c.diferencia) < kCentavo)
        c.resultado = Resultado::Cuadrada;
    else
        c.resultado = c.diferencia > 0 ? Resultado::Sobrante : Resultado::Faltante;
    return c;
}

QString Cuadre::palabra() const
{
    switch (resultado) {
    case Resultado::Cuadrada:
        return QStringLiteral("Caja cuadrada");
    case Resultado::Sobrante:
        return QStringLiteral("Sobrante");
    case Resultado::Faltante:
        return QStringLiteral("Faltante");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QString Cuadre::monto() const
{
    return Tarin::pesos(std::fabs(diferencia));
}

std::optional<double> leerMonto(const QString& texto)
{
    // Trims, drops every comma, then trims again, so " 1,234.50 " reads as 1234.5; empty text,
    // unparsable text or a non-finite result gives nullopt.
    QString t = texto.trimmed();
    t.remove(u',');
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString pesosEnteros(double monto)
{
    // NaN or infinity prints "0"; otherwise llround rounds half away from zero, so 2.5 gives "3"
    // and -2.5 gives "-3".
    if (!std::isfinite(monto)) return QStringLiteral("0");
    return QString::number(std::llround(monto));
}
