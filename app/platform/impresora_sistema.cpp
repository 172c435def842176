#include "app/platform/impresora_sistema.h"

#include <memory>

// Cada sistema da la suya en su propio archivo.
std::unique_ptr<ImpresoraSistema> crearImpresoraSistema();

namespace {
ImpresoraSistema* sustituta = nullptr;

#if !defined(_WIN32) && !defined(TARIN_CON_CUPS)
// Sin cola de impresión en este sistema: nada que listar ni que abrir.
class SinSistema : public ImpresoraSistema
{
public:
    Resultado imprimirCrudo(const std::string&, const std::string&) override { return Resultado::NoAbre; }
    std::vector<std::string> listar() override { return {}; }
};
#endif
} // namespace

#if !defined(_WIN32) && !defined(TARIN_CON_CUPS)
std::unique_ptr<ImpresoraSistema> crearImpresoraSistema()
{
    return std::make_unique<SinSistema>();
}
#endif

ImpresoraSistema& ImpresoraSistema::actual()
{
    if (sustituta) return *sustituta;
    static const std::unique_ptr<ImpresoraSistema> delSistema = crearImpresoraSistema();
    return *delSistema;
}

void ImpresoraSistema::sustituir(ImpresoraSistema* otra)
{
    sustituta = otra;
}
