// Ventas: el registro de una venta desde la caja (crear_venta_app) con sus líneas, existencias, caja,
// soporte de transferencia, crédito y comprobante fiscal electrónico (e-CF) de los rangos autorizados.

#include "servidor/metodos/ventas.h"

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/clientes.h"
#include "servidor/metodos/ecf.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace TarinTienda {

namespace {

// Used three ways: to read the product's write_date, to store date_order, and to parse the
// optional "fecha" of a queued sale. A text in any other shape, such as one with a "T" between
// date and time, does not parse.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Venta de la cola con su hora: cuánto puede adelantarse el reloj de la caja, y cuán vieja puede ser
// (más atrás caería en un mes cuyo reporte fiscal ya se presentó).
constexpr int toleranciaFuturo = 5 * 60;
// Checked in crearVentaApp against the server's current UTC time, not against the shop's calendar
// day.
constexpr int antiguedadMaximaDias = 30;
// Compared by exact name with the sale's client. A client with this name never lends its name to a
// credit and is never linked to one as partner_id.
const QString consumidorFinal = QStringLiteral("Consumidor Final");
// Used when the till sends no usable file name for the transfer proof, including when
// nombreBaseDeArchivo rejects the name it sent.
const QString nombreSoporte = QStringLiteral("Soporte transferencia.jpg");
// The same list restricts pos.order.tarin_metodo in registrarVentas, so any method registrarVenta
// accepts can also be stored. The incoming method is compared only after normalizarMetodo.
const QStringList metodos{QStringLiteral("efectivo"), QStringLiteral("tarjeta"),
                          QStringLiteral("transferencia"), QStringLiteral("credito")};
// Upper bound per line. Together with cantidadMinima it brackets any accepted quantity.
constexpr double cantidadMaxima = 1e6;
// Un gramo o una unidad de mil: menos que eso redondea la línea a cero.
constexpr double cantidadMinima = 0.001;
// Ni una línea ni una venta de más de mil millones: una cifra así es un error o un ataque, no una venta,
// y el doble deja de contar centavos exactos mucho antes de 1e300.
constexpr double montoMaximo = 1e9;
// Enforced in leerPedido with a thrown validation error, before any line is read.
constexpr int lineasMaximas = 500;
// Counted in QString units after trimming; a longer note raises a validation error instead of
// returning a rejection.
constexpr int notaMaxima = 2000;
// 15 MiB of decoded bytes, not of base64 text; the base64 sent is about a third larger.
constexpr qsizetype soporteMaximo = 15 * 1024 * 1024;
// Checked twice: in leerPedido when the credit object has a plazo_dias, and again in
// registrarVenta for every credit sale.
constexpr int plazoMaximo = 365;
// A rejection is a normal JSON answer with a single "error" key, not an exception. Nothing has
// been written to the database at that point, so the till can correct the sale and send it again.
QJsonObject rechazo(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

// Treats missing, null and false as "not given". The number 0 is not falso; partner_id handles 0
// separately in leerPedido.
bool falso(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool());
}

std::optional<qint64> idDe(const QJsonValue& v)
{
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15) return std::nullopt;
    return qint64(d);
}

// Las escrituras de ventas, rangos, créditos y soportes las hace el servidor con su regla, sea quien sea
// el usuario.
Entorno interno(Entorno& env)
{
    // Used for every crear in registrarVenta, which is what lets sales, lines, attachments and
    // credits be created even though those models are admin-only or server-only for writing.
    return env.comoServidor();
}

// Lets the till send the method in any case and with or without the accent. For example, " Crédito
// " becomes "credito". Only é is replaced, so other accented letters stay as they are.
QString normalizarMetodo(QString m)
{
    m = m.trimmed().toLower();
    m.replace(QChar(u'é'), QLatin1Char('e'));
    return m;
}

// ---- La venta ----

struct Producto
{
    // The template name at the moment of sale; it is copied into the line so later renames leave
    // old sales unchanged.
    QString nombre;
    // Used as the line price only when the till sends no price of its own.
    double precioLista = 0;
    double costo = 0; // standard_price de ahora
    // True only when the template type is "product". Only these lines move stock.
    bool inventariable = false;
    // When set, the line's ITBIS is 0 and its whole amount counts as net.
    bool exento = false;
    bool vendible = false; // activo y sale_ok, como lo halla la caja
    QDateTime cambio;      // último cambio de la plantilla (UTC)
};

// Joins the variant to its template, so name, price, tax flag, sale flags and cost all come from
// the template. COALESCE turns missing prices and flags into 0, so a template with no list price
// sells at 0 unless the line brings a price. Returns nullopt only when the variant id is not
// found.
std::optional<Producto> productoDe(Entorno& env, qint64 variante)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT t.name, COALESCE(t.list_price, 0), t.type, COALESCE(t.tarin_exento, 0), "
                       "COALESCE(t.active, 0) AND COALESCE(t.sale_ok, 0), t.write_date, "
                       "COALESCE(t.standard_price, 0) "
                       "FROM product_product p JOIN product_template t ON t.id = p.product_tmpl_id "
                       "WHERE p.id = ?"),
        {variante});
    if (!q.next()) return std::nullopt;
    // write_date is stored without a zone and read as UTC. If it is empty or does not parse,
    // cambio stays invalid, and registrarVenta then cannot treat the product as sellable at an
    // earlier time.
    QDateTime cambio = QDateTime::fromString(q.value(5).toString(), formatoUtc);
    cambio.setTimeZone(QTimeZone::utc());
    return Producto{q.value(0).toString(),
                    q.value(1).toDouble(),
                    q.value(6).toDouble(),
                    q.value(2).toString() == QLatin1String("product"),
                    q.value(3).toInt() != 0,
                    q.value(4).toInt() != 0,
                    cambio};
}

// One validated line with its money already rounded to cents. registrarVenta builds these before
// writing anything, then adds them up and stores them.
struct LineaCalculada
{
    qint64 producto = 0;
    QString nombre;
    double cantidad = 0;
    double precioUnitario = 0;
    double descuento = 0;
    // Quantity times price minus discount, rounded to cents, and already including ITBIS when the
    // product is not exempt.
    double monto = 0; // con ITBIS
    double itbis = 0;
    // Copied from the product's standard_price when the sale is made, then stored as tarin_costo.
    double costo = 0; // por unidad, el del producto al venderlo
    bool inventariable = false;
};

// Has three outcomes. It gives nullopt when no uuid was sent or no sale carries it. It gives a
// rejection when a sale carries the uuid but has no stored answer. Otherwise it gives the answer
// stored for the oldest sale with that uuid, so a resent sale is answered without charging twice.
std::optional<QJsonObject> respuestaGuardada(Entorno& env, const QString& uuid)
{
    if (uuid.isEmpty()) return std::nullopt;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT tarin_respuesta FROM pos_order WHERE uuid = ? ORDER BY id LIMIT 1"), {uuid});
    if (!q.next()) return std::nullopt;
    const QJsonDocument d = QJsonDocument::fromJson(q.value(0).toString().toUtf8());
    // Una venta con ese uuid pero sin respuesta guardada (hecha a mano) no se da por cobrada con {}.
    if (!d.isObject() || d.object().isEmpty())
        return rechazo(QStringLiteral("Ya hay una venta con el identificador «%1», pero sin su respuesta: "
                                      "revisa las ventas antes de cobrar otra vez.")
                           .arg(uuid));
    return d.object();
}

// With a cashier, takes that cashier's lowest-id open session. Without one, takes only an open
// session that has no cashier, never another cashier's session. nullopt means the sale is booked
// with no session.
std::optional<qint64> sesionAbierta(Entorno& env, std::optional<qint64> cajero)
{
    QSqlQuery q =
        cajero ? env.base().ejecutar(QStringLiteral("SELECT id FROM pos_session WHERE state = "
                                                    "'opened' AND cajero_id = ? ORDER BY id LIMIT 1"),
                                     {*cajero})
               : env.base().ejecutar(QStringLiteral("SELECT id FROM pos_session WHERE state = "
                                                    "'opened' AND cajero_id IS NULL ORDER BY id LIMIT 1"));
    if (!q.next()) return std::nullopt;
    return q.value(0).toLongLong();
}

} // namespace

// The data is copied because QBuffer needs a non-const array. QImageReader guesses the format from
// the content, not from any name. For example, JPEG bytes give "image/jpeg", since "jpg" is
// rewritten as "jpeg". Unrecognised bytes give an empty string, which leerPedido treats as "not an
// image".
QString mimeDeImagen(const QByteArray& datos)
{
    QByteArray copia = datos;
    QBuffer b(&copia);
    b.open(QIODevice::ReadOnly);
    const QByteArray formato = QImageReader::imageFormat(&b);
    if (formato.isEmpty()) return {};
    return QStringLiteral("image/") + QString::fromLatin1(formato == "jpg" ? QByteArray("jpeg") : formato);
}

// Keeps only the part after the last / or \, removes control characters, trims and cuts to 120
// characters. For example, "C:\fotos\pago.jpg" gives "pago.jpg". A name starting with a dot, such
// as ".oculto" or "..", gives an empty string, and the caller then uses nombreSoporte.
QString nombreBaseDeArchivo(const QString& nombre)
{
    static const QRegularExpression raro(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    const QString base = QString(nombre)
                             .section(QRegularExpression(QStringLiteral("[/\\\\]")), -1)
                             .remove(raro)
                             .trimmed()
                             .left(120);
    return base.startsWith(QLatin1Char('.')) ? QString() : base;
}

// Rounds half away from zero to two decimals. For example, 1.006 becomes 100.6, which rounds to
// 101, giving 1.01.
double centavos(double v)
{
    return std::round(v * 100) / 100;
}

// El precio de góndola ya trae el ITBIS (18 %): el impuesto es la parte de más sobre el precio neto.
double itbisIncluido(double monto)
{
    // For example, an amount of 118 has a net of 118 / 1.18 = 100, so the ITBIS is 18. For an
    // amount of 135, the net is 114.4068 and the ITBIS is 20.59.
    return centavos(monto - monto / 1.18);
}

// Runs in three phases. First, every check that can refuse the sale, using reads only. Then all
// the writes, made through the server environment. Finally, the e-CF and the stored answer.
// fechaUtc comes from crearVentaApp and has already been clamped to the current time.
QJsonObject registrarVenta(Entorno& env, const PedidoVenta& pedido, const QDateTime& fechaUtc)
{
    // Checked before any validation, so a resent sale gets its first answer even if prices or
    // products have changed since.
    if (auto anterior = respuestaGuardada(env, pedido.uuid)) return *anterior;

    // Primero todo lo que puede rechazar la venta, sin escribir nada.
    if (pedido.lineas.isEmpty()) return rechazo(QStringLiteral("La venta no tiene productos."));
    // pedido.metodo arrives already normalised by leerPedido; anything outside the four methods is
    // refused here.
    if (!metodos.contains(pedido.metodo))
        return rechazo(QStringLiteral("Método de pago desconocido «%1»: efectivo, tarjeta, transferencia o "
                                      "crédito.")
                           .arg(pedido.metodo));
    QList<LineaCalculada> lineas;
    for (const LineaVenta& l : pedido.lineas) {
        const std::optional<Producto> p = productoDe(env, l.producto);
        if (!p)
            return rechazo(
                QStringLiteral("El producto %1 ya no existe: quítalo de la venta y vuelve a buscarlo.")
                    .arg(l.producto));
        // Una venta de la cola se juzga por su hora: si el producto dejó de venderse después, entonces
        // se vendía (sólo se sabe la hora del último cambio, así que ante la duda se acepta).
        const bool vendiaEntonces = pedido.fecha && p->cambio.isValid() && p->cambio > *pedido.fecha;
        if (!p->vendible && !vendiaEntonces)
            return rechazo(QStringLiteral("«%1» no está a la venta: quítalo de la venta.").arg(p->nombre));
        if (!std::isfinite(l.cantidad) || l.cantidad <= 0)
            return rechazo(QStringLiteral("La cantidad de «%1» debe ser mayor que cero.").arg(p->nombre));
        // Anything below a thousandth is refused, for example 0.0004 kg; non-finite and
        // non-positive values were refused just above.
        if (l.cantidad < cantidadMinima)
            return rechazo(QStringLiteral("La cantidad de «%1» es demasiado pequeña.").arg(p->nombre));
        if (l.cantidad > cantidadMaxima)
            return rechazo(QStringLiteral("La cantidad de «%1» es demasiado grande.").arg(p->nombre));
        if (!std::isfinite(l.descuento) || l.descuento < 0 || l.descuento > 100)
            return rechazo(QStringLiteral("El descuento de «%1» debe estar entre 0 y 100 %.").arg(p->nombre));
        // El precio efectivo, venga de la línea o de la lista: uno guardado antes de esta regla tampoco pasa.
        const double precio = l.precio.value_or(p->precioLista);
        // The check applies to a price sent by the till and to the list price alike.
        if (!std::isfinite(precio) || precio < 0 || precio > precioMaximo)
            return rechazo(QStringLiteral("El precio de «%1» no es válido.").arg(p->nombre));
        LineaCalculada c;
        c.producto = l.producto;
        c.nombre = p->nombre;
        c.cantidad = l.cantidad;
        c.precioUnitario = precio;
        c.descuento = l.descuento;
        c.monto = centavos(c.precioUnitario * (1 - c.descuento / 100) * c.cantidad);
        if (c.monto > montoMaximo)
            return rechazo(QStringLiteral("El total de «%1» es demasiado grande.").arg(p->nombre));
        c.itbis = p->exento ? 0 : itbisIncluido(c.monto);
        c.inventariable = p->inventariable;
        c.costo = p->costo;
        lineas << c;
    }

    // Both stay empty when the sale has no client. An empty rncComprador later blocks e-CF types
    // that need a buyer RNC.
    QString nombreCliente, rncComprador;
    if (pedido.cliente) {
        QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT name, vat FROM res_partner WHERE id = ?"),
                                          {*pedido.cliente});
        if (!q.next()) return rechazo(QStringLiteral("El cliente %1 no existe.").arg(*pedido.cliente));
        nombreCliente = q.value(0).toString();
        rncComprador = documentoNormalizado(q.value(1).toString());
    }
    // buscarCajero only checks that the cashier exists; the cashier also decides which session
    // sesionAbierta picks.
    if (pedido.cajero && !buscarCajero(env, *pedido.cajero))
        return rechazo(QStringLiteral("El cajero %1 no existe.").arg(*pedido.cajero));

    // A credit object sent with any other method is refused, so data meant for a credit sale is
    // never silently dropped.
    std::optional<CreditoVenta> credito = pedido.credito;
    if (credito && pedido.metodo != QLatin1String("credito"))
        return rechazo(QStringLiteral("Los datos de crédito sólo van en una venta a crédito."));
    if (pedido.metodo == QLatin1String("credito")) {
        // A credit sale with no credit object gets a default one, whose name then comes from the
        // sale's client.
        if (!credito) credito = CreditoVenta{};
        credito->cliente = credito->cliente.trimmed();
        // Sin nombre escrito, el del cliente de la venta (el consumidor final no debe nada a nadie).
        if (credito->cliente.isEmpty() && nombreCliente != consumidorFinal)
            credito->cliente = nombreCliente.trimmed();
        if (credito->cliente.isEmpty())
            return rechazo(QStringLiteral("Escribe a nombre de quién es el crédito."));
        // Repeated here because a default CreditoVenta never went through the range check in
        // leerPedido.
        if (credito->plazoDias < 0 || credito->plazoDias > plazoMaximo)
            return rechazo(
                QStringLiteral("El plazo del crédito debe estar entre 0 y %1 días.").arg(plazoMaximo));
    }

    const QString tipo = pedido.ecfTipo;
    const EmpresaEcf empresa = empresaEcf(env);
    // The shop's calendar day for fechaUtc; it becomes the credit's date and due date and the date
    // passed to motivoSinEcf.
    const QDate hoy = fechaTienda(fechaUtc);
    QString sinEcf;
    // An empty ecf_tipo means no fiscal receipt is requested at all.
    if (!tipo.isEmpty()) {
        if (!ecfDeVenta(tipo))
            return rechazo(
                QStringLiteral("«%1» no es un comprobante de venta: usa E32 (consumo) o E31 (crédito "
                               "fiscal).")
                    .arg(tipo));
        // An empty reason is taken to mean emission can go ahead. The RNC check below runs only in
        // that case, so a sale that would get no e-CF anyway is not refused for lacking an RNC.
        sinEcf = motivoSinEcf(env, empresa, tipo, hoy);
        // Sin RNC del comprador el comprobante no le sirve: mejor que la caja corrija el cliente.
        if (sinEcf.isEmpty() && ecfPideRnc(tipo) && rncComprador.isEmpty())
            return rechazo(QStringLiteral("El comprobante %1 requiere el RNC/cédula del cliente.").arg(tipo));
    }

    // Desde aquí sólo se escribe; una falla interna deshace toda la transacción.
    double total = 0, impuesto = 0;
    // Adds up the amounts already rounded per line, then rounds again to remove floating drift.
    // For example, 135.00 + 20.59 gives a total of 155.59.
    for (const LineaCalculada& c : lineas) {
        total += c.monto;
        impuesto += c.itbis;
    }
    total = centavos(total);
    impuesto = centavos(impuesto);
    // Each line is at most montoMaximo, but with up to 500 lines the sum can go past it, so the
    // total is checked again.
    if (total > montoMaximo) return rechazo(QStringLiteral("El total de la venta es demasiado grande."));
    // Net is the total minus the summed ITBIS, not the sum of each line's net; the two can differ
    // by a cent.
    const double subtotal = centavos(total - impuesto);
    const QString fecha = fechaUtc.toUTC().toString(formatoUtc);
    // Read before any writes. Whether a session was found decides below whether the sale is booked
    // at once.
    const std::optional<qint64> sesion = sesionAbierta(env, pedido.cajero);

    // e writes as the server; env keeps the caller's identity and is used for direct SQL, stock
    // and accounting.
    Entorno e = interno(env);
    // The placeholder name "Venta" is replaced as soon as the id is known.
    QJsonObject valores{
        {QStringLiteral("name"), QStringLiteral("Venta")}, {QStringLiteral("date_order"), fecha},
        {QStringLiteral("state"), QStringLiteral("paid")}, {QStringLiteral("amount_total"), total},
        {QStringLiteral("amount_tax"), impuesto},          {QStringLiteral("amount_untaxed"), subtotal},
        {QStringLiteral("tarin_metodo"), pedido.metodo}};
    if (pedido.cliente) valores.insert(QStringLiteral("partner_id"), *pedido.cliente);
    if (sesion) valores.insert(QStringLiteral("session_id"), *sesion);
    if (pedido.cajero) valores.insert(QStringLiteral("cajero_id"), *pedido.cajero);
    if (!pedido.nota.isEmpty()) valores.insert(QStringLiteral("note"), pedido.nota);
    if (!pedido.uuid.isEmpty()) valores.insert(QStringLiteral("uuid"), pedido.uuid);
    const qint64 id = e.crear(modeloVenta, valores);
    // The id is padded to at least four digits. For example, id 42 gives "Venta 0042", while id
    // 12345 gives "Venta 12345".
    const QString nombre = QStringLiteral("Venta %1").arg(id, 4, 10, QLatin1Char('0'));
    env.base().ejecutar(QStringLiteral("UPDATE pos_order SET name = ? WHERE id = ?"), {nombre, id});

    // Each line stores both amounts: price_subtotal_incl includes ITBIS and price_subtotal
    // excludes it. They are rounded separately, so they add back up to the per-line amounts.
    for (const LineaCalculada& c : lineas) {
        e.crear(modeloLineaVenta, QJsonObject{{QStringLiteral("order_id"), id},
                                              {QStringLiteral("product_id"), c.producto},
                                              {QStringLiteral("name"), c.nombre},
                                              {QStringLiteral("qty"), c.cantidad},
                                              {QStringLiteral("price_unit"), c.precioUnitario},
                                              {QStringLiteral("discount"), c.descuento},
                                              {QStringLiteral("price_subtotal_incl"), c.monto},
                                              {QStringLiteral("price_subtotal"), centavos(c.monto - c.itbis)},
                                              {QStringLiteral("tarin_itbis"), c.itbis},
                                              {QStringLiteral("tarin_costo"), c.costo}});
        // Sólo lo inventariable tiene existencia; puede quedar negativa si el conteo estaba mal.
        if (c.inventariable) moverExistencia(env, c.producto, -c.cantidad);
    }

    // pedido.soporte has already been decoded and checked as an image in leerPedido; it is stored
    // again as base64 text in datas.
    if (!pedido.soporte.isEmpty())
        e.crear(modeloAdjunto,
                QJsonObject{{QStringLiteral("name"),
                             pedido.soporteNombre.isEmpty() ? nombreSoporte : pedido.soporteNombre},
                            {QStringLiteral("res_model"), modeloVenta},
                            {QStringLiteral("res_id"), id},
                            {QStringLiteral("mimetype"), mimeDeImagen(pedido.soporte)},
                            {QStringLiteral("datas"), QString::fromLatin1(pedido.soporte.toBase64())}});

    // The balance starts equal to the total, and the due date is the shop day plus the term. For
    // example, a 30-day term counted from the shop day; a term of 0 makes the credit due that same
    // day.
    if (credito) {
        QJsonObject c{{QStringLiteral("cliente"), credito->cliente},
                      {QStringLiteral("monto"), total},
                      {QStringLiteral("saldo"), total},
                      {QStringLiteral("fecha"), hoy.toString(Qt::ISODate)},
                      {QStringLiteral("plazo_dias"), credito->plazoDias},
                      {QStringLiteral("vence"), hoy.addDays(credito->plazoDias).toString(Qt::ISODate)},
                      {QStringLiteral("detalle"), nombre},
                      {QStringLiteral("order_id"), id}};
        // A blank WhatsApp number is not stored.
        if (!credito->whatsapp.trimmed().isEmpty())
            c.insert(QStringLiteral("whatsapp"), credito->whatsapp.trimmed());
        // The credit is linked to the client only when a real client was on the sale; the name
        // alone can come from the typed text.
        if (pedido.cliente && nombreCliente != consumidorFinal)
            c.insert(QStringLiteral("partner_id"), *pedido.cliente);
        e.crear(modeloCredito, c);
    }
    // Sin caja no habrá cierre que la lleve a los estados: entra al libro ya.
    if (!sesion) Contabilidad::asentarVentaSinCaja(env, id);

    // This object is what the till receives and what a resend returns later.
    QJsonObject respuesta{{QStringLiteral("id"), id},          {QStringLiteral("name"), nombre},
                          {QStringLiteral("fecha"), fecha},    {QStringLiteral("subtotal"), subtotal},
                          {QStringLiteral("itbis"), impuesto}, {QStringLiteral("total"), total}};
    // emitirEcf runs after every other write. An empty result means it issued nothing, and then
    // the reason is worked out again. For example, every number in the range had already been
    // taken by other sales.
    const QJsonObject ecf = !tipo.isEmpty() && sinEcf.isEmpty()
                                ? emitirEcf(env, id, tipo, empresa, rncComprador, total, fechaUtc)
                                : QJsonObject();
    // The e-CF fields are merged into the answer key by key, overwriting any key with the same
    // name.
    if (!ecf.isEmpty()) {
        for (auto it = ecf.begin(); it != ecf.end(); ++it)
            respuesta.insert(it.key(), it.value());
    } else if (!tipo.isEmpty()) {
        // Sin número libre aunque había rango: los que quedaban ya los tenían otras ventas.
        respuesta.insert(QStringLiteral("ecf_mensaje"),
                         sinEcf.isEmpty() ? motivoSinEcf(env, empresa, tipo, hoy) : sinEcf);
    }
    // La misma respuesta para quien reenvíe la venta con su uuid porque no le llegó ésta.
    env.base().ejecutar(QStringLiteral("UPDATE pos_order SET tarin_respuesta = ? WHERE id = ?"),
                        {QString::fromUtf8(QJsonDocument(respuesta).toJson(QJsonDocument::Compact)), id});
    // The answer has been stored in tarin_respuesta first, so a lost reply can be rebuilt from the
    // same data.
    return respuesta;
}

namespace {

// ---- Lectura de la petición de crear_venta_app ----

struct Lectura
{
    // Always returned, even with an error, so that crearVentaApp can still use the uuid that was
    // read.
    PedidoVenta pedido;
    // Empty means the request was read in full; any text is the rejection message for the till.
    QString error;
};

// Missing, null and false give "" with ok set. A string gives itself. Any other value, such as
// true, a number or an object, gives "" with ok false, so the caller can tell "absent" from "wrong
// type".
QString textoOVacio(const QJsonValue& v, bool* ok)
{
    *ok = true;
    if (falso(v)) return {};
    if (v.isString()) return v.toString();
    *ok = false;
    return {};
}

// Reads the request in a fixed order: uuid first, then lines, method, client, cashier, note,
// proof, credit, e-CF type and date. Because the uuid comes first, every later error still carries
// it. Most problems come back as a Lectura with an error; only the line count and note length
// throw.
Lectura leerPedido(const Llamada& l)
{
    Lectura r;
    PedidoVenta& p = r.pedido;
    // Returns a copy of r that holds whatever has been read so far, including the uuid.
    auto error = [&r](const QString& texto) {
        r.error = texto;
        return r;
    };
    bool ok = true;
    // Allows up to 100 letters, digits and the characters _ . : { } -, which covers a braced UUID.
    static const QRegularExpression uuidValido(QStringLiteral("^[A-Za-z0-9_.:{}-]{1,100}$"));
    p.uuid = textoOVacio(l.kwargs.value(QStringLiteral("uuid")), &ok);
    if (!ok || (!p.uuid.isEmpty() && !uuidValido.match(p.uuid).hasMatch())) {
        // An unusable uuid is cleared so crearVentaApp does not look up an answer with it.
        p.uuid.clear();
        return error(QStringLiteral("El identificador de la venta no es válido."));
    }

    const QJsonValue lineas = l.argumento(0, QStringLiteral("lines"));
    if (!lineas.isArray() || lineas.toArray().isEmpty())
        return error(QStringLiteral("La venta no tiene productos."));
    // Una carga enorme se corta antes de recorrerla.
    if (lineas.toArray().size() > lineasMaximas)
        throw ErrorOdoo::validacion(
            QStringLiteral("Una venta lleva hasta %1 líneas; divídela en varias.").arg(lineasMaximas));
    // n counts from 1 so the message names the line as the cashier sees it. For example, the third
    // element is "línea 3".
    int n = 0;
    for (const QJsonValue& v : lineas.toArray()) {
        ++n;
        // toObject on a non-object gives an empty object, so idDe fails and the !v.isObject()
        // check gives the same message.
        const QJsonObject o = v.toObject();
        const auto producto = idDe(o.value(QStringLiteral("product_id")));
        if (!v.isObject() || !producto)
            return error(QStringLiteral("La línea %1 de la venta no dice qué producto es.").arg(n));
        LineaVenta linea;
        linea.producto = *producto;
        const QJsonValue qty = o.value(QStringLiteral("qty"));
        // Only a JSON number is accepted here; its range is checked later in registrarVenta, where
        // the product name is known.
        if (!qty.isDouble())
            return error(QStringLiteral("La cantidad de la línea %1 de la venta no es un número.").arg(n));
        linea.cantidad = qty.toDouble();
        const QJsonValue descuento = o.value(QStringLiteral("discount"));
        // A missing, null or false discount leaves the default; a missing price leaves precio
        // empty, so the list price is used.
        if (!falso(descuento)) {
            if (!descuento.isDouble())
                return error(
                    QStringLiteral("El descuento de la línea %1 de la venta no es un número.").arg(n));
            linea.descuento = descuento.toDouble();
        }
        const QJsonValue precio = o.value(QStringLiteral("price"));
        if (!falso(precio)) {
            if (!precio.isDouble())
                return error(QStringLiteral("El precio de la línea %1 de la venta no es un número.").arg(n));
            linea.precio = precio.toDouble();
        }
        p.lineas << linea;
    }

    const QJsonValue metodo = l.argumento(1, QStringLiteral("metodo"));
    // The method is read from positional argument 1 or the "metodo" key.
    if (!metodo.isString()) return error(QStringLiteral("Falta el método de pago de la venta."));
    p.metodo = normalizarMetodo(metodo.toString());

    const QJsonObject& kw = l.kwargs;
    // partner_id given as 0 counts as "no client", just like false or null.
    if (const QJsonValue v = kw.value(QStringLiteral("partner_id")); !falso(v) && v != QJsonValue(0)) {
        p.cliente = idDe(v);
        if (!p.cliente) return error(QStringLiteral("El cliente de la venta no es válido."));
    }
    // A cashier of 0 is not falso, so it reaches idDe and is refused as invalid.
    if (const QJsonValue v = kw.value(QStringLiteral("cajero_id")); !falso(v)) {
        p.cajero = idDe(v);
        if (!p.cajero) return error(QStringLiteral("El cajero de la venta no es válido."));
    }
    // Trimmed before the length check, so surrounding spaces do not count toward notaMaxima.
    p.nota = textoOVacio(kw.value(QStringLiteral("nota")), &ok).trimmed();
    if (!ok) return error(QStringLiteral("La nota de la venta debe ser texto."));
    if (p.nota.size() > notaMaxima)
        throw ErrorOdoo::validacion(
            QStringLiteral("La nota de la venta lleva hasta %1 caracteres.").arg(notaMaxima));

    const QString soporte = textoOVacio(kw.value(QStringLiteral("soporte_b64")), &ok);
    if (!ok) return error(QStringLiteral("El soporte de la transferencia no es una imagen válida."));
    if (!soporte.isEmpty()) {
        // Decoding stops at the first invalid base64 character, and the result then converts to
        // false. The data must also decode to something non-empty that QImageReader recognises.
        const auto datos =
            QByteArray::fromBase64Encoding(soporte.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!datos || datos.decoded.isEmpty() || mimeDeImagen(datos.decoded).isEmpty())
            return error(QStringLiteral("El soporte de la transferencia no es una imagen válida."));
        if (datos.decoded.size() > soporteMaximo)
            return error(QStringLiteral("El soporte de la transferencia es demasiado grande (hasta 15 MB)."));
        p.soporte = datos.decoded;
        // A file name that is not text is ignored here, since ok is not checked, and the default
        // name is used.
        const QString nombre = nombreBaseDeArchivo(textoOVacio(kw.value(QStringLiteral("soporte_nombre")), &ok));
        p.soporteNombre = nombre.isEmpty() ? nombreSoporte : nombre;
    }

    if (const QJsonValue v = kw.value(QStringLiteral("credito")); !falso(v)) {
        if (!v.isObject()) return error(QStringLiteral("Los datos del crédito no son válidos."));
        const QJsonObject c = v.toObject();
        CreditoVenta credito;
        credito.cliente = textoOVacio(c.value(QStringLiteral("cliente")), &ok);
        if (!ok) return error(QStringLiteral("El nombre del cliente del crédito debe ser texto."));
        credito.whatsapp = textoOVacio(c.value(QStringLiteral("whatsapp")), &ok);
        if (!ok) return error(QStringLiteral("El WhatsApp del cliente del crédito debe ser texto."));
        const QJsonValue plazo = c.value(QStringLiteral("plazo_dias"));
        if (!falso(plazo)) {
            const double d = plazo.toDouble(-1);
            if (!plazo.isDouble() || d != std::floor(d) || d < 0 || d > plazoMaximo)
                return error(
                    QStringLiteral("El plazo del crédito debe estar entre 0 y %1 días.").arg(plazoMaximo));
            credito.plazoDias = int(d);
        }
        p.credito = credito;
    }

    // Trimmed and upper-cased, so " e32 " becomes "E32"; registrarVenta then checks whether it is
    // a sale type.
    p.ecfTipo = textoOVacio(kw.value(QStringLiteral("ecf_tipo")), &ok).trimmed().toUpper();
    if (!ok) return error(QStringLiteral("El tipo de comprobante debe ser texto, por ejemplo E32."));

    const QString fecha = textoOVacio(kw.value(QStringLiteral("fecha")), &ok);
    if (!ok) return error(QStringLiteral("La fecha de la venta no es válida."));
    if (!fecha.isEmpty()) {
        // Read in formatoUtc and treated as UTC. A text in another shape gives an invalid
        // QDateTime and is refused.
        QDateTime f = QDateTime::fromString(fecha, formatoUtc);
        f.setTimeZone(QTimeZone::utc());
        if (!f.isValid()) return error(QStringLiteral("La fecha de la venta no es válida."));
        p.fecha = f;
    }
    return r;
}

// Entry point of crear_venta_app. It reads the request, answers from any stored reply, checks the
// sale time against the server clock, then hands over to registrarVenta.
QJsonValue crearVentaApp(Llamada& l)
{
    const Lectura r = leerPedido(l);
    // A read error never ends in a rejection while a sale with the same uuid exists; the stored
    // answer wins.
    if (!r.error.isEmpty()) {
        // Una venta ya registrada con ese uuid se contesta igual, aunque el reenvío venga distinto.
        if (!r.pedido.uuid.isEmpty())
            if (auto anterior = respuestaGuardada(l.env, r.pedido.uuid)) return *anterior;
        return rechazo(r.error);
    }
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    QDateTime fecha = ahora;
    if (r.pedido.fecha) {
        // Ya registrada (se perdió la respuesta): se contesta igual aunque su hora ya no pasaría.
        if (auto anterior = respuestaGuardada(l.env, r.pedido.uuid)) return *anterior;
        // Unos minutos de más son el reloj de la caja adelantado: la venta se asienta ahora.
        if (*r.pedido.fecha > ahora.addSecs(toleranciaFuturo))
            return rechazo(QStringLiteral("La fecha de la venta está en el futuro: revisa la hora de la caja."));
        if (*r.pedido.fecha < ahora.addDays(-antiguedadMaximaDias))
            return rechazo(QStringLiteral("La venta es de hace más de %1 días: regístrala a mano con tu contable.")
                               .arg(antiguedadMaximaDias));
        // A time that is slightly ahead is clamped to now, so a sale is never recorded in the
        // future.
        fecha = std::min(*r.pedido.fecha, ahora);
    }
    return registrarVenta(l.env, r.pedido, fecha);
}

// Always answers the same three true flags; nothing here reads the environment or the call.
QJsonValue capacidadesApp(Llamada&)
{
    return QJsonObject{{QStringLiteral("venta_uuid"), true},
                       {QStringLiteral("venta_fecha"), true},
                       {QStringLiteral("verificar_pin"), true}};
}

} // namespace

// Declares the fields of sales, sale lines, attachments and credits, and registers the two till
// methods on pos.order.
void registrarVentas(Registro& r)
{
    // Exento de ITBIS (alimentos básicos, medicinas): sin él, el precio de góndola trae el 18 %.
    r.modelo(modeloPlantillas).campo(QStringLiteral("tarin_exento"), TipoCampo::Logico);

    // Writes through the generic methods are admin-only and sales cannot be deleted; reads come
    // newest first.
    Modelo& v = r.modelo(modeloVenta).escrituraSoloAdmin().sinBorrar().ordenPorDefecto(QStringLiteral("id desc"));
    v.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    v.relacion(QStringLiteral("partner_id"), QStringLiteral("res.partner"));
    // UTC. Con índice: el tablero, los cortes y los avisos suman por rangos de días.
    v.campo(QStringLiteral("date_order"), TipoCampo::FechaHora).obligatorio().conIndice();
    v.seleccion(QStringLiteral("state"),
                {QStringLiteral("draft"), QStringLiteral("paid"), QStringLiteral("done"),
                 QStringLiteral("invoiced"), QStringLiteral("cancel")})
        .obligatorio()
        .conDefecto(QStringLiteral("paid"));
    v.campo(QStringLiteral("amount_total"), TipoCampo::Decimal);
    v.campo(QStringLiteral("amount_tax"), TipoCampo::Decimal);
    v.campo(QStringLiteral("amount_untaxed"), TipoCampo::Decimal);
    // Con session_id, amount_total y tarin_metodo las cajas suman sus ventas solas.
    v.relacion(QStringLiteral("session_id"), QStringLiteral("pos.session"));
    // Restricted to the same list that registrarVenta checks, so every accepted method can be
    // stored.
    v.seleccion(QStringLiteral("tarin_metodo"), metodos).obligatorio();
    v.relacion(QStringLiteral("cajero_id"), QStringLiteral("hr.employee"));
    v.campo(QStringLiteral("note"), TipoCampo::Texto);
    // The key respuestaGuardada looks up to answer a resent sale.
    v.campo(QStringLiteral("uuid"), TipoCampo::Caracter).irrepetible();
    v.campo(QStringLiteral("encf"), TipoCampo::Caracter).irrepetible();
    v.seleccion(QStringLiteral("ecf_tipo"), codigosEcf());
    v.campo(QStringLiteral("estado_dgii"), TipoCampo::Caracter);
    v.campo(QStringLiteral("codigo_seguridad"), TipoCampo::Caracter);
    v.campo(QStringLiteral("qr_url"), TipoCampo::Caracter);
    v.campo(QStringLiteral("ecf_fecha_emision"), TipoCampo::Fecha); // fecha de la tienda
    // Holds the compact JSON answer that registrarVenta writes as its last step.
    v.campo(QStringLiteral("tarin_respuesta"), TipoCampo::Texto).oculto();

    // Lines follow the same rules as sales: admin-only writes and no deletion.
    Modelo& lv = r.modelo(modeloLineaVenta).escrituraSoloAdmin().sinBorrar();
    lv.relacion(QStringLiteral("order_id"), modeloVenta).obligatorio();
    lv.relacion(QStringLiteral("product_id"), modeloVariantes).obligatorio();
    lv.campo(QStringLiteral("name"), TipoCampo::Caracter); // el nombre al venderlo
    lv.campo(QStringLiteral("qty"), TipoCampo::Decimal);
    lv.campo(QStringLiteral("price_unit"), TipoCampo::Decimal);
    lv.campo(QStringLiteral("discount"), TipoCampo::Decimal);
    lv.campo(QStringLiteral("price_subtotal_incl"), TipoCampo::Decimal); // con ITBIS
    lv.campo(QStringLiteral("price_subtotal"), TipoCampo::Decimal);      // sin ITBIS
    lv.campo(QStringLiteral("tarin_itbis"), TipoCampo::Decimal);
    // Costo por unidad al venderla: la ganancia no cambia si después cambia el costo del producto. Las
    // líneas de antes no lo tienen (nulo) y se toman al costo de ahora.
    lv.campo(QStringLiteral("tarin_costo"), TipoCampo::Decimal);

    // Writable only as the server, which is why registrarVenta creates proofs through interno.
    Modelo& a = r.modelo(modeloAdjunto).escrituraSoloServidor().sinBorrar();
    a.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    a.campo(QStringLiteral("res_model"), TipoCampo::Caracter);
    a.campo(QStringLiteral("res_id"), TipoCampo::Entero);
    a.campo(QStringLiteral("mimetype"), TipoCampo::Caracter);
    a.campo(QStringLiteral("datas"), TipoCampo::Binario);

    // Credits also require server writes and cannot be deleted. They are listed by soonest due
    // date, then by id.
    Modelo& c = r.modelo(modeloCredito)
                    .escrituraSoloServidor()
                    .sinBorrar()
                    .ordenPorDefecto(QStringLiteral("vence, id"))
                    .nombreVisible(QStringLiteral("cliente"));
    c.campo(QStringLiteral("cliente"), TipoCampo::Caracter).obligatorio();
    c.campo(QStringLiteral("whatsapp"), TipoCampo::Caracter);
    c.campo(QStringLiteral("monto"), TipoCampo::Decimal);
    c.campo(QStringLiteral("saldo"), TipoCampo::Decimal);
    c.campo(QStringLiteral("fecha"), TipoCampo::Fecha);
    c.campo(QStringLiteral("plazo_dias"), TipoCampo::Entero);
    c.campo(QStringLiteral("vence"), TipoCampo::Fecha);
    c.campo(QStringLiteral("detalle"), TipoCampo::Texto);
    c.relacion(QStringLiteral("partner_id"), QStringLiteral("res.partner"));
    c.relacion(QStringLiteral("order_id"), modeloVenta);
    // registrarVenta sets no state, so every new credit starts as "abierto".
    c.seleccion(QStringLiteral("state"), {QStringLiteral("abierto"), QStringLiteral("pagado")})
        .conDefecto(QStringLiteral("abierto"));

    // Both methods hang off pos.order, the model the till already calls.
    r.metodo(modeloVenta, QStringLiteral("crear_venta_app"), crearVentaApp);
    r.metodo(modeloVenta, QStringLiteral("capacidades_app"), capacidadesApp);
}

} // namespace TarinTienda
