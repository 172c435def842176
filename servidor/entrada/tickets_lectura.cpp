/*
 * Keeps one-use read tickets in a hash keyed by a random id, each with an expiry on a monotonic
 * timer started at construction. Expired tickets are swept only when a new one is issued, so
 * vigente checks the expiry itself, and usar removes the entry whether or not it was still valid.
 */
#include "servidor/entrada/tickets_lectura.h"

#include "servidor/sesiones.h"

namespace TarinTienda {

TicketsLectura::TicketsLectura(qint64 vidaMs) : _vidaMs(vidaMs)
{
    _reloj.start();
}

QString TicketsLectura::emitir(const QString& base, qint64 uid)
{
    _purgar();
    const QString id = idAleatorio();
    _tickets.insert(id, Ticket{base, uid, _reloj.elapsed() + _vidaMs});
    return id;
}

std::optional<TicketsLectura::Ticket> TicketsLectura::vigente(const QString& id) const
{
    const auto it = _tickets.constFind(id);
    if (it == _tickets.cend() || it->vence <= _reloj.elapsed()) return std::nullopt;
    return *it;
}

std::optional<TicketsLectura::Ticket> TicketsLectura::usar(const QString& id)
{
    const std::optional<Ticket> t = vigente(id);
    _tickets.remove(id);
    return t;
}

void TicketsLectura::_purgar()
{
    const qint64 ahora = _reloj.elapsed();
    for (auto it = _tickets.begin(); it != _tickets.end();)
        it = it->vence <= ahora ? _tickets.erase(it) : std::next(it);
}

} // namespace TarinTienda
