// La pantalla de la impresora en el recorrido de capturas: una forma con la de red guardada y otra con
// la del sistema, con una lista de muestra en vez de la de esta máquina.
#include "app/platform/impresora_sistema.h"
#include "app/printing/impresora_usb.h"
#include "app/printing/pantalla_impresora.h"
#include "app/shell/recorrido.h"
#include "core/printing/impresora_red.h"

namespace {

class ListaMuestra : public ImpresoraSistema
{
public:
    Resultado imprimirCrudo(const std::string&, const std::string&) override { return Resultado::Impreso; }
    std::vector<std::string> listar() override
    {
        return {"EPSON TM-T20III", "POS-80 Térmica", "Microsoft Print to PDF"};
    }
};

// Lo guardado para la captura no se queda para las pantallas siguientes.
Pantalla* conAjustes(bool usb)
{
    static ListaMuestra muestra;
    ImpresoraSistema::sustituir(&muestra);
    if (usb) {
        ImpresoraRed::olvidar();
        ImpresoraUsb::recordar(QStringLiteral("EPSON TM-T20III"), 80);
    } else {
        ImpresoraUsb::olvidar();
        ImpresoraRed::recordar(QStringLiteral("192.168.1.50"), 80, ImpresoraRed::kPuerto);
    }
    auto* p = new PantallaImpresora;
    QObject::connect(p, &QObject::destroyed, [] {
        ImpresoraRed::olvidar();
        ImpresoraUsb::olvidar();
        ImpresoraSistema::sustituir(nullptr);
    });
    return p;
}

} // namespace

TARIN_RECORRIDO("impresora_red", [](ContextoRecorrido&) { return conAjustes(false); })
TARIN_RECORRIDO("impresora_usb", [](ContextoRecorrido&) { return conAjustes(true); })
