// Registro del recibo, empresa del encabezado (también contra el servidor falso), fecha del recibo e
// impresora guardada en los ajustes.

#include "core/platform/reloj.h"
#include "core/printing/datos_empresa.h"
#include "core/printing/datos_recibo.h"
#include "core/printing/fecha_recibo.h"
#include "app/printing/impresora_usb.h"
#include "core/printing/impresora_red.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QJsonDocument>
#include <QtTest>

#include <ctime>

namespace {

// Wraps the text in brackets and takes element 0, so a bare scalar or object literal goes through
// QJsonDocument, which only accepts an array or an object at the top level. Text that fails to
// parse yields an undefined value.
QJsonValue json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

const QString kEmpresa = QStringLiteral("res.company");
const QString kUsuarios = QStringLiteral("res.users");
// The exact field list expected in the company read. It is compared element by element, so both
// the order and the spelling matter.
const char* kCampos = R"(["name", "vat", "phone", "email", "street", "street2", "city", "logo"])";

} // namespace

class PruebaReciboDatos : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;

private Q_SLOTS:
    void initTestCase()
    {
        // Cuatro horas detrás de UTC, sin horario de verano (como Santo Domingo).
        qputenv("TZ", "AST4");
        // tzset makes the C library pick up the new TZ value, so the local times in fechaRecibo do
        // not depend on the machine running the test.
        tzset();
    }
    void init() { _entorno = std::make_unique<EntornoPrueba>(); }
    void cleanup()
    {
        // The fixed clock installed by fechaRecibo is removed before the environment goes, so no
        // later test inherits it.
        Reloj::instalar(nullptr);
        _entorno.reset();
    }

    // ---- DatosRecibo ----

    void importeDeLinea_data()
    {
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<double>("lista"); // < 0: el producto no está en articulos
        QTest::addColumn<double>("fijo");  // < 0: sin precio fijo
        QTest::addColumn<double>("desc");  // < 0: sin descuento
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("importe");
        // Fixed price 150 beats list price 200: 2 × 150 = 300, less 10 % = 270.
        QTest::newRow("precio fijo y descuento") << 2.0 << 200.0 << 150.0 << 10.0 << 150.0 << 270.0;
        // No fixed price or discount, so the list price is used: 1.5 × 200 = 300.
        QTest::newRow("precio de lista") << 1.5 << 200.0 << -1.0 << -1.0 << 200.0 << 300.0;
        // A fixed price of 0 still takes precedence over the list price, giving a base and an
        // amount of 0.
        QTest::newRow("precio fijo cero gana a la lista") << 3.0 << 200.0 << 0.0 << -1.0 << 0.0 << 0.0;
        // With no product and no fixed price the base is 0, so the 5 % discount changes nothing.
        QTest::newRow("sin producto ni precio") << 2.0 << -1.0 << -1.0 << 5.0 << 0.0 << 0.0;
        // A fixed price works without the product: 2 × 40 = 80, less 25 % = 60.
        QTest::newRow("sin producto con precio fijo") << 2.0 << -1.0 << 40.0 << 25.0 << 40.0 << 60.0;
    }
    void importeDeLinea()
    {
        QFETCH(double, cantidad);
        QFETCH(double, lista);
        QFETCH(double, fijo);
        QFETCH(double, desc);
        QFETCH(double, base);
        QFETCH(double, importe);
        DatosRecibo r;
        // Product 7 is the one under test. Product 8 below carries conflicting values that must
        // not leak into 7's results.
        r.items.fijar(7, cantidad);
        if (lista >= 0) r.articulos.insert(7, Articulo(7, QStringLiteral("Arroz"), {}, lista));
        if (fijo >= 0) r.precios.fijar(7, fijo);
        if (desc >= 0) r.descuentos.fijar(7, desc);
        // Otro producto con sus propios datos no se mezcla.
        r.articulos.insert(8, Articulo(8, QStringLiteral("Aceite"), {}, 999));
        r.precios.fijar(8, 1);
        r.descuentos.fijar(8, 50);
        QCOMPARE(r.baseUnit(7), base);
        // Without a discount, descDe returns 0. qMax turns the row's -1 marker into that 0.
        QCOMPARE(r.descDe(7), qMax(desc, 0.0));
        QCOMPARE(r.importe(7), importe);
    }

    // ---- DatosEmpresa ----

    void direccion_data()
    {
        QTest::addColumn<QByteArray>("registro");
        QTest::addColumn<QString>("direccion");
        // The street, street2 and city values are trimmed, false or empty ones are dropped, and
        // the rest are joined with ", ". Only an exact known city name is abbreviated.
        QTest::newRow("SDE")
            << QByteArray(R"({"street": "Calle 5", "street2": false, "city": "Santo Domingo Este"})")
            << "Calle 5, SDE";
        QTest::newRow("otra ciudad igual")
            << QByteArray(R"({"street": "Calle 5", "street2": false, "city": "Santiago"})")
            << "Calle 5, Santiago";
        // Trimming and case folding come before the city lookup, so "  distrito NACIONAL " still
        // becomes DN.
        QTest::newRow("recorta y compara en minúsculas")
            << QByteArray(
                   R"({"street": " Av. Duarte 20 ", "street2": "Apto 3", "city": "  distrito NACIONAL "})")
            << "Av. Duarte 20, Apto 3, DN";
        // When the street and street2 are empty or blank, only the abbreviated city remains, with
        // no leading separator.
        QTest::newRow("SDN sin calle")
            << QByteArray(R"({"street": "", "street2": "   ", "city": "Santo Domingo Norte"})") << "SDN";
        QTest::newRow("SDO") << QByteArray(R"({"street": "Calle 1", "city": "santo domingo oeste"})")
                             << "Calle 1, SDO";
        // A name that is only similar to a known city is kept as written.
        QTest::newRow("parecida no se abrevia")
            << QByteArray(R"({"street": "Calle 1", "city": "Santo Domingo"})") << "Calle 1, Santo Domingo";
        // When every field is false or missing, the address is an empty string.
        QTest::newRow("todo false") << QByteArray(R"({"street": false, "street2": false, "city": false})")
                                    << "";
        QTest::newRow("sin campos") << QByteArray("{}") << "";
    }
    void direccion()
    {
        QFETCH(QByteArray, registro);
        QFETCH(QString, direccion);
        QCOMPARE(DatosEmpresa::desde(json(registro.constData()).toObject()).direccion, direccion);
    }

    void camposNoTextoQuedanVacios()
    {
        // Values that are not strings (false, a number, null, an array) become empty strings. The
        // numeric vat is not converted to text.
        const DatosEmpresa e = DatosEmpresa::desde(
            json(R"({"name": false, "vat": 131245678, "phone": null, "email": ["x"], "logo": false})")
                .toObject());
        QCOMPARE(e.nombre, QString());
        QCOMPARE(e.rnc, QString());
        QCOMPARE(e.telefono, QString());
        QCOMPARE(e.correo, QString());
        QCOMPARE(e.tieneLogo, false);
    }

    void logo_data()
    {
        QTest::addColumn<QByteArray>("registro");
        QTest::addColumn<bool>("tiene");
        // Only a non-empty string counts as a logo. Its content is not checked here.
        QTest::newRow("base64") << QByteArray(R"({"logo": "iVBORw0KGgo="})") << true;
        QTest::newRow("false") << QByteArray(R"({"logo": false})") << false;
        QTest::newRow("vacío") << QByteArray(R"({"logo": ""})") << false;
        QTest::newRow("null") << QByteArray(R"({"logo": null})") << false;
        QTest::newRow("ausente") << QByteArray("{}") << false;
    }
    void logo()
    {
        QFETCH(QByteArray, registro);
        QFETCH(bool, tiene);
        QCOMPARE(DatosEmpresa::desde(json(registro.constData()).toObject()).tieneLogo, tiene);
    }

    // ---- Odoo::datosEmpresa ----

    void datosEmpresaPideLaEmpresaDelUsuario_data()
    {
        QTest::addColumn<QByteArray>("usuario");
        QTest::addColumn<int>("empresa");
        // The company id is the first element of the user's company_id. It falls back to 1 when
        // company_id is missing or false, or when the user read returns no record.
        QTest::newRow("company_id") << QByteArray(R"([{"id": 2, "company_id": [3, "Colmado"]}])") << 3;
        QTest::newRow("sin company_id") << QByteArray(R"([{"id": 2}])") << 1;
        QTest::newRow("company_id false") << QByteArray(R"([{"id": 2, "company_id": false}])") << 1;
        QTest::newRow("sin registro") << QByteArray("[]") << 1;
    }
    void datosEmpresaPideLaEmpresaDelUsuario()
    {
        QFETCH(QByteArray, usuario);
        QFETCH(int, empresa);
        ServidorFalso falso;
        auto odoo =
            Odoo::crear(falso.base(), QStringLiteral("tienda_prueba"), 2, QStringLiteral("session_id=x"),
                        QStringLiteral("admin"), QStringLiteral("clave"));
        falso.responder(kUsuarios, QStringLiteral("read"), json(usuario.constData()));
        // The fake returns this same company record whatever id is asked for, so only the call
        // arguments checked below show which id was used.
        falso.responder(kEmpresa, QStringLiteral("read"), json(R"([{
            "id": 3, "name": "Colmado La Esquina", "vat": "131-24567-8", "phone": "809-555-0142",
            "email": "ventas@esquina.do", "street": "Calle 5", "street2": false,
            "city": "Santo Domingo Este", "logo": "iVBORw0KGgo="}])"));
        auto d = arrancar(odoo->datosEmpresa());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const auto ll = falso.llamadas(kEmpresa, QStringLiteral("read"));
        QCOMPARE(ll.size(), 1);
        // The read arguments are a list holding the one id, followed by the exact field list.
        QCOMPARE(ll.first().args(), (QJsonArray{QJsonArray{empresa}, json(kCampos)}));
        const DatosEmpresa& e = *d->valor;
        QCOMPARE(e.nombre, QStringLiteral("Colmado La Esquina"));
        QCOMPARE(e.rnc, QStringLiteral("131-24567-8"));
        QCOMPARE(e.telefono, QStringLiteral("809-555-0142"));
        QCOMPARE(e.correo, QStringLiteral("ventas@esquina.do"));
        // The address is built by the same rules traced in direccion.
        QCOMPARE(e.direccion, QStringLiteral("Calle 5, SDE"));
        QVERIFY(e.tieneLogo);
    }

    void datosEmpresaSinRegistroDaLosValoresPorDefecto()
    {
        ServidorFalso falso;
        auto odoo =
            Odoo::crear(falso.base(), QStringLiteral("tienda_prueba"), 2, QStringLiteral("session_id=x"),
                        QStringLiteral("admin"), QStringLiteral("clave"));
        falso.responder(kUsuarios, QStringLiteral("read"), json(R"([{"company_id": [1, "X"]}])"));
        // An empty company result is not an error and leaves every field at its empty default.
        falso.responder(kEmpresa, QStringLiteral("read"), QJsonArray{});
        auto d = arrancar(odoo->datosEmpresa());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->nombre, QString());
        QCOMPARE(d->valor->direccion, QString());
        QCOMPARE(d->valor->tieneLogo, false);
    }

    void datosEmpresaLanzaElErrorDelServidor()
    {
        ServidorFalso falso;
        auto odoo =
            Odoo::crear(falso.base(), QStringLiteral("tienda_prueba"), 2, QStringLiteral("session_id=x"),
                        QStringLiteral("admin"), QStringLiteral("clave"));
        falso.responder(kUsuarios, QStringLiteral("read"), json(R"([{"company_id": [1, "X"]}])"));
        // A server-side access error reaches the caller as an Odoo error whose text is the
        // server's message alone.
        falso.fallar(kEmpresa, QStringLiteral("read"), "odoo.exceptions.AccessError", "Sin permiso");
        auto d = arrancar(odoo->datosEmpresa());
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), QStringLiteral("Sin permiso"));
    }

    // ---- _fechaRecibo ----

    void fechaRecibo_data()
    {
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("texto");
        // La hora actual de estas pruebas: 9 de marzo de 2026, 01:30 UTC (8 de marzo, 21:30 aquí).
        const QString ahora = QStringLiteral("08/03/2026  21:30");
        // 18:07 UTC minus four hours is 14:07. The output puts two spaces between the
        // day/month/year part and the time.
        QTest::newRow("UTC a local") << true << "2026-03-05 18:07:00"
                                     << "05/03/2026  14:07";
        // 02:30:59 UTC falls on the previous local day at 22:30. The seconds are dropped.
        QTest::newRow("cambia de día") << true << "2026-03-06 02:30:59"
                                       << "05/03/2026  22:30";
        // The 16-character form without seconds is accepted too.
        QTest::newRow("16 caracteres") << true << "2026-03-05 18:07"
                                       << "05/03/2026  14:07";
        // A "T" separator is accepted in place of the space.
        QTest::newRow("con T") << true << "2026-12-31T23:59:00"
                               << "31/12/2026  19:59";
        // An absent value falls back to the clock's current time in the same format.
        QTest::newRow("ausente") << false << "" << ahora;
        // This row and those below all fall back to the current time: a truncated time, a date
        // alone, unreadable text, out-of-range parts, a zone suffix and an unrepresentable year.
        QTest::newRow("corta") << true << "2026-03-05 18:0" << ahora;
        QTest::newRow("solo fecha") << true << "2026-03-05" << ahora;
        QTest::newRow("ilegible") << true << "no es una fecha, no" << ahora;
        QTest::newRow("fuera de rango") << true << "2026-13-45 25:61:00" << ahora;
        QTest::newRow("ya trae zona") << true << "2026-03-05 18:07:00Z" << ahora;
        QTest::newRow("año que aquí no existe") << true << "0001-01-01 00:00:00" << ahora;
    }
    void fechaRecibo()
    {
        QFETCH(bool, hay);
        QFETCH(QString, fecha);
        QFETCH(QString, texto);
        // 01:30 UTC is 21:30 on the previous day under AST4, which is the ahora text used by the
        // fallback rows.
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 9), QTime(1, 30), Qt::UTC)));
        // An absent row passes nullopt, which is different from passing an empty string.
        QCOMPARE(_fechaRecibo(hay ? std::optional(fecha) : std::nullopt), texto);
    }

    // ---- Impresora guardada ----

    void impresoraRedGuardada_data()
    {
        QTest::addColumn<QVariantMap>("ajustes");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("puerto");
        // With no IP, or a blank one, nothing counts as saved even when a port is set. An IP alone
        // gives port 9100 and width 80, and an unreadable port also falls back to 9100.
        QTest::newRow("nada") << QVariantMap{} << false << 0 << "" << 0;
        QTest::newRow("dirección vacía")
            << QVariantMap{{"impresora_red_ip", "  "}, {"impresora_red_port", 9100}} << false << 0 << "" << 0;
        QTest::newRow("solo dirección: 9100 y 80")
            << QVariantMap{{"impresora_red_ip", "192.168.1.50"}} << true << 80 << "192.168.1.50" << 9100;
        QTest::newRow("todo") << QVariantMap{{"impresora_red_ip", "10.0.0.7"},
                                             {"impresora_red_port", 9101},
                                             {"impresora_red_ancho_mm", 58}}
                              << true << 58 << "10.0.0.7" << 9101;
        QTest::newRow("puerto ilegible: 9100")
            << QVariantMap{{"impresora_red_ip", "10.0.0.7"}, {"impresora_red_port", "nueve"}} << true << 80
            << "10.0.0.7" << 9100;
    }
    void impresoraRedGuardada()
    {
        QFETCH(QVariantMap, ajustes);
        QFETCH(bool, hay);
        QFETCH(int, ancho);
        QFETCH(QString, ip);
        QFETCH(int, puerto);
        for (auto it = ajustes.cbegin(); it != ajustes.cend(); ++it)
            _entorno->ajustes().fijar(it.key(), it.value());
        const auto g = ImpresoraRed::guardada();
        QCOMPARE(g.has_value(), hay);
        // Guardada is ordered as width, IP, port.
        if (hay) QCOMPARE(*g, (ImpresoraRed::Guardada{ancho, ip, puerto}));
    }

    // Lo recordado queda en el archivo de ajustes: otro almacén sobre el mismo archivo lo lee.
    void recordarImpresoraRed()
    {
        // The IP is trimmed before it is written. The second AjustesIni reads back the same keys
        // that impresoraRedGuardada sets by hand.
        ImpresoraRed::recordar(QStringLiteral("  192.168.1.50 "), 58, 9101);
        AjustesIni otro(_entorno->ajustes().ruta());
        QCOMPARE(otro.texto(QStringLiteral("impresora_red_ip")), QStringLiteral("192.168.1.50"));
        QCOMPARE(otro.entero(QStringLiteral("impresora_red_port")), 9101);
        QCOMPARE(otro.entero(QStringLiteral("impresora_red_ancho_mm")), 58);
        const auto g = ImpresoraRed::guardada();
        QVERIFY(g);
        QCOMPARE(*g, (ImpresoraRed::Guardada{58, QStringLiteral("192.168.1.50"), 9101}));
    }

    void impresoraUsbGuardada_data()
    {
        QTest::addColumn<QVariant>("nombre");
        QTest::addColumn<QString>("esperado"); // vacío: ninguna
        // A missing key and a blank name both mean no USB printer. A saved name is trimmed.
        QTest::newRow("sin clave") << QVariant() << "";
        QTest::newRow("vacío") << QVariant(QStringLiteral(" ")) << "";
        QTest::newRow("recortado") << QVariant(QStringLiteral(" EPSON TM-T20 ")) << "EPSON TM-T20";
    }
    void impresoraUsbGuardada()
    {
        QFETCH(QVariant, nombre);
        QFETCH(QString, esperado);
        // The invalid-QVariant row leaves the key unset, which differs from storing a blank value.
        if (nombre.isValid()) _entorno->ajustes().fijar(QStringLiteral("impresora_usb_nombre"), nombre);
        const auto g = ImpresoraUsb::guardada();
        QCOMPARE(g.value_or(QString()), esperado);
        QCOMPARE(g.has_value(), !esperado.isEmpty());
    }
};

// Runs without a GUI application, since no widget is built here.
QTEST_GUILESS_MAIN(PruebaReciboDatos)
#include "prueba_recibo_datos.moc"
