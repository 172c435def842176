#pragma once

#include "app/shell/navegador.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/impresora_sistema_falsa.h"
#include "tests/support/impresora_virtual.h"

// Lo que usa una prueba de impresión: ajustes temporales, dos impresoras del sistema de mentira
// ("POS-80" y "EPSON"), la impresora virtual de red y un navegador a la vista. Se deshace en orden
// inverso: primero las pantallas, al final los ajustes.
struct ImpresorasPrueba
{
    EntornoPrueba entorno;
    ImpresoraSistemaFalsa sistema{{QStringLiteral("POS-80"), QStringLiteral("EPSON")}};
    ImpresoraVirtual red;
    Navegador nav;

    explicit ImpresorasPrueba(QSize tam = {1024, 768})
    {
        nav.resize(tam);
        nav.show();
    }
};
