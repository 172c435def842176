// Lo que ve el dueño en tarin-tienda, por HTTP real en 127.0.0.1: el resumen de inicio por días de la
// tienda, el corte del mes, las cuentas de crédito con sus abonos (y su efectivo en la caja), la
// devolución de una venta fiada y los avisos.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QtTest>

using namespace RpcTienda;

namespace {

// Model names used by the RPC calls: orders, which also serve the cash-register, summary and alert
// methods; credit accounts; and payments against those accounts.
const QString venta = QStringLiteral("pos.order");
const QString credito = QStringLiteral("tarin.credito");
const QString abono = QStringLiteral("tarin.credito.abono");

// Builds one order line as a product id and quantity pair, the shape that both crear_venta_app and
// crear_devolucion_app take in their lines list.
QJsonObject pieza(qint64 producto, double qty)
{
    return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
}

// Una hora de la tienda (UTC−4) escrita en UTC, como la manda la caja al reenviar una venta de la cola.
QString utcDeLaTienda(const QDate& dia, const QTime& hora)
{
    // The time is built as UTC and then moved forward four hours, so the store's local clock is
    // turned into UTC. For example, 21:30 local on day D becomes "D+1 01:30:00". The string
    // carries no zone marker.
    return QDateTime(dia, hora, Qt::UTC).addSecs(4 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject vender(Conexion& c, const QJsonArray& lineas, const QString& metodo,
                   const QJsonObject& kwargs = {})
{
    // Lines and payment method are passed as positional arguments. Options such as "fecha" (a
    // back-dated sale) or "credito" (client and plazo_dias) go in kwargs. Callers read the order
    // reference from "name".
    return c.llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, metodo), kwargs).toObject();
}

void fijarCosto(Conexion& c, qint64 variante, double costo)
{
    // Writes standard_price on a product.product variant. The write is expected to answer true.
    QCOMPARE(c.llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                      lista(lista(variante), QJsonObject{{QStringLiteral("standard_price"), costo}})),
             QJsonValue(true));
}

double efectivoEsperado(Conexion& c)
{
    return c.llamar(venta, QStringLiteral("estado_caja_app"), lista(QJsonValue::Null))
        .toObject()
        .value(QStringLiteral("efectivo_esperado"))
        .toDouble();
}

QJsonArray pendientes(Conexion& c)
{
    // Returns the open credit accounts. The tests depend on the order of this list and on each
    // entry's id, cliente and saldo.
    return c.llamar(credito, QStringLiteral("creditos_pendientes")).toArray();
}

// Linear search that returns the first alert whose tipo matches. When nothing matches it returns
// an empty object, so the tests use isEmpty() to check that an alert is absent.
QJsonObject buscarTipo(const QJsonArray& alertas, const QString& tipo)
{
    for (const QJsonValue& a : alertas)
        if (a.toObject().value(QStringLiteral("tipo")).toString() == tipo) return a.toObject();
    return {};
}

} // namespace

// QtTest runs the private slots in declaration order, and the four credit tests share _credito and
// _cuenta. The rejection tests expect the balance of 300 and the cash of 300 left by
// creditoRegistrarYAbonar. devolucionDeVentaFiada then builds on that state, so the slots must not
// be reordered.
class PruebaServidorGerencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void resumenPorDiaDeLaTienda();
    void corteMensual();
    void creditoRegistrarYAbonar();
    // Each _data slot fills the rows, and the matching test slot runs once per row.
    void registrosRechazados_data();
    void registrosRechazados();
    void abonosRechazados_data();
    void abonosRechazados();
    void devolucionDeVentaFiada();
    void alertas();

private:
    // Returns null when the store cannot be created or the login fails. Every caller checks the
    // result with QVERIFY.
    std::unique_ptr<Conexion> _tienda(const QString& slug);

    // Una red por tienda: el almacén de cookies de una red compartida mandaría la sesión de la última.
    std::vector<std::unique_ptr<QNetworkAccessManager>> _redes;
    // A single server shared by every store in this test case. It is started once in initTestCase.
    ServidorTienda _s;
    std::unique_ptr<Conexion> _credito; // tienda de las pruebas de crédito
    // Stays 0 until creditoRegistrarYAbonar stores Ana's account. The later credit tests check
    // that it is greater than 0 so they fail clearly if that test did not run or failed.
    qint64 _cuenta = 0;                 // cuenta con saldo 300 para los rechazos
};

void PruebaServidorGerencia::initTestCase()
{
    // If the server fails to start, its last error becomes the failure message and no store is
    // created.
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    // The credit tests share this one store so that the balance and the cash carry over from one
    // slot to the next.
    _credito = _tienda(QStringLiteral("credito"));
    QVERIFY(_credito);
}

// Cada prueba en su propia tienda: las sumas del día no se mezclan.
std::unique_ptr<Conexion> PruebaServidorGerencia::_tienda(const QString& slug)
{
    // The password is derived from the slug, for example "clave-resumen", and the same value is
    // used to create the store and to log in.
    const QString clave = QStringLiteral("clave-") + slug;
    if (!_s.crearTienda(slug, QStringLiteral("admin"), clave)) {
        qWarning("%s", qPrintable(_s.ultimoError()));
        return nullptr;
    }
    // The network manager is owned by _redes, and Conexion only receives a raw pointer to it.
    // Keeping the unique_ptr in the vector keeps the manager alive for the whole test case, and
    // its address stays fixed even when the vector grows.
    _redes.push_back(std::make_unique<QNetworkAccessManager>());
    auto c = std::make_unique<Conexion>(_redes.back().get(), _s.base());
    // The login user is "tienda_" followed by the slug, not the "admin" passed to crearTienda.
    if (!c->entrar(QStringLiteral("tienda_") + slug, clave)) return nullptr;
    return c;
}

void PruebaServidorGerencia::resumenPorDiaDeLaTienda()
{
    auto c = _tienda(QStringLiteral("resumen"));
    QVERIFY(c);
    // Prices are 100, 50 and 5. "Funda" is created with the "consu" type and false for the flag
    // after the price, and it is later left out of the bajo_inventario count.
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 100);
    const qint64 cafe = crearProducto(*c, QStringLiteral("Café"), 50);
    const qint64 dulce = crearProducto(*c, QStringLiteral("Dulce"), 5);
    crearProducto(*c, QStringLiteral("Funda"), 1, false, QStringLiteral("consu"));
    fijarCosto(*c, arroz, 60);
    fijarCosto(*c, cafe, 20);
    fijarCosto(*c, dulce, 2);

    const QDate hoy = hoyEnTienda();
    // Today's sales: arroz 2×100 = 200 cash, café 3×50 = 150 card, dulce 10×5 = 50 cash. The arroz
    // order's reference is kept for the return.
    const QString hoyVenta = vender(*c, lista(pieza(arroz, 2)), QStringLiteral("efectivo"))
                                 .value(QStringLiteral("name"))
                                 .toString();
    vender(*c, lista(pieza(cafe, 3)), QStringLiteral("tarjeta"));
    vender(*c, lista(pieza(dulce, 10)), QStringLiteral("efectivo"));
    // El costo sube después de vender: la ganancia de hoy sigue con el de entonces.
    fijarCosto(*c, arroz, 80);
    // Returning one arroz from that order refunds 100 at the sale price.
    QCOMPARE(c->llamar(venta, QStringLiteral("crear_devolucion_app"),
                       lista(hoyVenta, lista(pieza(arroz, 1)), QStringLiteral("efectivo")))
                 .toObject()
                 .value(QStringLiteral("total"))
                 .toDouble(),
             100.0);
    // 21:30 de ayer en la tienda es 01:30 UTC de hoy: cuenta para ayer. 23:30 de anteayer, igual.
    vender(*c, lista(pieza(arroz, 1)), QStringLiteral("efectivo"),
           {{QStringLiteral("fecha"), utcDeLaTienda(hoy.addDays(-1), QTime(21, 30))}});
    // Back-dated sales: one arroz (100) yesterday and two café (100) the day before. Both fall
    // inside the last seven days but not inside today.
    vender(*c, lista(pieza(cafe, 2)), QStringLiteral("efectivo"),
           {{QStringLiteral("fecha"), utcDeLaTienda(hoy.addDays(-2), QTime(23, 30))}});

    const QJsonObject r = c->llamar(venta, QStringLiteral("resumen_gerencial")).toObject();
    const QJsonObject deHoy = r.value(QStringLiteral("hoy")).toObject();
    QCOMPARE(deHoy.value(QStringLiteral("total")).toDouble(), 300.0); // 200 + 150 + 50 − 100
    // The return does not count as a sale: three orders.
    QCOMPARE(deHoy.value(QStringLiteral("ventas")).toInteger(), 3);
    // 300 − (2×60 + 3×20 + 10×2 − 60 devuelto)
    QCOMPARE(deHoy.value(QStringLiteral("ganancia")).toDouble(), 160.0);

    // The series runs from oldest to newest and ends at today. Index i is hoy − (6 − i), so the
    // last three entries are the day before yesterday (100), yesterday (100) and today (300).
    const QJsonArray serie = r.value(QStringLiteral("serie_7d")).toArray();
    QCOMPARE(serie.size(), 7);
    const double esperados[] = {0, 0, 0, 0, 100, 100, 300};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(serie.at(i)[QStringLiteral("dia")].toString(), hoy.addDays(i - 6).toString(Qt::ISODate));
        QCOMPARE(serie.at(i)[QStringLiteral("total")].toDouble(), esperados[i]);
    }

    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Thursday (4) this gives hoy − 3.
    const QDate lunes = hoy.addDays(1 - hoy.dayOfWeek());
    const QDate primero(hoy.year(), hoy.month(), 1);
    // The week and month totals depend on the calendar. For example, on a Monday the week starts
    // today, so yesterday's and the day before's 100 each drop out and the total is 300. On the
    // first of the month the month total is also only 300.
    auto desde = [&](const QDate& inicio) {
        double t = 300;
        if (hoy.addDays(-1) >= inicio) t += 100;
        if (hoy.addDays(-2) >= inicio) t += 100;
        return t;
    };
    QCOMPARE(r.value(QStringLiteral("semana"))[QStringLiteral("total")].toDouble(), desde(lunes));
    QCOMPARE(r.value(QStringLiteral("mes"))[QStringLiteral("total")].toDouble(), desde(primero));

    // Turns a ranking into "product=value" strings so both the order and the values are compared
    // at once.
    auto nombres = [](const QJsonValue& lista) {
        QStringList n;
        for (const QJsonValue& v : lista.toArray())
            n << QStringLiteral("%1=%2")
                     .arg(v[QStringLiteral("producto")].toString())
                     .arg(v[QStringLiteral("valor")].toDouble());
        return n;
    };
    // Netos de la devolución: arroz 200 − 100 + 100; café 150 + 100.
    QCOMPARE(
        nombres(r.value(QStringLiteral("top_venta"))),
        QStringList({QStringLiteral("Café=250"), QStringLiteral("Arroz=200"), QStringLiteral("Dulce=50")}));
    // Units out, net of the return: dulce 10, café 3 + 2 = 5, arroz 2 − 1 + 1 = 2, sorted from
    // highest to lowest.
    QCOMPARE(nombres(r.value(QStringLiteral("top_salida"))),
             QStringList({QStringLiteral("Dulce=10"), QStringLiteral("Café=5"), QStringLiteral("Arroz=2")}));
    // Los tres inventariables quedaron en negativo; la funda no lleva inventario.
    QCOMPARE(r.value(QStringLiteral("bajo_inventario")).toInteger(), 3);

    // Una línea de antes de guardar el costo se toma al costo de ahora: el dulce pasa de 2 a 3.
    fijarCosto(*c, dulce, 3);
    // Exactly one order line holds dulce, so the write below touches only today's ten units.
    const QJsonArray deDulce = c->llamar(QStringLiteral("pos.order.line"), QStringLiteral("search"),
                                         dominio(QStringLiteral("product_id"), dulce))
                                   .toArray();
    QCOMPARE(deDulce.size(), 1);
    // Setting tarin_costo to false clears the cost saved on the line, so the summary falls back to
    // the product's current cost of 3.
    QCOMPARE(c->llamar(QStringLiteral("pos.order.line"), QStringLiteral("write"),
                       lista(deDulce, QJsonObject{{QStringLiteral("tarin_costo"), false}})),
             QJsonValue(true));
    // The dulce cost goes from 10×2 = 20 to 10×3 = 30, so the profit drops from 160 to 150.
    QCOMPARE(c->llamar(venta,
                       QStringLiteral("resumen_gerencial"))[QStringLiteral("hoy")][QStringLiteral("ganancia")]
                 .toDouble(),
             150.0);
}

void PruebaServidorGerencia::corteMensual()
{
    auto c = _tienda(QStringLiteral("corte"));
    QVERIFY(c);
    const qint64 pan = crearProducto(*c, QStringLiteral("Pan"), 25);
    // A credit sale of 4×25 = 100 to Rosa, followed by a cash sale of 2×25 = 50.
    vender(*c, lista(pieza(pan, 4)), QStringLiteral("credito"),
           {{QStringLiteral("credito"), QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Rosa")}}}});
    vender(*c, lista(pieza(pan, 2)), QStringLiteral("efectivo"));
    const QDate hoy = hoyEnTienda();
    const QJsonObject r =
        c->llamar(venta, QStringLiteral("corte_mensual_app"), lista(hoy.toString(QStringLiteral("yyyy-MM"))))
            .toObject();
    // Income counts the credit sale as well as the cash sale: 100 + 50.
    QCOMPARE(r.value(QStringLiteral("ingresos")).toDouble(), 150.0);
    // The store has no expenses recorded, so each expense bucket must be exactly 0.
    for (const char* clave : {"operativos", "inversion", "comprometido"})
        QCOMPARE(r.value(QLatin1String(clave)), QJsonValue(0));
    QCOMPARE(r.value(QStringLiteral("por_categoria")), QJsonValue(QJsonArray{}));
    // With no expenses, both the operating profit and the cash result equal the income.
    QCOMPARE(r.value(QStringLiteral("beneficio_operativo")).toDouble(), 150.0);
    QCOMPARE(r.value(QStringLiteral("resultado_caja")).toDouble(), 150.0);

    // The store was created during this run, so the previous month has no sales.
    const QJsonObject antes = c->llamar(venta, QStringLiteral("corte_mensual_app"),
                                        lista(hoy.addMonths(-1).toString(QStringLiteral("yyyy-MM"))))
                                  .toObject();
    QCOMPARE(antes.value(QStringLiteral("ingresos")).toDouble(), 0.0);
    // Month 13 is rejected by the server with a ValidationError rather than answered with an empty
    // report.
    QCOMPARE(
        datoDeError(c->sobre(venta, QStringLiteral("corte_mensual_app"), lista(QStringLiteral("2026-13"))),
                    QStringLiteral("name")),
        QStringLiteral("odoo.exceptions.ValidationError"));
}

void PruebaServidorGerencia::creditoRegistrarYAbonar()
{
    Conexion& c = *_credito;
    // Opens the register with 100, which is why the expected cash later reads 300 after a payment
    // of 200.
    QCOMPARE(c.llamar(venta, QStringLiteral("abrir_caja_app"), lista(100, QJsonValue::Null))
                 .toObject()
                 .value(QStringLiteral("ok")),
             QJsonValue(true));
    // Arguments: client, phone, amount 500, term of 7 days, note.
    const QJsonObject nueva = c.llamar(credito, QStringLiteral("credito_registrar"),
                                       lista(QStringLiteral("Ana Pérez"), QStringLiteral("809-555-1234"), 500,
                                             7, QStringLiteral("Compra de la semana")))
                                  .toObject();
    _cuenta = nueva.value(QStringLiteral("id")).toInteger();
    QVERIFY(_cuenta > 0);
    QCOMPARE(nueva.value(QStringLiteral("saldo")).toDouble(), 500.0);
    // dias_vencido is negative while the account is still within its term: −7 on the day it is
    // registered.
    QCOMPARE(nueva.value(QStringLiteral("dias_vencido")).toInteger(), -7);
    const QString vence = hoyEnTienda().addDays(7).toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(nueva.value(QStringLiteral("vence")).toString(), vence);
    const QString mensaje = nueva.value(QStringLiteral("mensaje")).toString();
    for (const QString& parte : {QStringLiteral("Ana Pérez"), QStringLiteral("RD$500.00"), vence,
                                 QStringLiteral("credito")}) // la empresa lleva el nombre corto
        QVERIFY2(mensaje.contains(parte), qPrintable(mensaje));

    // Una venta fiada ya abre su cuenta.
    const qint64 leche = crearProducto(c, QStringLiteral("Leche"), 60);
    // The credit sale opens Beto's account for the 60 he owes, with a 15-day term.
    vender(c, lista(pieza(leche, 1)), QStringLiteral("credito"),
           {{QStringLiteral("credito"), QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Beto")},
                                                    {QStringLiteral("plazo_dias"), 15}}}});
    QStringList clientes;
    for (const QJsonValue& v : pendientes(c))
        clientes << v[QStringLiteral("cliente")].toString() + QLatin1Char('=') +
                        QString::number(v[QStringLiteral("saldo")].toDouble());
    // Both accounts are pending, Ana's first.
    QCOMPARE(clientes, QStringList({QStringLiteral("Ana Pérez=500"), QStringLiteral("Beto=60")}));

    // El abono entra en efectivo a la caja de la tienda.
    QCOMPARE(c.llamar(credito, QStringLiteral("credito_abonar"), lista(_cuenta, 200))
                 .toObject()
                 .value(QStringLiteral("saldo"))
                 .toDouble(),
             300.0);
    // 100 from the opening plus the 200 payment.
    QCOMPARE(efectivoEsperado(c), 300.0);
    // The day's cash count reports only the 200 payment, not the 100 opening.
    QCOMPARE(
        c.llamar(venta, QStringLiteral("arqueo_dia")).toObject().value(QStringLiteral("efectivo")).toDouble(),
        200.0);
}

void PruebaServidorGerencia::registrosRechazados_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<double>("monto");
    QTest::addColumn<int>("plazo");
    // The blank name checks that whitespace-only clients are rejected. The 400-day term checks an
    // upper limit on plazo.
    QTest::newRow("sin cliente") << QStringLiteral("   ") << 100.0 << 7;
    QTest::newRow("monto cero") << QStringLiteral("Ana") << 0.0 << 7;
    QTest::newRow("plazo de más") << QStringLiteral("Ana") << 100.0 << 400;
}

void PruebaServidorGerencia::registrosRechazados()
{
    QFETCH(QString, cliente);
    QFETCH(double, monto);
    QFETCH(int, plazo);
    Conexion& c = *_credito;
    const qint64 cuentas = c.contar(credito);
    // Rejections come back as an "error" field in a normal reply, not as an RPC fault. The account
    // count must not change.
    const QJsonObject r = c.llamar(credito, QStringLiteral("credito_registrar"),
                                   lista(cliente, QStringLiteral("8095550000"), monto, plazo, QString()))
                              .toObject();
    QVERIFY2(!r.value(QStringLiteral("error")).toString().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
    QCOMPARE(c.contar(credito), cuentas);
}

void PruebaServidorGerencia::abonosRechazados_data()
{
    QTest::addColumn<QJsonValue>("cuenta"); // null: la cuenta de Ana
    QTest::addColumn<double>("monto");
    // 300.01 is just one cent over the 300 left on Ana's account. Account 999 does not exist in
    // this store.
    QTest::newRow("más que el saldo") << QJsonValue() << 300.01;
    QTest::newRow("cero") << QJsonValue() << 0.0;
    QTest::newRow("negativo") << QJsonValue() << -5.0;
    QTest::newRow("cuenta desconocida") << QJsonValue(999) << 10.0;
}

void PruebaServidorGerencia::abonosRechazados()
{
    QFETCH(QJsonValue, cuenta);
    QFETCH(double, monto);
    Conexion& c = *_credito;
    QVERIFY(_cuenta > 0);
    const qint64 abonos = c.contar(abono);
    // A null cuenta in the row is replaced by Ana's id here, because that id is only known at run
    // time.
    const QJsonObject r = c.llamar(credito, QStringLiteral("credito_abonar"),
                                   lista(cuenta.isNull() ? QJsonValue(_cuenta) : cuenta, monto))
                              .toObject();
    QVERIFY2(!r.value(QStringLiteral("error")).toString().isEmpty(), qPrintable(QJsonDocument(r).toJson()));
    // A rejected payment must create no payment record, leave the balance at 300 and put no cash
    // in the register.
    QCOMPARE(c.contar(abono), abonos);
    QCOMPARE(c.leerUno(credito, _cuenta, {QStringLiteral("saldo")}).value(QStringLiteral("saldo")).toDouble(),
             300.0);
    QCOMPARE(efectivoEsperado(c), 300.0);
}

void PruebaServidorGerencia::devolucionDeVentaFiada()
{
    Conexion& c = *_credito;
    QVERIFY(_cuenta > 0);
    // Ana salda: su cuenta sale de la lista abierta.
    QCOMPARE(c.llamar(credito, QStringLiteral("credito_abonar"), lista(_cuenta, 300))
                 .toObject()
                 .value(QStringLiteral("saldo"))
                 .toDouble(),
             0.0);
    for (const QJsonValue& v : pendientes(c))
        QVERIFY(v[QStringLiteral("id")].toInteger() != _cuenta);
    // 300 before plus the 300 that paid off Ana's account.
    QCOMPARE(efectivoEsperado(c), 600.0);

    const qint64 queso = crearProducto(c, QStringLiteral("Queso"), 100);
    // Carlos owes 2×100 = 200 on credit.
    const QString fiada = vender(c, lista(pieza(queso, 2)), QStringLiteral("credito"),
                                 {{QStringLiteral("credito"),
                                   QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Carlos")}}}})
                              .value(QStringLiteral("name"))
                              .toString();
    qint64 cuenta = 0;
    // The new account's id is taken from the pending list by client name.
    for (const QJsonValue& v : pendientes(c))
        if (v[QStringLiteral("cliente")].toString() == QLatin1String("Carlos"))
            cuenta = v[QStringLiteral("id")].toInteger();
    QVERIFY(cuenta > 0);
    // After this payment Carlos owes 150 and the register expects 650.
    c.llamar(credito, QStringLiteral("credito_abonar"), lista(cuenta, 50));
    QCOMPARE(efectivoEsperado(c), 650.0);

    auto devolver = [&] {
        return c
            .llamar(venta, QStringLiteral("crear_devolucion_app"),
                    lista(fiada, lista(pieza(queso, 1)), QStringLiteral("efectivo")))
            .toObject();
    };
    // La primera unidad sólo baja lo que debe: nada sale de la gaveta.
    QCOMPARE(devolver().value(QStringLiteral("efectivo")).toDouble(), 0.0);
    QCOMPARE(c.leerUno(credito, cuenta, {QStringLiteral("saldo")}).value(QStringLiteral("saldo")).toDouble(),
             50.0);
    QCOMPARE(efectivoEsperado(c), 650.0);
    // La segunda se come el saldo que queda y devuelve en efectivo lo ya abonado.
    const QJsonObject segunda = devolver();
    // The second 100 first clears the 50 still owed, and the other 50 goes back in cash.
    QCOMPARE(segunda.value(QStringLiteral("credito")).toDouble(), 50.0);
    QCOMPARE(segunda.value(QStringLiteral("efectivo")).toDouble(), 50.0);
    // With the balance at zero the account's state becomes "pagado", and the register drops from
    // 650 to 600.
    QCOMPARE(c.leerUno(credito, cuenta, {QStringLiteral("state")}).value(QStringLiteral("state")).toString(),
             QStringLiteral("pagado"));
    QCOMPARE(efectivoEsperado(c), 600.0);

    // El cierre asienta el efectivo con abonos y reintegros.
    QCOMPARE(c.llamar(venta, QStringLiteral("cerrar_caja_app"), lista(QJsonValue::Null, QJsonValue::Null))
                 .toObject()
                 .value(QStringLiteral("efectivo_esperado"))
                 .toDouble(),
             600.0);
}

void PruebaServidorGerencia::alertas()
{
    auto c = _tienda(QStringLiteral("alertas"));
    QVERIFY(c);
    const qint64 saco = crearProducto(*c, QStringLiteral("Saco de arroz"), 100);
    const QDate hoy = hoyEnTienda();
    // Fiada hace tres días a un día de plazo: venció hace dos.
    vender(*c, lista(pieza(saco, 2)), QStringLiteral("credito"),
           {{QStringLiteral("fecha"), utcDeLaTienda(hoy.addDays(-3), QTime(10, 0))},
            {QStringLiteral("credito"), QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Pedro")},
                                                    {QStringLiteral("plazo_dias"), 1}}}});
    // Two accounts for Luz of 40 each, due in 3 and 4 days. They should only show up as coming
    // due, not as overdue.
    for (int plazo : {3, 4})
        c->llamar(credito, QStringLiteral("credito_registrar"),
                  lista(QStringLiteral("Luz"), QString(), 40, plazo, QString()));
    // Only Pedro's credit sale is overdue: it was due one day after a sale three days ago, so it
    // is 2 days late.
    QCOMPARE(c->llamar(credito, QStringLiteral("creditos_vencidos")).toArray().size(), 1);
    QCOMPARE(c->llamar(credito, QStringLiteral("creditos_vencidos"))
                 .toArray()
                 .at(0)[QStringLiteral("dias_vencido")]
                 .toInteger(),
             2);

    // A 100 cash sale today, used first without cash history and later against the history.
    vender(*c, lista(pieza(saco, 1)), QStringLiteral("efectivo"));
    QJsonArray a = c->llamar(venta, QStringLiteral("alertas_app")).toArray();
    // Sin historia de efectivo no hay con qué comparar.
    QVERIFY(buscarTipo(a, QStringLiteral("alto_flujo")).isEmpty());
    const QJsonObject vencido = buscarTipo(a, QStringLiteral("credito_vencido"));
    QCOMPARE(vencido.value(QStringLiteral("cantidad")).toInteger(), 1);
    QCOMPARE(vencido.value(QStringLiteral("monto")).toDouble(), 200.0);
    // An overdue account is flagged with "alta" severity.
    QCOMPARE(vencido.value(QStringLiteral("severidad")).toString(), QStringLiteral("alta"));
    const QJsonObject porVencer = buscarTipo(a, QStringLiteral("credito_por_vencer"));
    // Only the account due in 3 days counts as coming due; the one due in 4 days does not.
    QCOMPARE(porVencer.value(QStringLiteral("cantidad")).toInteger(), 1); // vence en 3; el de 4 aún no
    QCOMPARE(porVencer.value(QStringLiteral("monto")).toDouble(), 40.0);
    // Only the sack of rice counts as low stock, since it is the only product in this store.
    QCOMPARE(buscarTipo(a, QStringLiteral("bajo_inventario")).value(QStringLiteral("cantidad")).toInteger(),
             1);
    // Every alert, whatever its tipo, must carry a severity, title and detail.
    for (const QJsonValue& v : a)
        for (const char* clave : {"severidad", "titulo", "detalle"})
            QVERIFY(!v[QLatin1String(clave)].toString().isEmpty());

    // 100 en efectivo en los 30 días anteriores (3,33 al día): los 100 de hoy pasan del triple.
    vender(*c, lista(pieza(saco, 1)), QStringLiteral("efectivo"),
           {{QStringLiteral("fecha"), utcDeLaTienda(hoy.addDays(-10), QTime(12, 0))}});
    // A daily average of 100 / 30 ≈ 3.33 puts three times the average near 10, and today's 100 is
    // well above it.
    a = c->llamar(venta, QStringLiteral("alertas_app")).toArray();
    QCOMPARE(buscarTipo(a, QStringLiteral("alto_flujo")).value(QStringLiteral("monto")).toDouble(), 100.0);

    // Rangos de e-CF: 100 libres de 100 no avisa; 49 libres sí (menos de 50).
    const QString rangos = QStringLiteral("tarin.ecf.rango");
    // The "create" call answers the new record's id, which arrives as a JSON number and so as a
    // double.
    for (const char* r : {R"({"ecf_tipo": "E32", "desde": 1, "hasta": 100})",
                          R"({"ecf_tipo": "E31", "desde": 1, "hasta": 49})"})
        QVERIFY(c->llamar(rangos, QStringLiteral("create"), lista(json(r))).isDouble());
    a = c->llamar(venta, QStringLiteral("alertas_app")).toArray();
    const QJsonObject ecf = buscarTipo(a, QStringLiteral("encf_bajo"));
    // The count is the free numbers in the E31 range: all 49 are still unused.
    QCOMPARE(ecf.value(QStringLiteral("cantidad")).toInteger(), 49);
    QVERIFY2(ecf.value(QStringLiteral("titulo")).toString().contains(QStringLiteral("E31")),
             qPrintable(ecf.value(QStringLiteral("titulo")).toString()));
    int deEcf = 0;
    for (const QJsonValue& v : a)
        deEcf += v[QStringLiteral("tipo")].toString() == QLatin1String("encf_bajo");
    // The E32 range, with 100 free, adds no encf_bajo alert, so exactly one appears.
    QCOMPARE(deEcf, 1);
}

// Creates a QCoreApplication, with no GUI, and runs the slots in declaration order.
QTEST_GUILESS_MAIN(PruebaServidorGerencia)
#include "prueba_servidor_gerencia.moc"
