// Llamadas del recibo: la empresa para el encabezado.

#include "core/printing/datos_empresa.h"
#include "core/server/odoo.h"

namespace {
// These fields feed the receipt header, logo included.
const QJsonArray kCamposEmpresa{QStringLiteral("name"),  QStringLiteral("vat"),    QStringLiteral("phone"),
                                QStringLiteral("email"), QStringLiteral("street"), QStringLiteral("street2"),
                                QStringLiteral("city"),  QStringLiteral("logo")};
} // namespace

QCoro::Task<DatosEmpresa> Odoo::datosEmpresa()
{
    auto yo = shared_from_this();
    // The company comes from `_companyId`, which reads the current user.
    const int empresa = co_await _companyId();
    const QJsonArray args{QJsonArray{empresa}, kCamposEmpresa};
    const QJsonValue r = co_await _call(QStringLiteral("res.company"), QStringLiteral("read"), args);
    const QJsonValue registro = r.toArray().at(0);
    // A missing record gives a default-constructed `DatosEmpresa` instead of an error.
    co_return registro.isObject() ? DatosEmpresa::desde(registro.toObject()) : DatosEmpresa{};
}
