// COM para toda la corrida (diálogos de archivos, cámara, impresoras). Sin Qt, para compilarlo con MinGW.
#if defined(_WIN32)

#include "host/win32/anfitrion_windows.h"

#include <objbase.h>

anfitrion::Com::Com() : _iniciado(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

anfitrion::Com::~Com()
{
    if (_iniciado) CoUninitialize();
}

#endif
