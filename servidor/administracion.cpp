#include "servidor/administracion.h"

#include "servidor/almacen.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace TarinTienda {

bool slugValido(const QString& slug)
{
    static const QRegularExpression patron(QStringLiteral("^[a-z0-9][a-z0-9-]{0,55}$"));
    return patron.match(slug).hasMatch();
}

QString baseDeSlug(const QString& slug)
{
    return QStringLiteral("tienda_") + slug;
}

void crearTienda(Almacen& almacen, const NuevaTienda& tienda,
                 const std::function<void(Entorno&, qint64, qint64)>& sembrar)
{
    if (!slugValido(tienda.slug))
        throw ErrorOdoo::validacion(
            QStringLiteral("Nombre corto no válido «%1»: minúsculas, cifras y «-», sin espacios.")
                .arg(tienda.slug));
    if (tienda.usuario.trimmed().isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("Falta el usuario administrador."));
    if (!claveAceptable(tienda.clave))
        throw ErrorOdoo::validacion(
            QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(largoMinimoClave));

    BaseTienda& base = almacen.crear(baseDeSlug(tienda.slug));
    Entorno env(base, almacen.registro(), 0, true);
    base.enTransaccion([&] {
        QJsonObject empresa = tienda.empresa;
        if (!empresa.contains(QStringLiteral("name"))) empresa.insert(QStringLiteral("name"), tienda.slug);
        const qint64 idEmpresa = env.crear(QStringLiteral("res.company"), empresa);
        const QString nombre = tienda.nombreUsuario.isEmpty() ? tienda.usuario : tienda.nombreUsuario;
        const qint64 idAdmin = env.crear(QStringLiteral("res.users"),
                                         QJsonObject{{QStringLiteral("login"), tienda.usuario.trimmed()},
                                                     {QStringLiteral("name"), nombre},
                                                     {QStringLiteral("password"), tienda.clave},
                                                     {QStringLiteral("company_id"), idEmpresa},
                                                     {QStringLiteral("tarin_admin"), true}});
        if (tienda.claveTemporal) marcarClaveTemporal(env, idAdmin);
        if (sembrar) sembrar(env, idEmpresa, idAdmin);
    });
}

QString abrirCajaVieja(Almacen& almacen, const CajaVieja& caja)
{
    if (!slugValido(caja.slug))
        throw ErrorOdoo::validacion(QStringLiteral("Nombre corto no válido «%1».").arg(caja.slug));
    if (caja.dias < 0) throw ErrorOdoo::validacion(QStringLiteral("--dias no puede ser negativo."));
    if (caja.fondo < 0) throw ErrorOdoo::validacion(QStringLiteral("El fondo no puede ser negativo."));
    BaseTienda& base = almacen.abrir(baseDeSlug(caja.slug));
    Entorno env(base, almacen.registro(), 0, true);
    return base.enTransaccion([&] {
        const AperturaCaja a = abrirSesionCaja(env, caja.cajero, caja.fondo,
                                               QDateTime::currentDateTimeUtc().addDays(-caja.dias));
        if (!a.error.isEmpty()) throw ErrorOdoo::usuario(a.error);
        return a.nombre;
    });
}

ResultadoImportacionRnc importarRnc(Almacen& almacen, const QString& slug, const QString& archivo)
{
    if (!slugValido(slug))
        throw ErrorOdoo::validacion(QStringLiteral("Nombre corto no válido «%1».").arg(slug));
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorOdoo::usuario(QStringLiteral("No se pudo leer %1: %2").arg(archivo, f.errorString()));
    BaseTienda& base = almacen.abrir(baseDeSlug(slug));
    Entorno env(base, almacen.registro(), 0, true);
    return importarRegistroRnc(env, f);
}

} // namespace TarinTienda
