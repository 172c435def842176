#include "servidor/base_tienda.h"
#include "servidor/contrasenas.h"
#include "servidor/despacho.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"
#include "servidor/sesiones.h"

#include <QJsonObject>
#include <QSqlQuery>

namespace TarinTienda {

namespace {

const QString modeloUsuarios = QStringLiteral("res.users");

// "password" no es una columna: se convierte en su huella antes de guardar.
void prepararUsuario(Entorno&, QJsonObject& valores, ColumnasInternas& internas, const QList<qint64>&)
{
    if (!valores.contains(QStringLiteral("password"))) return;
    const QJsonValue clave = valores.take(QStringLiteral("password"));
    if (!clave.isString() || !claveAceptable(clave.toString()))
        throw ErrorOdoo::validacion(
            QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(largoMinimoClave));
    internas.insert(QStringLiteral("clave_hash"), huellaClave(clave.toString()));
}

QJsonObject negativa(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

// pos.order.cambiar_clave_app [nueva, actual]: el usuario de la sesión pone su propia clave. Pide la
// actual, salvo mientras su clave temporal está pendiente de cambio (el programa entonces no la manda:
// acaba de entrar con ella); sólo así se quita su marca, y la de la tienda cuando nadie más la tiene.
QJsonValue cambiarClaveApp(Llamada& l)
{
    Entorno& env = l.env;
    const QJsonValue nueva = l.argumento(0, QStringLiteral("nueva"));
    if (!nueva.isString())
        throw ErrorOdoo::validacion(QStringLiteral("cambiar_clave_app espera la nueva contraseña."));
    const QJsonValue actual = l.argumento(1, QStringLiteral("actual"));
    if (!actual.isUndefined() && !actual.isNull() && !actual.isString())
        throw ErrorOdoo::validacion(QStringLiteral("La contraseña actual debe ser texto."));
    if (!clavePendiente(env)) {
        QSqlQuery q =
            env.base().ejecutar(QStringLiteral("SELECT clave_hash FROM res_users WHERE id = ?"), {env.uid()});
        const QString huella = q.next() ? q.value(0).toString() : QString();
        if (actual.toString().isEmpty() || !claveCoincide(actual.toString(), huella))
            return negativa(QStringLiteral("La contraseña actual no es correcta."));
    }
    if (!claveAceptable(nueva.toString()))
        return negativa(
            QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(largoMinimoClave));
    env.base().ejecutar(
        QStringLiteral("UPDATE res_users SET clave_hash = ?, tarin_clave_temporal = 0 WHERE id = ?"),
        {huellaClave(nueva.toString()), env.uid()});
    QSqlQuery quedan = env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM res_users WHERE tarin_clave_temporal = 1 AND active = 1 LIMIT 1"));
    if (!quedan.next()) fijarParametro(env, QStringLiteral("tarin.pw_pendiente"), QJsonValue(false));
    // Quien conocía la clave anterior pierde sus sesiones abiertas; la actual sigue.
    l.sesiones.cerrarOtras(env.base().nombre(), env.uid(), l.sesion);
    return QJsonObject{{QStringLiteral("ok"), true}};
}

// res.users.write: el genérico, y además ninguna tienda se queda sin administrador activo, y un usuario
// cuya clave, nombre de entrada o derechos cambian pierde sus sesiones abiertas (salvo la de quien se
// cambia a sí mismo, que sigue en ella).
QJsonValue escribirUsuarios(Llamada& l)
{
    const QList<qint64> ids = idsDeLlamada(l, QStringLiteral("write"));
    const QJsonValue vals = l.argumento(1, QStringLiteral("vals"));
    if (!vals.isObject())
        throw ErrorOdoo::validacion(QStringLiteral("Argumento «vals» no válido para write."));
    const QJsonObject valores = vals.toObject();
    l.env.escribir(modeloUsuarios, ids, valores);
    QSqlQuery admins = l.env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM res_users WHERE tarin_admin = 1 AND active = 1 LIMIT 1"));
    if (!admins.next())
        throw ErrorOdoo::validacion(
            QStringLiteral("La tienda debe conservar al menos un administrador activo."));
    bool sensible = false;
    for (const char* campo : {"password", "login", "tarin_admin", "active"})
        sensible = sensible || valores.contains(QLatin1String(campo));
    if (sensible)
        for (qint64 id : ids)
            l.sesiones.cerrarOtras(l.env.base().nombre(), id, id == l.env.uid() ? l.sesion : QString());
    return true;
}

} // namespace

bool claveAceptable(const QString& clave)
{
    return clave.toUcs4().size() >= largoMinimoClave;
}

void registrarUsuarios(Registro& r)
{
    Modelo& m = r.modelo(modeloUsuarios).escrituraSoloAdmin().sinBorrar().alGuardar(prepararUsuario);
    m.campo(QStringLiteral("login"), TipoCampo::Caracter).obligatorio().irrepetible();
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("clave_hash"), TipoCampo::Caracter).oculto();
    m.relacion(QStringLiteral("company_id"), QStringLiteral("res.company"));
    m.campo(QStringLiteral("tarin_admin"), TipoCampo::Logico);
    m.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);
    // Clave temporal sin cambiar: la pone --clave-temporal y la quita cambiar_clave_app. Sin valor por
    // defecto: el de un lógico se escribiría al crear, y éste no se escribe por create/write.
    m.campo(QStringLiteral("tarin_clave_temporal"), TipoCampo::Logico)
        .deSoloLectura()
        .conDefecto(QJsonValue());

    r.metodo(QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"), cambiarClaveApp);
    r.metodo(modeloUsuarios, QStringLiteral("write"), escribirUsuarios);
}

bool clavePendiente(Entorno& env)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT 1 FROM res_users WHERE id = ? AND tarin_clave_temporal = 1"), {env.uid()});
    return q.next();
}

void marcarClaveTemporal(Entorno& env, qint64 uid)
{
    env.base().ejecutar(QStringLiteral("UPDATE res_users SET tarin_clave_temporal = 1 WHERE id = ?"), {uid});
    fijarParametro(env, QStringLiteral("tarin.pw_pendiente"), QStringLiteral("1"));
}

std::optional<UsuarioAutenticado> autenticar(Entorno& env, const QString& login, const QString& clave)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, clave_hash, name, company_id, tarin_admin FROM res_users "
                       "WHERE login = ? AND active = 1"),
        {login});
    if (!q.next()) {
        verificacionSimulada(clave);
        return std::nullopt;
    }
    if (!claveCoincide(clave, q.value(1).toString())) return std::nullopt;
    UsuarioAutenticado u;
    u.uid = q.value(0).toLongLong();
    u.login = login;
    u.nombre = q.value(2).toString();
    u.empresa = q.value(3).toLongLong();
    u.admin = q.value(4).toInt() != 0;
    return u;
}

} // namespace TarinTienda
