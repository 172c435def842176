/*
 * Exercises the Odoo session client against a fake JSON-RPC server: logging in, the shape of each
 * call, reading results and errors, renewing an expired session, classifying transport failures,
 * decoding the body charset, releasing the session mid-call, and the account helpers. init gives
 * every test function, and every data row, a fresh test environment and fake server, and exports
 * the fake's base URL in TARIN_SERVIDOR so that Odoo::entrar, which takes no server argument,
 * reaches it. Each test queues responses on the fake per model and method (or for the login),
 * starts the coroutine with arrancar and waits with ESPERAR. It then checks both the outcome and
 * the requests the fake recorded.
 */
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
// Registering Respuesta as a metatype lets QTest::addColumn and QFETCH carry whole scripted
// responses, alone or in a QList, as data-row values.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// Expected user-facing texts for bad credentials and for a failed re-login; they are compared
// literally, so any change in the client's wording must be copied here.
const QString kClaveIncorrecta = QStringLiteral("Usuario o contraseña incorrectos");
const QString kSesionCerrada = QStringLiteral("Se cerró la sesión. Entra de nuevo.");

// Parses a JSON literal into an object; malformed text or a non-object top level yields an empty
// object, so a typo in a row compares against {} instead of failing loudly.
QJsonObject objeto(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}
// QJsonDocument only accepts an object or array at the top level, so the text is wrapped in
// brackets and the first element taken; valor("[]") parses "[[]]" and returns an empty array, and
// scalars work the same way.
QJsonValue valor(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

// Each private slot is one QtTest case; a slot with a _data twin runs once per row, with init and
// cleanup around each run.
class PruebaOdoo : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    // Fake server that scripts responses and records every request; it is destroyed before the
    // environment in cleanup, the reverse of creation order.
    std::unique_ptr<ServidorFalso> _falso;

    // Builds a logged-in session directly with crear, skipping the network login: uid 2, database
    // "tienda_prueba", user "admin" and password "clave-vieja", which the re-login tests expect to
    // be resent. Passing QString() gives an empty cookie.
    OdooPtr sesion(const QString& cookie = QStringLiteral("session_id=viejo"))
    {
        return Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2, cookie,
                           QStringLiteral("admin"), QStringLiteral("clave-vieja"));
    }

private Q_SLOTS:
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        // Later login requests go to the fake only because of this variable; conexionRechazada
        // overwrites it temporarily, and cleanup removes it.
        qputenv("TARIN_SERVIDOR", _falso->base().toUtf8());
    }
    void cleanup()
    {
        // The variable is removed before the fake is destroyed, so nothing outlives the test
        // pointing at a dead URL.
        qunsetenv("TARIN_SERVIDOR");
        _falso.reset();
        _entorno.reset();
    }

    // ---- Entrada ----

    void entrarCreaLaSesionYUsaSuCookie()
    {
        _falso->entrada(7, "session_id=abc123; Expires=Wed, 01 Jan 2031 00:00:00 GMT; Path=/; HttpOnly");
        _falso->responder(QStringLiteral("res.partner"), QStringLiteral("search_count"), 3);
        auto d = arrancar(Odoo::entrar(QStringLiteral("  Mi-Tienda "), QStringLiteral("admin"),
                                       QStringLiteral("sécreta 1")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const OdooPtr o = *d->valor;
        QCOMPARE(o->servidor, _falso->base());
        QCOMPARE(o->base, QStringLiteral("tienda_mi-tienda"));
        QCOMPARE(o->uid, 7);
        QCOMPARE(o->cookie, QStringLiteral("session_id=abc123"));
        QCOMPARE(o->usuario, QStringLiteral("admin"));
        // A new session starts with no logo attempt and empty logo and business caches.
        QVERIFY(!o->logoIntentado);
        QVERIFY(!o->logoCache);
        QVERIFY(!o->giroCache);

        QCOMPARE(_falso->entradas().size(), 1);
        const auto e = _falso->entradas().at(0);
        QCOMPARE(e.cabecera("Content-Type"), QByteArray("application/json"));
        // The login body must be exactly this object, with no "id" member; QJsonObject equality
        // ignores key order.
        QCOMPARE(e.cuerpo, objeto(R"({"jsonrpc": "2.0", "method": "call",
            "params": {"db": "tienda_mi-tienda", "login": "admin", "password": "sécreta 1"}})"));

        // The first call after login must carry the cookie taken from the login reply.
        auto c =
            arrancar(o->_call(QStringLiteral("res.partner"), QStringLiteral("search_count"), QJsonArray{}));
        ESPERAR(c);
        QCOMPARE(*c->valor, QJsonValue(3));
        QCOMPARE(_falso->llamadas().last().cabecera("Cookie"), QByteArray("session_id=abc123"));
    }

    void cookieDeLaEntrada_data()
    {
        QTest::addColumn<QList<QByteArray>>("setCookie");
        QTest::addColumn<QString>("cookie");
        // Only the session_id pair from the first Set-Cookie header is kept, whether or not it has
        // attributes or later cookies follow; with no header the cookie is the empty string.
        QTest::newRow("con atributos")
            << QList<QByteArray>{"session_id=abc; Path=/; HttpOnly"} << "session_id=abc";
        QTest::newRow("sin punto y coma") << QList<QByteArray>{"session_id=abc"} << "session_id=abc";
        QTest::newRow("sin cabecera") << QList<QByteArray>{} << "";
        QTest::newRow("varias cookies en una cabecera")
            << QList<QByteArray>{"session_id=abc; tz=America/Santo_Domingo; Path=/"} << "session_id=abc";
        QTest::newRow("varias cabeceras")
            << QList<QByteArray>{"session_id=abc; Path=/", "frontend_lang=es_DO; Path=/"} << "session_id=abc";
        QTest::newRow("varias cabeceras, la primera sin atributos")
            << QList<QByteArray>{"session_id=abc", "frontend_lang=es_DO; Path=/"} << "session_id=abc";
    }
    void cookieDeLaEntrada()
    {
        QFETCH(QList<QByteArray>, setCookie);
        QFETCH(QString, cookie);
        // Each listed header is added as its own Set-Cookie line; an empty list yields a login
        // reply with uid 2 and no cookie at all.
        Respuesta r = Respuesta::resultado(QJsonObject{{QStringLiteral("uid"), 2}});
        for (const QByteArray& c : setCookie)
            r.conCookie(c);
        _falso->programarEntrada(r);
        auto d =
            arrancar(Odoo::entrar(QStringLiteral("bodeguita"), QStringLiteral("ana"), QStringLiteral("x")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE((*d->valor)->cookie, cookie);
    }

    void entrarFalla_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<QString>("mensaje");
        // Message for a uid that is present but not an integer: the string "7", 7.5 and false all
        // get it, while null, a missing uid and a missing result count as wrong credentials.
        const QString tipo = QStringLiteral("Respuesta inesperada del servidor: el usuario no es un número.");
        // AccessDenied is replaced by the client's own text rather than the server's "Access
        // Denied".
        QTest::newRow("AccessDenied da el texto propio, no el del servidor")
            << Respuesta::errorOdoo("odoo.exceptions.AccessDenied", "Access Denied").sobre
            << kClaveIncorrecta;
        QTest::newRow("uid null") << objeto(R"({"jsonrpc": "2.0", "result": {"uid": null}})")
                                  << kClaveIncorrecta;
        QTest::newRow("sin uid") << objeto(R"({"jsonrpc": "2.0", "error": null, "result": {}})")
                                 << kClaveIncorrecta;
        QTest::newRow("sin result") << objeto(R"({"jsonrpc": "2.0"})") << kClaveIncorrecta;
        QTest::newRow("otro error lleva el mensaje del servidor")
            << Respuesta::errorOdoo("odoo.exceptions.UserError", "La base no existe").sobre
            << "No se pudo entrar: La base no existe";
        // An error with no data still uses the prefix, followed by an empty message.
        QTest::newRow("otro error sin data")
            << objeto(R"({"jsonrpc": "2.0", "error": {"code": 500, "message": "Odoo Server Error"}})")
            << "No se pudo entrar: ";
        QTest::newRow("uid texto") << objeto(R"({"jsonrpc": "2.0", "result": {"uid": "7"}})") << tipo;
        QTest::newRow("uid decimal") << objeto(R"({"jsonrpc": "2.0", "result": {"uid": 7.5}})") << tipo;
        QTest::newRow("uid false") << objeto(R"({"jsonrpc": "2.0", "result": {"uid": false}})") << tipo;
    }
    void entrarFalla()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(QString, mensaje);
        // Respuesta::json sends the row's object verbatim as the login reply body.
        _falso->programarEntrada(Respuesta::json(respuesta));
        auto d =
            arrancar(Odoo::entrar(QStringLiteral("bodeguita"), QStringLiteral("ana"), QStringLiteral("x")));
        ESPERAR(d);
        // Every login failure row must surface as an Odoo error, never as a network error.
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), mensaje);
    }

    void entrarConNombreMalNoLlamaAlServidor()
    {
        auto d =
            arrancar(Odoo::entrar(QStringLiteral("mi tienda"), QStringLiteral("ana"), QStringLiteral("x")));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QVERIFY(d->textoError().startsWith(QStringLiteral("El nombre corto de tu tienda va sin espacios")));
        QVERIFY(_falso->llamadas().isEmpty());
    }

    // ---- Llamadas ----

    void sobreDeLaLlamada()
    {
        const OdooPtr o = sesion();
        _falso->responder(QStringLiteral("res.partner"), QStringLiteral("search_read"), QJsonArray{});
        // args holds one domain with a single condition, wrapped the way search_read expects its
        // first positional argument.
        const QJsonArray args{QJsonArray{QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"), "ana"}}};
        const QJsonObject kwargs{{QStringLiteral("limit"), 5}};
        auto d =
            arrancar(o->_call(QStringLiteral("res.partner"), QStringLiteral("search_read"), args, kwargs));
        ESPERAR(d);
        // The second call omits kwargs so the recorded body can show the default.
        auto d2 = arrancar(o->_call(QStringLiteral("res.partner"), QStringLiteral("search_read"), args));
        ESPERAR(d2);

        const auto ll = _falso->llamadas();
        QCOMPARE(ll.size(), 2);
        // Every model call is posted to the call_kw route with the session cookie.
        QCOMPARE(ll[0].ruta, QStringLiteral("/web/dataset/call_kw"));
        QCOMPARE(ll[0].cabecera("Content-Type"), QByteArray("application/json"));
        QCOMPARE(ll[0].cabecera("Cookie"), QByteArray("session_id=viejo"));
        // Sin "id": el sobre lleva exactamente estos tres miembros.
        QCOMPARE(ll[0].cuerpo,
                 (QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                              {QStringLiteral("method"), QStringLiteral("call")},
                              {QStringLiteral("params"),
                               QJsonObject{{QStringLiteral("model"), QStringLiteral("res.partner")},
                                           {QStringLiteral("method"), QStringLiteral("search_read")},
                                           {QStringLiteral("args"), args},
                                           {QStringLiteral("kwargs"), kwargs}}}}));
        // Sin kwargs se manda un objeto vacío, no se omite.
        QVERIFY(ll[1].params().value(QStringLiteral("kwargs")).isObject());
        QCOMPARE(ll[1].kwargs(), QJsonObject{});
    }

    void cookieVaciaSeEnviaIgual()
    {
        const OdooPtr o = sesion(QString());
        _falso->responder(QStringLiteral("res.users"), QStringLiteral("read"), QJsonArray{});
        auto d = arrancar(o->_call(QStringLiteral("res.users"), QStringLiteral("read"), QJsonArray{}));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QVERIFY(_falso->llamadas().at(0).tieneCabecera("Cookie"));
        QCOMPARE(_falso->llamadas().at(0).cabecera("Cookie"), QByteArray());
    }

    void resultado_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QJsonValue>("esperado");
        // Success rows: a null error counts as success, a missing result gives a null value, and
        // false stays false instead of being treated as failure.
        QTest::newRow("error null es éxito")
            << objeto(R"({"jsonrpc": "2.0", "error": null, "result": 5})") << 200 << QJsonValue(5);
        QTest::newRow("sin error") << objeto(R"({"jsonrpc": "2.0", "result": [1, 2]})") << 200
                                   << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("éxito sin result da null")
            << objeto(R"({"jsonrpc": "2.0", "error": null})") << 200 << QJsonValue();
        QTest::newRow("result false")
            << objeto(R"({"jsonrpc": "2.0", "result": false})") << 200 << QJsonValue(false);
        // Qt convierte estos estados en errores propios; aun así manda el cuerpo.
        for (int estado : {400, 401, 403, 404, 407, 418, 500, 503}) {
            // One row per status, named after it, e.g. "el estado HTTP 404 no cuenta"; each still
            // expects the body's "ok".
            QTest::addRow("el estado HTTP %d no cuenta", estado)
                << objeto(R"({"jsonrpc": "2.0", "result": "ok"})") << estado
                << QJsonValue(QStringLiteral("ok"));
        }
    }
    void resultado()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(int, estado);
        QFETCH(QJsonValue, esperado);
        const OdooPtr o = sesion();
        // Queues the row's body for model "m", method "f", with the row's HTTP status attached by
        // conEstado.
        _falso->programar(QStringLiteral("m"), QStringLiteral("f"),
                          Respuesta::json(respuesta).conEstado(estado));
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, esperado);
    }

    void errorDeOdoo_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<QString>("mensaje");
        // When data or its message is missing or null the text falls back to "Error de Odoo"; an
        // AccessError that mentions the session is still an ordinary error.
        QTest::newRow("mensaje del servidor")
            << Respuesta::errorOdoo("odoo.exceptions.UserError", "No hay existencia").sobre
            << "No hay existencia";
        QTest::newRow("sin data") << objeto(R"({"error": {"code": 200, "message": "Odoo Server Error"}})")
                                  << "Error de Odoo";
        QTest::newRow("data null") << objeto(R"({"error": {"code": 200, "data": null}})") << "Error de Odoo";
        QTest::newRow("sin message") << objeto(R"({"error": {"data": {"name": "x.Error"}}})")
                                     << "Error de Odoo";
        QTest::newRow("message null")
            << objeto(R"({"error": {"data": {"name": "x", "message": null}}})") << "Error de Odoo";
        QTest::newRow("nombre con sesión pero no caducada")
            << Respuesta::errorOdoo("odoo.exceptions.AccessError", "La sesión no tiene permiso").sobre
            << "La sesión no tiene permiso";
    }
    void errorDeOdoo()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(QString, mensaje);
        const OdooPtr o = sesion();
        _falso->programar(QStringLiteral("m"), QStringLiteral("f"), Respuesta::json(respuesta));
        _falso->entrada(3);
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), mensaje);
        QVERIFY(_falso->entradas().isEmpty());
    }

    // ---- Sesión caducada ----

    void esSesionCaducada_data()
    {
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("caducada");
        // Builds the body of an Odoo error with the given exception name and message and keeps
        // only the JSON object.
        const auto error = [](const char* nombre, const char* mensaje) {
            return Respuesta::errorOdoo(QString::fromUtf8(nombre), QString::fromUtf8(mensaje)).sobre;
        };
        // Per the rows: the exact-case exception name matches, a message with "session expired" in
        // any case matches, and so does one with both the accented "sesión" and "expir" in any
        // case; a message outside error.data is ignored.
        QTest::newRow("nombre SessionExpired") << error("odoo.http.SessionExpiredException", "x") << true;
        QTest::newRow("nombre en otra caja no cuenta")
            << error("odoo.http.sessionexpiredexception", "x") << false;
        QTest::newRow("mensaje session expired") << error("x", "Odoo Session Expired") << true;
        QTest::newRow("mensaje sesión y expir") << error("x", "Tu SESIÓN EXPIRÓ, entra de nuevo") << true;
        QTest::newRow("solo sesión") << error("x", "Sesión cerrada") << false;
        QTest::newRow("solo expir") << error("x", "La oferta expiró") << false;
        QTest::newRow("sesion sin tilde") << error("x", "La sesion expiro") << false;
        QTest::newRow("sin error") << objeto(R"({"result": 1})") << false;
        QTest::newRow("sin data") << objeto(R"({"error": {"message": "Session expired"}})") << false;
    }
    void esSesionCaducada()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, caducada);
        // _esSesionCaducada is static and judges a body without any network traffic.
        QCOMPARE(Odoo::_esSesionCaducada(respuesta), caducada);
    }

    void sesionCaducadaSeRenueva_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("por el nombre") << "odoo.http.SessionExpiredException"
                                       << "Session expired";
        QTest::newRow("por el mensaje en inglés") << "werkzeug.exceptions.Forbidden"
                                                  << "SESSION EXPIRED";
        QTest::newRow("por el mensaje en español") << "odoo.exceptions.UserError"
                                                   << "Tu sesión ha expirado";
    }
    void sesionCaducadaSeRenueva()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, mensaje);
        const OdooPtr o = sesion();
        const QString m = QStringLiteral("pos.order"), f = QStringLiteral("estado_caja_app");
        // The first call to the method gets an expiry error and the retry gets 42; the row's name
        // and message choose which rule detects the expiry.
        _falso->fallar(m, f, nombre, mensaje).responder(m, f, 42);
        // The re-login replies with uid 9 and a new cookie, which the retry and the session must
        // then use.
        _falso->entrada(9, "session_id=nuevo; Path=/; HttpOnly");
        const QJsonArray args{QJsonArray{1, 2}, QStringLiteral("x")};
        const QJsonObject kwargs{{QStringLiteral("context"), QJsonObject{{QStringLiteral("lang"), "es_DO"}}}};
        // The last argument is the time limit in milliseconds.
        auto d = arrancar(o->_call(m, f, args, kwargs, 3000));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, QJsonValue(42));

        const auto ll = _falso->llamadas(m, f);
        QCOMPARE(ll.size(), 2);
        // The retry resends the identical body with the original args and kwargs; only the Cookie
        // header changes.
        QCOMPARE(ll[0].cuerpo, ll[1].cuerpo);
        QCOMPARE(ll[1].args(), args);
        QCOMPARE(ll[1].kwargs(), kwargs);
        QCOMPARE(ll[0].cabecera("Cookie"), QByteArray("session_id=viejo"));
        QCOMPARE(ll[1].cabecera("Cookie"), QByteArray("session_id=nuevo"));
        QCOMPARE(_falso->entradas().size(), 1);
        // The re-login reuses the database, login and password given to crear.
        QCOMPARE(_falso->entradas().at(0).params(),
                 objeto(R"({"db": "tienda_prueba", "login": "admin", "password": "clave-vieja"})"));
        // The same session object is updated in place with the new uid and cookie.
        QCOMPARE(o->uid, 9);
        QCOMPARE(o->cookie, QStringLiteral("session_id=nuevo"));
    }

    void repeticionConservaElTiempo()
    {
        const OdooPtr o = sesion();
        const QString m = QStringLiteral("pos.order"), f = QStringLiteral("x");
        // The retry is scripted to answer after 3000 ms while the call allows 300 ms, so the retry
        // must keep the caller's limit and time out.
        _falso
            ->fallar(m, f, QStringLiteral("odoo.http.SessionExpiredException"),
                     QStringLiteral("Session expired"))
            .programar(m, f, Respuesta::resultado(1).conDemora(3000));
        _falso->entrada(2);
        auto d = arrancar(o->_call(m, f, QJsonArray{}, {}, 300));
        ESPERAR(d);
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::TiempoAgotado));
        QCOMPARE(_falso->llamadas(m, f).size(), 2);
    }

    // Only one renewal happens per call: when the retry also reports expiry, the server's message
    // is returned as an Odoo error after two calls and one login.
    void segundaCaducidadFallaConElMensaje()
    {
        const OdooPtr o = sesion();
        const QString m = QStringLiteral("pos.order"), f = QStringLiteral("x");
        _falso->fallar(m, f, QStringLiteral("odoo.http.SessionExpiredException"),
                       QStringLiteral("Session expired"));
        _falso->entrada(2);
        auto d = arrancar(o->_call(m, f, QJsonArray{}));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), QStringLiteral("Session expired"));
        QCOMPARE(_falso->llamadas(m, f).size(), 2);
        QCOMPARE(_falso->entradas().size(), 1);
    }

    void reentradaFallida_data()
    {
        QTest::addColumn<QJsonObject>("entrada");
        // Whether the re-login is refused, returns no uid or fails otherwise, the call ends with
        // kSesionCerrada, the original call is not retried and the old cookie is kept.
        QTest::newRow("clave cambiada")
            << Respuesta::errorOdoo("odoo.exceptions.AccessDenied", "Access Denied").sobre;
        QTest::newRow("sin uid") << objeto(R"({"jsonrpc": "2.0", "result": {"uid": null}})");
        QTest::newRow("otro error") << Respuesta::errorOdoo("x.Error", "Base en mantenimiento").sobre;
    }
    void reentradaFallida()
    {
        QFETCH(QJsonObject, entrada);
        const OdooPtr o = sesion();
        const QString m = QStringLiteral("pos.order"), f = QStringLiteral("x");
        _falso
            ->fallar(m, f, QStringLiteral("odoo.http.SessionExpiredException"),
                     QStringLiteral("Session expired"))
            .responder(m, f, 1);
        _falso->programarEntrada(Respuesta::json(entrada));
        auto d = arrancar(o->_call(m, f, QJsonArray{}));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), kSesionCerrada);
        QCOMPARE(_falso->llamadas(m, f).size(), 1);
        QCOMPARE(o->cookie, QStringLiteral("session_id=viejo"));
    }

    // ---- Transporte ----

    void fallosDeTransporte_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // ErrorRed enumerators are stored as int so the column needs no extra metatype.
        QTest::addColumn<int>("tipo");
        QTest::newRow("conexión cortada") << Respuesta::cortar() << int(ErrorRed::Conexion);
        QTest::newRow("tiempo agotado")
            << Respuesta::resultado(1).conDemora(3000) << int(ErrorRed::TiempoAgotado);
        // An HTML body with status 500 is an invalid response, not a connection error.
        QTest::newRow("página HTML")
            << Respuesta::crudo("<html><body>502 Bad Gateway</body></html>").conEstado(500)
            << int(ErrorRed::RespuestaInvalida);
        QTest::newRow("JSON que no es objeto")
            << Respuesta::crudo("[1, 2]", "application/json") << int(ErrorRed::RespuestaInvalida);
        QTest::newRow("cuerpo vacío")
            << Respuesta::crudo("", "application/json") << int(ErrorRed::RespuestaInvalida);
        // Qt trata una línea de estado ilegible como conexión cerrada.
        QTest::newRow("respuesta sin HTTP")
            << Respuesta::sinHttp("esto no es HTTP\r\n\r\n") << int(ErrorRed::Conexion);
        // A Content-Length of 99 with a shorter body leaves the reply incomplete when the fake
        // closes, which is reported as a connection failure.
        QTest::newRow("cuerpo incompleto")
            << Respuesta::crudo("{\"result\": 1}").conCabecera("Content-Length", "99")
            << int(ErrorRed::Conexion);
    }
    void fallosDeTransporte()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(int, tipo);
        const OdooPtr o = sesion();
        _falso->programar(QStringLiteral("m"), QStringLiteral("f"), respuesta);
        // Only the timeout row gets a short limit; the others get 10 s so that no other row can
        // hit the limit instead of its own error.
        const int tiempoMs = tipo == ErrorRed::TiempoAgotado ? 300 : 10000;
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}, {}, tiempoMs));
        ESPERAR(d);
        QVERIFY2(d->tipoRed().has_value(), qPrintable(d->textoError()));
        QCOMPARE(int(*d->tipoRed()), tipo);
        // Transport failures must never be classified as Odoo errors.
        QVERIFY(!d->esOdooError());
    }

    void conexionRechazada()
    {
        QTcpServer cerrado;
        // Port 0 asks the OS for a free port; closing the listener right away leaves a local port
        // that refuses connections.
        QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = cerrado.serverPort();
        cerrado.close();
        const OdooPtr o = Odoo::crear(QStringLiteral("http://127.0.0.1:%1").arg(puerto), QStringLiteral("b"),
                                      2, {}, QStringLiteral("a"), QStringLiteral("c"));
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(d);
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::Conexion));
        // The connection error shows a fixed text, not the system's message.
        QCOMPARE(d->textoError(), QStringLiteral("Sin conexión con el servidor"));

        // entrar reads the server from the variable, so pointing it at the closed port checks that
        // login reports the same error type.
        qputenv("TARIN_SERVIDOR", o->servidor.toUtf8());
        auto e =
            arrancar(Odoo::entrar(QStringLiteral("bodeguita"), QStringLiteral("a"), QStringLiteral("c")));
        ESPERAR(e);
        QCOMPARE(e->tipoRed(), std::optional(ErrorRed::Conexion));
    }

    void esquemaDesconocidoEsErrorDeProtocolo()
    {
        // An unsupported URL scheme fails as a protocol error without reaching any socket.
        const OdooPtr o = Odoo::crear(QStringLiteral("gopher://127.0.0.1:1"), QStringLiteral("b"), 2, {},
                                      QStringLiteral("a"), QStringLiteral("c"));
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(d);
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::Protocolo));
    }

    void juegoDeCaracteres_data()
    {
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<QByteArray>("cuerpo");
        // Each row pairs a Content-Type with the same text encoded as that header implies; every
        // row must decode to "Café ñ". Per the rows, JSON without a charset is UTF-8, a missing,
        // non-JSON or unknown type falls back to Latin-1, and declared charsets are honoured.
        const QByteArray utf8 = QStringLiteral(R"({"result": "Café ñ"})").toUtf8();
        const QByteArray latin1 = QStringLiteral(R"({"result": "Café ñ"})").toLatin1();
        QTest::newRow("application/json sin charset es UTF-8") << QByteArray("application/json") << utf8;
        QTest::newRow("mayúsculas en el tipo") << QByteArray("Application/JSON") << utf8;
        QTest::newRow("charset utf-8") << QByteArray("application/json; charset=utf-8") << utf8;
        QTest::newRow("charset entre comillas") << QByteArray("application/json;charset=\"UTF-8\"") << utf8;
        QTest::newRow("charset latin-1 declarado")
            << QByteArray("application/json; charset=ISO-8859-1") << latin1;
        QTest::newRow("otro tipo sin charset es Latin-1") << QByteArray("text/html") << latin1;
        QTest::newRow("sin Content-Type es Latin-1") << QByteArray() << latin1;
        QTest::newRow("charset desconocido es Latin-1")
            << QByteArray("application/json; charset=x-inventado") << latin1;
        QTest::newRow("charset utf-16")
            << QByteArray("application/json; charset=utf-16le")
            << QByteArray(reinterpret_cast<const char*>(QStringLiteral(R"({"result": "Café ñ"})").utf16()),
                          QStringLiteral(R"({"result": "Café ñ"})").size() * 2);
    }
    void juegoDeCaracteres()
    {
        QFETCH(QByteArray, tipo);
        QFETCH(QByteArray, cuerpo);
        const OdooPtr o = sesion();
        _falso->programar(QStringLiteral("m"), QStringLiteral("f"), Respuesta::crudo(cuerpo, tipo));
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->toString(), QStringLiteral("Café ñ"));
    }

    // Cerrar la sesión (soltar la última referencia) con una llamada en curso: la corrutina termina,
    // nada toca memoria liberada y la sesión se libera después.
    void soltarLaSesionAMitadDeLlamada_data()
    {
        // Rows cover a late reply, a timeout, a cut connection and an expiry followed by a
        // re-login, all arriving after the test has released its reference.
        QTest::addColumn<QList<Respuesta>>("respuestas");
        QTest::addColumn<int>("tiempoMs");
        QTest::addColumn<bool>("exito");
        QTest::newRow("respuesta tardía")
            << QList<Respuesta>{Respuesta::resultado(5).conDemora(300)} << 10000 << true;
        QTest::newRow("tiempo agotado")
            << QList<Respuesta>{Respuesta::resultado(5).conDemora(3000)} << 300 << false;
        QTest::newRow("conexión cortada")
            << QList<Respuesta>{Respuesta::cortar().conDemora(200)} << 10000 << false;
        QTest::newRow("con reentrada")
            << QList<Respuesta>{Respuesta::errorOdoo("odoo.http.SessionExpiredException", "Session expired")
                                    .conDemora(100),
                                Respuesta::resultado(5).conDemora(100)}
            << 10000 << true;
    }
    void soltarLaSesionAMitadDeLlamada()
    {
        QFETCH(QList<Respuesta>, respuestas);
        QFETCH(int, tiempoMs);
        QFETCH(bool, exito);
        for (const Respuesta& r : respuestas)
            _falso->programar(QStringLiteral("m"), QStringLiteral("f"), r);
        // Delayed login reply, used only by the re-login row; the other rows leave it unconsumed.
        _falso->programarEntrada(
            Respuesta::resultado(QJsonObject{{QStringLiteral("uid"), 2}}).conDemora(100));

        OdooPtr o = sesion();
        // QPointer turns null when the Odoo object is destroyed, which lets the test watch its
        // lifetime without owning it.
        QPointer<Odoo> vigia(o.get());
        auto d = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}, {}, tiempoMs));
        o.reset();
        QVERIFY(vigia);
        ESPERAR(d);
        QCOMPARE(!d->error, exito);
        if (exito) QCOMPARE(*d->valor, QJsonValue(5));
        // QTRY_VERIFY keeps running the event loop until the session is freed after the coroutine
        // ends, failing after QtTest's default wait.
        QTRY_VERIFY(vigia.isNull());
    }

    // ---- Métodos de la cuenta ----

    void nombreEmpresa_data()
    {
        // nombreEmpresa returns the second element of company_id as text: false, a one-element
        // pair or no records give "", and a number such as 77 becomes "77".
        QTest::addColumn<QJsonValue>("leido");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("compañía")
            << valor(R"([{"id": 2, "name": "Ana", "company_id": [1, "Ferretería Duarte"]}])")
            << "Ferretería Duarte";
        QTest::newRow("sin compañía") << valor(R"([{"id": 2, "name": "Ana", "company_id": false}])") << "";
        QTest::newRow("par incompleto") << valor(R"([{"id": 2, "company_id": [1]}])") << "";
        QTest::newRow("sin registros") << valor("[]") << "";
        QTest::newRow("nombre no textual") << valor(R"([{"company_id": [1, 77]}])") << "77";
    }
    void nombreEmpresa()
    {
        QFETCH(QJsonValue, leido);
        QFETCH(QString, nombre);
        const OdooPtr o = sesion();
        _falso->responder(QStringLiteral("res.users"), QStringLiteral("read"), leido);
        auto d = arrancar(o->nombreEmpresa());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, nombre);
        // The read asks for the session's uid 2 and only the name and company_id fields.
        QCOMPARE(_falso->llamadas().at(0).args(),
                 QJsonArray({QJsonArray{2}, QJsonArray{"name", "company_id"}}));
    }

    void requiereCambioClave_data()
    {
        QTest::addColumn<QJsonValue>("parametro");
        QTest::addColumn<bool>("requiere");
        // Only the string "1", the number 1 and true mean a password change is required; "true",
        // "0", 2, false and null do not.
        QTest::newRow("texto 1") << QJsonValue(QStringLiteral("1")) << true;
        QTest::newRow("número 1") << QJsonValue(1) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("texto 0") << QJsonValue(QStringLiteral("0")) << false;
        QTest::newRow("texto true no cuenta") << QJsonValue(QStringLiteral("true")) << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("null") << QJsonValue() << false;
        QTest::newRow("número 2") << QJsonValue(2) << false;
    }
    void requiereCambioClave()
    {
        QFETCH(QJsonValue, parametro);
        QFETCH(bool, requiere);
        const OdooPtr o = sesion();
        _falso->responder(QStringLiteral("ir.config_parameter"), QStringLiteral("get_param"), parametro);
        auto d = arrancar(o->requiereCambioClave());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, requiere);
        // get_param is called with the parameter key and false as the default.
        QCOMPARE(_falso->llamadas().at(0).args(), QJsonArray({"tarin.pw_pendiente", false}));
    }

    void fijarClave_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("error");
        // The change succeeds when the result has no error or one that is null or false, or when
        // there is no result at all; a string error becomes an Odoo error carrying that text.
        QTest::newRow("ok") << valor(R"({"ok": true})") << "";
        QTest::newRow("error null") << valor(R"({"ok": true, "error": null})") << "";
        QTest::newRow("error false") << valor(R"({"ok": true, "error": false})") << "";
        QTest::newRow("sin resultado") << QJsonValue() << "";
        QTest::newRow("rechazo") << valor(R"({"error": "La clave no cumple la política"})")
                                 << "La clave no cumple la política";
    }
    void fijarClave()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, error);
        const OdooPtr o = sesion();
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"), respuesta);
        auto d = arrancar(o->fijarClave(QStringLiteral("nueva-123")));
        ESPERAR(d);
        // textoError is empty when the call succeeded.
        QCOMPARE(d->textoError(), error);
        if (!error.isEmpty()) QVERIFY(d->esOdooError());
        QCOMPARE(_falso->llamadas().at(0).args(), QJsonArray{"nueva-123"});
    }

    // La clave nueva queda en memoria: la próxima reentrada la usa.
    void reentradaUsaLaClaveNueva()
    {
        // The expired call to "m"/"f" forces a re-login after the password change; the queued
        // login reply gives uid 2.
        const OdooPtr o = sesion();
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("cambiar_clave_app"),
                          QJsonObject{{QStringLiteral("ok"), true}});
        _falso
            ->fallar(QStringLiteral("m"), QStringLiteral("f"),
                     QStringLiteral("odoo.http.SessionExpiredException"), QStringLiteral("Session expired"))
            .responder(QStringLiteral("m"), QStringLiteral("f"), 1);
        _falso->entrada(2);
        auto d = arrancar(o->fijarClave(QStringLiteral("nueva-123")));
        ESPERAR(d);
        auto c = arrancar(o->_call(QStringLiteral("m"), QStringLiteral("f"), QJsonArray{}));
        ESPERAR(c);
        QVERIFY2(!c->error, qPrintable(c->textoError()));
        // The only login recorded must carry the password set by fijarClave, not the one given to
        // crear.
        QCOMPARE(_falso->entradas().at(0).params().value(QStringLiteral("password")).toString(),
                 QStringLiteral("nueva-123"));
    }

    // ---- Texto de los errores ----

    void textoDeError_data()
    {
        // caso selects which exception is thrown below; each row's text is what textoDeError must
        // produce for it.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("OdooError") << 0 << "No hay existencia";
        QTest::newRow("OdooStockError") << 1 << "Se guardó sin existencia";
        QTest::newRow("conexión") << 2 << "Sin conexión con el servidor";
        QTest::newRow("tiempo") << 3 << "El servidor tardó demasiado en responder";
        QTest::newRow("prefijo OdooError: fuera") << 4 << "algo pasó";
        QTest::newRow("otra excepción") << 5 << "fallo raro";
        QTest::newRow("no es excepción") << 6 << "Error desconocido";
    }
    void textoDeError()
    {
        QFETCH(int, caso);
        QFETCH(QString, texto);
        // The exception is captured as an exception_ptr so textoDeError receives it the same way
        // it receives errors from finished coroutines.
        std::exception_ptr e;
        try {
            switch (caso) {
            case 0:
                throw OdooError(QStringLiteral("No hay existencia"));
            case 1:
                throw OdooStockError(QStringLiteral("Se guardó sin existencia"));
            case 2:
                // The network detail "Connection refused" is not shown; the text depends only on
                // the ErrorRed type.
                throw ErrorRed(ErrorRed::Conexion, QStringLiteral("Connection refused"));
            case 3:
                throw ErrorRed(ErrorRed::TiempoAgotado, {});
            case 4:
                // A runtime_error prefixed with "OdooError: " loses the prefix, another
                // runtime_error keeps its message, and a thrown int gives "Error desconocido".
                throw std::runtime_error("OdooError: algo pasó");
            case 5:
                throw std::runtime_error("fallo raro");
            default:
                throw 42;
            }
        } catch (...) {
            e = std::current_exception();
        }
        QCOMPARE(::textoDeError(e), texto);
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, enough for the event loop the sockets need; the moc
// include is required because the Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(PruebaOdoo)
#include "prueba_odoo.moc"
