/*
 * Turns a res.company JSON record into DatosEmpresa, keeping only string fields and detecting
 * whether a logo is present. The address line joins street, street2 and city, with the listed
 * Santo Domingo areas shortened to initials and blank parts skipped.
 */
#include "core/printing/datos_empresa.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

namespace {

// Any value that is not a string, including Odoo's false for an empty field, becomes an empty
// string.
QString texto(const QJsonObject& m, const char* clave)
{
    const QJsonValue v = m.value(QLatin1String(clave));
    return v.isString() ? v.toString() : QString();
}

// Odoo manda false para un logo vacío; cualquier otro valor no vacío cuenta como logo.
bool hayLogo(const QJsonValue& v)
{
    // A number counts as a logo even when it is zero, and so does true. Only a missing key, null,
    // false, an empty string or an empty container means there is no logo.
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return false;
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
        return !v.toArray().isEmpty();
    case QJsonValue::Object:
        return !v.toObject().isEmpty();
    case QJsonValue::Double:
        return true;
    }
    return false;
}

} // namespace

DatosEmpresa DatosEmpresa::desde(const QJsonObject& m)
{
    DatosEmpresa e;
    e.nombre = texto(m, "name");
    e.rnc = texto(m, "vat");
    e.telefono = texto(m, "phone");
    e.correo = texto(m, "email");
    e.direccion = direccionDe(texto(m, "street"), texto(m, "street2"), texto(m, "city"));
    e.tieneLogo = hayLogo(m.value(QLatin1String("logo")));
    return e;
}

QString DatosEmpresa::abreviarCiudad(const QString& ciudad)
{
    static const std::pair<QLatin1String, QLatin1String> abreviaturas[] = {
        {QLatin1String("santo domingo este"), QLatin1String("SDE")},
        {QLatin1String("santo domingo norte"), QLatin1String("SDN")},
        {QLatin1String("santo domingo oeste"), QLatin1String("SDO")},
        {QLatin1String("distrito nacional"), QLatin1String("DN")},
    };
    const QString c = ciudad.trimmed();
    // Matching is case-insensitive on the trimmed name, but an unmatched city keeps its original
    // case. " Distrito Nacional " gives "DN", while " Santiago " gives "Santiago".
    const QString clave = c.toLower();
    for (const auto& [nombre, corto] : abreviaturas)
        if (clave == nombre) return corto;
    return c;
}

QString DatosEmpresa::direccionDe(const QString& calle, const QString& calle2, const QString& ciudad)
{
    QStringList partes;
    // Trims each part and drops empty ones. For example, street "X", an empty street2 and city
    // "santo domingo norte" give "X, SDN".
    for (const QString& p : {calle.trimmed(), calle2.trimmed(), abreviarCiudad(ciudad)})
        if (!p.isEmpty()) partes << p;
    return partes.join(QStringLiteral(", "));
}
