#pragma once

// Piezas solo de Windows del anfitrión, escritas contra Win32 sin Qt: se compilan aparte con MinGW.
// Los identificadores de ventana van como void* para que este encabezado no arrastre <windows.h>.

namespace anfitrion {

// Salida de diagnóstico: a la consola de quien lo arrancó; con depurador y sin esa consola, a una
// propia. Lo que ya va a un archivo o a una tubería se queda donde está.
void prepararConsola();

// COM de apartamento de un hilo mientras vive el objeto (toda la corrida).
class Com
{
public:
    Com();
    ~Com();
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;

private:
    bool _iniciado = false;
};

// AppsUseLightTheme del usuario: 1 claro, 0 oscuro, -1 si no se puede leer.
int temaClaroDeAplicaciones();
// Barra de título oscura exactamente cuando el usuario usa el tema oscuro; sin el valor, nada cambia.
void aplicarTemaTitulo(void* ventana);
// Para el filtro de mensajes nativos: ante WM_DWMCOLORIZATIONCOLORCHANGED vuelve a aplicar el tema.
void atenderMensajeTema(void* mensajeNativo);

} // namespace anfitrion
