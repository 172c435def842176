#pragma once

#include <QPointer>

class Cargando;
class ListaRefrescable;
class QAbstractButton;

// Cargas de una pantalla con lista refrescable. Mientras haya alguna en curso gira el indicador (salvo
// al tirar de la lista, que ya gira el suyo) y el botón de actualizar queda apagado. Cada carga lleva
// un número para que una vieja que termina tarde no pise lo que trajo la más nueva.
class CargasLista
{
public:
    CargasLista(ListaRefrescable* lista, Cargando* giro, QAbstractButton* refrescar = nullptr);

    // Al empezar una carga; da su número.
    int empezar();
    // Al terminar, con la pantalla aún viva: ¿es la más nueva (su resultado se muestra)?
    bool terminar(int numero);
    bool enCurso() const { return _enCurso > 0; }

private:
    ListaRefrescable* _lista;
    Cargando* _giro;
    QPointer<QAbstractButton> _refrescar;
    int _enCurso = 0;
    int _ultima = 0;
};
