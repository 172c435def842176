// Barra de título clara u oscura según el tema de aplicaciones del usuario. Sin Qt, para MinGW.
#if defined(_WIN32)

#include "host/win32/anfitrion_windows.h"

#include <windows.h>

#include <dwmapi.h>

namespace {

// Atributo de DWM de Windows 10 20H1 en adelante; las cabeceras viejas no lo traen.
constexpr DWORD kModoOscuro = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr UINT kCambioDeColor = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED

} // namespace

int anfitrion::temaClaroDeAplicaciones()
{
    DWORD valor = 0;
    DWORD tam = sizeof(valor);
    const LSTATUS r = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &valor, &tam);
    if (r != ERROR_SUCCESS) return -1;
    return valor == 0 ? 0 : 1;
}

void anfitrion::aplicarTemaTitulo(void* ventana)
{
    const int claro = temaClaroDeAplicaciones();
    if (claro < 0 || !ventana) return;
    const BOOL oscuro = claro == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(ventana), kModoOscuro, &oscuro, sizeof(oscuro));
}

void anfitrion::atenderMensajeTema(void* mensajeNativo)
{
    const auto* m = static_cast<const MSG*>(mensajeNativo);
    if (m && m->message == kCambioDeColor) aplicarTemaTitulo(m->hwnd);
}

#endif
