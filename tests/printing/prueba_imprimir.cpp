// Transportes y despachador: bytes por TCP a la impresora virtual, la cola del sistema de mentira, qué
// impresora gana, los mensajes de cada falla y la impresión sola de la venta hecha.

#include "app/checkout/pantalla_hecho.h"
#include "app/printing/impresora_usb.h"
#include "app/printing/imprimir.h"
#include "app/shell/tarin_app.h"
#include "core/printing/impresora_red.h"
#include "core/printing/recibo_escpos.h"
#include "tests/support/buscar.h"
#include "tests/support/impresoras_prueba.h"
#include "tests/support/tarea.h"

#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

using Resultado = ImpresoraSistema::Resultado;
Q_DECLARE_METATYPE(Resultado)

namespace {

DatosRecibo recibo()
{
    DatosRecibo r;
    r.tienda = QStringLiteral("Colmado Prueba");
    r.total = 270;
    r.pago = QStringLiteral("Efectivo");
    r.venta.name = QStringLiteral("POS/0007");
    return r;
}

QByteArray ticketVenta(int anchoMm)
{
    EscPos gen = _gen(anchoMm);
    return construirTicketVenta(gen, recibo(), false);
}

// Un puerto de 127.0.0.1 en el que nadie escucha: se toma uno libre y se suelta.
quint16 puertoCerrado()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QString sinConexion(quint16 puerto)
{
    return QStringLiteral(
               "No se pudo conectar con la impresora 127.0.0.1:%1. Verifica que esté encendida y en la "
               "misma red. (Connection refused)")
        .arg(puerto);
}

} // namespace

class PruebaImprimir : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImpresorasPrueba> _f;
    QPointer<Pantalla> _host;

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }

    void init()
    {
        _f = std::make_unique<ImpresorasPrueba>();
        _host = new Pantalla;
        _f->nav.mostrar(_host);
        Impresion::de().reiniciar();
    }

    void cleanup() { _f.reset(); }

    // El transporte de red entrega exactamente los bytes y cierra; sin nadie escuchando, el mensaje del
    // sistema dentro del de Tarín.
    void enviar_data()
    {
        QTest::addColumn<bool>("escucha");
        QTest::newRow("la impresora acepta") << true;
        QTest::newRow("conexión rechazada") << false;
    }
    void enviar()
    {
        QFETCH(bool, escucha);
        const quint16 puerto = escucha ? _f->red.puerto() : puertoCerrado();
        const QByteArray bytes = QByteArray("\x1b"
                                            "E\x01Hola\n\x00\xff",
                                            10);
        auto d = arrancar(ImpresoraRed::_enviar(bytes, QStringLiteral("127.0.0.1"), puerto));
        ESPERAR(d);
        QCOMPARE(d->textoError(), escucha ? QString() : sinConexion(puerto));
        if (escucha) {
            QTRY_COMPARE(_f->red.recibidos().size(), 1);
            QCOMPARE(_f->red.recibidos().first(), bytes);
        }
    }

    // Con las dos guardadas el recibo va a la del sistema aunque falle: la de red no recibe nada.
    void usbGanaAunqueFalle_data()
    {
        QTest::addColumn<Resultado>("resultado");
        QTest::addColumn<QString>("falla");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("impreso") << Resultado::Impreso << ""
                                 << "Recibo impreso";
        QTest::newRow("no abre") << Resultado::NoAbre << ""
                                 << "No se pudo abrir la impresora \"POS-80\".";
        QTest::newRow("rechaza el documento") << Resultado::RechazaDocumento << ""
                                              << "La impresora no aceptó el documento.";
        QTest::newRow("rechaza los datos") << Resultado::RechazaDatos << ""
                                           << "La impresora no aceptó el recibo.";
        QTest::newRow("otra falla") << Resultado::Impreso << "sin memoria"
                                    << "No se pudo imprimir: sin memoria";
    }
    void usbGanaAunqueFalle()
    {
        QFETCH(Resultado, resultado);
        QFETCH(QString, falla);
        QFETCH(QString, aviso);
        ImpresoraUsb::recordar(QStringLiteral(" POS-80 "), 58);
        ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 80, _f->red.puerto());
        _f->sistema.responder(resultado, falla.isEmpty() ? std::nullopt : std::optional(falla));
        auto d = arrancar(imprimir(_host, recibo()));
        ESPERAR(d);
        QVERIFY(!d->error);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), aviso);
        QCOMPARE(tipo, resultado == Resultado::Impreso && falla.isEmpty() ? Aviso::Info : Aviso::Error);
        const auto trabajos = _f->sistema.trabajos();
        QCOMPARE(trabajos.size(), 1);
        QCOMPARE(trabajos.first().nombre, QStringLiteral("POS-80"));
        QCOMPARE(trabajos.first().bytes, ticketVenta(58));
        QCoreApplication::processEvents();
        QVERIFY(_f->red.recibidos().isEmpty());
    }

    // Solo la de red: el ticket llega entero a la impresora; sin ella, el mensaje de conexión exacto.
    void red_data()
    {
        QTest::addColumn<bool>("escucha");
        QTest::newRow("acepta los bytes") << true;
        QTest::newRow("inalcanzable") << false;
    }
    void red()
    {
        QFETCH(bool, escucha);
        const quint16 puerto = escucha ? _f->red.puerto() : puertoCerrado();
        ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 58, puerto);
        auto d = arrancar(imprimir(_host, recibo()));
        QCOMPARE(ultimoAviso(_host), QStringLiteral("Imprimiendo en 127.0.0.1..."));
        ESPERAR(d);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), escucha ? QStringLiteral("Recibo impreso") : sinConexion(puerto));
        QCOMPARE(tipo, escucha ? Aviso::Info : Aviso::Error);
        if (escucha) {
            QTRY_COMPARE(_f->red.recibidos().size(), 1);
            QCOMPARE(_f->red.recibidos().first(), ticketVenta(58));
        }
        QVERIFY(_f->sistema.trabajos().isEmpty());
    }

    // La venta hecha imprime sola solo con la de red guardada; "Imprimir" usa la guardada, USB primero.
    void ventaHecha_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("sola");
        QTest::newRow("solo USB") << true << false << false;
        QTest::newRow("solo red") << false << true << true;
        QTest::newRow("las dos") << true << true << true;
    }
    void ventaHecha()
    {
        QFETCH(bool, usb);
        QFETCH(bool, red);
        QFETCH(bool, sola);
        if (usb) ImpresoraUsb::recordar(QStringLiteral("POS-80"), 80);
        if (red) ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 80, _f->red.puerto());
        auto* hecho = new PantallaHecho(recibo(), false);
        _f->nav.mostrar(hecho);
        // Lo que la pantalla arranca al mostrarse ya corrió cuando el bucle vuelve a estar vacío.
        QTRY_VERIFY(hecho->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(Impresion::de().pedidas(), sola ? 1 : 0);
        if (sola) QTRY_COMPARE(ultimoAviso(hecho), QStringLiteral("Recibo impreso"));
        hijo<QPushButton>(hecho, "botonImprimir")->click();
        QCOMPARE(Impresion::de().pedidas(), sola ? 2 : 1);
        const int esperados = sola ? 2 : 1;
        // USB guardada: todo a la del sistema; si no, todo a la de red.
        QTRY_COMPARE(usb ? int(_f->sistema.trabajos().size()) : int(_f->red.recibidos().size()), esperados);
        QTRY_COMPARE(ultimoAviso(hecho), QStringLiteral("Recibo impreso"));
        QCOMPARE(usb ? int(_f->red.recibidos().size()) : int(_f->sistema.trabajos().size()), 0);
    }
};

QTEST_MAIN(PruebaImprimir)
#include "prueba_imprimir.moc"
