#pragma once

#include "core/selling/balanza_config.h"

#include <QString>

// Una etiqueta de balanza leída.
struct ScaleLectura
{
    QString codigo;   // parte del código que es el producto
    QString tipo;     // el tipo configurado
    double valor = 0; // kilos para "peso", pesos para cualquier otro tipo

    // Otro tipo que no sea "peso" se leyó como precio; se aplica igual.
    bool esPeso() const { return tipo == BalanzaConfig::kPeso; }

    bool operator==(const ScaleLectura&) const = default;
};
