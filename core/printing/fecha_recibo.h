#pragma once

#include <QString>

#include <optional>

// Fecha de los recibos en hora local, "dd/MM/aaaa  HH:mm" (dos espacios). `fecha` es la del servidor,
// "AAAA-MM-DD HH:MM:SS" en UTC; sin fecha, corta o ilegible se usa la hora actual.
QString _fechaRecibo(const std::optional<QString>& fecha);
