/*
 * Holds an immutable product variant, built either directly or from a server record through the
 * LecturaOdoo readers. desde takes the unit name from the second element of uom_id and maps
 * display_name, default_code, prices, stock and image into the constructor. nombreMostrar strips a
 * leading bracketed reference for display.
 */
#include "core/selling/articulo.h"

#include "core/selling/lectura_odoo.h"

#include <QJsonArray>

Articulo::Articulo(int id, QString nombre, QString codigo, double precio, double existencia, QString unidad,
                   QString imagen128, double costo)
    : _id(id), _nombre(std::move(nombre)), _codigo(std::move(codigo)), _precio(precio),
      _existencia(existencia), _unidad(std::move(unidad)), _imagen128(std::move(imagen128)), _costo(costo)
{
}

Articulo Articulo::desde(const QJsonObject& m)
{
    using namespace LecturaOdoo;
    const int ident = LecturaOdoo::id(m);
    // Only an array with at least two elements yields a unit; otherwise the unit stays empty.
    const QJsonValue uom = m.value(QStringLiteral("uom_id"));
    // uom_id llega como [id, "nombre"]
    const QString unidad =
        uom.isArray() && uom.toArray().size() > 1 ? comoTexto(uom.toArray().at(1)) : QString();
    return Articulo(ident, comoTexto(m.value(QStringLiteral("display_name"))),
                    soloTexto(m, QStringLiteral("default_code")), numero(m, QStringLiteral("lst_price")),
                    numero(m, QStringLiteral("qty_available")), unidad,
                    soloTexto(m, QStringLiteral("image_128")), numero(m, QStringLiteral("standard_price")));
}

QString Articulo::nombreMostrar() const
{
    qsizetype i = 0;
    // Leading whitespace is skipped only to find the bracket: "  [A-12] Arroz" gives "Arroz".
    // "[A-12]" with nothing after it, or an unclosed "[A-12 Arroz", returns the full original
    // name.
    while (i < _nombre.size() && _nombre.at(i).isSpace())
        ++i;
    const QStringView sin = QStringView(_nombre).mid(i);
    if (sin.startsWith(u'[')) {
        const qsizetype cierre = sin.indexOf(u']');
        if (cierre >= 0) {
            const QStringView resto = sin.mid(cierre + 1).trimmed();
            if (!resto.isEmpty()) return resto.toString();
        }
    }
    return _nombre;
}
