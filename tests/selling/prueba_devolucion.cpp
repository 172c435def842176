// Devoluciones: cantidades por producto, reembolso y líneas impresas (núcleo), y la pantalla manejada como
// un cajero contra el servidor falso, con la impresora virtual en la red.

#include "app/printing/impresora_usb.h"
#include "app/selling/fila_lista.h"
#include "app/selling/pantalla_devolucion.h"
#include "app/ui/aviso_error.h"
#include "core/checkout/resultado_venta.h"
#include "core/printing/impresora_red.h"
#include "core/selling/devolucion.h"
#include "tests/support/buscar.h"
#include "tests/support/impresora_virtual.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/tarea.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;

namespace {

const QString kPedido = QStringLiteral("pos.order");

QJsonValue json(const char* texto)
{
    // Wraps the text in brackets so any JSON value, including a bare object or string, parses as a
    // one-element array; if parsing fails, at(0) on the empty array gives an undefined QJsonValue.
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// Dos ventas: la primera con dos líneas del mismo producto (7) y un descuento del 10 %.
const char* kRecientes = R"([
  {"name": "Venta/0042", "fecha": "2026-12-15 14:03:00", "total": 425.5, "cliente": "María Pérez",
   "lineas": [{"product_id": 7, "nombre": "Arroz Selecto 5 lb", "qty": 2, "price_unit": 100, "discount": 10},
              {"product_id": 9, "nombre": "Aceite 1 L", "qty": 3, "price_unit": 50, "discount": 0},
              {"product_id": 7, "nombre": "Arroz Selecto 5 lb", "qty": 1, "price_unit": 100, "discount": 0}]},
  {"name": "Venta/0041", "fecha": "2026-12-15 13:10:00", "total": 60, "cliente": false,
   "lineas": [{"product_id": 3, "nombre": "Pan", "qty": 1.5, "price_unit": 40, "discount": false}]}
])";

// Re-parses the fixture on each call. Index 0 is Venta/0042 with the three lines, and index 1 is
// Venta/0041 with the weighed bread.
VentaRef ventaDe(int i)
{
    return VentaRef::desde(json(kRecientes).toArray().at(i));
}

// Searches recursively by object name, so rows or buttons nested in child widgets are found too,
// in findChildren order.
QList<QPushButton*> botones(QWidget* p, const char* nombre)
{
    return p->findChildren<QPushButton*>(QString::fromLatin1(nombre));
}

} // namespace

class PruebaDevolucion : public MesaPrueba
{
    Q_OBJECT

    QPointer<PantallaDevolucion> _p;
    // Outcome of pushing the screen onto _nav. It becomes listo when the screen closes, and its
    // valor holds what the screen returned.
    std::shared_ptr<Desenlace<QVariant>> _fin;

    // The wait on sale rows makes sure the ventas_recientes reply registered in init has been
    // consumed before a test touches the list.
    void abrir()
    {
        _p = new PantallaDevolucion(_odoo, QStringLiteral("Colmado La Esquina"));
        _fin = arrancar(_nav->empujar(_p));
        QTRY_VERIFY(!botones(_p, "filaVenta").isEmpty());
    }

    // Clicking a sale row swaps the list for its detail; botonDevolver becoming visible marks that
    // swap as done.
    void elegir(int fila)
    {
        botones(_p, "filaVenta").at(fila)->click();
        QTRY_VERIFY(visible<QPushButton>(_p, QStringLiteral("botonDevolver")));
    }

private Q_SLOTS:
    void init()
    {
        montar();
        // Every test starts with the two-sale fixture as the reply to ventas_recientes;
        // listaQueNoCarga clears it first.
        _falso->responder(kPedido, QStringLiteral("ventas_recientes"), json(kRecientes));
    }
    void cleanup()
    {
        // Drops this test's handle on the outcome before teardown, so nothing from one test
        // reaches the next.
        _fin.reset();
        desmontar();
    }

    void cantidades()
    {
        Devolucion d(ventaDe(0));
        // Product 7 appears on two lines, 2 + 1, so it sold 3; with nothing chosen yet it cannot
        // be decreased.
        QCOMPARE(d.vendido(7), 3.0);
        QVERIFY(!d.puedeRestar(7));
        for (int i = 0; i < 5; ++i) d.sumar(9);
        // Five sumar calls on oil (sold 3) stop at 3.
        QCOMPARE(d.cantidad(9), 3.0); // no pasa de lo vendido
        d.sumar(7);
        d.sumar(7);
        d.sumar(7);
        // Keys keep the order of first addition: oil was added before rice.
        QCOMPARE(d.cantidades().claves(), (QList<int>{9, 7}));
        // Las 3 de arroz se reparten: 2 a 90.00 y 1 a 100.00; el aceite 3 × 50.
        QCOMPARE(d.porLinea(), (QList<double>{2, 3, 1}));
        // Rice 2 × 100 less 10 % = 180, oil 3 × 50 = 150, rice 1 × 100 = 100, giving 430.
        QCOMPARE(d.total(), 180.0 + 150 + 100);
        // Three rice plus three oil pieces.
        QCOMPARE(d.piezas(), 6);
        const QList<LineaDevuelta> impresas = d.lineasImpresas();
        QCOMPARE(impresas.size(), 3);
        // The first printed line is the discounted rice line: qty 2 for 180.
        QCOMPARE(impresas.at(0).monto, 180.0);
        QCOMPARE(impresas.at(0).qty, 2.0);
        for (int i = 0; i < 3; ++i) d.restar(9);
        // Taking oil back down to zero removes its key instead of leaving a zero entry.
        QVERIFY(!d.cantidades().contiene(9));
        QCOMPARE(d.cantidades().claves(), (QList<int>{7}));

        // Un producto pesado llega a lo vendido y no más.
        Devolucion pan(ventaDe(1));
        pan.sumar(3);
        pan.sumar(3);
        // Bread sold 1.5: the first sumar adds a step and the second is clamped at 1.5, so the cap
        // applies to fractional quantities too.
        QCOMPARE(pan.cantidad(3), 1.5);
        QVERIFY(!pan.puedeSumar(3));
        // 1.5 × 40 = 60; the discount false is read as no discount.
        QCOMPARE(pan.total(), 60.0);
        // Two sumar steps were applied to reach 1.5, and piezas reports 2 for them.
        QCOMPARE(pan.piezas(), 2);
    }

    void lectura_data()
    {
        // Each row gives the raw reply text and whether reading it must end in an error.
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<bool>("falla");
        QTest::newRow("lista") << QString::fromLatin1(kRecientes) << false;
        QTest::newRow("vacía") << QStringLiteral("[]") << false;
        QTest::newRow("no es lista") << QStringLiteral("{\"name\": \"x\"}") << true;
        QTest::newRow("elemento no objeto") << QStringLiteral("[1]") << true;
        QTest::newRow("línea no objeto") << QStringLiteral("[{\"name\": \"V\", \"lineas\": [\"x\"]}]") << true;
    }
    // Feeds each reply shape to ventasRecientes and checks only success or error, except for the
    // full fixture.
    void lectura()
    {
        QFETCH(QString, respuesta);
        QFETCH(bool, falla);
        _falso->fijar(kPedido, QStringLiteral("ventas_recientes"), json(respuesta.toUtf8().constData()));
        auto d = arrancar(_odoo->ventasRecientes());
        QTRY_VERIFY(d->listo);
        QCOMPARE(bool(d->error), falla);
        // Only the kRecientes row starts with a bracket followed by a newline, which tells it
        // apart from "[]".
        if (!falla && respuesta.startsWith(QStringLiteral("[\n"))) {
            QCOMPARE(d->valor->size(), 2);
            // The second sale has cliente false, which must come out as an empty string, not
            // "false".
            QCOMPARE(d->valor->at(1).cliente, QString()); // false se lee como ausente
            QCOMPARE(d->valor->at(1).lineas.at(0).descuento, 0.0);
        }
    }

    void listaYBusqueda_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("filas");
        // Empty or blank search text keeps both sales listed.
        QTest::newRow("vacío") << QString() << 2;
        QTest::newRow("solo blancos") << QStringLiteral("   ") << 2;
        // "0041" matches the name Venta/0041 only.
        QTest::newRow("número") << QStringLiteral("0041") << 1;
        // Lowercase "maría" still finds the sale of María Pérez, so the customer match ignores
        // case.
        QTest::newRow("cliente sin mayúsculas") << QStringLiteral("maría") << 1;
        QTest::newRow("nada") << QStringLiteral("zzz") << 0;
    }
    void listaYBusqueda()
    {
        QFETCH(QString, texto);
        QFETCH(int, filas);
        abrir();
        hijo<QLineEdit>(_p, QStringLiteral("campoBuscarVenta"))->setText(texto);
        QTRY_COMPARE(botones(_p, "filaVenta").size(), filas);
        auto* vacio = hijo<QLabel>(_p, QStringLiteral("textoLista"));
        // The empty-list label shows only when no row matches.
        QCOMPARE(vacio->isVisibleTo(_p), filas == 0);
        if (filas == 0) QCOMPARE(vacio->text(), QStringLiteral("No hay ventas para devolver"));
        if (filas == 2) {
            // La hora del servidor (UTC) se lee en la local, con el cliente detrás; sin cliente, sola.
            const QString local = QDateTime(QDate(2026, 12, 15), QTime(14, 3), Qt::UTC)
                                      .toLocalTime()
                                      .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            // Row order follows the server reply: Venta/0042 first.
            const auto filasVenta = _p->findChildren<FilaLista*>(QStringLiteral("filaVenta"));
            QCOMPARE(filasVenta.at(0)->detalle(), local + QStringLiteral("  ·  María Pérez"));
            // The second sale has no customer, so its detail has no separator.
            QVERIFY(!filasVenta.at(1)->detalle().contains(QStringLiteral("·")));
        }
    }

    void listaQueNoCarga()
    {
        // Clears the ventas_recientes reply set in init, so the failure below is what the list
        // load gets.
        _falso->olvidarGuiones();
        _falso->fallar(kPedido, QStringLiteral("ventas_recientes"), QStringLiteral("odoo.exceptions.UserError"),
                       QStringLiteral("Sin permiso para ver ventas"));
        _p = new PantallaDevolucion(_odoo, QStringLiteral("Colmado"));
        _fin = arrancar(_nav->empujar(_p));
        // The server's error message replaces the list text, and no rows are built.
        QTRY_COMPARE(hijo<QLabel>(_p, QStringLiteral("textoLista"))->text(), QStringLiteral("Sin permiso para ver ventas"));
        QVERIFY(botones(_p, "filaVenta").isEmpty());
    }

    // Elegir, subir y bajar cantidades, volver a la lista y confirmar; el ticket va a la impresora de red.
    void devolverEImprimir()
    {
        ImpresoraVirtual impresora;
        ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 80, impresora.puerto());
        _falso->responder(kPedido, QStringLiteral("crear_devolucion_app"), json(R"({"name": "Venta/0042/DEV/1"})"));
        abrir();
        elegir(0);
        auto* devolver = hijo<QPushButton>(_p, QStringLiteral("botonDevolver"));
        // With nothing chosen there is nothing to return, so Devolver starts disabled.
        QVERIFY(!devolver->isEnabled());
        const auto mas = botones(_p, "botonMas");
        const auto menos = botones(_p, "botonMenos");
        // One plus button per sale line, three in all, even though two lines share product 7.
        QCOMPARE(mas.size(), 3);
        mas.at(1)->click(); // aceite
        mas.at(0)->click(); // arroz
        mas.at(2)->click(); // el mismo arroz desde su otra línea
        const auto cantidades = _p->findChildren<QLabel*>(QStringLiteral("cantidadDevolver"));
        QCOMPARE(cantidades.at(0)->text(), QStringLiteral("2"));
        // Quantities are kept per product, so both rice lines show the shared 2.
        QCOMPARE(cantidades.at(2)->text(), QStringLiteral("2"));
        // Rice 2 fills the first line at 90 (180), plus oil 1 × 50, giving RD$230.00.
        QCOMPARE(devolver->text(), QStringLiteral("Devolver RD$230.00"));
        menos.at(1)->click();
        // Oil back at 0 disables its minus button; the next click restores it to 1.
        QVERIFY(!menos.at(1)->isEnabled());
        mas.at(1)->click();

        // La flecha vuelve a la lista y olvida lo elegido.
        _p->volver();
        // Going back stays on the same screen instead of popping it from _nav.
        QVERIFY(_nav->actual() == _p);
        elegir(0);
        // Reopening the sale starts from no quantities, so Devolver is disabled again.
        QVERIFY(!hijo<QPushButton>(_p, QStringLiteral("botonDevolver"))->isEnabled());
        botones(_p, "botonMas").at(1)->click();
        botones(_p, "botonMas").at(0)->click();
        botones(_p, "botonMas").at(0)->click();
        hijo<QPushButton>(_p, QStringLiteral("botonDevolver"))->click();

        QTRY_VERIFY(visible<QWidget>(_p, QStringLiteral("dialogoDevolucionHecha")));
        const auto llamadas = _falso->llamadas(kPedido, QStringLiteral("crear_devolucion_app"));
        QCOMPARE(llamadas.size(), 1);
        // Arguments are the sale name, the products in first-added order (oil 1, rice 2), and the
        // payment method.
        QCOMPARE(llamadas.at(0).args(), json(R"(["Venta/0042", [{"product_id": 9, "qty": 1},
                                               {"product_id": 7, "qty": 2}], "efectivo"])").toArray());
        QVERIFY(avisos(_p).isEmpty());
        // The confirmed return prints exactly one ticket, carrying the name the server returned.
        QTRY_COMPARE(impresora.recibidos().size(), 1);
        QVERIFY(impresora.recibidos().at(0).contains("DEVOLUCION"));
        QVERIFY(impresora.recibidos().at(0).contains("Venta/0042/DEV/1"));

        visible<QPushButton>(_p, QStringLiteral("botonReimprimir"))->click();
        // Reprinting sends a second ticket and leaves the done dialog open.
        QTRY_COMPARE(impresora.recibidos().size(), 2);
        QVERIFY(visible<QWidget>(_p, QStringLiteral("dialogoDevolucionHecha")));
        visible<QPushButton>(_p, QStringLiteral("botonListo"))->click();
        QTRY_VERIFY(_fin->listo);
        // Listo closes the screen and ends it with true.
        QCOMPARE(_fin->valor->toBool(), true);
    }

    // Rechazo del servidor: su texto arriba del detalle, las cantidades se quedan y nada se imprime. Con
    // solo la impresora del sistema, una devolución hecha tampoco imprime.
    void rechazoYSoloUsb()
    {
        ImpresoraVirtual impresora;
        // Only a USB printer name is set here, and no network printer is registered.
        Ajustes::de().fijar(QStringLiteral("impresora_usb_nombre"), QStringLiteral("Termica"));
        _falso->fallar(kPedido, QStringLiteral("crear_devolucion_app"), QStringLiteral("odoo.exceptions.UserError"),
                       QStringLiteral("Ya se devolvieron 3 de Arroz Selecto 5 lb."));
        // The first creation call fails with this message, and the retry gets a reply whose name
        // is false.
        _falso->responder(kPedido, QStringLiteral("crear_devolucion_app"), json(R"({"name": false})"));
        abrir();
        elegir(0);
        botones(_p, "botonMas").at(0)->click();
        hijo<QPushButton>(_p, QStringLiteral("botonDevolver"))->click();
        QTRY_COMPARE(hijo<AvisoError>(_p, QStringLiteral("mensajeDevolucion"))->texto(),
                     QStringLiteral("Ya se devolvieron 3 de Arroz Selecto 5 lb."));
        // After the rejection the chosen quantity of 1 stays, so the cashier can retry without
        // choosing again.
        QCOMPARE(_p->findChildren<QLabel*>(QStringLiteral("cantidadDevolver")).at(0)->text(), QStringLiteral("1"));
        QVERIFY(hijo<QPushButton>(_p, QStringLiteral("botonDevolver"))->isEnabled());

        hijo<QPushButton>(_p, QStringLiteral("botonDevolver"))->click();
        QTRY_VERIFY(visible<QWidget>(_p, QStringLiteral("dialogoDevolucionHecha")));
        // A successful retry clears the earlier error message.
        QVERIFY(hijo<AvisoError>(_p, QStringLiteral("mensajeDevolucion"))->texto().isEmpty());
        bool conNombre = false;
        for (QLabel* l : visible<QWidget>(_p, QStringLiteral("dialogoDevolucionHecha"))->findChildren<QLabel*>())
            conNombre |= l->text() == QStringLiteral("Devolución\nSe devolvieron RD$90.00.");
        QVERIFY(conNombre);
        visible<QPushButton>(_p, QStringLiteral("botonListo"))->click();
        QTRY_VERIFY(_fin->listo);
        // With only the USB printer configured, nothing reaches the network printer.
        QVERIFY(impresora.recibidos().isEmpty());
    }
};

// Runs every private slot as a test, with init before and cleanup after each one.
QTEST_MAIN(PruebaDevolucion)
#include "prueba_devolucion.moc"
