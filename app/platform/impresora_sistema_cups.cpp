#if defined(TARIN_CON_CUPS) && !defined(_WIN32)

#include "app/platform/impresora_sistema.h"

#include <cups/cups.h>

#include <memory>

namespace {

// Conexión propia por llamada: el servidor (CUPS_SERVER o el del sistema) se vuelve a leer en cada una
// (CUPS lo guarda por hilo) y nada queda abierto entre trabajos de hilos distintos.
struct Conexion
{
    http_t* http = abrir();
    static http_t* abrir()
    {
        cupsSetServer(nullptr);
        return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }
    ~Conexion()
    {
        if (http) httpClose(http);
    }
};

class ImpresoraCups : public ImpresoraSistema
{
public:
    Resultado imprimirCrudo(const std::string& nombre, const std::string& bytes) override
    {
        Conexion c;
        if (!c.http) return Resultado::NoAbre;
        cups_dest_t* destino = cupsGetNamedDest(c.http, nombre.c_str(), nullptr);
        if (!destino) return Resultado::NoAbre;
        cupsFreeDests(1, destino);

        const int trabajo = cupsCreateJob(c.http, nombre.c_str(), "Tarin recibo", 0, nullptr);
        if (trabajo <= 0) return Resultado::RechazaDocumento;
        bool escrito = cupsStartDocument(c.http, nombre.c_str(), trabajo, "Tarin recibo", CUPS_FORMAT_RAW,
                                         1) == HTTP_STATUS_CONTINUE;
        if (escrito)
            escrito = cupsWriteRequestData(c.http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
        // El documento se cierra siempre, como la página y el trabajo en Windows.
        const bool cerrado = cupsFinishDocument(c.http, nombre.c_str()) == IPP_STATUS_OK;
        if (!escrito || !cerrado) {
            cupsCancelJob2(c.http, nombre.c_str(), trabajo, 0);
            return Resultado::RechazaDatos;
        }
        return Resultado::Impreso;
    }

    std::vector<std::string> listar() override
    {
        std::vector<std::string> nombres;
        Conexion c;
        if (!c.http) return nombres;
        cups_dest_t* destinos = nullptr;
        const int n = cupsGetDests2(c.http, &destinos);
        for (int i = 0; i < n; ++i) {
            // Las instancias (cola/opciones) imprimen en la misma cola: se lista la cola una vez.
            if (destinos[i].instance || !destinos[i].name || !*destinos[i].name) continue;
            nombres.emplace_back(destinos[i].name);
        }
        cupsFreeDests(n, destinos);
        return nombres;
    }
};

} // namespace

std::unique_ptr<ImpresoraSistema> crearImpresoraSistema()
{
    return std::make_unique<ImpresoraCups>();
}

#endif
