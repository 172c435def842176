/*
 * Builds one shared registry of the store's server methods the first time it is asked for: each
 * area adds its methods in turn, then the registry is closed, and every later call returns that
 * same object.
 */
#include "servidor/contabilidad/libro.h"
#include "servidor/metodos/ecf.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

namespace TarinTienda {

const Registro& registroTienda()
{
    // A function-local static is initialized only once, and C++11 makes that initialization
    // thread-safe, so this lambda runs only on the first call.
    static const Registro registro = [] {
        Registro r;
        registrarEmpresa(r);
        registrarUsuarios(r);
        registrarContactos(r);
        registrarConfiguracion(r);
        registrarCajeros(r);
        registrarCajas(r);
        registrarTienda(r);
        registrarCatalogo(r);
        registrarClientes(r);
        registrarVentas(r);
        registrarEcf(r);
        registrarProductos(r);
        registrarDevoluciones(r);
        registrarCreditos(r);
        registrarGerencia(r);
        registrarContabilidad(r);
        registrarLectura(r);
        registrarEntrada(r);
        registrarAnulacion(r);
        registrarReportes(r);
        r.cerrar();
        return r;
    }();
    return registro;
}

} // namespace TarinTienda
