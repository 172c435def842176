#pragma once

#include "core/platform/ajustes.h"

#include <QHash>

// Almacén de ajustes en memoria: cada prueba parte de cero sin tocar archivos.
class AjustesMemoria : public Ajustes
{
public:
    QVariant valor(const QString& clave) const override { return _v.value(clave); }
    bool fijar(const QString& clave, const QVariant& v) override
    {
        _v.insert(clave, v);
        return true;
    }
    bool borrar(const QString& clave) override { return _v.remove(clave) > 0; }

    // Instala uno vacío como almacén del programa.
    static AjustesMemoria& instalarVacio()
    {
        auto a = std::make_unique<AjustesMemoria>();
        AjustesMemoria& r = *a;
        Ajustes::instalar(std::move(a));
        return r;
    }

private:
    QHash<QString, QVariant> _v;
};
