// Llamadas del tablero del dueño y de lo que se está acabando.

#include "core/selling/articulo.h"
#include "core/server/odoo.h"
#include "core/shell/resumen_gerencial.h"

QCoro::Task<ResumenGerencial> Odoo::resumenGerencial()
{
    auto yo = shared_from_this();
    // The empty argument list goes as is, and the raw reply goes straight to `desdeOdoo`.
    const QJsonValue r = co_await _call(QStringLiteral("pos.order"), QStringLiteral("resumen_gerencial"), {});
    co_return ResumenGerencial::desdeOdoo(r);
}

QCoro::Task<QList<Articulo>> Odoo::productosBajos()
{
    auto yo = shared_from_this();
    // append y no llaves: {arreglo} copiaría en vez de anidar.
    QJsonArray dominio;
    // The domain selects sellable, storable products with 5 or fewer units on hand.
    dominio.append(QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true});
    dominio.append(QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")});
    dominio.append(QJsonArray{QStringLiteral("qty_available"), QStringLiteral("<="), 5});
    const QJsonArray campos{QStringLiteral("id"),        QStringLiteral("display_name"),
                            QStringLiteral("default_code"), QStringLiteral("lst_price"),
                            QStringLiteral("qty_available"), QStringLiteral("uom_id"),
                            QStringLiteral("image_128"),  QStringLiteral("standard_price")};
    QJsonArray args;
    args.append(dominio);
    args.append(campos);
    // At most 300 products come back, lowest stock first and then by name.
    const QJsonObject kwargs{{QStringLiteral("limit"), 300},
                             {QStringLiteral("order"), QStringLiteral("qty_available asc, name asc")}};
    const QJsonValue r = co_await _call(QStringLiteral("product.product"), QStringLiteral("search_read"), args, kwargs);
    // Each element is converted even if it is not an object; `toObject` then yields an empty
    // object.
    if (!r.isArray()) throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Se esperaba una lista"));
    QList<Articulo> lista;
    for (const QJsonValue& v : r.toArray())
        lista.append(Articulo::desde(v.toObject()));
    co_return lista;
}
