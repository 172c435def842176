#include "app/server/sesion.h"

#include "core/platform/credenciales.h"
#include "core/shell/modo_caja.h"

QCoro::Task<> cerrarSesionTarin()
{
    AdminDesbloqueado::fijar(false);
    try {
        co_await Credenciales::de().borrar(Recordado::kUltimaClave);
    } catch (...) {
        // Un llavero que falla no impide salir.
    }
}
