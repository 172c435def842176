/*
 * Keeps open sessions in a hash keyed by a random id, each with an expiry in milliseconds of a
 * monotonic timer started at construction. Opening sweeps out expired entries first; usar slides a
 * live session's expiry forward by the full duration and erases an expired one it finds, while
 * vigente only checks without touching anything. cerrarOtras drops every other session of the same
 * base and user.
 */
#include "servidor/sesiones.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace TarinTienda {

// Durations below one second are raised to one, so 0 gives 1000 ms instead of sessions that expire
// the moment they open.
Sesiones::Sesiones(qint64 duracionSegundos) : _duracionMs(qMax<qint64>(1, duracionSegundos) * 1000)
{
    _reloj.start();
}

QString idAleatorio()
{
    // Eight 32-bit words make 32 bytes, which encode to 43 URL-safe base64 characters once padding
    // is left off.
    quint32 bits[8];
    QRandomGenerator::system()->fillRange(bits);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits), sizeof bits)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString Sesiones::abrir(const QString& base, qint64 uid)
{
    // Expired sessions are swept only here (and singly in usar), which keeps the hash bounded
    // without a timer.
    _purgar();
    const QString id = idAleatorio();
    _sesiones.insert(id, Sesion{base, uid, _reloj.elapsed() + _duracionMs});
    return id;
}

std::optional<Sesion> Sesiones::usar(const QString& id)
{
    auto it = _sesiones.find(id);
    if (it == _sesiones.end()) return std::nullopt;
    const qint64 ahora = _reloj.elapsed();
    // Erasing on lookup means a later vigente for the same id also finds nothing.
    if (it->vence <= ahora) {
        _sesiones.erase(it);
        return std::nullopt;
    }
    it->vence = ahora + _duracionMs;
    return *it;
}

std::optional<Sesion> Sesiones::vigente(const QString& id) const
{
    const auto it = _sesiones.constFind(id);
    // Shares the expiry rule with usar (due at or before now counts as expired) but is const, so
    // checking never prolongs a session.
    if (it == _sesiones.cend() || it->vence <= _reloj.elapsed()) return std::nullopt;
    return *it;
}

void Sesiones::cerrar(const QString& id)
{
    _sesiones.remove(id);
}

void Sesiones::cerrarOtras(const QString& base, qint64 uid, const QString& salvo)
{
    for (auto it = _sesiones.begin(); it != _sesiones.end();) {
        if (it->base == base && it->uid == uid && it.key() != salvo)
            it = _sesiones.erase(it);
        else
            ++it;
    }
}

void Sesiones::_purgar()
{
    const qint64 ahora = _reloj.elapsed();
    for (auto it = _sesiones.begin(); it != _sesiones.end();) {
        if (it->vence <= ahora)
            it = _sesiones.erase(it);
        else
            ++it;
    }
}

} // namespace TarinTienda
