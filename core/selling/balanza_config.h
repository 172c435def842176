#pragma once

#include <QString>

// Ajustes de las etiquetas de balanza de la tienda.
struct BalanzaConfig
{
    static inline const QString kPeso = QStringLiteral("peso");
    static inline const QString kPrecio = QStringLiteral("precio");

    bool activa = false;
    QString prefijo = QStringLiteral("2"); // dígito(s) con que empiezan las etiquetas
    QString tipo = kPeso;                  // "peso": trae los gramos; "precio": trae los centavos

    bool operator==(const BalanzaConfig&) const = default;
};
