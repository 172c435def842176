/*
 * Data-driven Qt tests for how Tarin turns numbers and style choices into display text, fonts and
 * a theme. Each *_data slot fills a table of rows, and its matching slot fetches one row at a time
 * and compares the helper's output with the expected text. The per-weight font test loads the
 * bundled fonts through a function-local static, so only the first row loads them and every later
 * row reuses that result.
 */
#include "core/shell/tarin.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QtTest>

// Plain QObject fixture; no init or cleanup is needed because every helper checked here works on
// its arguments or on the process-wide font database.
class PruebaFormato : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows pin the peso format: the "RD$" prefix, comma groups of three, exactly two decimals, and
    // any minus sign placed after the prefix rather than before it.
    void pesos_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cero") << 0.0 << "RD$0.00";
        QTest::newRow("123") << 123.0 << "RD$123.00";
        QTest::newRow("1234") << 1234.0 << "RD$1,234.00";
        QTest::newRow("millón") << 1e6 << "RD$1,000,000.00";
        // The value is rounded to cents before digits are grouped, so 999.999 becomes 1000.00 and
        // gains a separator, giving "1,000.00".
        QTest::newRow("999.999 sube de grupo") << 999.999 << "RD$1,000.00";
        QTest::newRow("negativo, signo tras RD$") << -1234.5 << "RD$-1,234.50";
        // -0.004 rounds to zero cents yet keeps its minus sign, while -0.0 on the next row prints
        // unsigned, so the sign follows the value's sign and not its rounded digits.
        QTest::newRow("casi cero negativo conserva el signo") << -0.004 << "RD$-0.00";
        QTest::newRow("cero negativo no es negativo") << -0.0 << "RD$0.00";
        QTest::newRow("centavos") << 0.07 << "RD$0.07";
        QTest::newRow("100 mil") << 100000.0 << "RD$100,000.00";
        QTest::newRow("12 millones") << 12345678.9 << "RD$12,345,678.90";
        // Redondeo del valor binario: 1.005 es 1.00499999… y queda en 1.00; 2.675 en 2.67
        QTest::newRow("1.005 binario") << 1.005 << "RD$1.00";
        QTest::newRow("2.675 binario") << 2.675 << "RD$2.67";
        // 0.125 and -0.375 are exact in binary, so these are real ties; they round away from zero
        // (0.13, -0.38), unlike 1.005 and 2.675, which are stored just below the tie.
        QTest::newRow("empate exacto se aleja del cero") << 0.125 << "RD$0.13";
        QTest::newRow("empate exacto negativo") << -0.375 << "RD$-0.38";
        // 0.1 + 0.2 is slightly above 0.3 as a double; rounding to cents must hide that tail.
        QTest::newRow("suma de flotantes") << 0.1 + 0.2 << "RD$0.30";
        // 118 / 1.18 need not be exactly 100 as a double, so the difference lands near 18 and must
        // still print as 18.00.
        QTest::newRow("ITBIS de 118") << 118.0 - 118.0 / 1.18 << "RD$18.00";
    }
    void pesos()
    {
        QFETCH(double, monto);
        QFETCH(QString, texto);
        QCOMPARE(Tarin::pesos(monto), texto);
        // The same row is checked through the "RD$" prefix plus _miles, so _miles alone must carry
        // the grouping, rounding and sign.
        QCOMPARE(QStringLiteral("RD$") + Tarin::_miles(monto), texto);
    }

    // Quantities keep at most three decimals, drop trailing zeros and use no thousands separator;
    // for example 2.0004 rounds to 2.000 and prints as "2".
    void cant_data()
    {
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<QString>("texto");
        QTest::newRow("entero") << 3.0 << "3";
        QTest::newRow("dos") << 2.0 << "2";
        QTest::newRow("0.125") << 0.125 << "0.125";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("redondea a entero") << 2.0004 << "2";
        QTest::newRow("tres decimales como máximo") << 1.23456 << "1.235";
        QTest::newRow("sin separador de miles") << 12345.5 << "12345.5";
        QTest::newRow("negativo") << -0.5 << "-0.5";
        QTest::newRow("cero") << 0.0 << "0";
        QTest::newRow("peso de balanza") << 0.35 << "0.35";
        // 0.0625 is exactly representable, so this is a true tie at the fourth decimal and it
        // rounds up to 0.063.
        QTest::newRow("empate exacto en el cuarto decimal") << 0.0625 << "0.063";
    }
    void cant()
    {
        QFETCH(double, cantidad);
        QFETCH(QString, texto);
        QCOMPARE(Tarin::cant(cantidad), texto);
    }

    // titulo and cuerpo each return an EstiloTexto pairing a font with a color; css() must carry
    // the color as the literal hex text checked below.
    void estilos()
    {
        const EstiloTexto t = Tarin::titulo(18);
        QCOMPARE(t.fuente.family(), QStringLiteral("Poppins"));
        QCOMPARE(t.fuente.weight(), 600);
        QCOMPARE(t.color, Colores::navy);
        const EstiloTexto c = Tarin::cuerpo(14, Colores::pizarra, 500);
        QCOMPARE(c.fuente.family(), QStringLiteral("Inter"));
        QCOMPARE(c.fuente.weight(), 500);
        QCOMPARE(c.color, Colores::pizarra);
        QVERIFY(c.css().contains(QStringLiteral("#5b6b7f")));
        // Leaving out the weight argument gives a body weight of 400.
        QCOMPARE(Tarin::cuerpo(14).fuente.weight(), 400);
    }

    // Cada peso se dibuja con su propio archivo, no con Regular ni Bold.
    void fuentesPorPeso_data()
    {
        // Two families times four weights give eight rows, named like "Inter 600", one per font
        // file expected to be loaded.
        QTest::addColumn<QString>("familia");
        QTest::addColumn<int>("peso");
        for (const char* f : {"Poppins", "Inter"})
            for (int w : {400, 500, 600, 700})
                QTest::addRow("%s %d", f, w) << QString::fromLatin1(f) << w;
    }
    void fuentesPorPeso()
    {
        // The static makes cargarFuentes run only on the first row; every later row compares the
        // same count of 8, one per family and weight.
        static const int cargadas = Tarin::cargarFuentes();
        QCOMPARE(cargadas, 8);
        QFETCH(QString, familia);
        QFETCH(int, peso);
        QFont f(familia);
        f.setPixelSize(20);
        f.setWeight(QFont::Weight(peso));
        // QRawFont::fromFont resolves the face Qt actually picks, so its family and weight show a
        // real file exists for this weight instead of echoing the values requested on the QFont.
        const QRawFont raw = QRawFont::fromFont(f);
        QCOMPARE(raw.familyName(), familia);
        QCOMPARE(int(raw.weight()), peso);
    }

    // The palette must use the Colores values, and the stylesheet must be fully filled in: no '%'
    // character or "{navy" text left over, with the navy hex and the Poppins family written out
    // literally.
    void temaSinColoresSueltos()
    {
        const Tema t = Tarin::tema();
        QCOMPARE(t.paleta.color(QPalette::Window), Colores::fondo);
        QCOMPARE(t.paleta.color(QPalette::Text), Colores::navy);
        QVERIFY(t.hojaEstilo.contains(QStringLiteral("#0d2340")));
        QVERIFY(!t.hojaEstilo.contains(u'%'));
        QVERIFY(!t.hojaEstilo.contains(u'{' + QStringLiteral("navy")));
        QVERIFY(t.hojaEstilo.contains(QStringLiteral("font-family: \"Poppins\"")));
    }
};

// QTEST_MAIN builds the application object and runs each private slot in turn; the moc include is
// needed because the Q_OBJECT class is declared inside this .cpp.
QTEST_MAIN(PruebaFormato)
#include "prueba_formato.moc"
