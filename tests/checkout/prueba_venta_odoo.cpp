// Registro de una venta: la carga exacta de crear_venta_app, el consumidor final, el identificador
// contra duplicados y la lectura de la respuesta.

#include "core/checkout/resultado_venta.h"
#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
const QString kVenta = QStringLiteral("pos.order");
const QString kCrear = QStringLiteral("crear_venta_app");
const QString kCliente = QStringLiteral("res.partner");

// Wraps the text in brackets so that fromJson accepts a bare object, array or scalar alike, then
// returns that single element. Text that fails to parse gives an empty array, so at(0) returns an
// undefined value.
QJsonValue json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// Builds a cart map from (product id, value) pairs through fijar. It serves for quantities,
// discounts and prices alike.
MapaCarrito mapa(std::initializer_list<std::pair<int, double>> pares)
{
    MapaCarrito m;
    for (const auto& [id, v] : pares)
        m.fijar(id, v);
    return m;
}
} // namespace

class PruebaVentaOdoo : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;

    // Leaves empty the four arguments that opcionales fills (support image, credit object, cashier
    // and e-CF type). It passes only the uuid on, so most tests exercise the plain path.
    ResultadoVenta registrar(MapaCarrito items, QString metodo, std::optional<QString> nota = {},
                             std::optional<int> partner = {}, MapaCarrito desc = {}, MapaCarrito precios = {},
                             std::optional<QString> uuid = {})
    {
        auto d = arrancar(_odoo->registrarVenta(items, metodo, nota, partner, desc, precios, {}, {}, {}, {}, uuid));
        // The wait sits inside a lambda because QTRY_VERIFY returns from the enclosing function on
        // failure, and this function must return a ResultadoVenta.
        [&] { QTRY_VERIFY(d->listo); }();
        // Rethrows any stored failure so the calling test sees it as an exception instead of
        // reading an empty value.
        if (d->error) std::rethrow_exception(d->error);
        return *d->valor;
    }

private Q_SLOTS:
    // Each test gets a fresh environment, fake server and client. The default crear_venta_app
    // reply carries a name, so a sale succeeds unless the test changes that reply.
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("t"), 2, QStringLiteral("session_id=x"),
                            QStringLiteral("admin"), QStringLiteral("clave"));
        _falso->responder(kVenta, kCrear, QJsonObject{{QStringLiteral("name"), QStringLiteral("Venta 0001")}});
    }
    void cleanup()
    {
        // Resets in the reverse order of creation, so the client is gone before the fake server it
        // was built on.
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // Dos productos, solo el segundo con descuento; el precio fijado solo donde lo hay; nota completa.
    void carga()
    {
        // No partner is passed, so the sale looks up the final consumer, and this reply makes its
        // id 7.
        _falso->responder(kCliente, QStringLiteral("search"), QJsonArray{7});
        // Product 5 has quantity 2 and product 9 has 0.75. Only 9 gets a discount (10). Prices are
        // 9→150 and 5→0, and the expected payload has no price for 5, so a zero price counts as
        // not set. The note "  sin bolsa " is trimmed and placed after the "Cobrado por" line.
        registrar(mapa({{5, 2}, {9, 0.75}}), QStringLiteral("Tarjeta"), QStringLiteral("  sin bolsa "), {},
                  mapa({{9, 10}}), mapa({{9, 150}, {5, 0}}));
        const auto ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 1);
        QCOMPARE(ll.first().args(), json(R"([[{"product_id":5,"qty":2},{"product_id":9,"qty":0.75,"discount":10,"price":150}],"Tarjeta"])").toArray());
        const QJsonObject kw = ll.first().kwargs();
        QCOMPARE(kw.value("partner_id").toInt(), 7);
        QCOMPARE(kw.value("nota").toString(), QStringLiteral("Cobrado por: Tarjeta (app Tarín)\nsin bolsa"));
        // None of the optional keys appear when their arguments were not given. That includes
        // uuid, since registrar was called without one.
        for (const char* k : {"soporte_b64", "soporte_nombre", "credito", "cajero_id", "ecf_tipo", "uuid"})
            QVERIFY2(!kw.contains(QLatin1String(k)), k);
        // El consumidor final se buscó con el dominio exacto
        const auto busca = _falso->llamadas(kCliente, QStringLiteral("search"));
        QCOMPARE(busca.first().args(), json(R"([[["name","=","Consumidor Final"]]])").toArray());
        // The lookup asks for a single match.
        QCOMPARE(busca.first().kwargs().value("limit").toInt(), 1);
    }

    void opcionales()
    {
        const QJsonObject credito{{"cliente", "Ana"}, {"whatsapp", "809-555-1234"}, {"plazo_dias", 15}};
        // The note is only spaces, so the expected note below is just the payment line, with no
        // trailing newline. Partner 44 is given explicitly.
        auto d = arrancar(_odoo->registrarVenta(mapa({{1, 1}}), QStringLiteral("credito"), QStringLiteral("   "), 44,
                                                {}, {}, QStringLiteral("QUJD"), credito, 3, QStringLiteral("E31")));
        QTRY_VERIFY(d->listo);
        QVERIFY(!d->error);
        const QJsonObject kw = _falso->llamadas(kVenta, kCrear).first().kwargs();
        QCOMPARE(kw.value("nota").toString(), QStringLiteral("Cobrado por: credito (app Tarín)"));
        QCOMPARE(kw.value("partner_id").toInt(), 44);
        QCOMPARE(kw.value("soporte_b64").toString(), QStringLiteral("QUJD"));
        // The support file name is fixed by the client and does not come from any argument.
        QCOMPARE(kw.value("soporte_nombre").toString(), QStringLiteral("Soporte transferencia.jpg"));
        QCOMPARE(kw.value("credito").toObject(), credito);
        QCOMPARE(kw.value("cajero_id").toInt(), 3);
        QCOMPARE(kw.value("ecf_tipo").toString(), QStringLiteral("E31"));
        // Con cliente dado no se busca el consumidor final
        QVERIFY(_falso->llamadas(kCliente, QStringLiteral("search")).isEmpty());
    }

    // Sin forma de llegar a res.partner la venta sale igual, sin partner_id; el consumidor final se crea
    // cuando falta.
    void consumidorFinal_data()
    {
        QTest::addColumn<bool>("buscaFalla");
        QTest::addColumn<bool>("creaFalla");
        QTest::addColumn<int>("esperado");
        QTest::newRow("no se puede buscar") << true << false << 0;
        QTest::newRow("no existe y se crea") << false << false << 31;
        QTest::newRow("no existe y no se puede crear") << false << true << 0;
    }
    // A failed lookup, or a failed creation after an empty lookup, drops partner_id but still
    // sends the sale. When creation succeeds, its returned id 31 becomes the partner.
    void consumidorFinal()
    {
        QFETCH(bool, buscaFalla);
        QFETCH(bool, creaFalla);
        QFETCH(int, esperado);
        if (buscaFalla)
            _falso->fallar(kCliente, QStringLiteral("search"), QStringLiteral("odoo.exceptions.AccessError"), QStringLiteral("No"));
        else
            _falso->responder(kCliente, QStringLiteral("search"), QJsonArray{});
        if (creaFalla)
            _falso->fallar(kCliente, QStringLiteral("create"), QStringLiteral("odoo.exceptions.AccessError"), QStringLiteral("No"));
        else
            _falso->responder(kCliente, QStringLiteral("create"), 31);
        registrar(mapa({{1, 1}}), QStringLiteral("Efectivo"));
        const QJsonObject kw = _falso->llamadas(kVenta, kCrear).first().kwargs();
        // partner_id is present exactly when a partner id was obtained, which the table marks with
        // a non-zero value.
        QCOMPARE(kw.contains("partner_id"), esperado != 0);
        if (esperado) {
            QCOMPARE(kw.value("partner_id").toInt(), esperado);
            QCOMPARE(_falso->llamadas(kCliente, QStringLiteral("create")).first().args(),
                     json(R"([{"name":"Consumidor Final","company_type":"person"}])").toArray());
        }
    }

    // El identificador va solo a un servidor que dijo entenderlo; se pregunta una vez por sesión.
    void uuidSoloSiElServidorLoEntiende_data()
    {
        QTest::addColumn<QJsonValue>("capacidades");
        QTest::addColumn<bool>("falla");
        QTest::addColumn<bool>("mandaUuid");
        // Only the JSON boolean true enables the uuid. False, a missing key and the string "true"
        // all count as "no". An AttributeError for an unknown method also counts as "no", not as a
        // failure of the sale.
        QTest::newRow("entiende") << json(R"({"venta_uuid":true})") << false << true;
        QTest::newRow("dice que no") << json(R"({"venta_uuid":false})") << false << false;
        QTest::newRow("sin la clave") << json(R"({})") << false << false;
        QTest::newRow("texto en vez de true") << json(R"({"venta_uuid":"true"})") << false << false;
        QTest::newRow("método desconocido") << QJsonValue() << true << false;
    }
    void uuidSoloSiElServidorLoEntiende()
    {
        QFETCH(QJsonValue, capacidades);
        QFETCH(bool, falla);
        QFETCH(bool, mandaUuid);
        if (falla)
            _falso->fallar(kVenta, QStringLiteral("capacidades_app"), QStringLiteral("builtins.AttributeError"),
                           QStringLiteral("no existe"));
        else
            _falso->responder(kVenta, QStringLiteral("capacidades_app"), capacidades);
        // Two sales in the same session show that the answer about capabilities is asked for once
        // and reused. The second call is the one checked for the uuid.
        for (int i = 0; i < 2; ++i)
            registrar(mapa({{1, 1}}), QStringLiteral("Efectivo"), {}, 8, {}, {}, QStringLiteral("u-%1").arg(i));
        const auto ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 2);
        QCOMPARE(ll.at(1).kwargs().contains("uuid"), mandaUuid);
        if (mandaUuid) QCOMPARE(ll.at(1).kwargs().value("uuid").toString(), QStringLiteral("u-1"));
        // Even the failing row asks only once, so an AttributeError is remembered as an answer.
        QCOMPARE(_falso->llamadas(kVenta, QStringLiteral("capacidades_app")).size(), 1);
    }

    // Sin red al preguntar, la venta no sale sin su identificador: falla como fallo de red.
    void capacidadesSinRed()
    {
        // A cut connection is different from an error reply. The sale fails with a network error
        // type, crear_venta_app is never called, and nothing is cached, so a later sale will ask
        // again.
        _falso->programar(kVenta, QStringLiteral("capacidades_app"), ServidorFalso::Respuesta::cortar());
        auto d = arrancar(_odoo->registrarVenta(mapa({{1, 1}}), QStringLiteral("Efectivo"), {}, 8, {}, {}, {}, {}, {},
                                                {}, QStringLiteral("u")));
        QTRY_VERIFY(d->listo);
        QVERIFY(d->tipoRed().has_value());
        QVERIFY(_falso->llamadas(kVenta, kCrear).isEmpty());
        QVERIFY(!_odoo->capacidadesCache.has_value());
    }

    void rechazo()
    {
        // The RPC itself succeeds, but an object with an "error" key turns the result into an Odoo
        // error whose text is that message.
        _falso->fijar(kVenta, kCrear, QJsonObject{{"error", "Producto sin existencia"}});
        auto d = arrancar(_odoo->registrarVenta(mapa({{1, 1}}), QStringLiteral("Efectivo"), {}, 8, {}, {}, {}, {}, {}, {}));
        QTRY_VERIFY(d->listo);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), QStringLiteral("Producto sin existencia"));
    }

    void respuesta_data()
    {
        QTest::addColumn<QJsonValue>("r");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("ecf");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("conItbis");
        // An empty object and a non-object both fall back to the name "Venta", with no e-CF, no
        // DGII status and no ITBIS.
        QTest::newRow("vacía") << json("{}") << "Venta" << false << "" << false;
        QTest::newRow("no es objeto") << json("[1]") << "Venta" << false << "" << false;
        // An empty encf string does not count as an e-CF.
        QTest::newRow("encf vacío") << json(R"({"name":"V/1","encf":""})") << "V/1" << false << "" << false;
        QTest::newRow("completa") << json(R"({"name":"V/2","encf":"E320000000001","estado_dgii":"Aceptado","itbis":18.3,"subtotal":101.7})")
                                  << "V/2" << true << "Aceptado" << true;
        // A numeric name becomes its text "12". ITBIS given as text is not read as a number, and
        // false for estado_dgii leaves the status empty.
        QTest::newRow("itbis en texto") << json(R"({"name":12,"itbis":"18","estado_dgii":false})") << "12" << false << "" << false;
        // Así dice un campo vacío el servidor: ni e-CF "false" ni estado "false"
        QTest::newRow("campos en false") << json(R"({"name":"V/3","encf":false,"estado_dgii":false,"qr_url":null})")
                                         << "V/3" << false << "" << false;
    }
    void respuesta()
    {
        QFETCH(QJsonValue, r);
        QFETCH(QString, nombre);
        QFETCH(bool, ecf);
        QFETCH(QString, estado);
        QFETCH(bool, conItbis);
        const ResultadoVenta v = ResultadoVenta::desde(r);
        QCOMPARE(v.name, nombre);
        QCOMPARE(v.tieneECF(), ecf);
        QCOMPARE(v.estadoDgii.value_or(QString()), estado);
        QCOMPARE(v.itbis.has_value(), conItbis);
    }
};

// Runs without a GUI application because nothing here creates widgets.
QTEST_GUILESS_MAIN(PruebaVentaOdoo)
#include "prueba_venta_odoo.moc"
