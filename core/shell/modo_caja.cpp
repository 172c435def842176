/*
 * Keeps this machine's copy of the shop's cash-register mode under a single settings key.
 * sincronizar pulls the mode from the server, and fijarModo writes to the server before writing
 * the local copy.
 */
#include "core/shell/modo_caja.h"

#include "core/platform/ajustes.h"
#include "core/server/odoo.h"

namespace {
const QString kClave = QStringLiteral("modo_caja_activo");
}

bool ModoCaja::activo() { return Ajustes::de().booleano(kClave, false); }

QCoro::Task<> ModoCaja::sincronizar(std::shared_ptr<Odoo> odoo)
{
    try {
        const bool activo = co_await odoo->leerConfigCaja();
        Ajustes::de().fijar(kClave, activo);
    } catch (...) {
    }
}

QCoro::Task<> ModoCaja::fijarModo(std::shared_ptr<Odoo> odoo, bool activo)
{
    co_await odoo->guardarModoCaja(activo);
    Ajustes::de().fijar(kClave, activo);
}
