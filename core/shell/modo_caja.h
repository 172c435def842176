#pragma once

// Bandera del programa: funciones de administrador desbloqueadas (en memoria, nunca guardada).
class AdminDesbloqueado
{
public:
    static bool valor() { return _valor; }
    static void fijar(bool v) { _valor = v; }

private:
    static inline bool _valor = false;
};
