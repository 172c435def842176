// Ticket de venta largo: 200 líneas con bloque fiscal y QR en 80 mm. Mide el armado y el envío por TCP a
// la impresora virtual (escribir todo y esperar a que ella lo tenga entero), e imprime los bytes.

#include "bench/medidas.h"
#include "core/printing/recibo_escpos.h"
#include "tests/support/impresora_virtual.h"

#include <QCoreApplication>
#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

DatosRecibo reciboLargo()
{
    DatosRecibo r;
    r.tienda = QStringLiteral("Ferretería Núñez & Hijos");
    r.rnc = QStringLiteral("1-31-00000-1");
    r.telefono = QStringLiteral("809-555-0101");
    r.direccion = QStringLiteral("Av. Duarte 25, Los Mina, SDE");
    r.pago = QStringLiteral("Efectivo");
    r.recibido = 100000;
    r.venta.name = QStringLiteral("V-2026-000123");
    r.venta.fecha = QStringLiteral("2026-03-05 18:07:00");
    r.venta.encf = QStringLiteral("E310000000123");
    r.venta.codigoSeguridad = QStringLiteral("aB3xYz");
    r.venta.qrUrl =
        QStringLiteral("https://ecf.dgii.gov.do/ecf/ConsultaTimbre?RncEmisor=131000001&"
                       "RncComprador=&ENCF=E310000000123&FechaEmision=05-03-2026&"
                       "MontoTotal=55000.00&FechaFirma=05-03-2026%2014:07:00&CodigoSeguridad=aB3xYz");
    for (int id = 1; id <= 200; ++id) {
        // Nombres cortos y largos (estos siguen en un segundo renglón), algunos con descuento.
        const QString nombre =
            id % 3 == 0 ? QStringLiteral("[F-%1] Tornillo galvanizado cabeza plana ½ pulgada").arg(id)
                        : QStringLiteral("Clavo de acero nº %1").arg(id);
        r.articulos.insert(id, Articulo(id, nombre, {}, 10.0 + id * 1.25));
        r.items.fijar(id, 1 + id % 4 + (id % 5 == 0 ? 0.5 : 0));
        if (id % 7 == 0) r.descuentos.fijar(id, 12.5);
        r.total += r.importe(id);
    }
    r.venta.itbis = r.total * 0.18 / 1.18;
    r.vuelto = *r.recibido - r.total;
    return r;
}

QCoro::Task<int> medir(int n)
{
    ImpresoraVirtual impresora;
    const DatosRecibo recibo = reciboLargo();
    QList<double> armado, envio;
    qsizetype bytes = 0;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        EscPos gen = _gen(80);
        const QByteArray ticket = construirTicketVenta(gen, recibo, false);
        armado.append(t.nsecsElapsed() / 1e6);
        bytes = ticket.size();

        t.restart();
        QTcpSocket s;
        if (!co_await qCoro(s).connectToHost(QHostAddress::LocalHost, impresora.puerto())) co_return 1;
        s.write(ticket);
        while (s.bytesToWrite() > 0)
            if (!co_await qCoro(s).waitForBytesWritten(30'000)) co_return 1;
        s.disconnectFromHost();
        // La impresora cuenta la conexión cuando se cierra; hasta aquí no corrió el bucle de eventos.
        const QByteArray recibidos = co_await qCoro(&impresora, &ImpresoraVirtual::recibido);
        envio.append(t.nsecsElapsed() / 1e6);
        if (recibidos != ticket) {
            std::fprintf(stderr, "la impresora recibió %lld bytes de %lld\n", (long long)recibidos.size(),
                         (long long)ticket.size());
            co_return 1;
        }
    }
    imprimir("armar ticket de 200 líneas con QR (80 mm)", armado, "ms");
    imprimir("enviarlo a la impresora virtual por TCP", envio, "ms");
    std::printf("bytes del ticket: %lld\n", (long long)bytes);
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    int salida = 1;
    QTimer::singleShot(0, [&] {
        [](int n, int* salida) -> QCoro::Task<> {
            try {
                *salida = co_await medir(n);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            QCoreApplication::quit();
        }(n, &salida);
    });
    app.exec();
    return salida;
}
