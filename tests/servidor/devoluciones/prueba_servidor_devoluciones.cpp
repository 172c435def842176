// Devoluciones en tarin-tienda por HTTP real en 127.0.0.1, con las llamadas del programa: las ventas
// recientes, la devolución con su reembolso en efectivo (existencias, caja, cierre del día), los rechazos
// sin nada escrito y la caja por la que sale el efectivo cuando la llamada no nombra cajero.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QRegularExpression>
#include <QtTest>

using namespace RpcTienda;

namespace {

// Every sale, refund and till call in these tests goes to this model. A refund is stored as one
// more record of it: its id is read back with leerUno on this same model.
const QString venta = QStringLiteral("pos.order");
// The line model is read through _lineasDe and counted in rechazos, to check that a rejected
// refund adds no lines.
const QString linea = QStringLiteral("pos.order.line");
// The refund call. The helper _devolver sends it through llamar and uses the result as an object.
// The tests that expect an error send it through sobre instead and read the error's name and
// message.
const QString devolver = QStringLiteral("crear_devolucion_app");

// Builds a line with just product and quantity. The quantity is a QJsonValue, so plain integers go
// straight in. Sale lines that need a discount or price get that key inserted afterwards.
QJsonObject pieza(qint64 producto, const QJsonValue& qty)
{
    return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
}

} // namespace

// QtTest runs the private slots in declaration order, and these tests depend on it.
// ventasRecientes looks for the sale stored in _ventaDevuelta by the first test, and expects the
// café refund made by sinCajaAbiertaSeRegistraIgual. sinCajaAbiertaSeRegistraIgual expects every
// till to have been closed by the tests before it.
class PruebaServidorDevoluciones : public QObject
{
    Q_OBJECT

private slots:
    // Starts one server and one shop. All tests except the demo test share them through _c.
    void initTestCase();

    void devolverDeLaCajaDeLaTienda();
    void repartoEntreLineasDelMismoProducto();
    void rechazos_data();
    void rechazos();
    void sinCajaDeLaTiendaVaALaMasReciente();
    void sinCajaAbiertaSeRegistraIgual();
    void ventasRecientes();
    void demoConVentasParaDevolver();

private:
    // Every sale is paid in cash. kwargs carries extras such as cajero_id, which charges the sale
    // to a cashier's till.
    QJsonObject _vender(const QJsonArray& lineas, const QJsonObject& kwargs = {});
    // Always refunds in cash. The rejection table covers the card case separately.
    QJsonObject _devolver(const QString& nombre, const QJsonArray& lineas);
    // With the default null cashier, this reads the shop's own till. That is the till the first
    // test opens with a null cashier.
    QJsonObject _caja(const QJsonValue& cajero = QJsonValue::Null);
    // Lines come back sorted by id. Index i therefore follows the order in which lines were
    // created, which the line-by-line comparisons rely on. The record id comes back alongside the
    // requested fields and is read by the first two tests.
    QJsonArray _lineasDe(qint64 pedido);

    // Shared by _c and by the Conexion the demo test builds for its own server.
    QNetworkAccessManager _red;
    ServidorTienda _s;
    // Created in initTestCase, once the server has started and base() is known.
    std::unique_ptr<Conexion> _c;
    // Set by the first test and read by ventasRecientes.
    QString _ventaDevuelta; // la primera venta, ya devuelta en parte
    // La venta de la tabla de rechazos, hecha en su primera fila.
    struct Rechazos
    {
        // A zero here means the fixture for the rejection table has not been built yet.
        qint64 leche = 0;
        qint64 pan = 0;
        QString venta;
        QString devolucion;
    } _rechazos;
};

void PruebaServidorDevoluciones::initTestCase()
{
    // The server must be running before crearTienda and base() are used.
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    const QString clave = QStringLiteral("clave-devoluciones");
    QVERIFY2(_s.crearTienda(QStringLiteral("devoluciones"), QStringLiteral("admin"), clave),
             qPrintable(_s.ultimoError()));
    _c = std::make_unique<Conexion>(&_red, _s.base());
    // Logs in under the database name tienda_devoluciones, with the same key that created the
    // shop.
    QVERIFY(_c->entrar(QStringLiteral("tienda_devoluciones"), clave));
}

QJsonObject PruebaServidorDevoluciones::_vender(const QJsonArray& lineas, const QJsonObject& kwargs)
{
    return _c
        ->llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, QStringLiteral("efectivo")), kwargs)
        .toObject();
}

QJsonObject PruebaServidorDevoluciones::_devolver(const QString& nombre, const QJsonArray& lineas)
{
    return _c->llamar(venta, devolver, lista(nombre, lineas, QStringLiteral("efectivo"))).toObject();
}

QJsonObject PruebaServidorDevoluciones::_caja(const QJsonValue& cajero)
{
    return _c->llamar(venta, QStringLiteral("estado_caja_app"), lista(cajero)).toObject();
}

QJsonArray PruebaServidorDevoluciones::_lineasDe(qint64 pedido)
{
    return _c
        ->llamar(linea, QStringLiteral("search_read"),
                 lista(dominio(QStringLiteral("order_id"), pedido).at(0),
                       lista(QStringLiteral("qty"), QStringLiteral("price_subtotal_incl"),
                             QStringLiteral("tarin_itbis"), QStringLiteral("refunded_orderline_id"))),
                 {{QStringLiteral("order"), QStringLiteral("id")}})
        .toArray();
}

void PruebaServidorDevoluciones::devolverDeLaCajaDeLaTienda()
{
    // Opens the shop's till (null cashier) with 500 in cash. That float makes the expected cash
    // 500 + 320 = 820 after the sale.
    QCOMPARE(_c->llamar(venta, QStringLiteral("abrir_caja_app"), lista(500, QJsonValue::Null))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    const qint64 arroz = crearProducto(*_c, QStringLiteral("Arroz 5 lb"), 100);
    const qint64 jugo = crearProducto(*_c, QStringLiteral("Jugo"), 50);
    // 3 de arroz con 10 % de descuento (270.00) y un jugo (50.00).
    QJsonObject conDescuento = pieza(arroz, 3);
    conDescuento.insert(QStringLiteral("discount"), 10);
    const QJsonObject v = _vender(lista(conDescuento, pieza(jugo, 1)));
    // 3 × 100 less 10 % gives 270, plus 50 for the juice: 320.
    QCOMPARE(v.value(QStringLiteral("total")).toDouble(), 320.0);
    _ventaDevuelta = v.value(QStringLiteral("name")).toString();
    QCOMPARE(_caja().value(QStringLiteral("efectivo_esperado")).toDouble(), 820.0);

    // Two bags at the discounted 90 each. The refund is therefore 180, not 200.
    const QJsonObject d = _devolver(_ventaDevuelta, lista(pieza(arroz, 2)));
    const QString referencia = d.value(QStringLiteral("name")).toString();
    QVERIFY2(referencia.startsWith(QStringLiteral("Devolución ")), qPrintable(referencia));
    // Starting with no stock, rice went to -3 on the sale and back to -1 with the 2 returned.
    // Juice stays at -1.
    QCOMPARE(existencia(*_c, arroz), -1.0);
    QCOMPARE(existencia(*_c, jugo), -1.0);

    // Lo guardado: montos y cantidades negativos, ligados a la venta y a su línea.
    const qint64 id = d.value(QStringLiteral("id")).toInteger();
    const QJsonObject guardada = _c->leerUno(
        venta, id,
        {QStringLiteral("amount_total"), QStringLiteral("amount_tax"), QStringLiteral("tarin_metodo"),
         QStringLiteral("tarin_devolucion_de"), QStringLiteral("session_id")});
    QCOMPARE(guardada.value(QStringLiteral("amount_total")).toDouble(), -180.0);
    QCOMPARE(guardada.value(QStringLiteral("amount_tax")).toDouble(), -27.46);
    QCOMPARE(guardada.value(QStringLiteral("tarin_metodo")), QJsonValue(QStringLiteral("efectivo")));
    QCOMPARE(guardada.value(QStringLiteral("tarin_devolucion_de")).toArray().at(0).toInteger(),
             v.value(QStringLiteral("id")).toInteger());
    // The refund is booked in the same till session as the sale it refunds.
    QCOMPARE(guardada.value(QStringLiteral("session_id")).toArray().at(0).toInteger(),
             _c->leerUno(venta, v.value(QStringLiteral("id")).toInteger(), {QStringLiteral("session_id")})
                 .value(QStringLiteral("session_id"))
                 .toArray()
                 .at(0)
                 .toInteger());
    const QJsonArray lineas = _lineasDe(id);
    QCOMPARE(lineas.size(), 1);
    QCOMPARE(lineas.at(0).toObject().value(QStringLiteral("qty")).toDouble(), -2.0);
    QCOMPARE(lineas.at(0).toObject().value(QStringLiteral("price_subtotal_incl")).toDouble(), -180.0);
    // The refunded line points to the sold rice line. That is the first line of the sale, by id.
    QCOMPARE(
        lineas.at(0).toObject().value(QStringLiteral("refunded_orderline_id")).toArray().at(0).toInteger(),
        _lineasDe(v.value(QStringLiteral("id")).toInteger())
            .at(0)
            .toObject()
            .value(QStringLiteral("id"))
            .toInteger());

    // La caja de la tienda y el cierre del día ven el reembolso; la devolución no es una venta más.
    const QJsonObject caja = _caja();
    // 820 - 180 = 640 expected in cash. The total nets to 320 - 180 = 140, and the sale count
    // stays at 1.
    QCOMPARE(caja.value(QStringLiteral("efectivo_esperado")).toDouble(), 640.0);
    QCOMPARE(caja.value(QStringLiteral("total")).toDouble(), 140.0);
    QCOMPARE(caja.value(QStringLiteral("ventas")), QJsonValue(1));
    const QJsonObject arqueo = _c->llamar(venta, QStringLiteral("arqueo_dia")).toObject();
    QCOMPARE(arqueo.value(QStringLiteral("efectivo_esperado")).toDouble(), 640.0);
    QCOMPARE(arqueo.value(QStringLiteral("total")).toDouble(), 140.0);
    QCOMPARE(arqueo.value(QStringLiteral("cantidad")), QJsonValue(1));
    // La lista de ventas de hoy del corte la trae con su monto negativo.
    const QJsonArray deHoy = _c->llamar(venta, QStringLiteral("search_read"),
                                        lista(json(R"([["state", "in", ["paid", "done", "invoiced"]]])"),
                                              lista(QStringLiteral("name"), QStringLiteral("amount_total"))))
                                 .toArray();
    double suma = 0;
    for (const QJsonValue& o : deHoy)
        suma += o.toObject().value(QStringLiteral("amount_total")).toDouble();
    QCOMPARE(suma, 140.0);

    // Dos más del mismo arroz: sólo queda 1. Nada se escribe.
    const qint64 pedidos = _c->contar(venta);
    const QJsonObject otra =
        _c->sobre(venta, devolver, lista(_ventaDevuelta, lista(pieza(arroz, 2)), QStringLiteral("efectivo")));
    // The refusal comes back as an error envelope through sobre, not as a result.
    QCOMPARE(datoDeError(otra, QStringLiteral("name")), QStringLiteral("odoo.exceptions.UserError"));
    QCOMPARE(
        datoDeError(otra, QStringLiteral("message")),
        QStringLiteral("De «Arroz 5 lb» se vendieron 3 y ya se devolvieron 2: se pueden devolver hasta 1."));
    QCOMPARE(_c->contar(venta), pedidos);
    QCOMPARE(existencia(*_c, arroz), -1.0);
    QCOMPARE(_caja().value(QStringLiteral("efectivo_esperado")).toDouble(), 640.0);

    // Cerrar asienta lo esperado con el reembolso ya restado.
    QCOMPARE(_c->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(640, QJsonValue::Null))
                 .toObject()
                 .value(QStringLiteral("efectivo_esperado"))
                 .toDouble(),
             640.0);
}

// The returned units are spread over the sale lines in line order. Each line gives no more than it
// sold.
void PruebaServidorDevoluciones::repartoEntreLineasDelMismoProducto()
{
    const qint64 queso = crearProducto(*_c, QStringLiteral("Queso"), 100);
    QJsonObject primera = pieza(queso, 1), segunda = pieza(queso, 2);
    segunda.insert(QStringLiteral("price"), 80);
    // First line is 1 at 100; the second is 2 at the lowered price of 80.
    const QJsonObject v = _vender(lista(primera, segunda));
    const QString nombre = v.value(QStringLiteral("name")).toString();

    // Returning 2 takes the single unit of the first line (100) and one from the second (80): 180.
    const QJsonObject d = _devolver(nombre, lista(pieza(queso, 2)));
    QCOMPARE(d.value(QStringLiteral("total")).toDouble(), 180.0);
    const QJsonArray vendidas = _lineasDe(v.value(QStringLiteral("id")).toInteger());
    const QJsonArray devueltas = _lineasDe(d.value(QStringLiteral("id")).toInteger());
    // Each refund line points to the sold line it draws from, in the same position.
    QCOMPARE(devueltas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = devueltas.at(i).toObject();
        QCOMPARE(o.value(QStringLiteral("qty")).toDouble(), -1.0);
        QCOMPARE(o.value(QStringLiteral("refunded_orderline_id")).toArray().at(0).toInteger(),
                 vendidas.at(i).toObject().value(QStringLiteral("id")).toInteger());
    }
    // El último queso se lleva lo que queda de su línea.
    QCOMPARE(_devolver(nombre, lista(pieza(queso, 1))).value(QStringLiteral("total")).toDouble(), 80.0);
    // 3 sold, 3 returned, so stock is back to 0.
    QCOMPARE(existencia(*_c, queso), 0.0);
}

// The placeholders "@venta", "@devolucion", "@p" and "@q" are swapped for real names and ids in
// rechazos, because the fixture sale only exists once the first row runs. mensaje is matched as a
// substring of the server's message.
void PruebaServidorDevoluciones::rechazos_data()
{
    // Una venta de 2 de "@p"; "@q" no está en ella. Cada fila: venta, líneas, método.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QJsonValue>("lineas");
    QTest::addColumn<QJsonValue>("metodo");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("mensaje");
    const QString usuario = QStringLiteral("odoo.exceptions.UserError");
    const QString validacion = QStringLiteral("odoo.exceptions.ValidationError");
    const QJsonValue efectivo(QStringLiteral("efectivo"));
    QTest::newRow("venta desconocida") << "Venta 9999" << json(R"([{"product_id": "@p", "qty": 1}])")
                                       << efectivo << usuario << "No existe la venta «Venta 9999».";
    QTest::newRow("producto ajeno") << "@venta" << json(R"([{"product_id": "@q", "qty": 1}])") << efectivo
                                    << usuario << "«Pan» no está en la venta";
    // The fixture sale has had nothing returned yet, so the message gives only the quantity sold.
    QTest::newRow("más que lo vendido") << "@venta" << json(R"([{"product_id": "@p", "qty": 3}])") << efectivo
                                        << usuario << "De «Leche» se vendieron 2: no se pueden devolver 3.";
    QTest::newRow("cero") << "@venta" << json(R"([{"product_id": "@p", "qty": 0}])") << efectivo << validacion
                          << "debe ser mayor que cero";
    QTest::newRow("negativa") << "@venta" << json(R"([{"product_id": "@p", "qty": -1}])") << efectivo
                              << validacion << "debe ser mayor que cero";
    // Positive but below what the server accepts.
    QTest::newRow("diezmilésima") << "@venta" << json(R"([{"product_id": "@p", "qty": 0.0001}])") << efectivo
                                  << validacion << "demasiado pequeña";
    // The quantity is the string "1", not the number.
    QTest::newRow("texto") << "@venta" << json(R"([{"product_id": "@p", "qty": "1"}])") << efectivo
                           << validacion << "no es un número";
    QTest::newRow("sin producto") << "@venta" << json(R"([{"qty": 1}])") << efectivo << validacion
                                  << "no dice qué producto es";
    QTest::newRow("repetido") << "@venta"
                              << json(R"([{"product_id": "@p", "qty": 1}, {"product_id": "@p", "qty": 1}])")
                              << efectivo << validacion << "una sola cantidad por producto";
    // An empty list is a UserError. A value that is not a list at all is a ValidationError.
    QTest::newRow("sin líneas") << "@venta" << QJsonValue(QJsonArray{}) << efectivo << usuario
                                << "Elige al menos una unidad para devolver.";
    QTest::newRow("líneas no lista") << "@venta" << QJsonValue(QStringLiteral("todo")) << efectivo
                                     << validacion << "lista de productos";
    QTest::newRow("tarjeta") << "@venta" << json(R"([{"product_id": "@p", "qty": 1}])")
                             << QJsonValue(QStringLiteral("tarjeta")) << usuario << "sólo en efectivo";
    // The target is a refund record, which cannot itself be refunded.
    QTest::newRow("una devolución") << "@devolucion" << json(R"([{"product_id": "@p", "qty": 1}])")
                                    << efectivo << usuario << "es una devolución";
}

void PruebaServidorDevoluciones::rechazos()
{
    QFETCH(QString, nombre);
    QFETCH(QJsonValue, lineas);
    QFETCH(QJsonValue, metodo);
    QFETCH(QString, error);
    QFETCH(QString, mensaje);
    Rechazos& f = _rechazos;
    // Built once, on the first row, and reused by every later row.
    if (!f.leche) {
        f.leche = crearProducto(*_c, QStringLiteral("Leche"), 60);
        f.pan = crearProducto(*_c, QStringLiteral("Pan"), 10);
        // Una venta aparte, devuelta una vez, da una devolución que no se puede devolver.
        const QString otra = _vender(lista(pieza(f.leche, 1))).value(QStringLiteral("name")).toString();
        f.devolucion = _devolver(otra, lista(pieza(f.leche, 1))).value(QStringLiteral("name")).toString();
        // A separate sale of 2 milk, untouched by any refund, backs the "@venta" rows.
        f.venta = _vender(lista(pieza(f.leche, 2))).value(QStringLiteral("name")).toString();
    }
    const qint64 leche = f.leche, pan = f.pan;
    const QString nombreVenta = f.venta, nombreDevolucion = f.devolucion;
    QVERIFY(!nombreVenta.isEmpty() && !nombreDevolucion.isEmpty());
    if (nombre == QLatin1String("@venta")) nombre = nombreVenta;
    if (nombre == QLatin1String("@devolucion")) nombre = nombreDevolucion;
    QJsonValue conIds = lineas;
    if (lineas.isArray()) {
        QJsonArray a;
        for (const QJsonValue& v : lineas.toArray()) {
            QJsonObject o = v.toObject();
            const QJsonValue p = o.value(QStringLiteral("product_id"));
            if (p == QJsonValue(QStringLiteral("@p"))) o.insert(QStringLiteral("product_id"), leche);
            if (p == QJsonValue(QStringLiteral("@q"))) o.insert(QStringLiteral("product_id"), pan);
            a.append(o);
        }
        conIds = a;
    }

    // Counts and milk stock are taken before the call. Each rejection must leave orders, lines and
    // stock exactly as they were.
    const qint64 pedidos = _c->contar(venta), lineasGuardadas = _c->contar(linea);
    const double antes = existencia(*_c, leche);
    const QJsonObject sobre = _c->sobre(venta, devolver, lista(nombre, conIds, metodo));
    QCOMPARE(datoDeError(sobre, QStringLiteral("name")), error);
    const QString texto = datoDeError(sobre, QStringLiteral("message"));
    QVERIFY2(texto.contains(mensaje), qPrintable(texto));
    QCOMPARE(_c->contar(venta), pedidos);
    QCOMPARE(_c->contar(linea), lineasGuardadas);
    QCOMPARE(existencia(*_c, leche), antes);
}

void PruebaServidorDevoluciones::sinCajaDeLaTiendaVaALaMasReciente()
{
    // Two cashiers, each with their own till. The second argument is passed as an empty string.
    const qint64 ana =
        _c->llamar(venta, QStringLiteral("crear_cajero_app"), lista(QStringLiteral("Ana"), QString()))
            .toInteger();
    const qint64 beto =
        _c->llamar(venta, QStringLiteral("crear_cajero_app"), lista(QStringLiteral("Beto"), QString()))
            .toInteger();
    // Both tills open with 0 cash. Beto's opens last, which makes it the most recent.
    for (const qint64 cajero : {ana, beto})
        QCOMPARE(_c->llamar(venta, QStringLiteral("abrir_caja_app"), lista(0, cajero))
                     .toObject()
                     .value(QStringLiteral("ok")),
                 QJsonValue(true));
    const qint64 agua = crearProducto(*_c, QStringLiteral("Agua"), 25);
    const QString nombre = _vender(lista(pieza(agua, 2)), {{QStringLiteral("cajero_id"), ana}})
                               .value(QStringLiteral("name"))
                               .toString();
    // Two waters at 25 add 50 to Ana's till.
    QCOMPARE(_caja(ana).value(QStringLiteral("efectivo_esperado")).toDouble(), 50.0);

    // La de la tienda está cerrada: el reembolso sale de la caja abierta más recientemente, la de Beto.
    QVERIFY(!_devolver(nombre, lista(pieza(agua, 1))).isEmpty());
    // The 25 refund leaves Beto's till at 0 - 25 = -25. Ana's, where the sale was made, keeps its
    // 50.
    QCOMPARE(_caja(beto).value(QStringLiteral("efectivo_esperado")).toDouble(), -25.0);
    QCOMPARE(_caja(ana).value(QStringLiteral("efectivo_esperado")).toDouble(), 50.0);
    // Closes both tills, so the next test finds none open.
    for (const qint64 cajero : {ana, beto})
        _c->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(QJsonValue::Null, cajero));
}

void PruebaServidorDevoluciones::sinCajaAbiertaSeRegistraIgual()
{
    // Precondition: every till reported by cajas_estado_app is closed.
    for (const QJsonValue& c : _c->llamar(venta, QStringLiteral("cajas_estado_app")).toArray())
        QCOMPARE(c.toObject().value(QStringLiteral("abierta")), QJsonValue(false));
    const qint64 cafe = crearProducto(*_c, QStringLiteral("Café"), 150);
    const QString nombre = _vender(lista(pieza(cafe, 1))).value(QStringLiteral("name")).toString();
    const QJsonObject antes = _c->llamar(venta, QStringLiteral("arqueo_dia")).toObject();

    const QJsonObject d = _devolver(nombre, lista(pieza(cafe, 1)));
    QVERIFY(!d.value(QStringLiteral("name")).toString().isEmpty());
    // With no till open, the refund is stored without a session.
    QCOMPARE(_c->leerUno(venta, d.value(QStringLiteral("id")).toInteger(), {QStringLiteral("session_id")})
                 .value(QStringLiteral("session_id")),
             QJsonValue(false));
    // One sold and one returned brings stock back to 0.
    QCOMPARE(existencia(*_c, cafe), 0.0);
    // Sin caja abierta, el arqueo es el día de la tienda: el reembolso baja el total, no suma una venta.
    const QJsonObject despues = _c->llamar(venta, QStringLiteral("arqueo_dia")).toObject();
    QCOMPARE(despues.value(QStringLiteral("total")).toDouble(),
             antes.value(QStringLiteral("total")).toDouble() - 150);
    QCOMPARE(despues.value(QStringLiteral("efectivo")).toDouble(),
             antes.value(QStringLiteral("efectivo")).toDouble() - 150);
    // The refund is not counted as a sale.
    QCOMPARE(despues.value(QStringLiteral("cantidad")), antes.value(QStringLiteral("cantidad")));
}

void PruebaServidorDevoluciones::ventasRecientes()
{
    // Runs after the other tests, so the sales of the first test and the café test are both
    // listed.
    const QJsonValue r = _c->llamar(venta, QStringLiteral("ventas_recientes"));
    QVERIFY(r.isArray());
    const QJsonArray ventas = r.toArray();
    QVERIFY(!ventas.isEmpty());
    // The dates must have fixed width, so that comparing them as strings orders them in time.
    static const QRegularExpression fechaUtc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    // "9999" sorts after any such date, so the first comparison always passes.
    QString anterior = QStringLiteral("9999");
    QJsonObject devuelta;
    for (const QJsonValue& v : ventas) {
        const QJsonObject o = v.toObject();
        const QString nombre = o.value(QStringLiteral("name")).toString();
        // Only sales are listed; refunds are stored under names starting "Devolución ".
        QVERIFY2(nombre.startsWith(QStringLiteral("Venta ")), qPrintable(nombre));
        const QString fecha = o.value(QStringLiteral("fecha")).toString();
        QVERIFY2(fechaUtc.match(fecha).hasMatch(), qPrintable(fecha));
        QVERIFY(fecha <= anterior); // las más nuevas primero
        anterior = fecha;
        if (nombre == _ventaDevuelta) devuelta = o;
        // La venta del café se devolvió entera: ya no hay nada que devolver de ella.
        for (const QJsonValue& l : o.value(QStringLiteral("lineas")).toArray())
            QVERIFY(l.toObject().value(QStringLiteral("nombre")) != QJsonValue(QStringLiteral("Café")));
    }
    // Las cantidades son las vendidas: cuánto queda lo dice la devolución al rechazar.
    QCOMPARE(devuelta.value(QStringLiteral("total")).toDouble(), 320.0);
    QVERIFY(!devuelta.contains(QStringLiteral("cliente")));
    const QJsonArray lineas = devuelta.value(QStringLiteral("lineas")).toArray();
    QCOMPARE(lineas.size(), 2);
    // Lines keep the order of the sale, so rice comes first.
    const QJsonObject arroz = lineas.at(0).toObject();
    QCOMPARE(arroz.value(QStringLiteral("nombre")), QJsonValue(QStringLiteral("Arroz 5 lb")));
    QCOMPARE(arroz.value(QStringLiteral("qty")).toDouble(), 3.0);
    QCOMPARE(arroz.value(QStringLiteral("price_unit")).toDouble(), 100.0);
    QCOMPARE(arroz.value(QStringLiteral("discount")).toDouble(), 10.0);
    QVERIFY(arroz.value(QStringLiteral("product_id")).toInteger() > 0);
}

// Uses its own server from crearDemo, apart from the shared shop.
void PruebaServidorDevoluciones::demoConVentasParaDevolver()
{
    ServidorTienda s;
    // The key passed in is the one the demo shop's login must use. An empty return means the demo
    // could not be created.
    const QString clave = s.crearDemo(QStringLiteral("clave-demo"));
    QVERIFY2(!clave.isEmpty(), qPrintable(s.ultimoError()));
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    Conexion c(&_red, s.base());
    QVERIFY(c.entrar(QStringLiteral("tienda_demo-tienda"), clave));
    QVERIFY(!c.llamar(venta, QStringLiteral("ventas_recientes")).toArray().isEmpty());

    // Pasado un tiempo, todas sus ventas son viejas: crearla otra vez le siembra ventas recientes, una vez.
    const QJsonArray ids = c.llamar(venta, QStringLiteral("search"), lista(QJsonArray{})).toArray();
    // Sixty days back, in the same UTC text format the server returns.
    const QString vieja =
        QDateTime::currentDateTimeUtc().addDays(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(c.llamar(venta, QStringLiteral("write"),
                      lista(ids, QJsonObject{{QStringLiteral("date_order"), vieja}})),
             QJsonValue(true));
    // Once every sale is dated sixty days back, none is recent any more.
    QCOMPARE(c.llamar(venta, QStringLiteral("ventas_recientes")), QJsonValue(QJsonArray{}));
    // A second crearDemo on the existing demo adds new sales with recent dates.
    s.crearDemo();
    QVERIFY(!c.llamar(venta, QStringLiteral("ventas_recientes")).toArray().isEmpty());
    const qint64 ventas = c.contar(venta);
    QVERIFY(ventas > ids.size());
    // A third call finds recent sales already there and adds none.
    s.crearDemo();
    QCOMPARE(c.contar(venta), ventas);
}

// A QCoreApplication main without a GUI. It still gives the event loop that the network calls
// need.
QTEST_GUILESS_MAIN(PruebaServidorDevoluciones)
#include "prueba_servidor_devoluciones.moc"
