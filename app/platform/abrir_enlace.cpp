/*
 * Keeps one process-wide link opener, created on first use as the QDesktopServices one unless
 * instalar put another in place.
 */
#include "app/platform/abrir_enlace.h"

#include <QDesktopServices>

namespace {

std::unique_ptr<AbrirEnlace>& global()
{
    static std::unique_ptr<AbrirEnlace> a;
    return a;
}

} // namespace

AbrirEnlace& AbrirEnlace::de()
{
    auto& a = global();
    if (!a) a = std::make_unique<AbrirEnlaceSistema>();
    return *a;
}

void AbrirEnlace::instalar(std::unique_ptr<AbrirEnlace> a)
{
    global() = std::move(a);
}

bool AbrirEnlaceSistema::abrir(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
