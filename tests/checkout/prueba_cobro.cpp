// Reglas del cobro sin pantalla: validaciones, sugerencias de efectivo, teclado del recibido, vuelto.

#include "core/checkout/cobro.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

// Checks the checkout rules in Cobro with no screen involved: validation messages, cash
// suggestions, keypad edits to the received amount, reading and change, payment labels and
// receipt-image preparation. Most checks are data-driven, where each _data slot builds a table and
// its partner slot reads the same columns back by name with QFETCH, so names and types must match
// on both sides.
class PruebaCobro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validar_data()
    {
        QTest::addColumn<int>("metodo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("whatsapp");
        QTest::addColumn<bool>("ecf");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("error");
        const QString falta = QStringLiteral("Pon el WhatsApp del cliente (10 dígitos) para poder recordarle el pago.");
        // Metodo travels through the table as int, because the column is declared int, and validar
        // casts it back.
        const int cred = int(Metodo::credito);
        const int efe = int(Metodo::efectivo);
        // An empty error column means validar returned no message.
        QTest::newRow("guiones 3-3-4") << cred << "Ana" << "809-555-1234" << false << "E32" << "" << "";
        QTest::newRow("1 y espacios") << cred << "Ana" << "1 809 555 1234" << false << "E32" << "" << "";
        // Eleven digits pass only when the first is 1, so "28095551234" is rejected while "1 809
        // 555 1234" passes.
        QTest::newRow("11 sin el 1") << cred << "Ana" << "28095551234" << false << "E32" << "" << falta;
        QTest::newRow("7 dígitos") << cred << "Ana" << "5551234" << false << "E32" << "" << falta;
        // A name of only spaces counts as missing.
        QTest::newRow("sin nombre") << cred << "   " << "8095551234" << false << "E32" << ""
                                    << "Escribe a nombre de quién es el crédito.";
        QTest::newRow("efectivo no mira el whatsapp") << efe << "" << "" << false << "E32" << "" << "";
        // A document of only spaces counts as missing for E31.
        QTest::newRow("E31 sin documento")
            << efe << "" << "" << true << "E31" << "  "
            << "El comprobante E31 requiere el RNC/cédula del cliente (búscalo arriba) o cambia a E32 - Consumo.";
        QTest::newRow("E31 con documento") << efe << "" << "" << true << "E31" << "131000001" << "";
        QTest::newRow("E32 sin documento") << efe << "" << "" << true << "E32" << "" << "";
        // E31 without a document passes when the store does not issue e-CF.
        QTest::newRow("E31 sin e-CF en la tienda") << efe << "" << "" << false << "E31" << "" << "";
        // Both rules fail here, and the credit message wins, so credit is checked before e-CF.
        QTest::newRow("crédito antes que e-CF") << cred << "" << "" << true << "E31" << "" << "Escribe a nombre de quién es el crédito.";
    }
    void validar()
    {
        QFETCH(int, metodo);
        QFETCH(QString, nombre);
        QFETCH(QString, whatsapp);
        QFETCH(bool, ecf);
        QFETCH(QString, tipo);
        QFETCH(QString, documento);
        QFETCH(QString, error);
        // value_or(QString()) turns "no error" into an empty string so it compares against the
        // empty rows.
        QCOMPARE(Cobro::validar(Metodo(metodo), nombre, whatsapp, ecf, tipo, documento).value_or(QString()), error);
    }

    void sugerencias_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("esperadas");
        // The rows pin the lists: a total equal to a suggestion (300) does not repeat it, 2500
        // gives none, and 2501 gives only 2600.
        QTest::newRow("250") << 250.0 << QList<double>{300, 500, 1000, 2000};
        QTest::newRow("300") << 300.0 << QList<double>{500, 1000, 2000};
        QTest::newRow("2500") << 2500.0 << QList<double>{};
        QTest::newRow("2501") << 2501.0 << QList<double>{2600};
        QTest::newRow("37.5") << 37.5 << QList<double>{50, 100, 200, 500};
    }
    void sugerencias()
    {
        QFETCH(double, total);
        QFETCH(QList<double>, esperadas);
        QCOMPARE(Cobro::sugerenciasEfectivo(total), esperadas);
    }

    // Cada fila: texto inicial, teclas separadas por espacio, texto final.
    void tecladoRecibido_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("fin");
        // From empty, +50 twice gives "100" with no decimals, yet +10 on "12.5" gives "22.50".
        QTest::newRow("+50 dos veces") << "" << "+50 +50" << "100";
        QTest::newRow("+10 sobre 12.5") << "12.5" << "+10" << "22.50";
        QTest::newRow("punto en vacío") << "" << "." << "0.";
        QTest::newRow("segundo punto") << "1.5" << "." << "1.5";
        // "⌫" removes the last character, so "123" becomes "12".
        QTest::newRow("dígitos y borrar") << "" << "1 2 3 ⌫" << "12";
        QTest::newRow("vaciar") << "450" << "+/-" << "";
        // Thousands commas are dropped before adding: "1,000" plus 20 is "1020".
        QTest::newRow("suma sobre comas") << "1,000" << "+20" << "1020";
    }
    void tecladoRecibido()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, teclas);
        QFETCH(QString, fin);
        QString t = inicio;
        // Each key is applied to the text the previous key produced, so the keys fold left to
        // right.
        for (const QString& k : teclas.split(QLatin1Char(' ')))
            t = Cobro::teclaRecibido(t, k);
        QCOMPARE(t, fin);
    }

    void recibidoYVuelto()
    {
        // Surrounding spaces and commas are ignored, and text that is not a number reads as 0.
        QCOMPARE(Cobro::leerRecibido(QStringLiteral(" 1,000 ")), 1000.0);
        QCOMPARE(Cobro::leerRecibido(QStringLiteral("abc")), 0.0);
        QCOMPARE(Cobro::vuelto(Metodo::efectivo, 500, 420.5), std::optional<double>(79.5));
        QCOMPARE(Cobro::vuelto(Metodo::efectivo, 420.5, 420.5), std::optional<double>(0));
        // Cash below the total gives no change, and a card payment gives none even when 500
        // exceeds 420.5.
        QCOMPARE(Cobro::vuelto(Metodo::efectivo, 400, 420.5), std::nullopt);
        QCOMPARE(Cobro::vuelto(Metodo::tarjeta, 500, 420.5), std::nullopt);
        // The name is trimmed and the term is written in days with "d".
        QCOMPARE(Cobro::etiquetaPago(Metodo::credito, QStringLiteral(" Ana Pérez "), 30),
                 QStringLiteral("A crédito · Ana Pérez (30d)"));
        QCOMPARE(Cobro::valor(Metodo::credito), QStringLiteral("credito"));
        QCOMPARE(Cobro::valor(Metodo::transferencia), QStringLiteral("Transferencia"));
    }

    // El soporte se achica a 1600 de ancho y va en JPEG; lo que no es imagen se rechaza.
    void soporte()
    {
        // A 2400×1200 PNG is expected back as JPEG at 1600×800, keeping its 2:1 ratio.
        QImage grande(2400, 1200, QImage::Format_RGB32);
        grande.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        grande.save(&b, "PNG");
        const auto listo = Cobro::prepararSoporte(png);
        QVERIFY(listo);
        const QImage leida = QImage::fromData(*listo, "JPEG");
        QCOMPARE(leida.size(), QSize(1600, 800));
        // Bytes that do not decode as an image yield an empty optional.
        QVERIFY(!Cobro::prepararSoporte("no soy una imagen"));
    }
};

QTEST_GUILESS_MAIN(PruebaCobro)
#include "prueba_cobro.moc"
