// Los reportes del mes en tarin-tienda por HTTP real en 127.0.0.1: el 606 de las compras y gastos con su
// línea exacta y sus avisos, el 607 con las ventas e-CF contadas aparte, el 608 de una venta anulada, la
// exportación de ventas y los soportes del mes con su archivo. Cada prueba en su propia tienda: los reportes
// suman todo el mes.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QRegularExpression>
#include <QtTest>

using namespace RpcTienda;

namespace {

// Runs end-to-end tests of a store server's monthly tax and sales reports over real HTTP calls.
// Each test creates a new store through _tienda, records purchases, expenses, sales, cancellations
// or returns through the server's app methods, then reads a report back through _reporte. The
// tests compare TXT lines, JSON rows, totals and warnings against exact expected values. The
// _tiendas counter gives every data row its own store, because every report adds up the whole
// month and leftovers from another test would change the counts.
const QString venta = QStringLiteral("pos.order");
const QString plantilla = QStringLiteral("product.template");
// The company RNC is written into every store by _tienda. It appears as the second field of each
// TXT header and inside the 606 file name.
const QString rncEmpresa = QStringLiteral("131123457");
// Un RNC y una cédula con su dígito verificador, del registro DGII de la prueba.
const QString rncSuplidor = QStringLiteral("101555661");
// An 11-digit identifier. The 606 rows built from it expect identification type 2, while the
// 9-digit RNCs expect type 1.
const QString cedulaSuplidor = QStringLiteral("00112345673");
// The client's RNC is the first field of the 607 TXT line and the rnc of the E31 row, so those are
// the only places it must show up.
const QString rncCliente = QStringLiteral("101777885");
// A base64 image sent as the attachment of an expense and of a sale. soportesDelMes compares the
// downloaded b64 string against it character for character.
const QString fotoPng = QStringLiteral(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
// The bytes of the invoice attachment. soportesDelMes decodes the downloaded copy and expects
// these exact bytes back.
const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n");

// Builds the month argument the report methods take, for example "2024-05" style yyyy-MM, based on
// the store's own date rather than the machine's.
QString mesActual()
{
    return hoyEnTienda().toString(QStringLiteral("yyyy-MM"));
}

// Formats the store's date the way dates appear inside the TXT lines and the 607 rows, with no
// separators.
QString hoyDgii()
{
    return hoyEnTienda().toString(QStringLiteral("yyyyMMdd"));
}

// Las líneas del TXT de un reporte; la primera es la cabecera.
QStringList lineasTxt(const QJsonObject& reporte)
{
    // The report carries its file as base64 in txt_b64. It is decoded as Latin-1 text, read as
    // UTF-8 and split on CRLF, so a report using bare LF would come back as a single element.
    const QByteArray txt = QByteArray::fromBase64(reporte.value(QStringLiteral("txt_b64")).toString().toLatin1());
    QStringList r = QString::fromUtf8(txt).split(QStringLiteral("\r\n"));
    // A file ending in CRLF leaves one empty string after the split. Dropping it makes a
    // header-only report exactly one line long, which the empty-month checks rely on.
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;
}

// Builds the expected header: format, company RNC, the store's yyyyMM period and the line count. A
// 606 with one purchase gives "606|131123457|<period>|1".
QString cabecera(const QString& formato, int cantidad)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(formato, rncEmpresa, hoyEnTienda().toString(QStringLiteral("yyyyMM")))
        .arg(cantidad);
}

} // namespace

class PruebaServidorReportes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lineasDel606_data();
    void lineasDel606();
    void avisosDel606_data();
    void avisosDel606();
    void rncDelRegistroImportadoDespues();
    void reporte607ConVentasEcfYSinEcf();
    void ventaAnuladaEn608();
    void anularDeshaceElDiario_data();
    void anularDeshaceElDiario();
    void anularRechaza_data();
    void anularRechaza();
    void exportacionDeVentas();
    void soportesDelMes();

private:
    // Una tienda nueva con RNC, e-CF activo, rangos E31 y E32 y el registro DGII de los suplidores.
    std::unique_ptr<Conexion> _tienda(const QString& slug);
    // Report methods are called on pos.order with the month as their only positional argument.
    // Leaving the month out asks for the current store month.
    QJsonObject _reporte(Conexion& c, const QString& metodo, const QString& mes = mesActual());
    // Sends the lines and the payment method positionally. Options such as ecf_tipo, partner_id,
    // credito or the attachment go as keyword arguments.
    QJsonObject _vender(Conexion& c, const QJsonArray& lineas, const QString& metodo, const QJsonObject& kwargs = {});
    // Creates one new product through a goods-receipt call, with quantity × cost as its line, and
    // records the supplier invoice. The result's aplicadas count is 1 when the line was applied.
    QJsonObject _entrada(Conexion& c, const QString& proveedor, const QString& numero, const QString& modo,
                         double cantidad, double costo, double itbis, const QByteArray& soporte = {});
    // Records an expense or payable by position. An empty category or photo is sent as null rather
    // than as an empty string, and a photo always travels with the file name recibo.png.
    QJsonObject _movimiento(Conexion& c, const QString& tipo, double monto, const QString& categoria,
                            const QString& suplidor, const QString& metodo, const QString& numero,
                            const QString& foto = {});

    // One network manager is shared by every Conexion, including the second login made in
    // anularRechaza.
    QNetworkAccessManager _red;
    ServidorTienda _s;
    // Increased before each per-row store is created, so slugs such as r606-1 and r606-2 never
    // collide. anularRechaza reads it again to rebuild the database name it just used.
    int _tiendas = 0;
};

void PruebaServidorReportes::initTestCase()
{
    // Starts the server once for the whole class. Every test creates its own store on it.
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
}

std::unique_ptr<Conexion> PruebaServidorReportes::_tienda(const QString& slug)
{
    const QString clave = QStringLiteral("clave-reportes");
    // On failure the helper returns an empty pointer, so the caller's QVERIFY(c) stops the test
    // and the server's message has already been logged.
    if (!_s.crearTienda(slug, QStringLiteral("admin"), clave)) {
        qWarning("%s", qPrintable(_s.ultimoError()));
        return {};
    }
    auto c = std::make_unique<Conexion>(&_red, _s.base());
    // The database name is "tienda_" followed by the slug, and the same name is used later when a
    // second user logs in.
    if (!c->entrar(QStringLiteral("tienda_") + slug, clave)) return {};
    // Takes the first company returned by an unfiltered search. This assumes a new store holds
    // exactly the one company it is written to.
    const qint64 empresa =
        c->llamar(QStringLiteral("res.company"), QStringLiteral("search"), lista(QJsonArray{})).toArray().at(0).toInteger();
    c->llamar(QStringLiteral("res.company"), QStringLiteral("write"),
              lista(lista(empresa), QJsonObject{{QStringLiteral("vat"), rncEmpresa},
                                                {QStringLiteral("tarin_ecf_activo"), true}}));
    // The E31 and E32 ranges run from 1 to 100 and expire a year after the store's date. Because
    // of this the first e-CF sale of each type gets sequence 1, for example E320000000001.
    const QString vence = hoyEnTienda().addYears(1).toString(Qt::ISODate);
    for (const QString& tipo : {QStringLiteral("E31"), QStringLiteral("E32")})
        c->llamar(QStringLiteral("tarin.ecf.rango"), QStringLiteral("create"),
                  lista(QJsonObject{{QStringLiteral("ecf_tipo"), tipo},
                                    {QStringLiteral("desde"), 1},
                                    {QStringLiteral("hasta"), 100},
                                    {QStringLiteral("vencimiento"), vence}}));
    // Registers both suppliers by identifier and upper-case name. Purchases recorded under
    // "Distribuidora Núñez" or "distribuidora núñez" still resolve to 101555661 in the 606, so the
    // lookup is done by name and does not depend on case.
    for (const auto& [rnc, nombre] : {std::pair{rncSuplidor, QStringLiteral("DISTRIBUIDORA NÚÑEZ")},
                                      std::pair{cedulaSuplidor, QStringLiteral("JUAN PÉREZ")}})
        c->llamar(QStringLiteral("dgii.rnc.registry"), QStringLiteral("create"),
                  lista(QJsonObject{{QStringLiteral("rnc"), rnc}, {QStringLiteral("name"), nombre}}));
    return c;
}

QJsonObject PruebaServidorReportes::_reporte(Conexion& c, const QString& metodo, const QString& mes)
{
    return c.llamar(venta, metodo, lista(mes)).toObject();
}

QJsonObject PruebaServidorReportes::_vender(Conexion& c, const QJsonArray& lineas, const QString& metodo,
                                            const QJsonObject& kwargs)
{
    return c.llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, metodo), kwargs).toObject();
}

QJsonObject PruebaServidorReportes::_entrada(Conexion& c, const QString& proveedor, const QString& numero,
                                             const QString& modo, double cantidad, double costo, double itbis,
                                             const QByteArray& soporte)
{
    // Invoice fields go as keyword arguments beside the single CREAR line. The modo value decides
    // the payment form and the payment date that the 606 line carries.
    QJsonObject kwargs{{QStringLiteral("proveedor"), proveedor},
                       {QStringLiteral("num_factura"), numero},
                       {QStringLiteral("modo"), modo},
                       {QStringLiteral("itbis"), itbis},
                       // La factura es del primer día del mes: su fecha no es la de la entrada.
                       {QStringLiteral("fecha"), QDate(hoyEnTienda().year(), hoyEnTienda().month(), 1)
                                                     .toString(QStringLiteral("dd/MM/yyyy"))}};
    // The attachment keys are added only when bytes are given. The file name "Factura
    // <number>.pdf" is what soportesDelMes expects back.
    if (!soporte.isEmpty()) {
        kwargs.insert(QStringLiteral("soporte_pdf_b64"), QString::fromLatin1(soporte.toBase64()));
        kwargs.insert(QStringLiteral("soporte_nombre"), QStringLiteral("Factura %1.pdf").arg(numero));
    }
    return c
        .llamar(plantilla, QStringLiteral("aplicar_entrada_mercancia"),
                lista(lista(QJsonObject{{QStringLiteral("accion"), QStringLiteral("CREAR")},
                                        {QStringLiteral("nombre"), QStringLiteral("Galletas %1").arg(numero)},
                                        {QStringLiteral("cantidad"), cantidad},
                                        {QStringLiteral("costo"), costo}})),
                kwargs)
        .toObject();
}

QJsonObject PruebaServidorReportes::_movimiento(Conexion& c, const QString& tipo, double monto,
                                                const QString& categoria, const QString& suplidor,
                                                const QString& metodo, const QString& numero, const QString& foto)
{
    // Sends eleven positional values in a fixed order. The description is "Pago a <supplier>", the
    // supplier name is passed again, and several slots are left null.
    return c
        .llamar(venta, QStringLiteral("contab_registrar_app"),
                lista(tipo, monto, categoria.isEmpty() ? QJsonValue() : QJsonValue(categoria),
                      QStringLiteral("Pago a %1").arg(suplidor), suplidor, QJsonValue(), metodo, QJsonValue(), numero,
                      foto.isEmpty() ? QJsonValue() : QJsonValue(foto),
                      foto.isEmpty() ? QJsonValue() : QJsonValue(QStringLiteral("recibo.png"))))
        .toObject();
}

// Each row records a single movement in a new store and gives the one 606 line expected from it.
void PruebaServidorReportes::lineasDel606_data()
{
    QTest::addColumn<QString>("registro"); // entrada:modo, gasto o cuenta_por_pagar
    QTest::addColumn<QString>("suplidor");
    QTest::addColumn<QString>("ncf");
    QTest::addColumn<QString>("linea"); // "HOY" y "DIA1": las fechas de la tienda y de la factura

    // Tax fields that stay at zero in every row.
    const QString ceros = QStringLiteral("0.00|0.00|0.00");
    // Una compra de 3 × 411.50 = 1234.50 con 188.31 de ITBIS: bienes 1046.19, sin separador de miles.
    QTest::newRow("entrada de contado")
        << "entrada:contado" << "Distribuidora Núñez" << "B0100000045"
        << "101555661|1|09|B0100000045||DIA1|HOY|0.00|1046.19|1046.19|188.31|0.00|0.00|0.00|188.31|0.00||0.00|0.00|0.00|0.00|0.00|01";
    // A crédito: sin fecha de pago, y su cuenta por pagar no sale otra vez como gasto.
    QTest::newRow("entrada a crédito")
        << "entrada:credito" << "distribuidora núñez" << "B0100000046"
        << "101555661|1|09|B0100000046||DIA1||0.00|1046.19|1046.19|188.31|0.00|0.00|0.00|188.31|0.00||0.00|0.00|0.00|0.00|0.00|04";
    // Saldada después: la fecha de pago es la del último abono.
    QTest::newRow("entrada a crédito ya pagada")
        << "entrada:credito+abono" << "Distribuidora Núñez" << "B0100000049"
        << "101555661|1|09|B0100000049||DIA1|HOY|0.00|1046.19|1046.19|188.31|0.00|0.00|0.00|188.31|0.00||0.00|0.00|0.00|0.00|0.00|04";
    // Same purchase as the others but with modo "soporte" and a supplier identified by cédula. The
    // line differs from the credit rows only in identifier and type 2; it keeps forma de pago 04
    // and an empty payment date.
    QTest::newRow("suplidor con cédula")
        << "entrada:soporte" << "Juan Pérez" << "B0100000047"
        << "00112345673|2|09|B0100000047||DIA1||0.00|1046.19|1046.19|188.31|0.00|0.00|0.00|188.31|0.00||0.00|0.00|0.00|0.00|0.00|04";
    // Un gasto no separa el ITBIS: todo va como servicios, con la forma de pago de su método.
    QTest::newRow("alquiler por transferencia")
        << "gasto" << "Distribuidora Núñez" << "B0100000048"
        << "101555661|1|03|B0100000048||HOY|HOY|25000.00|0.00|25000.00|0.00|0.00|0.00|0.00|0.00|0.00||0.00|0.00|0.00|0.00|0.00|02";
    // A payable for merchandise goes in as goods of 700 with no ITBIS and forma 04. Its date is
    // the day of recording, and it has no payment date.
    QTest::newRow("cuenta por pagar de mercancía")
        << "cuenta_por_pagar" << "Juan Pérez" << "E310000000099"
        << "00112345673|2|09|E310000000099||HOY||0.00|700.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00||0.00|0.00|0.00|0.00|0.00|04";
}

void PruebaServidorReportes::lineasDel606()
{
    QFETCH(QString, registro);
    QFETCH(QString, suplidor);
    QFETCH(QString, ncf);
    QFETCH(QString, linea);
    // A new store per row is needed because the assertion below expects exactly one line in the
    // month.
    const auto c = _tienda(QStringLiteral("r606-%1").arg(++_tiendas));
    QVERIFY(c);
    if (registro.startsWith(QStringLiteral("entrada:"))) {
        // Skips "entrada:" and keeps the part before '+': "entrada:credito+abono" becomes modo
        // "credito", and the suffix triggers the payments below.
        const QString modo = registro.mid(8).section(QLatin1Char('+'), 0, 0);
        // 3 × 411.50 gives 1234.50 with 188.31 of ITBIS. The 606 line therefore expects goods of
        // 1234.50 − 188.31 = 1046.19.
        const QJsonObject r = _entrada(*c, suplidor, ncf, modo, 3, 411.5, 188.31);
        QCOMPARE(r.value(QStringLiteral("aplicadas")).toInt(), 1);
        if (registro.endsWith(QStringLiteral("+abono"))) {
            // The store holds only this purchase, so the first payable item is the one just
            // created.
            const QJsonObject cuenta =
                c->llamar(venta, QStringLiteral("cuentas_por_pagar_app")).toObject().value(QStringLiteral("items")).toArray().at(0).toObject();
            // 1000 + 234.50 = 1234.50 pays the whole invoice. The expected payment date then
            // becomes the date of the last payment, and the line keeps forma 04.
            for (const double parte : {1000.0, 234.5})
                QVERIFY(!c->llamar(venta, QStringLiteral("abonar_cuenta_app"),
                                   lista(cuenta.value(QStringLiteral("id")), parte, QStringLiteral("Transferencia"),
                                         QJsonValue(), QJsonValue(), QJsonValue()))
                             .toObject()
                             .contains(QStringLiteral("error")));
        }
    } else {
        // The gasto row posts 25000 for rent paid by transfer, which the line reports as services
        // with forma 02. cuenta_por_pagar posts 700 of merchandise in cash, yet the line still
        // shows it as 04 on credit.
        const bool gasto = registro == QStringLiteral("gasto");
        const QJsonObject r =
            _movimiento(*c, registro, gasto ? 25000 : 700,
                        gasto ? QStringLiteral("Alquiler") : QStringLiteral("Compra de mercancía"), suplidor,
                        gasto ? QStringLiteral("Transferencia") : QStringLiteral("Efectivo"), ncf);
        QVERIFY2(!r.contains(QStringLiteral("error")), qPrintable(r.value(QStringLiteral("error")).toString()));
    }

    const QJsonObject reporte = _reporte(*c, QStringLiteral("reporte_606_app"));
    const QStringList txt = lineasTxt(reporte);
    const QString dia1 = QDate(hoyEnTienda().year(), hoyEnTienda().month(), 1).toString(QStringLiteral("yyyyMMdd"));
    // DIA1 and HOY in the row text are replaced with the store's real dates before the whole file
    // is compared, header included.
    QCOMPARE(txt, QStringList({cabecera(QStringLiteral("606"), 1),
                               QString(linea).replace(QStringLiteral("DIA1"), dia1).replace(QStringLiteral("HOY"), hoyDgii())}));
    QCOMPARE(reporte.value(QStringLiteral("cantidad")).toInt(), 1);
    QCOMPARE(reporte.value(QStringLiteral("avisos")).toArray(), QJsonArray());
    QCOMPARE(reporte.value(QStringLiteral("nombre")).toString(),
             QStringLiteral("DGII_F_606_%1_%2.TXT").arg(rncEmpresa, hoyEnTienda().toString(QStringLiteral("yyyyMM"))));
    // La fila para la hoja de revisión dice lo mismo que la línea.
    const QStringList campos = txt.at(1).split(QLatin1Char('|'));
    const QJsonObject fila = reporte.value(QStringLiteral("filas")).toArray().at(0).toObject();
    QCOMPARE(fila.value(QStringLiteral("rnc")).toString(), campos.at(0));
    QCOMPARE(fila.value(QStringLiteral("ncf")).toString(), ncf);
    QCOMPARE(fila.value(QStringLiteral("fecha")).toString(), campos.at(5));
    QCOMPARE(fila.value(QStringLiteral("forma_pago")).toString(), campos.at(22));
    QCOMPARE(fila.value(QStringLiteral("bienes")).toDouble(), campos.at(8).toDouble());
    QCOMPARE(fila.value(QStringLiteral("itbis")).toDouble(), campos.at(10).toDouble());
    // With one line in the month, the report's ITBIS total must equal that line's ITBIS.
    QCOMPARE(reporte.value(QStringLiteral("total_itbis")).toDouble(), campos.at(10).toDouble());

    // El mes anterior no tiene nada: cabecera con 0.
    const QJsonObject antes =
        _reporte(*c, QStringLiteral("reporte_606_app"), hoyEnTienda().addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    // A month without movements must still produce a file, holding only the header with count 0.
    QCOMPARE(antes.value(QStringLiteral("cantidad")).toInt(), 0);
    QCOMPARE(lineasTxt(antes).size(), 1);
}

// Each row gives a purchase or expense the 606 cannot report and the warning reason expected for
// it.
void PruebaServidorReportes::avisosDel606_data()
{
    QTest::addColumn<QString>("registro");
    QTest::addColumn<QString>("suplidor");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("motivo");

    QTest::newRow("suplidor fuera del registro") << "entrada" << "Colmado Desconocido" << "B0100000050" << "Sin RNC";
    QTest::newRow("número que no es NCF") << "entrada" << "Distribuidora Núñez" << "FAC-778" << "Sin NCF";
    // An expense with an empty number and a supplier that is not in the registry fails on both
    // counts, so one warning carries both reasons.
    QTest::newRow("gasto sin nada") << "gasto" << "Taller Pepe" << "" << "Sin RNC ni NCF";
}

void PruebaServidorReportes::avisosDel606()
{
    QFETCH(QString, registro);
    QFETCH(QString, suplidor);
    QFETCH(QString, numero);
    QFETCH(QString, motivo);
    const auto c = _tienda(QStringLiteral("avisos-%1").arg(++_tiendas));
    QVERIFY(c);
    // Una compra que sí entra, para ver que el aviso no cambia su cuenta.
    QCOMPARE(_entrada(*c, QStringLiteral("Distribuidora Núñez"), QStringLiteral("B0100000001"),
                      QStringLiteral("contado"), 1, 118, 18)
                 .value(QStringLiteral("aplicadas"))
                 .toInt(),
             1);
    if (registro == QStringLiteral("entrada"))
        QCOMPARE(_entrada(*c, suplidor, numero, QStringLiteral("credito"), 2, 59, 18)
                     .value(QStringLiteral("aplicadas"))
                     .toInt(),
                 1);
    else
        QVERIFY(!_movimiento(*c, QStringLiteral("gasto"), 350, QStringLiteral("Mantenimiento y reparaciones"), suplidor,
                             QStringLiteral("Efectivo"), numero)
                     .contains(QStringLiteral("error")));

    const QJsonObject reporte = _reporte(*c, QStringLiteral("reporte_606_app"));
    const QJsonArray avisos = reporte.value(QStringLiteral("avisos")).toArray();
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.at(0)[QStringLiteral("suplidor")].toString(), suplidor);
    QCOMPARE(avisos.at(0)[QStringLiteral("motivo")].toString(), motivo);
    const QStringList txt = lineasTxt(reporte);
    QCOMPARE(txt.size(), 2);
    QCOMPARE(txt.at(0), cabecera(QStringLiteral("606"), 1));
    // Only the start of the line is checked, to show which of the two records got into the file.
    QVERIFY(txt.at(1).startsWith(QStringLiteral("101555661|1|09|B0100000001|")));
    QCOMPARE(reporte.value(QStringLiteral("cantidad")).toInt(), 1);
}

// Shows that the supplier's RNC is looked up when the report runs, not when the purchase is saved.
void PruebaServidorReportes::rncDelRegistroImportadoDespues()
{
    const auto c = _tienda(QStringLiteral("despues"));
    QVERIFY(c);
    QCOMPARE(_entrada(*c, QStringLiteral("Colmado Desconocido"), QStringLiteral("B0100000050"), QStringLiteral("credito"),
                      1, 118, 18)
                 .value(QStringLiteral("aplicadas"))
                 .toInt(),
             1);
    // Before the registry entry exists, the purchase from the unknown supplier produces one
    // warning.
    QCOMPARE(_reporte(*c, QStringLiteral("reporte_606_app")).value(QStringLiteral("avisos")).toArray().size(), 1);
    // La compra entró sin RNC; el registro que llega después lo da al reportar.
    c->llamar(QStringLiteral("dgii.rnc.registry"), QStringLiteral("create"),
              lista(QJsonObject{{QStringLiteral("rnc"), QStringLiteral("130987653")},
                                {QStringLiteral("name"), QStringLiteral("COLMADO DESCONOCIDO")}}));
    // After the registry entry is added, the same purchase reports with the new RNC and no
    // warning, without being recorded again.
    const QJsonObject r = _reporte(*c, QStringLiteral("reporte_606_app"));
    QCOMPARE(r.value(QStringLiteral("avisos")).toArray(), QJsonArray());
    const QStringList txt = lineasTxt(r);
    QCOMPARE(txt.size(), 2);
    QVERIFY2(txt.at(1).startsWith(QStringLiteral("130987653|1|09|B0100000050|")), qPrintable(txt.at(1)));
}

// The e-CF sales are summed into ecf and ecf_filas. Only sales without e-CF to a client with an
// RNC reach the TXT, and the consumer sale appears in neither.
void PruebaServidorReportes::reporte607ConVentasEcfYSinEcf()
{
    const auto c = _tienda(QStringLiteral("r607"));
    QVERIFY(c);
    // From the totals below, each Arroz at 118 carries 18 of ITBIS. Leche, created with the extra
    // flag, carries none.
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    const qint64 leche = crearProducto(*c, QStringLiteral("Leche"), 50, true);
    const qint64 cliente = c->llamar(QStringLiteral("res.partner"), QStringLiteral("create"),
                                     lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("Hotel Sol")},
                                                       {QStringLiteral("vat"), rncCliente}}))
                               .toInteger();
    auto pieza = [](qint64 producto, double qty) {
        return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
    };
    // Dos con e-CF (una E31 al hotel), una sin e-CF al hotel con tarjeta y una sin nada al consumidor.
    const QJsonObject e1 = _vender(*c, lista(pieza(arroz, 2)), QStringLiteral("efectivo"),
                                   {{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}});
    const QJsonObject e2 = _vender(*c, lista(pieza(arroz, 1), pieza(leche, 1)), QStringLiteral("tarjeta"),
                                   {{QStringLiteral("ecf_tipo"), QStringLiteral("E31")}, {QStringLiteral("partner_id"), cliente}});
    // Each type has its own range, so both sales take sequence 1 of their own series.
    QCOMPARE(e1.value(QStringLiteral("encf")).toString(), QStringLiteral("E320000000001"));
    QCOMPARE(e2.value(QStringLiteral("encf")).toString(), QStringLiteral("E310000000001"));
    _vender(*c, lista(pieza(arroz, 10), pieza(leche, 3)), QStringLiteral("tarjeta"), {{QStringLiteral("partner_id"), cliente}});
    _vender(*c, lista(pieza(leche, 1)), QStringLiteral("efectivo"));

    const QJsonObject r = _reporte(*c, QStringLiteral("reporte_607_app"));
    const QJsonObject ecf = r.value(QStringLiteral("ecf")).toObject();
    QCOMPARE(ecf.value(QStringLiteral("cantidad")).toInt(), 2);
    QCOMPARE(ecf.value(QStringLiteral("total")).toDouble(), 236.0 + 168.0);
    QCOMPARE(ecf.value(QStringLiteral("itbis")).toDouble(), 36.0 + 18.0);
    const QJsonArray filas = r.value(QStringLiteral("ecf_filas")).toArray();
    QCOMPARE(filas.size(), 2);
    // The rows keep the order of sale, so the E31 sale made second is at index 1.
    const QJsonObject f2 = filas.at(1).toObject();
    QCOMPARE(f2.value(QStringLiteral("encf")).toString(), QStringLiteral("E310000000001"));
    QCOMPARE(f2.value(QStringLiteral("tipo")).toString(), QStringLiteral("E31"));
    QCOMPARE(f2.value(QStringLiteral("cliente")).toString(), QStringLiteral("Hotel Sol"));
    QCOMPARE(f2.value(QStringLiteral("rnc")).toString(), rncCliente);
    QCOMPARE(f2.value(QStringLiteral("fecha")).toString(), hoyDgii());
    QCOMPARE(f2.value(QStringLiteral("total")).toDouble(), 168.0);

    // El TXT sólo lleva la venta sin e-CF al hotel: 1180 + 150 = 1330 con tarjeta, 180 de ITBIS.
    QCOMPARE(r.value(QStringLiteral("no_ecf_cantidad")).toInt(), 1);
    // The second TXT field, 1150.00, is 1330 − 180, the amount without ITBIS. The 1330.00 sits in
    // the card column.
    QCOMPARE(lineasTxt(r),
             QStringList({cabecera(QStringLiteral("607"), 1),
                          QStringLiteral("101777885|1|||01|%1||1150.00|180.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|"
                                         "0.00|0.00|1330.00|0.00|0.00|0.00|0.00")
                              .arg(hoyDgii())}));
}

// Cancelling one of two E32 sales must list it in the 608 and remove its sale, stock and journal
// effect everywhere else.
void PruebaServidorReportes::ventaAnuladaEn608()
{
    const auto c = _tienda(QStringLiteral("r608"));
    QVERIFY(c);
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    const QJsonArray lineas = lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 4}});
    const QJsonObject v = _vender(*c, lineas, QStringLiteral("efectivo"), {{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}});
    _vender(*c, lineas, QStringLiteral("efectivo"), {{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}});
    // Stock starts at zero and sales do not stop at zero, so two sales of 4 leave −8.
    QCOMPARE(existencia(*c, arroz), -8.0);
    // Before any cancellation the 608 has only its header with 0.
    QCOMPARE(lineasTxt(_reporte(*c, QStringLiteral("reporte_608_app"))), QStringList{cabecera(QStringLiteral("608"), 0)});

    const qint64 id = v.value(QStringLiteral("id")).toInteger();
    // "05" is sent as the cancellation type and comes back as the third field of the 608 line.
    QCOMPARE(c->llamar(venta, QStringLiteral("action_pos_order_cancel"), lista(lista(id)),
                       {{QStringLiteral("tipo_anulacion"), QStringLiteral("05")}}),
             QJsonValue(true));

    const QJsonObject r = _reporte(*c, QStringLiteral("reporte_608_app"));
    QCOMPARE(lineasTxt(r), QStringList({cabecera(QStringLiteral("608"), 1),
                                        QStringLiteral("E320000000001|%1|05").arg(hoyDgii())}));
    QCOMPARE(r.value(QStringLiteral("cantidad")).toInt(), 1);
    // La anulada sale del 607 y de la exportación; la mercancía vuelve y el diario la deshace.
    const QJsonObject r607 = _reporte(*c, QStringLiteral("reporte_607_app"));
    // Only the second sale is left in the 607, with E320000000002. This shows that the cancelled
    // number is not reused or moved.
    QCOMPARE(r607.value(QStringLiteral("ecf")).toObject().value(QStringLiteral("cantidad")).toInt(), 1);
    QCOMPARE(r607.value(QStringLiteral("ecf_filas")).toArray().at(0)[QStringLiteral("encf")].toString(),
             QStringLiteral("E320000000002"));
    QCOMPARE(_reporte(*c, QStringLiteral("ventas_mes_export_app")).value(QStringLiteral("filas")).toArray().size(), 1);
    // The 4 units come back, and income is the 4 × 100 of the sale that remains, with the balance
    // still adding up.
    QCOMPARE(existencia(*c, arroz), -4.0);
    const QJsonObject estados = _reporte(*c, QStringLiteral("contab_estados_financieros_app"));
    QCOMPARE(estados[QStringLiteral("resultados")][QStringLiteral("total_ingresos")].toDouble(), 400.0);
    QCOMPARE(estados[QStringLiteral("balance")][QStringLiteral("cuadra")], QJsonValue(true));
    QCOMPARE(c->leerUno(venta, id, {QStringLiteral("state")}).value(QStringLiteral("state")).toString(),
             QStringLiteral("cancel"));
}

void PruebaServidorReportes::anularDeshaceElDiario_data()
{
    // The row sets whether a cash register exists and whether it is closed before or after the
    // cancellation.
    QTest::addColumn<QString>("caja"); // ninguna, abierta (se cierra después) o cerrada (antes de anular)
    QTest::newRow("sin caja") << "ninguna";
    QTest::newRow("caja abierta") << "abierta";
    QTest::newRow("caja ya cerrada") << "cerrada";
}

void PruebaServidorReportes::anularDeshaceElDiario()
{
    QFETCH(QString, caja);
    const auto c = _tienda(QStringLiteral("diario-%1").arg(++_tiendas));
    QVERIFY(c);
    if (caja != QStringLiteral("ninguna"))
        QCOMPARE(c->llamar(venta, QStringLiteral("abrir_caja_app"), lista(0, QJsonValue())).toObject().value(QStringLiteral("ok")),
                 QJsonValue(true));
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    auto piezas = [&](int qty) { return lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), qty}}); };
    // The 2 Arroz cash sale is the one cancelled. The 1 Arroz card sale stays, giving 100 of
    // income without ITBIS.
    const qint64 anulada = _vender(*c, piezas(2), QStringLiteral("efectivo")).value(QStringLiteral("id")).toInteger();
    _vender(*c, piezas(1), QStringLiteral("tarjeta"));
    auto cerrar = [&] {
        return c->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(QJsonValue(), QJsonValue())).toObject();
    };
    // In the "cerrada" row the register is closed first, so the cancellation must undo a sale that
    // belongs to a closed register.
    if (caja == QStringLiteral("cerrada")) QCOMPARE(cerrar().value(QStringLiteral("ok")), QJsonValue(true));
    QCOMPARE(c->llamar(venta, QStringLiteral("action_pos_order_cancel"), lista(lista(anulada))), QJsonValue(true));
    // Cerrada después, la caja ya no espera el efectivo de la anulada.
    if (caja == QStringLiteral("abierta")) QCOMPARE(cerrar().value(QStringLiteral("efectivo_esperado")).toDouble(), 0.0);

    // Queda sólo la venta con tarjeta: 100 sin ITBIS, y nada en Caja.
    const QJsonObject estados = _reporte(*c, QStringLiteral("contab_estados_financieros_app"));
    QCOMPARE(estados[QStringLiteral("resultados")][QStringLiteral("total_ingresos")].toDouble(), 100.0);
    QCOMPARE(estados[QStringLiteral("balance")][QStringLiteral("cuadra")], QJsonValue(true));
    // Adds every current-asset line named Caja, so a reversal shown as a separate line still has
    // to cancel out to 0.
    double enCaja = 0;
    for (const QJsonValue& l : estados[QStringLiteral("balance")][QStringLiteral("activos_corrientes")].toArray())
        if (l[QStringLiteral("cuenta")].toString() == QStringLiteral("Caja")) enCaja += l[QStringLiteral("monto")].toDouble();
    QCOMPARE(enCaja, 0.0);
}

// Each row pairs a cancellation that must fail with the server exception name expected in the
// error.
void PruebaServidorReportes::anularRechaza_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("error");

    QTest::newRow("ya anulada") << "anulada" << "odoo.exceptions.UserError";
    QTest::newRow("con devolución") << "devuelta" << "odoo.exceptions.UserError";
    QTest::newRow("a crédito") << "credito" << "odoo.exceptions.UserError";
    QTest::newRow("tipo fuera de la tabla") << "tipo" << "odoo.exceptions.ValidationError";
    QTest::newRow("no existe") << "falta" << "odoo.exceptions.MissingError";
    QTest::newRow("usuario que no es administrador") << "cajera" << "odoo.exceptions.AccessError";
}

void PruebaServidorReportes::anularRechaza()
{
    QFETCH(QString, caso);
    QFETCH(QString, error);
    const auto c = _tienda(QStringLiteral("anular-%1").arg(++_tiendas));
    QVERIFY(c);
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    const QJsonArray lineas = lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 2}});
    // Only the "credito" row sells on credit, with a client given inside the credito keyword
    // argument.
    const bool fiada = caso == QStringLiteral("credito");
    const QJsonObject v =
        _vender(*c, lineas, fiada ? QStringLiteral("credito") : QStringLiteral("efectivo"),
                fiada ? QJsonObject{{QStringLiteral("credito"), QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Ana")}}}}
                      : QJsonObject{});
    const qint64 id = v.value(QStringLiteral("id")).toInteger();
    // Otra venta buena en la misma llamada: nada se anula si una no puede.
    const qint64 buena = _vender(*c, lineas, QStringLiteral("efectivo")).value(QStringLiteral("id")).toInteger();
    // Cancelled beforehand, so the second attempt is the one that fails.
    if (caso == QStringLiteral("anulada"))
        QCOMPARE(c->llamar(venta, QStringLiteral("action_pos_order_cancel"), lista(lista(id))), QJsonValue(true));
    // Returns 1 of the 2 units in cash, so the sale now has a return.
    if (caso == QStringLiteral("devuelta"))
        QVERIFY(c->llamar(venta, QStringLiteral("crear_devolucion_app"),
                          lista(v.value(QStringLiteral("name")).toString(),
                                lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 1}}),
                                QStringLiteral("efectivo")))
                    .toObject()
                    .contains(QStringLiteral("name")));
    // Read after the setup steps, which change stock, so only the failing call is measured.
    const double antes = existencia(*c, arroz);

    // Un usuario sin derechos de administrador de la misma tienda.
    Conexion cajera(&_red, _s.base());
    // Creates a user without admin rights in the same store and logs in with the store's database
    // name, rebuilt from _tiendas, plus the user's login.
    if (caso == QStringLiteral("cajera")) {
        c->llamar(QStringLiteral("res.users"), QStringLiteral("create"),
                  lista(QJsonObject{{QStringLiteral("login"), QStringLiteral("cajera")},
                                    {QStringLiteral("name"), QStringLiteral("Cajera")},
                                    {QStringLiteral("password"), QStringLiteral("cajera-123")}}));
        QVERIFY(cajera.entrar(QStringLiteral("tienda_anular-%1").arg(_tiendas), QStringLiteral("cajera-123"),
                              QStringLiteral("cajera")));
    }
    // In "falta" the id 99999 stands for a missing sale, and in "tipo" the type "11" is outside
    // the accepted table. The call goes through sobre so that the error can be read instead of
    // failing the test.
    const QJsonObject sobre = (caso == QStringLiteral("cajera") ? cajera : *c).sobre(venta, QStringLiteral("action_pos_order_cancel"),
                                       lista(lista(buena, caso == QStringLiteral("falta") ? 99999 : id)),
                                       caso == QStringLiteral("tipo") ? QJsonObject{{QStringLiteral("tipo_anulacion"), QStringLiteral("11")}}
                                                                      : QJsonObject{});
    QCOMPARE(datoDeError(sobre, QStringLiteral("name")), error);
    QCOMPARE(c->leerUno(venta, buena, {QStringLiteral("state")}).value(QStringLiteral("state")).toString(),
             QStringLiteral("paid"));
    // Equal stock shows that nothing from the good sale was reversed.
    QCOMPARE(existencia(*c, arroz), antes);
}

void PruebaServidorReportes::exportacionDeVentas()
{
    const auto c = _tienda(QStringLiteral("exportar"));
    QVERIFY(c);
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    // 3 Arroz by transfer is 300 + 54 = 354. Returning 1 Arroz in cash adds a second row of −118.
    const QJsonObject v = _vender(*c, lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 3}}),
                                  QStringLiteral("transferencia"), {{QStringLiteral("ecf_tipo"), QStringLiteral("E32")}});
    c->llamar(venta, QStringLiteral("crear_devolucion_app"),
              lista(v.value(QStringLiteral("name")).toString(),
                    lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 1}}),
                    QStringLiteral("efectivo")));

    const QJsonObject r = _reporte(*c, QStringLiteral("ventas_mes_export_app"));
    const QJsonArray filas = r.value(QStringLiteral("filas")).toArray();
    QCOMPARE(filas.size(), 2);
    const QJsonObject f = filas.at(0).toObject();
    QCOMPARE(f.value(QStringLiteral("recibo")).toString(), v.value(QStringLiteral("name")).toString());
    QCOMPARE(f.value(QStringLiteral("encf")).toString(), QStringLiteral("E320000000001"));
    QCOMPARE(f.value(QStringLiteral("tipo")).toString(), QStringLiteral("E32"));
    QCOMPARE(f.value(QStringLiteral("pago")).toString(), QStringLiteral("Transferencia"));
    QCOMPARE(f.value(QStringLiteral("subtotal")).toDouble(), 300.0);
    QCOMPARE(f.value(QStringLiteral("itbis")).toDouble(), 54.0);
    QCOMPARE(f.value(QStringLiteral("total")).toDouble(), 354.0);
    // The date column has the form dd/MM/yyyy HH:mm, with any time, on the store's current day.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d$")
                                    .arg(hoyEnTienda().toString(QStringLiteral("dd/MM/yyyy"))))
                 .match(f.value(QStringLiteral("fecha")).toString())
                 .hasMatch(),
             qPrintable(f.value(QStringLiteral("fecha")).toString()));
    // La devolución resta: el resumen da lo que quedó vendido, una venta.
    QCOMPARE(filas.at(1)[QStringLiteral("total")].toDouble(), -118.0);
    // The summary counts one sale and nets the return: 354 − 118 = 236 total and 54 − 18 = 36
    // ITBIS.
    QCOMPARE(r.value(QStringLiteral("resumen")).toObject(),
             QJsonObject({{QStringLiteral("cantidad"), 1}, {QStringLiteral("itbis"), 36.0}, {QStringLiteral("total"), 236.0}}));
}

void PruebaServidorReportes::soportesDelMes()
{
    const auto c = _tienda(QStringLiteral("soportes"));
    QVERIFY(c);
    // The credit invoice of 2 × 590 gives the 1180 that the factura item reports, with the PDF
    // attached.
    QCOMPARE(_entrada(*c, QStringLiteral("Distribuidora Núñez"), QStringLiteral("B0100000045"), QStringLiteral("credito"),
                      2, 590, 180, pdf)
                 .value(QStringLiteral("aplicadas"))
                 .toInt(),
             1);
    // The expense has no number, only the image, and its supplier is not in the registry. It is
    // still listed as a supporting document.
    QVERIFY(!_movimiento(*c, QStringLiteral("gasto"), 800, QStringLiteral("Combustible y transporte"), QStringLiteral("Isla"),
                         QStringLiteral("Efectivo"), QString(), fotoPng)
                 .contains(QStringLiteral("error")));
    const qint64 arroz = crearProducto(*c, QStringLiteral("Arroz"), 118);
    // The sale attachment is sent with its own keys, soporte_b64 and soporte_nombre, and its name
    // comes back unchanged.
    const QJsonObject v = _vender(*c, lista(QJsonObject{{QStringLiteral("product_id"), arroz}, {QStringLiteral("qty"), 1}}),
                                  QStringLiteral("transferencia"),
                                  {{QStringLiteral("soporte_b64"), fotoPng}, {QStringLiteral("soporte_nombre"), QStringLiteral("captura.png")}});

    const QJsonArray items = _reporte(*c, QStringLiteral("soportes_del_mes_app")).value(QStringLiteral("items")).toArray();
    // The items come in a fixed order: invoice, expense, then sale.
    QCOMPARE(items.size(), 3);
    const QString hoy = hoyEnTienda().toString(QStringLiteral("dd/MM/yyyy"));
    const QJsonObject factura = items.at(0).toObject();
    QCOMPARE(factura.value(QStringLiteral("origen")).toString(), QStringLiteral("factura"));
    QCOMPARE(factura.value(QStringLiteral("nombre")).toString(), QStringLiteral("Factura B0100000045.pdf"));
    QCOMPARE(factura.value(QStringLiteral("mimetype")).toString(), QStringLiteral("application/pdf"));
    QCOMPARE(factura.value(QStringLiteral("suplidor")).toString(), QStringLiteral("Distribuidora Núñez"));
    QCOMPARE(factura.value(QStringLiteral("monto")).toDouble(), 1180.0);
    QCOMPARE(factura.value(QStringLiteral("ref")).toString(), QStringLiteral("B0100000045"));
    QCOMPARE(factura.value(QStringLiteral("fecha")).toString(), hoy);
    const QJsonObject gasto = items.at(1).toObject();
    QCOMPARE(gasto.value(QStringLiteral("origen")).toString(), QStringLiteral("gasto"));
    QCOMPARE(gasto.value(QStringLiteral("mimetype")).toString(), QStringLiteral("image/png"));
    QCOMPARE(gasto.value(QStringLiteral("suplidor")).toString(), QStringLiteral("Isla"));
    QCOMPARE(gasto.value(QStringLiteral("monto")).toDouble(), 800.0);
    const QJsonObject deVenta = items.at(2).toObject();
    QCOMPARE(deVenta.value(QStringLiteral("origen")).toString(), QStringLiteral("venta"));
    QCOMPARE(deVenta.value(QStringLiteral("nombre")).toString(), QStringLiteral("captura.png"));
    QCOMPARE(deVenta.value(QStringLiteral("ref")).toString(), v.value(QStringLiteral("name")).toString());

    // Cada documento se baja tal cual se guardó.
    const QJsonObject archivo =
        c->llamar(venta, QStringLiteral("soporte_pdf_app"), lista(factura.value(QStringLiteral("id")))).toObject();
    QCOMPARE(QByteArray::fromBase64(archivo.value(QStringLiteral("b64")).toString().toLatin1()), pdf);
    QCOMPARE(archivo.value(QStringLiteral("mimetype")).toString(), QStringLiteral("application/pdf"));
    QCOMPARE(archivo.value(QStringLiteral("nombre")).toString(), QStringLiteral("Factura B0100000045.pdf"));
    const QJsonObject foto =
        c->llamar(venta, QStringLiteral("soporte_pdf_app"), lista(gasto.value(QStringLiteral("id")))).toObject();
    QCOMPARE(foto.value(QStringLiteral("b64")).toString(), fotoPng);
    QVERIFY(c->llamar(venta, QStringLiteral("soporte_pdf_app"), lista(99999)).toObject().contains(QStringLiteral("error")));

    // Otro mes no tiene soportes.
    QCOMPARE(_reporte(*c, QStringLiteral("soportes_del_mes_app"), hoyEnTienda().addMonths(1).toString(QStringLiteral("yyyy-MM")))
                 .value(QStringLiteral("items"))
                 .toArray(),
             QJsonArray());
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(PruebaServidorReportes)
#include "prueba_servidor_reportes.moc"
