// Cola de impresión de Windows: trabajo crudo por winspool. Sin Qt, para poder compilarlo con MinGW.
#if defined(_WIN32)

#include "app/platform/impresora_sistema.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using FnOpenPrinterW = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
using FnStartDocPrinterW = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
using FnStartPagePrinter = BOOL(WINAPI*)(HANDLE);
using FnWritePrinter = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
using FnEndPagePrinter = BOOL(WINAPI*)(HANDLE);
using FnEndDocPrinter = BOOL(WINAPI*)(HANDLE);
using FnClosePrinter = BOOL(WINAPI*)(HANDLE);
using FnEnumPrintersW = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

// Las funciones de "winspool.drv", enlazadas por nombre al primer uso.
struct Winspool
{
    // Each pointer stays null if the DLL or that export is missing.
    FnOpenPrinterW openPrinter = nullptr;
    FnStartDocPrinterW startDoc = nullptr;
    FnStartPagePrinter startPage = nullptr;
    FnWritePrinter write = nullptr;
    FnEndPagePrinter endPage = nullptr;
    FnEndDocPrinter endDoc = nullptr;
    FnClosePrinter closePrinter = nullptr;
    FnEnumPrintersW enumPrinters = nullptr;

    // All eight functions must be found; otherwise printing answers NoAbre and listing answers
    // empty.
    bool completa() const
    {
        return openPrinter && startDoc && startPage && write && endPage && endDoc && closePrinter &&
               enumPrinters;
    }

    static const Winspool& de()
    {
        // Loaded once on first use as a local static. The module is never freed, so the pointers
        // stay valid.
        static const Winspool w = cargar();
        return w;
    }

private:
    // Casts through void* to turn GetProcAddress's generic pointer into the typed function
    // pointer.
    template <typename F> static F buscar(HMODULE m, const char* nombre)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, nombre)));
    }

    static Winspool cargar()
    {
        Winspool w;
        HMODULE m = LoadLibraryW(L"winspool.drv");
        // Without the DLL an all-null table is returned, which completa() rejects.
        if (!m) return w;
        w.openPrinter = buscar<FnOpenPrinterW>(m, "OpenPrinterW");
        w.startDoc = buscar<FnStartDocPrinterW>(m, "StartDocPrinterW");
        w.startPage = buscar<FnStartPagePrinter>(m, "StartPagePrinter");
        w.write = buscar<FnWritePrinter>(m, "WritePrinter");
        w.endPage = buscar<FnEndPagePrinter>(m, "EndPagePrinter");
        w.endDoc = buscar<FnEndDocPrinter>(m, "EndDocPrinter");
        w.closePrinter = buscar<FnClosePrinter>(m, "ClosePrinter");
        w.enumPrinters = buscar<FnEnumPrintersW>(m, "EnumPrintersW");
        return w;
    }
};

// Two passes: the first measures the UTF-16 length and the second converts. An explicit size means
// no terminator is added; invalid input (n = 0) gives an empty string.
std::wstring ancho(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

// Length -1 counts the terminator, so n <= 1 means empty; for L"Caja", n = 5 and the result is
// resized to 4 bytes.
std::string utf8(const wchar_t* w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

class ImpresoraWinspool : public ImpresoraSistema
{
public:
    Resultado imprimirCrudo(const std::string& nombre, const std::string& bytes) override
    {
        const Winspool& w = Winspool::de();
        if (!w.completa()) return Resultado::NoAbre;
        // Todo lo que se toma vive en estas variables: se suelta solo en cualquier camino.
        std::wstring nombreAncho = ancho(nombre);
        HANDLE impresora = nullptr;
        // OpenPrinterW takes a non-const LPWSTR, hence the mutable wstring and data(); the same
        // holds for documento and tipo.
        if (!w.openPrinter(nombreAncho.data(), &impresora, nullptr) || !impresora) return Resultado::NoAbre;

        std::wstring documento = L"Tarin recibo";
        // The RAW datatype sends the bytes to the printer unchanged by the driver.
        std::wstring tipo = L"RAW";
        DOC_INFO_1W info{};
        info.pDocName = documento.data();
        info.pOutputFile = nullptr;
        info.pDatatype = tipo.data();
        // StartDocPrinterW returns a job id and 0 on failure; the printer is closed before
        // returning.
        if (w.startDoc(impresora, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
            w.closePrinter(impresora);
            return Resultado::RechazaDocumento;
        }
        w.startPage(impresora);
        // Copied into a mutable buffer because WritePrinter takes a non-const pointer.
        std::vector<unsigned char> datos(bytes.begin(), bytes.end());
        DWORD escritos = 0;
        const bool escrito = w.write(impresora, datos.data(), DWORD(datos.size()), &escritos) != FALSE;
        // Página, documento e impresora se cierran pase lo que pase con la escritura.
        w.endPage(impresora);
        w.endDoc(impresora);
        w.closePrinter(impresora);
        // Only the write call's return value decides between Impreso and RechazaDatos.
        return escrito ? Resultado::Impreso : Resultado::RechazaDatos;
    }

    std::vector<std::string> listar() override
    {
        std::vector<std::string> nombres;
        const Winspool& w = Winspool::de();
        if (!w.completa()) return nombres;
        // Local printers plus the printer connections of the user.
        const DWORD banderas = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS; // 6
        DWORD necesario = 0;
        DWORD cuantas = 0;
        // The first call has no buffer and only reports the size needed; level 4 returns just
        // names and attributes.
        w.enumPrinters(banderas, nullptr, 4, nullptr, 0, &necesario, &cuantas);
        // A needed size of zero means there are no printers or the call failed; the list is empty
        // either way.
        if (necesario == 0) return nombres;
        std::vector<unsigned char> memoria(necesario);
        // The second call fills the buffer; if it fails, an empty list is returned.
        if (!w.enumPrinters(banderas, nullptr, 4, memoria.data(), necesario, &necesario, &cuantas))
            return nombres;
        // The buffer starts with cuantas PRINTER_INFO_4W entries, and their strings live later in
        // the same buffer, so they are valid while memoria lives.
        const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(memoria.data());
        for (DWORD i = 0; i < cuantas; ++i) {
            // Entries without a name or with an empty name are skipped.
            if (!info[i].pPrinterName || !*info[i].pPrinterName) continue;
            nombres.push_back(utf8(info[i].pPrinterName));
        }
        return nombres;
    }
};

} // namespace

// The Windows factory that ImpresoraSistema::actual calls once when no substitute is set.
std::unique_ptr<ImpresoraSistema> crearImpresoraSistema()
{
    return std::make_unique<ImpresoraWinspool>();
}

#endif
