// Consola de diagnóstico del programa de ventanas. Sin Qt, para poder compilarlo con MinGW.
#if defined(_WIN32)

#include "host/win32/anfitrion_windows.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {

bool sinDestino(DWORD cual)
{
    const HANDLE h = GetStdHandle(cual);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

} // namespace

void anfitrion::prepararConsola()
{
    bool consola = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!consola && IsDebuggerPresent()) consola = AllocConsole() != 0;
    if (!consola) return;
    // Un programa de ventanas arranca sin salida estándar; si ya la redirigieron, no se toca.
    if (sinDestino(STD_OUTPUT_HANDLE) && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (sinDestino(STD_ERROR_HANDLE) && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    // Los flujos de C++ siguen a los de C recién abiertos.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

#endif
