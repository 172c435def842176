/*
 * Stores string settings in ir.config_parameter and exposes them through get_param and set_param,
 * with parametro and fijarParametro for server code. Reads go straight to the ir_config_parameter
 * table. Deletes also use raw SQL, while creates and updates go through a second Entorno so the
 * ORM fills audit dates. setParam checks for an administrator before calling fijarParametro, which
 * performs no permission check itself.
 */
#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

const QString modeloParametros = QStringLiteral("ir.config_parameter");

QString claveDe(const Llamada& l)
{
    // The key comes from argument 0 or the keyword "key"; a missing, non-string or empty key
    // raises ValidationError.
    const QJsonValue clave = l.argumento(0, QStringLiteral("key"));
    if (!clave.isString() || clave.toString().isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("Falta la clave del parámetro."));
    return clave.toString();
}

// Odoo guarda str(valor): 1 → "1", True → "True".
QString comoTexto(const QJsonValue& v)
{
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers under 1e15 print without decimals, so 3.0 gives "3" while 2.5 gives "2.5".
        // Arrays and objects fall through to the error.
        return d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    throw ErrorOdoo::validacion(QStringLiteral("El valor de un parámetro debe ser texto o número."));
}

QJsonValue getParam(Llamada& l)
{
    const QString clave = claveDe(l);
    // La clave temporal es de un usuario: sólo a él se le pide cambiarla (sin la actual).
    if (clave == QLatin1String("tarin.pw_pendiente") && l.env.uid() != 0)
        return clavePendiente(l.env) ? QJsonValue(QStringLiteral("1")) : QJsonValue(false);
    const auto valor = parametro(l.env, clave);
    // A stored value wins; otherwise the caller's default, or false when none was passed.
    if (valor) return *valor;
    const QJsonValue defecto = l.argumento(1, QStringLiteral("default"));
    return defecto.isUndefined() ? QJsonValue(false) : defecto;
}

QJsonValue setParam(Llamada& l)
{
    if (!l.env.admin())
        throw ErrorOdoo::acceso(QStringLiteral("Sólo un administrador puede cambiar la configuración."));
    const QString clave = claveDe(l);
    const auto anterior = fijarParametro(l.env, clave, l.argumento(1, QStringLiteral("value")));
    // The previous value is returned, or false when the key did not exist.
    return anterior ? QJsonValue(*anterior) : QJsonValue(false);
}

} // namespace

void registrarConfiguracion(Registro& r)
{
    Modelo& m = r.modelo(modeloParametros).escrituraSoloAdmin().nombreVisible(QStringLiteral("key"));
    m.ordenPorDefecto(QStringLiteral("key"));
    // The key is required and unique, so each key has at most one row; fijarParametro's search by
    // key relies on this.
    m.campo(QStringLiteral("key"), TipoCampo::Caracter).obligatorio().irrepetible();
    m.campo(QStringLiteral("value"), TipoCampo::Texto).obligatorio();

    r.metodo(modeloParametros, QStringLiteral("get_param"), getParam);
    r.metodo(modeloParametros, QStringLiteral("set_param"), setParam);
}

std::optional<QString> parametro(Entorno& env, const QString& clave)
{
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT value FROM ir_config_parameter WHERE key = ?"), {clave});
    // A missing row gives nullopt, which callers can tell apart from a stored empty text.
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

std::optional<QString> fijarParametro(Entorno& env, const QString& clave, const QJsonValue& valor)
{
    const auto anterior = parametro(env, clave);
    // Null, undefined and false delete the key; deleting a key that does not exist does nothing
    // and returns nullopt.
    const bool borrar = valor.isNull() || valor.isUndefined() || (valor.isBool() && !valor.toBool());
    if (borrar) {
        env.base().ejecutar(QStringLiteral("DELETE FROM ir_config_parameter WHERE key = ?"), {clave});
        return anterior;
    }
    // Pasa por el ORM para fechas de auditoría; quien llama ya comprobó el permiso.
    Entorno interno(env.base(), env.registro(), env.uid(), true);
    // Converting before any write means an unsupported value type throws before the table is
    // touched.
    const QString texto = comoTexto(valor);
    // An existing key is updated in place; otherwise a row is created. The value from before the
    // change is returned in both cases.
    if (anterior) {
        const QList<qint64> ids = interno.buscar(
            modeloParametros, QJsonArray{QJsonArray{QStringLiteral("key"), QStringLiteral("="), clave}});
        interno.escribir(modeloParametros, ids, QJsonObject{{QStringLiteral("value"), texto}});
    } else {
        interno.crear(modeloParametros,
                      QJsonObject{{QStringLiteral("key"), clave}, {QStringLiteral("value"), texto}});
    }
    return anterior;
}

} // namespace TarinTienda
