#include "core/printing/fecha_recibo.h"

#include "core/platform/reloj.h"

std::optional<QDateTime> fechaServidorLocal(const QString& fecha)
{
    QDateTime cuando;
    if (fecha.size() >= 16) {
        QString iso = fecha;
        const qsizetype blanco = iso.indexOf(QLatin1Char(' '));
        if (blanco >= 0) iso[blanco] = QLatin1Char('T');
        cuando = QDateTime::fromString(iso + QLatin1Char('Z'), Qt::ISODate);
    }
    // "0001-01-01 00:00" en UTC ya es el año anterior aquí (y 9999-12-31 el siguiente más al este): fuera
    // de los años de cuatro cifras no sale "dd/MM/aaaa", así que cuenta como ilegible.
    if (cuando.isValid()) {
        const int anio = cuando.toLocalTime().date().year();
        if (anio < 1 || anio > 9999) cuando = QDateTime();
    }
    if (!cuando.isValid()) return std::nullopt;
    return cuando.toLocalTime();
}

QDateTime _momentoRecibo(const std::optional<QString>& fecha)
{
    if (fecha)
        if (auto cuando = fechaServidorLocal(*fecha)) return *cuando;
    return Reloj::de().ahora().toLocalTime();
}

QString _fechaRecibo(const std::optional<QString>& fecha)
{
    return _momentoRecibo(fecha).toString(QStringLiteral("dd/MM/yyyy  HH:mm"));
}
