#pragma once

#include "servidor/metodos/clientes.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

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

// Caja abierta hace unos días (sin cajero: la de la tienda), para ver y probar la caja vencida.
struct CajaVieja
{
    QString slug;
    int dias = 1;
    std::optional<qint64> cajero;
    double fondo = 0;
};
// Da el nombre de la sesión abierta; lanza ErrorOdoo si la tienda no existe o la caja no se puede abrir.
QString abrirCajaVieja(Almacen& almacen, const CajaVieja& caja);

// Historial para medir: `porDia` ventas en cada uno de los últimos `dias` días de la tienda (hoy incluido,
// sólo a horas ya pasadas), con productos, métodos y horas al azar de una semilla fija. Una transacción por
// día. Da cuántas se registraron; lanza ErrorOdoo si la tienda no existe o no tiene productos a la venta.
int sembrarHistorial(Almacen& almacen, const QString& slug, int dias, int porDia);

// Importa en tienda_SLUG la lista de contribuyentes que publica la DGII. Lanza ErrorOdoo si la tienda no
// existe o el archivo no se puede leer.
ResultadoImportacionRnc importarRnc(Almacen& almacen, const QString& slug, const QString& archivo);

} // namespace TarinTienda
