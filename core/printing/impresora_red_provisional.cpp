// Provisional hasta que lleguen los transportes: manda el ticket de devolución tal cual.
#include "core/printing/impresora_red.h"

#include <QCoroAbstractSocket>
#include <QTcpSocket>

QCoro::Task<> ImpresoraRed::imprimirDevolucion(QString tienda, QList<LineaDevuelta> lineas, QString nombre,
                                               double total)
{
    // Without a saved network printer this throws before any ticket is built or socket opened.
    const auto g = guardada();
    if (!g) throw ImpresoraRedError(QStringLiteral("Todavía no hay impresora de red configurada."));
    EscPos gen = _gen(g->anchoMm);
    const QByteArray bytes = construirTicketDevolucion(gen, tienda, lineas, nombre, total);
    QTcpSocket s;
    co_await qCoro(s).connectToHost(g->ip, quint16(g->port));
    // After the write, the loop keeps suspending until bytesToWrite reaches zero, and only then
    // disconnects, so the whole ticket is flushed first.
    s.write(bytes);
    while (s.bytesToWrite() > 0) co_await qCoro(s).waitForBytesWritten(-1);
    s.disconnectFromHost();
}
