/*
 * Appends tour entries to a list built on first use, so it is ready even during static
 * initialization.
 */
#include "app/shell/recorrido.h"

QList<Recorrido::Entrada>& Recorrido::entradas()
{
    static QList<Entrada> e;
    return e;
}

bool Recorrido::registrar(const QString& nombre, Fabrica fabrica)
{
    entradas().append({nombre, std::move(fabrica)});
    return true;
}
