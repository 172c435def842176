#include "servidor/servidor.h"

#include "servidor/contrasenas.h"
#include "servidor/despacho.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/lectura/lector_factura.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#ifndef TARIN_VERSION
#define TARIN_VERSION "0.0.0"
#endif

namespace TarinTienda {

namespace {

const QByteArray tipoJson = QByteArrayLiteral("application/json; charset=utf-8");
const QString rutaAutenticar = QStringLiteral("/web/session/authenticate");
const QString rutaSalir = QStringLiteral("/web/session/destroy");
const QString rutaInfoSesion = QStringLiteral("/web/session/get_session_info");
const QString rutaLlamar = QStringLiteral("/web/dataset/call_kw");
const QString rutaSolicitud = QStringLiteral("/api/tarin/solicitud-tienda");
const QString rutaVersion = QStringLiteral("/app/version.json");
// La lectura en vivo de una factura: POST con "Authorization: Ticket …" y {"imagen_b64"}.
const QString rutaLectura = QStringLiteral("/tarin/lectura-factura");

// Topes del cuerpo, antes de analizarlo: entrar y salir caben de sobra en pocos KB; una llamada lleva a
// lo sumo una foto de producto o el soporte de una transferencia (15 MB, un tercio más en base64).
constexpr qsizetype cuerpoEntrarMaximo = 16 * 1024;
constexpr qsizetype cuerpoLlamadaMaximo = 24 * 1024 * 1024;
// Ya analizada, una llamada cualquiera cabe en mucho menos; el tope grande es sólo para las que llevan
// fotos, soportes o documentos.
constexpr qsizetype cuerpoMetodoMaximo = 256 * 1024;
// La foto de una factura en base64 dentro de su JSON: una imagen de hasta 15 MB.
constexpr qsizetype cuerpoLecturaMaximo = 20 * 1024 * 1024;
// Freno de claves: cinco fallos seguidos de un login, o treinta desde una dirección, en un cuarto de hora.
constexpr int fallosPorLogin = 5;
constexpr int fallosPorOrigen = 30;
constexpr qint64 ventanaFallosMs = 15 * 60 * 1000;

QHttpServerResponse respuestaJson(const QJsonValue& cuerpo, QHttpServerResponse::StatusCode estado)
{
    const QByteArray datos = cuerpo.isArray()
                                 ? QJsonDocument(cuerpo.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(cuerpo.toObject()).toJson(QJsonDocument::Compact);
    return QHttpServerResponse(tipoJson, datos, estado);
}

QHttpServerResponse noEncontrado()
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                               QByteArrayLiteral("No encontrado\n"),
                               QHttpServerResponse::StatusCode::NotFound);
}

QHttpServerResponse metodoNoPermitido(const QByteArray& permitido)
{
    QHttpServerResponse r(QByteArrayLiteral("text/plain; charset=utf-8"),
                          QByteArrayLiteral("Método no permitido\n"),
                          QHttpServerResponse::StatusCode::MethodNotAllowed);
    r.addHeader(QByteArrayLiteral("Allow"), permitido);
    return r;
}

QByteArray cabecera(const QHttpServerRequest& peticion, const QByteArray& nombre)
{
    for (const auto& [clave, valor] : peticion.headers())
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0) return valor;
    return {};
}

template <typename Cabeceras> QString cookieSesion(const Cabeceras& cabeceras)
{
    for (const auto& [clave, valor] : cabeceras) {
        if (clave.compare("cookie", Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& par : valor.split(';')) {
            const QByteArray p = par.trimmed();
            if (p.startsWith("session_id=")) return QString::fromLatin1(p.mid(int(sizeof "session_id=") - 1));
        }
    }
    return {};
}

QString cookieSesion(const QHttpServerRequest& peticion)
{
    return cookieSesion(peticion.headers());
}

// Argumento posicional i o, si no vino, el nombrado de kwargs.
QJsonValue argumentoDe(const QJsonArray& args, const QJsonObject& kwargs, int i, const QString& nombre)
{
    return i < args.size() ? args.at(i) : kwargs.value(nombre);
}

// Métodos que llevan archivos (fotos, soportes, facturas y su PDF): los únicos con el tope grande.
bool llevaArchivos(const QString& modelo, const QString& metodo, const QJsonArray& args,
                   const QJsonObject& kwargs)
{
    static const QStringList conArchivos{QStringLiteral("crear_venta_app"), QStringLiteral("leer_factura"),
                                         QStringLiteral("aplicar_entrada_mercancia"),
                                         QStringLiteral("contab_registrar_app")};
    if (conArchivos.contains(metodo)) return true;
    if (modelo != QLatin1String("product.template") && modelo != QLatin1String("product.product"))
        return false;
    // La foto de un producto: create con una o varias fichas, o write con sus valores.
    const QString foto = QStringLiteral("image_1920");
    if (metodo == QLatin1String("write"))
        return argumentoDe(args, kwargs, 1, QStringLiteral("vals")).toObject().contains(foto);
    if (metodo != QLatin1String("create")) return false;
    const QJsonValue v = argumentoDe(args, kwargs, 0, QStringLiteral("vals_list"));
    const QJsonArray fichas = v.isArray() ? v.toArray() : QJsonArray{v};
    for (const QJsonValue& f : fichas)
        if (f.toObject().contains(foto)) return true;
    return false;
}

bool esRutaJsonRpc(const QString& ruta)
{
    return ruta == rutaAutenticar || ruta == rutaSalir || ruta == rutaInfoSesion || ruta == rutaLlamar ||
           ruta.startsWith(rutaLlamar + QLatin1Char('/'));
}

QJsonObject errorInternoGenerico()
{
    return ErrorOdoo::interno(QStringLiteral("Error interno del servidor.")).aJson();
}

// Pone en el sobre el resultado de `hacer`, o su error con la forma de Odoo.
template <typename F> void ejecutar(QJsonObject& sobre, F&& hacer)
{
    try {
        sobre.insert(QStringLiteral("result"), hacer());
    } catch (const ErrorOdoo& e) {
        // Una falla interna (SQLite, por ejemplo) se anota aquí y al cliente le llega sólo que hubo una:
        // el texto de la base describe tablas y consultas.
        if (e.nombre() == QLatin1String("builtins.RuntimeError")) {
            qWarning("tarin-tienda: %s", e.what());
            sobre.insert(QStringLiteral("error"), errorInternoGenerico());
        } else {
            sobre.insert(QStringLiteral("error"), e.aJson());
        }
    } catch (const std::exception& e) {
        qWarning("tarin-tienda: %s", e.what());
        sobre.insert(QStringLiteral("error"), errorInternoGenerico());
    }
}

// Lo que Odoo contesta de una sesión, al entrar y en get_session_info.
QJsonObject infoSesion(const QString& base, const UsuarioAutenticado& u)
{
    return QJsonObject{
        {QStringLiteral("uid"), u.uid},
        {QStringLiteral("db"), base},
        {QStringLiteral("username"), u.login},
        {QStringLiteral("name"), u.nombre},
        {QStringLiteral("company_id"), u.empresa ? QJsonValue(u.empresa) : QJsonValue(false)},
        {QStringLiteral("is_admin"), u.admin},
        {QStringLiteral("is_system"), u.admin},
        {QStringLiteral("server_version"), QStringLiteral("tarin-tienda " TARIN_VERSION)},
        {QStringLiteral("user_context"),
         QJsonObject{{QStringLiteral("lang"), QStringLiteral("es_DO")},
                     {QStringLiteral("tz"), QStringLiteral("America/Santo_Domingo")},
                     {QStringLiteral("uid"), u.uid}}},
    };
}

// Como mucho tantas claves nuevas se calculan de antemano por llamada; las demás, en el momento.
constexpr qsizetype clavesAdelantadas = 10;

QString textoDe(const QJsonObject& o, const QString& nombre)
{
    const QJsonValue v = o.value(nombre);
    if (!v.isString() || v.toString().isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("Falta «%1».").arg(nombre));
    return v.toString();
}

} // namespace

Servidor::Servidor(ConfiguracionServidor configuracion, QObject* parent)
    : QAbstractHttpServer(parent), _configuracion(std::move(configuracion)),
      _almacen(_configuracion.datos, registroTienda()), _sesiones(_configuracion.duracionSesion),
      _servicio(_configuracion.datos, _configuracion.archivoVersion),
      _fallosPorLogin(fallosPorLogin, ventanaFallosMs), _fallosPorOrigen(fallosPorOrigen, ventanaFallosMs)
{
}

Servidor::~Servidor() = default;

QString Servidor::escuchar(const QHostAddress& direccion, quint16 puerto, QString* error)
{
    const bool tls = !_configuracion.certificado.isEmpty();
    const JuezCabeceras juez = [this](const CabecerasPeticion& p) { return _juzgarCabeceras(p); };
    QTcpServer* tcp = nullptr;
    if (tls) {
        QFile fc(_configuracion.certificado);
        QFile fk(_configuracion.clavePrivada);
        if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("No se pudo leer el certificado o la clave.");
            return {};
        }
        const QSslCertificate certificado(&fc, QSsl::Pem);
        const QByteArray pem = fk.readAll();
        QSslKey clave(pem, QSsl::Rsa, QSsl::Pem);
        if (clave.isNull()) clave = QSslKey(pem, QSsl::Ec, QSsl::Pem);
        if (certificado.isNull() || clave.isNull()) {
            *error = QStringLiteral("El certificado o la clave no son PEM válidos.");
            return {};
        }
        QSslConfiguration tlsConfig = QSslConfiguration::defaultConfiguration();
        tlsConfig.setLocalCertificate(certificado);
        tlsConfig.setPrivateKey(clave);
        auto* servidor = new Vigilado<QSslServer>(this, juez);
        servidor->setSslConfiguration(tlsConfig);
        tcp = servidor;
        if (servidor->listen(direccion, puerto)) servidor->entregar();
    } else {
        auto* servidor = new Vigilado<QTcpServer>(this, juez);
        tcp = servidor;
        if (servidor->listen(direccion, puerto)) servidor->entregar();
    }
    const quint16 real = tcp->isListening() ? tcp->serverPort() : 0;
    if (real == 0) {
        delete tcp;
        *error = QStringLiteral("No se pudo escuchar en %1:%2.").arg(direccion.toString()).arg(puerto);
        return {};
    }
    const QString host = direccion.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(direccion.toString())
                             : direccion.toString();
    _direccion = QStringLiteral("%1://%2:%3")
                     .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                     .arg(real);
    return _direccion;
}

std::optional<QByteArray> Servidor::_juzgarCabeceras(const CabecerasPeticion& p) const
{
    const QString ruta = QString::fromUtf8(QByteArray::fromPercentEncoding(p.ruta));
    // Con el largo en las cabeceras no hace falta leer nada para saber que no cabe. Sin él (o por partes)
    // no se sabría hasta haberlo leído todo.
    const auto rechazo = [&](const QString& motivo) -> std::optional<QByteArray> {
        if (esRutaJsonRpc(ruta)) {
            const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                    {QStringLiteral("id"), QJsonValue()},
                                    {QStringLiteral("error"), ErrorOdoo::peticion(motivo).aJson()}};
            return respuestaCruda(200, tipoJson, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
        }
        if (ruta == rutaSolicitud)
            return respuestaCruda(
                400, tipoJson,
                QJsonDocument(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), motivo}})
                    .toJson(QJsonDocument::Compact));
        return respuestaCruda(400, "text/plain; charset=utf-8", motivo.toUtf8() + '\n');
    };
    if (p.malFormada) return rechazo(QStringLiteral("La petición está mal formada."));
    // La lectura en vivo no lleva sesión: su ticket da derecho a mandar una foto grande. Sin ticket vigente
    // no se lee el cuerpo.
    if (ruta == rutaLectura && p.verbo == "POST") {
        const QByteArray auth = p.valor("authorization");
        if (!auth.startsWith("Ticket ") || !_tickets.vigente(QString::fromLatin1(auth.mid(7).trimmed())))
            return respuestaCruda(401, "text/plain; charset=utf-8",
                                  QByteArrayLiteral("Falta un ticket de lectura vigente.\n"));
        if (!p.valor("transfer-encoding").isEmpty() || !p.largo)
            return rechazo(QStringLiteral("Falta el largo del cuerpo (Content-Length)."));
        if (*p.largo > cuerpoLecturaMaximo)
            return respuestaCruda(413, "text/plain; charset=utf-8",
                                  QByteArrayLiteral("La foto pasa del tope de 15 MB.\n"));
        return std::nullopt;
    }
    if (!p.valor("transfer-encoding").isEmpty())
        return rechazo(QStringLiteral("No se acepta un cuerpo por partes (Transfer-Encoding)."));
    const bool conCuerpo = p.verbo != "GET" && p.verbo != "HEAD" && p.verbo != "OPTIONS";
    if (conCuerpo && !p.largo) return rechazo(QStringLiteral("Falta el largo del cuerpo (Content-Length)."));
    // Sólo una sesión vigente da derecho al tope grande de call_kw: quien no entró no manda megas.
    const bool llamada = ruta == rutaLlamar || ruta.startsWith(rutaLlamar + QLatin1Char('/'));
    const QString cookie = cookieSesion(p.cabeceras);
    const qsizetype tope =
        llamada && !cookie.isEmpty() && _sesiones.vigente(cookie).has_value() ? cuerpoLlamadaMaximo : cuerpoEntrarMaximo;
    if (p.largo.value_or(0) > tope) return rechazo(QStringLiteral("La petición es demasiado grande."));
    return std::nullopt;
}

bool Servidor::handleRequest(const QHttpServerRequest& peticion, QTcpSocket* socket)
{
    _esVenta = false;
    _diferido.reset();
    if (peticion.url().path() == rutaLectura) {
        _lecturaEnVivo(peticion, socket);
        return true;
    }
    QHttpServerResponse respuesta = _responder(peticion);
    if (_diferido) {
        Diferido d = std::move(*_diferido);
        _diferido.reset();
        _seguirEnOtroHilo(std::move(d), makeResponder(peticion, socket), socket);
        return true;
    }
    if (!_esVenta || _configuracion.retrasoVentaMs <= 0) {
        respuesta.write(makeResponder(peticion, socket));
        return true;
    }
    // La venta ya quedó confirmada; sólo la respuesta espera, sin detener las demás peticiones. Si el
    // cliente se cansa y cierra la conexión, la respuesta se pierde: es lo que se quiere simular.
    struct Pendiente
    {
        QHttpServerResponder responder;
        QHttpServerResponse respuesta;
    };
    auto pendiente =
        std::make_shared<Pendiente>(Pendiente{makeResponder(peticion, socket), std::move(respuesta)});
    QTimer::singleShot(_configuracion.retrasoVentaMs, this, [pendiente, vivo = QPointer<QTcpSocket>(socket)] {
        if (vivo && vivo->state() == QAbstractSocket::ConnectedState)
            pendiente->respuesta.write(std::move(pendiente->responder));
    });
    return true;
}

void Servidor::missingHandler(const QHttpServerRequest& peticion, QTcpSocket* socket)
{
    noEncontrado().write(makeResponder(peticion, socket));
}

QHttpServerResponse Servidor::_responder(const QHttpServerRequest& peticion)
{
    const QString ruta = peticion.url().path();
    const bool post = peticion.method() == QHttpServerRequest::Method::Post;
    const bool get = peticion.method() == QHttpServerRequest::Method::Get;

    if (ruta == rutaAutenticar)
        return post ? _jsonRpc(peticion, Punto::Autenticar) : metodoNoPermitido("POST");
    if (ruta == rutaSalir) return post ? _jsonRpc(peticion, Punto::Salir) : metodoNoPermitido("POST");
    if (ruta == rutaInfoSesion) return post ? _jsonRpc(peticion, Punto::Sesion) : metodoNoPermitido("POST");
    // Odoo acepta también /web/dataset/call_kw/<modelo>/<método>; manda lo que dice "params".
    if (ruta == rutaLlamar || ruta.startsWith(rutaLlamar + QLatin1Char('/')))
        return post ? _jsonRpc(peticion, Punto::Llamar) : metodoNoPermitido("POST");
    if (ruta == rutaSolicitud) return post ? _solicitudTienda(peticion) : metodoNoPermitido("POST");
    if (ruta == rutaVersion) return get ? _version() : metodoNoPermitido("GET");
    return noEncontrado();
}

QHttpServerResponse Servidor::_jsonRpc(const QHttpServerRequest& peticion, Punto punto)
{
    PeticionRpc rpc;
    rpc.cuerpo = peticion.body();
    rpc.sesion = cookieSesion(peticion);
    rpc.baseCabecera = QString::fromUtf8(cabecera(peticion, "X-Odoo-Database"));
    rpc.baseConsulta = peticion.query().queryItemValue(QStringLiteral("db"), QUrl::FullyDecoded);
    rpc.origen = peticion.remoteAddress().toString();
    rpc.anfitrion = QString::fromLatin1(cabecera(peticion, "Host"));
    return _respuestaRpc(_sobreRpc(rpc, punto), {});
}

QJsonObject Servidor::responderRpc(const PeticionRpc& peticion, Punto punto, QString* cookie)
{
    QJsonObject sobre = _sobreRpc(peticion, punto);
    if (_diferido) {
        // Sin sockets no hay a quién hacer esperar: el cálculo de las claves corre aquí mismo.
        Diferido d = std::move(*_diferido);
        _diferido.reset();
        sobre = d.sobre;
        ejecutar(sobre, [&] { return d.final(d.calculo(), cookie); });
    }
    return sobre;
}

QJsonObject Servidor::_sobreRpc(const PeticionRpc& peticion, Punto punto)
{
    _diferido.reset();
    QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                      {QStringLiteral("id"), QJsonValue()}};
    ejecutar(sobre, [&]() -> QJsonValue {
        // Sin sesión no se analiza nada: quien no entró no hace trabajar al servidor con su cuerpo.
        if (punto == Punto::Llamar) {
            if (peticion.sesion.isEmpty() || !_sesiones.usar(peticion.sesion)) throw ErrorOdoo::sesionCaducada();
        }
        if (peticion.cuerpo.size() > (punto == Punto::Llamar ? cuerpoLlamadaMaximo : cuerpoEntrarMaximo))
            throw ErrorOdoo::peticion(QStringLiteral("La petición es demasiado grande."));
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(peticion.cuerpo, &e);
        if (e.error != QJsonParseError::NoError)
            throw ErrorOdoo::peticion(QStringLiteral("JSON no válido: %1.").arg(e.errorString()));
        if (!doc.isObject())
            throw ErrorOdoo::peticion(QStringLiteral("La petición JSON-RPC debe ser un objeto."));
        const QJsonObject o = doc.object();
        if (o.contains(QStringLiteral("id")))
            sobre.insert(QStringLiteral("id"), o.value(QStringLiteral("id")));
        // get_session_info no lleva parámetros: algunos clientes mandan {} y otros nada.
        if (punto == Punto::Sesion) return _infoSesion(peticion.sesion);
        const QJsonValue params = o.value(QStringLiteral("params"));
        if (!params.isObject())
            throw ErrorOdoo::peticion(QStringLiteral("Faltan los parámetros («params») de la llamada."));
        if (punto == Punto::Autenticar) {
            _diferido = _autenticar(params.toObject(), peticion.origen);
            return {};
        }
        if (punto == Punto::Salir) {
            _sesiones.cerrar(peticion.sesion); // como Odoo: sin sesión también es éxito
            return QJsonValue();
        }
        const DatosLlamada datos{peticion.sesion, peticion.baseCabecera, peticion.baseConsulta,
                                 peticion.cuerpo.size(), peticion.anfitrion};
        _diferido = _llamadaConClaves(datos, params.toObject());
        if (!_diferido) _diferido = _llamadaConLectura(datos, params.toObject());
        return _diferido ? QJsonValue() : _llamar(datos, params.toObject());
    });
    if (_diferido) {
        sobre.remove(QStringLiteral("result"));
        _diferido->sobre = sobre;
    }
    return sobre;
}

QJsonValue Servidor::_infoSesion(const QString& id)
{
    const auto sesion = id.isEmpty() ? std::nullopt : _sesiones.usar(id);
    if (!sesion) throw ErrorOdoo::sesionCaducada();
    if (!_almacen.existe(sesion->base)) {
        _sesiones.cerrar(id);
        throw ErrorOdoo::sesionCaducada();
    }
    BaseTienda& base = _almacen.abrir(sesion->base);
    QSqlQuery q = base.ejecutar(QStringLiteral("SELECT login, name, company_id, tarin_admin FROM res_users "
                                               "WHERE id = ? AND active = 1"),
                                {sesion->uid});
    if (!q.next()) {
        _sesiones.cerrar(id);
        throw ErrorOdoo::sesionCaducada();
    }
    UsuarioAutenticado u;
    u.uid = sesion->uid;
    u.login = q.value(0).toString();
    u.nombre = q.value(1).toString();
    u.empresa = q.value(2).toLongLong();
    u.admin = q.value(3).toInt() != 0;
    return infoSesion(base.nombre(), u);
}

QHttpServerResponse Servidor::_respuestaRpc(const QJsonObject& sobre, const QString& cookie) const
{
    QHttpServerResponse r = respuestaJson(sobre, QHttpServerResponse::StatusCode::Ok);
    if (!cookie.isEmpty()) {
        // Lax: otro sitio no manda la cookie en un POST; Secure bajo HTTPS, para que nunca viaje en claro.
        const bool tls = !_configuracion.certificado.isEmpty();
        r.addHeader(QByteArrayLiteral("Set-Cookie"),
                    QStringLiteral("session_id=%1; Path=/; HttpOnly; SameSite=Lax%2")
                        .arg(cookie, tls ? QStringLiteral("; Secure") : QString())
                        .toLatin1());
    }
    return r;
}

void Servidor::_seguirEnOtroHilo(Diferido diferido, QHttpServerResponder responder, QTcpSocket* socket)
{
    auto d = std::make_shared<Diferido>(std::move(diferido));
    auto pendiente = std::make_shared<QHttpServerResponder>(std::move(responder));
    QtConcurrent::run(d->grupo ? d->grupo : QThreadPool::globalInstance(), d->calculo)
        .then(this, [this, d, pendiente, vivo = QPointer<QTcpSocket>(socket)](ClavesCalculadas claves) {
            QString cookie;
            QJsonObject sobre = d->sobre;
            ejecutar(sobre, [&] { return d->final(std::move(claves), &cookie); });
            // Si el cliente se fue, la sesión abierta queda sin dueño y vence sola.
            if (vivo && vivo->state() == QAbstractSocket::ConnectedState)
                _respuestaRpc(sobre, cookie).write(std::move(*pendiente));
        });
}

Servidor::Diferido Servidor::_autenticar(const QJsonObject& params, const QString& origen)
{
    const QJsonValue db = params.value(QStringLiteral("db"));
    if (!db.isString() || db.toString().isEmpty())
        throw ErrorOdoo::usuario(QStringLiteral("Falta la base de datos («db»)."));
    const QString base = db.toString();
    const QString login = params.value(QStringLiteral("login")).toString();
    const QString clave = params.value(QStringLiteral("password")).toString();
    // Frenado, se contesta como una clave errada y sin gastar PBKDF2: ni la clave buena entra hasta que
    // pasa la ventana.
    const QString porLogin = base + QLatin1Char('\n') + login;
    if (_fallosPorLogin.frenado(porLogin) || _fallosPorOrigen.frenado(origen))
        throw ErrorOdoo::accesoDenegado();
    // El intento cuenta como fallo desde ya: los que están calculándose a la vez también frenan. Si
    // resulta bueno, se descuenta.
    _fallosPorLogin.anotar(porLogin);
    _fallosPorOrigen.anotar(origen);
    // Una tienda o un usuario que no existen se contestan como una clave errada, y con la misma demora:
    // así no se averigua qué tiendas ni qué usuarios hay.
    std::optional<QString> huella;
    if (_almacen.existe(base)) {
        QSqlQuery q = _almacen.abrir(base).ejecutar(
            QStringLiteral("SELECT clave_hash FROM res_users WHERE login = ? AND active = 1"), {login});
        if (q.next()) huella = q.value(0).toString();
        q.finish();
    }
    Diferido d;
    if (!huella) {
        d.calculo = [clave] {
            verificacionSimulada(clave);
            return ClavesCalculadas{};
        };
        d.final = [](ClavesCalculadas, QString*) -> QJsonValue { throw ErrorOdoo::accesoDenegado(); };
        return d;
    }
    d.calculo = [clave, h = *huella] { return ClavesCalculadas::calcular({}, {{clave, h}}); };
    d.final = [this, base, login, clave, porLogin, origen](ClavesCalculadas claves,
                                                          QString* cookie) -> QJsonValue {
        if (!_almacen.existe(base)) throw ErrorOdoo::accesoDenegado();
        BaseTienda& tienda = _almacen.abrir(base);
        Entorno env(tienda, registroTienda(), 0, true);
        // Vuelve a leer al usuario: si lo archivaron o le cambiaron la clave mientras tanto, vale lo de ahora.
        const UsoDeClavesCalculadas uso(std::move(claves));
        const auto usuario = autenticar(env, login, clave);
        if (!usuario) throw ErrorOdoo::accesoDenegado();
        _fallosPorLogin.olvidar(porLogin);
        _fallosPorOrigen.quitarUltimo(origen);
        *cookie = _sesiones.abrir(tienda.nombre(), usuario->uid);
        return infoSesion(tienda.nombre(), *usuario);
    };
    return d;
}

std::optional<Servidor::Diferido> Servidor::_llamadaConClaves(const DatosLlamada& datos,
                                                              const QJsonObject& params)
{
    const QString modelo = params.value(QStringLiteral("model")).toString();
    const QString metodo = params.value(QStringLiteral("method")).toString();
    const QJsonArray args = params.value(QStringLiteral("args")).toArray();
    const QJsonObject kwargs = params.value(QStringLiteral("kwargs")).toObject();
    const auto sesion = _sesiones.vigente(datos.cookie);
    if (!sesion || !_almacen.existe(sesion->base)) return std::nullopt;
    BaseTienda& base = _almacen.abrir(sesion->base);
    QStringList nuevas;
    QList<QPair<QString, QString>> pares;
    const auto nueva = [&](const QJsonValue& v) {
        if (v.isString() && claveAceptable(v.toString()) && nuevas.size() < clavesAdelantadas)
            nuevas << v.toString();
    };
    if (modelo == QLatin1String("pos.order") && metodo == QLatin1String("cambiar_clave_app")) {
        nueva(argumentoDe(args, kwargs, 0, QStringLiteral("nueva")));
        const QJsonValue actual = argumentoDe(args, kwargs, 1, QStringLiteral("actual"));
        if (actual.isString() && !actual.toString().isEmpty()) {
            QSqlQuery q = base.ejecutar(QStringLiteral("SELECT clave_hash FROM res_users WHERE id = ?"),
                                        {sesion->uid});
            if (q.next()) pares.append({actual.toString(), q.value(0).toString()});
            q.finish();
        }
    } else if (modelo == QLatin1String("res.users") &&
               (metodo == QLatin1String("write") || metodo == QLatin1String("create"))) {
        // Sólo un administrador escribe usuarios: nadie más hace calcular huellas de balde.
        QSqlQuery q = base.ejecutar(
            QStringLiteral("SELECT 1 FROM res_users WHERE id = ? AND active = 1 AND tarin_admin = 1"),
            {sesion->uid});
        const bool admin = q.next();
        q.finish();
        if (!admin) return std::nullopt;
        const QJsonValue v = metodo == QLatin1String("write")
                                 ? argumentoDe(args, kwargs, 1, QStringLiteral("vals"))
                                 : argumentoDe(args, kwargs, 0, QStringLiteral("vals_list"));
        for (const QJsonValue& vals : v.isArray() ? v.toArray() : QJsonArray{v})
            nueva(vals.toObject().value(QStringLiteral("password")));
    }
    if (nuevas.isEmpty() && pares.isEmpty()) return std::nullopt;
    Diferido d;
    d.calculo = [nuevas, pares] { return ClavesCalculadas::calcular(nuevas, pares); };
    d.final = [this, datos, params](ClavesCalculadas claves, QString*) {
        const UsoDeClavesCalculadas uso(std::move(claves));
        return _llamar(datos, params);
    };
    return d;
}

std::optional<Servidor::Diferido> Servidor::_llamadaConLectura(const DatosLlamada& datos,
                                                               const QJsonObject& params)
{
    if (params.value(QStringLiteral("model")).toString() != QLatin1String("product.template") ||
        params.value(QStringLiteral("method")).toString() != QLatin1String("leer_factura") ||
        !_sesiones.vigente(datos.cookie))
        return std::nullopt;
    const QByteArray imagen = imagenDeLectura(params.value(QStringLiteral("args")).toArray(),
                                              params.value(QStringLiteral("kwargs")).toObject());
    // El resultado viaja al hilo principal en la misma tarea; la llamada (sesión, permisos, registro)
    // se hace allí como cualquier otra y toma la lectura hecha.
    auto hecha = std::make_shared<QJsonObject>();
    Diferido d;
    d.grupo = &LectorFactura::grupo();
    d.calculo = [imagen, hecha] {
        *hecha = LectorFactura::leerDeUnaVez(imagen);
        return ClavesCalculadas{};
    };
    d.final = [this, datos, params, hecha](ClavesCalculadas, QString*) {
        const UsoDeLecturaHecha uso(*hecha);
        return _llamar(datos, params);
    };
    return d;
}

QJsonValue Servidor::_llamar(const DatosLlamada& datos, const QJsonObject& params)
{
    const QString& id = datos.cookie;
    const auto sesion = id.isEmpty() ? std::nullopt : _sesiones.usar(id);
    if (!sesion) throw ErrorOdoo::sesionCaducada();
    // La sesión vale sólo para su base: otra base nombrada en la petición la invalida, como en Odoo.
    const QString& porCabecera = datos.basePorCabecera;
    const QString& porConsulta = datos.basePorConsulta;
    if ((!porCabecera.isEmpty() && porCabecera != sesion->base) ||
        (!porConsulta.isEmpty() && porConsulta != sesion->base)) {
        _sesiones.cerrar(id);
        throw ErrorOdoo::sesionCaducada();
    }
    if (!_almacen.existe(sesion->base)) {
        _sesiones.cerrar(id);
        throw ErrorOdoo::sesionCaducada();
    }
    BaseTienda& base = _almacen.abrir(sesion->base);
    // Los permisos se leen en cada llamada: un usuario desactivado pierde la sesión al instante. La
    // consulta se termina aquí: una lectura abierta haría que la transacción de escritura que sigue
    // fallara al momento («database is locked») en vez de esperar a un comando de administración.
    std::optional<bool> admin;
    {
        QSqlQuery q = base.ejecutar(
            QStringLiteral("SELECT tarin_admin FROM res_users WHERE id = ? AND active = 1"), {sesion->uid});
        if (q.next()) admin = q.value(0).toInt() != 0;
        q.finish();
    }
    if (!admin) {
        _sesiones.cerrar(id);
        throw ErrorOdoo::sesionCaducada();
    }

    const QString modelo = textoDe(params, QStringLiteral("model"));
    const QString metodo = textoDe(params, QStringLiteral("method"));
    _esVenta = modelo == QLatin1String("pos.order") && metodo == QLatin1String("crear_venta_app");
    const QJsonValue args = params.value(QStringLiteral("args"));
    const QJsonValue kwargs = params.value(QStringLiteral("kwargs"));
    if (!(args.isArray() || args.isUndefined() || args.isNull()) ||
        !(kwargs.isObject() || kwargs.isUndefined() || kwargs.isNull()))
        throw ErrorOdoo::peticion(QStringLiteral("«args» debe ser una lista y «kwargs» un objeto."));
    if (datos.largo > cuerpoMetodoMaximo &&
        !llevaArchivos(modelo, metodo, args.toArray(), kwargs.toObject()))
        throw ErrorOdoo::peticion(QStringLiteral("La petición es demasiado grande."));
    if (modelo == modeloPlantillas && metodo == QLatin1String("ticket_lectura_factura"))
        return _ticketLectura(datos, *sesion);
    Entorno env(base, registroTienda(), sesion->uid, *admin);
    return despachar(env, _sesiones, id, modelo, metodo, args.toArray(), kwargs.toObject());
}

QHttpServerResponse Servidor::_solicitudTienda(const QHttpServerRequest& peticion)
{
    try {
        const Servicio::Respuesta r = _servicio.solicitudTienda(
            peticion.body(), cabecera(peticion, "Content-Type"), peticion.remoteAddress().toString());
        return respuestaJson(r.cuerpo, static_cast<QHttpServerResponse::StatusCode>(r.estado));
    } catch (const std::exception& e) {
        qWarning("tarin-tienda: %s", e.what());
        return respuestaJson(
            QJsonObject{{QStringLiteral("ok"), false},
                        {QStringLiteral("error"), QStringLiteral("Error interno del servicio.")}},
            QHttpServerResponse::StatusCode::InternalServerError);
    }
}

QHttpServerResponse Servidor::_version()
{
    try {
        return QHttpServerResponse(tipoJson, _servicio.manifiesto(), QHttpServerResponse::StatusCode::Ok);
    } catch (const std::exception& e) {
        qWarning("tarin-tienda: %s", e.what());
        return respuestaJson(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())}},
                             QHttpServerResponse::StatusCode::InternalServerError);
    }
}

QJsonValue Servidor::_ticketLectura(const DatosLlamada& datos, const Sesion& sesion)
{
    // El anfitrión por el que llegó el cliente (nombre o dirección, y puerto): con él la dirección sirve
    // también detrás de un nombre o escuchando en todas las interfaces. Uno raro no entra en la dirección.
    static const QRegularExpression valido(
        QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    const bool tls = !_configuracion.certificado.isEmpty();
    const QString esquema = tls ? QStringLiteral("https://") : QStringLiteral("http://");
    const QString base = valido.match(datos.anfitrion).hasMatch() ? esquema + datos.anfitrion : _direccion;
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("url"), base + rutaLectura},
                       {QStringLiteral("ticket"), _tickets.emitir(sesion.base, sesion.uid)}};
}

void Servidor::_lecturaEnVivo(const QHttpServerRequest& peticion, QTcpSocket* socket)
{
    using Estado = QHttpServerResponse::StatusCode;
    const auto texto = [&](Estado estado, const char* mensaje) {
        const QByteArray tipo = QByteArrayLiteral("text/plain; charset=utf-8");
        QHttpServerResponse(tipo, QByteArray(mensaje) + '\n', estado).write(makeResponder(peticion, socket));
    };
    if (peticion.method() != QHttpServerRequest::Method::Post)
        return metodoNoPermitido("POST").write(makeResponder(peticion, socket));
    const QByteArray auth = cabecera(peticion, "Authorization");
    // Se gasta al presentarlo, salga como salga: otro intento necesita otro ticket.
    const auto ticket =
        auth.startsWith("Ticket ") ? _tickets.usar(QString::fromLatin1(auth.mid(7).trimmed())) : std::nullopt;
    if (!ticket) return texto(Estado::Unauthorized, "Falta un ticket de lectura vigente.");
    // El ticket es del usuario que lo pidió: no vale si ya no está activo, ni dentro de la sesión de otro.
    bool activo = false;
    if (_almacen.existe(ticket->base)) {
        QSqlQuery q = _almacen.abrir(ticket->base)
                          .ejecutar(QStringLiteral("SELECT 1 FROM res_users WHERE id = ? AND active = 1"),
                                    {ticket->uid});
        activo = q.next();
        q.finish();
    }
    const QString cookie = cookieSesion(peticion);
    const auto otra = cookie.isEmpty() ? std::nullopt : _sesiones.vigente(cookie);
    if (!activo || (otra && (otra->base != ticket->base || otra->uid != ticket->uid)))
        return texto(Estado::Forbidden, "Ese ticket de lectura no es de este usuario.");
    if (peticion.body().size() > cuerpoLecturaMaximo)
        return texto(Estado::PayloadTooLarge, "La foto pasa del tope de 15 MB.");

    const quint64 id = ++_ultimoFlujo;
    FlujoLectura& f = _flujos[id];
    f.responder = std::make_unique<QHttpServerResponder>(makeResponder(peticion, socket));
    f.socket = socket;
    f.base = ticket->base;
    f.uid = ticket->uid;
    // Cada evento sale en cuanto se escribe, sin esperar a juntar más.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    f.responder->writeStatusLine(Estado::Ok);
    f.responder->writeHeaders(
        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-ndjson; charset=utf-8")},
         {QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked")},
         {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}});
    // Cierra las cabeceras ya: el cliente sabe que la lectura empezó aunque el primer evento tarde.
    f.responder->writeBody(QByteArray());
    socket->flush();

    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(peticion.body(), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject()) {
        _eventoDeLectura(id, {{QStringLiteral("tipo"), QStringLiteral("error")},
                              {QStringLiteral("mensaje"),
                               QStringLiteral("La petición no es un objeto JSON con «imagen_b64».")}});
        _finDeLectura(id);
        return;
    }
    // Los avisos salen en el hilo de la lectura y sólo llevan el número del flujo: el resto vive aquí.
    // Llegan en orden, y el final se encola detrás de ellos.
    LectorFactura::leerEnGrupo(imagenDeLectura({}, doc.object()),
                               [this, id](const QJsonObject& evento) {
                                   QMetaObject::invokeMethod(
                                       this, [this, id, evento] { _eventoDeLectura(id, evento); },
                                       Qt::QueuedConnection);
                               })
        .then(this, [this, id](const std::optional<FacturaAnalizada>&) {
            // Si la lectura ya había terminado, esto corre en el momento: el final se encola detrás de los
            // eventos que aún esperan su turno.
            QMetaObject::invokeMethod(this, [this, id] { _finDeLectura(id); }, Qt::QueuedConnection);
        });
}

void Servidor::_eventoDeLectura(quint64 flujo, const QJsonObject& evento)
{
    const auto it = _flujos.find(flujo);
    if (it == _flujos.end()) return;
    FlujoLectura& f = it->second;
    if (evento.value(QStringLiteral("tipo")).toString() == QLatin1String("fin") && _almacen.existe(f.base)) {
        // Lo que halló la lectura (suplidor, RNC, NCF) queda para la compra que se aplique con ella.
        try {
            BaseTienda& base = _almacen.abrir(f.base);
            Entorno env(base, registroTienda(), f.uid, false);
            base.enTransaccion([&] { guardarLecturaFactura(env, evento); });
        } catch (const std::exception& x) {
            qWarning("tarin-tienda: %s", x.what());
        }
    }
    if (!f.socket || f.socket->state() != QAbstractSocket::ConnectedState) return;
    const QByteArray linea = QJsonDocument(evento).toJson(QJsonDocument::Compact) + '\n';
    f.responder->writeBody(QByteArray::number(linea.size(), 16) + "\r\n" + linea + "\r\n");
    f.socket->flush();
}

void Servidor::_finDeLectura(quint64 flujo)
{
    const auto it = _flujos.find(flujo);
    if (it == _flujos.end()) return;
    if (it->second.socket && it->second.socket->state() == QAbstractSocket::ConnectedState) {
        it->second.responder->writeBody(QByteArrayLiteral("0\r\n\r\n"));
        it->second.socket->flush();
    }
    _flujos.erase(it);
}

} // namespace TarinTienda
