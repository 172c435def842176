/*
 * Converts a product's sale options between server JSON and the edit form. desde reads a record,
 * and jsonFactura writes the part that a purchase invoice line carries. opcionesGuardadas merges
 * what the form typed into the incoming options. The field helpers parse and print the form's
 * numbers, and resumenOpcEditar builds the one-line summary.
 */
#include "core/selling/opciones_producto.h"

#include "core/selling/lectura_odoo.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

ReglaPrecio ReglaPrecio::leer(const QJsonObject& m)
{
    // Both go through LecturaOdoo::numero, so a missing threshold or price becomes 0 and a
    // non-number throws.
    return {LecturaOdoo::numero(m, QStringLiteral("desde")),
            LecturaOdoo::numero(m, QStringLiteral("precio"))};
}

QJsonObject ReglaPrecio::json() const
{
    return {{QStringLiteral("desde"), desde}, {QStringLiteral("precio"), precio}};
}

OpcionesProducto OpcionesProducto::desde(const QJsonObject& m)
{
    OpcionesProducto o;
    // Un texto ausente (o el false/null de Odoo) deja el valor por defecto.
    const auto texto = [&m](const char* clave, QString& destino) {
        const QString t = LecturaOdoo::comoTexto(m.value(QLatin1String(clave)));
        if (!t.isEmpty()) destino = t;
    };
    texto("clasificacion", o.clasificacion);
    texto("venta_por", o.ventaPor);
    o.base = LecturaOdoo::numero(m, QStringLiteral("base"));
    o.costo = LecturaOdoo::numero(m, QStringLiteral("costo"));
    // Only an explicit JSON false makes the product exempt; a missing field, null or true leaves
    // it taxed.
    o.gravado = m.value(QStringLiteral("gravado")) != QJsonValue(false);
    // A "reglas" value that is not an array reads as empty, so it gives no rules. An element that
    // is not an object reads as an empty object, which gives a 0/0 rule.
    for (const QJsonValue& r : m.value(QStringLiteral("reglas")).toArray())
        o.reglas.append(ReglaPrecio::leer(r.toObject()));
    return o;
}

QJsonObject OpcionesProducto::jsonFactura() const
{
    QJsonArray lista;
    for (const ReglaPrecio& r : reglas)
        lista.append(r.json());
    // Base, cost and the tax flag are not part of the invoice object.
    return {{QStringLiteral("clasificacion"), clasificacion},
            {QStringLiteral("venta_por"), ventaPor},
            {QStringLiteral("reglas"), lista}};
}

OpcionesProducto opcionesGuardadas(const OpcionesProducto& entrada, const QString& clasificacion,
                                   const QString& ventaPor, bool gravado, const QString& textoBase,
                                   const QList<ReglaPrecio>& reglas)
{
    OpcionesProducto o = entrada;
    o.clasificacion = clasificacion;
    o.ventaPor = ventaPor;
    o.gravado = gravado;
    // Text that does not parse keeps the incoming price: "abc" leaves entrada.base, while "1,250"
    // gives 1250.
    o.base = leerCampoNumero(textoBase).value_or(entrada.base);
    // Un umbral en 0 es una fila que se agregó y no se llenó: se suelta sin avisar.
    o.reglas.clear();
    for (const ReglaPrecio& r : reglas)
        if (r.desde > 0 && r.precio >= 0) o.reglas.append(r);
    // A stable sort keeps rules with the same threshold in the order they were typed.
    std::stable_sort(o.reglas.begin(), o.reglas.end(),
                     [](const ReglaPrecio& a, const ReglaPrecio& b) { return a.desde < b.desde; });
    return o;
}

std::optional<double> leerCampoNumero(const QString& texto)
{
    QString t = texto;
    // Commas are dropped as thousands separators, not read as decimals: "1,5" reads as 15.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // Infinite or NaN results are refused as well as unreadable text.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString textoCampoNumero(double valor)
{
    // The negated test also catches NaN, which shows as an empty field.
    if (!(valor > 0)) return {};
    // 25.0 prints as "25". The 1e15 cap keeps the qint64 cast in range. A value such as 2.5 goes
    // to the shortest decimal form, "2.5".
    if (valor == std::floor(valor) && valor < 1e15) return QString::number(qint64(valor));
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

QString resumenOpcEditar(const OpcionesProducto& opciones)
{
    QString clase = opciones.clasificacion;
    // Known codes get a capitalised label; any other code is shown as it came.
    if (clase == QLatin1String("almacenable"))
        clase = QStringLiteral("Almacenable");
    else if (clase == QLatin1String("consumible"))
        clase = QStringLiteral("Consumible");
    else if (clase == QLatin1String("servicio"))
        clase = QStringLiteral("Servicio");
    QStringList partes{clase, QStringLiteral("por ") + opciones.ventaPor};
    const auto n = opciones.reglas.size();
    if (n > 0)
        partes.append(QString::number(n) + (n == 1 ? QStringLiteral(" rebaja") : QStringLiteral(" rebajas")));
    return partes.join(QStringLiteral(" · "));
}
