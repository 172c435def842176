/*
 * Builds a Categoria from one server record.
 */
#include "core/selling/categoria.h"

#include "core/selling/lectura_odoo.h"

#include <QJsonArray>

Categoria Categoria::desde(const QJsonObject& m)
{
    Categoria c;
    c.id = LecturaOdoo::id(m);
    c.nombre = LecturaOdoo::comoTexto(m.value(QStringLiteral("name")));
    // parent_id llega como [id, "nombre"] o false
    const QJsonValue padre = m.value(QStringLiteral("parent_id"));
    // Only a non-empty array whose first element is a number sets the parent. false or any other
    // shape leaves the category at the top level.
    if (padre.isArray() && !padre.toArray().isEmpty() && padre.toArray().at(0).isDouble())
        c.padreId = int(padre.toArray().at(0).toInteger());
    return c;
}
