/*
 * Parses partner search records into ClienteBusca and document lookup answers into RncInfo.
 */
#include "core/selling/cliente_busca.h"

#include "core/selling/lectura_odoo.h"

ClienteBusca ClienteBusca::desde(const QJsonObject& m)
{
    using namespace LecturaOdoo;
    ClienteBusca c;
    c.id = LecturaOdoo::id(m);
    c.nombre = comoTexto(m.value(QStringLiteral("name")));
    c.rnc = soloTexto(m, QStringLiteral("vat"));
    const QString movil = soloTexto(m, QStringLiteral("mobile"));
    // The mobile number wins when present; an empty mobile falls back to the landline.
    c.telefono = movil.isEmpty() ? soloTexto(m, QStringLiteral("phone")) : movil;
    return c;
}

RncInfo RncInfo::desde(const QJsonValue& respuesta)
{
    const QJsonObject m = respuesta.toObject();
    const QJsonValue registro = m.value(QStringLiteral("record"));
    RncInfo r;
    // A record counts as found only when ok is true and record is an object. Anything else reports
    // the server's message, or kNoAparece when that message is empty.
    if (m.value(QStringLiteral("ok")).toBool(false) && registro.isObject()) {
        r.ok = true;
        r.nombre = LecturaOdoo::comoTexto(registro.toObject().value(QStringLiteral("name")));
        return r;
    }
    r.mensaje = LecturaOdoo::comoTexto(m.value(QStringLiteral("message")));
    if (r.mensaje.isEmpty()) r.mensaje = kNoAparece;
    return r;
}
