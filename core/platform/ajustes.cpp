/*
 * Implements the per-user INI settings store and the typed readers that every store shares. The
 * readers texto, booleano, entero and lista all call the virtual valor, so an installed test store
 * gets the same conversions. de creates an AjustesIni on first use unless instalar put another
 * store there first. carpetaDatos derives the data folder from whichever store is active. Each
 * AjustesIni call opens a fresh QSettings on the path, so reads see changes other writers made and
 * writes reach disk at once.
 */
#include "core/platform/ajustes.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// A function-local static builds the holder on first use, so there is no dependence on the order
// in which statics in other translation units are set up.
std::unique_ptr<Ajustes>& global()
{
    static std::unique_ptr<Ajustes> a;
    return a;
}
} // namespace

QString Ajustes::texto(const QString& clave, const QString& defecto) const
{
    const QVariant v = valor(clave);
    return v.isValid() && v.canConvert<QString>() ? v.toString() : defecto;
}

// Accepts only true or 1 and false or 0, after trimming and lowercasing. For example, " Yes "
// becomes "yes", matches neither, and returns defecto.
bool Ajustes::booleano(const QString& clave, bool defecto) const
{
    const QVariant v = valor(clave);
    if (!v.isValid()) return defecto;
    // En INI todo vuelve como texto
    const QString t = v.toString().trimmed().toLower();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    return defecto;
}

// Goes through text because INI values come back as strings. " 42 " trims to 42, while "4.5" or an
// invalid value fails toInt and returns defecto.
int Ajustes::entero(const QString& clave, int defecto) const
{
    bool ok = false;
    const int n = valor(clave).toString().trimmed().toInt(&ok);
    return ok ? n : defecto;
}

// A value already stored as a list comes back as is. A single string becomes a one-element list,
// and an empty or missing value becomes an empty list.
QStringList Ajustes::lista(const QString& clave) const
{
    const QVariant v = valor(clave);
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) return v.toStringList();
    const QString t = v.toString();
    return t.isEmpty() ? QStringList{} : QStringList{t};
}

Ajustes& Ajustes::de()
{
    auto& a = global();
    if (!a) a = std::make_unique<AjustesIni>();
    return *a;
}

// With an INI store active, this is that file's folder. With any other installed store it falls
// back to the folder of the default path, so callers still get a location.
QString Ajustes::carpetaDatos()
{
    if (const auto* ini = dynamic_cast<const AjustesIni*>(&de())) return QFileInfo(ini->ruta()).absolutePath();
    return QFileInfo(AjustesIni::rutaPorDefecto()).absolutePath();
}

// Replaces the active store. Passing null makes the next de() create the default INI store again.
void Ajustes::instalar(std::unique_ptr<Ajustes> a) { global() = std::move(a); }

// A non-empty TARIN_AJUSTES wins. Otherwise the generic config folder is used, or the home folder
// if that is empty, with Tarin/tarin.ini appended.
QString AjustesIni::rutaPorDefecto()
{
    const QString env = qEnvironmentVariable("TARIN_AJUSTES");
    if (!env.isEmpty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    return dir + QStringLiteral("/Tarin/tarin.ini");
}

AjustesIni::AjustesIni(QString ruta) : _ruta(ruta.isEmpty() ? rutaPorDefecto() : std::move(ruta)) {}

QVariant AjustesIni::valor(const QString& clave) const
{
    QSettings s(_ruta, QSettings::IniFormat);
    // An unreadable file gives an invalid QVariant, which each typed reader turns into its
    // default.
    if (s.status() != QSettings::NoError) return {};
    return s.value(clave);
}

bool AjustesIni::fijar(const QString& clave, const QVariant& v)
{
    // Makes sure the parent folder exists before writing, for a first run where nothing has been
    // created yet.
    QDir().mkpath(QFileInfo(_ruta).absolutePath());
    QSettings s(_ruta, QSettings::IniFormat);
    if (s.status() != QSettings::NoError) return false;
    s.setValue(clave, v);
    // sync writes now and refreshes the status, so the return value tells whether the file was
    // really written.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool AjustesIni::borrar(const QString& clave)
{
    QSettings s(_ruta, QSettings::IniFormat);
    if (s.status() != QSettings::NoError) return false;
    s.remove(clave);
    s.sync();
    return s.status() == QSettings::NoError;
}
