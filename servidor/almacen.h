#pragma once

#include "servidor/base_tienda.h"

#include <QString>
#include <map>
#include <memory>

namespace TarinTienda {

class Registro;

// Las bases de las tiendas: un archivo SQLite por nombre de base en <datos>/tiendas/.
class Almacen
{
public:
    Almacen(const QString& carpetaDatos, const Registro& registro);

    // Sólo [a-z0-9_-], para que el nombre sea a la vez un nombre de archivo seguro.
    static bool nombreValido(const QString& base);

    const Registro& registro() const { return _registro; }
    bool existe(const QString& base) const;
    // Abre una base existente (migrándola la primera vez); lanza ErrorOdoo si no existe.
    BaseTienda& abrir(const QString& base);
    // Crea una base nueva; lanza ErrorOdoo si ya existe.
    BaseTienda& crear(const QString& base);

private:
    QString _ruta(const QString& base) const;
    BaseTienda& _cargar(const QString& base);

    QString _carpeta;
    const Registro& _registro;
    std::map<QString, std::unique_ptr<BaseTienda>> _abiertas;
};

} // namespace TarinTienda
