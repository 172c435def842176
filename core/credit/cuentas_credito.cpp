/*
 * Helpers shared by the credit screens: a stable sort by days overdue, a day-count label, digit
 * filtering, and a chat number that puts 1 before ten-digit phones.
 */
#include "core/credit/cuentas_credito.h"

#include <algorithm>

namespace CuentasCredito {

void ordenar(QList<CreditoInfo>& cuentas)
{
    std::stable_sort(cuentas.begin(), cuentas.end(), [](const CreditoInfo& a, const CreditoInfo& b) {
        return a.diasVencido > b.diasVencido;
    });
}

QString dias(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" día") : QStringLiteral(" días"));
}

QString soloDigitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

QString numeroChat(const QString& telefono)
{
    const QString d = soloDigitos(telefono);
    // Example: "(555) 123-4567" filters to 5551234567, which has ten digits, so the result is
    // 15551234567. Any other length is returned unchanged.
    return d.size() == 10 ? QLatin1Char('1') + d : d;
}

} // namespace CuentasCredito
