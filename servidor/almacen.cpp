/*
 * Keeps one BaseTienda per base name, each stored as the SQLite file
 * <datos>/tiendas/<name>.sqlite. abrir and crear both go through _cargar. _cargar migrates a base
 * the first time it is loaded and returns the cached instance on every later call.
 */
#include "servidor/almacen.h"

#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace TarinTienda {

Almacen::Almacen(const QString& carpetaDatos, const Registro& registro)
    : _carpeta(QDir(carpetaDatos).filePath(QStringLiteral("tiendas"))), _registro(registro)
{
}

bool Almacen::nombreValido(const QString& base)
{
    static const QRegularExpression patron(QStringLiteral("^[a-z0-9_-]{1,63}$"));
    return patron.match(base).hasMatch();
}

QString Almacen::_ruta(const QString& base) const
{
    return QDir(_carpeta).filePath(base + QStringLiteral(".sqlite"));
}

bool Almacen::existe(const QString& base) const
{
    return nombreValido(base) && QFileInfo::exists(_ruta(base));
}

BaseTienda& Almacen::abrir(const QString& base)
{
    // The cache entry is dropped before throwing, so a deleted file is not served from a
    // connection that is still open.
    if (!existe(base)) {
        // Un archivo borrado con el servidor en marcha deja de existir también aquí.
        _abiertas.erase(base);
        throw ErrorOdoo::usuario(
            QStringLiteral("La base de datos «%1» no existe en este servidor.").arg(base));
    }
    return _cargar(base);
}

BaseTienda& Almacen::crear(const QString& base)
{
    if (!nombreValido(base))
        throw ErrorOdoo::validacion(
            QStringLiteral("Nombre de base no válido «%1»: sólo minúsculas, cifras, «_» y «-».").arg(base));
    if (existe(base))
        throw ErrorOdoo::validacion(QStringLiteral("La base de datos «%1» ya existe.").arg(base));
    // The folder is restricted to owner read, write and enter on every crear, not only when it is
    // first made.
    if (!QDir().mkpath(_carpeta))
        throw ErrorOdoo::interno(QStringLiteral("No se pudo crear la carpeta %1.").arg(_carpeta));
    // Las bases guardan huellas de claves: sólo el dueño del proceso las lee.
    QFile::setPermissions(_carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return _cargar(base);
}

BaseTienda& Almacen::_cargar(const QString& base)
{
    if (auto it = _abiertas.find(base); it != _abiertas.end()) return *it->second;
    auto nueva = std::make_unique<BaseTienda>(_ruta(base), base);
    // Migration runs before the base enters the map. If it throws, the unique_ptr destroys the
    // instance and the next call tries again.
    nueva->migrar(_registro);
    return *_abiertas.emplace(base, std::move(nueva)).first->second;
}

} // namespace TarinTienda
