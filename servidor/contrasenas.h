#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TarinTienda {

// Huella "pbkdf2-sha256$iteraciones$sal$huella" (sal y huella en base64) con sal propia por usuario.
QString huellaClave(const QString& clave);
// Compara en tiempo constante; una huella mal formada nunca coincide.
bool claveCoincide(const QString& clave, const QString& huella);
// Compara dos textos cortos (un PIN) en tiempo constante, también en el largo: se comparan sus SHA-256.
bool textosIguales(const QString& a, const QString& b);
// Gasta el mismo tiempo que una verificación real: un usuario inexistente no se distingue por la demora.
void verificacionSimulada(const QString& clave);
// PBKDF2 ya calculado en otro hilo para la petición en curso: mientras un UsoDeClavesCalculadas vive,
// huellaClave y claveCoincide toman de aquí lo que haya (cada huella nueva, una vez) en vez de
// calcularlo en el hilo principal. Lo que falte se calcula como siempre.
struct ClavesCalculadas
{
    QHash<QString, QString> huellas;        // clave → huella nueva
    QHash<QString, bool> verificaciones;    // clave + '\0' + huella guardada → coincide
    // Calcula las huellas de `nuevas` y las verificaciones de los pares (clave, huella). Sin estado:
    // corre en cualquier hilo.
    static ClavesCalculadas calcular(const QStringList& nuevas, const QList<QPair<QString, QString>>& pares);
};

class UsoDeClavesCalculadas
{
public:
    explicit UsoDeClavesCalculadas(ClavesCalculadas claves);
    ~UsoDeClavesCalculadas();
    UsoDeClavesCalculadas(const UsoDeClavesCalculadas&) = delete;
    UsoDeClavesCalculadas& operator=(const UsoDeClavesCalculadas&) = delete;

private:
    ClavesCalculadas _claves;
    ClavesCalculadas* _anterior;
};

// Clave aleatoria fuerte para el administrador de la demostración.
QString claveGenerada(int largo = 16);

} // namespace TarinTienda
