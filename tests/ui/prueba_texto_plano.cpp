// Texto de afuera en etiquetas de texto plano: un nombre con marcado se ve tal cual, y ninguna
// pantalla del recorrido muestra una etiqueta que interprete marcado.

#include "app/register/pantalla_cajeros.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/shell/tarin_app.h"
#include "core/register/cajero.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QLabel>
#include <QtTest>

class PruebaTextoPlano : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }

    // Un cajero llamado con marcado (y una imagen remota) se muestra con sus signos, sin interpretarlos.
    void nombreConMarcado()
    {
        EntornoPrueba entorno;
        ServidorFalso falso;
        const QString nombre = QStringLiteral("<b>Ana</b><img src=\"http://127.0.0.1:9/x.png\">");
        const OdooPtr odoo = Odoo::crear(falso.base(), QStringLiteral("t"), 2, {}, QStringLiteral("admin"), {});
        Navegador nav;
        nav.resize(1024, 768);
        auto* p = new PantallaCajeros(odoo, QStringLiteral("<i>Colmado</i>"),
                                      {Cajero::desde(QJsonObject{{"id", 1}, {"nombre", nombre}})});
        nav.mostrar(p);
        nav.show();
        QLabel* l = hijo<QLabel>(p, QStringLiteral("nombreFila"));
        QVERIFY(l);
        QCOMPARE(l->text(), nombre);
        QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    // Cada pantalla registrada en el recorrido, con sus datos de muestra.
    void pantallasDelRecorrido_data()
    {
        QTest::addColumn<int>("indice");
        const auto& entradas = Recorrido::entradas();
        for (int i = 0; i < entradas.size(); ++i)
            QTest::newRow(qPrintable(entradas.at(i).nombre)) << i;
    }
    void pantallasDelRecorrido()
    {
        QFETCH(int, indice);
        EntornoPrueba entorno;
        ServidorFalso falso;
        ContextoRecorrido ctx;
        ctx.odoo = Odoo::crear(falso.base(), QStringLiteral("tienda_demo-tienda"), 2, QStringLiteral("session_id=r"),
                               QStringLiteral("admin"), QString());
        ctx.responder = [&falso](const QString& modelo, const QString& metodo, const QJsonValue& r) {
            falso.responder(modelo, metodo, r);
        };
        ctx.base = falso.base();
        ctx.transmitir = [&falso](const QString& ruta, qint64 largo, const QByteArray& trozo) {
            falso.transmitir(ruta, 200, "application/octet-stream", largo);
            falso.soltar(ruta, trozo);
        };
        Navegador nav;
        nav.resize(1024, 768);
        nav.show();
        nav.mostrar(Recorrido::entradas().at(indice).fabrica(ctx));
        // Lo que llega después del servidor de muestra también se revisa si llega en este rato; lo que
        // llegue más tarde no hace fallar nada.
        QTest::qWait(150);
        QStringList ricas;
        for (const QLabel* l : nav.findChildren<QLabel*>())
            if (l->textFormat() != Qt::PlainText)
                ricas << (l->objectName().isEmpty() ? l->text().left(40) : l->objectName());
        QVERIFY2(ricas.isEmpty(), qPrintable(ricas.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(PruebaTextoPlano)
#include "prueba_texto_plano.moc"
