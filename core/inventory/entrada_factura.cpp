/*
 * Reads invoice lines and readings from server JSON, shrinks the invoice photo before OCR, and
 * drives LecturaFactura's reading. leer first streams events and applies each through _evento, so
 * lines appear as they arrive. After a complete stream with lines, it asks the server to reconcile
 * ITBIS; if the stream failed before any line, it falls back to a one-shot read. The counter
 * _vuelta is bumped by each leer and by detener, which lets an older run see it was superseded and
 * stop writing state. Every visible change is announced through cambio.
 */
#include "core/inventory/entrada_factura.h"

#include "core/platform/imagen.h"
#include "core/selling/lectura_odoo.h"
#include "core/server/odoo.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using LecturaOdoo::numeroOCero;
using LecturaOdoo::textoSiHay;

LineaFactura LineaFactura::desde(const QJsonObject& m)
{
    LineaFactura l;
    l.descripcion = LecturaOdoo::comoTexto(m.value(QStringLiteral("descripcion")));
    l.cantidad = numeroOCero(m, QStringLiteral("cantidad"));
    l.costo = numeroOCero(m, QStringLiteral("costo"));
    l.precioReferido = numeroOCero(m, QStringLiteral("precio_referido"));
    l.estimacionMercado = numeroOCero(m, QStringLiteral("estimacion_mercado"));
    return l;
}

QJsonObject LineaFactura::aJson() const
{
    QJsonObject m{{QStringLiteral("descripcion"), descripcion},
                  {QStringLiteral("cantidad"), cantidad},
                  {QStringLiteral("costo"), costo}};
    if (precioReferido > 0) m.insert(QStringLiteral("precio_referido"), precioReferido);
    if (estimacionMercado > 0) m.insert(QStringLiteral("estimacion_mercado"), estimacionMercado);
    return m;
}

QJsonArray lineasAJson(const QList<LineaFactura>& lineas)
{
    QJsonArray a;
    for (const LineaFactura& l : lineas)
        a.append(l.aJson());
    return a;
}

QList<LineaFactura> lineasParaEmparejar(const QList<LineaFactura>& lineas)
{
    QList<LineaFactura> r;
    for (const LineaFactura& l : lineas)
        if (!l.descripcion.trimmed().isEmpty() && l.cantidad > 0) r.append(l);
    return r;
}

FacturaLeida FacturaLeida::desde(const QJsonObject& m)
{
    FacturaLeida f;
    f.suplidor = textoSiHay(m, QStringLiteral("suplidor"));
    f.numero = textoSiHay(m, QStringLiteral("numero"));
    f.fecha = textoSiHay(m, QStringLiteral("fecha"));
    for (const QJsonValue& l : m.value(QStringLiteral("lineas")).toArray())
        f.lineas.append(LineaFactura::desde(l.toObject()));
    f.itbisAplicado = numeroOCero(m, QStringLiteral("itbis_aplicado"));
    return f;
}

QByteArray reducirParaOCRAhora(const QByteArray& bytes)
{
    return reducirJpegLadoMayor(bytes, kLadoOcr, kCalidadOcr).value_or(bytes);
}

QCoro::Task<QByteArray> reducirParaOCR(QByteArray bytes)
{
    // Decodificar y recodificar una foto de 12 MP tarda: fuera del hilo de la interfaz.
    co_return co_await QtConcurrent::run(&reducirParaOCRAhora, bytes);
}

// ---- Lectura ----

void LecturaFactura::_reiniciar()
{
    // Sets leyendo and clears everything from any previous reading, so a new one starts empty.
    leyendo = true;
    suplidor.reset();
    numero.reset();
    fecha.reset();
    lineas.clear();
    itbisPct = 0;
    totalDeclarado.reset();
    aviso.reset();
    error.reset();
}

void LecturaFactura::_ponerEncabezado(const FacturaLeida& f)
{
    // Only fields present in the reading overwrite, so a later event without a supplier keeps the
    // one the header gave.
    if (f.suplidor) suplidor = f.suplidor;
    if (f.numero) numero = f.numero;
    if (f.fecha) fecha = f.fecha;
}

bool LecturaFactura::_evento(const QJsonObject& ev, std::optional<FacturaLeida>& fin, bool& llegoLinea)
{
    const QString tipo = ev.value(QStringLiteral("tipo")).toString();
    // Unknown event types return true without emitting cambio, which ignores them and lets the
    // stream go on.
    if (tipo == u"cabecera") {
        _ponerEncabezado(FacturaLeida::desde(ev));
    } else if (tipo == u"linea") {
        lineas.append(LineaFactura::desde(ev));
        llegoLinea = true;
    } else if (tipo == u"fin") {
        fin = FacturaLeida::desde(ev);
        const double total = numeroOCero(ev, QStringLiteral("total_declarado"));
        // A declared total of 0 or less counts as absent.
        totalDeclarado = total > 0 ? std::optional<double>(total) : std::nullopt;
        _ponerEncabezado(*fin);
        // The final list replaces the streamed lines only when it has entries; an empty fin keeps
        // what already arrived.
        if (!fin->lineas.isEmpty()) lineas = fin->lineas;
    } else if (tipo == u"error") {
        // Returns before emitting, and leer's callback then records the failure and answers false
        // to the stream.
        return false;
    } else {
        return true;
    }
    emit cambio();
    return true;
}

QCoro::Task<> LecturaFactura::leer(std::shared_ptr<Odoo> odoo, QString ocrB64)
{
    // The QPointer becomes null if this object is destroyed while the coroutine is suspended.
    QPointer<LecturaFactura> vivo(this);
    // Taking a new turn number makes any earlier leer still in flight fail sigue() from now on.
    const int vuelta = ++_vuelta;
    // Sigue mientras este objeto viva y nadie la haya detenido ni empezado otra lectura.
    const auto sigue = [&vivo, this, vuelta] { return vivo && _vuelta == vuelta; };
    _reiniciar();
    emit cambio();

    bool llegoLinea = false;
    bool fallo = false;
    std::optional<FacturaLeida> fin;
    try {
        // Fuera del co_await: g++ 12 maneja mal los temporales con destructor dentro de él.
        const std::function<bool(const QJsonObject&)> alEvento = [&](const QJsonObject& ev) {
            // A superseded or destroyed reading answers false without touching any field.
            if (!sigue()) return false;
            if (!_evento(ev, fin, llegoLinea)) fallo = true;
            return !fallo;
        };
        co_await odoo->leerFacturaStream(ocrB64, alEvento);
        // El servidor siempre termina con "fin" o "error": un cuerpo que acaba sin ninguno se cortó, aunque
        // Qt no siempre informe el cierre a mitad de un cuerpo por trozos como falla de transporte.
        if (!fin) fallo = true;
    } catch (...) {
        // El tiempo agotado y los fallos de transporte llevan al mismo camino que un evento de error.
        fallo = true;
    }
    // Checked again after the await, because the object may have died or a new reading may have
    // started meanwhile.
    if (!sigue()) co_return;

    if (!fallo && fin && !fin->lineas.isEmpty()) {
        try {
            // Runs only for a complete stream whose fin had lines. If it fails, the streamed lines
            // stay and ITBIS falls back to 0.
            const FacturaLeida r = co_await odoo->reconciliarItbisApp(fin->lineas, totalDeclarado);
            if (!sigue()) co_return;
            if (!r.lineas.isEmpty()) lineas = r.lineas;
            itbisPct = r.itbisAplicado;
        } catch (...) {
            if (!sigue()) co_return;
            itbisPct = 0;
        }
    }

    if (fallo) {
        // Lines already arrived, so they are kept with a warning to check them instead of being
        // read again.
        if (llegoLinea) {
            aviso = kAvisoCorte;
        } else {
            try {
                // No line arrived, so the whole photo is read again in one request. A mensaje in
                // the reply becomes the warning and leaves the fields empty.
                const FacturaLeida r = co_await odoo->leerFactura(ocrB64);
                if (!sigue()) co_return;
                if (r.mensaje) {
                    aviso = r.mensaje;
                } else {
                    _ponerEncabezado(r);
                    itbisPct = r.itbisAplicado;
                    lineas = r.lineas;
                }
            } catch (const std::exception& e) {
                if (!sigue()) co_return;
                // Only std::exception is caught here, unlike the catch-all blocks above.
                error = textoDeError(e);
            }
        }
    }

    leyendo = false;
    // Leaves at least one line to edit by hand, even after an error.
    if (lineas.isEmpty()) lineas.append(LineaFactura::aMano());
    emit cambio();
}

void LecturaFactura::detener()
{
    // The turn is bumped before the leyendo check, so a pending leer sees sigue() fail and writes
    // nothing, even when leyendo is already false.
    ++_vuelta;
    if (!leyendo) return;
    leyendo = false;
    emit cambio();
}
