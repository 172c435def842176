// Devolución de punta a punta contra tarin-tienda con la caja de la tienda abierta: la pantalla real
// devuelve parte de una venta, el servidor repone existencias y saca el reembolso del efectivo de la caja,
// y el ticket llega a la impresora virtual de la red. Una segunda devolución de más la rechaza el servidor.

#include "app/selling/pantalla_devolucion.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso_error.h"
#include "core/checkout/resultado_venta.h"
#include "core/printing/impresora_red.h"
#include "core/register/estado_caja.h"
#include "core/selling/articulo.h"
#include "core/selling/mapa_carrito.h"
#include "core/shell/tarin.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/impresora_virtual.h"
#include "tests/support/lector_escpos.h"
#include "tests/support/servidor_tienda.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace e2e;

namespace {
// Demo key used both to create the demo data and to log in.
const QString kClave = QStringLiteral("clave-prueba-1");
} // namespace

// QtTest runs the slots in declaration order. devolverDeMas depends on the sale and the returned
// quantity that devolverParte leaves behind.
class PruebaDevolucionTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    // Catches the tickets that the return screen prints over the network.
    std::unique_ptr<ImpresoraVirtual> _impresora;
    OdooPtr _odoo;
    QList<Articulo> _productos;
    // Name of the sale made in devolverParte; elegir looks for the row carrying it.
    QString _venta;
    // Owns the navigator through its layout, and therefore every screen shown in it.
    std::unique_ptr<QWidget> _ventana;
    Navegador* _nav = nullptr;

    // Available quantity of the product variant with that id; at(0) assumes the product exists.
    double existencia(int productoId)
    {
        const QJsonArray r = filas(_odoo, QStringLiteral("product.product"),
                                   {QJsonArray{QStringLiteral("id"), QStringLiteral("="), productoId}},
                                   {QStringLiteral("qty_available")});
        return r.at(0).toObject().value(QStringLiteral("qty_available")).toDouble();
    }

    // Abre la devolución, elige la venta y sube la primera línea `veces` veces; da la pantalla.
    PantallaDevolucion* elegir(int veces)
    {
        // Builds the return screen and pushes it onto the shared navigator.
        auto* p = new PantallaDevolucion(_odoo, QStringLiteral("Tienda Demo"));
        _nav->mostrar(p);
        QPushButton* fila = nullptr;
        // QTRY macros expand to a plain `return` on failure. The lambda lets them compile inside a
        // function that returns a pointer. On timeout only the lambda returns, no row is found,
        // and the function gives nullptr.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!p->findChildren<QPushButton*>(QStringLiteral("filaVenta")).isEmpty(), 30000);
        }();
        // The row whose "venta" property matches `_venta` is chosen; if several match, the last
        // one wins.
        for (QPushButton* f : p->findChildren<QPushButton*>(QStringLiteral("filaVenta")))
            if (f->property("venta").toString() == _venta) fila = f;
        if (!fila) return nullptr;
        fila->click();
        // Each click on the first line's plus button raises its return quantity by one.
        for (int i = 0; i < veces; ++i) p->findChildren<QPushButton*>(QStringLiteral("botonMas")).at(0)->click();
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        // The demo data is created first and the server is started after it.
        QVERIFY2(!_tienda->crearDemo(kClave).isEmpty(), qPrintable(_tienda->ultimoError()));
        QVERIFY2(_tienda->iniciar(), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
        auto productos = esperar(_odoo->buscarArticulos(QString(), std::nullopt, 10));
        QVERIFY(productos->valor && productos->valor->size() >= 2);
        _productos = *productos->valor;
        _impresora = std::make_unique<ImpresoraVirtual>();
        // Sets the printer address so that printed tickets reach the virtual printer's port.
        ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 80, _impresora->puerto());
        _ventana = std::make_unique<QWidget>();
        _ventana->resize(1024, 768);
        auto* caja = new QVBoxLayout(_ventana.get());
        _nav = new Navegador(_ventana.get());
        caja->addWidget(_nav);
        // An empty base screen, so the return screens are pushed over something and there is a
        // screen to go back to after "Listo".
        _nav->mostrar(new Pantalla);
        _ventana->show();
    }
    void cleanupTestCase()
    {
        // The window goes first because it owns the screens that hold the session.
        _ventana.reset();
        _odoo.reset();
        _impresora.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void devolverParte()
    {
        // La demostración puede traer la caja de la tienda ya abierta.
        esperar(_odoo->abrirCaja(500.0));
        QVERIFY(esperar(_odoo->estadoCaja())->valor->abierta);
        MapaCarrito items;
        items.fijar(_productos.at(0).id(), 3);
        items.fijar(_productos.at(1).id(), 1);
        // Cash sale of 3 units of the first product and 1 of the second.
        auto venta = esperar(_odoo->registrarVenta(items, QStringLiteral("efectivo"), std::nullopt, std::nullopt, {},
                                                   {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        QVERIFY2(venta->valor, qPrintable(venta->textoError()));
        _venta = venta->valor->name;
        const double stockAntes = existencia(_productos.at(0).id());
        const double efectivoAntes = esperar(_odoo->estadoCaja())->valor->efectivoEsperado;

        PantallaDevolucion* p = elegir(2);
        QVERIFY(p);
        // Two units of the first product at their price. The button must read "Devolver " followed
        // by that amount.
        const double reembolso = 2 * _productos.at(0).precio();
        QCOMPARE(p->findChild<QPushButton*>(QStringLiteral("botonDevolver"))->text(),
                 QStringLiteral("Devolver ") + Tarin::pesos(reembolso));
        p->findChild<QPushButton*>(QStringLiteral("botonDevolver"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(visible<QWidget>(p, QStringLiteral("dialogoDevolucionHecha")), 30000);

        // Stock goes up by the 2 units, and the expected cash goes down by the refund.
        QCOMPARE(existencia(_productos.at(0).id()), stockAntes + 2);
        QCOMPARE(esperar(_odoo->estadoCaja())->valor->efectivoEsperado, efectivoAntes - reembolso);
        // Exactly one ticket. Once decoded from ESC/POS it must contain DEVOLUCION, a line
        // starting with "2 x " and a DEVUELTO line.
        QTRY_COMPARE(_impresora->recibidos().size(), 1);
        const TicketLeido leido = leerEscPos(_impresora->recibidos().at(0));
        QVERIFY2(leido.error.isEmpty(), qPrintable(leido.error));
        const QStringList ticket = leido.textos();
        QVERIFY2(ticket.contains(QStringLiteral("DEVOLUCION")), qPrintable(ticket.join('\n')));
        bool linea = false, devuelto = false;
        for (const QString& t : ticket) {
            linea |= t.startsWith(QStringLiteral("2 x "));
            devuelto |= t.startsWith(QStringLiteral("DEVUELTO"));
        }
        QVERIFY2(linea && devuelto, qPrintable(ticket.join('\n')));
        visible<QPushButton>(p, QStringLiteral("botonListo"))->click();
        // "Listo" closes the screen, so the navigator shows another one.
        QTRY_VERIFY(_nav->actual() != p);
    }

    // Dos más de la misma línea pasarían de lo vendido (3 − 2): el servidor lo rechaza y nada se imprime.
    void devolverDeMas()
    {
        // The ticket count and stock before the attempt, to prove that nothing changed.
        const int impresos = int(_impresora->recibidos().size());
        const double stockAntes = existencia(_productos.at(0).id());
        PantallaDevolucion* p = elegir(2);
        QVERIFY(p);
        p->findChild<QPushButton*>(QStringLiteral("botonDevolver"))->click();
        // The error box is assumed to exist; the test waits until the server's rejection fills it.
        auto* mensaje = p->findChild<AvisoError*>(QStringLiteral("mensajeDevolucion"));
        QTRY_VERIFY_WITH_TIMEOUT(!mensaje->texto().isEmpty(), 30000);
        QVERIFY(mensaje->isVisible());
        QVERIFY(!visible<QWidget>(p, QStringLiteral("dialogoDevolucionHecha")));
        QCOMPARE(existencia(_productos.at(0).id()), stockAntes);
        QCOMPARE(int(_impresora->recibidos().size()), impresos);
        // There is no success dialog to leave through, so the screen is closed directly.
        p->cerrar();
    }
};

QTEST_MAIN(PruebaDevolucionTienda)
#include "prueba_devolucion_tienda.moc"
