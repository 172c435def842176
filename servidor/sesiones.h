#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <optional>

namespace TarinTienda {

struct Sesion
{
    QString base;
    qint64 uid = 0;
    qint64 vence = 0; // milisegundos del reloj monótono
};

// Identificador aleatorio de 256 bits (base64 para URL), para una sesión o un ticket.
QString idAleatorio();

// Sesiones abiertas, sólo en memoria: al reiniciar el servidor el cliente vuelve a entrar solo.
class Sesiones
{
public:
    explicit Sesiones(qint64 duracionSegundos);

    // Identificador aleatorio de 256 bits.
    QString abrir(const QString& base, qint64 uid);
    // La sesión vigente, que se prolonga con cada uso; nada si no existe o venció.
    std::optional<Sesion> usar(const QString& id);
    // La sesión si existe y no venció, sin prolongarla.
    std::optional<Sesion> vigente(const QString& id) const;
    void cerrar(const QString& id);
    // Cierra las demás sesiones de un usuario (al cambiar su clave).
    void cerrarOtras(const QString& base, qint64 uid, const QString& salvo);

private:
    void _purgar();

    qint64 _duracionMs;
    QElapsedTimer _reloj;
    QHash<QString, Sesion> _sesiones;
};

} // namespace TarinTienda
