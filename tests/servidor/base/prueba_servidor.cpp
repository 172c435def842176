// Pruebas del servidor de tienda tarin-tienda: el binario real sobre HTTP en 127.0.0.1, y la capa de
// modelos de la biblioteca sobre archivos SQLite reales.

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/modelo.h"
#include "tests/support/servidor_tienda.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TarinTienda;

namespace {

// Error name the server gives for any refused login, in error.data.name.
const QString accesoDenegado = QStringLiteral("odoo.exceptions.AccessDenied");
// Error name for a call with no valid session, whatever the reason the session is missing.
const QString sesionCaducada = QStringLiteral("odoo.http.SessionExpiredException");

// Parsed reply; estado stays 0 when no reply arrived in time or the connection could not be made.
struct Respuesta
{
    int estado = 0;
    QByteArray cuerpo;
    QHash<QByteArray, QByteArray> cabeceras; // nombres en minúsculas

    // A body that is not a JSON object yields an empty object, so error() is empty and resultado()
    // undefined instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(cuerpo).object(); }
    // JSON-RPC errors look like {"error": {"message": …, "data": {"name": …, "message": …}}};
    // nombreError and mensajeError read the inner data.
    QJsonObject error() const { return json().value(QStringLiteral("error")).toObject(); }
    QString nombreError() const
    {
        return error().value(QStringLiteral("data")).toObject().value(QStringLiteral("name")).toString();
    }
    QString mensajeError() const
    {
        return error().value(QStringLiteral("data")).toObject().value(QStringLiteral("message")).toString();
    }
    // Undefined when the reply has no "result" member, which tests use to confirm that a refused
    // call gave no data.
    QJsonValue resultado() const { return json().value(QStringLiteral("result")); }
};

// Cliente HTTP mínimo y síncrono para las pruebas; sin almacén de cookies, la cookie va a mano.
class Http
{
public:
    // Default TLS settings; the https test replaces the CA certificates so only the test
    // certificate is trusted.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();

    // Sends any verb synchronously by running a local event loop until the reply finishes or 20
    // seconds pass.
    Respuesta enviar(const QByteArray& verbo, const QString& url, const QByteArray& cuerpo = {},
                     const QList<QPair<QByteArray, QByteArray>>& cabeceras = {})
    {
        QNetworkRequest peticion{QUrl(url)};
        // Manual cookie control keeps QNetworkAccessManager from storing or adding cookies, so
        // each request carries only the Cookie header given explicitly.
        peticion.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        peticion.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        peticion.setSslConfiguration(tls);
        // A raw Content-Type in cabeceras is set after this and replaces it, which
        // solicitudTiendaFrenadaYPrivada uses to send text/plain.
        peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto& [nombre, valor] : cabeceras)
            peticion.setRawHeader(nombre, valor);
        QNetworkReply* r = _red.sendCustomRequest(peticion, verbo, cuerpo);
        QEventLoop bucle;
        QObject::connect(r, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        // Upper bound on the wait; a reply that never comes leaves estado at 0.
        QTimer::singleShot(20000, &bucle, &QEventLoop::quit);
        bucle.exec();
        Respuesta resp;
        // If the timer ended the loop first the request is aborted and Respuesta keeps its
        // defaults.
        if (r->isFinished()) {
            resp.estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            resp.cuerpo = r->readAll();
            // Names are lowercased so lookups such as "set-cookie" do not depend on the server's
            // case; a repeated header keeps only its last value.
            for (const auto& [nombre, valor] : r->rawHeaderPairs())
                resp.cabeceras.insert(nombre.toLower(), valor);
        } else {
            r->abort();
        }
        // deleteLater frees the reply once control returns to an event loop.
        r->deleteLater();
        return resp;
    }

    Respuesta rpc(const QString& url, const QJsonObject& params, const QString& cookie = {},
                  const QList<QPair<QByteArray, QByteArray>>& cabeceras = {})
    {
        // Como el cliente: sin "id".
        const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("method"), QStringLiteral("call")},
                                {QStringLiteral("params"), params}};
        auto todas = cabeceras;
        // The Cookie header is always added, with the given text or an empty value when no cookie
        // is passed.
        todas.append({QByteArrayLiteral("Cookie"), cookie.toUtf8()});
        return enviar("POST", url, QJsonDocument(sobre).toJson(QJsonDocument::Compact), todas);
    }

    Respuesta autenticar(const QString& base, const QString& db, const QString& login, const QString& clave)
    {
        return rpc(base + QStringLiteral("/web/session/authenticate"), {{QStringLiteral("db"), db},
                                                                        {QStringLiteral("login"), login},
                                                                        {QStringLiteral("password"), clave}});
    }

    // La cookie "session_id=…" de un inicio de sesión correcto; vacía si no lo fue.
    QString entrar(const QString& base, const QString& db, const QString& login, const QString& clave)
    {
        // Only the first Set-Cookie header is used; a refused login has none, so c is empty.
        const QByteArray c = autenticar(base, db, login, clave).cabeceras.value("set-cookie");
        // Keeps "session_id=…" without the attributes after ';'; with no ';' left(-1) returns the
        // whole array, so an empty header stays empty.
        return QString::fromLatin1(c.left(c.indexOf(';')));
    }

    // The ruta parameter lets tests use the long route or add a ?db= query while keeping the same
    // call body.
    Respuesta llamar(const QString& base, const QString& cookie, const QString& modelo, const QString& metodo,
                     const QJsonArray& args = {}, const QJsonObject& kwargs = {},
                     const QList<QPair<QByteArray, QByteArray>>& cabeceras = {},
                     const QString& ruta = QStringLiteral("/web/dataset/call_kw"))
    {
        return rpc(base + ruta,
                   {{QStringLiteral("model"), modelo},
                    {QStringLiteral("method"), metodo},
                    {QStringLiteral("args"), args},
                    {QStringLiteral("kwargs"), kwargs}},
                   cookie, cabeceras);
    }

private:
    QNetworkAccessManager _red;
};

// Conexión HTTP cruda: manda bytes tal cual (cabeceras que ningún cliente de Qt mandaría) y lee
// respuestas enteras, una tras otra en la misma conexión.
class Cruda
{
public:
    // Does not own the socket; the caller keeps it alive for as long as the Cruda is used.
    explicit Cruda(QTcpSocket* socket) : _s(socket) {}

    // Conecta a la dirección base "http(s)://host:puerto"; en https el socket debe ser un QSslSocket.
    bool conectar(const QString& base)
    {
        const QUrl url(base);
        if (auto* tls = qobject_cast<QSslSocket*>(_s)) {
            // The base must carry an explicit port, as every ServidorTienda base does.
            tls->connectToHostEncrypted(url.host(), quint16(url.port()));
            return tls->waitForEncrypted(20000);
        }
        _s->connectToHost(url.host(), quint16(url.port()));
        return _s->waitForConnected(20000);
    }

    // Writes without waiting; the bytes leave while leer or another wait runs the event loop.
    void mandar(const QByteArray& datos) { _s->write(datos); }

    // La siguiente respuesta entera (cabeceras y cuerpo por Content-Length); estado 0 si no llegó.
    Respuesta leer()
    {
        // Returned as is with estado 0 if the 20 second wait ends or the socket closes before a
        // full reply.
        Respuesta r;
        (void)QTest::qWaitFor(
            [&] {
                // Bytes beyond one reply stay in _pendiente for the next leer on the same
                // connection.
                _pendiente += _s->readAll();
                const qsizetype fin = _pendiente.indexOf("\r\n\r\n");
                // Headers not complete yet: keep waiting unless the server already closed the
                // connection.
                if (fin < 0) return _s->state() == QAbstractSocket::UnconnectedState;
                // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes below; the
                // first line is the status line.
                const QList<QByteArray> lineas = _pendiente.left(fin).split('\n');
                qsizetype largo = 0;
                for (const QByteArray& l : lineas.mid(1)) {
                    const qsizetype dos = l.indexOf(':');
                    r.cabeceras.insert(l.left(dos).trimmed().toLower(), l.mid(dos + 1).trimmed());
                }
                // A reply without Content-Length is treated as having an empty body.
                largo = r.cabeceras.value("content-length").toLongLong();
                // Waits until the whole announced body has arrived.
                if (_pendiente.size() < fin + 4 + largo) return _s->state() == QAbstractSocket::UnconnectedState;
                // For "HTTP/1.1 400 Bad Request" the second space-separated part, "400", becomes
                // estado.
                r.estado = lineas.value(0).split(' ').value(1).toInt();
                r.cuerpo = _pendiente.mid(fin + 4, largo);
                // Removes exactly one reply, so a second reply on the same connection is read next
                // time.
                _pendiente.remove(0, fin + 4 + largo);
                return true;
            },
            20000);
        return r;
    }

    // True once the server has closed the connection within 20 seconds.
    bool cerrada()
    {
        return QTest::qWaitFor([&] { return _s->state() == QAbstractSocket::UnconnectedState; }, 20000);
    }

private:
    QTcpSocket* _s;
    QByteArray _pendiente;
};

// Petición POST cruda con las cabeceras dadas y el cuerpo (que puede no cuadrar con el largo anunciado).
QByteArray postCrudo(const QByteArray& ruta, const QByteArray& cabeceras, const QByteArray& cuerpo = {})
{
    return "POST " + ruta + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           cabeceras + "\r\n" + cuerpo;
}

// Lista JSON de valores. QJsonArray{otraLista} copiaría la lista en vez de anidarla.
template <typename... T> QJsonArray lista(const T&... valores)
{
    QJsonArray r;
    (r.append(QJsonValue(valores)), ...);
    return r;
}

// Invalid JSON gives an empty array, which as a domain matches all active records.
QJsonArray dominio(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Names are sorted so comparisons do not depend on the order the server returns.
QStringList nombres(const QJsonValue& registros)
{
    QStringList r;
    for (const QJsonValue& v : registros.toArray())
        r << v.toObject().value(QStringLiteral("name")).toString();
    r.sort();
    return r;
}

QStringList ordenados(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// Most tests share one server and the session in _admin; tests that need a short session, a
// restart, TLS or many failed logins start their own ServidorTienda. Slots run in declaration
// order and some depend on it: counts of 7 partners hold only before borrarComoOdoo adds more, and
// frenoDeClavesFallidas relies on the password set in cambiarClaveApp.
class PruebaServidor : public QObject
{
    Q_OBJECT

private slots:
    // Creates the shops, starts the server, logs in as admin and adds the eight contacts.
    void initTestCase();

    void entrarDaCookieYUsuario();
    void entrarRechazado_data();
    void entrarRechazado();
    void sinSesionValida_data();
    void sinSesionValida();
    void sesionCaduca();
    void sesionAtadaASuBase_data();
    void sesionAtadaASuBase();
    void rutaLargaDeCallKw();
    void erroresSinCaida_data();
    void erroresSinCaida();
    void salirCierraLaSesion();
    void errorInternoSinDetalles();
    void cuerpoSinSesionNoSeAnaliza();
    void cuerpoRechazadoSinLeerlo_data();
    void cuerpoRechazadoSinLeerlo();

    void buscarConDominio_data();
    void buscarConDominio();
    void ordenLimiteYConteo();
    void inyeccionNoHaceNada_data();
    void inyeccionNoHaceNada();
    void valoresConFormaDeOdoo();
    void escrituraValidadaYSoloAdmin();
    void cargasAbsurdasRechazadas_data();
    void cargasAbsurdasRechazadas();
    void topeDelCuerpoPorMetodo_data();
    void topeDelCuerpoPorMetodo();
    void deudasYSoportesSoloPorSusMetodos_data();
    void deudasYSoportesSoloPorSusMetodos();
    void borrarComoOdoo_data();
    void borrarComoOdoo();
    void camposComoOdoo_data();
    void camposComoOdoo();
    void datosDeLaSesion_data();
    void datosDeLaSesion();

    void cambiarClaveApp();
    void claveActualYSesionesDelUsuario();
    void parametrosDeConfiguracion();

    void solicitudTiendaGuardada();
    void solicitudTiendaInvalida_data();
    void solicitudTiendaInvalida();
    void solicitudTiendaFrenadaYPrivada();
    void manifiestoDeVersion();
    void rutasDesconocidas();

    void demoCreadaUnaVez();
    void datosSobrevivenAlReinicio();
    void frenoDeClavesFallidas();
    void clavesNoDetienenLecturas();
    void https();

    void migracionAgregaColumnas();
    void basesConSincronizacionCompleta();

private:
    // Calls a method as admin and returns "result"; errors are only logged, so the caller sees an
    // undefined value.
    QJsonValue _resultado(const QString& modelo, const QString& metodo, const QJsonArray& args,
                          const QJsonObject& kwargs = {});

    // Shared server holding tienda_prueba, tienda_otra and tienda_temporal.
    ServidorTienda _s;
    Http _http;
    QString _admin; // cookie del administrador de tienda_prueba
    // Partner ids by contact name, filled in initTestCase and read by the data functions, which
    // run afterwards.
    QHash<QString, qint64> _ids;
};

void PruebaServidor::initTestCase()
{
    QVERIFY2(
        _s.crearTienda(QStringLiteral("prueba"), QStringLiteral("admin"), QStringLiteral("clave-prueba")),
        qPrintable(_s.ultimoError()));
    QVERIFY2(_s.crearTienda(QStringLiteral("otra"), QStringLiteral("otro"), QStringLiteral("clave-otra")),
             qPrintable(_s.ultimoError()));
    // The shop created with the extra true argument is the one whose tarin.pw_pendiente reads "1"
    // in cambiarClaveApp.
    QVERIFY2(_s.crearTienda(QStringLiteral("temporal"), QStringLiteral("dueno"), QStringLiteral("temporal1"),
                            true),
             qPrintable(_s.ultimoError()));
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    // The shared server listens on loopback over plain http.
    QVERIFY(_s.base().startsWith(QLatin1String("http://127.0.0.1:")));
    _admin = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                          QStringLiteral("clave-prueba"));
    QVERIFY(!_admin.isEmpty());

    struct Contacto
    {
        const char* nombre;
        const char* vat;
        const char* telefono;
        int compras;
        const char* padre;
        bool activo;
    };
    // Parents come before their children because each child looks up its parent's id in _ids; the
    // last contact is archived, so searches see seven active contacts out of eight.
    const Contacto contactos[] = {
        {"Ángela Núñez", "00112345673", "809-555-0101", 2, nullptr, true},
        {"ANGEL PÉREZ", nullptr, "829-555-0102", 0, nullptr, true},
        {"Ferretería Báez", "130456781", nullptr, 5, nullptr, true},
        {"Luis Báez", nullptr, nullptr, 0, "Ferretería Báez", true},
        {"Rosa Báez", nullptr, nullptr, 1, "Ferretería Báez", true},
        {"Pedro Báez", nullptr, nullptr, 0, "Rosa Báez", true},
        {"50% Descuento SRL", "131000002", nullptr, 0, nullptr, true},
        {"Cliente Archivado", nullptr, nullptr, 3, nullptr, false},
    };
    for (const Contacto& c : contactos) {
        QJsonObject v{{QStringLiteral("name"), QString::fromUtf8(c.nombre)},
                      {QStringLiteral("customer_rank"), c.compras},
                      {QStringLiteral("active"), c.activo}};
        if (c.vat) v.insert(QStringLiteral("vat"), QString::fromLatin1(c.vat));
        if (c.telefono) v.insert(QStringLiteral("phone"), QString::fromLatin1(c.telefono));
        // The parent's id was stored by an earlier pass of this loop.
        if (c.padre) v.insert(QStringLiteral("parent_id"), _ids.value(QString::fromUtf8(c.padre)));
        const QJsonValue id = _resultado(QStringLiteral("res.partner"), QStringLiteral("create"), {v});
        QVERIFY(id.isDouble());
        _ids.insert(QString::fromUtf8(c.nombre), id.toInteger());
    }
}

// Used wherever a test only needs the result; a failing call shows up as a logged warning plus a
// failed comparison.
QJsonValue PruebaServidor::_resultado(const QString& modelo, const QString& metodo, const QJsonArray& args,
                                      const QJsonObject& kwargs)
{
    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, metodo, args, kwargs);
    if (!r.error().isEmpty())
        qWarning("%s.%s: %s", qPrintable(modelo), qPrintable(metodo), qPrintable(r.mensajeError()));
    return r.resultado();
}

// Checks the cookie attributes, the JSON-RPC reply shape and the user data of a good login, and
// that two logins get different ids.
void PruebaServidor::entrarDaCookieYUsuario()
{
    const Respuesta r = _http.autenticar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                                         QStringLiteral("clave-prueba"));
    QCOMPARE(r.estado, 200);
    QCOMPARE(r.cabeceras.value("content-type"), QByteArray("application/json; charset=utf-8"));
    const QByteArray cookie = r.cabeceras.value("set-cookie");
    QVERIFY2(cookie.startsWith("session_id="), cookie.constData());
    QVERIFY(cookie.contains("; Path=/"));
    QVERIFY(cookie.contains("HttpOnly"));
    QVERIFY(cookie.contains("; SameSite=Lax"));
    // Sin HTTPS no puede llevar Secure: el navegador no la devolvería.
    QVERIFY(!cookie.contains("Secure"));
    // Al menos 128 bits aleatorios en base64: 22 caracteres o más.
    QVERIFY(cookie.indexOf(';') - int(sizeof "session_id=") + 1 >= 22);

    const QJsonObject o = r.json();
    // The request carried no id, and the reply still includes "id" set to null.
    QVERIFY(o.contains(QStringLiteral("id")) && o.value(QStringLiteral("id")).isNull());
    QVERIFY(!o.contains(QStringLiteral("error")));
    const QJsonObject res = r.resultado().toObject();
    QVERIFY(res.value(QStringLiteral("uid")).isDouble());
    QCOMPARE(res.value(QStringLiteral("db")).toString(), QStringLiteral("tienda_prueba"));
    QCOMPARE(res.value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
    QVERIFY(res.value(QStringLiteral("company_id")).isDouble());

    // Dos inicios de sesión no comparten identificador.
    const QString otra = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                                      QStringLiteral("clave-prueba"));
    QVERIFY(!otra.isEmpty());
    // The second login's session id differs from the first.
    QVERIFY(QByteArray(otra.toLatin1()) != cookie.left(cookie.indexOf(';')));
}

// Rows combine a base, a login and a password that must all be refused without a session.
void PruebaServidor::entrarRechazado_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("denegado"); // AccessDenied; si no, otro error con mensaje

    QTest::newRow("clave equivocada") << "tienda_prueba"
                                      << "admin"
                                      << "clave-Prueba" << true;
    QTest::newRow("clave vacía") << "tienda_prueba"
                                 << "admin"
                                 << "" << true;
    QTest::newRow("usuario inexistente") << "tienda_prueba"
                                         << "nadie"
                                         << "clave-prueba" << true;
    // The login exists only in tienda_otra, so its correct password does not open tienda_prueba.
    QTest::newRow("clave de otra tienda") << "tienda_prueba"
                                          << "otro"
                                          << "clave-otra" << true;
    // Una tienda que no existe se contesta igual que una clave errada: no se averigua cuáles hay.
    QTest::newRow("base inexistente") << "tienda_nada"
                                      << "admin"
                                      << "clave-prueba" << true;
    // A path-like name is refused like any unknown shop.
    QTest::newRow("base con ruta") << "../tiendas/tienda_prueba"
                                   << "admin"
                                   << "clave-prueba" << true;
    // An empty base gives an error other than AccessDenied, but still with a message.
    QTest::newRow("base vacía") << ""
                                << "admin"
                                << "clave-prueba" << false;
}

void PruebaServidor::entrarRechazado()
{
    QFETCH(QString, db);
    QFETCH(QString, login);
    QFETCH(QString, clave);
    QFETCH(bool, denegado);

    const Respuesta r = _http.autenticar(_s.base(), db, login, clave);
    QCOMPARE(r.estado, 200);
    // A refused login never sets a cookie and carries no result.
    QVERIFY(!r.cabeceras.contains("set-cookie"));
    QVERIFY(r.json().value(QStringLiteral("result")).isUndefined());
    if (denegado) {
        QCOMPARE(r.nombreError(), accesoDenegado);
        QCOMPARE(r.mensajeError(), QStringLiteral("Access Denied"));
    } else {
        QVERIFY(!r.nombreError().contains(QLatin1String("AccessDenied")));
        QVERIFY(!r.mensajeError().isEmpty());
    }
}

// A missing, empty, made-up or unrelated cookie all get the same expired-session error.
void PruebaServidor::sinSesionValida_data()
{
    QTest::addColumn<QString>("cookie");
    QTest::newRow("sin cookie") << QString();
    QTest::newRow("cookie vacía") << QStringLiteral("session_id=");
    QTest::newRow("sesión inventada")
        << QStringLiteral("session_id=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    QTest::newRow("otra cookie") << QStringLiteral("tema=oscuro");
}

void PruebaServidor::sinSesionValida()
{
    QFETCH(QString, cookie);
    const Respuesta r = _http.llamar(_s.base(), cookie, QStringLiteral("res.partner"),
                                     QStringLiteral("search_count"), lista(QJsonArray{}));
    QCOMPARE(r.estado, 200);
    QCOMPARE(r.nombreError(), sesionCaducada);
    QCOMPARE(r.mensajeError(), QStringLiteral("Session expired"));
}

// Own server with session lifetime 1; the 1.5 second wait below outlasts it.
void PruebaServidor::sesionCaduca()
{
    ServidorTienda s;
    s.duracionSesion(1);
    QVERIFY2(s.crearTienda(QStringLiteral("breve"), QStringLiteral("ana"), QStringLiteral("clave-ana")),
             qPrintable(s.ultimoError()));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    const QString db = QStringLiteral("tienda_breve");
    const QString cookie = _http.entrar(s.base(), db, QStringLiteral("ana"), QStringLiteral("clave-ana"));
    QVERIFY(!cookie.isEmpty());
    // The session works before the wait.
    QVERIFY(_http
                .llamar(s.base(), cookie, QStringLiteral("res.users"), QStringLiteral("search_count"),
                        lista(QJsonArray{}))
                .error()
                .isEmpty());

    QTest::qWait(1500);
    const Respuesta r = _http.llamar(s.base(), cookie, QStringLiteral("res.users"),
                                     QStringLiteral("search_count"), lista(QJsonArray{}));
    QCOMPARE(r.nombreError(), sesionCaducada);

    // Volver a entrar, como hace el cliente, da una sesión nueva que sí sirve.
    const QString nueva = _http.entrar(s.base(), db, QStringLiteral("ana"), QStringLiteral("clave-ana"));
    QVERIFY(!nueva.isEmpty() && nueva != cookie);
    // The new session counts users in tienda_breve, which has only ana, so the result is 1.
    QCOMPARE(_http
                 .llamar(s.base(), nueva, QStringLiteral("res.users"), QStringLiteral("search_count"),
                         lista(QJsonArray{}))
                 .resultado()
                 .toInt(),
             1);
}

// Two ways a request can point at another shop's database: the X-Odoo-Database header or a db
// query parameter.
void PruebaServidor::sesionAtadaASuBase_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QByteArray>("cabecera");
    QTest::newRow("cabecera X-Odoo-Database") << "/web/dataset/call_kw" << QByteArray("tienda_otra");
    QTest::newRow("consulta db") << "/web/dataset/call_kw?db=tienda_otra" << QByteArray();
}

void PruebaServidor::sesionAtadaASuBase()
{
    QFETCH(QString, ruta);
    QFETCH(QByteArray, cabecera);

    const QString prueba = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                                        QStringLiteral("clave-prueba"));
    const QString otra = _http.entrar(_s.base(), QStringLiteral("tienda_otra"), QStringLiteral("otro"),
                                      QStringLiteral("clave-otra"));
    QVERIFY(!prueba.isEmpty() && !otra.isEmpty());

    // Cada sesión lee los usuarios de su propia base.
    const QJsonArray campos{QStringLiteral("login")};
    // Reads the logins visible to a session; each shop has one user, so the result identifies the
    // database used.
    const auto logins = [&](const QString& cookie) {
        const QJsonArray l = _http
                                 .llamar(_s.base(), cookie, QStringLiteral("res.users"),
                                         QStringLiteral("search_read"), {QJsonArray{}, campos})
                                 .resultado()
                                 .toArray();
        QStringList r;
        for (const QJsonValue& u : l)
            r << u.toObject().value(QStringLiteral("login")).toString();
        return r;
    };
    QCOMPARE(logins(otra), QStringList{QStringLiteral("otro")});
    QCOMPARE(logins(prueba), QStringList{QStringLiteral("admin")});

    QList<QPair<QByteArray, QByteArray>> cabeceras;
    if (!cabecera.isEmpty()) cabeceras.append({QByteArrayLiteral("X-Odoo-Database"), cabecera});
    // A tienda_prueba session aimed at tienda_otra is treated as expired instead of reading the
    // other shop.
    const Respuesta r =
        _http.llamar(_s.base(), prueba, QStringLiteral("res.users"), QStringLiteral("search_read"),
                     {QJsonArray{}, campos}, {}, cabeceras, ruta);
    QCOMPARE(r.nombreError(), sesionCaducada);
    QVERIFY(r.resultado().isUndefined());
}

// Same call through the long route /web/dataset/call_kw/<model>/<method>. Active contacts with
// customer_rank > 0 are Ángela (2), Ferretería (5) and Rosa (1), so 3; the archived contact with 3
// is not counted.
void PruebaServidor::rutaLargaDeCallKw()
{
    const Respuesta r =
        _http.llamar(_s.base(), _admin, QStringLiteral("res.partner"), QStringLiteral("search_count"),
                     lista(dominio(R"([["customer_rank", ">", 0]])")), {}, {},
                     QStringLiteral("/web/dataset/call_kw/res.partner/search_count"));
    QVERIFY2(r.error().isEmpty(), qPrintable(r.mensajeError()));
    QCOMPARE(r.resultado().toInt(), 3);
}

// Bodies are built as raw text so broken JSON and wrong shapes can be sent.
void PruebaServidor::erroresSinCaida_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    // Produces
    // {"jsonrpc":"2.0","method":"call","params":{"model":…,"method":…,"args":…,"kwargs":{}}} with
    // args inserted as raw JSON.
    const auto llamada = [](const char* modelo, const char* metodo, const char* args) {
        return QByteArray(R"({"jsonrpc":"2.0","method":"call","params":{"model":")") + modelo +
               R"(","method":")" + metodo + R"(","args":)" + args + R"(,"kwargs":{}}})";
    };
    QTest::newRow("modelo desconocido") << llamada("res.nada", "search_read", "[[]]");
    QTest::newRow("método desconocido") << llamada("res.partner", "borrar_todo", "[]");
    // Methods whose names start with an underscore cannot be called, even when the model exists.
    QTest::newRow("método privado de Python") << llamada("res.partner", "_read", "[[1]]");
    QTest::newRow("ids que no son números") << llamada("res.partner", "read", R"([["uno"]])");
    QTest::newRow("registro inexistente") << llamada("res.partner", "read", "[[999999]]");
    QTest::newRow("dominio que no es lista") << llamada("res.partner", "search", R"(["name"])");
    // "|" needs two operands and gets none.
    QTest::newRow("operador sin operandos") << llamada("res.partner", "search", R"([["|"]])");
    QTest::newRow("operador desconocido") << llamada("res.partner", "search", R"([[["name", "~", "x"]]])");
    QTest::newRow("término corto") << llamada("res.partner", "search", R"([[["name", "="]]])");
    QTest::newRow("límite negativo") << llamada("res.partner", "search_read", R"([[], ["name"], 0, -5])");
    QTest::newRow("JSON cortado") << QByteArray(R"({"jsonrpc":"2.0","params":{"model":)");
    QTest::newRow("JSON que no es objeto") << QByteArray("[1, 2, 3]");
    QTest::newRow("sin params") << QByteArray(R"({"jsonrpc":"2.0","method":"call"})");
    QTest::newRow("cuerpo vacío") << QByteArray();
    QTest::newRow("args no es lista")
        << QByteArray(R"({"params":{"model":"res.partner","method":"search","args":{"a":1},"kwargs":{}}})");
    // 1e300 as offset and limit cannot be used as an integer.
    QTest::newRow("límite enorme") << llamada("res.partner", "search", "[[], 1e300, 1e300]");
    QTest::newRow("id enorme") << llamada("res.partner", "read", "[[1e300]]");
}

// Sent with enviar so the raw body goes unchanged, with the admin cookie added by hand.
void PruebaServidor::erroresSinCaida()
{
    QFETCH(QByteArray, cuerpo);
    const Respuesta r = _http.enviar("POST", _s.base() + QStringLiteral("/web/dataset/call_kw"), cuerpo,
                                     {{QByteArrayLiteral("Cookie"), _admin.toLatin1()}});
    QCOMPARE(r.estado, 200);
    QCOMPARE(r.cabeceras.value("content-type"), QByteArray("application/json; charset=utf-8"));
    const QJsonObject e = r.error();
    // The top-level message is always "Odoo Server Error"; the details are in data.
    QCOMPARE(e.value(QStringLiteral("message")).toString(), QStringLiteral("Odoo Server Error"));
    QVERIFY(!r.nombreError().isEmpty());
    QVERIFY(!r.mensajeError().isEmpty());
    QVERIFY(r.json().value(QStringLiteral("id")).isNull());

    // El servidor sigue en pie y la sesión sigue sirviendo.
    QCOMPARE(_resultado(QStringLiteral("res.partner"), QStringLiteral("search_count"), lista(QJsonArray{}))
                 .toInt(),
             7);
}

// Destroying one session ends it without touching the admin's.
void PruebaServidor::salirCierraLaSesion()
{
    const QString cookie = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                                        QStringLiteral("clave-prueba"));
    QVERIFY(!cookie.isEmpty());
    const Respuesta salir = _http.rpc(_s.base() + QStringLiteral("/web/session/destroy"), {}, cookie);
    QCOMPARE(salir.estado, 200);
    QVERIFY2(salir.error().isEmpty(), qPrintable(salir.mensajeError()));
    QCOMPARE(_http
                 .llamar(_s.base(), cookie, QStringLiteral("res.partner"), QStringLiteral("search_count"),
                         lista(QJsonArray{}))
                 .nombreError(),
             sesionCaducada);
    // La del administrador de las demás pruebas sigue.
    QVERIFY(_http
                .llamar(_s.base(), _admin, QStringLiteral("res.partner"), QStringLiteral("search_count"),
                        lista(QJsonArray{}))
                .error()
                .isEmpty());
}

// Una falla de SQLite se anota en el servidor; al cliente le llega un error interno sin el texto de la base.
void PruebaServidor::errorInternoSinDetalles()
{
    {
        // Otra conexión le quita una tabla a la tienda en marcha: la próxima consulta falla dentro de SQLite.
        BaseTienda otra(QDir(_s.carpetaDatos()).filePath(QStringLiteral("tiendas/tienda_prueba.sqlite")),
                        QStringLiteral("tienda_prueba"));
        // The table is dropped through a second connection whose BaseTienda goes out of scope
        // before the request.
        otra.ejecutar(QStringLiteral("DROP TABLE dgii_rnc_registry"));
    }
    const Respuesta r = _http.llamar(_s.base(), _admin, QStringLiteral("dgii.rnc.registry"),
                                     QStringLiteral("search_count"), lista(QJsonArray{}));
    // The failure reaches the client only as builtins.RuntimeError with a generic message.
    QCOMPARE(r.nombreError(), QStringLiteral("builtins.RuntimeError"));
    QCOMPARE(r.mensajeError(), QStringLiteral("Error interno del servidor."));
    // Neither the table name nor SQLite's "no such" text appears anywhere in the body.
    QVERIFY2(!r.cuerpo.contains("dgii_rnc_registry") && !r.cuerpo.contains("no such"), r.cuerpo.constData());
}

// Quien no entró no hace analizar su cuerpo, y el de entrar tiene tope.
void PruebaServidor::cuerpoSinSesionNoSeAnaliza()
{
    // 8 KB of '{' is not valid JSON, yet the reply is an expired session, so the session check
    // comes before parsing.
    const QByteArray basura(8 * 1024, '{');
    const Respuesta sinSesion =
        _http.enviar("POST", _s.base() + QStringLiteral("/web/dataset/call_kw"), basura);
    QCOMPARE(sinSesion.nombreError(), sesionCaducada);
    // 64 KB of filler pushes the login body over its cap: the login is refused with BadRequest
    // even with the right password, and no cookie is set.
    const QByteArray relleno(64 * 1024, 'x');
    const Respuesta entrar = _http.rpc(_s.base() + QStringLiteral("/web/session/authenticate"),
                                       {{QStringLiteral("db"), QStringLiteral("tienda_prueba")},
                                        {QStringLiteral("login"), QStringLiteral("admin")},
                                        {QStringLiteral("password"), QStringLiteral("clave-prueba")},
                                        {QStringLiteral("relleno"), QString::fromLatin1(relleno)}});
    QCOMPARE(entrar.nombreError(), QStringLiteral("werkzeug.exceptions.BadRequest"));
    QVERIFY(!entrar.cabeceras.contains("set-cookie"));
}

void PruebaServidor::cuerpoRechazadoSinLeerlo_data()
{
    QTest::addColumn<QByteArray>("ruta");
    QTest::addColumn<QByteArray>("cabeceras"); // "%COOKIE%" se cambia por la del administrador
    QTest::addColumn<bool>("antesOtra");       // la conexión ya sirvió una petición buena
    QTest::addColumn<int>("estado");

    const QByteArray llamar = "/web/dataset/call_kw";
    // Announces 200 MB; no body is ever sent.
    const QByteArray grande = "Content-Length: 209715200\r\n";
    // Even a valid session cannot send 200 MB to call_kw.
    QTest::newRow("llamada con sesión de 200 MB") << llamar << grande + "Cookie: %COOKIE%\r\n" << false << 200;
    QTest::newRow("la segunda de una conexión abierta")
        << llamar << grande + "Cookie: %COOKIE%\r\n" << true << 200;
    // Without a session the cap is lower: 1 MB is already refused.
    QTest::newRow("llamada sin sesión de 1 MB") << llamar << QByteArray("Content-Length: 1048576\r\n") << false
                                                << 200;
    QTest::newRow("llamada con sesión inventada")
        << llamar << QByteArray("Content-Length: 1048576\r\nCookie: session_id=inventada\r\n") << false << 200;
    // The login route is refused at 64 KB, after a good request on the same connection.
    QTest::newRow("entrar de 64 KB") << QByteArray("/web/session/authenticate")
                                     << QByteArray("Content-Length: 65536\r\n") << true << 200;
    // Chunked bodies are refused.
    QTest::newRow("por partes") << llamar << QByteArray("Transfer-Encoding: chunked\r\nCookie: %COOKIE%\r\n")
                                << false << 200;
    // A POST without Content-Length is refused.
    QTest::newRow("sin largo") << llamar << QByteArray("Cookie: %COOKIE%\r\n") << true << 200;
    // Two Content-Length headers are refused even when both agree.
    QTest::newRow("largo repetido") << llamar << QByteArray("Content-Length: 2\r\nContent-Length: 2\r\n")
                                    << false << 200;
    // The shop-request route answers with status 400 and {"ok": false} instead of a JSON-RPC
    // error.
    QTest::newRow("solicitud de tienda de 200 MB") << QByteArray("/api/tarin/solicitud-tienda") << grande
                                                   << false << 400;
}

// Un cuerpo que no cabe se rechaza por el largo anunciado, sin esperarlo ni guardarlo: la respuesta llega
// sin haber mandado un solo byte del cuerpo, y la conexión se cierra.
void PruebaServidor::cuerpoRechazadoSinLeerlo()
{
    QFETCH(QByteArray, ruta);
    QFETCH(QByteArray, cabeceras);
    QFETCH(bool, antesOtra);
    QFETCH(int, estado);
    // Fills in the admin cookie for rows that use the placeholder.
    cabeceras.replace("%COOKIE%", _admin.toLatin1());

    QTcpSocket socket;
    Cruda c(&socket);
    QVERIFY(c.conectar(_s.base()));
    // A good request first, to check that the refusal also applies to a later request on a
    // connection that stays open.
    if (antesOtra) {
        const QByteArray cuerpo = R"({"jsonrpc":"2.0","method":"call","id":7,"params":{"model":"res.partner",)"
                                  R"("method":"search_count","args":[[]],"kwargs":{}}})";
        c.mandar(postCrudo("/web/dataset/call_kw",
                           "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\nCookie: " +
                               _admin.toLatin1() + "\r\n",
                           cuerpo));
        const Respuesta buena = c.leer();
        QCOMPARE(buena.estado, 200);
        QVERIFY2(buena.resultado().isDouble(), buena.cuerpo.constData());
        // Still connected after the good reply, so the connection was kept open for another
        // request.
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }
    // Headers only: the reply in the next line proves the server answered without waiting for the
    // body.
    c.mandar(postCrudo(ruta, cabeceras));
    const Respuesta r = c.leer();
    QCOMPARE(r.estado, estado);
    // call_kw and login refusals are JSON-RPC BadRequest errors; the shop-request route uses its
    // own {"ok": false} body.
    if (estado == 200)
        QCOMPARE(r.nombreError(), QStringLiteral("werkzeug.exceptions.BadRequest"));
    else
        QCOMPARE(r.json().value(QStringLiteral("ok")), QJsonValue(false));
    // The server closes the connection after refusing.
    QVERIFY(c.cerrada());
}

// Expectations against the eight contacts from initTestCase; the archived one appears only when
// the domain names active.
void PruebaServidor::buscarConDominio_data()
{
    QTest::addColumn<QJsonArray>("dominio");
    QTest::addColumn<QStringList>("esperados");

    const QString angela = QStringLiteral("Ángela Núñez");
    const QString angel = QStringLiteral("ANGEL PÉREZ");
    const QString ferreteria = QStringLiteral("Ferretería Báez");
    const QString luis = QStringLiteral("Luis Báez");
    const QString rosa = QStringLiteral("Rosa Báez");
    const QString pedro = QStringLiteral("Pedro Báez");
    const QString descuento = QStringLiteral("50% Descuento SRL");
    // _ids is already filled because initTestCase runs before any data function.
    const auto id = [&](const QString& n) { return _ids.value(n); };

    QTest::newRow("vacío: sólo activos")
        << QJsonArray{} << QStringList{angela, angel, ferreteria, luis, rosa, pedro, descuento};
    // ilike folds case but not accents: "ÁNGEL" finds Ángela Núñez but not ANGEL PÉREZ, and
    // "angel" below finds only ANGEL PÉREZ.
    QTest::newRow("ilike pliega mayúsculas con tilde")
        << dominio(R"([["name", "ilike", "ÁNGEL"]])") << QStringList{angela};
    QTest::newRow("ilike sin tilde no es con tilde")
        << dominio(R"([["name", "ilike", "angel"]])") << QStringList{angel};
    QTest::newRow("like distingue mayúsculas")
        << dominio(R"([["name", "like", "ANGEL"]])") << QStringList{angel};
    QTest::newRow("like en minúsculas no halla")
        << dominio(R"([["name", "like", "angel"]])") << QStringList{};
    // % is matched as a character, not as a wildcard, so only "50% Descuento SRL" matches.
    QTest::newRow("% es literal") << dominio(R"([["name", "ilike", "%"]])") << QStringList{descuento};
    // Drops the four Báez contacts and leaves the other three active ones.
    QTest::newRow("not ilike") << dominio(R"([["name", "not ilike", "báez"]])")
                               << QStringList{angela, angel, descuento};
    QTest::newRow("mayor que") << dominio(R"([["customer_rank", ">", 0]])")
                               << QStringList{angela, ferreteria, rosa};
    QTest::newRow("menor o igual y mayor o igual")
        << dominio(R"([["customer_rank", "<=", 2], ["customer_rank", ">=", 1]])")
        << QStringList{angela, rosa};
    // Only customer_rank 0 is below 1: ANGEL, Luis, Pedro and the SRL.
    QTest::newRow("menor que") << dominio(R"([["customer_rank", "<", 1]])")
                               << QStringList{angel, luis, pedro, descuento};
    // Contacts without a vat compare equal to false.
    QTest::newRow("igual a false") << dominio(R"([["vat", "=", false]])")
                                   << QStringList{angel, luis, rosa, pedro};
    QTest::newRow("distinto de false")
        << dominio(R"([["phone", "!=", false]])") << QStringList{angela, angel};
    // != also matches contacts whose vat is unset, so only Ferretería is left out.
    QTest::newRow("distinto incluye vacíos") << dominio(R"([["vat", "!=", "130456781"]])")
                                             << QStringList{angela, angel, luis, rosa, pedro, descuento};
    // "|" applies to the next two terms, giving Luis by name or Ferretería by vat.
    QTest::newRow("o en notación polaca")
        << dominio(R"(["|", ["name", "ilike", "luis"], ["vat", "=", "130456781"]])")
        << QStringList{ferreteria, luis};
    QTest::newRow("no") << dominio(R"(["!", ["name", "ilike", "báez"]])")
                        << QStringList{angela, angel, descuento};
    QTest::newRow("y implícito") << dominio(R"([["name", "ilike", "báez"], ["customer_rank", "=", 0]])")
                                 << QStringList{luis, pedro};
    // & (rank 5 or rank 2) and vat containing "001": Ferretería's vat does not contain it,
    // Ángela's does.
    QTest::newRow("anidado") << dominio(R"(["&", "|", ["customer_rank", "=", 5], ["customer_rank", "=", 2],
                                             ["vat", "ilike", "001"]])")
                             << QStringList{angela};
    // "pérez" matches ANGEL PÉREZ, vat "1310" matches the SRL, and phone "0101" matches Ángela.
    QTest::newRow("o de tres como el catálogo")
        << dominio(
               R"(["|", "|", ["name", "ilike", "pérez"], ["vat", "ilike", "1310"], ["phone", "ilike", "0101"]])")
        << QStringList{angela, angel, descuento};
    QTest::newRow("in") << dominio(R"([["customer_rank", "in", [1, 5]]])") << QStringList{ferreteria, rosa};
    QTest::newRow("in vacío") << dominio(R"([["customer_rank", "in", []]])") << QStringList{};
    QTest::newRow("not in") << dominio(R"([["customer_rank", "not in", [0]]])")
                            << QStringList{angela, ferreteria, rosa};
    // child_of on id includes the record itself, its children Luis and Rosa, and the grandchild
    // Pedro.
    QTest::newRow("child_of por id") << lista(QJsonArray{QStringLiteral("id"), QStringLiteral("child_of"),
                                                         id(ferreteria)})
                                     << QStringList{ferreteria, luis, rosa, pedro};
    // On parent_id, child_of keeps the records whose parent is in Rosa's subtree: only Pedro.
    QTest::newRow("child_of por la relación")
        << lista(QJsonArray{QStringLiteral("parent_id"), QStringLiteral("child_of"), lista(id(rosa))})
        << QStringList{pedro};
    // A text operator on a relation matches the related record's name: Luis and Rosa have
    // Ferretería as parent.
    QTest::newRow("relación por nombre")
        << dominio(R"([["parent_id", "ilike", "ferre"]])") << QStringList{luis, rosa};
    QTest::newRow("relación por id") << lista(QJsonArray{QStringLiteral("parent_id"), QStringLiteral("="),
                                                         id(rosa)})
                                     << QStringList{pedro};
    // Naming active in the domain lifts the implicit active filter.
    QTest::newRow("archivados al nombrarlos")
        << dominio(R"([["active", "=", false]])") << QStringList{QStringLiteral("Cliente Archivado")};
}

// One domain checked three ways: the names from search_read, the number from search_count and the
// number of ids from search.
void PruebaServidor::buscarConDominio()
{
    QFETCH(QJsonArray, dominio);
    QFETCH(QStringList, esperados);

    const Respuesta r =
        _http.llamar(_s.base(), _admin, QStringLiteral("res.partner"), QStringLiteral("search_read"),
                     lista(dominio), {{QStringLiteral("fields"), QJsonArray{QStringLiteral("name")}}});
    QVERIFY2(r.error().isEmpty(), qPrintable(r.mensajeError()));
    QCOMPARE(nombres(r.resultado()), ordenados(esperados));

    // search y search_count dicen lo mismo que search_read.
    QCOMPARE(
        _resultado(QStringLiteral("res.partner"), QStringLiteral("search_count"), lista(dominio)).toInt(),
        esperados.size());
    QCOMPARE(
        _resultado(QStringLiteral("res.partner"), QStringLiteral("search"), lista(dominio)).toArray().size(),
        esperados.size());
}

// Sorting, offset, limit, positional arguments and the active_test context on the seven active
// contacts.
void PruebaServidor::ordenLimiteYConteo()
{
    const auto leer = [&](const QJsonObject& kwargs) {
        QStringList r;
        for (const QJsonValue& v : _resultado(QStringLiteral("res.partner"), QStringLiteral("search_read"),
                                              lista(QJsonArray{}), kwargs)
                                       .toArray())
            r << v.toObject().value(QStringLiteral("name")).toString();
        return r;
    };
    const QJsonArray campos{QStringLiteral("name")};

    // Los textos se ordenan sin mirar mayúsculas ni tildes: "Ángela" no se va al final.
    QCOMPARE(
        leer({{QStringLiteral("fields"), campos}, {QStringLiteral("order"), QStringLiteral("name asc")}}),
        (QStringList{QStringLiteral("50% Descuento SRL"), QStringLiteral("ANGEL PÉREZ"),
                     QStringLiteral("Ángela Núñez"), QStringLiteral("Ferretería Báez"),
                     QStringLiteral("Luis Báez"), QStringLiteral("Pedro Báez"),
                     QStringLiteral("Rosa Báez")}));
    // Ranks 5, 2, 1 give Ferretería, Ángela and Rosa; the limit of 3 stops there before the rank-0
    // contacts ordered by name.
    QCOMPARE(leer({{QStringLiteral("fields"), campos},
                   {QStringLiteral("order"), QStringLiteral("customer_rank DESC, name")},
                   {QStringLiteral("limit"), 3}}),
             (QStringList{QStringLiteral("Ferretería Báez"), QStringLiteral("Ángela Núñez"),
                          QStringLiteral("Rosa Báez")}));
    // The full order is Ferretería, Ángela, Rosa, 50%, ANGEL…; offset 2 skips the first two and
    // limit 2 keeps Rosa and the SRL.
    QCOMPARE(leer({{QStringLiteral("fields"), campos},
                   {QStringLiteral("order"), QStringLiteral("customer_rank desc, name asc")},
                   {QStringLiteral("offset"), 2},
                   {QStringLiteral("limit"), 2}}),
             (QStringList{QStringLiteral("Rosa Báez"), QStringLiteral("50% Descuento SRL")}));
    // Posicionales de search_read: dominio, campos, offset, límite, orden.
    const QJsonArray pos = _resultado(QStringLiteral("res.partner"), QStringLiteral("search_read"),
                                      {QJsonArray{}, campos, 6, 5, QStringLiteral("id")})
                               .toArray();
    QCOMPARE(pos.size(), 1);
    QCOMPARE(pos.at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("50% Descuento SRL"));

    // context.active_test = false también cuenta los archivados.
    QCOMPARE(_resultado(QStringLiteral("res.partner"), QStringLiteral("search_count"), lista(QJsonArray{}),
                        {{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}})
                 .toInt(),
             8);
}

// Values that look like SQL are data and find nothing; SQL in a field name, operator, order, field
// list or model is refused with an error.
void PruebaServidor::inyeccionNoHaceNada_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<QJsonObject>("kwargs");
    QTest::addColumn<bool>("error"); // si no, la búsqueda corre y no halla nada

    const QString sr = QStringLiteral("search_read");
    const QString partner = QStringLiteral("res.partner");
    QTest::newRow("comillas en el valor")
        << partner << sr << lista(dominio(R"([["name", "=", "x' OR '1'='1"]])")) << QJsonObject{} << false;
    QTest::newRow("sentencia en el valor ilike")
        << partner << sr << lista(dominio(R"([["name", "ilike", "'); DROP TABLE res_partner; --"]])"))
        << QJsonObject{} << false;
    QTest::newRow("sentencia en el nombre del campo")
        << partner << sr << lista(dominio(R"([["name\" = \"name\"; DROP TABLE res_partner; --", "=", "x"]])"))
        << QJsonObject{} << true;
    QTest::newRow("subconsulta como campo")
        << partner << sr << lista(dominio(R"j([["(SELECT 1)", "=", 1]])j")) << QJsonObject{} << true;
    QTest::newRow("sentencia en el operador")
        << partner << sr << lista(dominio(R"([["name", "= 'x' OR 1=1 --", "y"]])")) << QJsonObject{} << true;
    QTest::newRow("sentencia en el orden")
        << partner << sr << lista(QJsonArray{})
        << QJsonObject{{QStringLiteral("order"), QStringLiteral("name; DROP TABLE res_partner")}} << true;
    QTest::newRow("subconsulta en el orden")
        << partner << sr << lista(QJsonArray{})
        << QJsonObject{{QStringLiteral("order"), QStringLiteral("(SELECT 1) asc")}} << true;
    QTest::newRow("sentencia en los campos")
        << partner << sr << QJsonArray{QJsonArray{}, QJsonArray{QStringLiteral("name FROM res_users --")}}
        << QJsonObject{} << true;
    QTest::newRow("modelo con comillas") << QStringLiteral("res_partner\"; DROP TABLE res_partner; --") << sr
                                         << lista(QJsonArray{}) << QJsonObject{} << true;
    // clave_hash cannot be read, filtered on or written.
    QTest::newRow("huella de clave no se lee")
        << QStringLiteral("res.users") << sr
        << QJsonArray{QJsonArray{}, QJsonArray{QStringLiteral("clave_hash")}} << QJsonObject{} << true;
    QTest::newRow("huella de clave no se filtra")
        << QStringLiteral("res.users") << sr << lista(dominio(R"([["clave_hash", "ilike", "pbkdf2"]])"))
        << QJsonObject{} << true;
    QTest::newRow("huella de clave no se escribe")
        << QStringLiteral("res.users") << QStringLiteral("write")
        << QJsonArray{QJsonArray{1}, QJsonObject{{QStringLiteral("clave_hash"), QStringLiteral("x")}}}
        << QJsonObject{} << true;
    // A create with a made-up field name is refused.
    QTest::newRow("columna inventada al crear")
        << partner << QStringLiteral("create")
        << QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("x")},
                                  {QStringLiteral("name\") VALUES ('y'); --"), QStringLiteral("z")}}}
        << QJsonObject{} << true;
}

void PruebaServidor::inyeccionNoHaceNada()
{
    QFETCH(QString, modelo);
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    QFETCH(QJsonObject, kwargs);
    QFETCH(bool, error);

    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, metodo, args, kwargs);
    QCOMPARE(r.estado, 200);
    if (error) {
        QVERIFY(!r.mensajeError().isEmpty());
    } else {
        QVERIFY2(r.error().isEmpty(), qPrintable(r.mensajeError()));
        QCOMPARE(r.resultado().toArray().size(), 0);
    }
    // Nada cambió: la tabla sigue con sus contactos y, si se apuntó a los usuarios, la clave sigue valiendo.
    QCOMPARE(_resultado(QStringLiteral("res.partner"), QStringLiteral("search_count"), lista(QJsonArray{}))
                 .toInt(),
             7);
    // For rows aimed at res.users the admin password must still work.
    if (modelo == QLatin1String("res.users"))
        QVERIFY(!_http
                     .entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                             QStringLiteral("clave-prueba"))
                     .isEmpty());
}

// Checks value shapes: unset fields read as false, integers as numbers, many2one as [id, name],
// and default field lists never include the password hash.
void PruebaServidor::valoresConFormaDeOdoo()
{
    const qint64 luis = _ids.value(QStringLiteral("Luis Báez"));
    const QJsonObject o =
        _resultado(QStringLiteral("res.partner"), QStringLiteral("read"),
                   {QJsonArray{luis}, QJsonArray{QStringLiteral("name"), QStringLiteral("phone"),
                                                 QStringLiteral("customer_rank"), QStringLiteral("parent_id"),
                                                 QStringLiteral("active"), QStringLiteral("display_name")}})
            .toArray()
            .at(0)
            .toObject();
    QCOMPARE(o.value(QStringLiteral("id")).toInteger(), luis);
    // Luis has no phone, so it reads as false rather than "" or null.
    QCOMPARE(o.value(QStringLiteral("phone")), QJsonValue(false));
    QCOMPARE(o.value(QStringLiteral("customer_rank")), QJsonValue(0));
    QCOMPARE(o.value(QStringLiteral("active")), QJsonValue(true));
    QCOMPARE(o.value(QStringLiteral("display_name")).toString(), QStringLiteral("Luis Báez"));
    // parent_id reads as [id, display name] of Ferretería Báez.
    QCOMPARE(o.value(QStringLiteral("parent_id")),
             QJsonValue(QJsonArray{_ids.value(QStringLiteral("Ferretería Báez")),
                                   QStringLiteral("Ferretería Báez")}));

    // Un texto vacío se guarda como ausente y se lee como false.
    QCOMPARE(_resultado(QStringLiteral("res.partner"), QStringLiteral("write"),
                        {QJsonArray{luis}, QJsonObject{{QStringLiteral("email"), QString()}}}),
             QJsonValue(true));
    const QJsonObject u = _resultado(QStringLiteral("res.partner"), QStringLiteral("read"),
                                     {QJsonArray{luis}, QJsonArray{QStringLiteral("email")}})
                              .toArray()
                              .at(0)
                              .toObject();
    QCOMPARE(u.value(QStringLiteral("email")), QJsonValue(false));

    // Sin lista de campos: todos los legibles, nunca la huella de la clave; la empresa como [id, nombre].
    const QJsonObject admin =
        _resultado(QStringLiteral("res.users"), QStringLiteral("search_read"), lista(QJsonArray{}))
            .toArray()
            .at(0)
            .toObject();
    QVERIFY(admin.contains(QStringLiteral("login")));
    QVERIFY(!admin.contains(QStringLiteral("clave_hash")));
    QVERIFY(!admin.contains(QStringLiteral("password")));
    // No field in the serialized record contains "pbkdf2".
    QVERIFY(!QJsonDocument(admin).toJson().contains("pbkdf2"));
    const QJsonArray empresa = admin.value(QStringLiteral("company_id")).toArray();
    QCOMPARE(empresa.size(), 2);
    // The company name is the shop name given to crearTienda.
    QCOMPARE(empresa.at(1).toString(), QStringLiteral("prueba"));
}

void PruebaServidor::escrituraValidadaYSoloAdmin()
{
    const QString partner = QStringLiteral("res.partner");
    // Tipos y obligatorios se validan antes de escribir.
    for (const QJsonObject& malo :
         {QJsonObject{{QStringLiteral("customer_rank"), 1}},
          QJsonObject{{QStringLiteral("name"), QStringLiteral("X")},
                      {QStringLiteral("customer_rank"), QStringLiteral("mucho")}},
          QJsonObject{{QStringLiteral("name"), QStringLiteral("X")}, {QStringLiteral("parent_id"), 999999}},
          QJsonObject{{QStringLiteral("name"), QStringLiteral("X")}, {QStringLiteral("id"), 5}}}) {
        const Respuesta r = _http.llamar(_s.base(), _admin, partner, QStringLiteral("create"), {malo});
        QVERIFY2(!r.mensajeError().isEmpty(), QJsonDocument(malo).toJson().constData());
    }
    // None of those creates added a contact.
    QCOMPARE(_resultado(partner, QStringLiteral("search_count"), lista(QJsonArray{})).toInt(), 7);

    // Una escritura que falla en un registro no deja cambios en los demás.
    const qint64 luis = _ids.value(QStringLiteral("Luis Báez"));
    // One real and one nonexistent id: the whole write fails, and the count below shows Luis did
    // not get the city either.
    const Respuesta r = _http.llamar(
        _s.base(), _admin, partner, QStringLiteral("write"),
        {QJsonArray{luis, 999999}, QJsonObject{{QStringLiteral("city"), QStringLiteral("Baní")}}});
    QVERIFY(!r.mensajeError().isEmpty());
    QCOMPARE(_resultado(partner, QStringLiteral("search_count"), lista(dominio(R"([["city", "=", "Baní"]])")))
                 .toInt(),
             0);

    // Un usuario que no es administrador lee, pero no crea usuarios ni cambia la empresa.
    const QJsonValue idUsuario =
        _resultado(QStringLiteral("res.users"), QStringLiteral("create"),
                   {QJsonObject{{QStringLiteral("login"), QStringLiteral("cajera")},
                                {QStringLiteral("name"), QStringLiteral("Cajera")},
                                {QStringLiteral("password"), QStringLiteral("cajera-123")}}});
    QVERIFY(idUsuario.isDouble());
    const QString cajera = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("cajera"),
                                        QStringLiteral("cajera-123"));
    QVERIFY(!cajera.isEmpty());
    QVERIFY(_http.llamar(_s.base(), cajera, partner, QStringLiteral("search_count"), lista(QJsonArray{}))
                .error()
                .isEmpty());
    const Respuesta crearUsuario =
        _http.llamar(_s.base(), cajera, QStringLiteral("res.users"), QStringLiteral("create"),
                     {QJsonObject{{QStringLiteral("login"), QStringLiteral("x")},
                                  {QStringLiteral("name"), QStringLiteral("x")}}});
    // A plain user cannot create users.
    QCOMPARE(crearUsuario.nombreError(), QStringLiteral("odoo.exceptions.AccessError"));
    const Respuesta empresa =
        _http.llamar(_s.base(), cajera, QStringLiteral("res.company"), QStringLiteral("write"),
                     {QJsonArray{1}, QJsonObject{{QStringLiteral("name"), QStringLiteral("Mía")}}});
    QCOMPARE(empresa.nombreError(), QStringLiteral("odoo.exceptions.AccessError"));

    // Un usuario desactivado pierde su sesión abierta.
    QCOMPARE(_resultado(QStringLiteral("res.users"), QStringLiteral("write"),
                        {QJsonArray{idUsuario}, QJsonObject{{QStringLiteral("active"), false}}}),
             QJsonValue(true));
    QCOMPARE(_http.llamar(_s.base(), cajera, partner, QStringLiteral("search_count"), lista(QJsonArray{}))
                 .nombreError(),
             sesionCaducada);
}

// Rows are calls carrying values out of range; each must fail with ValidationError.
void PruebaServidor::cargasAbsurdasRechazadas_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");

    const QString plantilla = QStringLiteral("product.template");
    const auto producto = [](const char* campo, double valor) {
        return lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("Absurdo")},
                                 {QString::fromLatin1(campo), valor}});
    };
    QTest::newRow("precio de lista negativo") << plantilla << "create" << producto("list_price", -1000);
    QTest::newRow("precio de lista enorme") << plantilla << "create" << producto("list_price", 1e300);
    QTest::newRow("costo negativo") << plantilla << "create" << producto("standard_price", -1);
    // abrir_caja_app takes the opening cash and a second, null argument.
    QTest::newRow("fondo de caja de 1e308") << "pos.order"
                                            << "abrir_caja_app" << lista(1e308, QJsonValue());
    // Cargas que caben en el tope del cuerpo de una llamada (256 KB) y pasan de los topes de sus valores.
    QTest::newRow("nombre de 200 000 caracteres")
        << "res.partner"
        << "create" << lista(QJsonObject{{QStringLiteral("name"), QString(200 * 1000, QLatin1Char('x'))}});

    // 500 "|" with 501 terms is a well-formed domain (n operators need n + 1 operands), so the
    // refusal is about its depth, not its shape.
    QJsonArray anidado;
    for (int i = 0; i < 500; ++i)
        anidado.append(QStringLiteral("|"));
    for (int i = 0; i < 501; ++i)
        anidado.append(lista(QStringLiteral("name"), QStringLiteral("="), QStringLiteral("x")));
    QTest::newRow("500 «|» anidados") << "res.partner"
                                      << "search" << lista(anidado);
    QJsonArray ids;
    // 30 000 ids, small enough to fit the 256 KB body cap.
    for (int i = 1; i <= 30000; ++i)
        ids.append(i);
    QTest::newRow("«in» de 30 000 ids")
        << "res.partner"
        << "search" << lista(lista(lista(QStringLiteral("id"), QStringLiteral("in"), ids)));
    QTest::newRow("read de 30 000 ids") << "res.partner"
                                        << "read" << lista(ids);
}

// Lo que ninguna pantalla manda se rechaza con ValidationError, sin escribir nada ni atar al servidor.
void PruebaServidor::cargasAbsurdasRechazadas()
{
    QFETCH(QString, modelo);
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    // Product count before the call, compared afterwards to show nothing was created.
    const qint64 productos =
        _resultado(QStringLiteral("product.template"), QStringLiteral("search_count"), lista(QJsonArray{}))
            .toInteger();
    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, metodo, args);
    QCOMPARE(r.nombreError(), QStringLiteral("odoo.exceptions.ValidationError"));
    QCOMPARE(
        _resultado(QStringLiteral("product.template"), QStringLiteral("search_count"), lista(QJsonArray{}))
            .toInteger(),
        productos);
    // The cash register stays closed after the 1e308 opening attempt.
    QCOMPARE(_resultado(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), lista(QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("abierta")),
             QJsonValue(false));
}

// A 300 KB text in various places; only rows with grande true use methods allowed the larger cap.
void PruebaServidor::topeDelCuerpoPorMetodo_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QByteArray>("args"); // JSON; "%R%" es un texto de 300 KB
    QTest::addColumn<QByteArray>("kwargs");
    QTest::addColumn<bool>("grande");

    // A read method padded through its context still hits the 256 KB cap.
    QTest::newRow("lectura con relleno") << "res.partner" << "search_count" << QByteArray("[[]]")
                                         << QByteArray(R"({"context":{"x":"%R%"}})") << false;
    QTest::newRow("nombre de producto enorme")
        << "product.template" << "write" << QByteArray(R"([[1],{"name":"%R%"}])") << QByteArray("{}") << false;
    // An image on a contact is refused by the cap; the larger cap covers product images, variants'
    // create and a sale's support file.
    QTest::newRow("foto en un contacto")
        << "res.partner" << "write" << QByteArray(R"([[1],{"image_1920":"%R%"}])") << QByteArray("{}") << false;
    QTest::newRow("foto de producto") << "product.template" << "write"
                                      << QByteArray(R"([[1],{"image_1920":"%R%"}])") << QByteArray("{}") << true;
    QTest::newRow("foto al crear variantes")
        << "product.product" << "create" << QByteArray(R"([[{"name":"a"},{"name":"b","image_1920":"%R%"}]])")
        << QByteArray("{}") << true;
    QTest::newRow("soporte de una venta") << "pos.order" << "crear_venta_app" << QByteArray(R"([[], "efectivo"])")
                                          << QByteArray(R"({"soporte_b64":"%R%"})") << true;
}

// Analizada la llamada, el tope grande queda sólo para los métodos que llevan archivos; los demás no
// pasan de 256 KB. Con el tope grande la llamada sigue y la rechaza (o no) su propia validación.
void PruebaServidor::topeDelCuerpoPorMetodo()
{
    QFETCH(QString, modelo);
    QFETCH(QString, metodo);
    QFETCH(QByteArray, args);
    QFETCH(QByteArray, kwargs);
    QFETCH(bool, grande);
    // 300 KB, above the 256 KB cap of ordinary methods.
    const QByteArray relleno(300 * 1024, 'A');
    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, metodo,
                                     QJsonDocument::fromJson(args.replace("%R%", relleno)).array(),
                                     QJsonDocument::fromJson(kwargs.replace("%R%", relleno)).object());
    QVERIFY(r.estado == 200);
    // BadRequest appears exactly when the method lacks the larger cap; with it the call may
    // succeed or fail its own checks, which is not examined.
    QCOMPARE(r.nombreError() == QStringLiteral("werkzeug.exceptions.BadRequest"), !grande);
}

// Four direct writes to debts and attachments, each tried as a plain user and as admin.
void PruebaServidor::deudasYSoportesSoloPorSusMetodos_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<bool>("comoAdmin");
    const QJsonArray borrarDeuda =
        lista(lista(1),
              QJsonObject{{QStringLiteral("saldo"), 0}, {QStringLiteral("state"), QStringLiteral("pagado")}});
    const QJsonArray cambiarSoporte =
        lista(lista(1), QJsonObject{{QStringLiteral("datas"), QStringLiteral("aG9sYQ==")}});
    const QJsonArray deuda =
        lista(QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Ana")}, {QStringLiteral("saldo"), 10}});
    const QJsonArray soporte = lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("falso.jpg")}});
    for (bool admin : {false, true}) {
        const char* quien = admin ? "administrador" : "cajera";
        QTest::addRow("%s salda una deuda", quien) << "tarin.credito"
                                                   << "write" << borrarDeuda << admin;
        QTest::addRow("%s inventa una deuda", quien) << "tarin.credito"
                                                     << "create" << deuda << admin;
        QTest::addRow("%s cambia un soporte", quien) << "ir.attachment"
                                                     << "write" << cambiarSoporte << admin;
        QTest::addRow("%s agrega un soporte", quien) << "ir.attachment"
                                                     << "create" << soporte << admin;
    }
}

// Una deuda y el soporte de una transferencia sólo los escribe la venta, con sus chequeos.
void PruebaServidor::deudasYSoportesSoloPorSusMetodos()
{
    QFETCH(QString, modelo);
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    QFETCH(bool, comoAdmin);
    // Static so the user is created and logged in only on the first cashier row and reused by the
    // later ones.
    static QString cajera;
    if (!comoAdmin && cajera.isEmpty()) {
        QVERIFY(_resultado(QStringLiteral("res.users"), QStringLiteral("create"),
                           {QJsonObject{{QStringLiteral("login"), QStringLiteral("cobradora")},
                                        {QStringLiteral("name"), QStringLiteral("Cobradora")},
                                        {QStringLiteral("password"), QStringLiteral("cobradora-1")}}})
                    .isDouble());
        cajera = _http.entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("cobradora"),
                              QStringLiteral("cobradora-1"));
        QVERIFY(!cajera.isEmpty());
    }
    const Respuesta r = _http.llamar(_s.base(), comoAdmin ? _admin : cajera, modelo, metodo, args);
    // Refused with AccessError even for the administrator.
    QCOMPARE(r.nombreError(), QStringLiteral("odoo.exceptions.AccessError"));
    // Nothing was stored: the model still has no records at this point in the run.
    QCOMPARE(_resultado(modelo, QStringLiteral("search_count"), lista(QJsonArray{})).toInt(), 0);
}

void PruebaServidor::borrarComoOdoo_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("error"); // vacío: se borra

    const QString validacion = QStringLiteral("odoo.exceptions.ValidationError");
    // The first two rows are deleted; the others are refused by ValidationError, or MissingError
    // for an id that does not exist.
    QTest::newRow("contacto sin ventas") << "res.partner" << "contacto nuevo" << "";
    QTest::newRow("producto sin ventas") << "product.template" << "producto nuevo" << "";
    QTest::newRow("inexistente") << "res.partner" << "inexistente" << "odoo.exceptions.MissingError";
    QTest::newRow("venta") << "pos.order" << "venta" << validacion;
    QTest::newRow("línea de venta") << "pos.order.line" << "línea" << validacion;
    QTest::newRow("cliente de una venta") << "res.partner" << "cliente" << validacion;
    // The template is refused because its variant appears in a sale line.
    QTest::newRow("producto vendido (por su variante)") << "product.template" << "producto vendido" << validacion;
    // Id 1 in res.users is refused like a sale.
    QTest::newRow("usuario") << "res.users" << "usuario" << validacion;
}

// unlink como lo llama un cliente de Odoo de fuera: lo que no tiene ventas se borra; una venta, sus
// líneas o lo que ellas señalan no se borran nunca, tampoco por un borrado en cascada.
void PruebaServidor::borrarComoOdoo()
{
    QFETCH(QString, modelo);
    QFETCH(QString, cual);
    QFETCH(QString, error);

    // Every row builds its own customer, product and sale, so a deletion in one row does not
    // change another.
    const auto crear = [&](const QString& m, const QJsonObject& v) {
        return _resultado(m, QStringLiteral("create"), lista(v)).toInteger();
    };
    const qint64 cliente = crear(QStringLiteral("res.partner"), {{QStringLiteral("name"), QStringLiteral("Comprador")}});
    const qint64 plantilla = crear(QStringLiteral("product.template"),
                                   {{QStringLiteral("name"), QStringLiteral("Vendido")},
                                    {QStringLiteral("list_price"), 100}});
    // Creating a template also creates its variant, found here by product_tmpl_id.
    const qint64 variante = _resultado(QStringLiteral("product.product"), QStringLiteral("search"),
                                       lista(dominio(QStringLiteral(R"([["product_tmpl_id", "=", %1]])")
                                                         .arg(plantilla)
                                                         .toUtf8())))
                                .toArray()
                                .at(0)
                                .toInteger();
    // crear_venta_app takes the lines and the payment method as positional arguments and the
    // customer in kwargs.
    const QJsonObject venta =
        _resultado(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app"),
                   lista(lista(QJsonObject{{QStringLiteral("product_id"), variante}, {QStringLiteral("qty"), 1}}),
                         QStringLiteral("efectivo")),
                   {{QStringLiteral("partner_id"), cliente}})
            .toObject();
    const qint64 idVenta = venta.value(QStringLiteral("id")).toInteger();
    QVERIFY2(idVenta > 0, QJsonDocument(venta).toJson().constData());
    const qint64 linea = _resultado(QStringLiteral("pos.order.line"), QStringLiteral("search"),
                                    lista(dominio(QStringLiteral(R"([["order_id", "=", %1]])").arg(idVenta).toUtf8())))
                             .toArray()
                             .at(0)
                             .toInteger();
    const QHash<QString, qint64> ids{
        {QStringLiteral("contacto nuevo"), crear(QStringLiteral("res.partner"), {{QStringLiteral("name"), QStringLiteral("Suelto")}})},
        {QStringLiteral("producto nuevo"),
         crear(QStringLiteral("product.template"), {{QStringLiteral("name"), QStringLiteral("Sin vender")}})},
        {QStringLiteral("inexistente"), 999999},
        {QStringLiteral("venta"), idVenta},
        {QStringLiteral("línea"), linea},
        {QStringLiteral("cliente"), cliente},
        {QStringLiteral("producto vendido"), plantilla},
        {QStringLiteral("usuario"), 1},
    };
    const qint64 id = ids.value(cual);
    // Snapshot of the sale before unlink, compared as text afterwards.
    const QString antes = QString::fromUtf8(QJsonDocument(_resultado(QStringLiteral("pos.order"), QStringLiteral("read"),
                                                                     lista(idVenta))
                                                              .toArray())
                                                .toJson());

    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, QStringLiteral("unlink"), lista(lista(id)));
    QCOMPARE(r.nombreError(), error);
    // Counted with active_test false so an archived record still counts as remaining.
    const qint64 quedan = _resultado(modelo, QStringLiteral("search_count"),
                                     lista(dominio(QStringLiteral(R"([["id", "=", %1]])").arg(id).toUtf8())),
                                     {{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}})
                              .toInteger();
    // Deleted or never existing gives 0; refused gives 1.
    QCOMPARE(quedan, error.isEmpty() || cual == QLatin1String("inexistente") ? 0 : 1);
    // La venta queda tal cual, con su cliente y sus líneas.
    QCOMPARE(QString::fromUtf8(QJsonDocument(_resultado(QStringLiteral("pos.order"), QStringLiteral("read"),
                                                        lista(idVenta))
                                                 .toArray())
                                   .toJson()),
             antes);
    // The sale still has its one line.
    QCOMPARE(_resultado(QStringLiteral("pos.order.line"), QStringLiteral("search_count"),
                        lista(dominio(QStringLiteral(R"([["order_id", "=", %1]])").arg(idVenta).toUtf8())))
                 .toInt(),
             1);
}

void PruebaServidor::camposComoOdoo_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QByteArray>("atributos"); // JSON o vacío
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QByteArray>("esperado"); // JSON del campo; vacío: no sale

    // Without attributes the full description is returned, as in this row.
    QTest::newRow("texto") << "res.partner" << QByteArray() << "name"
                           << QByteArray(R"({"type":"char","string":"Name","required":true,"readonly":false,"store":true})");
    QTest::newRow("relación") << "res.partner" << QByteArray(R"(["type","relation"])") << "parent_id"
                              << QByteArray(R"({"type":"many2one","relation":"res.partner"})");
    // product.product reports list_price, which belongs to the template.
    QTest::newRow("delegado en la variante") << "product.product" << QByteArray(R"(["type"])") << "list_price"
                                             << QByteArray(R"({"type":"float"})");
    // Selection values are [value, label] pairs with the same text in both.
    QTest::newRow("selección") << "product.template" << QByteArray(R"(["selection"])") << "type"
                               << QByteArray(R"({"selection":[["consu","consu"],["service","service"],["product","product"]]})");
    // Hidden fields such as the password hash and the cashier PIN are left out of fields_get
    // entirely.
    QTest::newRow("huella de la clave") << "res.users" << QByteArray() << "clave_hash" << QByteArray();
    QTest::newRow("PIN del cajero") << "hr.employee" << QByteArray() << "pin" << QByteArray();
}

// fields_get como lo pide un cliente de Odoo: {campo: {"type", "string", …}}, recortado a `attributes`,
// y nunca los campos ocultos.
void PruebaServidor::camposComoOdoo()
{
    QFETCH(QString, modelo);
    QFETCH(QByteArray, atributos);
    QFETCH(QString, campo);
    QFETCH(QByteArray, esperado);
    QJsonObject kwargs;
    if (!atributos.isEmpty())
        kwargs.insert(QStringLiteral("attributes"), QJsonDocument::fromJson(atributos).array());
    // fields_get takes no positional arguments here.
    const Respuesta r = _http.llamar(_s.base(), _admin, modelo, QStringLiteral("fields_get"), {}, kwargs);
    QVERIFY2(r.error().isEmpty(), qPrintable(r.mensajeError()));
    const QJsonObject campos = r.resultado().toObject();
    // id is always listed.
    QVERIFY(campos.contains(QStringLiteral("id")));
    if (esperado.isEmpty())
        QVERIFY(!campos.contains(campo));
    else
        QCOMPARE(campos.value(campo).toObject(), QJsonDocument::fromJson(esperado).object());
}

void PruebaServidor::datosDeLaSesion_data()
{
    QTest::addColumn<QString>("cookie"); // "admin": la del administrador
    QTest::addColumn<bool>("vale");
    QTest::newRow("con la sesión") << "admin" << true;
    QTest::newRow("sin cookie") << "" << false;
    QTest::newRow("sesión inventada") << "session_id=inventada" << false;
}

// get_session_info: los datos de la sesión de la cookie, como al entrar.
void PruebaServidor::datosDeLaSesion()
{
    QFETCH(QString, cookie);
    QFETCH(bool, vale);
    // The "admin" marker is replaced by the real cookie.
    const Respuesta r = _http.rpc(_s.base() + QStringLiteral("/web/session/get_session_info"), {},
                                  cookie == QLatin1String("admin") ? _admin : cookie);
    if (!vale) {
        QCOMPARE(r.nombreError(), sesionCaducada);
        return;
    }
    const QJsonObject info = r.resultado().toObject();
    QCOMPARE(info.value(QStringLiteral("db")).toString(), QStringLiteral("tienda_prueba"));
    QCOMPARE(info.value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
    QCOMPARE(info.value(QStringLiteral("is_admin")), QJsonValue(true));
    QVERIFY(info.value(QStringLiteral("uid")).toInteger() > 0);
    QVERIFY(info.value(QStringLiteral("company_id")).toInteger() > 0);
    QVERIFY(!info.value(QStringLiteral("name")).toString().isEmpty());
    // user_context repeats the uid.
    QCOMPARE(info.value(QStringLiteral("user_context")).toObject().value(QStringLiteral("uid")),
             info.value(QStringLiteral("uid")));
}

// Changing a pending temporary password: too short is refused with a message in the result, a
// valid one clears the flag and closes the user's other sessions.
void PruebaServidor::cambiarClaveApp()
{
    const QString db = QStringLiteral("tienda_temporal");
    const QString usuario = QStringLiteral("dueno");
    const QString cookie = _http.entrar(_s.base(), db, usuario, QStringLiteral("temporal1"));
    const QString otraSesion = _http.entrar(_s.base(), db, usuario, QStringLiteral("temporal1"));
    QVERIFY(!cookie.isEmpty() && !otraSesion.isEmpty());
    // get_param with false as the default, so a missing parameter reads false.
    const auto pendiente = [&] {
        return _http
            .llamar(_s.base(), cookie, QStringLiteral("ir.config_parameter"), QStringLiteral("get_param"),
                    {QStringLiteral("tarin.pw_pendiente"), false})
            .resultado();
    };
    QCOMPARE(pendiente(), QJsonValue(QStringLiteral("1")));

    // Cinco caracteres se rechazan con un texto para el usuario, sin cambiar nada.
    const Respuesta corta = _http.llamar(_s.base(), cookie, QStringLiteral("pos.order"),
                                         QStringLiteral("cambiar_clave_app"), {QStringLiteral("12345")});
    // A short password is not a JSON-RPC error; the result carries an "error" text for the user.
    QVERIFY(corta.error().isEmpty());
    QVERIFY(!corta.resultado().toObject().value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(pendiente(), QJsonValue(QStringLiteral("1")));
    // The old password still works after the refused attempt.
    QVERIFY(!_http.entrar(_s.base(), db, usuario, QStringLiteral("temporal1")).isEmpty());

    // A six-character password with non-ASCII letters is accepted.
    const Respuesta bien = _http.llamar(_s.base(), cookie, QStringLiteral("pos.order"),
                                        QStringLiteral("cambiar_clave_app"), {QStringLiteral("ñandú6")});
    QVERIFY2(bien.error().isEmpty(), qPrintable(bien.mensajeError()));
    QCOMPARE(bien.resultado().toObject().value(QStringLiteral("ok")), QJsonValue(true));
    // "error" is absent or null on success.
    QVERIFY(bien.resultado().toObject().value(QStringLiteral("error")).isUndefined() ||
            bien.resultado().toObject().value(QStringLiteral("error")).isNull());

    // Ya no está pendiente; la sesión actual sigue, las demás de ese usuario se cierran.
    QCOMPARE(pendiente(), QJsonValue(false));
    QCOMPARE(_http
                 .llamar(_s.base(), otraSesion, QStringLiteral("res.users"), QStringLiteral("search_count"),
                         lista(QJsonArray{}))
                 .nombreError(),
             sesionCaducada);
    // The old password is refused from now on.
    QCOMPARE(_http.autenticar(_s.base(), db, usuario, QStringLiteral("temporal1")).nombreError(),
             accesoDenegado);
    QVERIFY(!_http.entrar(_s.base(), db, usuario, QStringLiteral("ñandú6")).isEmpty());
}

// Fuera de la clave temporal, cambiar la clave pide la actual; cambiarle la clave o los derechos a un usuario
// le cierra las sesiones; la tienda no se queda sin administrador.
void PruebaServidor::claveActualYSesionesDelUsuario()
{
    const QString db = QStringLiteral("tienda_otra");
    const Respuesta entrada =
        _http.autenticar(_s.base(), db, QStringLiteral("otro"), QStringLiteral("clave-otra"));
    // The cookie is read by hand because the uid from the same reply is needed below.
    const QByteArray galleta = entrada.cabeceras.value("set-cookie");
    const QString otro = QString::fromLatin1(galleta.left(galleta.indexOf(';')));
    const qint64 uidOtro = entrada.resultado().toObject().value(QStringLiteral("uid")).toInteger();
    QVERIFY(!otro.isEmpty() && uidOtro > 0);
    const auto llamarComo = [&](const QString& cookie, const QString& modelo, const QString& metodo,
                                const QJsonArray& args) {
        return _http.llamar(_s.base(), cookie, modelo, metodo, args);
    };
    const QJsonValue id = llamarComo(otro, QStringLiteral("res.users"), QStringLiteral("create"),
                                     {QJsonObject{{QStringLiteral("login"), QStringLiteral("vende")},
                                                  {QStringLiteral("name"), QStringLiteral("Vende")},
                                                  {QStringLiteral("password"), QStringLiteral("vende-1")}}})
                              .resultado();
    QVERIFY(id.isDouble());
    const QString vende = _http.entrar(_s.base(), db, QStringLiteral("vende"), QStringLiteral("vende-1"));
    const QString vende2 = _http.entrar(_s.base(), db, QStringLiteral("vende"), QStringLiteral("vende-1"));
    QVERIFY(!vende.isEmpty() && !vende2.isEmpty());
    const auto cambiar = [&](const QJsonArray& args) {
        const Respuesta r =
            llamarComo(vende, QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"), args);
        // Returns the result on success and the JSON-RPC error object otherwise; tests read
        // "error" or "ok" from it.
        return r.error().isEmpty() ? r.resultado().toObject() : r.error();
    };
    const auto vigente = [&](const QString& cookie) {
        return llamarComo(cookie, QStringLiteral("res.partner"), QStringLiteral("search_count"),
                          lista(QJsonArray{}))
            .error()
            .isEmpty();
    };

    // A nadie más se le pide cambiar la clave temporal de otro, ni se le perdona la actual.
    QCOMPARE(llamarComo(vende, QStringLiteral("ir.config_parameter"), QStringLiteral("get_param"),
                        {QStringLiteral("tarin.pw_pendiente"), false})
                 .resultado(),
             QJsonValue(false));
    // Only the new password, or a wrong current one, gives the same message.
    for (const QJsonArray& sinActual :
         {lista(QStringLiteral("nueva-123")), lista(QStringLiteral("nueva-123"), QStringLiteral("vende-2"))})
        QCOMPARE(cambiar(sinActual).value(QStringLiteral("error")).toString(),
                 QStringLiteral("La contraseña actual no es correcta."));
    // Refused changes do not close the user's other session.
    QVERIFY(vigente(vende2));
    // With the right current password the change succeeds; the calling session stays and the other
    // one closes.
    QCOMPARE(
        cambiar(lista(QStringLiteral("nueva-123"), QStringLiteral("vende-1"))).value(QStringLiteral("ok")),
        QJsonValue(true));
    QVERIFY(vigente(vende));
    QVERIFY(!vigente(vende2));

    // El administrador le reinicia la clave: la sesión de la cajera se cierra.
    QVERIFY(
        llamarComo(otro, QStringLiteral("res.users"), QStringLiteral("write"),
                   lista(lista(id), QJsonObject{{QStringLiteral("password"), QStringLiteral("reinicio-1")}}))
            .error()
            .isEmpty());
    QVERIFY(!vigente(vende));
    QVERIFY(vigente(otro));

    // El único administrador activo no se degrada ni se archiva; el intento no cambia nada.
    for (const char* campo : {"tarin_admin", "active"}) {
        const Respuesta r =
            llamarComo(otro, QStringLiteral("res.users"), QStringLiteral("write"),
                       lista(lista(uidOtro), QJsonObject{{QString::fromLatin1(campo), false}}));
        QCOMPARE(r.nombreError(), QStringLiteral("odoo.exceptions.ValidationError"));
    }
    QVERIFY(vigente(otro));
}

void PruebaServidor::parametrosDeConfiguracion()
{
    const QString icp = QStringLiteral("ir.config_parameter");
    const QString clave = QStringLiteral("tarin.feature.comanda");
    // A missing parameter reads false, or the default when one is given.
    QCOMPARE(_resultado(icp, QStringLiteral("get_param"), {clave}), QJsonValue(false));
    QCOMPARE(_resultado(icp, QStringLiteral("get_param"), {clave, QStringLiteral("no")}),
             QJsonValue(QStringLiteral("no")));
    // Como Odoo, se guarda el texto del valor y set_param da el anterior.
    QCOMPARE(_resultado(icp, QStringLiteral("set_param"), {clave, true}), QJsonValue(false));
    QCOMPARE(_resultado(icp, QStringLiteral("get_param"), {clave}), QJsonValue(QStringLiteral("True")));
    // 1 replaces "True" and is stored as "1".
    QCOMPARE(_resultado(icp, QStringLiteral("set_param"), {clave, 1}), QJsonValue(QStringLiteral("True")));
    QCOMPARE(_resultado(icp, QStringLiteral("get_param"), {clave, false}), QJsonValue(QStringLiteral("1")));
    // Exactly one record holds the key.
    QCOMPARE(_resultado(
                 icp, QStringLiteral("search_read"),
                 {dominio(R"([["key", "=", "tarin.feature.comanda"]])"), QJsonArray{QStringLiteral("value")}})
                 .toArray()
                 .size(),
             1);
    // false borra el parámetro.
    QCOMPARE(_resultado(icp, QStringLiteral("set_param"), {clave, false}), QJsonValue(QStringLiteral("1")));
    QCOMPARE(_resultado(icp, QStringLiteral("get_param"), {clave, QStringLiteral("x")}),
             QJsonValue(QStringLiteral("x")));
}

// Posted without a session; the stored copy read through _s.solicitudes() must match every field
// and carry a create_date in "yyyy-MM-dd HH:mm:ss" form.
void PruebaServidor::solicitudTiendaGuardada()
{
    const QJsonObject solicitud{
        {QStringLiteral("negocio"), QStringLiteral("Colmado Doña Chava")},
        {QStringLiteral("dueno"), QStringLiteral("Salvadora Peña")},
        {QStringLiteral("usuario"), QStringLiteral("chava")},
        {QStringLiteral("whatsapp"), QStringLiteral("809 555 0123")},
        {QStringLiteral("correo"), QStringLiteral("chava@example.com")},
        {QStringLiteral("giro"), QStringLiteral("supermercado")},
        {QStringLiteral("features"), QJsonArray{QStringLiteral("comanda"), QStringLiteral("credito")}},
    };
    const Respuesta r = _http.enviar("POST", _s.base() + QStringLiteral("/api/tarin/solicitud-tienda"),
                                     QJsonDocument(solicitud).toJson());
    QCOMPARE(r.estado, 200);
    QCOMPARE(r.json().value(QStringLiteral("ok")), QJsonValue(true));

    const QJsonArray guardadas = _s.solicitudes();
    QCOMPARE(guardadas.size(), 1);
    const QJsonObject g = guardadas.at(0).toObject();
    for (const QString& k : {QStringLiteral("negocio"), QStringLiteral("dueno"), QStringLiteral("usuario"),
                             QStringLiteral("whatsapp"), QStringLiteral("correo"), QStringLiteral("giro"),
                             QStringLiteral("features")})
        QCOMPARE(g.value(k), solicitud.value(k));
    QVERIFY(QDateTime::fromString(g.value(QStringLiteral("create_date")).toString(),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .isValid());
}

void PruebaServidor::solicitudTiendaInvalida_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    // Starts from a valid request and applies the change: null removes a key, any other value
    // replaces it.
    const auto con = [](const char* cambio) {
        QJsonObject o = QJsonDocument::fromJson(R"({"negocio":"N","dueno":"D","usuario":"u","whatsapp":"809",
            "correo":"c@example.com","giro":"farmacia","features":[]})")
                            .object();
        const QJsonObject c = QJsonDocument::fromJson(QByteArray(cambio)).object();
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.value().isNull())
                o.remove(it.key());
            else
                o.insert(it.key(), it.value());
        }
        return QJsonDocument(o).toJson();
    };
    QTest::newRow("falta negocio") << con(R"({"negocio": null})");
    QTest::newRow("dueño en blanco") << con(R"({"dueno": "   "})");
    QTest::newRow("usuario no es texto") << con(R"({"usuario": 5})");
    QTest::newRow("falta correo") << con(R"({"correo": null})");
    QTest::newRow("giro desconocido") << con(R"({"giro": "panaderia"})");
    QTest::newRow("features no es lista") << con(R"({"features": "comanda"})");
    QTest::newRow("feature desconocida") << con(R"({"features": ["comanda", "delivery"]})");
    QTest::newRow("no es JSON") << QByteArray("negocio=N&dueno=D");
    QTest::newRow("lista en vez de objeto") << QByteArray("[]");
}

void PruebaServidor::solicitudTiendaInvalida()
{
    QFETCH(QByteArray, cuerpo);
    const qsizetype antes = _s.solicitudes().size();
    const Respuesta r =
        _http.enviar("POST", _s.base() + QStringLiteral("/api/tarin/solicitud-tienda"), cuerpo);
    // Each invalid body gets 400 with ok false and an error text, and nothing is stored.
    QCOMPARE(r.estado, 400);
    QCOMPARE(r.json().value(QStringLiteral("ok")), QJsonValue(false));
    QVERIFY(!r.json().value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(_s.solicitudes().size(), antes);
}

// Un programa no llena la lista: tope por dirección, sólo JSON, y el archivo lo lee sólo su dueño.
void PruebaServidor::solicitudTiendaFrenadaYPrivada()
{
    const QByteArray valida = R"({"negocio":"N","dueno":"D","usuario":"u","whatsapp":"809",
        "correo":"c@example.com","giro":"farmacia"})";
    const QString url = _s.base() + QStringLiteral("/api/tarin/solicitud-tienda");
    const qsizetype antes = _s.solicitudes().size();
    QVERIFY(antes >= 1);
    // A valid body sent as text/plain is refused.
    const Respuesta comoTexto = _http.enviar(
        "POST", url, valida, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")}});
    QCOMPARE(comoTexto.estado, 400);
    QByteArray conControl = valida;
    // Puts a control character in the business name, which is refused.
    conControl.replace("\"N\"", "\"N\\u0007\"");
    QCOMPARE(_http.enviar("POST", url, conControl).estado, 400);
    QCOMPARE(_s.solicitudes().size(), antes);

    int aceptadas = 0;
    Respuesta r;
    // Valid requests until the first refusal; the 400s above were not counted toward the cap.
    for (int i = 0; i < 10; ++i) {
        r = _http.enviar("POST", url, valida);
        if (r.estado != 200) break;
        ++aceptadas;
    }
    QCOMPARE(r.estado, 429);
    QCOMPARE(r.json().value(QStringLiteral("ok")), QJsonValue(false));
    // The cap is five per address, counting the requests accepted in earlier tests.
    QCOMPARE(antes + aceptadas, 5);
    QCOMPARE(_s.solicitudes().size(), 5);

    const QFileInfo archivo(QDir(_s.carpetaDatos()).filePath(QStringLiteral("servicio.sqlite")));
    QVERIFY(archivo.exists());
    // The stored file has no read permission for group or others.
    QCOMPARE(archivo.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

// Without a configured manifest the server answers with latest set to TARIN_VERSION; with
// versionApp it serves the given object unchanged.
void PruebaServidor::manifiestoDeVersion()
{
    const Respuesta incorporado = _http.enviar("GET", _s.base() + QStringLiteral("/app/version.json"));
    QCOMPARE(incorporado.estado, 200);
    QCOMPARE(incorporado.cabeceras.value("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(incorporado.json().value(QStringLiteral("latest")).toString(), QStringLiteral(TARIN_VERSION));

    ServidorTienda s;
    const QJsonObject manifiesto{
        {QStringLiteral("win_latest"), QStringLiteral("9.8.7")},
        {QStringLiteral("win_url"), QStringLiteral("https://example.com/Tarin-9.8.7.exe")},
        {QStringLiteral("min_required"), QStringLiteral("1.0.0")},
        {QStringLiteral("notes"), QStringLiteral("Cobro más rápido")}};
    s.versionApp(manifiesto);
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    const Respuesta r = _http.enviar("GET", s.base() + QStringLiteral("/app/version.json"));
    QCOMPARE(r.estado, 200);
    QCOMPARE(r.json(), manifiesto);
}

// Unknown paths get 404; known paths with the wrong method get 405.
void PruebaServidor::rutasDesconocidas()
{
    QCOMPARE(_http.enviar("GET", _s.base() + QStringLiteral("/web/login")).estado, 404);
    QCOMPARE(_http.enviar("POST", _s.base() + QStringLiteral("/web/dataset/call_kwx"), "{}").estado, 404);
    QCOMPARE(_http.enviar("GET", _s.base() + QStringLiteral("/")).estado, 404);
    QCOMPARE(_http.enviar("GET", _s.base() + QStringLiteral("/web/dataset/call_kw")).estado, 405);
    QCOMPARE(_http.enviar("POST", _s.base() + QStringLiteral("/app/version.json"), "{}").estado, 405);
}

// The first crearDemo returns the admin password, at least 12 characters; the second changes
// nothing and returns an empty string.
void PruebaServidor::demoCreadaUnaVez()
{
    const QString clave = _s.crearDemo();
    QVERIFY2(clave.size() >= 12, qPrintable(_s.ultimoError()));
    // La segunda vez no se toca ni se vuelve a mostrar la clave.
    QVERIFY(_s.crearDemo().isEmpty());

    // The demo database name matches what _resolver gives for "demo".
    const QString db = QStringLiteral("tienda_demo-tienda");
    const QString cookie = _http.entrar(_s.base(), db, QStringLiteral("admin"), clave);
    QVERIFY(!cookie.isEmpty());
    const QJsonObject empresa =
        _http
            .llamar(_s.base(), cookie, QStringLiteral("res.company"), QStringLiteral("read"),
                    {QJsonArray{1},
                     QJsonArray{QStringLiteral("name"), QStringLiteral("vat"), QStringLiteral("phone"),
                                QStringLiteral("street"), QStringLiteral("city"), QStringLiteral("logo")}})
            .resultado()
            .toArray()
            .at(0)
            .toObject();
    QCOMPARE(empresa.value(QStringLiteral("name")).toString(), QStringLiteral("Colmado La Esquina"));
    for (const QString& k :
         {QStringLiteral("vat"), QStringLiteral("phone"), QStringLiteral("street"), QStringLiteral("city")})
        QVERIFY2(!empresa.value(k).toString().isEmpty(), qPrintable(k));
    QImage logo;
    // The company logo is base64 of a PNG at least 64 pixels wide.
    QVERIFY(logo.loadFromData(
        QByteArray::fromBase64(empresa.value(QStringLiteral("logo")).toString().toLatin1()), "PNG"));
    QVERIFY(logo.width() >= 64);
    // The demo password is not marked as temporary.
    QCOMPARE(_http
                 .llamar(_s.base(), cookie, QStringLiteral("ir.config_parameter"),
                         QStringLiteral("get_param"), {QStringLiteral("tarin.pw_pendiente"), false})
                 .resultado(),
             QJsonValue(false));
}

// Own server so the restart does not affect the shared one; a contact and a parameter are written,
// then read back after reiniciar.
void PruebaServidor::datosSobrevivenAlReinicio()
{
    ServidorTienda s;
    QVERIFY(s.crearTienda(QStringLiteral("persistente"), QStringLiteral("ana"), QStringLiteral("clave-ana")));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    const QString db = QStringLiteral("tienda_persistente");
    QString cookie = _http.entrar(s.base(), db, QStringLiteral("ana"), QStringLiteral("clave-ana"));
    const QJsonValue id =
        _http
            .llamar(s.base(), cookie, QStringLiteral("res.partner"), QStringLiteral("create"),
                    {QJsonObject{{QStringLiteral("name"), QStringLiteral("Doña Chava")},
                                 {QStringLiteral("vat"), QStringLiteral("00100000009")}}})
            .resultado();
    QVERIFY(id.isDouble());
    QVERIFY(_http
                .llamar(s.base(), cookie, QStringLiteral("ir.config_parameter"), QStringLiteral("set_param"),
                        {QStringLiteral("tarin.feature.credito"), QStringLiteral("1")})
                .error()
                .isEmpty());

    QVERIFY2(s.reiniciar(), qPrintable(s.ultimoError()));
    // Las sesiones viven en memoria: la vieja caduca y se vuelve a entrar.
    QCOMPARE(_http
                 .llamar(s.base(), cookie, QStringLiteral("res.partner"), QStringLiteral("search_count"),
                         lista(QJsonArray{}))
                 .nombreError(),
             sesionCaducada);
    cookie = _http.entrar(s.base(), db, QStringLiteral("ana"), QStringLiteral("clave-ana"));
    QVERIFY(!cookie.isEmpty());
    const QJsonArray leidos =
        _http
            .llamar(s.base(), cookie, QStringLiteral("res.partner"), QStringLiteral("read"),
                    {QJsonArray{id}, QJsonArray{QStringLiteral("name"), QStringLiteral("vat")}})
            .resultado()
            .toArray();
    QCOMPARE(leidos.size(), 1);
    QCOMPARE(leidos.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Doña Chava"));
    QCOMPARE(_http
                 .llamar(s.base(), cookie, QStringLiteral("ir.config_parameter"), QStringLiteral("get_param"),
                         {QStringLiteral("tarin.feature.credito")})
                 .resultado(),
             QJsonValue(QStringLiteral("1")));
}

// Cinco claves erradas seguidas frenan ese login: ni la buena entra hasta que pasa la ventana. Los demás
// usuarios siguen entrando.
void PruebaServidor::frenoDeClavesFallidas()
{
    const QString db = QStringLiteral("tienda_temporal");
    // Five wrong passwords in a row for dueno.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(_http.autenticar(_s.base(), db, QStringLiteral("dueno"), QStringLiteral("adivino-%1").arg(i))
                     .nombreError(),
                 accesoDenegado);
    // ñandú6 is dueno's password since cambiarClaveApp, yet it is refused while the block lasts.
    QCOMPARE(_http.autenticar(_s.base(), db, QStringLiteral("dueno"), QStringLiteral("ñandú6")).nombreError(),
             accesoDenegado);
    // Another user of the same server still logs in.
    QVERIFY(!_http
                 .entrar(_s.base(), QStringLiteral("tienda_prueba"), QStringLiteral("admin"),
                         QStringLiteral("clave-prueba"))
                 .isEmpty());
}

// PBKDF2 corre fuera del hilo principal: con veinte inicios de sesión errados calculándose, una lectura
// contesta antes de que terminen todos. Con PBKDF2 en el hilo principal la lectura, llegada después,
// esperaba a los veinte.
void PruebaServidor::clavesNoDetienenLecturas()
{
    // Servidor propio: los veinte fallos no deben frenar la dirección de las demás pruebas.
    ServidorTienda s;
    QVERIFY(s.crearTienda(QStringLiteral("lenta"), QStringLiteral("ana"), QStringLiteral("clave-ana")));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    const QString cookie =
        _http.entrar(s.base(), QStringLiteral("tienda_lenta"), QStringLiteral("ana"), QStringLiteral("clave-ana"));
    QVERIFY(!cookie.isEmpty());

    // All twenty connections are opened first so the logins can be sent back to back.
    constexpr int intentos = 20;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<std::unique_ptr<Cruda>> entradas;
    for (int i = 0; i < intentos; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        entradas.push_back(std::make_unique<Cruda>(sockets.back().get()));
        QVERIFY(entradas.back()->conectar(s.base()));
    }
    for (int i = 0; i < intentos; ++i) {
        // Logins distintos: el freno por login no corta ninguno antes de calcular.
        const QByteArray cuerpo = QJsonDocument(QJsonObject{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("params"),
             QJsonObject{{QStringLiteral("db"), QStringLiteral("tienda_lenta")},
                         {QStringLiteral("login"), QStringLiteral("ana%1").arg(i)},
                         {QStringLiteral("password"), QStringLiteral("errada")}}}})
                                      .toJson(QJsonDocument::Compact);
        entradas[i]->mandar(postCrudo("/web/session/authenticate",
                                      "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n", cuerpo));
        // Each login is on the wire before the read is sent.
        QVERIFY(sockets[i]->waitForBytesWritten(20000) || sockets[i]->bytesToWrite() == 0);
    }

    QTcpSocket socketLectura;
    Cruda lectura(&socketLectura);
    QVERIFY(lectura.conectar(s.base()));
    // A body without "method" or "kwargs" is still accepted for the count.
    const QByteArray cuerpo = R"({"jsonrpc":"2.0","params":{"model":"res.users","method":"search_count","args":[[]]}})";
    lectura.mandar(postCrudo("/web/dataset/call_kw",
                             "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\nCookie: " +
                                 cookie.toLatin1() + "\r\n",
                             cuerpo));
    const Respuesta leida = lectura.leer();
    // tienda_lenta has one user.
    QCOMPARE(leida.resultado().toInt(), 1);
    // Counts login sockets that already had a reply buffered when the read came back; fewer than
    // twenty means the read did not wait for all of them.
    int contestadas = 0;
    for (const auto& socket : sockets)
        contestadas += socket->bytesAvailable() > 0 ? 1 : 0;
    QVERIFY2(contestadas < intentos, "la lectura esperó a todos los inicios de sesión");

    // Every login still ends in AccessDenied.
    for (const auto& e : entradas)
        QCOMPARE(e->leer().nombreError(), accesoDenegado);
}

// Own server over TLS with the test certificate: the login works with the certificate trusted, the
// cookie gains Secure, an oversized body is refused without being sent, and an untrusting client
// gets no reply.
void PruebaServidor::https()
{
    if (!QSslSocket::supportsSsl()) QSKIP("Qt sin TLS en esta máquina");
    const QString carpeta = QStringLiteral(CARPETA_TLS);
    const QString certificado = carpeta + QStringLiteral("/certificado_prueba.pem");
    ServidorTienda s;
    s.tls(certificado, carpeta + QStringLiteral("/clave_prueba.pem"));
    QVERIFY(s.crearTienda(QStringLiteral("segura"), QStringLiteral("ana"), QStringLiteral("clave-ana")));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    QVERIFY(s.base().startsWith(QLatin1String("https://127.0.0.1:")));

    // El cliente verifica el certificado: aquí se confía sólo en el autofirmado de la prueba.
    QFile f(certificado);
    QVERIFY(f.open(QIODevice::ReadOnly));
    Http http;
    // Trusts only the test certificate, replacing the system CAs.
    http.tls.setCaCertificates(QSslCertificate::fromData(f.readAll(), QSsl::Pem));
    const Respuesta r = http.autenticar(s.base(), QStringLiteral("tienda_segura"), QStringLiteral("ana"),
                                        QStringLiteral("clave-ana"));
    QCOMPARE(r.estado, 200);
    QVERIFY(r.resultado().toObject().value(QStringLiteral("uid")).isDouble());
    QVERIFY(r.cabeceras.value("set-cookie").contains("; Secure"));

    // Bajo TLS el cuerpo anunciado que no cabe también se rechaza sin esperarlo.
    QSslSocket socket;
    // Same trust settings for the raw socket.
    socket.setSslConfiguration(http.tls);
    Cruda c(&socket);
    QVERIFY(c.conectar(s.base()));
    c.mandar(postCrudo("/web/session/authenticate", "Content-Length: 209715200\r\n"));
    QCOMPARE(c.leer().nombreError(), QStringLiteral("werkzeug.exceptions.BadRequest"));
    QVERIFY(c.cerrada());

    // Sin confiar en el certificado, la conexión no se completa.
    Http desconfiado;
    // The default configuration does not trust the self-signed certificate, so the handshake fails
    // and estado stays 0.
    QCOMPARE(desconfiado
                 .autenticar(s.base(), QStringLiteral("tienda_segura"), QStringLiteral("ana"),
                             QStringLiteral("clave-ana"))
                 .estado,
             0);
}

// Opens a file with one model, then reopens it with two added columns and a new model, and checks
// the migration steps, the values of old rows and that a second migrar does nothing.
void PruebaServidor::migracionAgregaColumnas()
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("migra.sqlite"));

    Registro antes;
    antes.modelo(QStringLiteral("tarin.prueba")).campo(QStringLiteral("name"), TipoCampo::Caracter);
    // The registry is closed before migrar and Entorno use it.
    antes.cerrar();
    {
        BaseTienda base(ruta, QStringLiteral("migra"));
        base.migrar(antes);
        Entorno env(base, antes, 0, true);
        env.crear(QStringLiteral("tarin.prueba"), {{QStringLiteral("name"), QStringLiteral("viejo")}});
    }

    // Una versión posterior del servidor declara más campos en el mismo modelo y un modelo nuevo.
    Registro despues;
    Modelo& m = despues.modelo(QStringLiteral("tarin.prueba"));
    m.campo(QStringLiteral("name"), TipoCampo::Caracter);
    m.campo(QStringLiteral("activo"), TipoCampo::Logico).conDefecto(true);
    m.campo(QStringLiteral("precio"), TipoCampo::Decimal);
    despues.modelo(QStringLiteral("tarin.otra")).campo(QStringLiteral("name"), TipoCampo::Caracter);
    despues.cerrar();

    BaseTienda base(ruta, QStringLiteral("migra"));
    base.migrar(despues);
    const QStringList pasos = base.migraciones();
    QVERIFY(pasos.contains(QStringLiteral("columna tarin_prueba.activo")));
    QVERIFY(pasos.contains(QStringLiteral("columna tarin_prueba.precio")));
    QVERIFY(pasos.contains(QStringLiteral("tabla tarin_otra")));
    // The first migration's table creation is still the first step recorded in the list.
    QCOMPARE(pasos.indexOf(QStringLiteral("tabla tarin_prueba")), 0);

    Entorno env(base, despues, 0, true);
    const QJsonObject viejo = env.leer(QStringLiteral("tarin.prueba"), {1}).at(0).toObject();
    QCOMPARE(viejo.value(QStringLiteral("name")).toString(), QStringLiteral("viejo"));
    // El registro anterior a la columna toma el valor por defecto del lógico.
    QCOMPARE(viejo.value(QStringLiteral("activo")), QJsonValue(true));
    // The old row reads 0.0 in the new decimal column.
    QCOMPARE(viejo.value(QStringLiteral("precio")), QJsonValue(0.0));
    env.escribir(QStringLiteral("tarin.prueba"), {1}, {{QStringLiteral("precio"), 12.5}});
    QCOMPARE(env.leer(QStringLiteral("tarin.prueba"), {1}, {QStringLiteral("precio")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("precio")),
             QJsonValue(12.5));

    // Migrar otra vez no repite pasos.
    base.migrar(despues);
    // A second migrar with the same registry adds no steps.
    QCOMPARE(base.migraciones(), pasos);
}

// Lo confirmado sobrevive a un corte de luz, no sólo a que el proceso muera.
void PruebaServidor::basesConSincronizacionCompleta()
{
    QTemporaryDir dir;
    BaseTienda base(dir.filePath(QStringLiteral("tienda_x.sqlite")), QStringLiteral("tienda_x"));
    QSqlQuery q = base.ejecutar(QStringLiteral("PRAGMA synchronous"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2); // FULL
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(PruebaServidor)
#include "prueba_servidor.moc"
