// La impresora del sistema de punta a punta: un cupsd propio con una cola cruda hacia la impresora
// virtual; el ticket de venta sale por ImpresoraUsb y llega con los mismos bytes.

#include "app/printing/impresora_usb.h"
#include "core/printing/recibo_escpos.h"
#include "tests/support/cups_privado.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/impresora_virtual.h"
#include "tests/support/tarea.h"

#include <QtTest>

class PruebaImpresoraCups : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ImpresoraVirtual> _impresora;
    // Created in initTestCase and reset in reverse order in cleanupTestCase; cupsd is built with
    // the virtual printer's port, so the printer must exist first.
    std::unique_ptr<CupsPrivado> _cups;

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _impresora = std::make_unique<ImpresoraVirtual>();
        _cups = std::make_unique<CupsPrivado>(_impresora->puerto());
        // A skip in initTestCase skips every test of the class when the private cupsd could not
        // start; porQueNo gives the reason.
        if (!_cups->listo()) QSKIP(qPrintable(QStringLiteral("sin cupsd propio: ") + _cups->porQueNo()));
    }

    void cleanupTestCase()
    {
        // cupsd goes first, so the daemon is gone before the printer it forwards to.
        _cups.reset();
        _impresora.reset();
        _entorno.reset();
    }

    void listarEncuentraLaCola() { QVERIFY(ImpresoraUsb::listar().contains(_cups->cola())); }

    void ventaLlegaCruda()
    {
        DatosRecibo r;
        r.tienda = QStringLiteral("Colmado Prueba");
        r.total = 270;
        r.venta.name = QStringLiteral("POS/0042");
        // Saves the queue with width 58, which imprimirVenta then uses; the expected bytes are
        // built with the same width.
        ImpresoraUsb::recordar(_cups->cola(), 58);
        auto d = arrancar(ImpresoraUsb::imprimirVenta(r));
        ESPERAR(d);
        QCOMPARE(d->textoError(), QString());
        EscPos gen = _gen(58);
        const QByteArray esperado = construirTicketVenta(gen, r, false);
        // Delivery through cupsd happens asynchronously, so the test waits up to 30 seconds for
        // exactly one job.
        QTRY_COMPARE_WITH_TIMEOUT(_impresora->recibidos().size(), 1, 30000);
        QCOMPARE(_impresora->recibidos().first(), esperado);
    }

    void colaDesconocida()
    {
        auto d = arrancar(ImpresoraUsb::_rawPrint(QStringLiteral("NoExiste"), QByteArray("x")));
        ESPERAR(d);
        QCOMPARE(d->textoError(), QStringLiteral("No se pudo abrir la impresora \"NoExiste\"."));
    }
};

QTEST_MAIN(PruebaImpresoraCups)
#include "prueba_impresora_cups.moc"
