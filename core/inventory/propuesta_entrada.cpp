/*
 * Turns the server's matching proposal, its applied-entry result and its category options into
 * structs, and turns the user's per-line decisions back into the JSON sent when applying an entry.
 * _Decision::desde seeds a decision from a proposal line and the screen edits it.
 * decisionesAprobadas and totalAprobado then read only the approved decisions.
 * DatosEntrada::kwargs, nombreSoporte and montoItbis build the accompanying arguments, the support
 * PDF name and the included tax.
 */
#include "core/inventory/propuesta_entrada.h"

#include "core/selling/lectura_odoo.h"

#include <cmath>

using LecturaOdoo::enteroSiHay;
using LecturaOdoo::numeroOCero;
using LecturaOdoo::textoSiHay;

namespace {

QString texto(const QJsonObject& m, const char* clave)
{
    return LecturaOdoo::comoTexto(m.value(QLatin1String(clave)));
}

} // namespace

PropuestaLinea PropuestaLinea::desde(const QJsonObject& m)
{
    PropuestaLinea l;
    l.linea = texto(m, "linea");
    l.cantidad = numeroOCero(m, QStringLiteral("cantidad"));
    l.costoFactura = numeroOCero(m, QStringLiteral("costo_factura"));
    l.confianza = numeroOCero(m, QStringLiteral("confianza"));
    // An empty or missing action keeps the default CREAR.
    if (const QString a = texto(m, "accion"); !a.isEmpty()) l.accion = a;
    l.productoId = enteroSiHay(m, QStringLiteral("producto_id"));
    l.producto = textoSiHay(m, QStringLiteral("producto"));
    l.ventaActual = numeroOCero(m, QStringLiteral("venta_actual"));
    l.precioReferido = numeroOCero(m, QStringLiteral("precio_referido"));
    l.estimacionMercado = numeroOCero(m, QStringLiteral("estimacion_mercado"));
    l.ventaSugerida = numeroOCero(m, QStringLiteral("venta_sugerida"));
    l.recomendacion = texto(m, "recomendacion");
    l.nota = texto(m, "nota");
    l.departamentoSugeridoId = enteroSiHay(m, QStringLiteral("departamento_sugerido_id"));
    // Only a JSON true counts; any other value, including the string "true", leaves it false.
    l.aprendido = m.value(QStringLiteral("aprendido")) == QJsonValue(true);
    return l;
}

PropuestaEntrada PropuestaEntrada::desde(const QJsonValue& v)
{
    PropuestaEntrada p;
    const QJsonObject m = v.toObject();
    for (const QJsonValue& l : m.value(QStringLiteral("lineas")).toArray())
        p.lineas.append(PropuestaLinea::desde(l.toObject()));
    for (const QJsonValue& d : m.value(QStringLiteral("departamentos")).toArray()) {
        const QJsonObject o = d.toObject();
        // A department whose id is missing or not a number gets id 0.
        p.departamentos.append({int(o.value(QStringLiteral("id")).toInteger()), texto(o, "nombre")});
    }
    const QJsonObject resumen = m.value(QStringLiteral("resumen")).toObject();
    // The summary counts are read as numbers and truncated to int, so 2.9 becomes 2.
    p.sumar = int(numeroOCero(resumen, QStringLiteral("sumar")));
    p.confirmar = int(numeroOCero(resumen, QStringLiteral("confirmar")));
    p.crear = int(numeroOCero(resumen, QStringLiteral("crear")));
    return p;
}

CategoriaOpcion CategoriaOpcion::desde(const QJsonObject& m)
{
    return {texto(m, "nombre"), textoSiHay(m, QStringLiteral("madre"))};
}

ItemEntrada ItemEntrada::desde(const QJsonValue& v)
{
    ItemEntrada i;
    // A value that is not an object becomes the name, with id 0 and category Otros.
    if (!v.isObject()) {
        i.nombre = LecturaOdoo::comoTexto(v);
        return i;
    }
    const QJsonObject m = v.toObject();
    i.id = enteroSiHay(m, QStringLiteral("id")).value_or(0);
    i.nombre = texto(m, "nombre");
    // Without a category, the default Otros stays.
    if (const std::optional<QString> c = textoSiHay(m, QStringLiteral("categoria"))) i.categoria = *c;
    return i;
}

ResultadoEntrada ResultadoEntrada::desde(const QJsonValue& v)
{
    ResultadoEntrada r;
    const QJsonObject m = v.toObject();
    r.aplicadas = int(numeroOCero(m, QStringLiteral("aplicadas")));
    for (const QJsonValue& i : m.value(QStringLiteral("creados")).toArray())
        r.creados.append(ItemEntrada::desde(i));
    for (const QJsonValue& i : m.value(QStringLiteral("sumados")).toArray())
        r.sumados.append(ItemEntrada::desde(i));
    r.total = numeroOCero(m, QStringLiteral("total"));
    return r;
}

// ---- Decisión ----

_Decision _Decision::desde(const PropuestaLinea& l)
{
    _Decision d;
    d.linea = l;
    // CONFIRMAR starts neither approved nor new. It goes out only once the user approves it, and
    // then as SUMAR, since crea() is false for it.
    d.aprobada = l.accion == u"SUMAR";
    d.esNuevo = l.accion == u"CREAR";
    d.nombre = l.linea;
    d.cantidad = l.cantidad;
    d.costo = l.costoFactura;
    if (l.accion == u"CREAR")
        d.venta = l.ventaSugerida > 0 ? l.ventaSugerida : 0;
    else
        d.venta = l.ventaActual;
    d.departamentoId = l.departamentoSugeridoId;
    return d;
}

bool _Decision::crea() const
{
    // A product linked by hand always has stock added to it, even when the proposal said CREAR or
    // the line was marked new.
    if (enlazadoId) return false;
    return esNuevo || linea.accion == u"CREAR";
}

QJsonObject _Decision::aJson() const
{
    QJsonObject m;
    if (crea()) {
        const QString n = nombre.trimmed();
        m.insert(QStringLiteral("accion"), QStringLiteral("CREAR"));
        // A blank edited name falls back to the invoice line's text.
        m.insert(QStringLiteral("nombre"), n.isEmpty() ? linea.linea : n);
        m.insert(QStringLiteral("descripcion"), linea.linea);
        m.insert(QStringLiteral("cantidad"), cantidad);
        m.insert(QStringLiteral("costo"), costo);
        if (venta > 0) m.insert(QStringLiteral("venta"), venta);
        if (departamentoId) m.insert(QStringLiteral("departamento_id"), *departamentoId);
    } else {
        m.insert(QStringLiteral("accion"), QStringLiteral("SUMAR"));
        // Sin producto (el servidor no lo dio) va null: que el servidor rechace la línea, no que se pierda.
        const std::optional<int> id = enlazadoId ? enlazadoId : linea.productoId;
        m.insert(QStringLiteral("producto_id"), id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null));
        m.insert(QStringLiteral("descripcion"), linea.linea);
        m.insert(QStringLiteral("cantidad"), cantidad);
        m.insert(QStringLiteral("costo"), costo);
        // The price goes out only when the user chose to change it and it is positive; otherwise
        // the product keeps its current price.
        if (cambiarPrecio && venta > 0) m.insert(QStringLiteral("venta"), venta);
    }
    if (imagen && !imagen->isEmpty()) m.insert(QStringLiteral("imagen"), *imagen);
    // Option keys are merged at the top level. Because they are inserted last, they replace any
    // key of the same name set above.
    if (opcionesPuestas && opciones) {
        const QJsonObject o = opciones->jsonFactura();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), it.value());
    }
    return m;
}

QJsonArray decisionesAprobadas(const QList<_Decision>& decisiones)
{
    QJsonArray a;
    for (const _Decision& d : decisiones)
        if (d.aprobada) a.append(d.aJson());
    return a;
}

double totalAprobado(const QList<_Decision>& decisiones)
{
    double total = 0;
    for (const _Decision& d : decisiones)
        if (d.aprobada) total += d.cantidad * d.costo;
    return total;
}

bool cuadraConFactura(double total, double declarado)
{
    // Example: a declared 1000 tolerates 21, so totals from 979 to 1021 match. A declared 0
    // tolerates a difference of only 1.
    return std::abs(total - declarado) <= declarado * 0.02 + 1;
}

QJsonObject DatosEntrada::kwargs() const
{
    QJsonObject k;
    // Each argument is added only when it has a value, and the support name goes only together
    // with its PDF.
    if (itbis > 0) k.insert(QStringLiteral("itbis"), itbis);
    if (const QString p = proveedor.trimmed(); !p.isEmpty()) k.insert(QStringLiteral("proveedor"), p);
    if (soportePdfB64) {
        k.insert(QStringLiteral("soporte_pdf_b64"), *soportePdfB64);
        k.insert(QStringLiteral("soporte_nombre"), soporteNombre);
    }
    if (!modo.isEmpty()) k.insert(QStringLiteral("modo"), modo);
    if (!fecha.isEmpty()) k.insert(QStringLiteral("fecha"), fecha);
    if (!numFactura.isEmpty()) k.insert(QStringLiteral("num_factura"), numFactura);
    return k;
}

QString nombreSoporte(const QString& suplidor, const QString& fecha)
{
    // Trimming the joined text drops the trailing space when the date is empty: supplier Sol with
    // no date gives "Entrada Sol.pdf".
    return (QStringLiteral("Entrada ") + suplidor.trimmed() + u' ' + fecha.trimmed()).trimmed() +
           QStringLiteral(".pdf");
}

double montoItbis(double total, double pct)
{
    // Takes out the tax already included in the total: 1180 at 18 % gives 1180 × 18 / 118 = 180.
    return pct > 0 ? total * pct / (100 + pct) : 0;
}
