#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

namespace TarinTienda {

class Almacen;
class Entorno;

struct NuevaTienda
{
    QString slug; // nombre corto: la base es "tienda_" + slug
    QString usuario;
    QString clave;
    QString nombreUsuario; // vacío: el usuario
    QJsonObject empresa;   // valores de res.company; sin "name" se usa el slug
    bool claveTemporal = false;
};

// El nombre corto como lo limpia el cliente: minúsculas, cifras y "-", sin "-" al principio.
bool slugValido(const QString& slug);
QString baseDeSlug(const QString& slug);

// Crea la base con su empresa y el administrador; con claveTemporal fija "tarin.pw_pendiente" = "1".
// Lanza ErrorOdoo si el slug no vale o la tienda ya existe. Corre fn dentro de la misma transacción
// para sembrar más datos (la demostración).
void crearTienda(Almacen& almacen, const NuevaTienda& tienda,
                 const std::function<void(Entorno&, qint64 empresa, qint64 admin)>& sembrar = {});

} // namespace TarinTienda
