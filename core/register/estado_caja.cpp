/*
 * Parses cash-session state leniently: the LecturaCaja readers accept only finite JSON numbers,
 * strings and a literal true, turning anything else into 0, empty or false. EstadoCaja and
 * CajaCajero read from the same flat object. CajaCajero derives its label, colour tone and warning
 * from abierta, deHoy and diasAbierta, and ordenarCajas stable-sorts audit rows by the first two.
 */
#include "core/register/estado_caja.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace LecturaCaja {

double numero(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

int entero(const QJsonObject& m, const QString& clave)
{
    const double n = numero(m, clave);
    // Truncates toward zero and rejects magnitudes of 2e9 or more: 3.9 gives 3, and 3e9 gives 0.
    return std::fabs(n) < 2e9 ? int(n) : 0;
}

bool si(const QJsonObject& m, const QString& clave)
{
    return m.value(clave) == QJsonValue(true);
}

QString texto(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isString() ? v.toString() : QString();
}

} // namespace LecturaCaja

using namespace LecturaCaja;

EstadoCaja EstadoCaja::desde(const QJsonObject& m)
{
    EstadoCaja e;
    e.abierta = si(m, QStringLiteral("abierta"));
    e.sesion = texto(m, QStringLiteral("sesion"));
    e.ventas = entero(m, QStringLiteral("ventas"));
    e.total = numero(m, QStringLiteral("total"));
    e.tarjeta = numero(m, QStringLiteral("tarjeta"));
    e.credito = numero(m, QStringLiteral("credito"));
    e.efectivoEsperado = numero(m, QStringLiteral("efectivo_esperado"));
    e.manejaEfectivo = si(m, QStringLiteral("maneja_efectivo"));
    // Any value other than an explicit false, including a missing key, counts as today.
    e.deHoy = m.value(QStringLiteral("de_hoy")) != QJsonValue(false);
    e.diasAbierta = entero(m, QStringLiteral("dias_abierta"));
    e.fechaApertura = texto(m, QStringLiteral("fecha_apertura"));
    return e;
}

CajaCajero CajaCajero::desde(const QJsonObject& m)
{
    CajaCajero c;
    const QJsonValue id = m.value(QStringLiteral("cajero_id"));
    // A non-numeric cashier id leaves cajeroId empty rather than 0.
    if (id.isDouble()) c.cajeroId = id.toInt();
    c.cajero = texto(m, QStringLiteral("cajero"));
    c.estado = EstadoCaja::desde(m);
    return c;
}

QString CajaCajero::etiqueta() const
{
    if (!estado.abierta) return QStringLiteral("Cerrada");
    if (estado.deHoy) return QStringLiteral("Abierta");
    // Zero or one day both read as "ayer"; 3 gives "Abierta (3 días)".
    if (estado.diasAbierta <= 1) return QStringLiteral("Abierta (ayer)");
    return QStringLiteral("Abierta (%1 días)").arg(estado.diasAbierta);
}

CajaCajero::Tono CajaCajero::tono() const
{
    if (!estado.abierta) return Tono::Gris;
    return estado.deHoy ? Tono::Verde : Tono::Rojo;
}

QString CajaCajero::aviso() const
{
    if (!estado.abierta || estado.deHoy) return {};
    // Under two days only the opening date is shown; from two days on, the warning adds the day
    // count and the advice to close.
    if (estado.diasAbierta < 2) return QStringLiteral("Abierta desde el ") + estado.fechaApertura;
    return QStringLiteral("Lleva %1 días abierta (desde el %2) · conviene cerrarla")
        .arg(estado.diasAbierta)
        .arg(estado.fechaApertura);
}

void ordenarCajas(QList<CajaCajero>& cajas)
{
    std::stable_sort(cajas.begin(), cajas.end(), [](const CajaCajero& a, const CajaCajero& b) {
        // Open rows come first. Within the same open state, rows with deHoy false precede deHoy
        // true, and stable_sort keeps server order among equals.
        if (a.estado.abierta != b.estado.abierta) return a.estado.abierta;
        return !a.estado.deHoy && b.estado.deHoy;
    });
}
