#include "app/printing/impresora_usb.h"

#include "core/platform/ajustes.h"

namespace {
const QString kClaveUsb = QStringLiteral("impresora_usb_nombre");
} // namespace

std::optional<QString> ImpresoraUsb::guardada()
{
    const QString nombre = Ajustes::de().texto(kClaveUsb).trimmed();
    if (nombre.isEmpty()) return std::nullopt;
    return nombre;
}
