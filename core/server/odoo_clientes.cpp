/*
 * Customer lookups search partners by text, check a tax document in the dgii.rnc.registry model,
 * and get or create a partner from a document. Each method trims its input, awaits _call, and
 * either maps the reply or throws ErrorRed or OdooError when the reply has the wrong shape.
 */
#include "core/selling/cliente_busca.h"
#include "core/server/odoo.h"

// Empty text lists partners with customer_rank > 0. Otherwise "ana" matches name, vat or phone
// through the two prefix ORs. At most 30 rows are returned, sorted by name; mobile is read but not
// searched.
QCoro::Task<QList<ClienteBusca>> Odoo::buscarClientes(QString texto)
{
    auto yo = shared_from_this();
    const QString t = texto.trimmed();
    QJsonArray dominio;
    if (t.isEmpty()) {
        // Sin texto: quienes ya compraron, no todos los contactos.
        dominio.append(QJsonArray{QStringLiteral("customer_rank"), QStringLiteral(">"), 0});
    } else {
        const QString como = QStringLiteral("ilike");
        dominio = QJsonArray{
            QStringLiteral("|"), QStringLiteral("|"), QJsonArray{QStringLiteral("name"), como, t},
            QJsonArray{QStringLiteral("vat"), como, t}, QJsonArray{QStringLiteral("phone"), como, t}};
    }
    const QJsonArray campos{QStringLiteral("name"), QStringLiteral("vat"), QStringLiteral("phone"),
                            QStringLiteral("mobile")};
    const QJsonArray args{dominio, campos};
    const QJsonObject kwargs{{QStringLiteral("order"), QStringLiteral("name")},
                             {QStringLiteral("limit"), 30}};
    const QJsonValue r =
        co_await _call(QStringLiteral("res.partner"), QStringLiteral("search_read"), args, kwargs);
    // Entries are not checked for being objects; anything else reaches ClienteBusca::desde as an
    // empty object.
    if (!r.isArray()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Se esperaba una lista"));
    QList<ClienteBusca> lista;
    for (const QJsonValue& v : r.toArray())
        lista.append(ClienteBusca::desde(v.toObject()));
    co_return lista;
}

QCoro::Task<RncInfo> Odoo::buscarRnc(QString documento)
{
    auto yo = shared_from_this();
    const QJsonArray args{documento.trimmed()};
    const QJsonValue r =
        co_await _call(QStringLiteral("dgii.rnc.registry"), QStringLiteral("lookup_document"), args);
    // The raw reply is passed on, so RncInfo::desde decides how to read a miss.
    co_return RncInfo::desde(r);
}

QCoro::Task<int> Odoo::partnerDeDocumento(QString documento)
{
    auto yo = shared_from_this();
    const QJsonArray args{documento.trimmed()};
    const QJsonValue r = co_await _call(QStringLiteral("dgii.rnc.registry"),
                                        QStringLiteral("create_or_update_partner_from_document"), args);
    // Un rechazo con su texto se muestra tal cual; sin texto, el aviso general.
    const QJsonValue rechazo = r.toObject().value(QStringLiteral("error"));
    if (rechazo.isString() && !rechazo.toString().trimmed().isEmpty()) throw OdooError(rechazo.toString());
    const QJsonValue id = r.toObject().value(QStringLiteral("partner_id"));
    // This also covers a reply that is not an object, since value() on an empty object gives
    // undefined.
    if (!id.isDouble()) throw OdooError(QStringLiteral("No se pudo registrar el RNC/cédula."));
    co_return int(id.toInteger());
}
