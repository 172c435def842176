#include "core/server/odoo.h"

#include "core/server/servicio.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {

const QString kRutaEntrada = QStringLiteral("/web/session/authenticate");
const QString kRutaLlamada = QStringLiteral("/web/dataset/call_kw");
const QString kClaveIncorrecta = QStringLiteral("Usuario o contraseña incorrectos");
const QString kSesionCerrada = QStringLiteral("Se cerró la sesión. Entra de nuevo.");

// Texto de un valor JSON tal como lo mostraría el servidor; null, false o ausente es "".
QString comoTexto(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        // Odoo manda false en un campo vacío
        return v.toBool() ? QStringLiteral("true") : QString();
    case QJsonValue::Double:
        return v.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

bool esNulo(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined();
}

// "uid" debe ser un entero JSON; 5.0 o "5" no lo son.
std::optional<int> enteroJson(const QJsonValue& v)
{
    const QVariant var = v.toVariant();
    if (var.typeId() != QMetaType::LongLong) return std::nullopt;
    const qlonglong n = var.toLongLong();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return int(n);
}

// La cookie de sesión: la primera cabecera Set-Cookie hasta su primer ";". Qt junta varias cabeceras
// Set-Cookie con saltos de línea; sin cortarlos, el salto acabaría dentro de la cabecera Cookie.
QString cookieDe(const QByteArray& setCookie)
{
    QByteArray primera = setCookie;
    const qsizetype salto = primera.indexOf('\n');
    if (salto >= 0) primera.truncate(salto);
    const qsizetype pc = primera.indexOf(';');
    if (pc >= 0) primera.truncate(pc);
    return QString::fromLatin1(primera);
}

// Cuerpo a texto según el juego de caracteres declarado: "application/json" sin charset es UTF-8;
// un charset reconocido se usa; sin charset o con uno desconocido, Latin-1.
QString decodificar(const QByteArray& cuerpo, const QByteArray& tipoContenido)
{
    const QList<QByteArray> partes = tipoContenido.split(';');
    const QByteArray medio = partes.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const QByteArray p = partes.at(i).trimmed();
        const qsizetype igual = p.indexOf('=');
        if (igual < 0 || p.left(igual).trimmed().toLower() != "charset") continue;
        charset = p.mid(igual + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        break;
    }
    if (charset.isEmpty()) {
        return medio == "application/json" ? QString::fromUtf8(cuerpo) : QString::fromLatin1(cuerpo);
    }
    const auto cod = QStringConverter::encodingForName(charset.constData());
    // "System" dependería del equipo, no de lo que mandó el servidor.
    if (!cod || *cod == QStringConverter::System) return QString::fromLatin1(cuerpo);
    QStringDecoder decodificador(*cod);
    return decodificador.decode(cuerpo);
}

// Texto de un error JSON-RPC: "data"."message", o "Error de Odoo" si falta o es null.
QString mensajeDeError(const QJsonValue& error)
{
    const QJsonValue data = error.toObject().value(QStringLiteral("data"));
    const QJsonValue mensaje = data.toObject().value(QStringLiteral("message"));
    if (!data.isObject() || esNulo(mensaje)) return QStringLiteral("Error de Odoo");
    return comoTexto(mensaje);
}

// La respuesta se borra con deleteLater: quien la espera se reanuda dentro de su señal finished.
struct BorrarLuego
{
    QNetworkReply* r;
    ~BorrarLuego() { r->deleteLater(); }
};

// Qt convierte ciertos estados HTTP en errores (400 en error de protocolo, 404 en contenido, 500 en
// servidor…). El estado no cuenta: si llegó la respuesta, manda el cuerpo. Solo los fallos de red
// (códigos 1 a 99: conexión rechazada o cortada, cuerpo incompleto…) o una respuesta que no llegó
// a ser HTTP son fallos de transporte.
std::optional<ErrorRed> errorDeTransporte(const QNetworkReply& r)
{
    const QNetworkReply::NetworkError e = r.error();
    if (e == QNetworkReply::NoError) return std::nullopt;
    if (e == QNetworkReply::TimeoutError) return ErrorRed(ErrorRed::TiempoAgotado, r.errorString());
    if (e < QNetworkReply::ProxyConnectionRefusedError) return ErrorRed(ErrorRed::Conexion, r.errorString());
    if (r.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return std::nullopt;
    if (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure)
        return ErrorRed(ErrorRed::Protocolo, r.errorString());
    return ErrorRed(ErrorRed::Conexion, r.errorString());
}

} // namespace

Odoo::Odoo(QObject* parent) : QObject(parent), _red(new QNetworkAccessManager(this)) {}

std::shared_ptr<Odoo> Odoo::crear(QString servidor, QString base, int uid, QString cookie, QString usuario,
                                  QString clave)
{
    // Quien suelta la última referencia puede estar dentro de la señal de una respuesta de esta misma
    // sesión; destruir ahí el gestor de red dejaría la señal sobre memoria liberada.
    std::shared_ptr<Odoo> o(new Odoo, [](Odoo* p) {
        if (QCoreApplication::instance() && !QCoreApplication::closingDown())
            p->deleteLater();
        else
            delete p;
    });
    o->servidor = std::move(servidor);
    o->base = std::move(base);
    o->uid = uid;
    o->cookie = std::move(cookie);
    o->usuario = std::move(usuario);
    o->_clave = std::move(clave);
    return o;
}

QJsonObject Odoo::_paramsEntrada() const
{
    return QJsonObject{{QStringLiteral("db"), base},
                       {QStringLiteral("login"), usuario},
                       {QStringLiteral("password"), _clave}};
}

QCoro::Task<Odoo::RespuestaHttp> Odoo::_post(QString ruta, QJsonObject params, int tiempoMs, bool conCookie)
{
    auto yo = shared_from_this();

    QNetworkRequest req{QUrl(servidor + ruta)};
    req.setRawHeader("Content-Type", "application/json");
    if (conCookie) {
        QByteArray c = cookie.toUtf8();
        // Un valor nulo quitaría la cabecera; el servidor la espera aunque vaya vacía.
        if (c.isNull()) c = QByteArray("");
        req.setRawHeader("Cookie", c);
    }
    // La cookie va a mano: el almacén de cookies de Qt no debe añadir ni guardar nada.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Una redirección convertiría el POST en GET y perdería el cuerpo.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                            {QStringLiteral("method"), QStringLiteral("call")},
                            {QStringLiteral("params"), params}};
    QNetworkReply* r = _red->post(req, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
    BorrarLuego borrar{r};

    // Tiempo total de la llamada (setTransferTimeout solo mide silencios). La bandera vive en el
    // montón: el reloj puede sonar después de que esta corrutina haya terminado.
    auto agotado = std::make_shared<bool>(false);
    auto* reloj = new QTimer(r);
    reloj->setSingleShot(true);
    connect(reloj, &QTimer::timeout, r, [r, agotado] {
        *agotado = true;
        r->abort();
    });
    reloj->start(tiempoMs);

    co_await r;
    reloj->stop();

    if (*agotado) throw ErrorRed(ErrorRed::TiempoAgotado, r->errorString());
    if (const std::optional<ErrorRed> e = errorDeTransporte(*r)) throw *e;

    const QString texto = decodificar(r->readAll(), r->rawHeader("Content-Type"));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &pe);
    if (!doc.isObject()) {
        QString detalle = pe.error != QJsonParseError::NoError
                              ? pe.errorString()
                              : QStringLiteral("el cuerpo no es un objeto JSON");
        // El estado dice más que el cuerpo (un 413 de un proxy, por ejemplo) a quien interpreta el fallo.
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estado != 200) detalle = QStringLiteral("HTTP %1: ").arg(estado) + detalle;
        throw ErrorRed(ErrorRed::RespuestaInvalida, detalle);
    }
    co_return RespuestaHttp{doc.object(), r->rawHeader("Set-Cookie")};
}

QCoro::Task<std::shared_ptr<Odoo>> Odoo::entrar(QString tienda, QString usuario, QString clave)
{
    const auto [servidor, base] = _resolver(tienda);
    auto sesion = crear(servidor, base, 0, {}, std::move(usuario), std::move(clave));
    const RespuestaHttp r =
        co_await sesion->_post(kRutaEntrada, sesion->_paramsEntrada(), kTiempoEntrada, false);

    const QJsonValue error = r.cuerpo.value(QStringLiteral("error"));
    if (esNulo(error)) {
        const QJsonValue uid =
            r.cuerpo.value(QStringLiteral("result")).toObject().value(QStringLiteral("uid"));
        if (esNulo(uid)) throw OdooError(kClaveIncorrecta);
        const std::optional<int> n = enteroJson(uid);
        if (!n)
            throw OdooError(QStringLiteral("Respuesta inesperada del servidor: el usuario no es un número."));
        sesion->uid = *n;
        sesion->cookie = cookieDe(r.setCookie);
        co_return sesion;
    }
    const QJsonObject data = error.toObject().value(QStringLiteral("data")).toObject();
    if (comoTexto(data.value(QStringLiteral("name"))).contains(QStringLiteral("AccessDenied")))
        throw OdooError(kClaveIncorrecta);
    throw OdooError(QStringLiteral("No se pudo entrar: ") + comoTexto(data.value(QStringLiteral("message"))));
}

QCoro::Task<QJsonValue> Odoo::_call(QString modelo, QString metodo, QJsonArray args, QJsonObject kwargs,
                                    int tiempoMs, bool reintento)
{
    auto yo = shared_from_this();
    const QJsonObject params{{QStringLiteral("model"), modelo},
                             {QStringLiteral("method"), metodo},
                             {QStringLiteral("args"), args},
                             {QStringLiteral("kwargs"), kwargs}};
    const RespuestaHttp r = co_await _post(kRutaLlamada, params, tiempoMs, true);

    const QJsonValue error = r.cuerpo.value(QStringLiteral("error"));
    if (esNulo(error)) {
        const QJsonValue resultado = r.cuerpo.value(QStringLiteral("result"));
        co_return resultado.isUndefined() ? QJsonValue() : resultado;
    }
    if (!reintento && _esSesionCaducada(r.cuerpo)) {
        co_await _reautenticar();
        co_return co_await _call(modelo, metodo, args, kwargs, tiempoMs, true);
    }
    throw OdooError(mensajeDeError(error));
}

QCoro::Task<> Odoo::_reautenticar()
{
    auto yo = shared_from_this();
    // Un fallo de red aquí sigue siendo un fallo de red (la cola sin conexión lo reintenta);
    // solo una negativa del servidor cierra la sesión.
    const RespuestaHttp r = co_await _post(kRutaEntrada, _paramsEntrada(), kTiempoEntrada, false);
    if (!esNulo(r.cuerpo.value(QStringLiteral("error")))) throw OdooError(kSesionCerrada);
    const std::optional<int> n =
        enteroJson(r.cuerpo.value(QStringLiteral("result")).toObject().value(QStringLiteral("uid")));
    if (!n) throw OdooError(kSesionCerrada);
    uid = *n;
    cookie = cookieDe(r.setCookie);
}

bool Odoo::_esSesionCaducada(const QJsonObject& respuesta)
{
    const QJsonObject data =
        respuesta.value(QStringLiteral("error")).toObject().value(QStringLiteral("data")).toObject();
    if (comoTexto(data.value(QStringLiteral("name"))).contains(QStringLiteral("SessionExpired"))) return true;
    const QString mensaje = comoTexto(data.value(QStringLiteral("message"))).toLower();
    if (mensaje.contains(QStringLiteral("session expired"))) return true;
    return mensaje.contains(QStringLiteral("sesión")) && mensaje.contains(QStringLiteral("expir"));
}

QString Odoo::_textoError(const QJsonObject& m, const QString& porDefecto)
{
    const QString t = comoTexto(m.value(QStringLiteral("error")));
    return t.isEmpty() ? porDefecto : t;
}

QJsonValue Odoo::_verificar(const QJsonValue& resultado)
{
    const QJsonValue error = resultado.toObject().value(QStringLiteral("error"));
    // Un "error" en false es un campo vacío de Odoo, no un rechazo.
    if (!esNulo(error) && error != QJsonValue(false)) throw OdooError(comoTexto(error));
    return resultado;
}

// ---- Resolución del nombre corto ----

QString Odoo::limpiarSlug(const QString& texto)
{
    static const QString kConAcento = QStringLiteral("áàäâãéèëêíìïîóòöôõúùûüñç");
    static const QString kSinAcento = QStringLiteral("aaaaaeeeeiiiiooooouuuunc");

    QString s = texto.trimmed().toLower();
    if (s.startsWith(QStringLiteral("http://")))
        s.remove(0, 7);
    else if (s.startsWith(QStringLiteral("https://")))
        s.remove(0, 8);
    const qsizetype dom = s.indexOf(u'.' + Servicio::dominio());
    if (dom >= 0) s.truncate(dom);
    qsizetype ini = 0;
    while (ini < s.size() && s.at(ini) == u'/')
        ++ini;
    qsizetype fin = s.size();
    while (fin > ini && s.at(fin - 1) == u'/')
        --fin;
    s = s.mid(ini, fin - ini);
    for (QChar& c : s) {
        const qsizetype i = kConAcento.indexOf(c);
        if (i >= 0) c = kSinAcento.at(i);
    }
    return s.trimmed();
}

std::pair<QString, QString> Odoo::_resolver(const QString& texto)
{
    const QString limpio = limpiarSlug(texto);
    QString servidor;
    QString base;
    // Tabla de alias: nombres que no siguen la derivación.
    if (limpio == u"demo" || limpio == u"demo-tienda") {
        servidor = QStringLiteral("https://demo-tienda.") + Servicio::dominio();
        base = QStringLiteral("tienda_demo-tienda");
    } else if (limpio == u"ferreteria" || limpio == u"tarin") {
        servidor = QStringLiteral("https://") + Servicio::tiendaPropiaHost();
        base = Servicio::tiendaPropiaBase();
    } else {
        if (limpio.isEmpty()) {
            throw OdooError(QStringLiteral(
                "Escribe el nombre corto de tu tienda. Lo encuentras en tu correo de acceso."));
        }
        static const QRegularExpression kPatron(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
        if (!kPatron.match(limpio).hasMatch()) {
            throw OdooError(QStringLiteral("El nombre corto de tu tienda va sin espacios ni símbolos — por "
                                           "ejemplo \"bodeguita\", no \"Internet Bodeguita\". Está en tu "
                                           "correo de acceso."));
        }
        servidor = urlDe(limpio);
        const QUrl u(servidor, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty())
            throw OdooError(
                QStringLiteral("Revisa el nombre corto de tu tienda. Está en tu correo de acceso."));
        base = baseDe(limpio);
    }
    // Para desarrollo y pruebas: todas las tiendas van a una sola dirección; la base no cambia.
    if (const std::optional<QString> fijo = Servicio::servidorFijo()) servidor = *fijo;
    return {servidor, base};
}

QString Odoo::urlDe(const QString& texto)
{
    return QStringLiteral("https://") + limpiarSlug(texto) + u'.' + Servicio::dominio();
}

QString Odoo::baseDe(const QString& texto)
{
    return QStringLiteral("tienda_") + limpiarSlug(texto);
}

// ---- Cuenta ----

QCoro::Task<QString> Odoo::nombreEmpresa()
{
    auto yo = shared_from_this();
    // Los argumentos fuera del co_await: g++ 12 no compila listas de inicio dentro de él.
    const QJsonArray args{QJsonArray{uid}, QJsonArray{QStringLiteral("name"), QStringLiteral("company_id")}};
    const QJsonValue r = co_await _call(QStringLiteral("res.users"), QStringLiteral("read"), args);
    const QJsonValue compania = r.toArray().at(0).toObject().value(QStringLiteral("company_id"));
    if (compania.isArray() && compania.toArray().size() > 1) co_return comoTexto(compania.toArray().at(1));
    co_return QString();
}

QCoro::Task<bool> Odoo::requiereCambioClave()
{
    auto yo = shared_from_this();
    const QJsonArray args{QStringLiteral("tarin.pw_pendiente"), false};
    const QJsonValue v =
        co_await _call(QStringLiteral("ir.config_parameter"), QStringLiteral("get_param"), args);
    co_return (v.isString() && v.toString() == u"1") || (v.isDouble() && v.toDouble() == 1.0) ||
        (v.isBool() && v.toBool());
}

QCoro::Task<> Odoo::fijarClave(QString nueva)
{
    auto yo = shared_from_this();
    // Primero la clave en memoria: si el cambio caduca la sesión, volver a entrar usa la nueva.
    _fijarClaveEnMemoria(nueva);
    const QJsonArray args{nueva};
    _verificar(co_await _call(QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"), args));
}
