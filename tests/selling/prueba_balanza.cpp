/*
 * Tests the scale-label barcode decoder and the storage of its settings. Each row of
 * decodificar_data feeds Balanza::decodificar a code plus a BalanzaConfig (on/off, prefix, type)
 * and states whether a label comes back and what product code and value it carries. The other
 * tests read and write that config through the settings store: in memory, installed empty by init
 * before every test, and once through an INI file.
 */
#include "tests/support/ajustes_memoria.h"
#include "core/selling/balanza.h"

#include <QtTest>

class PruebaBalanza : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh empty store per test keeps a config saved by guardarYLeer from leaking into
    // configPorDefecto, whatever order they run in.
    void init() { AjustesMemoria::instalarVacio(); }

    // Con el prefijo "2": 2 012345 01250 7 (los blancos solo para leer).
    void decodificar_data()
    {
        // As the rows show, the prefix plus the product code always fill the first seven digits,
        // the next five are the value and the last is ignored. With prefix "2", "2012345012507"
        // gives product "012345" and value digits "01250".
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("activa");
        QTest::addColumn<QString>("prefijo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("esEtiqueta");
        QTest::addColumn<QString>("producto");
        QTest::addColumn<double>("valor");
        // With type "peso" the five value digits are read as thousandths: 01250 → 1.25.
        QTest::newRow("peso") << "2012345012507" << true << "2"
                              << "peso" << true << "012345" << 1.25;
        // With type "precio" the same digits are read as hundredths: 01250 → 12.5.
        QTest::newRow("precio") << "2012345012507" << true << "2"
                                << "precio" << true << "012345" << 12.5;
        // Any type other than "peso" is decoded as a price, but the label keeps the type as given,
        // so esPeso() is false.
        QTest::newRow("otro tipo se lee como precio") << "2012345012507" << true << "2"
                                                      << "libra" << true << "012345" << 12.5;
        QTest::newRow("peso máximo") << "2999999999990" << true << "2"
                                     << "peso" << true << "999999" << 99.999;
        QTest::newRow("un gramo") << "2000001000010" << true << "2"
                                  << "peso" << true << "000001" << 0.001;
        QTest::newRow("dígito de control malo no se mira") << "2012345012500" << true << "2"
                                                           << "peso" << true << "012345" << 1.25;
        QTest::newRow("blancos alrededor") << "  2012345012507\t" << true << "2"
                                           << "peso" << true << "012345" << 1.25;
        // A two-digit prefix leaves five digits for the product: "21" + "12345", then value
        // "00350" → 0.35 kg.
        QTest::newRow("prefijo de dos dígitos") << "2112345003509" << true << "21"
                                                << "peso" << true << "12345" << 0.35;
        QTest::newRow("prefijo con blancos") << "2112345003509" << true << " 21 "
                                             << "precio" << true << "12345" << 3.5;
        // With a six-digit prefix one product digit remains ("1"), and the value "01234" gives
        // 12.34 as a price. The final 5 is the check digit.
        QTest::newRow("prefijo de seis dígitos") << "2000001012345" << true << "200000"
                                                 << "precio" << true << "1" << 12.34;
        QTest::newRow("apagada") << "2012345012507" << false << "2"
                                 << "peso" << false << "" << 0.0;
        QTest::newRow("otro prefijo") << "7501234012507" << true << "2"
                                      << "peso" << false << "" << 0.0;
        // A zero value is not a label.
        QTest::newRow("valor 00000") << "2012345000007" << true << "2"
                                     << "peso" << false << "" << 0.0;
        // A seven-digit prefix leaves no room for a product code, so the code is rejected.
        QTest::newRow("prefijo de siete dígitos") << "2000000012345" << true << "2000000"
                                                  << "peso" << false << "" << 0.0;
        // The prefix is trimmed before use, so a prefix that is only blanks counts as empty and
        // matches nothing.
        QTest::newRow("prefijo vacío") << "2012345012507" << true << " "
                                       << "peso" << false << "" << 0.0;
        // Only 13 digits are accepted: one fewer or one more is rejected, and an eight-digit code
        // is rejected too.
        QTest::newRow("corto") << "201234501250" << true << "2"
                               << "peso" << false << "" << 0.0;
        QTest::newRow("largo") << "20123450125070" << true << "2"
                               << "peso" << false << "" << 0.0;
        QTest::newRow("EAN-8") << "20123457" << true << "2"
                               << "peso" << false << "" << 0.0;
        // The letter O in place of a zero makes the code invalid.
        QTest::newRow("letra") << "2012345O12507" << true << "2"
                               << "peso" << false << "" << 0.0;
        QTest::newRow("signo") << "+012345012507" << true << "+"
                               << "peso" << false << "" << 0.0;
        QTest::newRow("blanco dentro") << "2012345 12507" << true << "2"
                                       << "peso" << false << "" << 0.0;
        QTest::newRow("vacío") << "" << true << "2"
                               << "peso" << false << "" << 0.0;
    }
    void decodificar()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, activa);
        QFETCH(QString, prefijo);
        QFETCH(QString, tipo);
        QFETCH(bool, esEtiqueta);
        QFETCH(QString, producto);
        QFETCH(double, valor);
        // BalanzaConfig is built in the order activa, prefijo, tipo, matching the columns above.
        const auto l = Balanza::decodificar(codigo, BalanzaConfig{activa, prefijo, tipo});
        QCOMPARE(l.has_value(), esEtiqueta);
        // The field checks only make sense when a label was found.
        if (!l) return;
        QCOMPARE(l->codigo, producto);
        QCOMPARE(l->tipo, tipo);
        QCOMPARE(l->valor, valor);
        QCOMPARE(l->esPeso(), tipo == QStringLiteral("peso"));
    }

    void configPorDefecto()
    {
        // Reads from the empty store that init installed, so these are the built-in defaults.
        const BalanzaConfig c = Balanza::config();
        QCOMPARE(c.activa, false);
        QCOMPARE(c.prefijo, QStringLiteral("2"));
        QCOMPARE(c.tipo, QStringLiteral("peso"));
    }

    void guardarYLeer()
    {
        AjustesMemoria& a = AjustesMemoria::instalarVacio();
        // The prefix " 21 " is stored trimmed. The checks below read the raw keys and then the
        // config as a whole.
        QVERIFY(Balanza::guardar(BalanzaConfig{true, QStringLiteral(" 21 "), QStringLiteral("precio")}));
        QCOMPARE(a.valor(QStringLiteral("balanza_activa")).toBool(), true);
        QCOMPARE(a.valor(QStringLiteral("balanza_prefijo")).toString(), QStringLiteral("21"));
        QCOMPARE(a.valor(QStringLiteral("balanza_tipo")).toString(), QStringLiteral("precio"));
        QCOMPARE(Balanza::config(), (BalanzaConfig{true, QStringLiteral("21"), QStringLiteral("precio")}));
    }

    // En el INI todo vuelve como texto: lo guardado se lee igual.
    void guardarEnIni()
    {
        QTemporaryDir dir;
        // The settings are written to a file inside a temporary directory, which is removed when
        // the test ends.
        Ajustes::instalar(std::make_unique<AjustesIni>(dir.filePath(QStringLiteral("tarin.ini"))));
        // Both true and false, and both types, must survive the round trip through text.
        for (const BalanzaConfig& c : {BalanzaConfig{true, QStringLiteral("23"), QStringLiteral("precio")},
                                       BalanzaConfig{false, QStringLiteral("2"), QStringLiteral("peso")}}) {
            QVERIFY(Balanza::guardar(c));
            QCOMPARE(Balanza::config(), c);
        }
    }
};

QTEST_GUILESS_MAIN(PruebaBalanza)
#include "prueba_balanza.moc"
