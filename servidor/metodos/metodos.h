#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace TarinTienda {

class Entorno;
class Registro;

// Cada grupo declara sus modelos y sus métodos propios en su archivo.
void registrarUsuarios(Registro& r);
void registrarEmpresa(Registro& r);
void registrarContactos(Registro& r);
void registrarConfiguracion(Registro& r);

// Usuarios
struct UsuarioAutenticado
{
    qint64 uid = 0;
    QString login;
    QString nombre;
    qint64 empresa = 0;
    bool admin = false;
};
std::optional<UsuarioAutenticado> autenticar(Entorno& env, const QString& login, const QString& clave);
// Mínimo de caracteres de una clave: el mismo que pide la pantalla de cambio de clave.
constexpr int largoMinimoClave = 6;
bool claveAceptable(const QString& clave);

// Parámetros de configuración (ir.config_parameter)
std::optional<QString> parametro(Entorno& env, const QString& clave);
// Un valor vacío (false o null) borra el parámetro, como en Odoo. Da el valor anterior.
std::optional<QString> fijarParametro(Entorno& env, const QString& clave, const QJsonValue& valor);

} // namespace TarinTienda
