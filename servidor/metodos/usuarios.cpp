#include "servidor/base_tienda.h"
#include "servidor/contrasenas.h"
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

// pos.order.cambiar_clave_app [nueva]: el usuario de la sesión pone su propia clave y deja de estar
// pendiente el cambio de la clave temporal.
QJsonValue cambiarClaveApp(Llamada& l)
{
    const QJsonValue nueva = l.argumento(0, QStringLiteral("nueva"));
    if (!nueva.isString())
        throw ErrorOdoo::validacion(QStringLiteral("cambiar_clave_app espera la nueva contraseña."));
    if (!claveAceptable(nueva.toString()))
        return QJsonObject{
            {QStringLiteral("error"),
             QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(largoMinimoClave)}};
    l.env.base().ejecutar(QStringLiteral("UPDATE res_users SET clave_hash = ? WHERE id = ?"),
                          {huellaClave(nueva.toString()), l.env.uid()});
    fijarParametro(l.env, QStringLiteral("tarin.pw_pendiente"), QJsonValue(false));
    // Quien conocía la clave anterior pierde sus sesiones abiertas; la actual sigue.
    l.sesiones.cerrarOtras(l.env.base().nombre(), l.env.uid(), l.sesion);
    return QJsonObject{{QStringLiteral("ok"), true}};
}

} // namespace

bool claveAceptable(const QString& clave)
{
    return clave.toUcs4().size() >= largoMinimoClave;
}

void registrarUsuarios(Registro& r)
{
    Modelo& m = r.modelo(modeloUsuarios).escrituraSoloAdmin().alGuardar(prepararUsuario);
    m.campo(QStringLiteral("login"), TipoCampo::Caracter).obligatorio().irrepetible();
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("clave_hash"), TipoCampo::Caracter).oculto();
    m.relacion(QStringLiteral("company_id"), QStringLiteral("res.company"));
    m.campo(QStringLiteral("tarin_admin"), TipoCampo::Logico);
    m.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    r.metodo(QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"), cambiarClaveApp);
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
