#pragma once

#include "core/selling/balanza_config.h"
#include "core/selling/scale_lectura.h"

#include <QString>

#include <optional>

// Etiquetas tipo EAN-13 de las balanzas: prefijo, código del producto y peso o precio.
class Balanza
{
public:
    static inline const QString kClaveActiva = QStringLiteral("balanza_activa");
    static inline const QString kClavePrefijo = QStringLiteral("balanza_prefijo");
    static inline const QString kClaveTipo = QStringLiteral("balanza_tipo");

    // Posición donde terminan prefijo + producto y empiezan los cinco dígitos del valor.
    static constexpr int kInicioValor = 7;
    static constexpr int kDigitosValor = 5;
    static constexpr int kLargo = 13;

    // Leída del almacén de ajustes, con sus valores por defecto.
    static BalanzaConfig config();
    // Guarda las tres claves (el prefijo recortado); false si el almacén falló.
    static bool guardar(const BalanzaConfig& config);
    // La etiqueta, o nada cuando el código no es una etiqueta (se busca entero).
    static std::optional<ScaleLectura> decodificar(const QString& codigo, const BalanzaConfig& config);
};
