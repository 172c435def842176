/*
 * Counts overlapping loads. The first start disables refresh and starts the spinner unless a
 * pull-to-refresh is already spinning; the last finish undoes both.
 */
#include "app/ui/cargas_lista.h"

#include "app/ui/cargando.h"
#include "app/ui/lista_refrescable.h"

#include <QAbstractButton>

CargasLista::CargasLista(ListaRefrescable* lista, Cargando* giro, QAbstractButton* refrescar)
    : _lista(lista), _giro(giro), _refrescar(refrescar)
{
}

int CargasLista::empezar()
{
    ++_enCurso;
    if (_refrescar) _refrescar->setEnabled(false);
    if (!_lista->refrescando()) _giro->iniciar();
    return ++_ultima;
}

bool CargasLista::terminar(int numero)
{
    if (--_enCurso == 0) {
        if (_refrescar) _refrescar->setEnabled(true);
        _giro->detener();
        _lista->terminarRefresco();
    }
    // E.g. with loads 1 and 2 started, finishing 1 returns false and finishing 2 returns true.
    return numero == _ultima;
}
