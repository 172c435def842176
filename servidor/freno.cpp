/*
 * Rate limiting by key: anotar records a timestamp, _vigentes drops timestamps older than the
 * window and erases keys left empty, and frenado reports true once the remaining count reaches the
 * maximum. With a maximum of 5 and a 60000 ms window, five notes within a minute block the key
 * until the oldest one ages out.
 */
#include "servidor/freno.h"

namespace TarinTienda {

namespace {

// Con más claves que esto se barren las vencidas: nadie llena la memoria con logins inventados.
constexpr qsizetype clavesAntesDeBarrer = 10000;

} // namespace

Freno::Freno(int maximo, qint64 ventanaMs) : _maximo(maximo), _ventanaMs(ventanaMs)
{
    _reloj.start();
}

QList<qint64>* Freno::_vigentes(const QString& clave)
{
    auto it = _sucesos.find(clave);
    if (it == _sucesos.end()) return nullptr;
    const qint64 desde = _reloj.elapsed() - _ventanaMs;
    it->removeIf([desde](qint64 t) { return t <= desde; });
    if (it->isEmpty()) {
        _sucesos.erase(it);
        return nullptr;
    }
    return &*it;
}

bool Freno::frenado(const QString& clave)
{
    const QList<qint64>* v = _vigentes(clave);
    return v && v->size() >= _maximo;
}

void Freno::anotar(const QString& clave)
{
    // Past 10000 keys every key is pruned; the loop runs over the copy from keys() because
    // _vigentes may erase entries.
    if (_sucesos.size() > clavesAntesDeBarrer)
        for (const QString& k : _sucesos.keys())
            _vigentes(k);
    _sucesos[clave].append(_reloj.elapsed());
}

void Freno::olvidar(const QString& clave)
{
    _sucesos.remove(clave);
}

void Freno::quitarUltimo(const QString& clave)
{
    auto it = _sucesos.find(clave);
    if (it == _sucesos.end()) return;
    it->removeLast();
    if (it->isEmpty()) _sucesos.erase(it);
}

} // namespace TarinTienda
