#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <optional>

namespace TarinTienda {

// Permiso de un solo uso para la lectura en vivo de una factura: el cliente lo pide con su sesión y lo manda
// en "Authorization: Ticket …" a la ruta de la lectura, que no lleva cookie. Vale para la base y el usuario
// de la sesión que lo pidió, unos minutos. Sólo en memoria, como las sesiones.
class TicketsLectura
{
public:
    struct Ticket
    {
        QString base;
        qint64 uid = 0;
        qint64 vence = 0; // milisegundos del reloj monótono
    };

    explicit TicketsLectura(qint64 vidaMs = 5 * 60 * 1000);

    // Identificador aleatorio de 256 bits.
    QString emitir(const QString& base, qint64 uid);
    // El ticket si existe y no venció, sin gastarlo (para juzgar las cabeceras antes del cuerpo).
    std::optional<Ticket> vigente(const QString& id) const;
    // Lo gasta: un ticket sirve una sola vez, salga bien o mal la lectura.
    std::optional<Ticket> usar(const QString& id);

private:
    void _purgar();

    qint64 _vidaMs;
    QElapsedTimer _reloj;
    QHash<QString, Ticket> _tickets;
};

} // namespace TarinTienda
