/*
 * Builds the exceptions the JSON-RPC layer reports to the client. Each factory fixes the exception
 * class name the client branches on, and aJson wraps that name and the message in the error
 * envelope.
 */
#include "servidor/error_odoo.h"

#include <QJsonArray>

namespace TarinTienda {

// _utf8 is built from _mensaje, which works because _mensaje is declared earlier. what() returns a
// pointer into _utf8 that lives as long as the exception does.
ErrorOdoo::ErrorOdoo(QString nombre, QString mensaje, int codigo)
    : _nombre(std::move(nombre)), _mensaje(std::move(mensaje)), _codigo(codigo), _utf8(_mensaje.toUtf8())
{
}

ErrorOdoo ErrorOdoo::accesoDenegado()
{
    return {QStringLiteral("odoo.exceptions.AccessDenied"), QStringLiteral("Access Denied")};
}

ErrorOdoo ErrorOdoo::sesionCaducada()
{
    // Odoo usa el código 100 para la sesión caducada; el cliente sólo mira "data".
    return {QStringLiteral("odoo.http.SessionExpiredException"), QStringLiteral("Session expired"), 100};
}

ErrorOdoo ErrorOdoo::validacion(const QString& mensaje)
{
    return {QStringLiteral("odoo.exceptions.ValidationError"), mensaje};
}

ErrorOdoo ErrorOdoo::usuario(const QString& mensaje)
{
    return {QStringLiteral("odoo.exceptions.UserError"), mensaje};
}

ErrorOdoo ErrorOdoo::acceso(const QString& mensaje)
{
    return {QStringLiteral("odoo.exceptions.AccessError"), mensaje};
}

ErrorOdoo ErrorOdoo::faltante(const QString& mensaje)
{
    return {QStringLiteral("odoo.exceptions.MissingError"), mensaje};
}

ErrorOdoo ErrorOdoo::interno(const QString& mensaje)
{
    return {QStringLiteral("builtins.RuntimeError"), mensaje};
}

ErrorOdoo ErrorOdoo::peticion(const QString& mensaje)
{
    return {QStringLiteral("werkzeug.exceptions.BadRequest"), mensaje};
}

QJsonObject ErrorOdoo::aJson() const
{
    const QJsonObject datos{
        {QStringLiteral("name"), _nombre},
        {QStringLiteral("message"), _mensaje},
        {QStringLiteral("arguments"), QJsonArray{_mensaje}},
        {QStringLiteral("context"), QJsonObject{}},
        {QStringLiteral("debug"), QString()},
    };
    // Code 100 gets the session-expired title, and every other code, including the default 200,
    // gets the generic server-error one; the message is repeated in "arguments".
    const QString mensaje =
        _codigo == 100 ? QStringLiteral("Odoo Session Expired") : QStringLiteral("Odoo Server Error");
    return {{QStringLiteral("code"), _codigo},
            {QStringLiteral("message"), mensaje},
            {QStringLiteral("data"), datos}};
}

} // namespace TarinTienda
