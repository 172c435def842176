#pragma once

#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;

// Giros con catálogo de demostración; el primero es el de siempre.
const QStringList& girosDemo();

// Siembra el catálogo del giro (árbol de categorías, productos con foto dibujada, código de barras EAN-13,
// referencia interna y existencia; algunos por peso), más clientes y entradas del registro DGII, y deja el
// giro en el parámetro "tarin.giro". Siempre igual para el mismo giro (azar con semilla fija).
// Lanza ErrorOdoo con un giro desconocido.
void sembrarCatalogoDemo(Entorno& env, qint64 empresa, const QString& giro);

} // namespace TarinTienda
