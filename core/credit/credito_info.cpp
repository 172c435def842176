#include "core/credit/credito_info.h"

#include "core/credit/cuentas_credito.h"
#include "core/register/estado_caja.h"
#include "core/server/errores.h"

#include <QJsonObject>

#include <cmath>

using CuentasCredito::soloDigitos;

CreditoInfo CreditoInfo::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    const QJsonValue id = m.value(QStringLiteral("id"));
    // Sin id no se podría abonar a la cuenta: es una respuesta mal formada, no una cuenta.
    if (!id.isDouble() || !std::isfinite(id.toDouble()) || std::fabs(id.toDouble()) >= 2e9)
        throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Cuenta de crédito sin id"));
    CreditoInfo c;
    c.id = int(id.toDouble());
    c.cliente = LecturaCaja::texto(m, QStringLiteral("cliente"));
    c.whatsapp = LecturaCaja::texto(m, QStringLiteral("whatsapp"));
    c.saldo = LecturaCaja::numero(m, QStringLiteral("saldo"));
    c.vence = LecturaCaja::texto(m, QStringLiteral("vence"));
    c.diasVencido = LecturaCaja::entero(m, QStringLiteral("dias_vencido"));
    c.mensaje = LecturaCaja::texto(m, QStringLiteral("mensaje"));
    return c;
}

bool CreditoInfo::tieneWhatsapp() const
{
    return soloDigitos(whatsapp).size() > 9;
}

QString CreditoInfo::numeroWa() const
{
    const QString d = soloDigitos(whatsapp);
    if (d.size() == 10) return QLatin1Char('1') + d;
    if (d.size() < 11) return {};
    // Once que no empiezan con 1 y los más largos pueden ser de otro país: van tal cual.
    return d;
}
