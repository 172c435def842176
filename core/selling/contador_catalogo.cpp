/*
 * One process-wide counter, created on first use; each marcar call bumps it and emits cambio.
 */
#include "core/selling/contador_catalogo.h"

int ContadorCatalogo::marcar()
{
    ++_valor;
    Q_EMIT cambio(_valor);
    return _valor;
}

ContadorCatalogo& catalogoDirty()
{
    static ContadorCatalogo c;
    return c;
}

int marcarCatalogoSucio()
{
    return catalogoDirty().marcar();
}
