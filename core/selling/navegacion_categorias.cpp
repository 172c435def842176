/*
 * Keeps the two optional ids of the category bar and answers questions by a linear scan over a
 * flat list. The tap methods only move those ids and never touch the list.
 */
#include "core/selling/navegacion_categorias.h"

Categoria NavegacionCategorias::buscar(int id) const
{
    for (const Categoria& c : _lista)
        if (c.id == id) return c;
    return {};
}

bool NavegacionCategorias::tieneHijas(int id) const
{
    for (const Categoria& c : _lista)
        if (c.padreId == id) return true;
    return false;
}

QList<Categoria> NavegacionCategorias::hijas(std::optional<int> padre) const
{
    QList<Categoria> r;
    for (const Categoria& c : _lista)
        if (c.padreId == padre) r.append(c);
    return r;
}

QList<Categoria> NavegacionCategorias::ruta() const
{
    QList<Categoria> r;
    std::optional<int> actual = _padre;
    // El tope de 8 también corta un ciclo de padres mal cargado
    while (actual && r.size() < kMaximoRuta) {
        const Categoria c = buscar(*actual);
        // A parent missing from the list, seen as buscar's id-0 marker, ends the path there.
        if (c.id == 0) break;
        r.prepend(c);
        actual = c.padreId;
    }
    return r;
}

void NavegacionCategorias::inicio()
{
    _padre.reset();
    _id.reset();
}

void NavegacionCategorias::elegirRuta(int id)
{
    _padre = id;
    _id = id;
}

void NavegacionCategorias::todo()
{
    _id = _padre;
}

void NavegacionCategorias::elegirHija(const Categoria& c)
{
    // Only a category with children becomes the open parent, so tapping a leaf filters while the
    // bar keeps showing its siblings.
    if (tieneHijas(c.id)) _padre = c.id;
    _id = c.id;
}
