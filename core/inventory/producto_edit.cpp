/*
 * Builds a ProductoEdit from a product record read from the server, keeping each field only when
 * it has the expected type so that false or missing values fall back to defaults.
 */
#include "core/inventory/producto_edit.h"

#include "core/selling/lectura_odoo.h"

#include <QJsonArray>

namespace {

double numeroONada(const QJsonObject& m, const char* clave)
{
    const QJsonValue v = m.value(QLatin1String(clave));
    // Only JSON numbers count; Odoo's false, a string or a missing key all give 0.
    return v.isDouble() ? v.toDouble() : 0;
}

} // namespace

ProductoEdit ProductoEdit::desde(int id, const QJsonObject& m)
{
    using LecturaOdoo::soloTexto;
    ProductoEdit p;
    p.id = id;
    p.nombre = soloTexto(m, QStringLiteral("name"));
    p.costo = numeroONada(m, "standard_price");
    p.precio = numeroONada(m, "list_price");
    p.barcode = soloTexto(m, QStringLiteral("barcode"));
    p.codigoInterno = soloTexto(m, QStringLiteral("default_code"));
    p.foto = soloTexto(m, QStringLiteral("image_256"));
    p.existencia = numeroONada(m, "qty_available");
    // Only the first category is kept. On an empty or missing list, at(0) gives an undefined value
    // that is not a number, so categoriaId stays 0.
    const QJsonValue primera = m.value(QStringLiteral("pos_categ_ids")).toArray().at(0);
    p.categoriaId = primera.isDouble() ? int(primera.toInteger()) : 0;
    p.vencimiento = soloTexto(m, QStringLiteral("tarin_vencimiento"));
    return p;
}
