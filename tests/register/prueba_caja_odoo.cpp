// Métodos de cajeros y cajas de la sesión contra el servidor falso (HTTP real en 127.0.0.1).

#include "core/register/arqueo.h"
#include "core/register/cajero.h"
#include "core/register/estado_caja.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QJsonDocument>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
// Registers Respuesta with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// Model that most app methods in these tests are called on; PIN reads go to hr.employee instead.
const QString kPedido = QStringLiteral("pos.order");

// Wraps the literal in brackets and takes the first element, so scalars, null, objects and arrays
// all come out as a QJsonValue.
QJsonValue valor(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
// Parses an expected argument list for comparison with what the fake server recorded.
QJsonArray arreglo(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

// Each slot runs against a fresh fake server and a fresh Odoo session. Tests script replies per
// model and method, then check both the decoded result and the recorded arguments.
class PruebaCajaOdoo : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    // Scripted through responder, programar and fallar, and queried through llamadas for the calls
    // it received.
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;

    // Returns the arguments of the latest call to that model and method, or an empty array when no
    // call was recorded.
    QJsonArray argsDe(const QString& modelo, const QString& metodo) const
    {
        const auto ll = _falso->llamadas(modelo, metodo);
        return ll.isEmpty() ? QJsonArray{} : ll.last().args();
    }

private Q_SLOTS:
    // init runs before every slot, so each test starts with new objects and no replies left from
    // an earlier test.
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        // The password passed here is the text verificarClaveAdmin compares against below.
        _odoo =
            Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2, QStringLiteral("session_id=x"),
                        QStringLiteral("admin"), QStringLiteral("Clave Secreta"));
    }
    // Tears down in reverse order of creation: session, then server, then environment.
    void cleanup()
    {
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // ---- Cajeros para entrar ----

    void cajerosLogin()
    {
        // The reply mixes a number and a null among the records; only the two objects become
        // cashiers.
        _falso->responder(kPedido, QStringLiteral("cajeros_login_app"),
                          valor(R"([{"id": 1, "nombre": "Ana", "es_admin": true, "barcode": "77"}, 5, null,
                                    {"id": 2, "nombre": "Luis", "es_contable": true, "pin": "1234"}])"));
        auto d = arrancar(_odoo->cajerosLogin());
        ESPERAR(d);
        const QList<Cajero> l = *d->valor;
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.at(0).nombre, QStringLiteral("Ana"));
        QVERIFY(l.at(0).esAdmin);
        QVERIFY(l.at(1).esContable);
        // Aunque el servidor lo mande, la lista de entrada nunca guarda un PIN.
        QVERIFY(l.at(1).pin.isEmpty());
        // The login list is requested with no arguments.
        QCOMPARE(argsDe(kPedido, QStringLiteral("cajeros_login_app")), QJsonArray{});
    }

    // Each failure here, whether an Odoo error, a wrong shape, null, a dropped connection or a
    // record that fails to parse, ends as an empty list with no error set.
    void cajerosLoginFallaDaListaVacia_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::newRow("error de Odoo") << Respuesta::errorOdoo("odoo.exceptions.UserError", "No");
        QTest::newRow("no es lista") << Respuesta::resultado(QJsonObject{{"error", "x"}});
        QTest::newRow("null") << Respuesta::resultado(QJsonValue());
        QTest::newRow("conexión cortada") << Respuesta::cortar();
        // A numeric barcode makes Cajero::desde throw, and here that throw is also turned into an
        // empty list.
        QTest::newRow("código que no es texto")
            << Respuesta::resultado(valor(R"([{"id": 1, "barcode": 77}])"));
    }
    void cajerosLoginFallaDaListaVacia()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kPedido, QStringLiteral("cajeros_login_app"), respuesta);
        auto d = arrancar(_odoo->cajerosLogin());
        ESPERAR(d);
        QVERIFY(!d->error);
        QVERIFY(d->valor->isEmpty());
    }

    // ---- PIN ----

    void verificarPin_data()
    {
        // Without the server capability, verificarPin reads the stored PIN and compares it locally
        // with the trimmed typed text.
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("aceptado");
        const auto leido = [](const char* json) { return Respuesta::resultado(valor(json)); };
        QTest::newRow("igual") << leido(R"([{"id": 4, "pin": "4821"}])") << "4821" << true;
        QTest::newRow("con blancos alrededor") << leido(R"([{"id": 4, "pin": "4821"}])") << " 4821 " << true;
        QTest::newRow("distinto") << leido(R"([{"id": 4, "pin": "4821"}])") << "4822" << false;
        QTest::newRow("vacío contra PIN") << leido(R"([{"id": 4, "pin": "4821"}])") << "" << false;
        // A stored false accepts any input. An empty stored PIN accepts the empty input. No record
        // at all also accepts.
        QTest::newRow("sin PIN: vale cualquiera") << leido(R"([{"id": 4, "pin": false}])") << "999" << true;
        QTest::newRow("PIN vacío: vale el vacío") << leido(R"([{"id": 4, "pin": ""}])") << "" << true;
        QTest::newRow("sin registro") << leido("[]") << "" << true;
        // A numeric stored PIN is treated like no PIN, so "1" is accepted.
        QTest::newRow("PIN numérico no es texto") << leido(R"([{"id": 4, "pin": 4821}])") << "1" << true;
        // A server error, a dropped connection and an HTML body all reject without setting an
        // error on the result.
        QTest::newRow("error del servidor")
            << Respuesta::errorOdoo("odoo.exceptions.AccessError", "No") << "4821" << false;
        QTest::newRow("conexión cortada") << Respuesta::cortar() << "" << false;
        QTest::newRow("respuesta rota") << Respuesta::crudo("<html>", "text/html") << "" << false;
    }
    void verificarPin()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, tecleado);
        QFETCH(bool, aceptado);
        _falso->programar(QStringLiteral("hr.employee"), QStringLiteral("read"), respuesta);
        auto d = arrancar(_odoo->verificarPin(4, tecleado));
        ESPERAR(d);
        QVERIFY(!d->error);
        QCOMPARE(*d->valor, aceptado);
        // Se lee el PIN guardado; el tecleado nunca viaja.
        const auto ll = _falso->llamadas(QStringLiteral("hr.employee"), QStringLiteral("read"));
        QVERIFY(!ll.isEmpty());
        // The read asks only for the pin field of record 4.
        QCOMPARE(ll.last().args(), arreglo(R"([[4], ["pin"]])"));
        // The trimmed typed text must not appear in the raw request body. Blank input is skipped,
        // since an empty byte string is contained in any body.
        if (!tecleado.trimmed().isEmpty())
            QVERIFY(!ll.last().cuerpoCrudo.contains(tecleado.trimmed().toUtf8()));
    }

    // Con "verificar_pin" anunciado, compara el servidor: el PIN guardado nunca se lee.
    void verificarPinEnServidor_data()
    {
        // Only a JSON true accepts. The number 1, server errors and dropped connections all reject
        // without an error.
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<bool>("aceptado");
        QTest::newRow("sí") << Respuesta::resultado(true) << true;
        QTest::newRow("no") << Respuesta::resultado(false) << false;
        QTest::newRow("otra cosa que true") << Respuesta::resultado(1) << false;
        QTest::newRow("error del servidor")
            << Respuesta::errorOdoo("odoo.exceptions.AccessError", "No") << false;
        QTest::newRow("conexión cortada") << Respuesta::cortar() << false;
    }
    void verificarPinEnServidor()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(bool, aceptado);
        // capacidades_app announcing verificar_pin is what switches verificarPin to the
        // server-side method.
        _falso->responder(kPedido, QStringLiteral("capacidades_app"),
                          QJsonObject{{"venta_uuid", true}, {"verificar_pin", true}});
        _falso->programar(QStringLiteral("hr.employee"), QStringLiteral("verificar_pin_app"), respuesta);
        auto d = arrancar(_odoo->verificarPin(4, QStringLiteral(" 4821 ")));
        ESPERAR(d);
        QVERIFY(!d->error);
        QCOMPARE(*d->valor, aceptado);
        // The PIN is sent trimmed: " 4821 " arrives as "4821", next to the record id.
        QCOMPARE(argsDe(QStringLiteral("hr.employee"), QStringLiteral("verificar_pin_app")), arreglo(R"([4, "4821"])"));
        QVERIFY(_falso->llamadas(QStringLiteral("hr.employee"), QStringLiteral("read")).isEmpty());
    }

    // verificarClaveAdmin compares the trimmed input with the session password exactly, so case
    // matters and blanks never match.
    void verificarClaveAdmin_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("si");
        QTest::newRow("la de la entrada") << "Clave Secreta" << true;
        QTest::newRow("con blancos alrededor") << "  Clave Secreta\t" << true;
        QTest::newRow("otra") << "clave secreta" << false;
        QTest::newRow("vacía") << "" << false;
        QTest::newRow("blancos") << "   " << false;
    }
    void verificarClaveAdmin()
    {
        QFETCH(QString, texto);
        QFETCH(bool, si);
        auto d = arrancar(_odoo->verificarClaveAdmin(texto));
        ESPERAR(d);
        QCOMPARE(*d->valor, si);
        // No request is made: the check uses only the password held by the session.
        QVERIFY(_falso->llamadas().isEmpty());
    }

    // A session created with an empty password rejects even empty input.
    void claveAdminVaciaNuncaVale()
    {
        const OdooPtr sinClave =
            Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2, {}, QStringLiteral("admin"), {});
        auto d = arrancar(sinClave->verificarClaveAdmin(QString()));
        ESPERAR(d);
        QVERIFY(!*d->valor);
    }

    // ---- Administración ----

    void cajerosAdmin()
    {
        // Rosa and Julio both have an empty pin text, so tiene_pin alone decides whether they have
        // a PIN.
        _falso->responder(
            kPedido, QStringLiteral("cajeros_admin_app"),
            valor(R"([{"id": 1, "nombre": "Ana", "pin": "4821", "es_admin": true, "es_contable": false},
                                    {"id": 2, "nombre": "Luis", "pin": false, "es_admin": false, "es_contable": true},
                                    {"id": 3, "nombre": "Rosa", "pin": "", "tiene_pin": true},
                                    {"id": 4, "nombre": "Julio", "pin": "", "tiene_pin": false}])"));
        auto d = arrancar(_odoo->cajerosAdmin());
        ESPERAR(d);
        QCOMPARE(d->valor->size(), 4);
        // A string PIN counts as having one; false does not.
        QVERIFY(d->valor->at(0).tienePin());
        QVERIFY(!d->valor->at(1).tienePin());
        // Un servidor que no revela los PIN dice solo si hay uno.
        QVERIFY(d->valor->at(2).tienePin());
        QVERIFY(d->valor->at(2).pin.isEmpty());
        QVERIFY(!d->valor->at(3).tienePin());
    }

    // Unlike the login list, the admin list reports a non-list answer as an error.
    void cajerosAdminQueNoEsListaFalla()
    {
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), QJsonObject{});
        auto d = arrancar(_odoo->cajerosAdmin());
        ESPERAR(d);
        QVERIFY(d->error);
    }

    void crearCajero()
    {
        _falso->responder(kPedido, QStringLiteral("crear_cajero_app"), 9);
        // Name and PIN are trimmed before sending, and the new record id comes back as the value.
        auto d = arrancar(_odoo->crearCajero(QStringLiteral("  Ana Pérez "), QStringLiteral(" 1234 ")));
        ESPERAR(d);
        QCOMPARE(*d->valor, 9);
        QCOMPARE(argsDe(kPedido, QStringLiteral("crear_cajero_app")), arreglo(R"(["Ana Pérez", "1234"])"));
    }

    // An {"error": ...} reply, an Odoo exception and a non-number id all fail. textoError gives
    // the server text, or a generic message for the bad id.
    void crearCajeroFalla_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("texto");
        QTest::newRow("rechazo") << Respuesta::resultado(
                                        QJsonObject{{"error", "Ya existe un cajero con ese PIN"}})
                                 << "Ya existe un cajero con ese PIN";
        QTest::newRow("error de Odoo")
            << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso") << "Sin permiso";
        QTest::newRow("id que no es número")
            << Respuesta::resultado(QJsonValue(true)) << "Respuesta no válida del servidor";
    }
    void crearCajeroFalla()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, texto);
        _falso->programar(kPedido, QStringLiteral("crear_cajero_app"), respuesta);
        auto d = arrancar(_odoo->crearCajero(QStringLiteral("Ana"), QStringLiteral("1234")));
        ESPERAR(d);
        QVERIFY(d->error);
        QCOMPARE(d->textoError(), texto);
    }

    void cambiosDeCajero_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QJsonArray>("args");
        QTest::newRow("editar") << "editar_cajero_app" << arreglo(R"([5, "Luis", "9876"])");
        QTest::newRow("admin sí") << "fijar_cajero_admin_app" << arreglo("[5, true]");
        QTest::newRow("contable no") << "fijar_cajero_contable_app" << arreglo("[5, false]");
        QTest::newRow("archivar") << "archivar_cajero_app" << arreglo("[5]");
    }
    void cambiosDeCajero()
    {
        QFETCH(QString, metodo);
        QFETCH(QJsonArray, args);
        // Chooses the session method named by the row. Every method targets record 5, and editing
        // trims the name and PIN.
        const auto tarea = [&]() -> QCoro::Task<> {
            if (metodo == u"editar_cajero_app")
                return _odoo->editarCajero(5, QStringLiteral(" Luis "), QStringLiteral("9876 "));
            if (metodo == u"fijar_cajero_admin_app") return _odoo->fijarCajeroAdmin(5, true);
            if (metodo == u"fijar_cajero_contable_app") return _odoo->fijarCajeroContable(5, false);
            return _odoo->archivarCajero(5);
        };
        // The first run scripts a reply containing only ok, which must complete without error.
        _falso->responder(kPedido, metodo, QJsonObject{{"ok", true}});
        auto bien = arrancar(tarea());
        ESPERAR(bien);
        QVERIFY2(!bien->error, qPrintable(bien->textoError()));
        QCOMPARE(argsDe(kPedido, metodo), args);

        _falso->olvidarGuiones();
        // The second run scripts an {"error": ...} reply for the same method. It must come back as
        // an Odoo error carrying the server text.
        _falso->responder(kPedido, metodo, QJsonObject{{"error", "No se encontró el cajero"}});
        auto mal = arrancar(tarea());
        ESPERAR(mal);
        QVERIFY(mal->esOdooError());
        QCOMPARE(mal->textoError(), QStringLiteral("No se encontró el cajero"));
    }

    // ---- Cajas ----

    void estadoCaja_data()
    {
        QTest::addColumn<int>("cajero"); // -1: ninguno
        QTest::addColumn<QJsonValue>("resultado");
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<bool>("abierta");
        // With no cashier, null is sent as the single argument.
        QTest::newRow("sin cajero") << -1 << valor(R"({"abierta": true, "de_hoy": false})")
                                    << arreglo("[null]") << true;
        QTest::newRow("con cajero") << 3 << valor(R"({"abierta": true})") << arreglo("[3]") << true;
        // A non-object or null result reads as a closed register, with no error.
        QTest::newRow("no es mapa: cerrada") << 3 << valor("[1, 2]") << arreglo("[3]") << false;
        QTest::newRow("null: cerrada") << 3 << QJsonValue() << arreglo("[3]") << false;
    }
    void estadoCaja()
    {
        QFETCH(int, cajero);
        QFETCH(QJsonValue, resultado);
        QFETCH(QJsonArray, args);
        QFETCH(bool, abierta);
        _falso->responder(kPedido, QStringLiteral("estado_caja_app"), resultado);
        auto d = arrancar(_odoo->estadoCaja(cajero < 0 ? std::nullopt : std::optional<int>(cajero)));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->abierta, abierta);
        QCOMPARE(argsDe(kPedido, QStringLiteral("estado_caja_app")), args);
    }

    // An AttributeError about the missing method surfaces as an error whose text names the method.
    void estadoCajaDesconocidoSeLanza()
    {
        _falso->fallar(kPedido, QStringLiteral("estado_caja_app"), "builtins.AttributeError",
                       "'pos.order' object has no attribute 'estado_caja_app'");
        auto d = arrancar(_odoo->estadoCaja(std::nullopt));
        ESPERAR(d);
        QVERIFY(d->textoError().toLower().contains(QStringLiteral("estado_caja_app")));
    }

    // abrirCaja and cerrarCaja send [amount, cashier], with null for absent values. A reply with
    // an error string becomes the refusal text; any other reply, null included, means success.
    void abrirYCerrar_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<double>("monto"); // < 0: ninguno
        QTest::addColumn<int>("cajero");   // < 0: ninguno
        QTest::addColumn<QJsonValue>("resultado");
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<QString>("rechazo");
        const QString abrir = QStringLiteral("abrir_caja_app"), cerrar = QStringLiteral("cerrar_caja_app");
        QTest::newRow("abrir sin nada")
            << abrir << -1.0 << -1 << valor(R"({"ok": true})") << arreglo("[null, null]") << "";
        QTest::newRow("abrir con fondo y cajero")
            << abrir << 1500.0 << 3 << valor(R"({"ok": true, "error": null})") << arreglo("[1500, 3]") << "";
        QTest::newRow("abrir rechazado")
            << abrir << 100.0 << 3 << valor(R"({"error": "Ya hay una caja abierta"})") << arreglo("[100, 3]")
            << "Ya hay una caja abierta";
        QTest::newRow("abrir da null") << abrir << -1.0 << 3 << QJsonValue() << arreglo("[null, 3]") << "";
        QTest::newRow("cerrar con conteo")
            << cerrar << 1234.5 << 7 << valor(R"({"ok": true})") << arreglo("[1234.5, 7]") << "";
        QTest::newRow("cerrar sin conteo")
            << cerrar << -1.0 << -1 << valor(R"({"ok": true})") << arreglo("[null, null]") << "";
        QTest::newRow("cerrar rechazado")
            << cerrar << -1.0 << 7 << valor(R"({"error": "No hay caja abierta"})") << arreglo("[null, 7]")
            << "No hay caja abierta";
    }
    void abrirYCerrar()
    {
        QFETCH(QString, metodo);
        QFETCH(double, monto);
        QFETCH(int, cajero);
        QFETCH(QJsonValue, resultado);
        QFETCH(QJsonArray, args);
        QFETCH(QString, rechazo);
        _falso->responder(kPedido, metodo, resultado);
        // Negative sentinels from the table become nullopt.
        const std::optional<double> m = monto < 0 ? std::nullopt : std::optional<double>(monto);
        const std::optional<int> c = cajero < 0 ? std::nullopt : std::optional<int>(cajero);
        auto d = arrancar(metodo == u"abrir_caja_app" ? _odoo->abrirCaja(m, c) : _odoo->cerrarCaja(m, c));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // valor is an optional text: empty when accepted, the server's message when refused.
        QCOMPARE(d->valor->value_or(QString()), rechazo);
        QCOMPARE(d->valor->has_value(), !rechazo.isEmpty());
        QCOMPARE(argsDe(kPedido, metodo), args);
    }

    // A dropped connection gives a network-type error and a server exception gives an Odoo error.
    // Both differ from a refusal carried in the reply.
    void abrirConFalloDeRedSeLanza()
    {
        _falso->programar(kPedido, QStringLiteral("abrir_caja_app"), Respuesta::cortar());
        auto d = arrancar(_odoo->abrirCaja(std::nullopt, std::nullopt));
        ESPERAR(d);
        QVERIFY(d->tipoRed());
        _falso->fallar(kPedido, QStringLiteral("cerrar_caja_app"), "odoo.exceptions.UserError", "Fallo");
        auto e = arrancar(_odoo->cerrarCaja(std::nullopt, std::nullopt));
        ESPERAR(e);
        QVERIFY(e->esOdooError());
    }

    void cajasEstado()
    {
        // The string "x" is skipped, and cajero_id false becomes no id.
        _falso->responder(kPedido, QStringLiteral("cajas_estado_app"),
                          valor(R"([{"cajero_id": 1, "cajero": "Ana", "abierta": true, "caja": "Caja 1"}, "x",
                                    {"cajero_id": false, "cajero": "Tienda", "abierta": false}])"));
        auto d = arrancar(_odoo->cajasEstado());
        ESPERAR(d);
        QCOMPARE(d->valor->size(), 2);
        QCOMPARE(d->valor->at(0).cajeroId, std::optional<int>(1));
        QVERIFY(d->valor->at(0).estado.abierta);
        QVERIFY(!d->valor->at(1).cajeroId);
    }

    // Failures of cajasEstado end in an empty list without an error.
    void cajasEstadoFallaDaListaVacia_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::newRow("error") << Respuesta::errorOdoo("odoo.exceptions.UserError", "No");
        QTest::newRow("mapa") << Respuesta::resultado(QJsonObject{{"cajero", "Ana"}});
        QTest::newRow("cortada") << Respuesta::cortar();
    }
    void cajasEstadoFallaDaListaVacia()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kPedido, QStringLiteral("cajas_estado_app"), respuesta);
        auto d = arrancar(_odoo->cajasEstado());
        ESPERAR(d);
        QVERIFY(!d->error);
        QVERIFY(d->valor->isEmpty());
    }

    void arqueoDia()
    {
        // arqueo_dia is called with no arguments, and the reply fields map to the Arqueo members.
        _falso->responder(kPedido, QStringLiteral("arqueo_dia"),
                          valor(R"({"efectivo_esperado": 2500.5, "cantidad": 4, "sesion_abierta": true})"));
        auto d = arrancar(_odoo->arqueoDia());
        ESPERAR(d);
        QCOMPARE(d->valor->efectivoEsperado, 2500.5);
        QCOMPARE(d->valor->cantidad, 4);
        QCOMPARE(argsDe(kPedido, QStringLiteral("arqueo_dia")), QJsonArray{});

        _falso->olvidarGuiones();
        // An array reply gives a zeroed Arqueo rather than an error.
        _falso->responder(kPedido, QStringLiteral("arqueo_dia"), valor("[]"));
        auto vacio = arrancar(_odoo->arqueoDia());
        ESPERAR(vacio);
        QCOMPARE(vacio->valor->efectivoEsperado, 0.0);

        _falso->olvidarGuiones();
        // A server exception passes its message through textoError unchanged.
        _falso->fallar(kPedido, QStringLiteral("arqueo_dia"), "odoo.exceptions.UserError", "Sin datos");
        auto mal = arrancar(_odoo->arqueoDia());
        ESPERAR(mal);
        QCOMPARE(mal->textoError(), QStringLiteral("Sin datos"));
    }
};

// Runs the slots under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(PruebaCajaOdoo)
#include "prueba_caja_odoo.moc"
