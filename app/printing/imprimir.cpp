#include "app/printing/imprimir.h"

#include "app/ui/aviso.h"
#include "app/printing/impresora_usb.h"
#include "core/printing/impresora_red.h"

Impresion& Impresion::de()
{
    static Impresion i;
    return i;
}

void Impresion::reiniciar()
{
    _pedidas = 0;
    _ultimaVenta.clear();
}

void Impresion::anotar(const DatosRecibo& recibo)
{
    ++_pedidas;
    _ultimaVenta = recibo.venta.name;
    Q_EMIT pedida(_ultimaVenta);
}

QCoro::Task<> imprimir(QWidget* contexto, DatosRecibo recibo)
{
    Impresion::de().anotar(recibo);
    if (!ImpresoraUsb::guardada() && !ImpresoraRed::guardada()) {
        Aviso::mostrar(contexto,
                       QStringLiteral("Primero configura la impresora en Más → Impresora (USB o IP)."),
                       Aviso::Error);
        co_return;
    }
    // Sin transportes todavía: se avisa en lugar de fingir que salió.
    Aviso::mostrar(contexto, QStringLiteral("La impresión de recibos llega pronto a Tarín."), Aviso::Info);
}
