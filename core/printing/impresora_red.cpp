#include "core/printing/impresora_red.h"

#include "core/platform/ajustes.h"

namespace {
const QString kClaveIp = QStringLiteral("impresora_red_ip");
const QString kClavePuerto = QStringLiteral("impresora_red_port");
const QString kClaveAncho = QStringLiteral("impresora_red_ancho_mm");
} // namespace

std::optional<ImpresoraRed::Guardada> ImpresoraRed::guardada()
{
    const Ajustes& a = Ajustes::de();
    const QString ip = a.texto(kClaveIp).trimmed();
    if (ip.isEmpty()) return std::nullopt;
    return Guardada{a.entero(kClaveAncho, kAnchoMm), ip, a.entero(kClavePuerto, kPuerto)};
}

void ImpresoraRed::recordar(const QString& ip, int anchoMm, int port)
{
    Ajustes& a = Ajustes::de();
    a.fijar(kClaveIp, ip.trimmed());
    a.fijar(kClavePuerto, port);
    a.fijar(kClaveAncho, anchoMm);
}
