#pragma once

#include <QCoroTask>
#include <QString>

// Cierre de sesión del programa: baja la bandera de administrador y olvida la contraseña recordada.
// Quien llama sustituye luego toda la pila por una pantalla de entrada nueva.
QCoro::Task<> cerrarSesionTarin();

// Claves recordadas en este equipo.
namespace Recordado {
inline const QString kUltimaTienda = QStringLiteral("tarin_last_tienda");
inline const QString kUltimoUsuario = QStringLiteral("tarin_last_usuario");
inline const QString kTiendas = QStringLiteral("tarin_tiendas");
inline const QString kUltimaClave = QStringLiteral("tarin_last_clave");
} // namespace Recordado
