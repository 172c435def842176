// Cobro de punta a punta contra tarin-tienda: la pantalla de cobro real, la cola sin conexión y el servidor
// de referencia parado, vuelto a arrancar y con la respuesta de la venta demorada más allá del tiempo.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/shell/navegador.h"
#include "core/checkout/cola_offline.h"
#include "core/register/estado_caja.h"
#include "core/selling/articulo.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QString kClave = QStringLiteral("clave-prueba-1");

template <typename T> T esperar(QCoro::Task<T> tarea)
{
    auto d = arrancar(std::move(tarea));
    [&] { QTRY_VERIFY_WITH_TIMEOUT(d->listo, 30000); }();
    if (d->error) std::rethrow_exception(d->error);
    return *d->valor;
}

QLabel* etiqueta(QWidget* w, const char* nombre) { return w->findChild<QLabel*>(QLatin1String(nombre)); }
} // namespace

class PruebaCobroTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;
    QList<Articulo> _productos;
    std::unique_ptr<QWidget> _ventana;
    Navegador* _nav = nullptr;

    bool levantar(int retrasoVenta = 0)
    {
        _tienda->retrasoVenta(retrasoVenta);
        return _tienda->enMarcha() ? _tienda->reiniciar() : _tienda->iniciar();
    }

    int ventasEnServidor()
    {
        return esperar(_odoo->_call(QStringLiteral("pos.order"), QStringLiteral("search_count"), QJsonArray{QJsonArray{}}))
            .toInt();
    }

    ContenidoCarrito carrito()
    {
        ContenidoCarrito c;
        for (int i = 0; i < 2; ++i) {
            c.conocidos.insert(_productos.at(i).id(), _productos.at(i));
            c.items.fijar(_productos.at(i).id(), i + 1);
        }
        return c;
    }

    // Cobra en efectivo con la pantalla real y da la venta hecha.
    PantallaHecho* cobrar()
    {
        auto* p = new PantallaCobrar(_odoo, carrito(), DatosVenta{}, std::nullopt, QStringLiteral("Demo"));
        _nav->mostrar(p);
        // Con e-CF el bloque fiscal aparece al saberlo
        QTest::qWait(300);
        p->findChild<QPushButton*>(QStringLiteral("botonCobrar"))->click();
        PantallaHecho* h = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((h = qobject_cast<PantallaHecho*>(_nav->actual())), 30000); }();
        return h;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(!_tienda->crearDemo(kClave).isEmpty(), qPrintable(_tienda->ultimoError()));
        QVERIFY2(levantar(), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), kClave));
        _productos = esperar(_odoo->buscarArticulos(QString(), std::nullopt, 10));
        QVERIFY(_productos.size() >= 2);
        _ventana = std::make_unique<QWidget>();
        _ventana->resize(1280, 800);
        auto* caja = new QVBoxLayout(_ventana.get());
        _nav = new Navegador(_ventana.get());
        caja->addWidget(_nav);
        _nav->mostrar(new Pantalla);
        _ventana->show();
        ColaOffline::de().refrescarConteo();
    }
    void cleanupTestCase()
    {
        _ventana.reset();
        _odoo.reset();
        _tienda.reset();
        _entorno.reset();
    }

    // La demo emite e-CF: la venta sale registrada con su número y la caja de la tienda la suma.
    void efectivoConEcf()
    {
        QVERIFY(esperar(_odoo->abrirCaja(500.0)) == std::nullopt);
        const EstadoCaja antes = esperar(_odoo->estadoCaja());
        PantallaHecho* h = cobrar();
        QVERIFY(!h->sinConexion());
        QCOMPARE(etiqueta(h, "tituloHecho")->text(), QStringLiteral("Venta registrada"));
        QVERIFY2(h->recibo().venta.tieneECF(), qPrintable(h->recibo().venta.ecfMensaje.value_or("sin mensaje")));
        QVERIFY(h->recibo().venta.encf->startsWith(QStringLiteral("E32")));
        QVERIFY(etiqueta(h, "textoFiscal")->text().startsWith(*h->recibo().venta.encf));
        const EstadoCaja despues = esperar(_odoo->estadoCaja());
        QCOMPARE(despues.ventas, antes.ventas + 1);
        QCOMPARE(despues.total, antes.total + h->recibo().total);
        h->cerrar(true);
    }

    // Servidor parado: la venta queda en la cola; al volver, la sincronización la registra una sola vez.
    void servidorCaido()
    {
        const int antes = ventasEnServidor();
        _tienda->detener();
        PantallaHecho* h = cobrar();
        QVERIFY(h->sinConexion());
        QCOMPARE(etiqueta(h, "tituloHecho")->text(), QStringLiteral("Venta guardada sin conexión"));
        QCOMPARE(ColaOffline::de().conteo(), 1);
        h->cerrar(true);
        QVERIFY(levantar());
        QCOMPARE(esperar(ColaOffline::de().sincronizar(_odoo)), 1);
        QCOMPARE(ColaOffline::de().conteo(), 0);
        QCOMPARE(ventasEnServidor(), antes + 1);
        // Otra pasada no manda nada más
        QCOMPARE(esperar(ColaOffline::de().sincronizar(_odoo)), 0);
        QCOMPARE(ventasEnServidor(), antes + 1);
    }

    // La respuesta llega después del tiempo: la venta se registró pero el cliente no lo sabe y la encola.
    // Al sincronizar, el servidor la reconoce por su identificador y no hay segunda venta.
    void respuestaPerdida()
    {
        const int antes = ventasEnServidor();
        QVERIFY(levantar(2500));
        _odoo->tiempoVentaMs = 800;
        PantallaHecho* h = cobrar();
        QVERIFY(h->sinConexion());
        h->cerrar(true);
        QCOMPARE(ColaOffline::de().conteo(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ventasEnServidor(), antes + 1, 10000);
        _odoo->tiempoVentaMs = Odoo::kTiempoPorDefecto;
        QCOMPARE(esperar(ColaOffline::de().sincronizar(_odoo)), 1);
        QCOMPARE(ColaOffline::de().conteo(), 0);
        QCOMPARE(ventasEnServidor(), antes + 1);
        QVERIFY(levantar());
    }
};

QTEST_MAIN(PruebaCobroTienda)
#include "prueba_cobro_tienda.moc"
