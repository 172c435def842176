#include "core/printing/recibo_escpos.h"

#include "core/platform/ajustes.h"

// Provisional: los tickets de verdad llegan en la rama del ticket.
EscPos _gen(int anchoMm)
{
    return EscPos(anchoMm);
}

QByteArray construirTicketVenta(EscPos& gen, const DatosRecibo& recibo, bool)
{
    gen.linea(recibo.tienda);
    gen.linea(recibo.venta.name);
    return gen.bytes();
}

QByteArray construirTicketDevolucion(EscPos& gen, const QString& tienda, const QList<LineaDevuelta>& lineas,
                                     const QString& nombre, double)
{
    gen.linea(tienda);
    gen.linea(QStringLiteral("DEVOLUCION"));
    gen.linea(nombre);
    for (const auto& l : lineas) gen.linea(l.nombre);
    gen.linea(QStringLiteral("DEVUELTO"));
    return gen.bytes();
}

QByteArray construirTicketPrueba(EscPos& gen, bool usb)
{
    gen.linea(usb ? QStringLiteral("Prueba de impresion (USB)") : QStringLiteral("Prueba de impresion (red)"));
    return gen.bytes();
}

bool abreGavetaPref()
{
    return Ajustes::de().booleano(QStringLiteral("impresora_abre_gaveta"));
}
