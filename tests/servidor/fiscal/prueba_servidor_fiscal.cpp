// Comprobantes fiscales en tarin-tienda por HTTP real en 127.0.0.1, con las llamadas del programa: el RNC y
// la cédula con su dígito verificador, la activación del e-CF sin que el token vuelva a salir, los rangos
// (rechazos y el orden de los números), el proveedor simulado, la nota de crédito de una devolución y la
// empresa con su contacto.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace RpcTienda;

namespace {

// Model names passed as the first argument of every llamar and sobre call. The venta model is also
// where the app-facing e-CF methods live: sales, returns, ranges, status and the monthly listing.
const QString venta = QStringLiteral("pos.order");
const QString empresa = QStringLiteral("res.company");
const QString contactos = QStringLiteral("res.partner");
const QString registroRnc = QStringLiteral("dgii.rnc.registry");
const QString modeloRangos = QStringLiteral("tarin.ecf.rango");
// Admin password for every store that _tienda creates. migracionDeEstadosViejos needs the same
// value to log back in after the server restarts.
const QString clave = QStringLiteral("clave-fiscal");
// Un número viejo de la DGII: su dígito verificador no cuadra, pero está en el registro.
const QString rncViejo = QStringLiteral("130456789");

// Cada conexión lleva su cookie a mano: el tarro del administrador de red mandaría la del último que entró
// (otra tienda) en las peticiones de todas.
class SinTarro : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning false throws away every cookie the network manager receives, so the jar stays
    // empty and each request carries only the cookie its own Conexion attaches. Without this,
    // stores opened on the shared _red would overwrite one another's session.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Builds the yyyy-MM key that contab_comprobantes_app takes as its only argument. The month comes
// from hoyEnTienda, the same store date the tests compare document dates against, and not from the
// machine clock.
QString mesDeHoy()
{
    return hoyEnTienda().toString(QStringLiteral("yyyy-MM"));
}

} // namespace

// Qt Test class that drives a real ServidorTienda. initTestCase runs before every other slot. Each
// remaining private slot is one test, and a slot ending in _data supplies the rows for the slot of
// the same name without the suffix. Most tests open their own store on the shared server, so their
// data stays apart.
class PruebaServidorFiscal : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests: starts _s, opens the shared "fiscal" store with e-CF active, and
    // writes rncViejo into the DGII registry.
    void initTestCase();

    void documentos_data();
    void documentos();
    void activarSinQueElTokenSalga();
    void rangos_data();
    void rangos();
    void numerosDelRangoVigenteMasViejo();
    void proveedorContestaAlConsultar();
    void proveedorContestaTrasLaDemora();
    void devolucionEmiteNotaDeCredito();
    void empresaYSuContacto();
    void migracionDeEstadosViejos();

private:
    // Tienda nueva con su sesión de administrador; con e-CF activo si `activar`.
    Conexion _tienda(ServidorTienda& s, const QString& slug, bool activar = true);
    // An empty tipo means a sale with no e-CF; the tests use this to check what happens without a
    // fiscal document.
    QJsonObject _vender(Conexion& c, qint64 producto, const QString& tipo, const QJsonValue& cliente = {});
    // Returns the reply object, which holds ok and, when the range is refused, mensaje. A refusal
    // does not come back as an RPC error.
    QJsonObject _agregarRango(Conexion& c, const QJsonArray& args, const QJsonObject& kwargs = {});
    QJsonObject _fila(Conexion& c, qint64 id);

    // One network manager shared by every Conexion in the class. initTestCase replaces its cookie
    // jar before any login.
    QNetworkAccessManager _red;
    // Server shared by most tests. proveedorContestaTrasLaDemora and migracionDeEstadosViejos
    // start their own servers, because they need a provider delay or a stop and restart.
    ServidorTienda _s;
    // Held through a pointer because the Conexion can only be built after the server starts in
    // initTestCase. documentos and proveedorContestaAlConsultar both use it, so contacts and
    // ranges they create build up in that one store.
    std::unique_ptr<Conexion> _c; // tienda_fiscal, con e-CF activo
};

void PruebaServidorFiscal::initTestCase()
{
    // Must run before any Conexion is built on _red, or logins would still store cookies in the
    // default jar.
    _red.setCookieJar(new SinTarro(&_red));
    // If the server fails to start, the message from ultimoError is shown and the whole test case
    // stops, since every test depends on _s.
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    // _tienda returns a Conexion by value; it is moved into the heap object so that it lives as
    // long as the test object.
    _c = std::make_unique<Conexion>(_tienda(_s, QStringLiteral("fiscal")));
    // create answers with the new record id as a number; anything else means the registry refused
    // the row. Adding rncViejo here is what lets documentos and proveedorContestaAlConsultar
    // accept it even though its check digit does not match.
    QVERIFY(_c->llamar(registroRnc, QStringLiteral("create"),
                       lista(QJsonObject{
                           {QStringLiteral("rnc"), rncViejo},
                           {QStringLiteral("name"), QStringLiteral("FERRETERIA HERMANOS BAEZ SRL")}}))
                .isDouble());
}

// Failures here only print warnings, never fail the test. A store that could not be created or
// entered therefore shows up at the first check made by the calling test.
Conexion PruebaServidorFiscal::_tienda(ServidorTienda& s, const QString& slug, bool activar)
{
    // Points at the base URL of the server given as s, so a test with its own ServidorTienda opens
    // its store there and not on _s.
    Conexion c(&_red, s.base());
    if (!s.crearTienda(slug, QStringLiteral("admin"), clave)) qWarning("%s", qPrintable(s.ultimoError()));
    // The database name is "tienda_" plus the slug. For example, slug "vieja" logs into
    // tienda_vieja, which is also the name of the sqlite file that migracionDeEstadosViejos edits.
    if (!c.entrar(QStringLiteral("tienda_") + slug, clave))
        qWarning("no se pudo entrar a %s", qPrintable(slug));
    // Activation sends a test token and a dashed RNC. Later checks expect that RNC back without
    // dashes, as 131245676. The reply to this call is not checked.
    if (activar)
        c.llamar(venta, QStringLiteral("configurar_ecf_app"), {},
                 QJsonObject{{QStringLiteral("rnc_token"), QStringLiteral("token-de-prueba")},
                             {QStringLiteral("rnc"), QStringLiteral("1-31-24567-6")}});
    return c;
}

QJsonObject PruebaServidorFiscal::_vender(Conexion& c, qint64 producto, const QString& tipo,
                                          const QJsonValue& cliente)
{
    QJsonObject kwargs{{QStringLiteral("ecf_tipo"), tipo}};
    if (!cliente.isUndefined()) kwargs.insert(QStringLiteral("partner_id"), cliente);
    // Positional arguments are the line list (one line of producto with qty 1) and the payment
    // method "efectivo". Callers read id, name, encf and estado_dgii from the returned object.
    return c
        .llamar(
            venta, QStringLiteral("crear_venta_app"),
            lista(lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}}),
                  QStringLiteral("efectivo")),
            kwargs)
        .toObject();
}

QJsonObject PruebaServidorFiscal::_agregarRango(Conexion& c, const QJsonArray& args,
                                                const QJsonObject& kwargs)
{
    return c.llamar(venta, QStringLiteral("agregar_rango_ecf_app"), args, kwargs).toObject();
}

// La fila del comprobante en la lista del mes; vacía si no está.
QJsonObject PruebaServidorFiscal::_fila(Conexion& c, qint64 id)
{
    // Fetches the whole month's listing on every call and keeps only its filas array.
    // proveedorContestaTrasLaDemora calls this repeatedly while it polls.
    const QJsonArray filas = c.llamar(venta, QStringLiteral("contab_comprobantes_app"), lista(mesDeHoy()))
                                 .toObject()
                                 .value(QStringLiteral("filas"))
                                 .toArray();
    // Linear search by id. When nothing matches, the caller gets an empty object, which
    // proveedorContestaAlConsultar uses to show that a sale without e-CF is not listed.
    for (const QJsonValue& f : filas)
        if (f.toObject().value(QStringLiteral("id")).toInteger() == id) return f.toObject();
    return {};
}

// Rows cover the 9-digit RNC and the 11-digit cédula, written with and without dashes. Each valid
// case sits next to copies with the last digit changed or two digits swapped, so the check digit
// must catch both kinds of mistake.
void PruebaServidorFiscal::documentos_data()
{
    QTest::addColumn<QString>("documento");
    // The documentos slot picks its branch from this column: an empty value means every call must
    // accept the document.
    QTest::addColumn<QString>("rechazo"); // parte del mensaje; vacío si se acepta

    const QString digito = QStringLiteral("dígito verificador");
    // Shape message: a wrong length or any non-digit is refused on form before the check digit is
    // tested, as the "diez cifras" and "letras" rows expect.
    const QString forma = QStringLiteral("El RNC tiene 9 dígitos y la cédula 11.");
    QTest::newRow("RNC válido con guiones") << QStringLiteral("1-31-24567-6") << QString();
    QTest::newRow("RNC con resto 0: dígito 2") << QStringLiteral("130000052") << QString();
    QTest::newRow("RNC con resto 1: dígito 1") << QStringLiteral("130000001") << QString();
    // The same digits as the valid 1-31-24567-6 with only the last one changed. Only the check
    // digit can tell the two apart.
    QTest::newRow("RNC con el último dígito cambiado") << QStringLiteral("131245678") << digito;
    QTest::newRow("RNC con dos cifras traspuestas") << QStringLiteral("113245676") << digito;
    QTest::newRow("cédula válida con guiones") << QStringLiteral("001-1234567-3") << QString();
    QTest::newRow("cédula válida con dígito 0") << QStringLiteral("40200000020") << QString();
    QTest::newRow("cédula con el último dígito cambiado") << QStringLiteral("00112345678") << digito;
    QTest::newRow("cédula con dos cifras traspuestas") << QStringLiteral("00121345673") << digito;
    // Fails its check digit but must be accepted, because initTestCase put it in the registry.
    QTest::newRow("número viejo del registro DGII") << rncViejo << QString();
    QTest::newRow("diez cifras") << QStringLiteral("0011234567") << forma;
    QTest::newRow("letras") << QStringLiteral("RNC131245676") << forma;
}

// Donde el servidor acepta un RNC o una cédula: un contacto (cliente o suplidor), el cliente que sale de un
// documento y el "vat" de la empresa. Un rechazo no escribe nada.
void PruebaServidorFiscal::documentos()
{
    QFETCH(QString, documento);
    QFETCH(QString, rechazo);
    // The shared store is used, so contacts from accepted rows stay. That is why the refusal
    // branch compares counts taken before and after the calls, not absolute totals.
    Conexion& c = *_c;

    // Snapshots of the contact count and the company vat, taken so the refusal branch can show
    // that a rejected document wrote nothing.
    const qint64 antes = c.contar(contactos);
    const QJsonValue vatAntes = c.leerUno(empresa, 1, {QStringLiteral("vat")}).value(QStringLiteral("vat"));
    // sobre returns the whole reply envelope, holding either result or an error. The refusal
    // branch needs that envelope to read the error's name and message through datoDeError.
    const QJsonObject creado = c.sobre(contactos, QStringLiteral("create"),
                                       lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("Suplidor")},
                                                         {QStringLiteral("vat"), documento}}));
    // This registry method reports failure in its own reply, as an error key next to ok, and does
    // not raise an RPC error.
    const QJsonObject desdeDocumento =
        c.llamar(registroRnc, QStringLiteral("create_or_update_partner_from_document"), lista(documento))
            .toObject();
    // Writes the document straight into the vat field of company record 1.
    const QJsonObject rnc = c.sobre(empresa, QStringLiteral("write"),
                                    lista(lista(1), QJsonObject{{QStringLiteral("vat"), documento}}));
    if (rechazo.isEmpty()) {
        QVERIFY2(creado.value(QStringLiteral("result")).isDouble(),
                 QJsonDocument(creado).toJson().constData());
        QCOMPARE(desdeDocumento.value(QStringLiteral("ok")), QJsonValue(true));
        QCOMPARE(rnc.value(QStringLiteral("result")), QJsonValue(true));
        // Puts back the earlier company vat so the next row starts from the same company state.
        // The contacts created by accepted rows are not removed.
        c.llamar(empresa, QStringLiteral("write"),
                 lista(lista(1), QJsonObject{{QStringLiteral("vat"), vatAntes}}));
        return;
    }
    // The contact create must fail with a ValidationError whose message holds the row's fragment.
    QCOMPARE(datoDeError(creado, QStringLiteral("name")), QStringLiteral("odoo.exceptions.ValidationError"));
    QVERIFY2(datoDeError(creado, QStringLiteral("message")).contains(rechazo),
             qPrintable(datoDeError(creado, QStringLiteral("message"))));
    QVERIFY2(desdeDocumento.value(QStringLiteral("error")).toString().contains(rechazo),
             QJsonDocument(desdeDocumento).toJson().constData());
    QVERIFY(datoDeError(rnc, QStringLiteral("message")).contains(rechazo));
    QCOMPARE(c.contar(contactos), antes);
    // The company vat must be unchanged, so a refused write leaves no partial value behind.
    QCOMPARE(c.leerUno(empresa, 1, {QStringLiteral("vat")}).value(QStringLiteral("vat")), vatAntes);
}

void PruebaServidorFiscal::activarSinQueElTokenSalga()
{
    // Opened with activar false, so this store starts with e-CF off and the test can go through
    // each configuration step.
    Conexion c = _tienda(_s, QStringLiteral("activar"), false);
    // The lambda asks the server again on every call, so each comparison sees the state left by
    // the calls before it.
    const auto estado = [&c] { return c.llamar(venta, QStringLiteral("estado_ecf_app")).toObject(); };
    QCOMPARE(estado().value(QStringLiteral("activo")), QJsonValue(false));
    // Before any configuration the environment already reads certecf.
    QCOMPARE(estado().value(QStringLiteral("ambiente")), QJsonValue(QStringLiteral("certecf")));

    const QString token = QStringLiteral("tok-9f8e7d6c5b4a-secreto");
    const auto configurar = [&c](const QJsonObject& kwargs) {
        return c.sobre(venta, QStringLiteral("configurar_ecf_app"), {}, kwargs);
    };
    // Sin token no se guarda nada; con token pero sin RNC queda guardado, sin emitir.
    QVERIFY(!datoDeError(configurar({{QStringLiteral("rnc_token"), QStringLiteral("  ")}}),
                         QStringLiteral("message"))
                 .isEmpty());
    // A token without an RNC is accepted and stored, but the reply and the status both stay
    // inactive.
    QJsonObject r =
        configurar({{QStringLiteral("rnc_token"), token}}).value(QStringLiteral("result")).toObject();
    QCOMPARE(r.value(QStringLiteral("activo")), QJsonValue(false));
    QCOMPARE(estado().value(QStringLiteral("activo")), QJsonValue(false));
    // Un RNC que no pasa su dígito verificador no activa nada.
    QVERIFY(datoDeError(configurar({{QStringLiteral("rnc_token"), token},
                                    {QStringLiteral("rnc"), QStringLiteral("131245678")}}),
                        QStringLiteral("message"))
                .contains(QStringLiteral("dígito verificador")));
    // The RNC refused for its check digit left e-CF off.
    QCOMPARE(estado().value(QStringLiteral("activo")), QJsonValue(false));

    // With a valid RNC and a company name, the same call switches e-CF on and stores the chosen
    // environment.
    r = configurar({{QStringLiteral("rnc_token"), token},
                    {QStringLiteral("ambiente"), QStringLiteral("certecf-pruebas")},
                    {QStringLiteral("rnc"), QStringLiteral("1-31-24567-6")},
                    {QStringLiteral("razon_social"), QStringLiteral("Colmado La Esquina SRL")}})
            .value(QStringLiteral("result"))
            .toObject();
    QCOMPARE(r.value(QStringLiteral("activo")), QJsonValue(true));
    const QJsonObject e = estado();
    QCOMPARE(e.value(QStringLiteral("activo")), QJsonValue(true));
    QCOMPARE(e.value(QStringLiteral("ambiente")), QJsonValue(QStringLiteral("certecf-pruebas")));
    // The RNC comes back with its dashes removed: 1-31-24567-6 is read as 131245676.
    QCOMPARE(e.value(QStringLiteral("rnc")), QJsonValue(QStringLiteral("131245676")));
    QCOMPARE(e.value(QStringLiteral("razon_social")), QJsonValue(QStringLiteral("Colmado La Esquina SRL")));
    // Activation also sets the tarin_ecf_activo flag on company record 1, where generic reads can
    // see it.
    QCOMPARE(
        c.leerUno(empresa, 1, {QStringLiteral("tarin_ecf_activo")}).value(QStringLiteral("tarin_ecf_activo")),
        QJsonValue(true));

    // El token no vuelve por ninguna lectura ni se puede filtrar ni escribir por los métodos genéricos.
    QString todo;
    // Collects the serialized replies of the generic reads, both status methods and a fresh
    // configure call. Neither the token value nor the token field's name may appear anywhere in
    // them.
    for (const QJsonObject& sobre : {c.sobre(empresa, QStringLiteral("read"), lista(lista(1))),
                                     c.sobre(empresa, QStringLiteral("search_read"), lista(QJsonArray{})),
                                     c.sobre(empresa, QStringLiteral("fields_get"), {}),
                                     c.sobre(venta, QStringLiteral("estado_ecf_app"), {}),
                                     c.sobre(venta, QStringLiteral("rangos_ecf_app"), {}),
                                     configurar({{QStringLiteral("rnc_token"), token}})})
        todo += QString::fromUtf8(QJsonDocument(sobre).toJson());
    QVERIFY(!todo.contains(token));
    QVERIFY(!todo.contains(QStringLiteral("tarin_ecf_token")));
    // A search that filters on the token field must end in an error, so the field can't be used to
    // test guesses at its value.
    QVERIFY(!datoDeError(c.sobre(empresa, QStringLiteral("search"),
                                 lista(dominio(QStringLiteral("tarin_ecf_token"), token).at(0))),
                         QStringLiteral("message"))
                 .isEmpty());
    // A generic write to the token field must also fail. configurar_ecf_app is the only way in
    // that accepts it.
    QVERIFY(!datoDeError(c.sobre(empresa, QStringLiteral("write"),
                                 lista(lista(1), QJsonObject{{QStringLiteral("tarin_ecf_token"), token}})),
                         QStringLiteral("message"))
                 .isEmpty());
}

// Rows run in order against a single store that rangos keeps in a static. The first row's E33
// 1000–1999 is the range the later overlap rows run into.
void PruebaServidorFiscal::rangos_data()
{
    QTest::addColumn<QJsonArray>("args");
    QTest::addColumn<QString>("vencimiento");
    QTest::addColumn<QString>("rechazo"); // parte del "mensaje"; vacío si se agrega

    // Dates come from the store calendar in ISO form, the only form the server accepts, as the
    // "fecha sin forma" row shows.
    const QString ayer = hoyEnTienda().addDays(-1).toString(Qt::ISODate);
    const QString hoy = hoyEnTienda().toString(Qt::ISODate);
    // En la tienda ya hay un E33 1000–1999 (la primera fila lo agrega).
    QTest::newRow("E33 de 1000 a 1999") << lista(QStringLiteral("E33"), 1000, 1999) << QString() << QString();
    QTest::newRow("tipo que no es de la DGII")
        << lista(QStringLiteral("E35"), 1, 10) << QString() << "no es un tipo";
    QTest::newRow("NCF de papel") << lista(QStringLiteral("B01"), 1, 10) << QString() << "no es un tipo";
    QTest::newRow("desde 0") << lista(QStringLiteral("E33"), 0, 10) << QString() << "empieza en 1";
    QTest::newRow("desde negativo") << lista(QStringLiteral("E33"), -5, 10) << QString() << "empieza en 1";
    QTest::newRow("hasta menor que desde") << lista(QStringLiteral("E33"), 20, 19) << QString() << "menor";
    // 1e11 is sent as a double with twelve digits, beyond the ten digits an e-CF number can hold.
    QTest::newRow("más de diez cifras")
        << lista(QStringLiteral("E33"), 1, 1e11) << QString() << "diez cifras";
    // A text value where a number belongs must be refused before any overlap check.
    QTest::newRow("no numérico") << lista(QStringLiteral("E33"), QStringLiteral("uno"), 10) << QString()
                                 << "números enteros";
    // Overlaps only at its last number, 1000, which is the first number of the existing range.
    // Sharing that single number is already refused.
    QTest::newRow("se solapa por abajo")
        << lista(QStringLiteral("E33"), 500, 1000) << QString() << "se solapa";
    QTest::newRow("se solapa por dentro")
        << lista(QStringLiteral("E33"), 1500, 1600) << QString() << "se solapa";
    QTest::newRow("vencido ayer") << lista(QStringLiteral("E33"), 1, 10) << ayer << "venció";
    QTest::newRow("fecha sin forma") << lista(QStringLiteral("E33"), 1, 10) << QStringLiteral("31/12/2030")
                                     << "AAAA-MM-DD";
    // Overlap is checked per type: the same 1000–1999 under E41 is accepted.
    QTest::newRow("los mismos números de otro tipo")
        << lista(QStringLiteral("E41"), 1000, 1999) << QString() << QString();
    // A lowercase type is accepted and stored in uppercase, which is why the accept branch
    // compares against toUpper.
    QTest::newRow("E44, que el formulario no ofrece")
        << lista(QStringLiteral("e44"), 1, 50) << QString() << QString();
    QTest::newRow("E45") << lista(QStringLiteral("E45"), 1, 50) << QString() << QString();
    // A one-number range due today is still accepted: libres works out to 2000 - 2000 + 1 = 1, and
    // a vencimiento of today does not count as expired.
    QTest::newRow("de un solo número, vence hoy")
        << lista(QStringLiteral("E33"), 2000, 2000) << hoy << QString();
}

void PruebaServidorFiscal::rangos()
{
    QFETCH(QJsonArray, args);
    QFETCH(QString, vencimiento);
    QFETCH(QString, rechazo);
    // A function-local static: the store is created on the first row and kept for the later rows,
    // which depend on ranges added earlier.
    static Conexion c = _tienda(_s, QStringLiteral("rangos"));

    // Used by the refusal branch to show that a refused range adds no record.
    const qint64 antes = c.contar(modeloRangos);
    QJsonObject kwargs;
    if (!vencimiento.isEmpty()) kwargs.insert(QStringLiteral("vencimiento"), vencimiento);
    const QJsonObject r = _agregarRango(c, args, kwargs);
    if (rechazo.isEmpty()) {
        QVERIFY2(r.value(QStringLiteral("ok")) == QJsonValue(true), QJsonDocument(r).toJson().constData());
        // The check assumes the range just added comes last in the list from rangos_ecf_app.
        const QJsonArray lista_ = c.llamar(venta, QStringLiteral("rangos_ecf_app"))
                                      .toObject()
                                      .value(QStringLiteral("rangos"))
                                      .toArray();
        const QJsonObject nuevo = lista_.last().toObject();
        QCOMPARE(nuevo.value(QStringLiteral("ecf_tipo")).toString(), args.at(0).toString().toUpper());
        QCOMPARE(nuevo.value(QStringLiteral("from")), args.at(1));
        QCOMPARE(nuevo.value(QStringLiteral("to")), args.at(2));
        // Free numbers of an unused range equal to - from + 1. For example, 1000–1999 gives 1999 -
        // 1000 + 1 = 1000.
        QCOMPARE(nuevo.value(QStringLiteral("libres")).toInteger(),
                 args.at(2).toInteger() - args.at(1).toInteger() + 1);
        return;
    }
    // A refusal comes back as ok false with a mensaje that must contain the row's fragment.
    QCOMPARE(r.value(QStringLiteral("ok")), QJsonValue(false));
    QVERIFY2(r.value(QStringLiteral("mensaje")).toString().contains(rechazo),
             QJsonDocument(r).toJson().constData());
    QCOMPARE(c.contar(modeloRangos), antes);
}

// Los números salen en orden del rango vigente que se agregó primero; uno vencido se salta.
void PruebaServidorFiscal::numerosDelRangoVigenteMasViejo()
{
    Conexion c = _tienda(_s, QStringLiteral("secuencia"));
    // The expired range is written straight through the model's create. agregar_rango_ecf_app
    // would refuse a past vencimiento, as the "vencido ayer" row in rangos shows.
    QVERIFY(c.llamar(modeloRangos, QStringLiteral("create"),
                     lista(QJsonObject{
                         {QStringLiteral("ecf_tipo"), QStringLiteral("E32")},
                         {QStringLiteral("desde"), 500},
                         {QStringLiteral("hasta"), 599},
                         {QStringLiteral("vencimiento"), hoyEnTienda().addDays(-1).toString(Qt::ISODate)}}))
                .isDouble());
    // 201–202 is added before 1–100, so it is the oldest range still in force even though its
    // numbers are higher.
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E32"), 201, 202)).value(QStringLiteral("ok")),
             QJsonValue(true));
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E32"), 1, 100)).value(QStringLiteral("ok")),
             QJsonValue(true));
    const qint64 pan = crearProducto(c, QStringLiteral("Pan"), 10);
    QStringList numeros;
    // Four E32 sales in a row. The first two use up 201–202, the next two take 1 and 2 from 1–100,
    // and the expired 500–599 is never used.
    for (int i = 0; i < 4; ++i)
        numeros << _vender(c, pan, QStringLiteral("E32")).value(QStringLiteral("encf")).toString();
    // An encf is the type followed by the number padded to ten digits: E32 and 201 give
    // E320000000201.
    QCOMPARE(numeros, (QStringList{QStringLiteral("E320000000201"), QStringLiteral("E320000000202"),
                                   QStringLiteral("E320000000001"), QStringLiteral("E320000000002")}));

    // The RNC in the range listing is the one given at activation, without dashes.
    const QJsonObject r = c.llamar(venta, QStringLiteral("rangos_ecf_app")).toObject();
    QCOMPARE(r.value(QStringLiteral("rnc")), QJsonValue(QStringLiteral("131245676")));
    QStringList resumen;
    // The summary keeps the order in which ranges were created. Total is to - from + 1, and usados
    // counts the numbers already handed out.
    for (const QJsonValue& v : r.value(QStringLiteral("rangos")).toArray()) {
        const QJsonObject o = v.toObject();
        resumen << QStringLiteral("%1 %2-%3 usados %4 libres %5 de %6")
                       .arg(o.value(QStringLiteral("ecf_tipo")).toString())
                       .arg(o.value(QStringLiteral("from")).toInteger())
                       .arg(o.value(QStringLiteral("to")).toInteger())
                       .arg(o.value(QStringLiteral("usados")).toInteger())
                       .arg(o.value(QStringLiteral("libres")).toInteger())
                       .arg(o.value(QStringLiteral("total")).toInteger());
    }
    // El vencido ya no tiene números libres aunque no se usó.
    QCOMPARE(resumen, (QStringList{QStringLiteral("E32 500-599 usados 0 libres 0 de 100"),
                                   QStringLiteral("E32 201-202 usados 2 libres 0 de 2"),
                                   QStringLiteral("E32 1-100 usados 2 libres 98 de 100")}));
}

void PruebaServidorFiscal::proveedorContestaAlConsultar()
{
    // Runs on the shared store, which already holds contacts created by documentos.
    Conexion& c = *_c;
    // E31 and E32 ranges are added here because the shared store had none; a second run on the
    // same store would be refused as overlapping.
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E31"), 1, 50)).value(QStringLiteral("ok")),
             QJsonValue(true));
    const QJsonObject e32 = _agregarRango(c, lista(QStringLiteral("E32"), 1, 50));
    QVERIFY2(e32.value(QStringLiteral("ok")) == QJsonValue(true), QJsonDocument(e32).toJson().constData());
    const qint64 pan = crearProducto(c, QStringLiteral("Pan de agua"), 5);
    // Un comprador cuyo RNC sólo se aceptó por estar en el registro: la DGII lo rechaza.
    const qint64 ferreteria =
        c.llamar(contactos, QStringLiteral("create"),
                 lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("Ferretería Báez")},
                                   {QStringLiteral("vat"), rncViejo}}))
            .toInteger();

    // Three sales: a consumer E32 with no customer, an E31 to the buyer known only through the
    // registry, and a sale with no e-CF type.
    const QJsonObject consumo = _vender(c, pan, QStringLiteral("E32"));
    const QJsonObject fiscal = _vender(c, pan, QStringLiteral("E31"), ferreteria);
    const QJsonObject sinEcf = _vender(c, pan, QString());
    // Both e-CF sales report PROCESANDO in the sale reply and in the listing. The provider has not
    // answered because nobody has asked yet.
    for (const QJsonObject& v : {consumo, fiscal}) {
        QCOMPARE(v.value(QStringLiteral("estado_dgii")), QJsonValue(QStringLiteral("PROCESANDO")));
        QCOMPARE(_fila(c, v.value(QStringLiteral("id")).toInteger()).value(QStringLiteral("estado")),
                 QJsonValue(QStringLiteral("PROCESANDO")));
    }
    // A sale without e-CF gets no row in the monthly listing.
    QVERIFY(_fila(c, sinEcf.value(QStringLiteral("id")).toInteger()).isEmpty());

    // Each call to comprobante_estado_app asks the simulated provider. The monthly summary below
    // shows that the answer is stored on the document.
    const auto consultar = [&c](const QJsonValue& id) {
        return c.llamar(venta, QStringLiteral("comprobante_estado_app"), lista(id)).toObject();
    };
    QCOMPARE(consultar(consumo.value(QStringLiteral("id"))).value(QStringLiteral("estado")),
             QJsonValue(QStringLiteral("ACEPTADA")));
    const QJsonObject rechazada = consultar(fiscal.value(QStringLiteral("id")));
    QCOMPARE(rechazada.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("RECHAZADA")));
    // The rejection reason names the buyer's RNC, the one accepted only through the registry.
    QVERIFY(rechazada.value(QStringLiteral("motivo")).toString().contains(rncViejo));
    // A status query on a sale with no e-CF returns an object with an error key.
    QVERIFY(consultar(sinEcf.value(QStringLiteral("id"))).contains(QStringLiteral("error")));

    // After the two queries the summary counts one accepted, one rejected and none still
    // processing.
    const QJsonObject mes =
        c.llamar(venta, QStringLiteral("contab_comprobantes_app"), lista(mesDeHoy())).toObject();
    const QJsonObject resumen = mes.value(QStringLiteral("resumen")).toObject();
    QCOMPARE(resumen.value(QStringLiteral("aceptadas")).toInt(), 1);
    QCOMPARE(resumen.value(QStringLiteral("rechazadas")).toInt(), 1);
    QCOMPARE(resumen.value(QStringLiteral("procesando")).toInt(), 0);
    const QJsonObject fila = _fila(c, fiscal.value(QStringLiteral("id")).toInteger());
    QCOMPARE(fila.value(QStringLiteral("encf")), fiscal.value(QStringLiteral("encf")));
    QCOMPARE(fila.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("RECHAZADA")));
    QCOMPARE(fila.value(QStringLiteral("motivo")), rechazada.value(QStringLiteral("motivo")));
    QCOMPARE(fila.value(QStringLiteral("cliente")), QJsonValue(QStringLiteral("Ferretería Báez")));
    QCOMPARE(fila.value(QStringLiteral("es_nota_credito")), QJsonValue(false));
    // One unit of a product priced at 5 gives a monto of 5.0.
    QCOMPARE(fila.value(QStringLiteral("monto")).toDouble(), 5.0);
    // Compared with startsWith because the value may carry a time after the ISO date.
    QVERIFY(fila.value(QStringLiteral("fecha")).toString().startsWith(hoyEnTienda().toString(Qt::ISODate)));

    // Otro mes no trae nada; un mes sin forma es un error.
    const QJsonObject otro = c.llamar(venta, QStringLiteral("contab_comprobantes_app"),
                                      lista(hoyEnTienda().addMonths(-1).toString(QStringLiteral("yyyy-MM"))))
                                 .toObject();
    // The previous month has no rows, and its counters are zero.
    QVERIFY(otro.value(QStringLiteral("filas")).toArray().isEmpty());
    QCOMPARE(otro.value(QStringLiteral("resumen")).toObject().value(QStringLiteral("aceptadas")).toInt(), 0);
    // A month number out of range in the key is refused with a ValidationError.
    QCOMPARE(datoDeError(
                 c.sobre(venta, QStringLiteral("contab_comprobantes_app"), lista(QStringLiteral("2025-13"))),
                 QStringLiteral("name")),
             QStringLiteral("odoo.exceptions.ValidationError"));
}

void PruebaServidorFiscal::proveedorContestaTrasLaDemora()
{
    // A separate server, because demoraEcf must be set before iniciar and would otherwise slow the
    // shared one.
    ServidorTienda s;
    s.demoraEcf(1);
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    Conexion c = _tienda(s, QStringLiteral("demora"));
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E32"), 1, 10)).value(QStringLiteral("ok")),
             QJsonValue(true));
    const QJsonObject v = _vender(c, crearProducto(c, QStringLiteral("Café"), 100), QStringLiteral("E32"));
    // Right after the sale, the document is still PROCESANDO.
    QCOMPARE(v.value(QStringLiteral("estado_dgii")), QJsonValue(QStringLiteral("PROCESANDO")));
    const qint64 id = v.value(QStringLiteral("id")).toInteger();
    // Polls the listing for up to 20000 ms without ever calling comprobante_estado_app, so
    // acceptance has to come from the provider on its own once the delay has passed.
    QTRY_COMPARE_WITH_TIMEOUT(_fila(c, id).value(QStringLiteral("estado")),
                              QJsonValue(QStringLiteral("ACEPTADA")), 20000);
}

void PruebaServidorFiscal::devolucionEmiteNotaDeCredito()
{
    // New store with e-CF active but no E34 range, the type used for credit notes.
    Conexion c = _tienda(_s, QStringLiteral("notas"));
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E32"), 1, 10)).value(QStringLiteral("ok")),
             QJsonValue(true));
    const qint64 leche = crearProducto(c, QStringLiteral("Leche"), 75);
    // Returns one unit of Leche, paid back in cash, against the sale named in v.
    const auto devolver = [&c, leche](const QJsonObject& v) {
        return c
            .llamar(
                venta, QStringLiteral("crear_devolucion_app"),
                lista(v.value(QStringLiteral("name")),
                      lista(QJsonObject{{QStringLiteral("product_id"), leche}, {QStringLiteral("qty"), 1}}),
                      QStringLiteral("efectivo")))
            .toObject();
    };

    // Sin rango E34 la devolución se hace igual y su nota queda pendiente en la lista, con el porqué.
    const QJsonObject primeraVenta = _vender(c, leche, QStringLiteral("E32"));
    // Without an E34 range the return is still recorded. It gets an id but no encf, and it is left
    // PENDIENTE.
    const QJsonObject sinRango = devolver(primeraVenta);
    QVERIFY(sinRango.value(QStringLiteral("id")).isDouble());
    QVERIFY(!sinRango.contains(QStringLiteral("encf")));
    QCOMPARE(sinRango.value(QStringLiteral("estado_dgii")), QJsonValue(QStringLiteral("PENDIENTE")));
    // The pending reason names E34, the range that is missing.
    QVERIFY2(sinRango.value(QStringLiteral("ecf_mensaje")).toString().contains(QStringLiteral("E34")),
             QJsonDocument(sinRango).toJson().constData());
    const qint64 pendiente = sinRango.value(QStringLiteral("id")).toInteger();
    QJsonObject fila = _fila(c, pendiente);
    QCOMPARE(fila.value(QStringLiteral("es_nota_credito")), QJsonValue(true));
    QCOMPARE(fila.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("PENDIENTE")));
    // The listing shows the note as a credit note, with the same reason given as its motivo.
    QCOMPARE(fila.value(QStringLiteral("motivo")), sinRango.value(QStringLiteral("ecf_mensaje")));
    // A status query on a note that has no number yet returns an error key.
    QVERIFY(c.llamar(venta, QStringLiteral("comprobante_estado_app"), lista(pendiente))
                .toObject()
                .contains(QStringLiteral("error")));

    // Al agregar el rango sale primero la pendiente; la nota de la siguiente devolución lleva el número que
    // sigue.
    QCOMPARE(_agregarRango(c, lista(QStringLiteral("E34"), 1, 10)).value(QStringLiteral("ok")),
             QJsonValue(true));
    // Adding the E34 range issues the pending note right away. It gets number 1, goes to
    // PROCESANDO, loses its motivo and points to the encf of the sale it returns.
    fila = _fila(c, pendiente);
    QCOMPARE(fila.value(QStringLiteral("encf")), QJsonValue(QStringLiteral("E340000000001")));
    QCOMPARE(fila.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("PROCESANDO")));
    QCOMPARE(fila.value(QStringLiteral("ecf_modificado")), primeraVenta.value(QStringLiteral("encf")));
    QVERIFY(!fila.contains(QStringLiteral("motivo")));

    const QJsonObject vendida = _vender(c, leche, QStringLiteral("E32"));
    const QJsonObject nota = devolver(vendida);
    // The next return's note takes the following number, 2, and it is issued as soon as the return
    // is made.
    QCOMPARE(nota.value(QStringLiteral("encf")), QJsonValue(QStringLiteral("E340000000002")));
    QCOMPARE(nota.value(QStringLiteral("ecf_modificado")), vendida.value(QStringLiteral("encf")));
    QCOMPARE(nota.value(QStringLiteral("estado_dgii")), QJsonValue(QStringLiteral("PROCESANDO")));
    QCOMPARE(nota.value(QStringLiteral("ecf_titulo")),
             QJsonValue(QStringLiteral("Nota de Crédito Electrónica")));

    fila = _fila(c, nota.value(QStringLiteral("id")).toInteger());
    QCOMPARE(fila.value(QStringLiteral("es_nota_credito")), QJsonValue(true));
    QCOMPARE(fila.value(QStringLiteral("ecf_modificado")), vendida.value(QStringLiteral("encf")));
    // One unit of Leche at 75 gives a monto of 75.0 for the note.
    QCOMPARE(fila.value(QStringLiteral("monto")).toDouble(), 75.0);
    const QJsonObject resumen = c.llamar(venta, QStringLiteral("contab_comprobantes_app"), lista(mesDeHoy()))
                                    .toObject()
                                    .value(QStringLiteral("resumen"))
                                    .toObject();
    // Both notes are counted, and none is pending any more, since the earlier one was issued when
    // the range arrived.
    QCOMPARE(resumen.value(QStringLiteral("notas_credito")).toInt(), 2);
    QCOMPARE(resumen.value(QStringLiteral("pendientes")).toInt(), 0);

    // Una venta sin e-CF se devuelve sin nota y sin aviso.
    const QJsonObject simple = devolver(_vender(c, leche, QString()));
    // A sale made with an empty type is returned without a note: no encf and no ecf_mensaje.
    QVERIFY(simple.value(QStringLiteral("id")).isDouble());
    QVERIFY(!simple.contains(QStringLiteral("encf")));
    QVERIFY(!simple.contains(QStringLiteral("ecf_mensaje")));
}

// La pantalla de la empresa: escribe los datos, lee el contacto propio y le pone el nombre nuevo; el RNC va
// aparte y su rechazo no deshace lo demás.
void PruebaServidorFiscal::empresaYSuContacto()
{
    // Opened with activar false; this test only checks company data, not e-CF.
    Conexion c = _tienda(_s, QStringLiteral("empresa"), false);
    // Fields read back from company record 1 at the end to check the stored values.
    const QStringList campos{
        QStringLiteral("name"),   QStringLiteral("phone"),   QStringLiteral("email"),
        QStringLiteral("street"), QStringLiteral("street2"), QStringLiteral("city"),
        QStringLiteral("vat"),    QStringLiteral("logo"),    QStringLiteral("partner_id")};
    const auto escribir = [&c](const QJsonObject& valores) {
        return c.sobre(empresa, QStringLiteral("write"), lista(lista(1), valores));
    };
    // partner_id reads as a pair whose first element is the contact id; the lambda follows it to
    // that contact's name.
    const auto nombreDelContacto = [&c] {
        const QJsonArray par = c.leerUno(empresa, 1, {QStringLiteral("partner_id")})
                                   .value(QStringLiteral("partner_id"))
                                   .toArray();
        return c.leerUno(contactos, par.at(0).toInteger(), {QStringLiteral("name")})
            .value(QStringLiteral("name"));
    };

    // false clears a field in write. Writing the company name also renames the company's own
    // contact, as the next check shows.
    QVERIFY(escribir({{QStringLiteral("name"), QStringLiteral("Colmado Don Pepe")},
                      {QStringLiteral("phone"), QStringLiteral("809-555-0100")},
                      {QStringLiteral("email"), QStringLiteral("pepe@example.com")},
                      {QStringLiteral("street"), QStringLiteral("Calle 5, Los Mina")},
                      {QStringLiteral("street2"), false},
                      {QStringLiteral("city"), false}})
                .contains(QStringLiteral("result")));
    QCOMPARE(nombreDelContacto(), QJsonValue(QStringLiteral("Colmado Don Pepe")));
    // Contact id kept so the test can later show that renaming reuses the same contact rather than
    // linking a new one.
    const qint64 contacto = c.leerUno(empresa, 1, {QStringLiteral("partner_id")})
                                .value(QStringLiteral("partner_id"))
                                .toArray()
                                .at(0)
                                .toInteger();

    // Un nombre nuevo y un teléfono vacío; el RNC rechazado va en su propia escritura.
    QVERIFY(escribir({{QStringLiteral("name"), QStringLiteral("Colmado Don Pepe II")},
                      {QStringLiteral("phone"), false}})
                .contains(QStringLiteral("result")));
    // The vat with a bad check digit is refused in a write of its own. The name and phone written
    // just before must stay in place.
    QVERIFY(!datoDeError(escribir({{QStringLiteral("vat"), QStringLiteral("131245678")}}),
                         QStringLiteral("message"))
                 .isEmpty());
    const QJsonObject leida = c.leerUno(empresa, 1, campos);
    QCOMPARE(leida.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Colmado Don Pepe II")));
    QCOMPARE(leida.value(QStringLiteral("phone")), QJsonValue(false));
    QCOMPARE(leida.value(QStringLiteral("email")), QJsonValue(QStringLiteral("pepe@example.com")));
    QCOMPARE(leida.value(QStringLiteral("street")), QJsonValue(QStringLiteral("Calle 5, Los Mina")));
    QCOMPARE(leida.value(QStringLiteral("street2")), QJsonValue(false));
    // vat reads false: nothing was stored by the refused write, and this store never had a vat
    // before.
    QCOMPARE(leida.value(QStringLiteral("vat")), QJsonValue(false));
    QCOMPARE(leida.value(QStringLiteral("partner_id")).toArray().at(0).toInteger(), contacto);
    QCOMPARE(nombreDelContacto(), QJsonValue(QStringLiteral("Colmado Don Pepe II")));
    // A valid dashed RNC is accepted afterwards in a write of its own.
    QVERIFY(escribir({{QStringLiteral("vat"), QStringLiteral("1-31-24567-6")}})
                .contains(QStringLiteral("result")));

    // El logo: una imagen se guarda tal cual; lo que no es una imagen no se guarda.
    QImage imagen(8, 8, QImage::Format_RGB32);
    // An 8x8 image saved as PNG into memory and sent as base64 text, the form a logo is written
    // in.
    imagen.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    const QString logo = QString::fromLatin1(png.toBase64());
    QVERIFY(escribir({{QStringLiteral("logo"), logo}}).contains(QStringLiteral("result")));
    // A base64 value that the server refuses as a logo; the write must return an error.
    QVERIFY(!datoDeError(escribir({{QStringLiteral("logo"), QStringLiteral("bm8gZXMgdW5hIGltYWdlbg==")}}),
                         QStringLiteral("message"))
                 .isEmpty());
    // The stored logo is exactly the base64 string sent earlier, so the refused write did not
    // replace it.
    QCOMPARE(c.leerUno(empresa, 1, {QStringLiteral("logo")}).value(QStringLiteral("logo")), QJsonValue(logo));
}

// Una base de antes del proveedor simulado guardaba "Aceptado": al abrirla pasa a "ACEPTADA".
void PruebaServidorFiscal::migracionDeEstadosViejos()
{
    // Its own server, because the test stops it and starts it again on the same data folder.
    ServidorTienda s;
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    qint64 id = 0;
    {
        // The Conexion is scoped to this block so it is gone before the server stops.
        Conexion c = _tienda(s, QStringLiteral("vieja"));
        QCOMPARE(_agregarRango(c, lista(QStringLiteral("E32"), 1, 10)).value(QStringLiteral("ok")),
                 QJsonValue(true));
        id = _vender(c, crearProducto(c, QStringLiteral("Arroz"), 30), QStringLiteral("E32"))
                 .value(QStringLiteral("id"))
                 .toInteger();
    }
    // Stopped before the store's sqlite file is opened directly.
    s.detener();
    {
        // A named connection, opened inside an inner block. The QSqlDatabase object must be
        // destroyed before removeDatabase is called after the block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vieja"));
        db.setDatabaseName(QDir(s.carpetaDatos()).filePath(QStringLiteral("tiendas/tienda_vieja.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Puts the old state text into every order of this store, as an older database held it.
        QVERIFY(q.exec(QStringLiteral("UPDATE pos_order SET estado_dgii = 'Aceptado'")));
        // Deletes the record of the migration step so the next start runs it again. Exactly one
        // deleted row shows the step had been recorded.
        QVERIFY(q.exec(
            QStringLiteral("DELETE FROM tarin_migracion WHERE paso = 'datos estados del proveedor e-CF'")));
        QCOMPARE(q.numRowsAffected(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vieja"));
    // Restarting opens the store again and converts the old state.
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    // A new Conexion, since the earlier session belonged to the server before the restart.
    Conexion c(&_red, s.base());
    QVERIFY(c.entrar(QStringLiteral("tienda_vieja"), clave));
    // The order written before the restart now reads ACEPTADA.
    QCOMPARE(c.leerUno(venta, id, {QStringLiteral("estado_dgii")}).value(QStringLiteral("estado_dgii")),
             QJsonValue(QStringLiteral("ACEPTADA")));
}

// Qt Test entry point without a GUI application. The moc include supplies the meta-object code for
// a Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(PruebaServidorFiscal)
#include "prueba_servidor_fiscal.moc"
