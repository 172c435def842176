#pragma once

// Modo quiosco: la caja fija a pantalla completa. Se lee una vez al arrancar.
class Kiosco
{
public:
    // "modo_kiosco"; false si falta o si el almacén falla.
    static bool activo();
    static bool fijar(bool activo);
};
