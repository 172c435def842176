#pragma once

#include "core/selling/categoria.h"

#include <QList>

#include <optional>

// Estado de la barra de categorías de la venta: `categoriaPadre` (de quién se ven las hijas; ausente =
// primer nivel) y `categoriaId` (la que filtra la grilla; ausente = todas). Sin pantalla.
class NavegacionCategorias
{
public:
    static constexpr int kMaximoRuta = 8;

    const QList<Categoria>& categorias() const { return _lista; }
    void fijarCategorias(const QList<Categoria>& lista) { _lista = lista; }

    std::optional<int> categoriaPadre() const { return _padre; }
    std::optional<int> categoriaId() const { return _id; }

    // La categoría de la lista con ese id; el marcador (id 0, sin nombre) si no está.
    Categoria buscar(int id) const;
    bool tieneHijas(int id) const;
    // Las hijas de `padre` en el orden de la lista (las de primer nivel si está ausente).
    QList<Categoria> hijas(std::optional<int> padre) const;
    // El camino hasta `categoriaPadre`, la de más arriba primero: ella y a lo sumo 7 antepasados;
    // se corta en una categoría que no está en la lista.
    QList<Categoria> ruta() const;

    // Marcas de la barra.
    bool inicioMarcado() const { return !_padre && !_id; }
    bool todoMarcado() const { return _id == _padre; }

    // Toques de la barra.
    void inicio();                        // ambas ausentes
    void elegirRuta(int id);              // ambas a ella
    void todo();                          // filtra por la categoría abierta
    void elegirHija(const Categoria& c);  // con hijas entra; sin hijas solo filtra
    void limpiar() { inicio(); }

private:
    QList<Categoria> _lista;
    std::optional<int> _padre;
    std::optional<int> _id;
};
