#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/clientes.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QSqlQuery>

namespace TarinTienda {

namespace {

const QString modeloEmpresa = QStringLiteral("res.company");
const QString modeloContactos = QStringLiteral("res.partner");

// El contacto propio de la empresa lleva su nombre. Se crea con el primer cambio de nombre (así una tienda
// nueva no suma un contacto a sus clientes) y desde ahí sigue al de la empresa.
void nombreDelContacto(Entorno& env, const QJsonObject& valores, const QList<qint64>& ids)
{
    const QJsonValue nombre = valores.value(QStringLiteral("name"));
    if (ids.isEmpty() || !nombre.isString() || nombre.toString().trimmed().isEmpty()) return;
    Entorno servidor = env.comoServidor();
    for (const qint64 id : ids) {
        QSqlQuery q = env.base().ejecutar(
            QStringLiteral("SELECT c.partner_id FROM res_company c JOIN res_partner p ON p.id = c.partner_id "
                           "WHERE c.id = ?"),
            {id});
        if (q.next()) {
            servidor.escribir(modeloContactos, {q.value(0).toLongLong()},
                              QJsonObject{{QStringLiteral("name"), nombre}});
            continue;
        }
        const qint64 contacto = servidor.crear(
            modeloContactos, QJsonObject{{QStringLiteral("name"), nombre},
                                         {QStringLiteral("company_type"), QStringLiteral("company")}});
        env.base().ejecutar(QStringLiteral("UPDATE res_company SET partner_id = ? WHERE id = ?"),
                            {contacto, id});
    }
}

// El logo sale en el recibo y en el botón central: tiene que ser una imagen que se pueda leer.
void comprobarLogo(const QJsonObject& valores)
{
    const QJsonValue logo = valores.value(QStringLiteral("logo"));
    if (!logo.isString() || logo.toString().isEmpty()) return;
    const auto datos =
        QByteArray::fromBase64Encoding(logo.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!datos || mimeDeImagen(datos.decoded).isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("El logo debe ser una imagen (PNG o JPEG)."));
}

} // namespace

void registrarEmpresa(Registro& r)
{
    Modelo& m = r.modelo(modeloEmpresa).escrituraSoloAdmin().sinBorrar();
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("vat"), TipoCampo::Caracter); // RNC
    m.campo(QStringLiteral("phone"), TipoCampo::Caracter);
    m.campo(QStringLiteral("email"), TipoCampo::Caracter);
    m.campo(QStringLiteral("street"), TipoCampo::Caracter);
    m.campo(QStringLiteral("street2"), TipoCampo::Caracter);
    m.campo(QStringLiteral("city"), TipoCampo::Caracter);
    m.campo(QStringLiteral("website"), TipoCampo::Caracter);
    m.campo(QStringLiteral("logo"), TipoCampo::Binario);
    m.relacion(QStringLiteral("partner_id"), modeloContactos).deSoloLectura();
    m.alGuardar([](Entorno& env, QJsonObject& valores, ColumnasInternas&, const QList<qint64>& ids) {
        // Un RNC rechazado falla sólo en su escritura: el programa guarda el RNC aparte del resto.
        comprobarVat(env, valores);
        comprobarLogo(valores);
        nombreDelContacto(env, valores, ids);
    });
}

} // namespace TarinTienda
