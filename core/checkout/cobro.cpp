/*
 * Implements the checkout rules that need no screen: the label and server value of each payment
 * method, reading the typed amount received, change and shortfall, suggested cash amounts, keypad
 * editing of the received field, and the checks run before a sale is sent. Change and shortfall
 * are both compared in whole cents through one rounding helper, so a total with fractions of a
 * cent is settled by the amount shown. The keypad path reuses leerRecibido and dosDecimales, so
 * quick-add keys accept the same text that the received field parses.
 */
#include "core/checkout/cobro.h"

#include "core/platform/imagen.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Cobro {

QString etiqueta(Metodo m)
{
    switch (m) {
    case Metodo::efectivo: return QStringLiteral("Efectivo");
    case Metodo::tarjeta: return QStringLiteral("Tarjeta");
    case Metodo::transferencia: return QStringLiteral("Transferencia");
    case Metodo::credito: return QStringLiteral("A crédito");
    }
    return {};
}

QString valor(Metodo m)
{
    // Only credit differs from its label. Every other method sends its label text.
    return m == Metodo::credito ? QStringLiteral("credito") : etiqueta(m);
}

QString etiquetaPago(Metodo m, const QString& cliente, int plazoDias)
{
    if (m != Metodo::credito) return etiqueta(m);
    return QStringLiteral("A crédito · ") + cliente.trimmed() + QStringLiteral(" (") + QString::number(plazoDias) +
           QStringLiteral("d)");
}

double leerRecibido(const QString& texto)
{
    QString t = texto;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // For example, "1,250.50" becomes "1250.50" and reads as 1250.5. Unreadable text, infinity or
    // NaN give 0.
    return ok && std::isfinite(v) ? v : 0;
}

namespace {
// qRound64 rounds halves away from zero. For example, 28.3305 × 100 = 2833.05, which gives 2833
// cents.
qint64 centavos(double v) { return qRound64(v * 100); }
} // namespace

std::optional<double> vuelto(Metodo m, double recibido, double total)
{
    if (m != Metodo::efectivo || recibido <= 0) return std::nullopt;
    // For example, 30 received on a total of 28.3305 gives 3000 − 2833 = 167 cents, returned as
    // 1.67.
    const qint64 diferencia = centavos(recibido) - centavos(total);
    if (diferencia < 0) return std::nullopt;
    return diferencia / 100.0;
}

double falta(double recibido, double total)
{
    const qint64 diferencia = centavos(total) - centavos(recibido);
    return diferencia > 0 ? diferencia / 100.0 : 0.0;
}

QList<double> sugerenciasEfectivo(double total)
{
    std::set<double> montos;
    for (double b : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0})
        if (total <= b) montos.insert(b);
    // Adds the total rounded up to the next hundred. For example, a total of 345 yields 400, and
    // the set then orders 400, 500, 1000 and 2000.
    montos.insert(std::ceil(total / 100) * 100);
    QList<double> r;
    for (double m : montos)
        if (m > total && r.size() < 4) r.append(m);
    return r;
}

QString dosDecimales(double v)
{
    return QString::number(v, 'f', 2);
}

QString teclaRecibido(const QString& texto, const QString& tecla)
{
    if (tecla == QStringLiteral("⌫")) return texto.left(texto.size() - 1);
    // This key clears the field.
    if (tecla == QStringLiteral("+/-")) return {};
    if (tecla == QStringLiteral(".")) {
        if (texto.contains(QLatin1Char('.'))) return texto;
        return texto.isEmpty() ? QStringLiteral("0.") : texto + QLatin1Char('.');
    }
    if (tecla.startsWith(QLatin1Char('+'))) {
        const double suma = leerRecibido(texto) + tecla.mid(1).toDouble();
        // For example, "12.5" with "+10" gives 22.5 and then "22.50", while "12" with "+20" gives
        // "32", without decimals.
        return suma == std::floor(suma) ? QString::number(qint64(suma)) : dosDecimales(suma);
    }
    if (tecla.size() == 1 && tecla.at(0).isDigit()) return texto + tecla;
    return texto;
}

bool whatsappValido(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit()) d.append(c);
    // For example, "809-555-1234" keeps 10 digits and passes, and "1 809 555 1234" keeps 11 digits
    // starting with 1.
    return d.size() == 10 || (d.size() == 11 && d.startsWith(QLatin1Char('1')));
}

std::optional<QString> validar(Metodo m, const QString& nombreCredito, const QString& whatsapp, bool emiteEcf,
                               const QString& tipoEcf, const QString& documento)
{
    if (m == Metodo::credito) {
        if (nombreCredito.trimmed().isEmpty()) return QStringLiteral("Escribe a nombre de quién es el crédito.");
        if (!whatsappValido(whatsapp))
            return QStringLiteral("Pon el WhatsApp del cliente (10 dígitos) para poder recordarle el pago.");
    }
    static const QStringList kPidenDocumento{QStringLiteral("E31"), QStringLiteral("E44"), QStringLiteral("E45")};
    // The document is required only when an e-CF is being issued and its type is one of these
    // three. Other types pass with an empty document.
    if (emiteEcf && kPidenDocumento.contains(tipoEcf) && documento.trimmed().isEmpty())
        return QStringLiteral("El comprobante ") + tipoEcf +
               QStringLiteral(" requiere el RNC/cédula del cliente (búscalo arriba) o cambia a E32 - Consumo.");
    return std::nullopt;
}

std::optional<QByteArray> prepararSoporte(const QByteArray& bytes) { return reducirJpeg(bytes, 1600, 70); }

} // namespace Cobro
