/*
 * Resolves the service addresses. Each getter reads the settings store on every call through
 * ajuste and falls back to a built-in default, except that an environment variable takes priority
 * for the web base and the fixed server. baseWeb and servidorFijo pass their text through
 * validarBase, which throws OdooError on a bad address and otherwise returns it without trailing
 * slashes.
 */
#include "core/server/servicio.h"

#include "core/platform/ajustes.h"
#include "core/server/errores.h"

#include <QHostAddress>
#include <QUrl>

namespace {

const QString kDominioPorDefecto = QStringLiteral("tarin.do");
const QString kWebPorDefecto = QStringLiteral("https://tarin.do");
const QString kPropiaHostPorDefecto = QStringLiteral("ferreteria.tarin.do");
const QString kPropiaBasePorDefecto = QStringLiteral("tienda_ferreteria");

// Blank or whitespace-only stored text counts as unset, so clearing a setting brings back its
// default.
QString ajuste(const QString& clave, const QString& defecto)
{
    const QString v = Ajustes::de().texto(clave).trimmed();
    return v.isEmpty() ? defecto : v;
}

QString sinBarraFinal(QString s)
{
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

} // namespace

QString Servicio::dominio()
{
    QString d = ajuste(kClaveDominio, kDominioPorDefecto).toLower();
    // Un punto de más a un lado rompería la limpieza del nombre corto ("." + dominio).
    while (d.startsWith(u'.'))
        d.remove(0, 1);
    while (d.endsWith(u'.'))
        d.chop(1);
    // Text made only of dots, such as "..", is emptied by both loops and falls back to the
    // default.
    return d.isEmpty() ? kDominioPorDefecto : d;
}

QString Servicio::baseWeb()
{
    const QString env = qEnvironmentVariable("TARIN_SERVICIO").trimmed();
    // The error names the variable rather than the setting, so the message points at what actually
    // needs changing.
    if (!env.isEmpty()) return validarBase(env, QStringLiteral("TARIN_SERVICIO"));
    return validarBase(ajuste(kClaveWeb, kWebPorDefecto), kClaveWeb);
}

QString Servicio::tiendaPropiaHost()
{
    return ajuste(kClavePropiaHost, kPropiaHostPorDefecto).toLower();
}

QString Servicio::tiendaPropiaBase()
{
    return ajuste(kClavePropiaBase, kPropiaBasePorDefecto);
}

std::optional<QString> Servicio::servidorFijo()
{
    const QString env = qEnvironmentVariable("TARIN_SERVIDOR").trimmed();
    if (env.isEmpty()) return std::nullopt;
    return validarBase(env, QStringLiteral("TARIN_SERVIDOR"));
}

QString Servicio::validarBase(const QString& direccion, const QString& origen)
{
    const QUrl url(direccion, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (esquema != u"https" && esquema != u"http")) {
        throw OdooError(QStringLiteral("%1 no es una dirección válida: «%2».").arg(origen, direccion));
    }
    // En claro viajarían la clave y la cookie de sesión: solo se permite sin salir de este equipo.
    if (esquema == u"http" && !esHostLocal(url.host())) {
        throw OdooError(QStringLiteral("%1 debe usar https:// (http:// solo se permite en este equipo: "
                                       "127.0.0.1 o localhost).")
                            .arg(origen));
    }
    return sinBarraFinal(url.toString(QUrl::FullyEncoded));
}

bool Servicio::esHostLocal(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress ip;
    return ip.setAddress(host) && ip.isLoopback();
}
