// Cajeros, cajas y ajustes de toda la tienda en tarin-tienda: el binario real por HTTP en 127.0.0.1, y las
// sumas de ventas por sesión con un modelo de ventas de prueba sobre un archivo SQLite real.

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"
#include "servidor/sesiones.h"
#include "tests/support/servidor_tienda.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TarinTienda;

namespace {

// Model that carries most app methods: cashier lists and edits, register opening and closing,
// alerts and the store-wide switches all go through it, while PIN checks and raw employee reads
// and writes go through `empleado`.
const QString venta = QStringLiteral("pos.order");
const QString empleado = QStringLiteral("hr.employee");
// Error names compared against `Respuesta::nombreError()`. The access name marks a call the
// session may not make; the validation name marks arguments of the wrong type or unknown fields,
// as opposed to a refusal message returned inside `result`.
const QString errorAcceso = QStringLiteral("odoo.exceptions.AccessError");
const QString errorValidacion = QStringLiteral("odoo.exceptions.ValidationError");

// One parsed JSON-RPC envelope. An empty `sobre` stands for a reply that timed out or was not a
// JSON object, and every accessor then yields an empty or undefined value instead of failing, so
// callers see the problem at their own assertion.
struct Respuesta
{
    QJsonObject sobre;

    // Holds the method's return value only when the call succeeded; after a server exception the
    // key is missing and an undefined value comes back.
    QJsonValue resultado() const { return sobre.value(QStringLiteral("result")); }
    QString nombreError() const
    {
        // Walks error → data → name. Any missing level becomes an empty object, so a successful
        // reply gives an empty string, which is how the tests tell a server exception from success
        // or from a refusal carried inside the result.
        return sobre.value(QStringLiteral("error"))
            .toObject()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("name"))
            .toString();
    }
    // Texto de una negativa del método ({"error": …} dentro del resultado).
    QString rechazo() const { return resultado().toObject().value(QStringLiteral("error")).toString(); }
};

// Una sesión abierta contra tarin-tienda; la cookie va a mano, como la manda el cliente.
class Conexion
{
public:
    // A default-built connection has no network manager; it exists so `_admin` and `_cajera` can
    // be members and be assigned in initTestCase, and it must be replaced by a constructed one
    // before any call.
    Conexion() = default;
    // Keeps the shared network manager without owning it; `base` is the server root that each
    // route is appended to in `_post`.
    Conexion(QNetworkAccessManager* red, QString base) : _red(red), _base(std::move(base)) {}

    // Logs in and keeps the session cookie for every later call on this connection; it returns
    // false when the reply brought no Set-Cookie header, which also covers a timeout.
    bool entrar(const QString& db, const QString& login, const QString& clave)
    {
        // Filled only when the request finished; it stays empty after a timeout, and `_cookie`
        // then ends up empty too.
        QByteArray cookie;
        _post(QStringLiteral("/web/session/authenticate"),
              {{QStringLiteral("db"), db},
               {QStringLiteral("login"), login},
               {QStringLiteral("password"), clave}},
              &cookie);
        // Only the part before the first ';' is kept, that is the `name=value` pair, so attributes
        // such as path or expiry never get echoed back in the Cookie header.
        _cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
        return !_cookie.isEmpty();
    }

    // Calls a model method through call_kw. Positional and keyword arguments go out exactly as
    // given, so callers can pass options like `quitar_pin` in `kwargs`; server exceptions are
    // returned, not reported.
    Respuesta llamar(const QString& modelo, const QString& metodo, const QJsonArray& args = {},
                     const QJsonObject& kwargs = {}) const
    {
        return _post(QStringLiteral("/web/dataset/call_kw"), {{QStringLiteral("model"), modelo},
                                                              {QStringLiteral("method"), metodo},
                                                              {QStringLiteral("args"), args},
                                                              {QStringLiteral("kwargs"), kwargs}});
    }

    // El resultado de una llamada que debe salir bien; avisa del error si no.
    QJsonValue resultado(const QString& modelo, const QString& metodo, const QJsonArray& args = {}) const
    {
        // Used where a call is expected to succeed; tests that expect a refusal or an error use
        // `llamar` and inspect the `Respuesta` themselves.
        const Respuesta r = llamar(modelo, metodo, args);
        // A server exception is only logged, not failed here: the caller still gets `result`,
        // which is then undefined, so the assertion that follows fails with this compact envelope
        // printed just above it.
        if (!r.nombreError().isEmpty())
            qWarning("%s.%s: %s", qPrintable(modelo), qPrintable(metodo),
                     QJsonDocument(r.sobre).toJson(QJsonDocument::Compact).constData());
        return r.resultado();
    }

private:
    // Sends one JSON-RPC 2.0 `call` and blocks until the reply finishes or twenty seconds pass;
    // when `setCookie` is given it receives the raw Set-Cookie header of a finished reply.
    Respuesta _post(const QString& ruta, const QJsonObject& params, QByteArray* setCookie = nullptr) const
    {
        QNetworkRequest peticion{QUrl(_base + ruta)};
        // Cookie handling is manual in both directions, so nothing is stored or added
        // automatically: each Conexion sends only its own `_cookie`, which lets the admin and
        // cashier sessions share one network manager without mixing.
        peticion.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        peticion.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Before `entrar` succeeds `_cookie` is empty and no Cookie header goes out, which is what
        // the authenticate request itself needs.
        if (!_cookie.isEmpty()) peticion.setRawHeader("Cookie", _cookie.toUtf8());
        const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("method"), QStringLiteral("call")},
                                {QStringLiteral("params"), params}};
        QNetworkReply* r = _red->post(peticion, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
        // A local event loop turns the asynchronous reply into a blocking call; it quits either on
        // `finished` or when the single-shot timer fires after 20000 ms, whichever comes first.
        QEventLoop bucle;
        QObject::connect(r, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        QTimer::singleShot(20000, &bucle, &QEventLoop::quit);
        bucle.exec();
        Respuesta resp;
        // After the loop, an unfinished reply means the timer fired: it is aborted and an empty
        // `Respuesta` is returned, which every accessor treats as no result and no error name.
        if (r->isFinished()) {
            // A body that is not a JSON object parses to an empty object here.
            resp.sobre = QJsonDocument::fromJson(r->readAll()).object();
            if (setCookie) *setCookie = r->rawHeader("Set-Cookie");
        } else {
            r->abort();
        }
        // deleteLater keeps the reply alive until control next returns to an event loop, so it is
        // not destroyed while still inside its own signal handling.
        r->deleteLater();
        return resp;
    }

    // Not owned; the test object's manager is declared before the connections and so outlives
    // them.
    QNetworkAccessManager* _red = nullptr;
    QString _base;
    // Holds only `name=value`; it is empty until `entrar` gets a Set-Cookie back.
    QString _cookie;
};

// Lista JSON de valores. QJsonArray{otraLista} copiaría la lista en vez de anidarla.
template <typename... T> QJsonArray lista(const T&... valores)
{
    // Each argument is wrapped in a QJsonValue and appended in order by the fold expression, so
    // `lista(lista(5), lista(QStringLiteral("pin")))` gives [[5],["pin"]], the ids-then-fields
    // shape that `read` expects.
    QJsonArray r;
    (r.append(QJsonValue(valores)), ...);
    return r;
}

// Cambia las marcas "@nombre" de una fila de datos por el id de ese cajero.
QJsonArray conIds(QJsonArray args, const QHash<QString, qint64>& ids)
{
    // Recurses into nested arrays so markers inside id lists or domains are also replaced. A
    // string starting with '@' becomes the id stored under the rest of the name, and a name
    // missing from `ids` becomes 0; numbers and other strings are left as they are. Example:
    // ["@beto", "Beto", "x1"] becomes [id of Beto, "Beto", "x1"].
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i).isArray())
            args[i] = conIds(args.at(i).toArray(), ids);
        else if (args.at(i).toString().startsWith(QLatin1Char('@')))
            args[i] = ids.value(args.at(i).toString().mid(1));
    }
    return args;
}

// Parses a JSON array literal; text that is not a JSON array gives an empty array.
QJsonArray json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray(texto)).array();
}

// Fecha de la tienda (Santo Domingo, UTC−4 todo el año), calculada aparte del servidor.
QDate hoyEnTienda()
{
    // Shifts the UTC clock back four hours and takes the date, with no daylight shift: 03:30 UTC
    // on the 10th is 23:30 on the 9th in the store, so the result is the 9th.
    return QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).date();
}

// Returns the first object in `lista` whose `clave` equals `valor`, or an empty object when
// nothing matches or `lista` is not an array; a null `valor` finds the row whose key holds JSON
// null, as used for the store's own register.
QJsonObject porNombre(const QJsonValue& lista, const QString& clave, const QJsonValue& valor)
{
    for (const QJsonValue& v : lista.toArray())
        if (v.toObject().value(clave) == valor) return v.toObject();
    return {};
}

} // namespace

// Tests run in declaration order against one server started in initTestCase. `_admin`, `_cajera`
// and `_ids` all belong to store tienda_cajas and are shared, so a setting one test leaves there,
// such as the feature parameters or the modo caja flag, is what the next test on that store sees.
// Tests that need an empty starting point create their own store with `_tienda` and work only
// inside it.
class PruebaServidorCajas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listasDeCajeros();
    void pinNuncaSale();
    // Each `_data` slot fills the rows that QtTest feeds, one at a time and in order, to the slot
    // of the same name without the suffix.
    void verificarPin_data();
    void verificarPin();
    void editarMarcarYArchivar();
    void cajeroRechazado_data();
    void cajeroRechazado();
    void soloAdministrador_data();
    void soloAdministrador();

    void abrirEstadoCerrar();
    void aperturaYCierreRechazados_data();
    void aperturaYCierreRechazados();
    void cajaDeOtroDia_data();
    void cajaDeOtroDia();
    void cajaDeLaTiendaAparte();

    void funciones_data();
    void funciones();
    void modoCajaIdaYVuelta();
    void demoTraeCajeros();
    void productosALaVentaYPorAcabarse();

    void sumasDeVentasPorSesion();
    void fechaDeLaTienda_data();
    void fechaDeLaTienda();

private:
    // Crea tienda_SLUG y entra como su administrador.
    Conexion _tienda(const QString& slug);
    // Returns the new cashier's id, or 0 with a warning when the call gave no number; callers
    // check `> 0`.
    qint64 _crearCajero(const Conexion& c, const QString& nombre, const QString& pin);

    // Declared before `_s` and the connections, so it is constructed before them and destroyed
    // after them.
    QNetworkAccessManager _red;
    // Runs the server binary; `base()` gives the URL every connection posts to, and its own
    // commands create stores and back-dated registers.
    ServidorTienda _s;
    Conexion _admin;             // tienda_cajas, administrador
    Conexion _cajera;            // tienda_cajas, usuario sin permisos de administrador
    // Maps the marker names used by `conIds` in the data tables ("ana", "beto") to ids in
    // tienda_cajas.
    QHash<QString, qint64> _ids; // cajeros de tienda_cajas
};

// The order matters: the server must start before the store exists, the plain user must be created
// by the admin before `_cajera` can log in, and the cashiers Ana (PIN 1234) and Beto (no PIN) must
// exist before any data table refers to "@ana" or "@beto".
void PruebaServidorCajas::initTestCase()
{
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    _admin = _tienda(QStringLiteral("cajas"));
    const QJsonValue usuario =
        _admin.resultado(QStringLiteral("res.users"), QStringLiteral("create"),
                         {QJsonObject{{QStringLiteral("login"), QStringLiteral("cajera")},
                                      {QStringLiteral("name"), QStringLiteral("Cajera")},
                                      {QStringLiteral("password"), QStringLiteral("cajera-123")}}});
    // `create` answers with the new record id as a JSON number; anything else means the user was
    // not created and the login below would fail.
    QVERIFY(usuario.isDouble());
    // A separate connection on the same network manager; its own cookie keeps this session apart
    // from `_admin`'s.
    _cajera = Conexion(&_red, _s.base());
    QVERIFY(_cajera.entrar(QStringLiteral("tienda_cajas"), QStringLiteral("cajera"),
                           QStringLiteral("cajera-123")));
    _ids.insert(QStringLiteral("ana"), _crearCajero(_admin, QStringLiteral("Ana"), QStringLiteral("1234")));
    // An empty QString means no PIN, which makes Beto the PIN-less cashier of the data tables.
    _ids.insert(QStringLiteral("beto"), _crearCajero(_admin, QStringLiteral("Beto"), QString()));
}

// Builds the database name as "tienda_" + slug and the admin password as "clave-" + slug, so slug
// "listas" logs into tienda_listas with clave-listas. Failures are only logged; the calling test
// then fails on its first assertion with the warning printed above it.
Conexion PruebaServidorCajas::_tienda(const QString& slug)
{
    const QString clave = QStringLiteral("clave-") + slug;
    if (!_s.crearTienda(slug, QStringLiteral("admin"), clave)) qWarning("%s", qPrintable(_s.ultimoError()));
    Conexion c(&_red, _s.base());
    if (!c.entrar(QStringLiteral("tienda_") + slug, QStringLiteral("admin"), clave))
        qWarning("no se pudo entrar a tienda_%s", qPrintable(slug));
    return c;
}

qint64 PruebaServidorCajas::_crearCajero(const Conexion& c, const QString& nombre, const QString& pin)
{
    // crear_cajero_app takes the name and the PIN as positional arguments and returns the new id.
    const QJsonValue id = c.resultado(venta, QStringLiteral("crear_cajero_app"), lista(nombre, pin));
    if (!id.isDouble()) qWarning("crear_cajero_app no dio un id: %s", qPrintable(nombre));
    // toInteger of a non-number gives 0, which the callers' `> 0` checks reject.
    return id.toInteger();
}

void PruebaServidorCajas::listasDeCajeros()
{
    // A store of its own, so the two lists hold exactly the cashiers created here and start out
    // empty.
    const Conexion c = _tienda(QStringLiteral("listas"));
    QCOMPARE(c.resultado(venta, QStringLiteral("cajeros_login_app")), QJsonValue(QJsonArray{}));
    // Se guardan recortados, y la lista sale por nombre.
    const qint64 zoila = _crearCajero(c, QStringLiteral("  Zoila "), QStringLiteral(" 4321 "));
    const qint64 ana = _crearCajero(c, QStringLiteral("Ana"), QString());
    // Both ids must be real and distinct before the list order is checked.
    QVERIFY(zoila > 0 && ana > 0 && zoila != ana);

    const QJsonArray login = c.resultado(venta, QStringLiteral("cajeros_login_app")).toArray();
    QCOMPARE(login.size(), 2);
    // Sorting by name puts Ana before Zoila, so she is row 0; comparing the whole object also
    // proves the login row carries no keys beyond these four.
    QCOMPARE(login.at(0).toObject(), (QJsonObject{{QStringLiteral("id"), ana},
                                                  {QStringLiteral("nombre"), QStringLiteral("Ana")},
                                                  {QStringLiteral("es_admin"), false},
                                                  {QStringLiteral("es_contable"), false}}));
    QCOMPARE(login.at(1).toObject().value(QStringLiteral("nombre")).toString(), QStringLiteral("Zoila"));
    // La lista para elegir cajero nunca lleva el PIN.
    for (const QJsonValue& v : login)
        QVERIFY(!v.toObject().contains(QStringLiteral("pin")));

    // The admin list holds the same two cashiers in the same order, with PIN information added.
    const QJsonArray admin = c.resultado(venta, QStringLiteral("cajeros_admin_app")).toArray();
    QCOMPARE(admin.size(), 2);
    // La de administración dice quién tiene PIN, nunca cuál.
    QCOMPARE(admin.at(0).toObject().value(QStringLiteral("pin")), QJsonValue(QString()));
    QCOMPARE(admin.at(0).toObject().value(QStringLiteral("tiene_pin")), QJsonValue(false));
    QCOMPARE(admin.at(1).toObject(), (QJsonObject{{QStringLiteral("id"), zoila},
                                                  {QStringLiteral("nombre"), QStringLiteral("Zoila")},
                                                  {QStringLiteral("pin"), QString()},
                                                  {QStringLiteral("tiene_pin"), true},
                                                  {QStringLiteral("es_admin"), false},
                                                  {QStringLiteral("es_contable"), false}}));
}

// El PIN no sale del servidor por ningún lado: ni read (pedirlo es un campo desconocido), ni search_read,
// ni las listas, ni un dominio.
void PruebaServidorCajas::pinNuncaSale()
{
    // Ana was created in initTestCase with PIN 1234, which is the text searched for further down.
    const qint64 ana = _ids.value(QStringLiteral("ana"));
    // Both sessions get the validation error, not the access error, when naming `pin` in a read:
    // the field counts as unknown rather than as forbidden.
    for (const Conexion* c : {&_admin, &_cajera})
        QCOMPARE(c->llamar(empleado, QStringLiteral("read"), lista(lista(ana), lista(QStringLiteral("pin"))))
                     .nombreError(),
                 errorValidacion);
    // A read with no field list returns every readable field, and `pin` must not be among them.
    const QJsonObject todo =
        _admin.resultado(empleado, QStringLiteral("read"), lista(lista(ana))).toArray().first().toObject();
    QCOMPARE(todo.value(QStringLiteral("name")).toString(), QStringLiteral("Ana"));
    QVERIFY(!todo.contains(QStringLiteral("pin")));
    // An empty domain returns every employee of the store; Ana and Beto guarantee the list is not
    // empty, so the loop below checks real rows.
    const QJsonArray leidos =
        _admin.resultado(empleado, QStringLiteral("search_read"), lista(QJsonArray{})).toArray();
    QVERIFY(!leidos.isEmpty());
    for (const QJsonValue& v : leidos)
        QVERIFY(!v.toObject().contains(QStringLiteral("pin")));
    QCOMPARE(_admin
                 .llamar(empleado, QStringLiteral("search_read"),
                         lista(QJsonArray{}, lista(QStringLiteral("pin"))))
                 .nombreError(),
             errorValidacion);
    // A domain that filters on `pin` is refused too, so the PIN cannot be found out by searching
    // for matching records.
    QCOMPARE(_admin.llamar(empleado, QStringLiteral("search"), lista(json(R"([["pin", "=", "1234"]])")))
                 .nombreError(),
             errorValidacion);
    for (const char* metodo : {"cajeros_login_app", "cajeros_admin_app"}) {
        // The whole serialized list is searched for the text of Ana's PIN, which catches it under
        // any key, not only `pin`.
        const QByteArray crudo = QJsonDocument(_admin.resultado(venta, QString::fromLatin1(metodo)).toArray()).toJson();
        QVERIFY2(!crudo.contains("1234"), metodo);
    }
    // The capabilities answer tells the non-admin session that verificar_pin_app is available to
    // it.
    QCOMPARE(_cajera.resultado(venta, QStringLiteral("capacidades_app"))
                 .toObject()
                 .value(QStringLiteral("verificar_pin")),
             QJsonValue(true));
}

// Each row: the PIN given to a fresh cashier, the wrong attempts made first, the final attempt and
// whether it should be accepted.
void PruebaServidorCajas::verificarPin_data()
{
    QTest::addColumn<QString>("pinCajero"); // vacío: sin PIN
    QTest::addColumn<QStringList>("antes"); // intentos previos
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("entra");

    QTest::newRow("el suyo") << "4821" << QStringList{} << "4821" << true;
    QTest::newRow("otro") << "4821" << QStringList{} << "4822" << false;
    QTest::newRow("más corto") << "4821" << QStringList{} << "482" << false;
    QTest::newRow("con espacios") << "4821" << QStringList{} << " 4821" << false;
    QTest::newRow("sin PIN entra con cualquiera") << "" << QStringList{} << "0000" << true;
    // Four failures still let the right PIN in; the next row shows that the fifth failure shuts
    // out even the right one.
    QTest::newRow("cuatro fallos y el suyo") << "4821" << QStringList(4, QStringLiteral("1111")) << "4821" << true;
    QTest::newRow("cinco fallos: ni el suyo")
        << "4821" << QStringList(5, QStringLiteral("1111")) << "4821" << false;
    // Four failures, one success, then four more: eight failures in all but never five in a row,
    // so the row passes only if the success resets the count.
    QTest::newRow("un acierto borra los fallos")
        << "4821" << (QStringList(4, QStringLiteral("1111")) << QStringLiteral("4821") << QStringList(4, QStringLiteral("1111")))
        << "4821" << true;
}

// verificar_pin_app: la caja pregunta, el servidor compara y frena al que adivina; cualquier sesión puede.
void PruebaServidorCajas::verificarPin()
{
    QFETCH(QString, pinCajero);
    QFETCH(QStringList, antes);
    QFETCH(QString, pin);
    QFETCH(bool, entra);
    // Un cajero por fila: los fallos de una no frenan la siguiente.
    const qint64 id = _crearCajero(_admin, QStringLiteral("Pin %1").arg(QString::fromUtf8(QTest::currentDataTag())),
                                   pinCajero);
    QVERIFY(id > 0);
    // The earlier attempts only have to return a boolean; their values are not checked.
    for (const QString& intento : antes)
        QVERIFY(_cajera.resultado(empleado, QStringLiteral("verificar_pin_app"), lista(id, intento)).isBool());
    // The final check is made from `_cajera`, which has no admin rights.
    QCOMPARE(_cajera.resultado(empleado, QStringLiteral("verificar_pin_app"), lista(id, pin)), QJsonValue(entra));
}

void PruebaServidorCajas::editarMarcarYArchivar()
{
    // A store of its own, so Marta is the only active cashier and `first()` on either list picks
    // her.
    const Conexion c = _tienda(QStringLiteral("editar"));
    const qint64 id = _crearCajero(c, QStringLiteral("Marta"), QStringLiteral("1111"));
    // Every edit, flag and archive method answers {"ok": true} when it succeeds.
    const QJsonValue ok = QJsonObject{{QStringLiteral("ok"), true}};

    // editar_cajero_app takes id, name and PIN; here it renames Marta and replaces PIN 1111 with
    // 98765.
    QCOMPARE(c.resultado(venta, QStringLiteral("editar_cajero_app"),
                         lista(id, QStringLiteral("Marta Pérez"), QStringLiteral("98765"))),
             ok);
    QCOMPARE(c.resultado(venta, QStringLiteral("fijar_cajero_admin_app"), lista(id, true)), ok);
    QCOMPARE(c.resultado(venta, QStringLiteral("fijar_cajero_contable_app"), lista(id, true)), ok);
    // Read after the rename and both flags, so one row shows all three changes.
    QJsonObject fila = c.resultado(venta, QStringLiteral("cajeros_admin_app")).toArray().first().toObject();
    QCOMPARE(fila.value(QStringLiteral("nombre")).toString(), QStringLiteral("Marta Pérez"));
    QCOMPARE(fila.value(QStringLiteral("tiene_pin")), QJsonValue(true));
    QCOMPARE(c.resultado(empleado, QStringLiteral("verificar_pin_app"), lista(id, QStringLiteral("98765"))),
             QJsonValue(true));
    QCOMPARE(fila.value(QStringLiteral("es_admin")), QJsonValue(true));
    QCOMPARE(fila.value(QStringLiteral("es_contable")), QJsonValue(true));

    // Las dos marcas son independientes; un PIN vacío conserva el que había y quitar_pin lo quita.
    QCOMPARE(c.resultado(venta, QStringLiteral("fijar_cajero_admin_app"), lista(id, false)), ok);
    // The same name with an empty PIN: the two checks below prove the old 1111 stays rejected and
    // 98765 still works.
    QCOMPARE(c.resultado(venta, QStringLiteral("editar_cajero_app"),
                         lista(id, QStringLiteral("Marta Pérez"), QString())),
             ok);
    QCOMPARE(c.resultado(empleado, QStringLiteral("verificar_pin_app"), lista(id, QStringLiteral("1111"))),
             QJsonValue(false));
    QCOMPARE(c.resultado(empleado, QStringLiteral("verificar_pin_app"), lista(id, QStringLiteral("98765"))),
             QJsonValue(true));
    // `quitar_pin` is a keyword argument, which is why this goes through `llamar` with kwargs
    // instead of `resultado`.
    QCOMPARE(c.llamar(venta, QStringLiteral("editar_cajero_app"), lista(id, QStringLiteral("Marta Pérez"), QString()),
                      {{QStringLiteral("quitar_pin"), true}})
                 .resultado(),
             ok);
    // The login list carries the role flags too; admin was cleared while contable stayed on.
    fila = c.resultado(venta, QStringLiteral("cajeros_login_app")).toArray().first().toObject();
    QCOMPARE(fila.value(QStringLiteral("es_admin")), QJsonValue(false));
    QCOMPARE(fila.value(QStringLiteral("es_contable")), QJsonValue(true));
    // After `quitar_pin` the admin list reports no PIN for this id.
    QCOMPARE(porNombre(c.resultado(venta, QStringLiteral("cajeros_admin_app")), QStringLiteral("id"), id)
                 .value(QStringLiteral("tiene_pin")),
             QJsonValue(false));

    // Archivado: fuera de las dos listas, pero el registro sigue.
    QCOMPARE(c.resultado(venta, QStringLiteral("archivar_cajero_app"), lista(id)), ok);
    QCOMPARE(c.resultado(venta, QStringLiteral("cajeros_login_app")), QJsonValue(QJsonArray{}));
    QCOMPARE(c.resultado(venta, QStringLiteral("cajeros_admin_app")), QJsonValue(QJsonArray{}));
    // read by id still finds the archived record and reports `active` false, so archiving hides
    // the cashier without deleting it.
    const QJsonObject archivado =
        c.resultado(empleado, QStringLiteral("read"),
                    lista(lista(id), lista(QStringLiteral("name"), QStringLiteral("active"))))
            .toArray()
            .first()
            .toObject();
    QCOMPARE(archivado.value(QStringLiteral("active")), QJsonValue(false));
    // Su nombre queda libre para un cajero nuevo.
    QVERIFY(_crearCajero(c, QStringLiteral("Marta Pérez"), QStringLiteral("1212")) > id);
}

void PruebaServidorCajas::cajeroRechazado_data()
{
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    // Values starting with the server's exception prefix are compared as error names; the others
    // are searched for inside the refusal text.
    QTest::addColumn<QString>("motivo"); // parte del texto de la negativa, o el nombre del error de Odoo

    const QString crear = QStringLiteral("crear_cajero_app"), editar = QStringLiteral("editar_cajero_app");
    QTest::newRow("nombre vacío") << crear << json(R"(["", "1234"])") << "Escribe el nombre";
    QTest::newRow("nombre en blanco") << crear << json(R"(["   ", "1234"])") << "Escribe el nombre";
    // " aNA " is trimmed and compared without regard to case, so it collides with Ana from
    // initTestCase; the message quotes the stored name.
    QTest::newRow("nombre repetido sin mirar mayúsculas")
        << crear << json(R"([" aNA ", "1234"])") << "Ya hay un cajero llamado Ana";
    // Sixty-one characters, one past the limit of sixty.
    QTest::newRow("nombre largo") << crear << lista(QString(61, QLatin1Char('x')), QStringLiteral("1234"))
                                  << "no puede pasar de 60";
    // These three rows bound the PIN: digits only, from 3 to 8 of them.
    QTest::newRow("PIN con letras") << crear << json(R"(["Nuevo", "12a4"])") << "sólo lleva números";
    QTest::newRow("PIN de 2") << crear << json(R"(["Nuevo", "12"])") << "al menos 3";
    QTest::newRow("PIN de 9") << crear << json(R"(["Nuevo", "123456789"])") << "no puede pasar de 8";
    // A number where text is expected fails the argument check with the validation error, not a
    // refusal message.
    QTest::newRow("PIN que no es texto") << crear << json(R"(["Nuevo", 1234])") << errorValidacion;
    QTest::newRow("editar a un nombre ya usado")
        << editar << json(R"(["@beto", "Ana", "1234"])") << "Ya hay un cajero llamado Ana";
    QTest::newRow("editar con PIN malo")
        << editar << json(R"(["@beto", "Beto", "x1"])") << "sólo lleva números";
    // No cashier in the store has id 999999, so the call is refused by message.
    QTest::newRow("editar uno que no existe") << editar << json(R"([999999, "X", "1234"])") << "no existe";
    // Only two arguments and no id, which fails the argument check instead of reaching the method.
    QTest::newRow("editar sin id") << editar << json(R"(["Beto", "1234"])") << errorValidacion;
    QTest::newRow("marcar uno que no existe")
        << "fijar_cajero_admin_app" << json("[999999, true]") << "no existe";
    QTest::newRow("marca que no es lógica")
        << "fijar_cajero_contable_app" << json(R"(["@beto", 1])") << errorValidacion;
    QTest::newRow("archivar uno que no existe") << "archivar_cajero_app" << json("[999999]") << "no existe";
}

void PruebaServidorCajas::cajeroRechazado()
{
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    QFETCH(QString, motivo);
    // The admin list before and after the call must match, proving the refused call changed no
    // cashier.
    const QJsonValue antes = _admin.resultado(venta, QStringLiteral("cajeros_admin_app"));
    const Respuesta r = _admin.llamar(venta, metodo, conIds(args, _ids));
    // Error names all start with this prefix, while refusal messages never do, so one column can
    // hold either kind of expected outcome.
    if (motivo.startsWith(QLatin1String("odoo.")))
        QCOMPARE(r.nombreError(), motivo);
    else
        QVERIFY2(r.rechazo().contains(motivo),
                 qPrintable(QJsonDocument(r.sobre).toJson(QJsonDocument::Compact)));
    QCOMPARE(_admin.resultado(venta, QStringLiteral("cajeros_admin_app")), antes);
}

void PruebaServidorCajas::soloAdministrador_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<bool>("permitido");

    // Lo que cambia cajeros o toda la tienda es de administrador.
    QTest::newRow("lista con PIN") << venta << "cajeros_admin_app" << QJsonArray{} << false;
    QTest::newRow("crear cajero") << venta << "crear_cajero_app" << json(R"(["Zoe", "1234"])") << false;
    QTest::newRow("editar cajero") << venta << "editar_cajero_app" << json(R"(["@ana", "Anita", "1234"])")
                                   << false;
    QTest::newRow("marcar administrador")
        << venta << "fijar_cajero_admin_app" << json(R"(["@ana", true])") << false;
    QTest::newRow("marcar contable") << venta << "fijar_cajero_contable_app" << json(R"(["@ana", true])")
                                     << false;
    QTest::newRow("archivar cajero") << venta << "archivar_cajero_app" << json(R"(["@ana"])") << false;
    QTest::newRow("escribir empleado")
        << empleado << "write" << json(R"([["@ana"], {"name": "X"}])") << false;
    QTest::newRow("crear empleado") << empleado << "create" << json(R"([{"name": "X"}])") << false;
    QTest::newRow("modo caja") << venta << "fijar_modo_caja_app" << json("[true]") << false;
    // Writing a store-wide parameter is an admin action like the cashier edits above.
    QTest::newRow("función") << "ir.config_parameter"
                             << "set_param" << json(R"(["tarin.feature.credito", "1"])") << false;
    // Lo que hace la caja en su turno lo puede cualquier sesión.
    QTest::newRow("elegir cajero") << venta << "cajeros_login_app" << QJsonArray{} << true;
    QTest::newRow("verificar PIN") << empleado << "verificar_pin_app" << json(R"(["@ana", "1234"])") << true;
    // A null cashier means the store's own register, not a cashier's.
    QTest::newRow("estado de caja") << venta << "estado_caja_app" << json("[null]") << true;
    // Opens the store register with a fund of 0; the next row closes it, so "cerrar caja" succeeds
    // only because this row runs first.
    QTest::newRow("abrir caja") << venta << "abrir_caja_app" << json("[0, null]") << true;
    QTest::newRow("cerrar caja") << venta << "cerrar_caja_app" << json("[null, null]") << true;
    QTest::newRow("cajas") << venta << "cajas_estado_app" << QJsonArray{} << true;
    QTest::newRow("arqueo") << venta << "arqueo_dia" << QJsonArray{} << true;
    QTest::newRow("leer modo caja") << venta << "config_caja_app" << QJsonArray{} << true;
    QTest::newRow("leer funciones") << "product.template"
                                    << "features" << QJsonArray{} << true;
    QTest::newRow("avisos") << venta << "alertas_app" << QJsonArray{} << true;
}

// Every call is made from the plain user's session `_cajera`.
void PruebaServidorCajas::soloAdministrador()
{
    QFETCH(QString, modelo);
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    QFETCH(bool, permitido);
    const QJsonValue antes = _admin.resultado(venta, QStringLiteral("cajeros_admin_app"));
    const Respuesta r = _cajera.llamar(modelo, metodo, conIds(args, _ids));
    if (permitido) {
        QVERIFY2(r.nombreError().isEmpty() && r.rechazo().isEmpty(),
                 qPrintable(QJsonDocument(r.sobre).toJson(QJsonDocument::Compact)));
    } else {
        QCOMPARE(r.nombreError(), errorAcceso);
        // The admin list only reflects cashier data, so for rows such as modo caja or set_param
        // only the error name carries the check.
        QCOMPARE(_admin.resultado(venta, QStringLiteral("cajeros_admin_app")), antes);
    }
}

void PruebaServidorCajas::abrirEstadoCerrar()
{
    // A store of its own, so Luisa's register and the single closed session below are the only
    // ones there.
    const Conexion c = _tienda(QStringLiteral("estado"));
    const qint64 luisa = _crearCajero(c, QStringLiteral("Luisa"), QStringLiteral("5555"));
    const QString estado = QStringLiteral("estado_caja_app");

    // Before any opening the state is closed but already names the cashier.
    QJsonObject e = c.resultado(venta, estado, lista(luisa)).toObject();
    QCOMPARE(e.value(QStringLiteral("abierta")), QJsonValue(false));
    QCOMPARE(e.value(QStringLiteral("cajero")).toString(), QStringLiteral("Luisa"));

    // abrir_caja_app takes the opening fund and the cashier id; 1500.5 also checks that cents
    // survive the round trip.
    const QJsonObject abierta =
        c.resultado(venta, QStringLiteral("abrir_caja_app"), lista(1500.5, luisa)).toObject();
    QCOMPARE(abierta.value(QStringLiteral("ok")), QJsonValue(true));
    e = c.resultado(venta, estado, lista(luisa)).toObject();
    QCOMPARE(e.value(QStringLiteral("abierta")), QJsonValue(true));
    // The session name returned by the opening call is the one the state reports.
    QCOMPARE(e.value(QStringLiteral("sesion")), abierta.value(QStringLiteral("sesion")));
    QVERIFY(!e.value(QStringLiteral("sesion")).toString().isEmpty());
    // Opened just now, so it is today's register: zero days open and today's store date in
    // dd/MM/yyyy.
    QCOMPARE(e.value(QStringLiteral("de_hoy")), QJsonValue(true));
    QCOMPARE(e.value(QStringLiteral("dias_abierta")), QJsonValue(0));
    QCOMPARE(e.value(QStringLiteral("fecha_apertura")).toString(),
             hoyEnTienda().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(e.value(QStringLiteral("maneja_efectivo")), QJsonValue(true));
    QCOMPARE(e.value(QStringLiteral("apertura_efectivo")).toDouble(), 1500.5);
    // Sin ventas todavía: lo esperado es el fondo.
    QCOMPARE(e.value(QStringLiteral("efectivo_esperado")).toDouble(), 1500.5);
    // With no sales each total is present as a number and is zero.
    for (const char* k : {"ventas", "total", "tarjeta", "credito", "efectivo"})
        QVERIFY2(e.value(QLatin1String(k)).isDouble() && e.value(QLatin1String(k)).toDouble() == 0, k);

    // A second opening for the same cashier is refused, and the first fund of 1500.5 is kept, as
    // the next check shows.
    const QString otraVez = c.llamar(venta, QStringLiteral("abrir_caja_app"), lista(100, luisa)).rechazo();
    QVERIFY2(otraVez.contains(QStringLiteral("ya está abierta")), qPrintable(otraVez));
    QCOMPARE(c.resultado(venta, estado, lista(luisa))
                 .toObject()
                 .value(QStringLiteral("apertura_efectivo"))
                 .toDouble(),
             1500.5);

    const QJsonObject cierre =
        c.resultado(venta, QStringLiteral("cerrar_caja_app"), lista(1480.5, luisa)).toObject();
    QCOMPARE(cierre.value(QStringLiteral("ok")), QJsonValue(true));
    // The difference is counted minus expected: 1480.5 − 1500.5 = −20.
    QCOMPARE(cierre.value(QStringLiteral("diferencia")).toDouble(), -20.0);
    QCOMPARE(c.resultado(venta, estado, lista(luisa)).toObject().value(QStringLiteral("abierta")),
             QJsonValue(false));
    // El corte queda asentado en la sesión.
    const QJsonObject sesion =
        c.resultado(QStringLiteral("pos.session"), QStringLiteral("search_read"),
                    lista(json(R"([["state", "=", "closed"]])"),
                          lista(QStringLiteral("name"), QStringLiteral("cajero_id"),
                                QStringLiteral("stop_at"), QStringLiteral("cash_register_balance_start"),
                                QStringLiteral("cash_register_balance_end"),
                                QStringLiteral("cash_register_balance_end_real"),
                                QStringLiteral("tarin_diferencia"), QStringLiteral("tarin_con_conteo"))))
            .toArray()
            .first()
            .toObject();
    // The closed session keeps its name, cashier, closing time, expected and counted cash, the
    // difference and whether a count was given.
    QCOMPARE(sesion.value(QStringLiteral("name")), abierta.value(QStringLiteral("sesion")));
    QCOMPARE(sesion.value(QStringLiteral("cajero_id")).toArray().first().toInteger(), luisa);
    QVERIFY(sesion.value(QStringLiteral("stop_at")).isString());
    QCOMPARE(sesion.value(QStringLiteral("cash_register_balance_end")).toDouble(), 1500.5);
    QCOMPARE(sesion.value(QStringLiteral("cash_register_balance_end_real")).toDouble(), 1480.5);
    QCOMPARE(sesion.value(QStringLiteral("tarin_diferencia")).toDouble(), -20.0);
    QCOMPARE(sesion.value(QStringLiteral("tarin_con_conteo")), QJsonValue(true));

    // Closing once more is refused because nothing is open.
    const QString cerrada = c.llamar(venta, QStringLiteral("cerrar_caja_app"), lista(0, luisa)).rechazo();
    QVERIFY2(cerrada.contains(QStringLiteral("no tiene una caja abierta")), qPrintable(cerrada));

    // Sin fondo y sin conteo: se abre con 0 y se cierra sin diferencia.
    QCOMPARE(c.resultado(venta, QStringLiteral("abrir_caja_app"), lista(QJsonValue(), luisa))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    // The null fund was stored as 0, so the cash expected with no sales is 0.
    QCOMPARE(c.resultado(venta, estado, lista(luisa))
                 .toObject()
                 .value(QStringLiteral("efectivo_esperado"))
                 .toDouble(),
             0.0);
    // A null count closes without a difference: `diferencia` comes back null and the session is
    // marked as having no count, the only such session in this store.
    const QJsonObject sinConteo =
        c.resultado(venta, QStringLiteral("cerrar_caja_app"), lista(QJsonValue(), luisa)).toObject();
    QCOMPARE(sinConteo.value(QStringLiteral("ok")), QJsonValue(true));
    QVERIFY(sinConteo.value(QStringLiteral("diferencia")).isNull());
    QCOMPARE(c.resultado(QStringLiteral("pos.session"), QStringLiteral("search_count"),
                         lista(json(R"([["tarin_con_conteo", "=", false]])"))),
             QJsonValue(1));
}

void PruebaServidorCajas::aperturaYCierreRechazados_data()
{
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<QString>("motivo"); // parte del texto de la negativa, o el nombre del error de Odoo

    // The cashier markers in these rows resolve through the local `ids` map built on the first
    // row, not through `_ids`.
    QTest::newRow("fondo negativo") << "abrir_caja_app" << json(R"([-1, "@ana"])") << "negativo";
    QTest::newRow("fondo en texto") << "abrir_caja_app" << json(R"(["500", "@ana"])") << errorValidacion;
    QTest::newRow("cajero que no existe") << "abrir_caja_app" << json("[0, 999999]") << "no existe";
    // Refers to a cashier archived during setup, so opening a register for it is refused.
    QTest::newRow("cajero archivado") << "abrir_caja_app" << json(R"([0, "@archivado"])") << "archivado";
    QTest::newRow("cajero en texto") << "abrir_caja_app" << json(R"([0, "Ana"])") << errorValidacion;
    // This cashier's register is open, so the negative count is the only reason for the refusal.
    QTest::newRow("conteo negativo") << "cerrar_caja_app" << json(R"([-5, "@abierta"])") << "negativo";
    QTest::newRow("cerrar la de quien no existe") << "cerrar_caja_app" << json("[0, 999999]") << "no existe";
    // The store's own register is never opened in this store.
    QTest::newRow("cerrar la tienda sin abrir")
        << "cerrar_caja_app" << json("[0, null]") << "no está abierta";
    // An unknown cashier in the state call raises a missing-record error instead of returning a
    // refusal message.
    QTest::newRow("estado de quien no existe")
        << "estado_caja_app" << json("[999999]") << "odoo.exceptions.MissingError";
}

void PruebaServidorCajas::aperturaYCierreRechazados()
{
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    QFETCH(QString, motivo);
    // Static, so the store and its cashiers are built once, on the first row, and shared by the
    // rest; setup archives one cashier and opens a register with 200 for another so rows can test
    // both states.
    static const Conexion c = _tienda(QStringLiteral("rechazos"));
    static const QHash<QString, qint64> ids = [&] {
        QHash<QString, qint64> r;
        r.insert(QStringLiteral("ana"), _crearCajero(c, QStringLiteral("Ana"), QStringLiteral("1234")));
        r.insert(QStringLiteral("abierta"),
                 _crearCajero(c, QStringLiteral("Abierta"), QStringLiteral("1234")));
        r.insert(QStringLiteral("archivado"),
                 _crearCajero(c, QStringLiteral("Archivado"), QStringLiteral("1234")));
        c.resultado(venta, QStringLiteral("archivar_cajero_app"),
                    lista(r.value(QStringLiteral("archivado"))));
        c.resultado(venta, QStringLiteral("abrir_caja_app"), lista(200, r.value(QStringLiteral("abierta"))));
        return r;
    }();
    // The register overview before and after must match, proving the refused call opened or closed
    // nothing.
    const QJsonValue antes = c.resultado(venta, QStringLiteral("cajas_estado_app"));
    const Respuesta r = c.llamar(venta, metodo, conIds(args, ids));
    if (motivo.startsWith(QLatin1String("odoo.")))
        QCOMPARE(r.nombreError(), motivo);
    else
        QVERIFY2(r.rechazo().contains(motivo),
                 qPrintable(QJsonDocument(r.sobre).toJson(QJsonDocument::Compact)));
    QCOMPARE(c.resultado(venta, QStringLiteral("cajas_estado_app")), antes);
}

void PruebaServidorCajas::cajaDeOtroDia_data()
{
    // How many days before the store's today the register is dated.
    QTest::addColumn<int>("dias");
    QTest::newRow("hoy") << 0;
    QTest::newRow("ayer") << 1;
    QTest::newRow("hace dos días") << 2;
    QTest::newRow("hace una semana") << 7;
}

void PruebaServidorCajas::cajaDeOtroDia()
{
    QFETCH(int, dias);
    // Static so every row shares one store; each row creates its own "Cajero N", so only one
    // register per cashier is ever open.
    static const Conexion c = _tienda(QStringLiteral("vieja"));
    const qint64 cajero = _crearCajero(c, QStringLiteral("Cajero %1").arg(dias), QStringLiteral("1234"));
    // Opens through the server's own command a register dated `dias` days back with a fund of 300,
    // something the HTTP opening cannot do.
    QVERIFY2(_s.abrirCajaVieja(QStringLiteral("vieja"), dias, cajero, 300), qPrintable(_s.ultimoError()));
    // The expected date counts back from the store's today, e.g. 7 gives the date one week before
    // it.
    const QString fecha = hoyEnTienda().addDays(-dias).toString(QStringLiteral("dd/MM/yyyy"));

    const QJsonObject e = c.resultado(venta, QStringLiteral("estado_caja_app"), lista(cajero)).toObject();
    QCOMPARE(e.value(QStringLiteral("abierta")), QJsonValue(true));
    QCOMPARE(e.value(QStringLiteral("de_hoy")), QJsonValue(dias == 0));
    QCOMPARE(e.value(QStringLiteral("dias_abierta")), QJsonValue(dias));
    QCOMPARE(e.value(QStringLiteral("fecha_apertura")).toString(), fecha);
    // No sales, so the expected cash is just the fund of 300.
    QCOMPARE(e.value(QStringLiteral("efectivo_esperado")).toDouble(), 300.0);

    // The overview row for this cashier must agree with the single-register state on age and date.
    const QJsonObject fila = porNombre(c.resultado(venta, QStringLiteral("cajas_estado_app")),
                                       QStringLiteral("cajero_id"), cajero);
    QCOMPARE(fila.value(QStringLiteral("de_hoy")), QJsonValue(dias == 0));
    QCOMPARE(fila.value(QStringLiteral("dias_abierta")), QJsonValue(dias));
    QCOMPARE(fila.value(QStringLiteral("fecha_apertura")).toString(), fecha);

    // Sólo la caja de otro día es un aviso; se va al cerrarla.
    const QString titulo = QStringLiteral("Caja sin cerrar: Cajero %1").arg(dias);
    // The alert title names the cashier, so each row finds only its own alert; an empty object
    // means none exists.
    const QJsonObject aviso =
        porNombre(c.resultado(venta, QStringLiteral("alertas_app")), QStringLiteral("titulo"), titulo);
    if (dias == 0) {
        QVERIFY(aviso.isEmpty());
    } else {
        QCOMPARE(aviso.value(QStringLiteral("severidad")).toString(), QStringLiteral("alta"));
        // The alert counts the days open and carries the expected cash; its detail names the
        // opening date.
        QCOMPARE(aviso.value(QStringLiteral("cantidad")), QJsonValue(dias));
        QCOMPARE(aviso.value(QStringLiteral("monto")).toDouble(), 300.0);
        QVERIFY(aviso.value(QStringLiteral("detalle")).toString().contains(fecha));
    }
    // An open register, even an old one, blocks a new opening for the same cashier.
    QVERIFY(!c.llamar(venta, QStringLiteral("abrir_caja_app"), lista(0, cajero)).rechazo().isEmpty());
    QCOMPARE(c.resultado(venta, QStringLiteral("cerrar_caja_app"), lista(300, cajero))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    // Once closed, the alert is gone.
    QVERIFY(porNombre(c.resultado(venta, QStringLiteral("alertas_app")), QStringLiteral("titulo"), titulo)
                .isEmpty());
    // El comando de apertura respeta la misma regla: una caja abierta a la vez.
    QVERIFY(_s.abrirCajaVieja(QStringLiteral("vieja"), dias, cajero));
    QVERIFY(!_s.abrirCajaVieja(QStringLiteral("vieja"), 1, cajero));
}

void PruebaServidorCajas::cajaDeLaTiendaAparte()
{
    // A store of its own, which starts with no registers at all.
    const Conexion c = _tienda(QStringLiteral("aparte"));
    QCOMPARE(c.resultado(venta, QStringLiteral("cajas_estado_app")), QJsonValue(QJsonArray{}));
    const qint64 pedro = _crearCajero(c, QStringLiteral("Pedro"), QStringLiteral("1234"));
    // A null cashier opens the store's own register, here with 100.
    QCOMPARE(c.resultado(venta, QStringLiteral("abrir_caja_app"), lista(100, QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    // La de la tienda abierta no impide la del cajero, ni al revés.
    QCOMPARE(c.resultado(venta, QStringLiteral("abrir_caja_app"), lista(200, pedro))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    QCOMPARE(c.resultado(venta, QStringLiteral("estado_caja_app"), lista(QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("apertura_efectivo"))
                 .toDouble(),
             100.0);
    QCOMPARE(c.resultado(venta, QStringLiteral("estado_caja_app"), lista(pedro))
                 .toObject()
                 .value(QStringLiteral("apertura_efectivo"))
                 .toDouble(),
             200.0);

    const QJsonArray cajas = c.resultado(venta, QStringLiteral("cajas_estado_app")).toArray();
    QCOMPARE(cajas.size(), 2);
    // The store's register is the row whose cashier id is null; it is named "la tienda".
    const QJsonObject tienda = porNombre(cajas, QStringLiteral("cajero_id"), QJsonValue());
    QCOMPARE(tienda.value(QStringLiteral("cajero")).toString(), QStringLiteral("la tienda"));
    QCOMPARE(tienda.value(QStringLiteral("abierta")), QJsonValue(true));
    QCOMPARE(porNombre(cajas, QStringLiteral("cajero_id"), pedro).value(QStringLiteral("cajero")).toString(),
             QStringLiteral("Pedro"));

    // The day's count covers both open registers: fund 100 + 200 = 300, no sales so expected cash
    // is also 300, and one per-cashier row for each register.
    QJsonObject arqueo = c.resultado(venta, QStringLiteral("arqueo_dia")).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("sesion_abierta")), QJsonValue(true));
    QCOMPARE(arqueo.value(QStringLiteral("fondo")).toDouble(), 300.0);
    QCOMPARE(arqueo.value(QStringLiteral("efectivo_esperado")).toDouble(), 300.0);
    QCOMPARE(arqueo.value(QStringLiteral("por_cajero")).toArray().size(), 2);

    QCOMPARE(c.resultado(venta, QStringLiteral("cerrar_caja_app"), lista(100, QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    QCOMPARE(c.resultado(venta, QStringLiteral("estado_caja_app"), lista(QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("abierta")),
             QJsonValue(false));
    QCOMPARE(c.resultado(venta, QStringLiteral("estado_caja_app"), lista(pedro))
                 .toObject()
                 .value(QStringLiteral("abierta")),
             QJsonValue(true));
    // With the store's register closed only Pedro's remains: fund 200 and one row.
    arqueo = c.resultado(venta, QStringLiteral("arqueo_dia")).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("fondo")).toDouble(), 200.0);
    QCOMPARE(arqueo.value(QStringLiteral("por_cajero")).toArray().size(), 1);

    QCOMPARE(c.resultado(venta, QStringLiteral("cerrar_caja_app"), lista(200, pedro))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    // Everything closed: no open session, fund 0, and no sales today.
    arqueo = c.resultado(venta, QStringLiteral("arqueo_dia")).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("sesion_abierta")), QJsonValue(false));
    QCOMPARE(arqueo.value(QStringLiteral("fondo")).toDouble(), 0.0);
    QCOMPARE(arqueo.value(QStringLiteral("cantidad")), QJsonValue(0));
}

void PruebaServidorCajas::funciones_data()
{
    // Each row stores this value under the comanda parameter; the row names record how the server
    // keeps it.
    QTest::addColumn<QJsonValue>("valor"); // lo que se manda a set_param
    QTest::addColumn<bool>("encendida");
    QTest::newRow("texto 1") << QJsonValue(QStringLiteral("1")) << true;
    QTest::newRow("texto 0") << QJsonValue(QStringLiteral("0")) << false;
    QTest::newRow("número 1, guardado como 1") << QJsonValue(1) << true;
    // Per the expected column, only the number 1 and the exact text "1" switch comanda on;
    // everything else, including true, "si" and " 1", reads as off.
    QTest::newRow("true, guardado como True") << QJsonValue(true) << false;
    QTest::newRow("texto si") << QJsonValue(QStringLiteral("si")) << false;
    QTest::newRow("1 con espacio") << QJsonValue(QStringLiteral(" 1")) << false;
    QTest::newRow("borrado") << QJsonValue(false) << false;
}

// Credito is set to "1" first so the whole `features` object can be compared, and the second half
// shows "0" turns it off again; both settings stay on tienda_cajas after this test.
void PruebaServidorCajas::funciones()
{
    QFETCH(QJsonValue, valor);
    QFETCH(bool, encendida);
    const QString parametros = QStringLiteral("ir.config_parameter"), fijar = QStringLiteral("set_param");
    QVERIFY(
        _admin.llamar(parametros, fijar, lista(QStringLiteral("tarin.feature.credito"), QStringLiteral("1")))
            .nombreError()
            .isEmpty());
    QVERIFY(_admin.llamar(parametros, fijar, lista(QStringLiteral("tarin.feature.comanda"), valor))
                .nombreError()
                .isEmpty());
    // Read from the plain user's session, so the flags reach sessions other than the one that
    // wrote them.
    QCOMPARE(
        _cajera.resultado(QStringLiteral("product.template"), QStringLiteral("features")),
        QJsonValue(QJsonObject{{QStringLiteral("comanda"), encendida}, {QStringLiteral("credito"), true}}));

    QVERIFY(
        _admin.llamar(parametros, fijar, lista(QStringLiteral("tarin.feature.credito"), QStringLiteral("0")))
            .nombreError()
            .isEmpty());
    QCOMPARE(_cajera.resultado(QStringLiteral("product.template"), QStringLiteral("features"))
                 .toObject()
                 .value(QStringLiteral("credito")),
             QJsonValue(false));
}

void PruebaServidorCajas::modoCajaIdaYVuelta()
{
    // The three expected replies: the flag off, the flag on, and the {"ok": true} of a successful
    // change.
    const QJsonValue apagado = QJsonObject{{QStringLiteral("modo_caja"), false}};
    const QJsonValue encendido = QJsonObject{{QStringLiteral("modo_caja"), true}};
    const QJsonValue ok = QJsonObject{{QStringLiteral("ok"), true}};
    // Starts off: the refused "modo caja" row in soloAdministrador left the flag as it was.
    QCOMPARE(_cajera.resultado(venta, QStringLiteral("config_caja_app")), apagado);
    QCOMPARE(_admin.resultado(venta, QStringLiteral("fijar_modo_caja_app"), lista(true)), ok);
    // Otro equipo de la misma tienda, con otra sesión, lo ve.
    QCOMPARE(_cajera.resultado(venta, QStringLiteral("config_caja_app")), encendido);
    // Text "0" instead of a boolean is rejected, and the flag stays on.
    QCOMPARE(_admin.llamar(venta, QStringLiteral("fijar_modo_caja_app"), json(R"(["0"])")).nombreError(),
             errorValidacion);
    QCOMPARE(_cajera.resultado(venta, QStringLiteral("config_caja_app")), encendido);
    // Switched back off, so the store ends as it started.
    QCOMPARE(_admin.resultado(venta, QStringLiteral("fijar_modo_caja_app"), lista(false)), ok);
    QCOMPARE(_cajera.resultado(venta, QStringLiteral("config_caja_app")), apagado);
}

void PruebaServidorCajas::demoTraeCajeros()
{
    // crearDemo returns the demo store's admin password, or an empty string on failure; the store
    // is then reached as tienda_demo-tienda.
    const QString clave = _s.crearDemo(QStringLiteral("clave-demo-1"));
    QVERIFY2(!clave.isEmpty(), qPrintable(_s.ultimoError()));
    Conexion c(&_red, _s.base());
    QVERIFY(c.entrar(QStringLiteral("tienda_demo-tienda"), QStringLiteral("admin"), clave));
    const QJsonArray cajeros = c.resultado(venta, QStringLiteral("cajeros_admin_app")).toArray();
    // Booleans add as 0 or 1, so the loop counts admins, accountants, cashiers with no PIN and
    // plain cashiers that have a PIN.
    int admins = 0, contables = 0, sinPin = 0, simplesConPin = 0;
    for (const QJsonValue& v : cajeros) {
        const QJsonObject o = v.toObject();
        const bool admin = o.value(QStringLiteral("es_admin")).toBool();
        const bool contable = o.value(QStringLiteral("es_contable")).toBool();
        const bool conPin = o.value(QStringLiteral("tiene_pin")).toBool();
        admins += admin;
        contables += contable;
        sinPin += !conPin;
        simplesConPin += !admin && !contable && conPin;
        // Quien tiene un rol entra con PIN.
        if (admin || contable) QVERIFY(conPin);
    }
    // The demo data must hold exactly one admin, one accountant, one cashier without a PIN and two
    // plain cashiers with one.
    QCOMPARE(admins, 1);
    QCOMPARE(contables, 1);
    QCOMPARE(sinPin, 1);
    QCOMPARE(simplesConPin, 2);
    // Sin cajas abiertas todavía.
    for (const QJsonValue& v : c.resultado(venta, QStringLiteral("cajas_estado_app")).toArray())
        QCOMPARE(v.toObject().value(QStringLiteral("abierta")), QJsonValue(false));
}

void PruebaServidorCajas::productosALaVentaYPorAcabarse()
{
    // A store of its own, so it starts with no products and no alerts.
    const Conexion c = _tienda(QStringLiteral("productos"));
    const QString plantilla = QStringLiteral("product.template");
    // Lo que pide el inicio de turno para decidir si ofrece configurar la tienda.
    const QJsonArray aLaVenta = json(R"([[["sale_ok", "=", true]]])");
    QCOMPARE(c.resultado(plantilla, QStringLiteral("search_count"), aLaVenta), QJsonValue(0));
    QCOMPARE(c.resultado(venta, QStringLiteral("alertas_app")), QJsonValue(QJsonArray{}));

    struct Producto
    {
        const char* nombre;
        const char* tipo;
        bool aLaVenta;
    };
    // Three are for sale; among those, two are stockable products and one is a service, and the
    // fourth is not for sale.
    const Producto productos[] = {
        {"Arroz selecto", "product", true},
        {"Aceite de soya", "product", true},
        {"Corte de llave", "service", true},
        {"Fundas internas", "product", false},
    };
    for (const Producto& p : productos)
        QVERIFY(c.resultado(plantilla, QStringLiteral("create"),
                            lista(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(p.nombre)},
                                              {QStringLiteral("type"), QString::fromLatin1(p.tipo)},
                                              {QStringLiteral("sale_ok"), p.aLaVenta}}))
                    .isDouble());
    QCOMPARE(c.resultado(plantilla, QStringLiteral("search_count"), aLaVenta), QJsonValue(3));

    // Sin existencia: cuentan los inventariables a la venta, no el servicio ni lo que no se vende.
    const QJsonObject aviso = porNombre(c.resultado(venta, QStringLiteral("alertas_app")),
                                        QStringLiteral("tipo"), QStringLiteral("bajo_inventario"));
    // Only Arroz and Aceite count: stockable and for sale, both with no stock yet.
    QCOMPARE(aviso.value(QStringLiteral("cantidad")), QJsonValue(2));
    QCOMPARE(aviso.value(QStringLiteral("severidad")).toString(), QStringLiteral("media"));
    QVERIFY(!aviso.value(QStringLiteral("titulo")).toString().isEmpty());
}

void PruebaServidorCajas::sumasDeVentasPorSesion()
{
    // Un modelo de ventas con las columnas que suman las cajas.
    Registro registro;
    registrarCajeros(registro);
    registrarCajas(registro);
    registrarTienda(registro);
    Modelo& ventas = registro.modelo(venta);
    ventas.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));
    ventas.campo(QStringLiteral("amount_total"), TipoCampo::Decimal);
    ventas.campo(QStringLiteral("tarin_metodo"), TipoCampo::Caracter);
    ventas.seleccion(QStringLiteral("state"),
                     {QStringLiteral("draft"), QStringLiteral("paid"), QStringLiteral("cancel")});
    ventas.campo(QStringLiteral("date_order"), TipoCampo::FechaHora);
    registro.cerrar();

    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    // A throwaway SQLite file inside the temporary directory, removed along with it at the end of
    // the test.
    BaseTienda base(carpeta.filePath(QStringLiteral("tienda_sumas.sqlite")), QStringLiteral("tienda_sumas"));
    base.migrar(registro);
    Entorno env(base, registro, 0, true);
    Sesiones sesiones(60);
    // Looks up the method on the sale model and calls it with empty keyword arguments; the name
    // must be registered under `venta`, since the lookup result is dereferenced directly.
    auto llamar = [&](const QString& metodo, const QJsonArray& args) {
        const QJsonObject kwargs;
        Llamada l{env, args, kwargs, sesiones, QString()};
        return (*registro.buscarMetodo(venta, metodo))(l);
    };

    const qint64 ana = crearCajero(env, QStringLiteral("Ana"), QStringLiteral("1234"));
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    // Ana's session opens two days back with a fund of 200; the store's own session opens now with
    // 0.
    const qint64 deAna = abrirSesionCaja(env, ana, 200, ahora.addDays(-2)).sesion;
    const qint64 deTienda = abrirSesionCaja(env, std::nullopt, 0, ahora).sesion;
    QVERIFY(deAna > 0 && deTienda > 0);
    // El día de la tienda empieza a las 04:00 UTC: un segundo antes todavía es ayer.
    const QDateTime antesDeHoy = QDateTime(hoyEnTienda(), QTime(4, 0), Qt::UTC).addSecs(-1);
    struct Venta
    {
        qint64 sesion;
        double monto;
        const char* metodo;
        const char* estado;
        QDateTime fecha;
    };
    // Only "paid" rows count; the cancelled 999 and the draft 7 must be left out of every sum
    // below.
    const Venta hechas[] = {
        {deAna, 100, "efectivo", "paid", ahora},           {deAna, 50, "Efectivo", "paid", ahora},
        {deAna, 5, "efectivo", "paid", ahora.addDays(-2)}, {deAna, 30, "Tarjeta", "paid", ahora},
        {deAna, 20, "transferencia", "paid", ahora},       {deAna, 40, "credito", "paid", ahora},
        {deAna, 999, "efectivo", "cancel", ahora},         {deAna, 7, "efectivo", "draft", ahora},
        {deTienda, 10, "efectivo", "paid", ahora},         {deTienda, 1000, "efectivo", "paid", antesDeHoy},
    };
    for (const Venta& v : hechas)
        env.crear(venta, QJsonObject{{QStringLiteral("session_id"), v.sesion},
                                     {QStringLiteral("amount_total"), v.monto},
                                     {QStringLiteral("tarin_metodo"), QString::fromLatin1(v.metodo)},
                                     {QStringLiteral("state"), QString::fromLatin1(v.estado)},
                                     {QStringLiteral("date_order"),
                                      v.fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});

    // La sesión suma todas sus ventas pagadas, también las de días anteriores.
    const QJsonObject e = llamar(QStringLiteral("estado_caja_app"), lista(ana)).toObject();
    // Ana's paid sales: 100, 50 and 5 in cash (method matched regardless of case), 30 card, 20
    // transfer and 40 credit, so 6 sales totalling 245. Cash 155, card 30 + 20 = 50 with transfer
    // counted as card, credit 40, and expected cash 200 + 155 = 355.
    QCOMPARE(e.value(QStringLiteral("ventas")), QJsonValue(6));
    QCOMPARE(e.value(QStringLiteral("total")).toDouble(), 245.0);
    QCOMPARE(e.value(QStringLiteral("efectivo")).toDouble(), 155.0);
    QCOMPARE(e.value(QStringLiteral("tarjeta")).toDouble(), 50.0);
    QCOMPARE(e.value(QStringLiteral("credito")).toDouble(), 40.0);
    QCOMPARE(e.value(QStringLiteral("efectivo_esperado")).toDouble(), 355.0);
    // Abierta hace dos días: un aviso con lo que debería haber en la gaveta.
    const QJsonArray avisos = llamar(QStringLiteral("alertas_app"), {}).toArray();
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.first().toObject().value(QStringLiteral("cantidad")), QJsonValue(2));
    QCOMPARE(avisos.first().toObject().value(QStringLiteral("monto")).toDouble(), 355.0);

    // With sessions open the count covers their paid sales on any day: 245 + 10 + 1000 = 1255 over
    // 8 sales, fund 200 + 0, expected cash 200 + 155 + 10 + 1000 = 1365, and the 50 of card and
    // transfer as not cash.
    QJsonObject arqueo = llamar(QStringLiteral("arqueo_dia"), {}).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("sesion_abierta")), QJsonValue(true));
    QCOMPARE(arqueo.value(QStringLiteral("total")).toDouble(), 1255.0);
    QCOMPARE(arqueo.value(QStringLiteral("cantidad")), QJsonValue(8));
    QCOMPARE(arqueo.value(QStringLiteral("fondo")).toDouble(), 200.0);
    QCOMPARE(arqueo.value(QStringLiteral("efectivo_esperado")).toDouble(), 1365.0);
    QCOMPARE(arqueo.value(QStringLiteral("no_efectivo")).toDouble(), 50.0);
    const QJsonObject deAnaEnArqueo = porNombre(arqueo.value(QStringLiteral("por_cajero")),
                                                QStringLiteral("nombre"), QStringLiteral("Ana"));
    QCOMPARE(deAnaEnArqueo.value(QStringLiteral("cantidad")), QJsonValue(6));
    QCOMPARE(deAnaEnArqueo.value(QStringLiteral("efectivo")).toDouble(), 155.0);

    // Counted 345 against 355 expected gives −10.
    const QJsonObject cierre = llamar(QStringLiteral("cerrar_caja_app"), lista(345, ana)).toObject();
    QCOMPARE(cierre.value(QStringLiteral("diferencia")).toDouble(), -10.0);
    // Lo asentado no cambia si después se anula una venta.
    base.ejecutar(QStringLiteral("UPDATE pos_order SET state = 'cancel' WHERE amount_total = 100"));
    const QJsonObject asentado =
        env.leer(QStringLiteral("pos.session"), {deAna},
                 {QStringLiteral("tarin_ventas"), QStringLiteral("tarin_total"),
                  QStringLiteral("tarin_efectivo"), QStringLiteral("tarin_tarjeta"),
                  QStringLiteral("tarin_credito"), QStringLiteral("cash_register_balance_end")})
            .first()
            .toObject();
    QCOMPARE(asentado.value(QStringLiteral("tarin_ventas")), QJsonValue(6));
    QCOMPARE(asentado.value(QStringLiteral("tarin_total")).toDouble(), 245.0);
    QCOMPARE(asentado.value(QStringLiteral("tarin_efectivo")).toDouble(), 155.0);
    QCOMPARE(asentado.value(QStringLiteral("tarin_tarjeta")).toDouble(), 50.0);
    QCOMPARE(asentado.value(QStringLiteral("tarin_credito")).toDouble(), 40.0);
    QCOMPARE(asentado.value(QStringLiteral("cash_register_balance_end")).toDouble(), 355.0);

    // Sin cajas abiertas, el arqueo es lo vendido hoy (en hora de la tienda), sin fondo.
    llamar(QStringLiteral("cerrar_caja_app"), lista(QJsonValue(), QJsonValue()));
    // No session open, so only today's paid sales count: Ana's 50, 30, 20 and 40 plus the store's
    // 10 give 150 over 5 sales. The cancelled 100, the 5 from two days ago and the 1000 from
    // before today are out; expected cash is 50 + 10 = 60 with no fund.
    arqueo = llamar(QStringLiteral("arqueo_dia"), {}).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("sesion_abierta")), QJsonValue(false));
    QCOMPARE(arqueo.value(QStringLiteral("fondo")).toDouble(), 0.0);
    QCOMPARE(arqueo.value(QStringLiteral("total")).toDouble(), 150.0);
    QCOMPARE(arqueo.value(QStringLiteral("cantidad")), QJsonValue(5));
    QCOMPARE(arqueo.value(QStringLiteral("efectivo_esperado")).toDouble(), 60.0);
    QCOMPARE(arqueo.value(QStringLiteral("por_cajero")).toArray().size(), 2);
}

void PruebaServidorCajas::fechaDeLaTienda_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QDate>("fecha");
    // Parses an ISO text and marks it as UTC, so the input does not depend on the machine's local
    // zone.
    const auto utc = [](const char* texto) {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(texto), Qt::ISODate);
        t.setTimeSpec(Qt::UTC);
        return t;
    };
    // 04:00 UTC minus four hours is 00:00 on the same date.
    QTest::newRow("04:00 UTC ya es el mismo día") << utc("2025-03-10T04:00:00") << QDate(2025, 3, 10);
    QTest::newRow("03:59 UTC todavía es ayer") << utc("2025-03-10T03:59:59") << QDate(2025, 3, 9);
    // 02:00 UTC on 1 January is 22:00 on 31 December in the store.
    QTest::newRow("fin de año") << utc("2026-01-01T02:00:00") << QDate(2025, 12, 31);
    // Sin horario de verano: en julio la diferencia sigue siendo de 4 horas.
    QTest::newRow("verano") << utc("2025-07-01T03:30:00") << QDate(2025, 6, 30);
}

void PruebaServidorCajas::fechaDeLaTienda()
{
    QFETCH(QDateTime, utc);
    QFETCH(QDate, fecha);
    // Checks the server's own date function against the expected date column.
    QCOMPARE(fechaTienda(utc), fecha);
}

// Builds main on a QCoreApplication with no GUI, which still provides the event loop the network
// calls need.
QTEST_GUILESS_MAIN(PruebaServidorCajas)
#include "prueba_servidor_cajas.moc"
