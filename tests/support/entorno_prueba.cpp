/*
 * Installs a settings object backed by an INI file in the temporary folder and in-memory
 * credentials, keeping raw pointers to both, and uninstalls both on destruction.
 */
#include "tests/support/entorno_prueba.h"

EntornoPrueba::EntornoPrueba()
{
    auto a = std::make_unique<AjustesIni>(_dir.filePath(QStringLiteral("tarin.ini")));
    _ajustes = a.get();
    Ajustes::instalar(std::move(a));
    auto c = std::make_unique<CredencialesMemoria>();
    _credenciales = c.get();
    Credenciales::instalar(std::move(c));
}

EntornoPrueba::~EntornoPrueba()
{
    Ajustes::instalar(nullptr);
    Credenciales::instalar(nullptr);
}
