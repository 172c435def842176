#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// La fecha del servidor ("AAAA-MM-DD HH:MM:SS" en UTC) en hora local; nada si es corta o ilegible.
std::optional<QDateTime> fechaServidorLocal(const QString& fecha);

// Momento de un recibo en hora local. `fecha` es la del servidor, "AAAA-MM-DD HH:MM:SS" en UTC; sin fecha,
// corta o ilegible se usa la hora actual. Lo comparten la pantalla y el ticket, que solo cambian la forma.
QDateTime _momentoRecibo(const std::optional<QString>& fecha);

// Fecha de los recibos en pantalla: "dd/MM/aaaa  HH:mm" (dos espacios).
QString _fechaRecibo(const std::optional<QString>& fecha);
