/*
 * Reads supplier-invoice photos on the server and turns the result into stock entries, with every
 * call except one going through `_call` on `product.template`. The streamed reading is different:
 * `leerFacturaStream` gets a ticket, POSTs the image straight to the ticket's URL through `_red`,
 * and then loops. Each pass waits in `esperarCambio`, then `entregarLineas` hands every JSON
 * object to `alEvento` until it returns false or the body ends. The other methods cover reading in
 * one call, ITBIS reconciliation, matching lines to products, spotting an invoice already entered,
 * applying the entry, and setting categories and expiry. Each method holds `shared_from_this()`
 * across its awaits, so the object outlives the coroutine.
 */
#include "core/async/espera.h"
#include "core/inventory/entrada_factura.h"
#include "core/inventory/propuesta_entrada.h"
#include "core/selling/lectura_odoo.h"
#include "core/server/odoo.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace {

const QString kPlantilla = QStringLiteral("product.template");

bool presente(const QJsonValue& v)
{
    // A JSON `false` counts as missing, just like null or an absent key; an empty string or 0
    // still counts as present.
    return !v.isUndefined() && !v.isNull() && v != QJsonValue(false);
}

QJsonObject eventoError(const QString& motivo)
{
    // This error event has the same shape as the stream's own events, so a listener handles
    // "sin_ticket" and "http_<code>" the same way it handles server errors.
    return {{QStringLiteral("tipo"), QStringLiteral("error")}, {QStringLiteral("motivo"), motivo}};
}

// Espera a que la respuesta cambie: encabezado, bytes nuevos o fin. False si la respuesta murió.
QCoro::Task<bool> esperarCambio(QNetworkReply* r)
{
    tarin::Espera<bool> espera;
    // The connection list is shared so that either lambda can disconnect all four signals;
    // whichever fires first settles the wait, and later signals do nothing.
    auto conexiones = std::make_shared<QList<QMetaObject::Connection>>();
    const auto soltar = [conexiones] {
        for (const QMetaObject::Connection& c : *conexiones)
            QObject::disconnect(c);
    };
    // The first of header change, new bytes or end fulfils the wait with true.
    const auto listo = [espera, soltar] {
        soltar();
        espera.cumplir(true);
    };
    conexiones->append(QObject::connect(r, &QNetworkReply::metaDataChanged, r, listo));
    conexiones->append(QObject::connect(r, &QNetworkReply::readyRead, r, listo));
    conexiones->append(QObject::connect(r, &QNetworkReply::finished, r, listo));
    // This connection has no context object, so it still runs while the reply is being destroyed;
    // `abandonar` leaves the wait without a value.
    conexiones->append(QObject::connect(r, &QObject::destroyed, [espera, soltar] {
        soltar();
        espera.abandonar();
    }));
    // The result is true only when `cumplir` ran, that is, when the reply still exists.
    co_return (co_await espera).has_value();
}

// Entrega las líneas completas de `pendiente` (JSON por líneas) y deja en él lo que falta de la última.
// Las líneas en blanco y las que no son un objeto JSON se saltan. False si quien escucha ya no quiere más.
bool entregarLineas(QByteArray& pendiente, bool hastaElFinal,
                    const std::function<bool(const QJsonObject&)>& alEvento)
{
    // `desde` marks the start of the bytes not yet handed over.
    qsizetype desde = 0;
    while (true) {
        qsizetype salto = pendiente.indexOf('\n', desde);
        if (salto < 0) {
            // Without `hastaElFinal`, a trailing fragment with no newline is kept for the next
            // read, e.g. `{"a":1}\n{"b"` delivers one object and keeps `{"b"`.
            if (!hastaElFinal) break;
            // In final mode the rest of the buffer is treated as one last line.
            salto = pendiente.size();
        }
        const QByteArray linea = pendiente.mid(desde, salto - desde).trimmed();
        desde = salto + 1;
        if (!linea.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(linea);
            // A false from the listener stops delivery at once, without trimming the buffer.
            if (doc.isObject() && !alEvento(doc.object())) return false;
        }
        // This stop also ends final mode, where `desde` becomes size+1.
        if (desde >= pendiente.size()) break;
    }
    // The `min` clamps that size+1 case: for "abc" in final mode, `desde` is 4 and 3 bytes are
    // removed.
    pendiente.remove(0, std::min(desde, pendiente.size()));
    return true;
}

// El mensaje de una lectura de una vez que falló.
QString mensajeFalloLectura(const std::exception_ptr& e)
{
    QString texto;
    bool tiempo = false;
    try {
        // The exception is rethrown only so that its type can be used to classify it.
        std::rethrow_exception(e);
    } catch (const ErrorRed& x) {
        tiempo = x.tipo() == ErrorRed::TiempoAgotado;
        // Detail and text are joined so the substring checks below see both.
        texto = x.detalle() + u' ' + x.texto();
    } catch (const std::exception& x) {
        texto = textoDeError(x);
    } catch (...) {
    }
    // A failure of unknown type leaves `texto` empty and falls through to the connection message.
    const QString bajo = texto.toLower();
    QString m;
    // Order matters: size ("413" or "large") wins over timeout, and anything else is reported as a
    // connection problem. Every message ends with the same hint.
    if (texto.contains(QStringLiteral("413")) || bajo.contains(QStringLiteral("large")))
        m = QStringLiteral("La foto pesa demasiado; tómala con menos resolución.");
    else if (tiempo || bajo.contains(QStringLiteral("timeout")) ||
             texto.contains(QStringLiteral("timed out")))
        m = QStringLiteral("La lectura tardó demasiado; reintenta con mejor señal.");
    else
        m = QStringLiteral("No se pudo leer la factura ahora (conexión).");
    return m + QStringLiteral(" Escribe las líneas a mano o reintenta.");
}

} // namespace

QCoro::Task<> Odoo::leerFacturaStream(QString imagenB64, std::function<bool(const QJsonObject&)> alEvento)
{
    auto yo = shared_from_this();
    QJsonObject t;
    // Any failure to get the ticket is swallowed and reported below as "sin_ticket".
    try {
        t = (co_await _call(kPlantilla, QStringLiteral("ticket_lectura_factura"), QJsonArray{})).toObject();
    } catch (...) {
    }
    // `ok` must be exactly JSON true, and both `url` and `ticket` must be present; otherwise one
    // error event is sent and the coroutine returns normally.
    if (t.value(QStringLiteral("ok")) != QJsonValue(true) || !presente(t.value(QStringLiteral("url"))) ||
        !presente(t.value(QStringLiteral("ticket")))) {
        alEvento(eventoError(QStringLiteral("sin_ticket")));
        co_return;
    }

    QNetworkRequest req{QUrl(LecturaOdoo::comoTexto(t.value(QStringLiteral("url"))))};
    req.setRawHeader("Authorization",
                     "Ticket " + LecturaOdoo::comoTexto(t.value(QStringLiteral("ticket"))).toUtf8());
    req.setRawHeader("Content-Type", "application/json");
    // With Manual, cookies are neither loaded nor saved automatically, so only the ticket header
    // authenticates this request.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const QJsonObject cuerpo{{QStringLiteral("imagen_b64"), imagenB64}};
    QNetworkReply* r = _red->post(req, QJsonDocument(cuerpo).toJson(QJsonDocument::Compact));
    // Solo el comienzo de la respuesta tiene plazo: luego las líneas llegan al ritmo de la lectura.
    auto agotado = std::make_shared<bool>(false);
    // The timer is a child of the reply, so it is destroyed with it.
    auto* reloj = new QTimer(r);
    reloj->setSingleShot(true);
    connect(reloj, &QTimer::timeout, r, [r, agotado] {
        *agotado = true;
        r->abort();
    });
    // The first headers stop the timer, so a slow body is never cut off.
    connect(r, &QNetworkReply::metaDataChanged, reloj, &QTimer::stop);
    reloj->start(tiempoPrimerByteMs);
    // La conexión se cierra en todos los casos, también si quien escucha deja de leer a mitad.
    const auto cerrar = qScopeGuard([r = QPointer<QNetworkReply>(r), reloj] {
        if (!r) return;
        reloj->stop();
        if (!r->isFinished()) r->abort();
        r->deleteLater();
    });

    QByteArray pendiente;
    bool conEstado = false;
    while (true) {
        const QVariant estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status is taken only once, and not after a timer abort, so an aborted reply's
        // attributes are never read as an answer.
        if (!conEstado && estado.isValid() && !*agotado) {
            if (estado.toInt() != 200) {
                // A status other than 200 becomes a single "http_<code>" event, for example
                // "http_502"; the body is not read.
                alEvento(eventoError(QStringLiteral("http_") + QString::number(estado.toInt())));
                co_return;
            }
            conEstado = true;
        }
        if (conEstado) {
            // Bytes are read only after a 200 status, so anything earlier stays in the reply's
            // buffer until then.
            pendiente += r->readAll();
            if (!entregarLineas(pendiente, false, alEvento)) co_return;
        }
        // The finished check comes after draining, so the last chunk is delivered before the loop
        // breaks.
        if (r->isFinished()) break;
        // A false result means the reply was destroyed while waiting.
        if (!co_await esperarCambio(r))
            throw ErrorRed(ErrorRed::Conexion, QStringLiteral("respuesta perdida"));
    }

    // The timer check comes first because the abort it triggered also leaves an error on the
    // reply.
    if (*agotado) throw ErrorRed(ErrorRed::TiempoAgotado, QStringLiteral("la lectura no empezó a tiempo"));
    if (r->error() == QNetworkReply::TimeoutError) throw ErrorRed(ErrorRed::TiempoAgotado, r->errorString());
    // A reply that finished without ever giving a status is also treated as a connection failure.
    if (r->error() != QNetworkReply::NoError || !conEstado)
        throw ErrorRed(ErrorRed::Conexion, r->errorString());
    // Una última línea sin salto también cuenta cuando el cuerpo terminó bien.
    entregarLineas(pendiente, true, alEvento);
}

QCoro::Task<FacturaLeida> Odoo::leerFactura(QString imagenB64)
{
    auto yo = shared_from_this();
    QJsonObject m;
    try {
        const QJsonArray args{imagenB64};
        const QJsonObject kwargs{{QStringLiteral("mimetype"), QStringLiteral("image/jpeg")}};
        // The image goes as the only positional argument, the MIME type is always image/jpeg, and
        // the call uses the longer `kTiempoLectura` timeout.
        m = (co_await _call(kPlantilla, QStringLiteral("leer_factura"), args, kwargs, kTiempoLectura))
                .toObject();
    } catch (...) {
        // No failure escapes: any exception becomes a `FacturaLeida` that carries only the message
        // from `mensajeFalloLectura`.
        FacturaLeida f;
        f.mensaje = mensajeFalloLectura(std::current_exception());
        co_return f;
    }
    // The mere presence of the "error" key counts as a failure, whatever its value; an empty
    // "mensaje" falls back to a generic text.
    if (m.contains(QStringLiteral("error"))) {
        FacturaLeida f;
        const QString mensaje = LecturaOdoo::comoTexto(m.value(QStringLiteral("mensaje")));
        f.mensaje = mensaje.isEmpty() ? QStringLiteral("No se pudo leer") : mensaje;
        co_return f;
    }
    co_return FacturaLeida::desde(m);
}

QCoro::Task<FacturaLeida> Odoo::reconciliarItbisApp(QList<LineaFactura> lineas,
                                                    std::optional<double> totalDeclarado)
{
    auto yo = shared_from_this();
    // A missing declared total is sent as JSON null, keeping both positional arguments in place.
    const QJsonArray args{lineasAJson(lineas), totalDeclarado ? QJsonValue(*totalDeclarado) : QJsonValue()};
    const QJsonValue r =
        _verificar(co_await _call(kPlantilla, QStringLiteral("reconciliar_itbis_app"), args));
    co_return FacturaLeida::desde(r.toObject());
}

QCoro::Task<PropuestaEntrada> Odoo::emparejarFactura(QList<LineaFactura> lineas,
                                                     std::optional<QString> suplidor,
                                                     std::optional<QString> numero,
                                                     std::optional<QString> fecha)
{
    auto yo = shared_from_this();
    const QJsonArray args{lineasAJson(lineas)};
    // Absent optional fields are left out of the kwargs rather than sent as null.
    QJsonObject kwargs;
    if (suplidor) kwargs.insert(QStringLiteral("suplidor"), *suplidor);
    if (numero) kwargs.insert(QStringLiteral("numero"), *numero);
    if (fecha) kwargs.insert(QStringLiteral("fecha"), *fecha);
    co_return PropuestaEntrada::desde(
        _verificar(co_await _call(kPlantilla, QStringLiteral("emparejar_factura"), args, kwargs)));
}

QCoro::Task<std::optional<FacturaPrevia>> Odoo::facturaYaEntrada(QString suplidor, QString numero)
{
    auto yo = shared_from_this();
    QJsonObject m;
    try {
        // An empty supplier is sent as null.
        const QJsonArray args{suplidor.isEmpty() ? QJsonValue() : QJsonValue(suplidor), numero};
        m = (co_await _call(kPlantilla, QStringLiteral("factura_ya_entrada_app"), args)).toObject();
    } catch (...) {
        // Si no se puede comprobar, la entrada sigue: cuenta como no entrada antes.
        co_return std::nullopt;
    }
    // Only a JSON true in "ya" counts as already entered; the total defaults to 0 when missing.
    if (m.value(QStringLiteral("ya")) != QJsonValue(true)) co_return std::nullopt;
    co_return FacturaPrevia{LecturaOdoo::comoTexto(m.value(QStringLiteral("suplidor"))),
                            LecturaOdoo::comoTexto(m.value(QStringLiteral("fecha"))),
                            LecturaOdoo::numeroOCero(m, QStringLiteral("total"))};
}

QCoro::Task<ResultadoEntrada> Odoo::aplicarEntrada(QJsonArray decisiones, DatosEntrada datos)
{
    auto yo = shared_from_this();
    const QJsonArray args{decisiones};
    // `DatosEntrada` builds its own kwargs; this call uses the longer `kTiempoAplicarEntrada`
    // timeout.
    const QJsonObject kwargs = datos.kwargs();
    co_return ResultadoEntrada::desde(_verificar(co_await _call(
        kPlantilla, QStringLiteral("aplicar_entrada_mercancia"), args, kwargs, kTiempoAplicarEntrada)));
}

QCoro::Task<QList<CategoriaOpcion>> Odoo::categoriasDisponibles()
{
    auto yo = shared_from_this();
    QList<CategoriaOpcion> lista;
    try {
        const QJsonValue r =
            co_await _call(kPlantilla, QStringLiteral("categorias_disponibles"), QJsonArray{});
        // Entries that are not objects are skipped.
        for (const QJsonValue& c : r.toArray())
            if (c.isObject()) lista.append(CategoriaOpcion::desde(c.toObject()));
    } catch (...) {
        // On any failure the list is emptied, so a partial result is never returned.
        lista.clear();
    }
    co_return lista;
}

QCoro::Task<int> Odoo::aplicarCategorias(int plantillaId, CategoriaOpcion categoria)
{
    auto yo = shared_from_this();
    // One change goes as a list of one; "madre" is included only when the category has a parent.
    QJsonObject cambio{{QStringLiteral("id"), plantillaId}, {QStringLiteral("categoria"), categoria.nombre}};
    if (categoria.madre) cambio.insert(QStringLiteral("madre"), *categoria.madre);
    const QJsonArray args{QJsonArray{cambio}};
    const QJsonValue r =
        _verificar(co_await _call(kPlantilla, QStringLiteral("aplicar_departamentos"), args));
    // The number of changes applied is returned, or 0 when "aplicadas" is missing.
    co_return int(r.toObject().value(QStringLiteral("aplicadas")).toInteger());
}

QCoro::Task<> Odoo::fijarVencimiento(int plantillaId, std::optional<QString> fecha)
{
    auto yo = shared_from_this();
    // No date is sent as false, which clears the stored expiry.
    const QJsonArray args{plantillaId, fecha ? QJsonValue(*fecha) : QJsonValue(false)};
    _verificar(co_await _call(kPlantilla, QStringLiteral("fijar_vencimiento_app"), args));
}
