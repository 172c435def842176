// Cuentas de crédito (fiado): las abiertas, las vencidas, abrir una y abonar.

#include "core/credit/credito_info.h"
#include "core/server/odoo.h"

namespace {
// The model that holds the credit accounts; every call in this file goes to it.
const QString kCredito = QStringLiteral("tarin.credito");

// Throws ErrorRed unless the reply is an array. Each entry, object or not, is handed to
// CreditoInfo::desde.
QList<CreditoInfo> listaDe(const QJsonValue& r)
{
    if (!r.isArray())
        throw ErrorRed(ErrorRed::RespuestaInvalida,
                       QStringLiteral("Las cuentas de crédito no llegaron como lista"));
    QList<CreditoInfo> cuentas;
    for (const QJsonValue& v : r.toArray())
        cuentas.append(CreditoInfo::desde(v));
    return cuentas;
}

// Only an object reply is accepted; anything else throws ErrorRed.
CreditoInfo cuentaDe(const QJsonValue& r)
{
    if (!r.isObject())
        throw ErrorRed(ErrorRed::RespuestaInvalida,
                       QStringLiteral("La cuenta de crédito no llegó como objeto"));
    return CreditoInfo::desde(r);
}
} // namespace

QCoro::Task<QList<CreditoInfo>> Odoo::creditosPendientes()
{
    auto yo = shared_from_this();
    co_return listaDe(co_await _call(kCredito, QStringLiteral("creditos_pendientes"), QJsonArray{}));
}

QCoro::Task<QList<CreditoInfo>> Odoo::creditosVencidos()
{
    auto yo = shared_from_this();
    co_return listaDe(co_await _call(kCredito, QStringLiteral("creditos_vencidos"), QJsonArray{}));
}

QCoro::Task<CreditoInfo> Odoo::creditoRegistrar(QString cliente, QString whatsapp, int plazoDias,
                                                QString detalle, double monto)
{
    auto yo = shared_from_this();
    // El orden de los argumentos es el del servidor, no el de este método.
    const QJsonArray args{cliente.trimmed(), whatsapp.trimmed(), monto, plazoDias, detalle.trimmed()};
    co_return cuentaDe(_verificar(co_await _call(kCredito, QStringLiteral("credito_registrar"), args)));
}

QCoro::Task<CreditoInfo> Odoo::creditoAbonar(int id, double monto)
{
    auto yo = shared_from_this();
    const QJsonArray args{id, monto};
    // The reply goes through _verificar and must then be an object. It is returned as the updated
    // account.
    co_return cuentaDe(_verificar(co_await _call(kCredito, QStringLiteral("credito_abonar"), args)));
}
