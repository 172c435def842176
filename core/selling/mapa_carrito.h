#pragma once

#include <QList>

#include <optional>
#include <utility>

// Id de producto → número, en el orden en que entró cada clave: es el orden de las líneas en todas partes.
// Los carritos son cortos; la búsqueda lineal basta y mantiene el orden sin estructuras aparte.
class MapaCarrito
{
public:
    using Par = std::pair<int, double>;

    bool contiene(int id) const { return posicion(id) >= 0; }
    qsizetype posicion(int id) const
    {
        for (qsizetype i = 0; i < _pares.size(); ++i)
            if (_pares.at(i).first == id) return i;
        return -1;
    }
    std::optional<double> buscar(int id) const
    {
        const qsizetype i = posicion(id);
        return i >= 0 ? std::optional<double>(_pares.at(i).second) : std::nullopt;
    }
    double valor(int id, double defecto = 0) const { return buscar(id).value_or(defecto); }

    // Una clave que ya está conserva su lugar; una nueva va al final.
    void fijar(int id, double v)
    {
        const qsizetype i = posicion(id);
        if (i >= 0)
            _pares[i].second = v;
        else
            _pares.append({id, v});
    }
    // Vuelve a poner una clave en su lugar de antes (o al final si el mapa ya es más corto).
    void insertar(qsizetype pos, int id, double v)
    {
        quitar(id);
        _pares.insert(qBound(qsizetype(0), pos, _pares.size()), {id, v});
    }
    bool quitar(int id)
    {
        const qsizetype i = posicion(id);
        if (i < 0) return false;
        _pares.removeAt(i);
        return true;
    }
    void limpiar() { _pares.clear(); }

    QList<int> claves() const
    {
        QList<int> r;
        r.reserve(_pares.size());
        for (const auto& p : _pares)
            r.append(p.first);
        return r;
    }
    qsizetype tamano() const { return _pares.size(); }
    bool vacio() const { return _pares.isEmpty(); }
    const QList<Par>& pares() const { return _pares; }
    QList<Par>::const_iterator begin() const { return _pares.cbegin(); }
    QList<Par>::const_iterator end() const { return _pares.cend(); }

    bool operator==(const MapaCarrito&) const = default;

private:
    QList<Par> _pares;
};
