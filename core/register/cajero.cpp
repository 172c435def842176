/*
 * Builds a Cajero from one JSON record: a barcode of the wrong type throws, a non-numeric id
 * becomes 0, and each flag is set only by a literal true.
 */
#include "core/register/cajero.h"

#include "core/server/errores.h"

#include <QJsonValue>

Cajero Cajero::desde(const QJsonObject& m)
{
    const QJsonValue codigo = m.value(QStringLiteral("barcode"));
    if (!codigo.isUndefined() && !codigo.isNull() && !codigo.isString())
        throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("el código del cajero no es texto"));

    Cajero c;
    c.id = m.value(QStringLiteral("id")).isDouble() ? m.value(QStringLiteral("id")).toInt() : 0;
    c.nombre = m.value(QStringLiteral("nombre")).toString();
    c.pin = m.value(QStringLiteral("pin")).toString();
    c.conPin = m.value(QStringLiteral("tiene_pin")) == QJsonValue(true);
    c.esAdmin = m.value(QStringLiteral("es_admin")) == QJsonValue(true);
    c.esContable = m.value(QStringLiteral("es_contable")) == QJsonValue(true);
    return c;
}

QString Cajero::inicial() const
{
    const QString n = nombre.trimmed();
    // Blank or whitespace-only names give "?"; otherwise it returns the first UTF-16 unit of the
    // trimmed name, uppercased.
    return n.isEmpty() ? QStringLiteral("?") : n.left(1).toUpper();
}
