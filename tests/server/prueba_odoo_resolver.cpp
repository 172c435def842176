/*
 * Checks how a shop name typed by the user becomes a server address and database name.
 * Odoo::limpiarSlug normalizes the text; Odoo::_resolver turns it into a (URL, base) pair, with
 * alias handling for "demo" and the own shop, and urlDe/baseDe give the derived parts separately.
 * init builds a new EntornoPrueba for each test, and the tests rely on it, so settings written
 * with ajustes().fijar only last for that test. The TARIN_SERVIDOR and TARIN_SERVICIO environment
 * variables are cleared before each test and set only through the scoped Variable helper. Expected
 * failures are compared by the message of the OdooError that errorDe catches.
 */
#include "core/server/odoo.h"
#include "core/server/servicio.h"
#include "tests/support/entorno_prueba.h"

#include <QtTest>

namespace {

const QString kVacio =
    QStringLiteral("Escribe el nombre corto de tu tienda. Lo encuentras en tu correo de acceso.");
// Expected when the cleaned name still has a character the resolver refuses: an inner space, a
// leading hyphen, an underscore, punctuation, a foreign domain's dots, or a letter like ß that
// limpiarSlug leaves as it is.
const QString kSimbolos =
    QStringLiteral("El nombre corto de tu tienda va sin espacios ni símbolos — por ejemplo "
                   "\"bodeguita\", no \"Internet Bodeguita\". Está en tu correo de acceso.");
// Expected when the name itself is acceptable but the address built from it cannot be used, as in
// direccionQueNoSeEntiende.
const QString kRevisa = QStringLiteral("Revisa el nombre corto de tu tienda. Está en tu correo de acceso.");
const QString kSoloLocal = QStringLiteral(
    "TARIN_SERVIDOR debe usar https:// (http:// solo se permite en este equipo: 127.0.0.1 o localhost).");

// Texto del OdooError que lanza f, o "" si no lanza.
template <typename F> QString errorDe(F f)
{
    // Only OdooError is turned into text; any other exception propagates out of errorDe and fails
    // the test.
    try {
        f();
    } catch (const OdooError& e) {
        return e.mensaje();
    }
    // An empty string means f returned normally, so a row that expects a message fails with an
    // empty actual value when nothing is thrown.
    return {};
}

// Fija una variable de entorno mientras vive.
class Variable
{
public:
    // A null QByteArray, as in QByteArray(), unsets the variable; QByteArray("") is empty but not
    // null and would set it to an empty value.
    Variable(const char* nombre, const QByteArray& valor) : _nombre(nombre)
    {
        if (valor.isNull())
            qunsetenv(_nombre);
        else
            qputenv(_nombre, valor);
    }
    // Always unsets on destruction, whatever value the variable had before the object was built.
    ~Variable() { qunsetenv(_nombre); }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller passes a string
    // literal.
    const char* _nombre;
};

} // namespace

// Tests for limpiarSlug, _resolver, urlDe, baseDe and Servicio::baseWeb, each against fresh
// settings and a clean environment.
class PruebaResolver : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;

private Q_SLOTS:
    void init()
    {
        // Cleared before every test so a value inherited from the process environment cannot
        // change how names resolve.
        qunsetenv("TARIN_SERVIDOR");
        qunsetenv("TARIN_SERVICIO");
        _entorno = std::make_unique<EntornoPrueba>();
    }
    void cleanup() { _entorno.reset(); }

    // Rows are (raw text, cleaned slug): trim, lowercase, drop one leading scheme and slashes, cut
    // at the first ".tarin.do", fold Spanish accents; anything else stays for _resolver to accept
    // or reject.
    void limpiarSlug_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpio");
        QTest::newRow("blancos alrededor") << "  mitienda \t"
                                           << "mitienda";
        QTest::newRow("mayúsculas") << "MiTienda"
                                    << "mitienda";
        QTest::newRow("dirección pegada con ruta") << " HTTPS://Mi-Tienda.tarin.do/web/login "
                                                   << "mi-tienda";
        QTest::newRow("http") << "http://bodeguita.tarin.do"
                              << "bodeguita";
        QTest::newRow("dominio en mayúsculas") << "Colmado.TARIN.DO"
                                               << "colmado";
        // Only the first ".tarin.do" counts and everything after it goes, so the rest of the host
        // and the path vanish together.
        QTest::newRow("solo el primer dominio cuenta") << "x.tarin.do.tarin.do/y"
                                                       << "x";
        // A foreign domain passes through cleaning untouched; resolverFalla then rejects it with
        // kSimbolos.
        QTest::newRow("otro dominio se queda") << "mi-tienda.otro.com"
                                               << "mi-tienda.otro.com";
        // Without the leading dot the text is not treated as the service domain and is left whole.
        QTest::newRow("el dominio sin punto delante no se quita") << "tarin.do"
                                                                  << "tarin.do";
        QTest::newRow("barras alrededor") << "//bodeguita///"
                                          << "bodeguita";
        QTest::newRow("esquema y barras") << "https:///bodeguita/"
                                          << "bodeguita";
        QTest::newRow("esquema solo una vez") << "https://http://x"
                                              << "http://x";
        QTest::newRow("esquema que no está al principio") << "a https://b"
                                                          << "a https://b";
        QTest::newRow("blancos tras el esquema") << "https://  tienda  "
                                                 << "tienda";
        // Cleaning can yield an empty slug; _resolver reports that case with kVacio.
        QTest::newRow("solo el esquema") << "https://"
                                         << "";
        QTest::newRow("Panadería") << "Panadería"
                                   << "panaderia";
        QTest::newRow("Ñoño") << "Ñoño"
                              << "nono";
        QTest::newRow("todas las vocales con marca") << "ÁÀÄÂÃ ÉÈËÊ ÍÌÏÎ ÓÒÖÔÕ ÚÙÛÜ Ç"
                                                     << "aaaaa eeee iiii ooooo uuuu c";
        // Letters with no plain equivalent are kept, only lowercased; "straße" later fails in
        // _resolver.
        QTest::newRow("otras letras se quedan") << "Straße-ø"
                                                << "straße-ø";
        // Inner spaces are not removed here; _resolver rejects "mi tienda" with kSimbolos.
        QTest::newRow("espacios dentro se quedan") << "Mi Tienda"
                                                   << "mi tienda";
    }
    void limpiarSlug()
    {
        QFETCH(QString, texto);
        QFETCH(QString, limpio);
        QCOMPARE(Odoo::limpiarSlug(texto), limpio);
    }

    // The service domain setting replaces tarin.do both when stripping pasted addresses and when
    // building them; " Ejemplo.COM " is trimmed and lowercased before use.
    void dominioDelServicioEsUnAjuste()
    {
        _entorno->ajustes().fijar(Servicio::kClaveDominio, QStringLiteral(" Ejemplo.COM "));
        QCOMPARE(Odoo::limpiarSlug(QStringLiteral("https://mi.ejemplo.com/web")), QStringLiteral("mi"));
        // Once the domain changes, ".tarin.do" is no longer stripped and the text stays whole.
        QCOMPARE(Odoo::limpiarSlug(QStringLiteral("mi.tarin.do")), QStringLiteral("mi.tarin.do"));
        QCOMPARE(Odoo::urlDe(QStringLiteral("Mi")), QStringLiteral("https://mi.ejemplo.com"));
        // The "demo" alias still maps to demo-tienda, now under the configured domain.
        QCOMPARE(Odoo::_resolver(QStringLiteral("demo")).first,
                 QStringLiteral("https://demo-tienda.ejemplo.com"));
    }

    void resolver_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("base");
        QTest::newRow("derivado") << "Bodeguita"
                                  << "https://bodeguita.tarin.do"
                                  << "tienda_bodeguita";
        QTest::newRow("dirección pegada") << "https://mi-tienda.tarin.do/web/login"
                                          << "https://mi-tienda.tarin.do"
                                          << "tienda_mi-tienda";
        QTest::newRow("con acento") << "Panadería"
                                    << "https://panaderia.tarin.do"
                                    << "tienda_panaderia";
        QTest::newRow("dígitos") << "24horas"
                                 << "https://24horas.tarin.do"
                                 << "tienda_24horas";
        // "demo" is an alias: both the address and the database use demo-tienda, not demo.
        QTest::newRow("demo") << "demo"
                              << "https://demo-tienda.tarin.do"
                              << "tienda_demo-tienda";
        QTest::newRow("demo-tienda") << " Demo-Tienda "
                                     << "https://demo-tienda.tarin.do"
                                     << "tienda_demo-tienda";
        QTest::newRow("tienda propia") << "ferreteria"
                                       << "https://ferreteria.tarin.do"
                                       << "tienda_ferreteria";
        QTest::newRow("tienda propia con acento") << "Ferretería"
                                                  << "https://ferreteria.tarin.do"
                                                  << "tienda_ferreteria";
        // "tarin" is an alias for the own shop, so it resolves to the ferreteria address and
        // database.
        QTest::newRow("tarin") << "tarin"
                               << "https://ferreteria.tarin.do"
                               << "tienda_ferreteria";
    }
    void resolver()
    {
        QFETCH(QString, texto);
        QFETCH(QString, servidor);
        QFETCH(QString, base);
        const auto [s, b] = Odoo::_resolver(texto);
        QCOMPARE(s, servidor);
        QCOMPARE(b, base);
        // Fuera de la tabla de alias, dirección y base son las derivadas.
        if (!base.contains(QStringLiteral("demo")) && !base.contains(QStringLiteral("ferreteria"))) {
            QCOMPARE(Odoo::urlDe(texto), servidor);
            QCOMPARE(Odoo::baseDe(texto), base);
        }
    }

    void resolverFalla_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("vacío") << "" << kVacio;
        QTest::newRow("solo blancos") << "   " << kVacio;
        QTest::newRow("solo esquema y barras") << "https:///" << kVacio;
        QTest::newRow("con espacio") << "mi tienda" << kSimbolos;
        // A hyphen is allowed inside the slug ("mi-tienda" resolves) but not as its first
        // character.
        QTest::newRow("empieza con guion") << "-tienda" << kSimbolos;
        QTest::newRow("guion bajo") << "mi_tienda" << kSimbolos;
        QTest::newRow("símbolo") << "tienda!" << kSimbolos;
        QTest::newRow("otro dominio") << "tienda.otro.com" << kSimbolos;
        QTest::newRow("letra sin equivalencia") << "straße" << kSimbolos;
    }
    void resolverFalla()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensaje);
        // The lambda captures texto by reference; errorDe returns "" if _resolver succeeds, which
        // then fails the comparison.
        QCOMPARE(errorDe([&] { Odoo::_resolver(texto); }), mensaje);
    }

    // Un dominio de servicio mal escrito deja una dirección que no se puede usar.
    void direccionQueNoSeEntiende()
    {
        // "bodeguita" is a valid slug here, so the failure comes from the address built with the
        // spaced domain, and the message is kRevisa rather than kSimbolos.
        _entorno->ajustes().fijar(Servicio::kClaveDominio, QStringLiteral("mal dominio"));
        QCOMPARE(errorDe([] { Odoo::_resolver(QStringLiteral("bodeguita")); }), kRevisa);
    }

    // The own-shop host and base settings replace both parts of the pair, for "ferreteria" and for
    // its alias "tarin".
    void tiendaPropiaEsUnAjuste()
    {
        _entorno->ajustes().fijar(Servicio::kClavePropiaHost, QStringLiteral("tienda.ejemplo.com"));
        _entorno->ajustes().fijar(Servicio::kClavePropiaBase, QStringLiteral("propia"));
        QCOMPARE(Odoo::_resolver(QStringLiteral("ferreteria")),
                 std::pair(QStringLiteral("https://tienda.ejemplo.com"), QStringLiteral("propia")));
        QCOMPARE(Odoo::_resolver(QStringLiteral("tarin")),
                 std::pair(QStringLiteral("https://tienda.ejemplo.com"), QStringLiteral("propia")));
    }

    void servidorFijo_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("servidor"); // vacío: se rechaza con `mensaje`
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("127.0.0.1") << QByteArray("http://127.0.0.1:8069") << "http://127.0.0.1:8069"
                                   << "";
        // A trailing slash is removed from the fixed address.
        QTest::newRow("barra final") << QByteArray("http://127.0.0.1:8069/") << "http://127.0.0.1:8069"
                                     << "";
        // The host is lowercased: LOCALHOST is accepted and returned as localhost.
        QTest::newRow("localhost") << QByteArray("http://LOCALHOST:8069") << "http://localhost:8069"
                                   << "";
        // Any 127.x.x.x address counts as loopback, not only 127.0.0.1.
        QTest::newRow("resto de 127/8") << QByteArray("http://127.3.2.1") << "http://127.3.2.1"
                                        << "";
        QTest::newRow("::1") << QByteArray("http://[::1]:8069") << "http://[::1]:8069"
                             << "";
        QTest::newRow("https a cualquier host")
            << QByteArray("https://pruebas.ejemplo.com") << "https://pruebas.ejemplo.com"
            << "";
        QTest::newRow("http a la red local") << QByteArray("http://192.168.1.10:8069") << "" << kSoloLocal;
        QTest::newRow("http a un nombre") << QByteArray("http://ejemplo.com") << "" << kSoloLocal;
        // Names that merely begin with a loopback address or with "localhost" are ordinary hosts,
        // so plain http is refused for them.
        QTest::newRow("nombre que empieza como bucle local")
            << QByteArray("http://127.0.0.1.ejemplo.com") << "" << kSoloLocal;
        QTest::newRow("localhost como subdominio")
            << QByteArray("http://localhost.ejemplo.com") << "" << kSoloLocal;
        // A scheme other than http or https, or none at all, gives a different message that quotes
        // the raw value.
        QTest::newRow("otro esquema") << QByteArray("ftp://127.0.0.1") << ""
                                      << "TARIN_SERVIDOR no es una dirección válida: «ftp://127.0.0.1».";
        QTest::newRow("sin esquema") << QByteArray("127.0.0.1:8069") << ""
                                     << "TARIN_SERVIDOR no es una dirección válida: «127.0.0.1:8069».";
    }
    void servidorFijo()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, servidor);
        QFETCH(QString, mensaje);
        // Set for the whole loop; the destructor unsets it when the test ends.
        Variable v("TARIN_SERVIDOR", variable);
        // Both a derived name and an alias are resolved, to show that the fixed address applies to
        // each.
        for (const QString& tienda : {QStringLiteral("bodeguita"), QStringLiteral("demo")}) {
            if (servidor.isEmpty()) {
                QCOMPARE(errorDe([&] { Odoo::_resolver(tienda); }), mensaje);
                continue;
            }
            // La dirección cambia; la base sigue saliendo del nombre corto o del alias.
            const auto [s, b] = Odoo::_resolver(tienda);
            QCOMPARE(s, servidor);
            // Only the address changes: the database still comes from the slug, or from the alias
            // for "demo".
            QCOMPARE(b, tienda == u"demo" ? QStringLiteral("tienda_demo-tienda")
                                          : QStringLiteral("tienda_bodeguita"));
        }
    }

    void servicioWeb()
    {
        QCOMPARE(Servicio::baseWeb(), QStringLiteral("https://tarin.do"));
        _entorno->ajustes().fijar(Servicio::kClaveWeb, QStringLiteral("https://web.ejemplo.com/"));
        QCOMPARE(Servicio::baseWeb(), QStringLiteral("https://web.ejemplo.com"));
        {
            // Each block's Variable unsets TARIN_SERVICIO at the closing brace, so the next check
            // sees the setting again.
            Variable v("TARIN_SERVICIO", "http://127.0.0.1:8070");
            QCOMPARE(Servicio::baseWeb(), QStringLiteral("http://127.0.0.1:8070"));
        }
        {
            Variable v("TARIN_SERVICIO", "http://10.0.0.5:8070");
            QCOMPARE(
                errorDe([] { Servicio::baseWeb(); }),
                QStringLiteral("TARIN_SERVICIO debe usar https:// (http:// solo se permite en este equipo: "
                               "127.0.0.1 o localhost)."));
        }
        // El ajuste sigue la misma regla: la solicitud de tienda lleva datos personales.
        _entorno->ajustes().fijar(Servicio::kClaveWeb, QStringLiteral("http://web.ejemplo.com"));
        // Only part of the message is checked, because the setting's message need not name
        // TARIN_SERVICIO.
        QVERIFY(errorDe([] { Servicio::baseWeb(); }).contains(QStringLiteral("debe usar https://")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(PruebaResolver)
#include "prueba_odoo_resolver.moc"
