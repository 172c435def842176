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
    bool ventasNuevas = false; // ya existía sin ventas recientes para devolver: se le sembraron
};

// Si ya existe no se toca, salvo que no le queden ventas recientes para devolver: entonces se le siembran
// las de los últimos días otra vez. claveAdmin vacía: se genera una clave fuerte. giro: el del catálogo de
// demostración (girosDemo()).
ResultadoDemo crearDemo(Almacen& almacen, const QString& claveAdmin, bool claveTemporal,
                        const QString& giro = QStringLiteral("minimarket"));

// Logo PNG dibujado (un toldo y una fachada de colmado), sin texto.
QByteArray logoDemo();

} // namespace TarinTienda
