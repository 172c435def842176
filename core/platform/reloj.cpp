/*
 * Lazily provides the system clock as the process-wide Reloj, unless instalar put another clock
 * there first.
 */
#include "core/platform/reloj.h"

namespace {
std::unique_ptr<Reloj>& global()
{
    static std::unique_ptr<Reloj> r;
    return r;
}
} // namespace

Reloj& Reloj::de()
{
    auto& r = global();
    if (!r) r = std::make_unique<RelojSistema>();
    return *r;
}

void Reloj::instalar(std::unique_ptr<Reloj> r) { global() = std::move(r); }
