#pragma once

#include "core/printing/datos_recibo.h"
#include "core/printing/escpos.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Un renglón del ticket de devolución: lo que vuelve de una línea de la venta.
struct LineaDevuelta
{
    QString nombre;
    double qty = 0;
    double monto = 0;
};

// Generador listo para un ancho de papel (58 u 80 mm).
EscPos _gen(int anchoMm);

// Ticket de venta; con `abreGaveta` empieza con el pulso del cajón. Lanza ErrorTicket si un texto no cabe
// en Latin-1.
QByteArray construirTicketVenta(EscPos& gen, const DatosRecibo& recibo, bool abreGaveta);
QByteArray construirTicketDevolucion(EscPos& gen, const QString& tienda, const QList<LineaDevuelta>& lineas,
                                     const QString& nombre, double total);
// Prueba de la impresora de red o de la del sistema.
QByteArray construirTicketPrueba(EscPos& gen, bool usb);

// "impresora_abre_gaveta"; falta o fallo del almacén: no.
bool abreGavetaPref();

// Plegado del ticket de venta (por unidad UTF-16) y el del de devolución (por punto de código, luego solo
// ASCII imprimible).
QString _ascii(const QString& texto);
QString _asciiDevolucion(const QString& texto);
// "RD$" + dos decimales sin miles; el de devolución sin signo de moneda y con miles ("1,234.50").
QString _money(double x);
QString _moneyDevolucion(double x);
// "dd/MM/aaaa HH:mm" en hora local desde la fecha UTC del servidor; sin fecha o ilegible, la hora actual.
QString _fecha(const std::optional<QString>& fecha);
