/*
 * Reads fields of Odoo records out of JSON objects. One helper, vacio, decides what counts as
 * absent. numero and id throw ErrorRed on a value of the wrong type. numeroOCero, soloTexto,
 * textoSiHay and enteroSiHay never throw and fall back to 0, empty or nothing.
 */
#include "core/selling/lectura_odoo.h"

#include "core/server/errores.h"

namespace LecturaOdoo {

namespace {
bool vacio(const QJsonValue& v)
{
    // A true boolean is not empty, so numero still throws on it.
    return v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool());
}
} // namespace

double numero(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    if (v.isDouble()) return v.toDouble();
    if (vacio(v)) return 0;
    throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("El campo %1 no es un número").arg(clave));
}

double numeroOCero(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isDouble() ? v.toDouble() : 0;
}

std::optional<QString> textoSiHay(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    if (vacio(v)) return std::nullopt;
    return comoTexto(v);
}

std::optional<int> enteroSiHay(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    // A fraction such as 3.5 does not equal its integer reading, so it gives nothing, while 7.0
    // gives 7.
    if (!v.isDouble() || v.toDouble() != double(v.toInteger())) return std::nullopt;
    return int(v.toInteger());
}

int id(const QJsonObject& m)
{
    const QJsonValue v = m.value(QStringLiteral("id"));
    // Only the JSON type is checked, not that the number is whole.
    if (!v.isDouble()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Registro sin id"));
    return int(v.toInteger());
}

QString comoTexto(const QJsonValue& v)
{
    if (v.isString()) return v.toString();
    // Numbers go through QVariant, so a numeric code or reference still reads as text.
    if (v.isDouble()) return v.toVariant().toString();
    return {};
}

QString soloTexto(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isString() ? v.toString() : QString();
}

} // namespace LecturaOdoo
