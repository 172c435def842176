#pragma once

#include <QByteArray>
#include <QString>

namespace TarinTienda {

class Almacen;

// La tienda de demostración: nombre corto "demo", base "tienda_demo-tienda".
inline const QString slugDemo = QStringLiteral("demo-tienda");

struct ResultadoDemo
{
    bool creada = false; // false: ya existía y no se tocó
    QString clave;       // la del administrador "admin", sólo al crearla
};

// claveAdmin vacía: se genera una clave fuerte. giro: el del catálogo de demostración (girosDemo()).
ResultadoDemo crearDemo(Almacen& almacen, const QString& claveAdmin, bool claveTemporal,
                        const QString& giro = QStringLiteral("minimarket"));

// Logo PNG dibujado (un toldo y una fachada de colmado), sin texto.
QByteArray logoDemo();

} // namespace TarinTienda
