#pragma once

#include "core/platform/ajustes.h"
#include "core/platform/credenciales.h"

#include <QTemporaryDir>

// Entorno aislado para una prueba: ajustes en un INI temporal real y credenciales en memoria.
class EntornoPrueba
{
public:
    EntornoPrueba();
    ~EntornoPrueba();

    AjustesIni& ajustes() const { return *_ajustes; }
    CredencialesMemoria& credenciales() const { return *_credenciales; }
    QString carpeta() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    AjustesIni* _ajustes;
    CredencialesMemoria* _credenciales;
};
