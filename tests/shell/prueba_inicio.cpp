// Tablero de inicio: lectura tolerante del resumen, las cuentas de la gráfica de 7 días y la pestaña
// manejada como un usuario contra el servidor falso.

#include "app/inventory/pantalla_bajo_stock.h"
#include "app/shell/grafica_7d.h"
#include "app/shell/tab_inicio.h"
#include "app/ui/etiqueta_recortada.h"
#include "core/shell/resumen_gerencial.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Wraps the text in brackets and returns the first element of the resulting array, so rows can
// pass any JSON value; json("null") yields a null value and json("[1, 2]") yields that array.
QJsonValue json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// Every point gets the same day text because only the totals matter to the height computation.
QList<PuntoDia> serie(const QList<double>& totales)
{
    QList<PuntoDia> s;
    for (double t : totales) s.append({QStringLiteral("2026-03-09"), t});
    return s;
}

// Returns the text of the label that visible<QLabel> finds under that name, or the sentinel "(no
// está)" when it finds none, so a table row can expect a label's absence as plain text.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

} // namespace

// Builds on MesaPrueba: every slot runs between montar() and desmontar(), and uses the base's
// _falso fake server, _odoo session and _nav navigator.
class PruebaInicio : public MesaPrueba
{
    Q_OBJECT

    TabInicio* abrir(const QString& empresa = QStringLiteral("Colmado"))
    {
        // The company name passed here is what the tab shows as its title; mostrarCargada shows
        // the new tab and hands it back for the checks.
        return mostrarCargada(new TabInicio(_odoo, empresa));
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // Bar value labels: totals below 1 (zero and negatives included) get none, totals under 1000
    // show a rounded integer, 1000 up to below 10000 show one decimal with "k", and 10000 or more
    // show whole thousands, so 15300 gives "15k".
    void etiquetaValor_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("menos de 1") << 0.5 << "";
        QTest::newRow("cero") << 0.0 << "";
        QTest::newRow("negativo") << -300.0 << "";
        QTest::newRow("uno") << 1.0 << "1";
        QTest::newRow("cientos") << 950.0 << "950";
        QTest::newRow("casi mil") << 999.4 << "999";
        QTest::newRow("mil exactos") << 1000.0 << "1.0k";
        QTest::newRow("miles con decimal") << 1234.0 << "1.2k";
        // 9999 divided by 1000 is 9.999, which rounds to one decimal as 10.0 and stays in the
        // one-decimal form.
        QTest::newRow("justo bajo diez mil") << 9999.0 << "10.0k";
        QTest::newRow("diez mil") << 10000.0 << "10k";
        QTest::newRow("decenas de miles") << 15300.0 << "15k";
    }
    void etiquetaValor()
    {
        QFETCH(double, total);
        QFETCH(QString, etiqueta);
        QCOMPARE(Grafica7d::etiquetaValor(total), etiqueta);
    }

    // A parsable ISO day gives the weekday's initial; otherwise the two characters at index 8 are
    // used, which for an impossible date is the day part, and text shorter than that is returned
    // whole, empty text included.
    void letraDelDia_data()
    {
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("letra");
        QTest::newRow("lunes") << "2026-03-09" << "L";
        QTest::newRow("martes") << "2026-03-10" << "M";
        QTest::newRow("miércoles") << "2026-03-11" << "M";
        QTest::newRow("jueves") << "2026-03-12" << "J";
        QTest::newRow("viernes") << "2026-03-13" << "V";
        QTest::newRow("sábado") << "2026-03-14" << "S";
        QTest::newRow("domingo") << "2026-03-15" << "D";
        QTest::newRow("fecha imposible: día del mes") << "2026-02-30" << "30";
        // In this layout indexes 8 and 9 hold the last two digits of the year, so the result is
        // "26".
        QTest::newRow("otra forma de 10: caracteres 9 y 10") << "09/03/2026" << "26";
        QTest::newRow("corto: el texto entero") << "9 mar" << "9 mar";
        QTest::newRow("vacío") << "" << "";
    }
    void letraDelDia()
    {
        QFETCH(QString, dia);
        QFETCH(QString, letra);
        QCOMPARE((PuntoDia{dia, 0}.etiqueta()), letra);
    }

    // Bar heights: the largest total maps to 92 and the rest scale from a floor of 8, so 50 of 100
    // gives 8 + 84 × 0.5 = 50; when the largest total is zero or below, every bar stays at 8
    // rather than dividing by zero.
    void altos_data()
    {
        QTest::addColumn<QList<double>>("totales");
        QTest::addColumn<QList<double>>("altos");
        QTest::newRow("todo en cero: siete topes de 8")
            << QList<double>{0, 0, 0, 0, 0, 0, 0} << QList<double>{8, 8, 8, 8, 8, 8, 8};
        QTest::newRow("proporcional al mayor") << QList<double>{0, 50, 100} << QList<double>{8, 50, 92};
        // The maximum starts from 0, so a single negative total cannot make it negative; both bars
        // fall back to the floor.
        QTest::newRow("un negativo no baja el mayor de 0") << QList<double>{-10, 0} << QList<double>{8, 8};
    }
    void altos()
    {
        QFETCH(QList<double>, totales);
        QFETCH(QList<double>, altos);
        QCOMPARE(Grafica7d::altos(serie(totales)), altos);
    }

    // Each row feeds desdeOdoo a malformed or partial reply: a non-object or null gives all zeros,
    // nulls count as missing, a fractional sale count is truncated (3.9 to 3), and incomplete
    // entries are kept.
    void lecturaTolerante_data()
    {
        QTest::addColumn<QJsonValue>("resultado");
        QTest::addColumn<double>("totalHoy");
        QTest::addColumn<int>("ventasHoy");
        QTest::addColumn<double>("mes");
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("primerTop");
        QTest::addColumn<int>("bajos");
        QTest::newRow("no es objeto") << json("[1, 2]") << 0.0 << 0 << 0.0 << 0 << "-" << 0;
        QTest::newRow("null") << json("null") << 0.0 << 0 << 0.0 << 0 << "-" << 0;
        QTest::newRow("nulls y faltantes")
            << json(R"({"hoy": {"total": null, "ventas": null}, "mes": null, "serie_7d": null,
                        "top_venta": null, "bajo_inventario": null})")
            << 0.0 << 0 << 0.0 << 0 << "-" << 0;
        QTest::newRow("ventas truncadas, top sin nombre")
            << json(R"({"hoy": {"total": 1500.5, "ventas": 3.9}, "mes": {"total": 20000},
                        "serie_7d": [{"dia": "2026-03-09"}, {"total": 5}],
                        "top_venta": [{"valor": 12}], "bajo_inventario": 4})")
            << 1500.5 << 3 << 20000.0 << 2 << "" << 4;
    }
    // The "-" sentinel stands for an empty top list so a row can tell "no entries" apart from an
    // entry whose name is empty.
    void lecturaTolerante()
    {
        QFETCH(QJsonValue, resultado);
        const ResumenGerencial r = ResumenGerencial::desdeOdoo(resultado);
        QTEST(r.totalHoy, "totalHoy");
        QTEST(r.ventasHoy, "ventasHoy");
        QTEST(r.totalMes, "mes");
        QTEST(int(r.serie7d.size()), "dias");
        QTEST(r.topVenta.isEmpty() ? QStringLiteral("-") : r.topVenta.first().producto, "primerTop");
        QTEST(r.bajoInventario, "bajos");
    }

    // Lo que se lee en la tarjeta de hoy y en la fila de poco inventario según la respuesta.
    void pestana_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QJsonValue>("resultado");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("hoy");
        QTest::addColumn<QString>("ventas");
        QTest::addColumn<QString>("ganancia");
        QTest::addColumn<QString>("bajos");
        // The reply has no "hoy" and the company is empty: the title falls back to "Mi tienda",
        // money shows as zero, the unknown "semana" key is ignored, and the low-stock row is
        // absent when its count is zero.
        QTest::newRow("sin hoy y sin nombre")
            << "" << json(R"({"semana": {"total": 800}})") << "Mi tienda"
            << "RD$0.00" << "0 ventas" << "Ganancia RD$0.00" << "(no está)";
        // A count of one uses singular wording; the plural row uses plural forms, and a negative
        // profit keeps its sign after the prefix.
        QTest::newRow("singular")
            << "Colmado Ana" << json(R"({"hoy": {"total": 1234.5, "ventas": 1, "ganancia": 300}, "bajo_inventario": 1})")
            << "Colmado Ana" << "RD$1,234.50" << "1 venta" << "Ganancia RD$300.00"
            << "1 producto bajo en inventario";
        QTest::newRow("plural")
            << "Colmado Ana" << json(R"({"hoy": {"total": 99, "ventas": 2, "ganancia": -5}, "bajo_inventario": 7})")
            << "Colmado Ana" << "RD$99.00" << "2 ventas" << "Ganancia RD$-5.00" << "7 productos bajos en inventario";
    }
    void pestana()
    {
        QFETCH(QString, empresa);
        QFETCH(QJsonValue, resultado);
        // The reply is registered before the tab opens, so the tab's first load gets it.
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"), resultado);
        TabInicio* tab = abrir(empresa);
        QTEST(texto(tab, "tituloInicio"), "titulo");
        QTEST(texto(tab, "totalHoy"), "hoy");
        QTEST(texto(tab, "chipVentas"), "ventas");
        QTEST(texto(tab, "chipGanancia"), "ganancia");
        QTEST(texto(tab, "textoBajoInventario"), "bajos");
        QVERIFY(!visible<QLabel>(tab, QStringLiteral("textoSinResumen")));
        // Besides the shown values, the tab must not show its failure label and must call the
        // summary method with an empty argument list.
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial")).first().args(),
                 QJsonArray{});
    }

    // Five top sellers are sent but only three rows are drawn; the last drawn row is the third
    // product at 1500 × 3, shown as "RD$4,500.00".
    void listasDeTresYGrafica()
    {
        QJsonArray cinco;
        for (int i = 1; i <= 5; ++i)
            cinco.append(QJsonObject{{"producto", QStringLiteral("Producto %1").arg(i)}, {"valor", 1500.0 * i}});
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"),
                          QJsonObject{{"top_venta", cinco},
                                      {"top_salida", QJsonArray{QJsonObject{{"producto", "Agua"}, {"valor", 41.6}}}},
                                      {"serie_7d", json(R"([{"dia": "2026-03-09", "total": 950},
                                                            {"dia": "2026-03-10", "total": 15300}])")}});
        TabInicio* tab = abrir();
        auto* vendidos = visible<QWidget>(tab, QStringLiteral("listaMasVendidos"));
        QVERIFY(vendidos);
        const auto filas = vendidos->findChildren<QWidget*>(QStringLiteral("filaTop"));
        QCOMPARE(filas.size(), 3);
        // Names sit in an EtiquetaRecortada, so the full name is read through textoCompleto rather
        // than the possibly shortened text on screen.
        QCOMPARE(filas.first()->findChild<EtiquetaRecortada*>()->textoCompleto(), QStringLiteral("Producto 1"));
        QCOMPARE(texto(filas.last(), "valorTop"), QStringLiteral("RD$4,500.00"));
        // The units list rounds 41.6 to a whole number and adds the "u" suffix, giving "42 u".
        QCOMPARE(texto(visible<QWidget>(tab, QStringLiteral("listaMasSalida")), "valorTop"), QStringLiteral("42 u"));
        auto* grafica = visible<Grafica7d>(tab, QStringLiteral("grafica7d"));
        QVERIFY(grafica);
        QCOMPARE(grafica->serie().size(), 2);
        // The chart keeps every point it was given and always takes its fixed height, however many
        // days arrive.
        QCOMPARE(grafica->height(), Grafica7d::kAlto);
    }

    // La primera carga falla: la invitación a tirar. Luego F5 trae datos; otra falla los deja.
    void fallaYRefresco()
    {
        // The first call fails, so the tab shows only the failure invitation, hides the content,
        // and raises no toast on the navigator.
        _falso->fallar(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"), QStringLiteral("x"),
                       QStringLiteral("caído"));
        TabInicio* tab = abrir();
        QVERIFY(visible<QLabel>(tab, QStringLiteral("textoSinResumen")));
        QVERIFY(!visible<QWidget>(tab, QStringLiteral("contenidoInicio")));
        QVERIFY(avisos(_nav.get()).isEmpty());

        // fijar sets the reply for later calls, so the F5 refresh that follows receives data.
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"),
                      json(R"({"hoy": {"ventas": 5}})"));
        auto* lista = hijo<QWidget>(tab, QStringLiteral("listaInicio"));
        lista->setFocus();
        // F5 is delivered to the focused list, which starts a reload without any button.
        QTest::keyClick(lista, Qt::Key_F5);
        QTRY_COMPARE(texto(tab, "chipVentas"), QStringLiteral("5 ventas"));
        QTRY_VERIFY(!tab->cargando());

        // Pending replies are dropped so the next call takes the failure registered below.
        _falso->olvidarCola(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"));
        _falso->fallar(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"), QStringLiteral("x"),
                       QStringLiteral("caído"));
        QTest::keyClick(lista, Qt::Key_F5);
        // Three calls in all: the first load, the first refresh and this one; a failed refresh
        // keeps the data already shown and does not bring back the failure invitation.
        QTRY_COMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial")).size(), 3);
        QTRY_VERIFY(!tab->cargando());
        QCOMPARE(texto(tab, "chipVentas"), QStringLiteral("5 ventas"));
        QVERIFY(!visible<QLabel>(tab, QStringLiteral("textoSinResumen")));
    }

    // A nonzero low-stock count shows the botonVerQuePedir button while the board itself lists no
    // low-stock buttons; clicking it pushes PantallaBajoStock, whose product query gets an empty
    // reply.
    void verQuePedirAbreLoQueSeAcaba()
    {
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"),
                          json(R"({"bajo_inventario": 2})"));
        _falso->responder(QStringLiteral("product.product"), QStringLiteral("search_read"), QJsonArray{});
        TabInicio* tab = abrir();
        auto* ver = visible<QPushButton>(tab, QStringLiteral("botonVerQuePedir"));
        QVERIFY(ver);
        QVERIFY(botonesBajos(tab).isEmpty());
        QTest::mouseClick(ver, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PantallaBajoStock*>(_nav->actual()));
    }
};

QTEST_MAIN(PruebaInicio)
#include "prueba_inicio.moc"
