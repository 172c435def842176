// Ventas de tarin-tienda por HTTP real en 127.0.0.1, con la carga que manda el programa al cobrar:
// totales e ITBIS, existencias, caja, comprobante fiscal electrónico, venta repetida por su uuid, crédito,
// soporte de transferencia, rechazos y la respuesta que llega tarde.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QTimeZone>
#include <QtTest>

using namespace RpcTienda;

namespace {

// Model name passed to every sale, till and count call in this file; `llamar`, `sobre`, `contar`
// and `leerUno` all take it as their first argument.
const QString venta = QStringLiteral("pos.order");
// Method the app calls to check out; its positional arguments are the line array followed by the
// payment method, and options such as uuid, fecha, ecf_tipo, credito or soporte_b64 go in the
// keyword object.
const QString crearVenta = QStringLiteral("crear_venta_app");
// Model of the authorized e-CF number ranges; each range has a type, a first and last number, an
// optional expiry date and a used count.
const QString rangos = QStringLiteral("tarin.ecf.rango");

// Builds a tiny in-memory PNG (8×6, solid fill) so the transfer-receipt test has real image bytes
// whose base64 form can be compared byte for byte after the round trip through the attachment.
QByteArray pngDePrueba()
{
    QImage imagen(8, 6, QImage::Format_RGB32);
    imagen.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return png;
}

} // namespace

// Qt Test suite that drives the sales endpoint of a running store server over HTTP; most slots
// share one server and the store logged into by initTestCase, so products and sales created by
// earlier slots stay in the data, and each slot creates its own products to keep stock checks
// independent.
class PruebaServidorVentas : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: starts the shared server and opens the session every helper below uses
    // through `_c`.
    void initTestCase();

    void ventaEnEfectivoConCaja();
    void itbisPorLinea_data();
    void itbisPorLinea();
    void mismoUuidUnaSolaVenta();
    void ventaACredito();
    void soporteDeTransferencia();
    void rechazos_data();
    void rechazos();
    void cargasEnormes_data();
    void cargasEnormes();
    void uuidSinRespuestaGuardada();
    void ventaConSuHora_data();
    void ventaConSuHora();
    void ventaEsperaALaImportacion();

    void numeracionEcf();
    void sinComprobante_data();
    void sinComprobante();

    void respuestaTardiaYReinicio();
    void demoEmiteEcf();

private:
    // Crea tienda_SLUG y entra como su administrador.
    Conexion _tienda(ServidorTienda& s, const QString& slug);
    // Producto de prueba; da su variante (la que se vende).
    qint64 _producto(const QString& nombre, double precio, bool exento = false,
                     const QString& tipo = QStringLiteral("product"));
    // Stock on hand of a variant read through `_c`; products start at zero, so each unit sold
    // drives it one lower.
    double _existencia(qint64 variante);
    // Sends one sale through `_c` and returns the call's result object, which carries either the
    // sale fields or an `error` text for the person.
    QJsonObject _vender(const QJsonArray& lineas, const QString& metodo, const QJsonObject& kwargs = {});

    // Single network manager shared by every Conexion built in this suite, including those for the
    // extra servers started inside individual slots.
    QNetworkAccessManager _red;
    // Shared server for most slots; respuestaTardiaYReinicio and demoEmiteEcf start their own so
    // their delay, restart and demo data do not touch it.
    ServidorTienda _s;
    // Session on tienda_ventas; held by pointer because it can only be built after `_s` has
    // started and a store exists.
    std::unique_ptr<Conexion> _c; // tienda_ventas
};

void PruebaServidorVentas::initTestCase()
{
    // If the server fails to start every later slot would fail, so the failure message from
    // `ultimoError` is attached here.
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    _c = std::make_unique<Conexion>(_tienda(_s, QStringLiteral("ventas")));
}

// Creates the store named by the slug with user admin and password "clave-" plus the slug, then
// logs in; failures are only warned about so that the caller's first call shows the real problem.
Conexion PruebaServidorVentas::_tienda(ServidorTienda& s, const QString& slug)
{
    const QString clave = QStringLiteral("clave-") + slug;
    // Store creation that fails only logs; a store already present is then still usable by the
    // login below.
    if (!s.crearTienda(slug, QStringLiteral("admin"), clave)) qWarning("%s", qPrintable(s.ultimoError()));
    Conexion c(&_red, s.base());
    if (!c.entrar(QStringLiteral("tienda_") + slug, clave))
        qWarning("no se pudo entrar a tienda_%s", qPrintable(slug));
    return c;
}

// Thin wrapper so tests create products on the shared tienda_ventas session; the returned id is
// the sellable variant.
qint64 PruebaServidorVentas::_producto(const QString& nombre, double precio, bool exento, const QString& tipo)
{
    return crearProducto(*_c, nombre, precio, exento, tipo);
}

double PruebaServidorVentas::_existencia(qint64 variante)
{
    return existencia(*_c, variante);
}

// Positional arguments are built as [lines, method]; the keyword object passes through unchanged,
// so an empty one sends no options.
QJsonObject PruebaServidorVentas::_vender(const QJsonArray& lineas, const QString& metodo,
                                          const QJsonObject& kwargs)
{
    return _c->llamar(venta, crearVenta, lista(lineas, metodo), kwargs).toObject();
}

// Walks the whole cash sale path the app uses: find or create the walk-in customer, open a
// cashier's till with a starting float, sell, then check the order, its lines, stock and the till
// totals.
void PruebaServidorVentas::ventaEnEfectivoConCaja()
{
    // El consumidor final como lo busca y lo crea el programa.
    const QJsonArray buscarFinal = dominio(QStringLiteral("name"), QStringLiteral("Consumidor Final"));
    const QJsonObject limite{{QStringLiteral("limit"), 1}};
    // A fresh store has no "Consumidor Final" yet, so the app's lookup must come back empty before
    // it creates one.
    QCOMPARE(_c->llamar(QStringLiteral("res.partner"), QStringLiteral("search"), buscarFinal, limite),
             QJsonValue(QJsonArray{}));
    const QJsonValue creado =
        _c->llamar(QStringLiteral("res.partner"), QStringLiteral("create"),
                   json(R"([{"name": "Consumidor Final", "company_type": "person"}])").toArray());
    QVERIFY(creado.isDouble());
    const qint64 final = creado.toInteger();
    // After creation the same search with limit 1 returns exactly that id, which is how the app
    // finds it on later sales.
    QCOMPARE(_c->llamar(QStringLiteral("res.partner"), QStringLiteral("search"), buscarFinal, limite),
             QJsonValue(lista(final)));

    const qint64 cajero = _c->llamar(venta, QStringLiteral("crear_cajero_app"),
                                     lista(QStringLiteral("Lucía"), QStringLiteral("5678")))
                              .toInteger();
    // Opens the cashier's till with 500 in cash; that float shows up later in `efectivo_esperado`.
    QCOMPARE(_c->llamar(venta, QStringLiteral("abrir_caja_app"), lista(500, cajero))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    const qint64 aceite = _producto(QStringLiteral("Aceite 1 L"), 118);
    const qint64 galletas = _producto(QStringLiteral("Galletas"), 100);

    // Dos aceites a precio de lista; unas galletas a precio fijo 59 con 10 % de descuento (53.10).
    QJsonArray lineas;
    lineas.append(QJsonObject{{QStringLiteral("product_id"), aceite}, {QStringLiteral("qty"), 2}});
    lineas.append(QJsonObject{{QStringLiteral("product_id"), galletas},
                              {QStringLiteral("qty"), 1},
                              {QStringLiteral("discount"), 10},
                              {QStringLiteral("price"), 59}});
    // Two seconds of slack so a server clock slightly behind this process does not make the date
    // check below fail.
    const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-2);
    const QJsonObject r =
        _vender(lineas, QStringLiteral("Efectivo"),
                {{QStringLiteral("partner_id"), final},
                 {QStringLiteral("nota"), QStringLiteral("Cobrado por: Efectivo (app Tarín)")},
                 {QStringLiteral("cajero_id"), cajero}});
    // Worked totals: oil 2 × 118 = 236, biscuits 59 × 0.9 = 53.10, total 289.10; ITBIS is taken
    // out of tax-inclusive prices at 18 %, 236 − 200 = 36 plus 53.10 − 45 = 8.10, giving 44.10 and
    // a subtotal of 245.
    QCOMPARE(r.value(QStringLiteral("total")).toDouble(), 289.10);
    QCOMPARE(r.value(QStringLiteral("itbis")).toDouble(), 44.10);
    QCOMPARE(r.value(QStringLiteral("subtotal")).toDouble(), 245.00);
    QVERIFY(QRegularExpression(QStringLiteral("^Venta \\d{4,}$"))
                .match(r.value(QStringLiteral("name")).toString())
                .hasMatch());
    // The returned date has no zone; it is rebuilt as UTC below so it can be compared with
    // `antes`.
    const QDateTime fecha = QDateTime::fromString(r.value(QStringLiteral("fecha")).toString(),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(fecha.isValid());
    QVERIFY(QDateTime(fecha.date(), fecha.time(), Qt::UTC) >= antes);
    // Sin e-CF pedido no hay nada fiscal en la respuesta.
    for (const char* k : {"encf", "ecf_mensaje", "qr_url"})
        QVERIFY2(!r.contains(QLatin1String(k)), k);

    const qint64 id = r.value(QStringLiteral("id")).toInteger();
    const QJsonObject pedido =
        _c->leerUno(venta, id,
                    {QStringLiteral("state"), QStringLiteral("tarin_metodo"), QStringLiteral("partner_id"),
                     QStringLiteral("cajero_id"), QStringLiteral("session_id"), QStringLiteral("note")});
    QCOMPARE(pedido.value(QStringLiteral("state")), QJsonValue(QStringLiteral("paid")));
    QCOMPARE(pedido.value(QStringLiteral("tarin_metodo")), QJsonValue(QStringLiteral("efectivo")));
    QCOMPARE(pedido.value(QStringLiteral("partner_id")).toArray().at(0).toInteger(), final);
    QCOMPARE(pedido.value(QStringLiteral("cajero_id")).toArray().at(0).toInteger(), cajero);
    QVERIFY(pedido.value(QStringLiteral("session_id")).isArray());
    QCOMPARE(pedido.value(QStringLiteral("note")),
             QJsonValue(QStringLiteral("Cobrado por: Efectivo (app Tarín)")));
    // Reads the order's lines sorted by id so row 0 is the oil and row 1 the biscuits, in the
    // order they were sent.
    const QJsonArray filas =
        _c->llamar(
              QStringLiteral("pos.order.line"), QStringLiteral("search_read"),
              lista(dominio(QStringLiteral("order_id"), id).at(0),
                    lista(QStringLiteral("qty"), QStringLiteral("price_unit"), QStringLiteral("discount"),
                          QStringLiteral("price_subtotal_incl"), QStringLiteral("tarin_itbis"))),
              {{QStringLiteral("order"), QStringLiteral("id")}})
            .toArray();
    QCOMPARE(filas.size(), 2);
    QCOMPARE(filas.at(0).toObject().value(QStringLiteral("price_unit")).toDouble(), 118.0);
    QCOMPARE(filas.at(0).toObject().value(QStringLiteral("price_subtotal_incl")).toDouble(), 236.0);
    // Per-line ITBIS: 236 − 236/1.18 = 36.
    QCOMPARE(filas.at(0).toObject().value(QStringLiteral("tarin_itbis")).toDouble(), 36.0);
    QCOMPARE(filas.at(1).toObject().value(QStringLiteral("price_unit")).toDouble(), 59.0);
    QCOMPARE(filas.at(1).toObject().value(QStringLiteral("discount")).toDouble(), 10.0);
    QCOMPARE(filas.at(1).toObject().value(QStringLiteral("price_subtotal_incl")).toDouble(), 53.10);

    // Products start with zero stock and a sale is still allowed, so stock goes negative by the
    // quantity sold.
    QCOMPARE(_existencia(aceite), -2.0);
    QCOMPARE(_existencia(galletas), -1.0);

    // La caja de Lucía suma la venta; la de la tienda, cerrada, no se entera.
    const QJsonObject caja = _c->llamar(venta, QStringLiteral("estado_caja_app"), lista(cajero)).toObject();
    QCOMPARE(caja.value(QStringLiteral("ventas")), QJsonValue(1));
    QCOMPARE(caja.value(QStringLiteral("efectivo")).toDouble(), 289.10);
    // Expected cash is the 500 opening float plus the 289.10 cash sale.
    QCOMPARE(caja.value(QStringLiteral("efectivo_esperado")).toDouble(), 789.10);
    // Sin cajero va a la caja de la tienda; cerrada, la venta queda sin sesión.
    const QJsonObject sinCaja =
        _vender(lista(QJsonObject{{QStringLiteral("product_id"), aceite}, {QStringLiteral("qty"), 1}}),
                QStringLiteral("Tarjeta"));
    // Without `cajero_id` the sale targets the store's own till, which is closed, so `session_id`
    // comes back false.
    QCOMPARE(
        _c->leerUno(venta, sinCaja.value(QStringLiteral("id")).toInteger(), {QStringLiteral("session_id")})
            .value(QStringLiteral("session_id")),
        QJsonValue(false));
    // The cashier's till still counts one sale: the card sale without a cashier did not land in
    // it.
    QCOMPARE(_c->llamar(venta, QStringLiteral("estado_caja_app"), lista(cajero))
                 .toObject()
                 .value(QStringLiteral("ventas")),
             QJsonValue(1));
}

// Each row gives list price, exempt flag and a line without product id; the test adds the product,
// sells it and checks total and ITBIS.
void PruebaServidorVentas::itbisPorLinea_data()
{
    QTest::addColumn<double>("precio");
    QTest::addColumn<bool>("exento");
    QTest::addColumn<QJsonObject>("linea"); // sin product_id
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("itbis");

    // 118 with tax included: 118 − 118/1.18 = 18 of ITBIS.
    QTest::newRow("con ITBIS incluido")
        << 118.0 << false << json(R"({"qty": 1})").toObject() << 118.0 << 18.0;
    // Exempt product: 2 × 95 = 190 with no ITBIS.
    QTest::newRow("exento") << 95.0 << true << json(R"({"qty": 2})").toObject() << 190.0 << 0.0;
    // 100 × 3 a mitad de precio = 150; 150 − 150/1.18 = 22.88.
    QTest::newRow("descuento y redondeo")
        << 100.0 << false << json(R"({"qty": 3, "discount": 50})").toObject() << 150.0 << 22.88;
    // 1.255 kg a 80 = 100.40 (por peso: la cantidad lleva decimales).
    QTest::newRow("por peso") << 80.0 << false << json(R"({"qty": 1.255})").toObject() << 100.40 << 15.32;
    // The line's `price` overrides the list price: 450 is charged instead of 500, and being exempt
    // carries no tax.
    QTest::newRow("precio fijo sobre el de lista")
        << 500.0 << true << json(R"({"qty": 1, "price": 450})").toObject() << 450.0 << 0.0;
}

void PruebaServidorVentas::itbisPorLinea()
{
    QFETCH(double, precio);
    QFETCH(bool, exento);
    QFETCH(QJsonObject, linea);
    QFETCH(double, total);
    QFETCH(double, itbis);
    // The data tag goes into the product name so each row sells its own product.
    linea.insert(QStringLiteral("product_id"),
                 _producto(QStringLiteral("Producto %1").arg(QTest::currentDataTag()), precio, exento));
    const QJsonObject r = _vender(lista(linea), QStringLiteral("efectivo"));
    QCOMPARE(r.value(QStringLiteral("total")).toDouble(), total);
    QCOMPARE(r.value(QStringLiteral("itbis")).toDouble(), itbis);
    // Subtotal is total minus ITBIS rounded to cents, e.g. 150 − 22.88 = 127.12, so floating-point
    // noise in the subtraction does not break QCOMPARE.
    QCOMPARE(r.value(QStringLiteral("subtotal")).toDouble(), std::round((total - itbis) * 100) / 100);
}

// A sale sent again with the same uuid must return the stored answer and create nothing new,
// however the repeat is shaped.
void PruebaServidorVentas::mismoUuidUnaSolaVenta()
{
    const qint64 ron = _producto(QStringLiteral("Ron añejo"), 650);
    const QJsonArray lineas =
        lista(QJsonObject{{QStringLiteral("product_id"), ron}, {QStringLiteral("qty"), 1}});
    // Fixed uuid reused by the three calls below; a different uuid further down must create a
    // second sale.
    const QJsonObject kw{{QStringLiteral("uuid"), QStringLiteral("7d0c1c52-4bd2-4c1e-9d0e-1f2a3b4c5d6e")}};
    const QJsonObject primera = _vender(lineas, QStringLiteral("Efectivo"), kw);
    QVERIFY(primera.contains(QStringLiteral("id")));
    // El reenvío de un programa al que no le llegó la respuesta: la misma, tal cual, sin otra venta.
    QCOMPARE(_vender(lineas, QStringLiteral("Efectivo"), kw), primera);
    // Aunque el reenvío venga distinto (o mal formado), la venta de ese uuid ya está hecha.
    QCOMPARE(_vender(QJsonArray{}, QStringLiteral("Tarjeta"), kw), primera);
    // Exactly one order carries this uuid after three sends.
    QCOMPARE(_c->contar(venta, dominio(QStringLiteral("uuid"), kw.value(QStringLiteral("uuid")))), 1);
    // Stock moved only once: −1, not −3.
    QCOMPARE(_existencia(ron), -1.0);
    // Otro uuid es otra venta.
    const QJsonObject otra = _vender(lineas, QStringLiteral("Efectivo"),
                                     {{QStringLiteral("uuid"), QStringLiteral("otra-venta-1")}});
    QVERIFY(otra.value(QStringLiteral("id")) != primera.value(QStringLiteral("id")));
    // The second uuid really sold: stock now −2.
    QCOMPARE(_existencia(ron), -2.0);
}

void PruebaServidorVentas::ventaACredito()
{
    // Exempt milk so the credit amount is just 4 × 75 = 300.
    const qint64 leche = _producto(QStringLiteral("Leche"), 75, true);
    const QJsonObject r =
        _vender(lista(QJsonObject{{QStringLiteral("product_id"), leche}, {QStringLiteral("qty"), 4}}),
                QStringLiteral("credito"),
                {{QStringLiteral("credito"), json(R"({"cliente": " Doña Chava ", "whatsapp": "809-555-0192",
                                                                        "plazo_dias": 15})")}});
    QCOMPARE(r.value(QStringLiteral("total")).toDouble(), 300.0);
    // The credit record is found through the order id returned by the sale.
    const QJsonArray creditos =
        _c->llamar(QStringLiteral("tarin.credito"), QStringLiteral("search_read"),
                   lista(dominio(QStringLiteral("order_id"), r.value(QStringLiteral("id"))).at(0),
                         lista(QStringLiteral("cliente"), QStringLiteral("whatsapp"), QStringLiteral("monto"),
                               QStringLiteral("saldo"), QStringLiteral("vence"), QStringLiteral("state"))))
            .toArray();
    QCOMPARE(creditos.size(), 1);
    const QJsonObject c = creditos.at(0).toObject();
    // The customer name was sent with surrounding spaces and is stored trimmed.
    QCOMPARE(c.value(QStringLiteral("cliente")), QJsonValue(QStringLiteral("Doña Chava")));
    QCOMPARE(c.value(QStringLiteral("whatsapp")), QJsonValue(QStringLiteral("809-555-0192")));
    QCOMPARE(c.value(QStringLiteral("monto")).toDouble(), 300.0);
    QCOMPARE(c.value(QStringLiteral("saldo")).toDouble(), 300.0);
    // Due date is the store's today plus the 15-day term, as an ISO date.
    QCOMPARE(c.value(QStringLiteral("vence")), QJsonValue(hoyEnTienda().addDays(15).toString(Qt::ISODate)));
    QCOMPARE(c.value(QStringLiteral("state")), QJsonValue(QStringLiteral("abierto")));
}

// A transfer sale can carry an image of the receipt in base64; it is stored as an attachment on
// the order.
void PruebaServidorVentas::soporteDeTransferencia()
{
    const qint64 cafe = _producto(QStringLiteral("Café 1 lb"), 250, true);
    const QByteArray png = pngDePrueba();
    // Makes one transfer sale with the given file name and returns its attachment, or an empty
    // object unless exactly one was created, so a missing or duplicated attachment fails the field
    // checks.
    const auto soporte = [&](const QString& nombre) {
        const QJsonObject r =
            _vender(lista(QJsonObject{{QStringLiteral("product_id"), cafe}, {QStringLiteral("qty"), 1}}),
                    QStringLiteral("Transferencia"),
                    {{QStringLiteral("soporte_b64"), QString::fromLatin1(png.toBase64())},
                     {QStringLiteral("soporte_nombre"), nombre}});
        const QJsonArray adjuntos =
            _c->llamar(
                  QStringLiteral("ir.attachment"), QStringLiteral("search_read"),
                  lista(lista(lista(QStringLiteral("res_model"), QStringLiteral("="), venta),
                              lista(QStringLiteral("res_id"), QStringLiteral("="),
                                    r.value(QStringLiteral("id")))),
                        lista(QStringLiteral("name"), QStringLiteral("datas"), QStringLiteral("mimetype"))))
                .toArray();
        return adjuntos.size() == 1 ? adjuntos.at(0).toObject() : QJsonObject{};
    };
    const QJsonObject a = soporte(QStringLiteral("Soporte transferencia.jpg"));
    QCOMPARE(a.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Soporte transferencia.jpg")));
    // The stored data decodes back to the exact PNG bytes sent.
    QCOMPARE(QByteArray::fromBase64(a.value(QStringLiteral("datas")).toString().toLatin1()), png);
    // The name ends in .jpg yet the expected mimetype is image/png, matching the bytes rather than
    // the name.
    QCOMPARE(a.value(QStringLiteral("mimetype")), QJsonValue(QStringLiteral("image/png")));
    // Un nombre con carpetas se queda en su nombre base.
    QCOMPARE(soporte(QStringLiteral("../../etc/passwd.jpg")).value(QStringLiteral("name")),
             QJsonValue(QStringLiteral("passwd.jpg")));
}

// Each row is an invalid sale, its options and a fragment of the message the person should see;
// product placeholders are replaced by real ids in `rechazos`.
void PruebaServidorVentas::rechazos_data()
{
    QTest::addColumn<QJsonArray>("args"); // "@p" es el producto de prueba
    QTest::addColumn<QJsonObject>("kwargs");
    QTest::addColumn<QString>("mensaje"); // parte del texto para la persona

    // Parses the text arguments as JSON and appends one row; `json` turns "{}" into an empty
    // options object.
    const auto fila = [](const char* nombre, const char* args, const char* kwargs, const char* mensaje) {
        QTest::newRow(nombre) << json(args).toArray() << json(kwargs).toObject()
                              << QString::fromUtf8(mensaje);
    };
    fila("sin líneas", R"([[], "efectivo"])", "{}", "no tiene productos");
    // The first argument is an object, not a list of lines, and is refused with the same message
    // as an empty sale.
    fila("líneas que no son lista", R"([{"product_id": "@p"}, "efectivo"])", "{}", "no tiene productos");
    fila("línea sin producto", R"([[{"qty": 1}], "efectivo"])", "{}", "qué producto");
    fila("producto inexistente", R"([[{"product_id": 999999, "qty": 1}], "efectivo"])", "{}", "ya no existe");
    fila("cantidad cero", R"([[{"product_id": "@p", "qty": 0}], "efectivo"])", "{}", "mayor que cero");
    fila("cantidad negativa", R"([[{"product_id": "@p", "qty": -2}], "efectivo"])", "{}", "mayor que cero");
    // A quantity given as the string "2" is refused, not converted.
    fila("cantidad como texto", R"([[{"product_id": "@p", "qty": "2"}], "efectivo"])", "{}",
         "no es un número");
    fila("descuento de más de 100", R"([[{"product_id": "@p", "qty": 1, "discount": 120}], "efectivo"])",
         "{}", "entre 0 y 100");
    fila("precio negativo", R"([[{"product_id": "@p", "qty": 1, "price": -5}], "efectivo"])", "{}",
         "no es válido");
    fila("método desconocido", R"([[{"product_id": "@p", "qty": 1}], "cheque"])", "{}",
         "Método de pago desconocido");
    fila("sin método", R"([[{"product_id": "@p", "qty": 1}]])", "{}", "método de pago");
    fila("cliente inexistente", R"([[{"product_id": "@p", "qty": 1}], "efectivo"])",
         R"({"partner_id": 999999})", "El cliente 999999 no existe");
    fila("cajero inexistente", R"([[{"product_id": "@p", "qty": 1}], "efectivo"])",
         R"({"cajero_id": 999999})", "El cajero 999999 no existe");
    // A credit sale whose customer is blank once trimmed is refused.
    fila("crédito sin cliente", R"([[{"product_id": "@p", "qty": 1}], "credito"])",
         R"({"credito": {"cliente": "  ", "whatsapp": "8095550000", "plazo_dias": 7}})", "a nombre de quién");
    // Credit details on a cash sale are refused rather than ignored.
    fila("crédito en una venta de contado", R"([[{"product_id": "@p", "qty": 1}], "efectivo"])",
         R"({"credito": {"cliente": "Ana", "whatsapp": "8095550000", "plazo_dias": 7}})", "venta a crédito");
    fila("plazo negativo", R"([[{"product_id": "@p", "qty": 1}], "credito"])",
         R"({"credito": {"cliente": "Ana", "plazo_dias": -1}})", "plazo");
    fila("soporte que no es imagen", R"([[{"product_id": "@p", "qty": 1}], "transferencia"])",
         R"({"soporte_b64": "aG9sYQ=="})", "no es una imagen");
    fila("soporte que no es base64", R"([[{"product_id": "@p", "qty": 1}], "transferencia"])",
         R"({"soporte_b64": "%%%"})", "no es una imagen");
    fila("comprobante que no es de venta", R"([[{"product_id": "@p", "qty": 1}], "efectivo"])",
         R"({"ecf_tipo": "E34"})", "no es un comprobante de venta");
    fila("uuid con espacios", R"([[{"product_id": "@p", "qty": 1}], "efectivo"])", R"({"uuid": "a b"})",
         "identificador");
    fila("producto archivado", R"([[{"product_id": "@archivado", "qty": 1}], "efectivo"])", "{}",
         "no está a la venta");
    fila("producto que no se vende", R"([[{"product_id": "@insumo", "qty": 1}], "efectivo"])", "{}",
         "no está a la venta");
    // Refused for being too small, which is distinct from the zero and negative cases above.
    fila("cantidad ínfima", R"([[{"product_id": "@p", "qty": 1e-9}], "efectivo"])", "{}",
         "demasiado pequeña");
    fila("precio fijo de 1e300", R"([[{"product_id": "@p", "qty": 1, "price": 1e300}], "efectivo"])", "{}",
         "no es válido");
    // A million units at 99 999 999 each; the raw string spans two lines and still parses as one
    // JSON array.
    fila("línea de más de mil millones", R"([[{"product_id": "@p", "qty": 1000000, "price": 99999999}],
         "efectivo"])",
         "{}", "demasiado grande");
}

// Every rejection must arrive as a normal result with an error text for the person, and must leave
// sale count and stock exactly as they were.
void PruebaServidorVentas::rechazos()
{
    QFETCH(QJsonArray, args);
    QFETCH(QJsonObject, kwargs);
    QFETCH(QString, mensaje);
    // Static so the three products are made once, on the first row, and reused by every later row
    // of this data-driven slot.
    static qint64 producto = 0, archivado = 0, insumo = 0;
    if (!producto) {
        producto = _producto(QStringLiteral("Jabón"), 40);
        archivado = _producto(QStringLiteral("Jabón viejo"), 40);
        insumo = _producto(QStringLiteral("Fundas"), 2);
        // Archiving one product and marking another as not for sale gives the "@archivado" and
        // "@insumo" rows their targets.
        QCOMPARE(_c->llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                            lista(lista(archivado), QJsonObject{{QStringLiteral("active"), false}})),
                 QJsonValue(true));
        QCOMPARE(_c->llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                            lista(lista(insumo), QJsonObject{{QStringLiteral("sale_ok"), false}})),
                 QJsonValue(true));
    }
    // Placeholders are replaced in the compact JSON text with their quotes, so "@p" becomes a bare
    // number rather than a string.
    QByteArray texto = QJsonDocument(args).toJson(QJsonDocument::Compact);
    texto.replace("\"@p\"", QByteArray::number(producto));
    texto.replace("\"@archivado\"", QByteArray::number(archivado));
    texto.replace("\"@insumo\"", QByteArray::number(insumo));
    args = QJsonDocument::fromJson(texto).array();

    const qint64 ventas = _c->contar(venta);
    const double existencia = _existencia(producto);
    // `sobre` returns the whole reply envelope, so a server-level `error` can be told apart from a
    // refusal inside `result`.
    const QJsonObject s = _c->sobre(venta, crearVenta, args, kwargs);
    // Una negativa para la persona, no un error del servidor.
    QVERIFY2(!s.contains(QStringLiteral("error")), QJsonDocument(s).toJson().constData());
    const QString error =
        s.value(QStringLiteral("result")).toObject().value(QStringLiteral("error")).toString();
    // Case-insensitive so a message that begins a sentence with a capital still matches the
    // fragment.
    QVERIFY2(error.contains(mensaje, Qt::CaseInsensitive), qPrintable(error));
    // Nada a medias.
    QCOMPARE(_c->contar(venta), ventas);
    QCOMPARE(_existencia(producto), existencia);
}

// Two oversized payloads: many lines, and a single line with a very long note.
void PruebaServidorVentas::cargasEnormes_data()
{
    QTest::addColumn<int>("lineas");
    QTest::addColumn<int>("largoNota");
    QTest::newRow("venta de 20 000 líneas") << 20000 << 0;
    QTest::newRow("nota de 20 MB") << 1 << 20 * 1024 * 1024;
}

// Lo que ninguna caja manda es ValidationError y no deja nada.
void PruebaServidorVentas::cargasEnormes()
{
    QFETCH(int, lineas);
    QFETCH(int, largoNota);
    // Static local is initialized on the first row only, so both rows sell the same product and
    // its stock must stay at zero throughout.
    static const qint64 producto = _producto(QStringLiteral("Chicle"), 5);
    QJsonArray filas;
    for (int i = 0; i < lineas; ++i)
        filas.append(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}});
    QJsonObject kwargs;
    // The note is only sent when a length is given, so the 20 000-line row carries no note.
    if (largoNota) kwargs.insert(QStringLiteral("nota"), QString(largoNota, QLatin1Char('n')));
    const qint64 ventas = _c->contar(venta);
    const QJsonObject s =
        _c->sobre(venta, crearVenta, lista(filas, QStringLiteral("efectivo")), kwargs, 60000);
    // The refusal comes back as a top-level error whose data names ValidationError, not as a
    // result with an error text.
    QCOMPARE(s.value(QStringLiteral("error"))
                 .toObject()
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             QStringLiteral("odoo.exceptions.ValidationError"));
    QCOMPARE(_c->contar(venta), ventas);
    QCOMPARE(_existencia(producto), 0.0);
}

// Una venta hecha a mano con un uuid no tiene respuesta guardada: el reenvío no se da por cobrado con {}.
void PruebaServidorVentas::uuidSinRespuestaGuardada()
{
    // Creates an order directly with a uuid, bypassing the sales method, so no stored reply exists
    // for that uuid.
    const QJsonValue id =
        _c->llamar(venta, QStringLiteral("create"),
                   lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("A mano")},
                                     {QStringLiteral("date_order"), QStringLiteral("2025-01-02 10:00:00")},
                                     {QStringLiteral("tarin_metodo"), QStringLiteral("efectivo")},
                                     {QStringLiteral("uuid"), QStringLiteral("hecha-a-mano")}}));
    QVERIFY(id.isDouble());
    const qint64 producto = _producto(QStringLiteral("Vela"), 15);
    const QJsonObject r =
        _vender(lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}}),
                QStringLiteral("efectivo"), {{QStringLiteral("uuid"), QStringLiteral("hecha-a-mano")}});
    // A resend with that uuid gets an error rather than an empty success, so the app will not
    // treat it as charged.
    QVERIFY2(r.value(QStringLiteral("error")).toString().contains(QStringLiteral("sin su respuesta")),
             QJsonDocument(r).toJson().constData());
    // The resend did not sell the candle either.
    QCOMPARE(_existencia(producto), 0.0);
}

// Mientras un comando de administración escribe la misma tienda a tandas, cada venta espera su turno y
// sale bien, en vez de fallar al momento con «database is locked».
// Una venta que esperó en la cola llega con la hora en que se hizo: se asienta a esa hora y se juzga
// por ella (un producto archivado después se vendía entonces). Una hora futura o muy vieja se rechaza.
void PruebaServidorVentas::ventaConSuHora_data()
{
    // Positive values are in the past; negative values put the sale ahead of the server clock.
    QTest::addColumn<qint64>("segundosAtras"); // hora de la venta respecto de ahora
    QTest::addColumn<bool>("archivadoDespues");
    // Empty means the sale must be recorded; otherwise it holds a fragment of the expected
    // refusal.
    QTest::addColumn<QString>("rechazo"); // vacío: se registra
    QTest::newRow("hace tres horas") << qint64(3 * 3600) << false << "";
    QTest::newRow("antes de archivar el producto") << qint64(3600) << true << "";
    // Two minutes ahead is accepted and recorded at the server's time, unlike the one hour ahead
    // in the next row.
    QTest::newRow("reloj adelantado dos minutos") << qint64(-120) << false << "";
    QTest::newRow("en el futuro") << qint64(-3600) << false << "en el futuro";
    // 40 days back is past the 30-day limit the message names.
    QTest::newRow("de hace 40 días") << qint64(40 * 86400) << false << "más de 30 días";
}

// Sells two units stamped with the row's time and checks it is recorded at that time, capped at
// now, or refused with no stock change.
void PruebaServidorVentas::ventaConSuHora()
{
    QFETCH(qint64, segundosAtras);
    QFETCH(bool, archivadoDespues);
    QFETCH(QString, rechazo);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const QDateTime hecha = ahora.addSecs(-segundosAtras);
    const qint64 producto = _producto(QStringLiteral("Galletas %1").arg(QTest::currentDataTag()), 35);
    // Archiving now and selling at a time one hour back checks that the product is judged as it
    // was when the sale was made.
    if (archivadoDespues)
        QCOMPARE(_c->llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                            lista(lista(producto), QJsonObject{{QStringLiteral("active"), false}})),
                 QJsonValue(true));
    // The time is sent in UTC in the same format the server returns for dates.
    const QJsonObject kw{{QStringLiteral("fecha"), hecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    const QJsonArray lineas = lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 2}});
    const QJsonObject r = _vender(lineas, QStringLiteral("Efectivo"), kw);
    if (!rechazo.isEmpty()) {
        QVERIFY2(r.value(QStringLiteral("error")).toString().contains(rechazo), qPrintable(r.value("error").toString()));
        QCOMPARE(_existencia(producto), 0.0);
        return;
    }
    QVERIFY2(r.contains(QStringLiteral("id")), QJsonDocument(r).toJson().constData());
    QCOMPARE(_existencia(producto), -2.0);
    const QString fecha =
        _c->leerUno(venta, r.value(QStringLiteral("id")).toInteger(), {QStringLiteral("date_order")})
            .value(QStringLiteral("date_order"))
            .toString();
    // Nunca después de ahora: el reloj adelantado se asienta a la hora del servidor.
    const QDateTime esperada = std::min(hecha, ahora);
    QDateTime asentada = QDateTime::fromString(fecha, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The stored date has no zone; reading it as UTC matches how `hecha` was built.
    asentada.setTimeZone(QTimeZone::utc());
    // Allows five seconds between this process's clock and the server's recording.
    QVERIFY2(qAbs(asentada.secsTo(esperada)) <= 5, qPrintable(fecha));
    // Sin hora, el mismo producto archivado ya no se vende ahora.
    if (archivadoDespues)
        QVERIFY(_vender(lineas, QStringLiteral("Efectivo")).value(QStringLiteral("error")).toString().contains(
            QStringLiteral("no está a la venta")));
}

// Runs a large taxpayer-register import as a separate process against the same data folder while
// selling one bread after another, and expects every sale to succeed.
void PruebaServidorVentas::ventaEsperaALaImportacion()
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("DGII_RNC.TXT"));
    {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray todo;
        // 120 000 pipe-separated rows with distinct nine-digit ids starting at 100000000, so the
        // import runs long enough to overlap the sales below.
        for (int i = 0; i < 120000; ++i)
            todo += QByteArray::number(100000000 + i) + "|CONTRIBUYENTE " + QByteArray::number(i) +
                    "|COMERCIAL|VENTA AL POR MENOR||||01/02/2010|ACTIVO|NORMAL\n";
        QCOMPARE(f.write(todo), todo.size());
    }
    const qint64 producto = _producto(QStringLiteral("Pan"), 10);
    QProcess importar;
    // The server binary comes from the TARIN_TIENDA_BIN environment variable; an empty value
    // leaves the process unstarted and the next check fails.
    importar.start(qEnvironmentVariable("TARIN_TIENDA_BIN"),
                   {QStringLiteral("--datos"), _s.carpetaDatos(), QStringLiteral("--importar-rnc"), ruta,
                    QStringLiteral("ventas")});
    QVERIFY(importar.waitForStarted());
    int durante = 0;
    QStringList fallas;
    // Sells while the import runs, capped at 400 sales so the loop ends even if the import takes
    // longer.
    while (importar.state() != QProcess::NotRunning && durante < 400) {
        const QJsonObject s = _c->sobre(
            venta, crearVenta,
            lista(lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}}),
                  QStringLiteral("efectivo")));
        // A reply without a sale id in `result`, whether a refusal or a server error, is collected
        // as a failure so the first one can be shown.
        if (!s.value(QStringLiteral("result")).toObject().contains(QStringLiteral("id")))
            fallas << QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
        ++durante;
        // A zero wait only refreshes the process state so the loop condition sees when the import
        // ends.
        importar.waitForFinished(0);
    }
    // If the sale cap ended the loop first, waits up to two minutes for the import to finish.
    if (importar.state() != QProcess::NotRunning) QVERIFY(importar.waitForFinished(120000));
    QCOMPARE(importar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(importar.exitCode(), 0);
    QVERIFY2(fallas.isEmpty(), qPrintable(fallas.value(0)));
    QVERIFY(durante > 0);
    // Each successful sale took one bread, so stock equals minus the number of loop passes.
    QCOMPARE(_existencia(producto), -double(durante));
}

// Uses its own store to follow e-CF numbering from setup through an exhausted range and a
// tax-credit invoice that needs a buyer with RNC.
void PruebaServidorVentas::numeracionEcf()
{
    Conexion c = _tienda(_s, QStringLiteral("fiscal"));
    QCOMPARE(c.llamar(venta, QStringLiteral("emite_ecf_app")), QJsonValue(false));
    // Company id 1 gets an RNC written with dashes and e-CF switched on.
    c.llamar(QStringLiteral("res.company"), QStringLiteral("write"),
             lista(lista(1), QJsonObject{{QStringLiteral("vat"), QStringLiteral("1-31-24567-6")},
                                         {QStringLiteral("tarin_ecf_activo"), true}}));
    // Con RNC y activado, pero sin rangos todavía, no emite.
    QCOMPARE(c.llamar(venta, QStringLiteral("emite_ecf_app")), QJsonValue(false));
    // E32 gets only two numbers, 41 and 42, so the third E32 sale below runs out; E31 gets 1 to
    // 10.
    for (const char* r : {R"({"ecf_tipo": "E32", "desde": 41, "hasta": 42})",
                          R"({"ecf_tipo": "E31", "desde": 1, "hasta": 10})"})
        QVERIFY(c.llamar(rangos, QStringLiteral("create"), lista(json(r))).isDouble());
    QCOMPARE(c.llamar(venta, QStringLiteral("emite_ecf_app")), QJsonValue(true));
    // Un rango que se solapa con otro del mismo tipo no entra.
    QVERIFY(c.sobre(rangos, QStringLiteral("create"),
                    lista(json(R"({"ecf_tipo": "E32", "desde": 42, "hasta": 50})")))
                .contains(QStringLiteral("error")));

    const qint64 plantilla = c.llamar(QStringLiteral("product.template"), QStringLiteral("create"),
                                      lista(json(R"({"name": "Refresco", "list_price": 59})")))
                                 .toInteger();
    // The sellable variant is looked up from the template just created.
    const qint64 refresco = c.llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                                     dominio(QStringLiteral("product_tmpl_id"), plantilla))
                                .toArray()
                                .at(0)
                                .toInteger();
    const QJsonArray lineas =
        lista(lista(QJsonObject{{QStringLiteral("product_id"), refresco}, {QStringLiteral("qty"), 2}}),
              QStringLiteral("Efectivo"));
    const QJsonObject e32{{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}};

    const QJsonObject primera = c.llamar(venta, crearVenta, lineas, e32).toObject();
    // The number is the type plus the sequence zero-padded to ten digits: 41 gives E320000000041.
    QCOMPARE(primera.value(QStringLiteral("encf")), QJsonValue(QStringLiteral("E320000000041")));
    QCOMPARE(primera.value(QStringLiteral("ecf_titulo")),
             QJsonValue(QStringLiteral("Factura de Consumo Electrónica")));
    QCOMPARE(primera.value(QStringLiteral("estado_dgii")), QJsonValue(QStringLiteral("PROCESANDO")));
    const QString codigo = primera.value(QStringLiteral("codigo_seguridad")).toString();
    // The security code must be exactly six letters or digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{6}$")).match(codigo).hasMatch(),
             qPrintable(codigo));
    QVERIFY(!primera.contains(QStringLiteral("ecf_mensaje")));
    // El QR lleva la consulta del timbre con sus valores codificados.
    const QUrl qr(primera.value(QStringLiteral("qr_url")).toString());
    QCOMPARE(qr.toString(QUrl::RemoveQuery), QStringLiteral("https://ecf.dgii.gov.do/ecf/ConsultaTimbre"));
    const QUrlQuery q(qr);
    // The issuer RNC appears in the QR with its dashes removed: 1-31-24567-6 becomes 131245676.
    QCOMPARE(q.queryItemValue(QStringLiteral("RncEmisor")), QStringLiteral("131245676"));
    // A consumer invoice without a buyer carries no buyer RNC.
    QVERIFY(!q.hasQueryItem(QStringLiteral("RncComprador")));
    QCOMPARE(q.queryItemValue(QStringLiteral("ENCF")), QStringLiteral("E320000000041"));
    // Two refreshments at 59 give 118, written with two decimals.
    QCOMPARE(q.queryItemValue(QStringLiteral("MontoTotal")), QStringLiteral("118.00"));
    QCOMPARE(q.queryItemValue(QStringLiteral("CodigoSeguridad")), codigo);
    QCOMPARE(q.queryItemValue(QStringLiteral("FechaEmision")),
             hoyEnTienda().toString(QStringLiteral("dd-MM-yyyy")));
    // The signing date is checked in the raw URL text: today's date followed by an encoded space,
    // which precedes the time.
    QVERIFY(primera.value(QStringLiteral("qr_url"))
                .toString()
                .contains(QStringLiteral("FechaFirma=") +
                          hoyEnTienda().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("%20")));
    QCOMPARE(c.leerUno(venta, primera.value(QStringLiteral("id")).toInteger(), {QStringLiteral("encf")})
                 .value(QStringLiteral("encf")),
             QJsonValue(QStringLiteral("E320000000041")));

    // The second E32 sale takes the last number in the range, 42.
    QCOMPARE(c.llamar(venta, crearVenta, lineas, e32).toObject().value(QStringLiteral("encf")),
             QJsonValue(QStringLiteral("E320000000042")));
    // Rango agotado: la venta se registra igual, sin comprobante y con el porqué.
    const QJsonObject agotada = c.llamar(venta, crearVenta, lineas, e32).toObject();
    QVERIFY(agotada.value(QStringLiteral("id")).isDouble());
    QVERIFY(!agotada.contains(QStringLiteral("encf")));
    QVERIFY2(agotada.value(QStringLiteral("ecf_mensaje")).toString().contains(QStringLiteral("agotaron")),
             qPrintable(agotada.value(QStringLiteral("ecf_mensaje")).toString()));
    // The range reports two numbers used, the failed third attempt not counted.
    QCOMPARE(c.llamar(rangos, QStringLiteral("search_read"),
                      lista(dominio(QStringLiteral("ecf_tipo"), QStringLiteral("E32")).at(0),
                            lista(QStringLiteral("usados"))))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("usados")),
             QJsonValue(2));

    // E31 pide un comprador con RNC: sin él se rechaza y no se gasta número ni se vende.
    const QJsonObject e31{{QStringLiteral("ecf_tipo"), QStringLiteral("E31")}};
    // Count before the E31 attempt so it can be shown that the refused sale created no order.
    const qint64 ventas = c.contar(venta);
    QVERIFY(c.llamar(venta, crearVenta, lineas, e31)
                .toObject()
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("RNC")));
    QCOMPARE(c.contar(venta), ventas);
    // A company customer whose RNC is given with dashes; the QR below shows it as 101556676.
    const qint64 empresa = c.llamar(QStringLiteral("res.partner"), QStringLiteral("create"),
                                    lista(json(R"({"name": "Colmado Los Primos", "vat": "101-55667-6",
                                                   "company_type": "company"})")))
                               .toInteger();
    QJsonObject conCliente = e31;
    conCliente.insert(QStringLiteral("partner_id"), empresa);
    const QJsonObject credito = c.llamar(venta, crearVenta, lineas, conCliente).toObject();
    // The first E31 sale gets number 1 of its range: E310000000001.
    QCOMPARE(credito.value(QStringLiteral("encf")), QJsonValue(QStringLiteral("E310000000001")));
    QCOMPARE(credito.value(QStringLiteral("ecf_titulo")),
             QJsonValue(QStringLiteral("Factura de Crédito Fiscal Electrónica")));
    QCOMPARE(QUrlQuery(QUrl(credito.value(QStringLiteral("qr_url")).toString()))
                 .queryItemValue(QStringLiteral("RncComprador")),
             QStringLiteral("101556676"));
}

// Each row sets up the company and the store's only active range, then sells an E32 and expects
// either a number or a message explaining why not.
void PruebaServidorVentas::sinComprobante_data()
{
    QTest::addColumn<QJsonObject>("empresa");
    QTest::addColumn<QJsonObject>("rango"); // el único rango activo de la tienda, sin sus números
    QTest::addColumn<bool>("emite");
    QTest::addColumn<QString>("mensaje");

    // The two e-CF conditions that hold in the rows meant to emit: an RNC and e-CF switched on.
    const QJsonObject conRnc = json(R"({"vat": "131245676", "tarin_ecf_activo": true})").toObject();
    const QJsonObject vigente = json(R"({"ecf_tipo": "E32"})").toObject();
    QTest::newRow("tienda sin RNC") << json(R"({"vat": false, "tarin_ecf_activo": true})").toObject()
                                    << vigente << false << QStringLiteral("no tiene RNC");
    QTest::newRow("e-CF sin activar") << json(R"({"vat": "131245676", "tarin_ecf_activo": false})").toObject()
                                      << vigente << false << QStringLiteral("no está activado");
    // The only range is E31, so the store can still emit and reports true, but the E32 sale asked
    // for finds no range.
    QTest::newRow("tipo sin rango") << conRnc << json(R"({"ecf_tipo": "E31"})").toObject() << true
                                    << QStringLiteral("No hay un rango autorizado de E32");
    // An expiry of yesterday makes the range unusable and e-CF reported off.
    QJsonObject vencido = vigente;
    vencido.insert(QStringLiteral("vencimiento"), hoyEnTienda().addDays(-1).toString(Qt::ISODate));
    QTest::newRow("rango vencido") << conRnc << vencido << false << QStringLiteral("vencido");
    // Vence hoy: todavía sirve.
    QJsonObject venceHoy = vigente;
    venceHoy.insert(QStringLiteral("vencimiento"), hoyEnTienda().toString(Qt::ISODate));
    QTest::newRow("rango que vence hoy") << conRnc << venceHoy << true << QString();
}

// Rows share one store through static locals; each row rewrites the company, archives every
// earlier range and creates a fresh one with numbers no earlier row used.
void PruebaServidorVentas::sinComprobante()
{
    QFETCH(QJsonObject, empresa);
    QFETCH(QJsonObject, rango);
    QFETCH(bool, emite);
    QFETCH(QString, mensaje);
    // Static so the store is created and logged into only on the first row; later rows reuse the
    // same connection.
    static Conexion c = _tienda(_s, QStringLiteral("sin-ecf"));
    static qint64 producto = 0;
    // The bread product is created once, on the first row, and reused by later rows.
    if (!producto) {
        const qint64 t = c.llamar(QStringLiteral("product.template"), QStringLiteral("create"),
                                  lista(json(R"({"name": "Pan", "list_price": 10})")))
                             .toInteger();
        producto = c.llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                            dominio(QStringLiteral("product_tmpl_id"), t))
                       .toArray()
                       .at(0)
                       .toInteger();
    }
    // The row's company settings replace the previous row's on company id 1.
    QCOMPARE(c.llamar(QStringLiteral("res.company"), QStringLiteral("write"), lista(lista(1), empresa)),
             QJsonValue(true));
    // Every range still active, found with an empty domain, is archived so the range created below
    // is the only live one.
    const QJsonArray viejos = c.llamar(rangos, QStringLiteral("search"), lista(QJsonArray{})).toArray();
    if (!viejos.isEmpty())
        c.llamar(rangos, QStringLiteral("write"), lista(viejos, json(R"({"active": false})")));
    // Los rangos archivados siguen contando para no repetir números: cada fila usa los suyos.
    static int fila = 0;
    // Row n uses numbers n×1000+1 to n×1000+100, e.g. the third row (n = 2) gets 2001 to 2100, so
    // archived ranges from earlier rows never collide.
    rango.insert(QStringLiteral("desde"), fila * 1000 + 1);
    rango.insert(QStringLiteral("hasta"), fila * 1000 + 100);
    ++fila;
    QVERIFY(c.llamar(rangos, QStringLiteral("create"), lista(rango)).isDouble());

    // What the app asks before offering an invoice must agree with the row's setup.
    QCOMPARE(c.llamar(venta, QStringLiteral("emite_ecf_app")), QJsonValue(emite));
    const QJsonObject r =
        c.llamar(
             venta, crearVenta,
             lista(lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}}),
                   QStringLiteral("efectivo")),
             {{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}})
            .toObject();
    // Whether or not a number is issued, the sale itself is always recorded.
    QVERIFY(r.value(QStringLiteral("id")).isDouble());
    if (mensaje.isEmpty()) {
        QVERIFY(r.value(QStringLiteral("encf")).toString().startsWith(QStringLiteral("E32")));
        return;
    }
    QVERIFY(!r.contains(QStringLiteral("encf")));
    QVERIFY2(r.value(QStringLiteral("ecf_mensaje")).toString().contains(mensaje),
             qPrintable(r.value(QStringLiteral("ecf_mensaje")).toString()));
}

// Starts its own server whose sales reply 1.5 s late, to check that a client which gave up and
// resends gets the first sale back, even across a restart.
void PruebaServidorVentas::respuestaTardiaYReinicio()
{
    ServidorTienda s;
    // Sales on this server take 1500 before replying; the timing checks below rely on this value.
    s.retrasoVenta(1500);
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    Conexion c = _tienda(s, QStringLiteral("tarde"));
    const qint64 t = c.llamar(QStringLiteral("product.template"), QStringLiteral("create"),
                              lista(json(R"({"name": "Salami", "list_price": 150})")))
                         .toInteger();
    const qint64 salami = c.llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                                   dominio(QStringLiteral("product_tmpl_id"), t))
                              .toArray()
                              .at(0)
                              .toInteger();
    const QJsonArray args =
        lista(lista(QJsonObject{{QStringLiteral("product_id"), salami}, {QStringLiteral("qty"), 1}}),
              QStringLiteral("efectivo"));
    const QJsonObject kw{{QStringLiteral("uuid"), QStringLiteral("venta-tardia")}};

    // El programa se cansa antes de que llegue la respuesta; la venta ya quedó hecha.
    QElapsedTimer reloj;
    reloj.start();
    // The client gives up after 300, long before the delayed reply, and `sobre` returns an empty
    // object.
    QVERIFY(c.sobre(venta, crearVenta, args, kw, 300).isEmpty());
    // Mientras tanto el servidor atiende lo demás sin esperar esa respuesta.
    QCOMPARE(c.contar(venta), 1);
    // Less than the 1.5 s delay has passed, so the count was not held up behind the pending reply.
    QVERIFY(reloj.elapsed() < 1500);
    // Quien reenvía y espera recibe la venta de antes; entretanto venció la espera de la primera respuesta,
    // cuya conexión ya no existe.
    const QJsonObject reenvio = c.llamar(venta, crearVenta, args, kw).toObject();
    // The resend waits out the delay and gets the first sale, number 0001, instead of a new one.
    QCOMPARE(reenvio.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Venta 0001")));
    QVERIFY(reloj.elapsed() >= 1500);
    QCOMPARE(c.contar(venta), 1);

    // Reinicio a mitad de camino: mismo puerto, mismos datos.
    const QString base = s.base();
    // Stops, removes the delay and restarts on the same base address and data; the uuid's reply
    // must still be stored.
    s.detener();
    s.retrasoVenta(0);
    QVERIFY2(s.reiniciar(), qPrintable(s.ultimoError()));
    QCOMPARE(s.base(), base);
    // A fresh login is needed after the restart.
    QVERIFY(c.entrar(QStringLiteral("tienda_tarde"), QStringLiteral("clave-tarde")));
    // After the restart the same uuid returns exactly the reply given before, and still no second
    // order exists.
    QCOMPARE(c.llamar(venta, crearVenta, args, kw).toObject(), reenvio);
    QCOMPARE(c.contar(venta), 1);
}

// Checks that a demo store comes ready to sell with e-CF: company data for the receipt, a walk-in
// customer, exempt and taxed products, past invoices, and a new sale that continues the numbering.
void PruebaServidorVentas::demoEmiteEcf()
{
    ServidorTienda s;
    // `crearDemo` returns the login password, or an empty string on failure.
    const QString clave = s.crearDemo(QStringLiteral("clave-demo"));
    QVERIFY2(!clave.isEmpty(), qPrintable(s.ultimoError()));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    Conexion c(&_red, s.base());
    QVERIFY(c.entrar(QStringLiteral("tienda_demo-tienda"), clave));

    QCOMPARE(c.llamar(venta, QStringLiteral("emite_ecf_app")), QJsonValue(true));
    // The whole capability object is compared, so any extra or missing flag fails.
    QCOMPARE(c.llamar(venta, QStringLiteral("capacidades_app")),
             json(R"({"venta_uuid": true, "venta_fecha": true, "verificar_pin": true})"));
    // La empresa como la lee el recibo.
    const QJsonObject empresa =
        c.llamar(QStringLiteral("res.company"), QStringLiteral("read"),
                 lista(lista(1),
                       json(R"(["name", "vat", "phone", "email", "street", "street2", "city", "logo"])")))
            .toArray()
            .at(0)
            .toObject();
    // Every receipt field except street2 must be filled; street2 is expected to be false, meaning
    // unset.
    for (const char* k : {"name", "vat", "phone", "email", "street", "city"})
        QVERIFY2(!empresa.value(QLatin1String(k)).toString().isEmpty(), k);
    QCOMPARE(empresa.value(QStringLiteral("street2")), QJsonValue(false));
    // The logo must decode from base64 into a valid PNG image.
    QVERIFY(!QImage::fromData(
                 QByteArray::fromBase64(empresa.value(QStringLiteral("logo")).toString().toLatin1()), "PNG")
                 .isNull());

    const QJsonArray final = c.llamar(QStringLiteral("res.partner"), QStringLiteral("search"),
                                      dominio(QStringLiteral("name"), QStringLiteral("Consumidor Final")),
                                      {{QStringLiteral("limit"), 1}})
                                 .toArray();
    QCOMPARE(final.size(), 1);
    // The demo holds both exempt and taxed products, so receipts show both kinds of line.
    QVERIFY(c.contar(QStringLiteral("product.product"), dominio(QStringLiteral("tarin_exento"), true)) > 0);
    QVERIFY(c.contar(QStringLiteral("product.product"), dominio(QStringLiteral("tarin_exento"), false)) > 0);
    // Ventas de días pasados con sus comprobantes, y una venta nueva sigue la numeración.
    QVERIFY(c.contar(venta, lista(json(R"([["encf", "!=", false]])"))) > 0);
    // Takes any sellable variant from the demo catalogue.
    const qint64 producto =
        c.llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                 lista(json(R"([["sale_ok", "=", true]])")), {{QStringLiteral("limit"), 1}})
            .toArray()
            .at(0)
            .toInteger();
    const QJsonObject r =
        c.llamar(
             venta, crearVenta,
             lista(lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), 1}}),
                   QStringLiteral("Efectivo")),
             {{QStringLiteral("partner_id"), final.at(0)},
              {QStringLiteral("ecf_tipo"), QStringLiteral("E32")}})
            .toObject();
    // The new number is E32 followed by ten digits; the whole reply is shown if it does not match.
    QVERIFY2(QRegularExpression(QStringLiteral("^E32\\d{10}$"))
                 .match(r.value(QStringLiteral("encf")).toString())
                 .hasMatch(),
             QJsonDocument(r).toJson().constData());
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(PruebaServidorVentas)
#include "prueba_servidor_ventas.moc"
