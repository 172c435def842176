/*
 * Takes public sign-up requests for new stores and serves the version manifest. solicitudTienda
 * checks the content type, body size and per-origin limit. It then validates each field and writes
 * one record into a SQLite file that is created on first use. Only requests that are actually
 * saved count against their origin. solicitudes reads every record back. manifiesto returns either
 * the built-in manifest or a file's bytes once they parse as a JSON object.
 */
#include "servidor/servicio.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#ifndef TARIN_VERSION
#define TARIN_VERSION "0.0.0"
#endif

namespace TarinTienda {

namespace {

const QString modeloSolicitud = QStringLiteral("tarin.solicitud.tienda");
const QStringList giros{QStringLiteral("ferreteria"), QStringLiteral("supermercado"),
                        QStringLiteral("farmacia"), QStringLiteral("quincalleria")};
const QStringList opcionesTienda{QStringLiteral("comanda"), QStringLiteral("credito")};
// Un formulario de alta no trae textos largos; lo que pase de aquí no es una solicitud de verdad.
constexpr int largoMaximo = 200;
// The 8 KiB cap is checked on the raw bytes, before any JSON parsing.
constexpr qsizetype cuerpoMaximo = 8 * 1024;
// Freno por dirección: una persona manda una o dos; más es un programa llenando la lista.
constexpr int solicitudesPorVentana = 5;
// 60 × 60 × 1000 = 3,600,000 ms, one hour, which the constructor pairs with the five-per-window
// limit.
constexpr qint64 ventanaMs = 60 * 60 * 1000;

// The function-local static builds the registry once, on first call. It declares five required
// text fields, a required selection over giros and two optional text fields, and it is closed
// before being returned.
const Registro& registroServicio()
{
    static const Registro registro = [] {
        Registro r;
        Modelo& m = r.modelo(modeloSolicitud);
        for (const char* c : {"negocio", "dueno", "usuario", "whatsapp", "correo"})
            m.campo(QString::fromLatin1(c), TipoCampo::Caracter).obligatorio();
        m.seleccion(QStringLiteral("giro"), giros).obligatorio();
        m.campo(QStringLiteral("features"), TipoCampo::Caracter);
        m.campo(QStringLiteral("origen"), TipoCampo::Caracter);
        r.cerrar();
        return r;
    }();
    return registro;
}

// Every validation failure shares this shape: status 400, "ok" false and a message.
Servicio::Respuesta rechazo(const QString& error)
{
    return {400, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}};
}

} // namespace

Servicio::Servicio(const QString& carpetaDatos, const QString& archivoVersion)
    : _carpeta(carpetaDatos), _archivoVersion(archivoVersion), _porOrigen(solicitudesPorVentana, ventanaMs)
{
}

Servicio::~Servicio() = default;

BaseTienda& Servicio::_base()
{
    // If anything throws before the move at the end, _baseServicio stays empty and the next call
    // tries again from the start.
    if (!_baseServicio) {
        if (!QDir().mkpath(_carpeta))
            throw ErrorOdoo::interno(QStringLiteral("No se pudo crear la carpeta %1.").arg(_carpeta));
        const QString ruta = QDir(_carpeta).filePath(QStringLiteral("servicio.sqlite"));
        // Sólo el dueño lee los datos de contacto; los -wal y -shm de SQLite heredan estos permisos.
        QFile archivo(ruta);
        // Opening read-write creates the file if it is missing, so the owner-only permissions are
        // set before SQLite ever opens it.
        if (!archivo.open(QIODevice::ReadWrite) ||
            !archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw ErrorOdoo::interno(QStringLiteral("No se pudo preparar %1.").arg(ruta));
        archivo.close();
        auto base = std::make_unique<BaseTienda>(ruta, QStringLiteral("servicio"));
        base->migrar(registroServicio());
        // The pointer is stored only after migrar succeeds, so a failed migration leaves nothing
        // cached.
        _baseServicio = std::move(base);
    }
    return *_baseServicio;
}

Servicio::Respuesta Servicio::solicitudTienda(const QByteArray& cuerpo, const QByteArray& tipo,
                                              const QString& origen)
{
    // Sólo JSON: un formulario de otro sitio (text/plain) no llega a guardar nada.
    if (!tipo.trimmed().toLower().startsWith("application/json"))
        return rechazo(QStringLiteral("La solicitud debe enviarse como application/json."));
    if (cuerpo.size() > cuerpoMaximo) return rechazo(QStringLiteral("La solicitud es demasiado grande."));
    // Only checked here; the origin is noted at the end, after the insert succeeds, so rejected or
    // failing requests never use up the allowance.
    if (_porOrigen.frenado(origen))
        return {429, QJsonObject{{QStringLiteral("ok"), false},
                                 {QStringLiteral("error"),
                                  QStringLiteral("Ya recibimos varias solicitudes desde aquí; te escribimos "
                                                 "pronto.")}}};
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return rechazo(QStringLiteral("La solicitud debe ser un objeto JSON."));
    const QJsonObject o = doc.object();

    QJsonObject valores;
    // Same five names as the required fields in registroServicio; the two lists must stay in step.
    for (const char* c : {"negocio", "dueno", "usuario", "whatsapp", "correo"}) {
        const QString nombre = QString::fromLatin1(c);
        const QJsonValue v = o.value(nombre);
        const QString texto = v.toString().trimmed();
        // The value is trimmed first, so "   " counts as missing. A number or null fails the
        // isString check.
        if (!v.isString() || texto.isEmpty()) return rechazo(QStringLiteral("Falta «%1».").arg(nombre));
        // Length is measured after trimming, in UTF-16 code units.
        if (texto.size() > largoMaximo)
            return rechazo(QStringLiteral("«%1» es demasiado largo.").arg(nombre));
        // Rejects ASCII control characters, which include tab and newline, so multi-line input is
        // refused.
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
        if (texto.contains(control))
            return rechazo(QStringLiteral("«%1» tiene caracteres no válidos.").arg(nombre));
        valores.insert(nombre, texto);
    }
    const QJsonValue giro = o.value(QStringLiteral("giro"));
    // Exact match with no trimming or case folding: "Farmacia" is rejected.
    if (!giro.isString() || !giros.contains(giro.toString()))
        return rechazo(QStringLiteral("«giro» debe ser uno de: %1.").arg(giros.join(QStringLiteral(", "))));
    valores.insert(QStringLiteral("giro"), giro);

    const QJsonValue features = o.value(QStringLiteral("features"));
    QJsonArray elegidas;
    // An absent key means no features, which is stored as "[]". An explicit null is not undefined,
    // so it fails the array check.
    if (!features.isUndefined()) {
        if (!features.isArray()) return rechazo(QStringLiteral("«features» debe ser una lista."));
        for (const QJsonValue& f : features.toArray()) {
            if (!f.isString() || !opcionesTienda.contains(f.toString()))
                return rechazo(QStringLiteral("«features» sólo admite: %1.")
                                   .arg(opcionesTienda.join(QStringLiteral(", "))));
            // Duplicates are dropped and first order is kept: ["credito","comanda","credito"] is
            // stored as ["credito","comanda"].
            if (!elegidas.contains(f)) elegidas.append(f);
        }
    }
    // The field is declared as text, so the list is stored as compact JSON text and parsed back in
    // solicitudes.
    valores.insert(QStringLiteral("features"),
                   QString::fromUtf8(QJsonDocument(elegidas).toJson(QJsonDocument::Compact)));
    valores.insert(QStringLiteral("origen"), origen);

    BaseTienda& base = _base();
    Entorno env(base, registroServicio(), 0, true);
    // If the insert throws, the exception propagates to the caller and the origin is not noted.
    base.enTransaccion([&] { env.crear(modeloSolicitud, valores); });
    _porOrigen.anotar(origen);
    return {200, QJsonObject{{QStringLiteral("ok"), true}}};
}

QJsonArray Servicio::solicitudes()
{
    Entorno env(_base(), registroServicio(), 0, true);
    const QStringList campos{
        QStringLiteral("create_date"), QStringLiteral("negocio"),  QStringLiteral("dueno"),
        QStringLiteral("usuario"),     QStringLiteral("whatsapp"), QStringLiteral("correo"),
        QStringLiteral("giro"),        QStringLiteral("features"), QStringLiteral("origen")};
    QJsonArray r;
    // An empty search domain selects every stored request.
    for (const QJsonValue& v : env.leer(modeloSolicitud, env.buscar(modeloSolicitud, {}), campos)) {
        QJsonObject o = v.toObject();
        // Turns the stored text back into a list; text that does not parse as an array gives an
        // empty array.
        o.insert(QStringLiteral("features"),
                 QJsonDocument::fromJson(o.value(QStringLiteral("features")).toString().toUtf8()).array());
        r.append(o);
    }
    return r;
}

QJsonObject Servicio::manifiestoIncorporado()
{
    // TARIN_VERSION falls back to "0.0.0" when the build does not define it.
    const QString version = QStringLiteral(TARIN_VERSION);
    return {{QStringLiteral("latest"), version},
            {QStringLiteral("win_latest"), version},
            {QStringLiteral("win_url"), QString()},
            {QStringLiteral("min_required"), QString()},
            {QStringLiteral("notes"), QString()}};
}

QByteArray Servicio::manifiesto() const
{
    // An empty path selects the built-in manifest, which is serialized fresh on each call.
    if (_archivoVersion.isEmpty())
        return QJsonDocument(manifiestoIncorporado()).toJson(QJsonDocument::Compact);
    QFile f(_archivoVersion);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorOdoo::interno(QStringLiteral("No se pudo leer %1.").arg(_archivoVersion));
    const QByteArray datos = f.readAll();
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(datos, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        throw ErrorOdoo::interno(QStringLiteral("%1 no es un objeto JSON.").arg(_archivoVersion));
    // Returns the file's original bytes rather than re-serializing doc, so its formatting reaches
    // clients unchanged.
    return datos;
}

} // namespace TarinTienda
