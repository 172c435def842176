/*
 * Reads and stores the "modo_kiosco" flag; fijar returns whatever the store returns.
 */
#include "core/shell/kiosco.h"

#include "core/platform/ajustes.h"

bool Kiosco::activo() { return Ajustes::de().booleano(QStringLiteral("modo_kiosco"), false); }

bool Kiosco::fijar(bool activo) { return Ajustes::de().fijar(QStringLiteral("modo_kiosco"), activo); }
