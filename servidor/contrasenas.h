#pragma once

#include <QString>

namespace TarinTienda {

// Huella "pbkdf2-sha256$iteraciones$sal$huella" (sal y huella en base64) con sal propia por usuario.
QString huellaClave(const QString& clave);
// Compara en tiempo constante; una huella mal formada nunca coincide.
bool claveCoincide(const QString& clave, const QString& huella);
// Gasta el mismo tiempo que una verificación real: un usuario inexistente no se distingue por la demora.
void verificacionSimulada(const QString& clave);
// Clave aleatoria fuerte para el administrador de la demostración.
QString claveGenerada(int largo = 16);

} // namespace TarinTienda
