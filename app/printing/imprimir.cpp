/*
 * Counts print requests in a process-wide singleton and routes a sale receipt to whichever printer
 * is saved, reporting progress and outcome as notices. imprimir first records the request through
 * Impresion::anotar, which emits pedida. It then picks the USB printer if one is saved and the
 * network printer otherwise, awaits that transport, and turns any exception into a single error
 * notice.
 */
#include "app/printing/imprimir.h"

#include "app/printing/impresora_usb.h"
#include "app/ui/aviso.h"
#include "core/printing/impresora_red.h"
#include "core/server/errores.h"

#include <QPointer>

Impresion& Impresion::de()
{
    // Function-local static, created on the first call and shared by every caller for the life of
    // the process.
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
    // El aviso va a la pantalla que pidió imprimir mientras exista; si ya se fue, a la actual.
    QPointer<QWidget> donde(contexto);
    // La USB guardada gana siempre; si falla, no se prueba la de red.
    const auto usb = ImpresoraUsb::guardada();
    // The network settings are not read at all when a USB name is saved.
    const auto red = usb ? std::nullopt : ImpresoraRed::guardada();
    if (!usb && !red) {
        Aviso::mostrar(donde, QStringLiteral("Primero configura la impresora en Más → Impresora (USB o IP)."),
                       Aviso::Error);
        co_return;
    }
    QString fallo;
    try {
        if (usb) {
            Aviso::mostrar(donde, QStringLiteral("Imprimiendo en %1...").arg(*usb), Aviso::Info);
            co_await ImpresoraUsb::imprimirVenta(std::move(recibo));
        } else {
            Aviso::mostrar(donde, QStringLiteral("Imprimiendo en %1...").arg(red->ip), Aviso::Info);
            co_await ImpresoraRed::imprimirVenta(std::move(recibo));
        }
    } catch (const ImpresoraUsbError& e) {
        fallo = e.mensaje();
    } catch (const ImpresoraRedError& e) {
        fallo = e.mensaje();
    } catch (const std::exception& e) {
        fallo = QStringLiteral("No se pudo imprimir: ") + textoDeError(e);
    } catch (...) {
        fallo = QStringLiteral("No se pudo imprimir: ") + textoDeError(std::current_exception());
    }
    // An empty fallo means the awaited print finished without throwing.
    if (fallo.isEmpty())
        Aviso::mostrar(donde, QStringLiteral("Recibo impreso"), Aviso::Info);
    else
        Aviso::mostrar(donde, fallo, Aviso::Error);
}
