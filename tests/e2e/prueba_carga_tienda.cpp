// Carga acotada contra tarin-tienda: varias cajas cobran a la vez ventas con e-CF mientras un proxy pierde
// algunas (antes de llegar o con la respuesta); después todo debe cuadrar al centavo y a la unidad:
// cada venta una vez, existencias, numeración e-CF sin huecos ni repetidos y el total de cada caja.
// Sin tiempos: la cifra de ventas por segundo es del banco de carga.

#include "tests/support/ayudas_tienda.h"
#include "tests/support/carga_tienda.h"
#include "tests/support/entorno_prueba.h"

#include <QtTest>

namespace {
const QString kClave = QStringLiteral("clave-carga-1");
}

class PruebaCargaTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
    }
    void cleanupTestCase()
    {
        _tienda.reset();
        _entorno.reset();
    }

    void todoCuadra_data()
    {
        QTest::addColumn<int>("clientes");
        QTest::addColumn<int>("ventas");
        QTest::addColumn<double>("cortes");
        // Sólo concurrencia; después con ventas perdidas que se reenvían con su uuid.
        QTest::newRow("sin cortes") << 2 << 20 << 0.0;
        QTest::newRow("con cortes") << 4 << 40 << 0.15;
    }
    void todoCuadra()
    {
        QFETCH(int, clientes);
        QFETCH(int, ventas);
        QFETCH(double, cortes);
        OpcionesCarga o;
        o.clientes = clientes;
        o.ventasPorCliente = ventas;
        o.semilla = quint32(QRandomGenerator::system()->generate());
        o.cortesAntes = o.cortesDespues = cortes;
        qInfo("semilla %u", o.semilla);
        const auto d = e2e::esperar(correrCarga(*_tienda, kClave, o), 240000);
        QVERIFY(d->listo);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const ResultadoCarga& r = *d->valor;
        QVERIFY2(r.fallas.isEmpty(), qPrintable(r.fallas.mid(0, 20).join(QLatin1Char('\n'))));
        QCOMPARE(r.ventas, clientes * ventas);
        // Qt vuelve a mandar por su cuenta parte de las peticiones cortadas: no todo corte es un reenvío
        // nuestro.
        QVERIFY(r.reenvios <= r.cortesAntes + r.cortesDespues);
        qInfo("%d cortes antes, %d después; %d reenvíos", r.cortesAntes, r.cortesDespues, r.reenvios);
    }
};

QTEST_MAIN(PruebaCargaTienda)
#include "prueba_carga_tienda.moc"
