// Iconos del juego SVG: cada uno de la tabla se pinta, del color pedido y al tamaño pedido; un nombre
// que no está en el juego da un icono vacío sin caerse.

#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QToolButton>
#include <QtTest>

namespace {

struct Pintado
{
    int opacos = 0;    // píxeles casi sin transparencia
    int otroColor = 0; // de ellos, los que no son del color pedido
};

Pintado medir(const QPixmap& pm, const QColor& color)
{
    Pintado r;
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) < 250) continue;
            ++r.opacos;
            if (qAbs(qRed(p) - color.red()) > 2 || qAbs(qGreen(p) - color.green()) > 2 ||
                qAbs(qBlue(p) - color.blue()) > 2)
                ++r.otroColor;
        }
    return r;
}

} // namespace

class PruebaIconos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cadaIconoSePintaDelColor_data()
    {
        QTest::addColumn<Icono>("icono");
        QTest::addColumn<QColor>("color");
        const QColor colores[] = {Colores::navy, Colores::rojo, Colores::cyan, Colores::verde};
        int n = 0;
        for (const Icono i : Iconos::todos())
            QTest::newRow(qPrintable(Iconos::nombre(i))) << i << colores[n++ % 4];
    }

    void cadaIconoSePintaDelColor()
    {
        QFETCH(Icono, icono);
        QFETCH(QColor, color);
        const QIcon i = Iconos::de(icono, color, Colores::grisClaro);
        QVERIFY(!i.isNull());

        // Al tamaño que pide el botón, con más que unos puntos sueltos pintados (el chevrón, el más
        // flaco, cubre unos 80 de los 2304 píxeles)
        const QPixmap normal = i.pixmap(QSize(48, 48));
        QCOMPARE(normal.size(), QSize(48, 48));
        const Pintado p = medir(normal, color);
        QVERIFY2(p.opacos > 48, qPrintable(QStringLiteral("%1 píxeles pintados").arg(p.opacos)));
        QCOMPARE(p.otroColor, 0);

        const QPixmap apagado = i.pixmap(QSize(48, 48), QIcon::Disabled);
        const Pintado d = medir(apagado, Colores::grisClaro);
        QCOMPARE(d.opacos, p.opacos);
        QCOMPARE(d.otroColor, 0);

        // La imagen para etiquetas: lado en puntos a la densidad de la pantalla
        const QPixmap e = Iconos::imagen(icono, color, 24);
        QVERIFY(!e.isNull());
        QCOMPARE(e.deviceIndependentSize().toSize(), QSize(24, 24));
        QCOMPARE(medir(e, color).otroColor, 0);
    }

    void marcadoConSuColor()
    {
        const QIcon i = Iconos::conMarcado(Icono::inicio, Colores::navy, Colores::blanco);
        const Pintado p = medir(i.pixmap(QSize(24, 24), QIcon::Normal, QIcon::On), Colores::blanco);
        QVERIFY(p.opacos > 0);
        QCOMPARE(p.otroColor, 0);
        QCOMPARE(medir(i.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), Colores::navy).otroColor, 0);
    }

    // Decisión: un nombre fuera del juego da un icono vacío (el botón queda sin icono), nunca uno
    // equivocado ni una caída.
    void nombreDesconocidoDaIconoVacio()
    {
        QTest::ignoreMessage(QtWarningMsg, "Icono desconocido: no_existe");
        const QIcon i = Iconos::de(QStringLiteral("no_existe"), Colores::navy);
        QVERIFY(i.isNull());
        QVERIFY(Iconos::imagen(QStringLiteral("no_existe"), Colores::navy, 24).isNull());
        QToolButton b;
        b.setIcon(i);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(!b.grab().isNull());
    }
};

QTEST_MAIN(PruebaIconos)
#include "prueba_iconos.moc"
