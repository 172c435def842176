/*
 * Holds the process-wide secrets store and an in-memory test double. If nothing was installed, de
 * falls back to CredencialesMemoria, so secrets then live only as long as the process. instalado
 * reports whether any store exists, and it is true after any call to de().
 */
#include "core/platform/credenciales.h"

#include <stdexcept>

namespace {
std::unique_ptr<Credenciales>& global()
{
    static std::unique_ptr<Credenciales> c;
    return c;
}
} // namespace

Credenciales& Credenciales::de()
{
    auto& c = global();
    // Sin almacén real instalado (p. ej. herramientas sin escritorio) no se recuerda nada.
    if (!c) c = std::make_unique<CredencialesMemoria>();
    return *c;
}

void Credenciales::instalar(std::unique_ptr<Credenciales> c) { global() = std::move(c); }

bool Credenciales::instalado() { return global() != nullptr; }

QCoro::Task<QString> CredencialesMemoria::leer(QString clave)
{
    // With fallar set, every operation throws instead of returning a value, so callers' failure
    // handling can be exercised.
    if (fallar) throw std::runtime_error("almacén de credenciales no disponible");
    co_return datos.value(clave);
}

QCoro::Task<bool> CredencialesMemoria::guardar(QString clave, QString valor)
{
    if (fallar) throw std::runtime_error("almacén de credenciales no disponible");
    datos.insert(clave, valor);
    co_return true;
}

QCoro::Task<bool> CredencialesMemoria::borrar(QString clave)
{
    if (fallar) throw std::runtime_error("almacén de credenciales no disponible");
    datos.remove(clave);
    co_return true;
}
