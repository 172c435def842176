#pragma once

#include <QCoroTask>

#include <memory>

class Odoo;

// Bandera del programa: funciones de administrador desbloqueadas (en memoria, nunca guardada).
class AdminDesbloqueado
{
public:
    static bool valor() { return _valor; }
    static void fijar(bool v) { _valor = v; }

private:
    static inline bool _valor = false;
};

// Modo caja de la tienda: este equipo guarda una copia en "modo_caja_activo".
class ModoCaja
{
public:
    static bool activo();
    // Lee el modo de la tienda y lo copia aquí; un fallo deja la copia como estaba y no se informa.
    static QCoro::Task<> sincronizar(std::shared_ptr<Odoo> odoo);
    // Guarda el modo en la tienda y, solo si salió bien, la copia local. Los fallos llegan a quien llama.
    static QCoro::Task<> fijarModo(std::shared_ptr<Odoo> odoo, bool activo);
};
