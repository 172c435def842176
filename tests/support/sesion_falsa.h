#pragma once

#include "core/server/odoo.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <memory>

// Para probar llamadas del cliente: ajustes aislados, un servidor falso nuevo y una sesión ya entrada en
// él. La prueba monta en init() y desmonta en cleanup(); la sesión muere antes que el servidor.
class SesionFalsa
{
protected:
    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;

    void montar()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2,
                            QStringLiteral("session_id=x"), QStringLiteral("admin"), QStringLiteral("clave"));
    }
    void desmontar()
    {
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // La única llamada a (modelo, método) que se hizo.
    ServidorFalso::Llamada unica(const QString& modelo, const QString& metodo)
    {
        const auto ll = _falso->llamadas(modelo, metodo);
        if (ll.size() != 1)
            qFatal("se esperaba una llamada a %s %s y hubo %d", qPrintable(modelo), qPrintable(metodo),
                   int(ll.size()));
        return ll.first();
    }
};
