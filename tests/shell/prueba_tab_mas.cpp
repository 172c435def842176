// Pestaña "Más": los iconos son del juego SVG, ningún texto visible lleva emoji ni símbolos que
// dependen de la fuente.

#include "app/shell/tab_mas.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

namespace {

// Emoji y demás símbolos pictográficos (categoría So, p. ej. ⚖ ⎋), flechas (⟳ ←) y el selector de
// variante: todos dependen de que la fuente del sistema los tenga.
bool llevaSimbolo(const QString& texto)
{
    for (const char32_t c : texto.toUcs4()) {
        const bool flecha = (c >= 0x2190 && c <= 0x21FF) || (c >= 0x27F0 && c <= 0x27FF) ||
                            (c >= 0x2900 && c <= 0x297F);
        if (flecha || c >= 0x1F000 || c == 0xFE0F || QChar::category(c) == QChar::Symbol_Other) return true;
    }
    return false;
}

} // namespace

class PruebaTabMas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sinEmojiYConIconos()
    {
        EntornoPrueba entorno;
        ServidorFalso falso;
        falso.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                        QJsonObject{{QStringLiteral("comanda"), true}});
        const OdooPtr odoo =
            Odoo::crear(falso.base(), QStringLiteral("tienda_x"), 2, QStringLiteral("session_id=a"),
                        QStringLiteral("admin"), QStringLiteral("clave-admin"));
        TabMas tab(odoo, QStringLiteral("Colmado"));
        tab.resize(480, 900);
        tab.show();
        // Con "comanda" la entrada de comandas aparece: la carga terminó y todo está a la vista
        auto* comandas = tab.findChild<QWidget*>(QStringLiteral("entradaComandas"));
        QVERIFY(comandas);
        QTRY_VERIFY(comandas->isVisible());

        int textos = 0;
        for (const QLabel* l : tab.findChildren<QLabel*>()) {
            if (!l->isVisible()) continue;
            ++textos;
            QVERIFY2(!llevaSimbolo(l->text()), qPrintable(l->text()));
        }
        for (const QAbstractButton* b : tab.findChildren<QAbstractButton*>())
            if (b->isVisible()) QVERIFY2(!llevaSimbolo(b->text()), qPrintable(b->text()));
        QVERIFY(textos > 0);

        // Cada herramienta y "Cerrar sesión" lleva su icono pintado en la baldosa
        int baldosas = 0;
        for (const QLabel* l : tab.findChildren<QLabel*>()) {
            if (l->property("rol").toString() != QLatin1String("baldosaIcono") || !l->isVisible()) continue;
            ++baldosas;
            QVERIFY(!l->pixmap().isNull());
        }
        QCOMPARE(baldosas, 11);
    }

    // La condición misma: atrapa los emoji de antes y deja pasar los textos propios.
    void reconoceSimbolos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("simbolo");
        QTest::newRow("caja") << QStringLiteral("📦") << true;
        QTest::newRow("balanza") << QStringLiteral("⚖") << true;
        QTest::newRow("actualizar") << QStringLiteral("⟳") << true;
        QTest::newRow("salir") << QStringLiteral("⎋") << true;
        QTest::newRow("pantalla con variante") << QStringLiteral("🖥\uFE0F") << true;
        QTest::newRow("pie") << QStringLiteral("Tarín · La inteligencia que cuida tu negocio") << false;
        QTest::newRow("barra") << QStringLiteral("Comandas / Mesas") << false;
    }
    void reconoceSimbolos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, simbolo);
        QCOMPARE(llevaSimbolo(texto), simbolo);
    }
};

QTEST_MAIN(PruebaTabMas)
#include "prueba_tab_mas.moc"
