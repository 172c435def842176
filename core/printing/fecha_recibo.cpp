#include "core/printing/fecha_recibo.h"

#include "core/platform/reloj.h"

#include <QDateTime>

QString _fechaRecibo(const std::optional<QString>& fecha)
{
    QDateTime cuando;
    if (fecha && fecha->size() >= 16) {
        QString iso = *fecha;
        const qsizetype blanco = iso.indexOf(QLatin1Char(' '));
        if (blanco >= 0) iso[blanco] = QLatin1Char('T');
        cuando = QDateTime::fromString(iso + QLatin1Char('Z'), Qt::ISODate);
    }
    if (!cuando.isValid()) cuando = Reloj::de().ahora();
    return cuando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy  HH:mm"));
}
