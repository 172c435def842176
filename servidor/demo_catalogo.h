#pragma once

#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;

// Giros con catálogo de demostración; el primero es el de siempre.
const QStringList& girosDemo();

// Siembra el catálogo del giro (árbol de categorías, productos con foto dibujada, código de barras EAN-13,
// referencia interna y existencia; algunos por peso), más clientes, y deja el
// giro en el parámetro "tarin.giro". Siempre igual para el mismo giro (azar con semilla fija).
// Lanza ErrorOdoo con un giro desconocido.
void sembrarCatalogoDemo(Entorno& env, qint64 empresa, const QString& giro);

// Entradas del registro DGII de la demostración. Van antes que los clientes: algunos tienen números viejos
// que sólo se aceptan porque están en el registro.
void sembrarRegistroDemo(Entorno& env);

} // namespace TarinTienda
