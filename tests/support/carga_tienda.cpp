/*
 * Runs a concurrent sales load against a running store server, then audits what the server
 * recorded. correrCarga logs in as admin, picks up to 15 sellable products and a customer with a
 * tax id, extends the e-CF number ranges, and creates one cashier with an open register per box,
 * each box logged in through ProxyCortes. All boxes then run cobrar at once, resending lost sales
 * under the same uuid, and a shared counter fulfils an Espera when the last one ends. comprobar
 * then compares the server's orders, stock and register totals with what the boxes kept, appending
 * each mismatch to ResultadoCarga::fallas.
 */
#include "tests/support/carga_tienda.h"

#include "core/async/espera.h"
#include "core/checkout/cola_offline.h"
#include "core/checkout/resultado_venta.h"
#include "core/register/estado_caja.h"
#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"
#include "tests/support/proxy_cortes.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include <cmath>

namespace {

const QString kVenta = QStringLiteral("pos.order");
const QString kVariante = QStringLiteral("product.product");
const QString kRango = QStringLiteral("tarin.ecf.rango");
// These are the only two types that get extra ranges and a numbering check; cobrar picks E31 only
// when a customer with a tax id was found.
const QStringList kTipos{QStringLiteral("E32"), QStringLiteral("E31")};
// Campos leídos (fuera de las corrutinas: GCC no acepta listas de inicio dentro de su marco).
const QStringList kCamposOrden{QStringLiteral("uuid"), QStringLiteral("amount_total"), QStringLiteral("encf"),
                               QStringLiteral("ecf_tipo")};
// Fields for the stock reread in comprobar.
const QStringList kCamposExistencia{QStringLiteral("id"), QStringLiteral("qty_available")};
// correrCarga uses sale_ok and lst_price to skip products that cannot be sold or have no price.
const QStringList kCamposProducto{QStringLiteral("id"), QStringLiteral("lst_price"),
                                  QStringLiteral("qty_available"), QStringLiteral("sale_ok")};
// The vat field is what correrCarga uses to find a customer for E31.
const QStringList kCamposCliente{QStringLiteral("id"), QStringLiteral("vat")};
// Only the upper bound is read: correrCarga takes the largest one per type and starts the new
// range right after it.
const QStringList kCamposRango{QStringLiteral("hasta")};

// Rounds to cents, with halves going away from zero as std::round does: 0.125 becomes 12.5, then
// 13, then 0.13.
double centavos(double v)
{
    return std::round(v * 100) / 100;
}
bool igual(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// A product as read at the start of the load; inicial is its stock before any sale, which
// comprobar uses as the baseline.
struct Producto
{
    int id = 0;
    double precio = 0;
    double inicial = 0;
};

// A sale as the box sees it. encf stays empty until the server returns a number.
struct Venta
{
    QString uuid, metodo, tipo, encf;
    MapaCarrito items;
    double total = 0; // como lo calcula el servidor: cada línea a centavos
};

// One register: its own session through the proxy, its cashier id, and only the sales the server
// confirmed.
struct Caja
{
    OdooPtr odoo;
    int cajero = 0;
    QList<Venta> ventas;
};

// Fuera de la corrutina: GCC no acepta listas de inicio dentro de su marco.
QJsonArray argsLectura(const QJsonArray& dominio, const QStringList& campos)
{
    // Positional search_read arguments, in the form [domain, fields].
    QJsonArray args;
    args.append(dominio);
    args.append(QJsonArray::fromStringList(campos));
    return args;
}

// One-term domain: termino("type", "=", "product") gives [["type", "=", "product"]]. A list value
// such as the ids passed with "in" stays one nested element.
QJsonArray termino(const QString& campo, const QString& op, const QJsonValue& valor)
{
    QJsonArray t{campo, op};
    t.append(valor);
    QJsonArray dominio;
    dominio.append(t);
    return dominio;
}

QJsonArray argsRango(const QString& tipo, qint64 desde, qint64 hasta)
{
    // The new range expires one year after today's date.
    const QJsonObject rango{
        {QStringLiteral("ecf_tipo"), tipo},
        {QStringLiteral("desde"), desde},
        {QStringLiteral("hasta"), hasta},
        {QStringLiteral("vencimiento"), QDate::currentDate().addYears(1).toString(Qt::ISODate)}};
    QJsonArray args;
    args.append(rango);
    return args;
}

// If the reply is not an array, toArray yields an empty array, so the callers' loops do nothing.
QCoro::Task<QJsonArray> leer(OdooPtr odoo, QString modelo, QJsonArray dominio, QStringList campos)
{
    const QJsonArray args = argsLectura(dominio, campos);
    const QJsonValue r = co_await odoo->_call(modelo, QStringLiteral("search_read"), args);
    co_return r.toArray();
}

// TARIN_SERVIDOR is set before Odoo::entrar so the login goes to base. It stays set afterwards,
// which is why correrCarga sets it again once the boxes have logged in through the proxy.
QCoro::Task<OdooPtr> entrarPor(QString base, QString clave)
{
    qputenv("TARIN_SERVIDOR", base.toUtf8());
    co_return co_await Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), clave);
}

// Cobra las ventas de una caja una tras otra; la que se pierde se manda otra vez con su uuid hasta que
// el servidor conteste.
QCoro::Task<> cobrar(Caja* caja, QList<Producto> productos, std::optional<int> clienteRnc, quint32 semilla,
                     int n, ResultadoCarga* r)
{
    // Seeded generator: for a given semilla each box repeats its payment methods, types and lines;
    // only the uuids change from run to run.
    QRandomGenerator azar(semilla);
    for (int i = 0; i < n; ++i) {
        Venta v;
        v.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // About one sale in three is paid by card.
        v.metodo = azar.bounded(3) == 0 ? QStringLiteral("tarjeta") : QStringLiteral("efectivo");
        // E31 only when a tax-id customer exists, and then in about one sale in four.
        v.tipo = clienteRnc && azar.bounded(4) == 0 ? QStringLiteral("E31") : QStringLiteral("E32");
        // One to three product draws per sale.
        const int lineas = 1 + int(azar.bounded(3));
        for (int l = 0; l < lineas; ++l) {
            const Producto& p = productos.at(int(azar.bounded(productos.size())));
            // Draws of the same product add up: drawing id 2 with 2 and then with 3 leaves a
            // quantity of 5.
            v.items.fijar(p.id, v.items.valor(p.id) + 1 + int(azar.bounded(3)));
        }
        // The total mirrors the server: each line is rounded to cents, then the sum is rounded
        // again. Two lines of 0.125 each become 0.13, for 0.26.
        for (const auto& [id, cantidad] : v.items)
            for (const Producto& p : productos)
                if (p.id == id) v.total += centavos(p.precio * cantidad);
        v.total = centavos(v.total);
        // The customer is attached only to E31 sales.
        const std::optional<int> cliente = v.tipo == u"E31" ? clienteRnc : std::nullopt;
        bool registrada = false;
        // Every attempt sends the same uuid, so a sale that was recorded but whose reply was lost
        // is not recorded a second time; comprobar checks that each uuid appears exactly once.
        for (int envio = 0; !registrada; ++envio) {
            try {
                const ResultadoVenta rv = co_await caja->odoo->registrarVenta(
                    v.items, v.metodo, std::nullopt, cliente, {}, {}, std::nullopt, std::nullopt,
                    caja->cajero, v.tipo, v.uuid);
                v.encf = rv.encf.value_or(QString());
                // A sale without an e-CF is reported, but it still counts as registered and goes
                // into the box's list.
                if (!rv.tieneECF())
                    r->fallas << QStringLiteral("venta %1 sin e-CF: %2")
                                     .arg(v.uuid, rv.ecfMensaje.value_or(QString()));
                registrada = true;
            } catch (...) {
                const std::exception_ptr e = std::current_exception();
                // Only errors that ColaOffline::esErrorDeRed accepts are retried. Any other error,
                // or the attempt with envio at 100 (the 101st), records the rejection and drops
                // the sale.
                if (!ColaOffline::esErrorDeRed(e) || envio == 100) {
                    r->fallas << QStringLiteral("venta %1 rechazada: %2").arg(v.uuid, textoDeError(e));
                    break;
                }
                // Counts each resend across all boxes.
                ++r->reenvios;
            }
        }
        // Only confirmed sales go into ventas, which is what comprobar holds the server to.
        if (registrada) caja->ventas << v;
    }
}

// Números de un tipo, en orden: deben ser 1, 2, 3… sin huecos ni repetidos.
QString problemaDeNumeracion(const QString& tipo, QList<qint64> numeros)
{
    // The copy is sorted, then position i must hold i+1. [1,3] fails at the second position and
    // reports 3; [1,1,2] fails at the second position and reports 1.
    std::sort(numeros.begin(), numeros.end());
    for (qsizetype i = 0; i < numeros.size(); ++i)
        if (numeros.at(i) != i + 1)
            return QStringLiteral("numeración %1: se esperaba %2 y está %3 (de %4 números)")
                .arg(tipo)
                .arg(i + 1)
                .arg(numeros.at(i))
                .arg(numeros.size());
    // An empty list, or exactly 1..n, means no problem.
    return {};
}

QCoro::Task<> comprobar(OdooPtr admin, QList<Caja>& cajas, QList<Producto> productos, ResultadoCarga* r)
{
    QStringList& fallas = r->fallas;
    // Points into the boxes' ventas lists, which comprobar does not modify.
    QHash<QString, const Venta*> porUuid;
    for (const Caja& c : cajas)
        for (const Venta& v : c.ventas)
            porUuid.insert(v.uuid, &v);

    // Cada venta una sola vez, con su total y su comprobante; y ningún número e-CF repetido ni saltado.
    QHash<QString, int> veces;
    QHash<QString, QList<qint64>> numeros;
    // The empty domain reads every order, including ones this load did not make. Those still count
    // for numbering but are skipped by the per-sale checks.
    const QJsonArray ordenes = co_await leer(admin, kVenta, QJsonArray(), kCamposOrden);
    for (const QJsonValue& x : ordenes) {
        const QJsonObject o = x.toObject();
        const QString encf = o.value(QStringLiteral("encf")).toString();
        const QString tipo = o.value(QStringLiteral("ecf_tipo")).toString();
        // The number is whatever follows the first three characters, so E320000000005 gives 5.
        if (kTipos.contains(tipo) && !encf.isEmpty()) numeros[tipo] << encf.mid(3).toLongLong();
        const Venta* v = porUuid.value(o.value(QStringLiteral("uuid")).toString());
        if (!v) continue;
        // Only this load's sales are counted, by uuid.
        ++veces[v->uuid];
        if (!igual(o.value(QStringLiteral("amount_total")).toDouble(), v->total))
            fallas << QStringLiteral("venta %1: total %2 en el servidor, %3 en la caja")
                          .arg(v->uuid)
                          .arg(o.value(QStringLiteral("amount_total")).toDouble())
                          .arg(v->total);
        // Both the number and the type must match what the box received.
        if (encf != v->encf || tipo != v->tipo)
            fallas << QStringLiteral("venta %1: e-CF %2 en el servidor, %3 en la caja")
                          .arg(v->uuid, encf, v->encf);
    }
    // Each uuid must appear exactly once: 0 means the sale was lost, and 2 means a resend was
    // recorded again.
    for (auto it = porUuid.cbegin(); it != porUuid.cend(); ++it)
        if (veces.value(it.key()) != 1)
            fallas << QStringLiteral("venta %1 está %2 veces en el servidor")
                          .arg(it.key())
                          .arg(veces.value(it.key()));
    // Numbering is checked separately for each type.
    for (const QString& tipo : kTipos)
        if (const QString p = problemaDeNumeracion(tipo, numeros.value(tipo)); !p.isEmpty()) fallas << p;

    // Existencias: la inicial menos lo vendido, producto por producto.
    QHash<int, double> vendido;
    // Total sold per product id, across all boxes.
    for (const Caja& c : cajas)
        for (const Venta& v : c.ventas)
            for (const auto& [id, cantidad] : v.items)
                vendido[id] += cantidad;
    QJsonArray ids;
    for (const Producto& p : productos)
        ids.append(p.id);
    const QJsonArray ahora = co_await leer(
        admin, kVariante, termino(QStringLiteral("id"), QStringLiteral("in"), ids), kCamposExistencia);
    QHash<int, double> existencias;
    for (const QJsonValue& x : ahora)
        existencias.insert(x.toObject().value(QStringLiteral("id")).toInt(),
                           x.toObject().value(QStringLiteral("qty_available")).toDouble());
    // Expected stock is the starting stock minus what was sold: 10 at the start and 5 sold must
    // leave 5.
    for (const Producto& p : productos)
        if (std::abs(existencias.value(p.id, NAN) - (p.inicial - vendido.value(p.id))) > 1e-6)
            fallas << QStringLiteral("producto %1: existencia %2, se esperaba %3 − %4")
                          .arg(p.id)
                          .arg(existencias.value(p.id, NAN))
                          .arg(p.inicial)
                          .arg(vendido.value(p.id));

    // Cada caja suma exactamente las ventas de su cajero.
    for (const Caja& c : cajas) {
        // Sums from the box's own confirmed sales.
        double total = 0, tarjeta = 0;
        for (const Venta& v : c.ventas) {
            total += v.total;
            if (v.metodo == u"tarjeta") tarjeta += v.total;
        }
        // The server's register state for this cashier must match the count, the total and the
        // card total.
        const EstadoCaja e = co_await admin->estadoCaja(c.cajero);
        if (e.ventas != c.ventas.size() || !igual(e.total, total) || !igual(e.tarjeta, tarjeta))
            fallas << QStringLiteral("caja del cajero %1: %2 ventas por %3 (tarjeta %4); se esperaban %5 por "
                                     "%6 (tarjeta %7)")
                          .arg(c.cajero)
                          .arg(e.ventas)
                          .arg(e.total, 0, 'f', 2)
                          .arg(e.tarjeta, 0, 'f', 2)
                          .arg(c.ventas.size())
                          .arg(total, 0, 'f', 2)
                          .arg(tarjeta, 0, 'f', 2);
    }
}

} // namespace

QCoro::Task<ResultadoCarga> correrCarga(ServidorTienda& tienda, QString claveAdmin, OpcionesCarga o)
{
    ResultadoCarga r;
    // Admin connects straight to the store, not through the proxy, so setup and audit calls are
    // never cut.
    const OdooPtr admin = co_await entrarPor(tienda.base(), claveAdmin);

    // Productos inventariables con precio y su existencia de partida.
    QList<Producto> productos;
    // Only stockable products, type product.
    for (const QJsonValue& x :
         co_await leer(admin, kVariante,
                       termino(QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")),
                       kCamposProducto)) {
        const QJsonObject p = x.toObject();
        if (p.value(QStringLiteral("sale_ok")).toBool() &&
            p.value(QStringLiteral("lst_price")).toDouble() > 0)
            productos << Producto{p.value(QStringLiteral("id")).toInt(),
                                  p.value(QStringLiteral("lst_price")).toDouble(),
                                  p.value(QStringLiteral("qty_available")).toDouble()};
        // At most 15 products, the first ones that qualify.
        if (productos.size() == 15) break;
    }
    // Un cliente con RNC para los comprobantes de crédito fiscal (E31).
    std::optional<int> clienteRnc;
    for (const QJsonValue& x :
         co_await leer(admin, QStringLiteral("res.partner"), QJsonArray(), kCamposCliente))
        if (x.toObject().value(QStringLiteral("vat")).toString().size() >= 9) {
            clienteRnc = x.toObject().value(QStringLiteral("id")).toInt();
            break;
        }
    // At least 5 products and one tax-id customer are needed, or the load does not run.
    if (productos.size() < 5 || !clienteRnc) {
        r.fallas << QStringLiteral("la demostración no trae productos inventariables o un cliente con RNC");
        co_return r;
    }

    // Números de sobra para todas las ventas, a continuación de los rangos de la demostración.
    const int total = o.clientes * o.ventasPorCliente;
    // For each type, the new range runs from the highest existing hasta + 1 to hasta + total + 1.
    // With a range ending at 50 and 4 × 40 = 160 sales, that gives 51 to 211, enough even if every
    // sale is of one type.
    for (const QString& tipo : kTipos) {
        qint64 hasta = 0;
        for (const QJsonValue& x : co_await leer(
                 admin, kRango, termino(QStringLiteral("ecf_tipo"), QStringLiteral("="), tipo), kCamposRango))
            hasta = std::max(hasta, qint64(x.toObject().value(QStringLiteral("hasta")).toDouble()));
        const QJsonArray args = argsRango(tipo, hasta + 1, hasta + total + 1);
        co_await admin->_call(kRango, QStringLiteral("create"), args);
    }

    // Cada caja entra por el proxy con su cajero y su caja abierta.
    ProxyCortes proxy(quint16(QUrl(tienda.base()).port()), o.semilla);
    if (!proxy.escuchar()) {
        r.fallas << QStringLiteral("el proxy no escucha");
        co_return r;
    }
    QList<Caja> cajas(o.clientes);
    for (int i = 0; i < o.clientes; ++i) {
        cajas[i].cajero =
            co_await admin->crearCajero(QStringLiteral("Caja de carga %1-%2").arg(o.semilla).arg(i + 1),
                                        QStringLiteral("%1").arg(1000 + i));
        // abrirCaja returns a reason only when it refuses. Each register opens with 0.0.
        if (const auto rechazo = co_await admin->abrirCaja(0.0, cajas[i].cajero)) {
            r.fallas << QStringLiteral("no abre la caja %1: %2").arg(i + 1).arg(*rechazo);
            co_return r;
        }
        // The box's session goes through the proxy, so its sales can be cut.
        cajas[i].odoo = co_await entrarPor(proxy.base(), claveAdmin);
    }
    // Restores direct access after entrarPor pointed the variable at the proxy.
    qputenv("TARIN_SERVIDOR", tienda.base().toUtf8());

    // Todas a la vez; la última en terminar da el aviso.
    proxy.cortes(o.cortesAntes, o.cortesDespues);
    tarin::Espera<bool> listas;
    // Each box decrements this counter when it finishes; whichever brings it to 0 fulfils listas.
    int faltan = o.clientes;
    QElapsedTimer reloj;
    reloj.start();
    // Everything reaches the coroutine as parameters of a captureless lambda, so the coroutine
    // frame keeps its own copies. Captures would live in the lambda object, which is gone once the
    // call returns. Seeds are spaced by 7919 per box so the boxes draw different sequences.
    for (int i = 0; i < o.clientes; ++i)
        tarin::lanzar([](Caja* c, QList<Producto> ps, std::optional<int> cli, quint32 s, int n,
                         ResultadoCarga* res, int* faltan, tarin::Espera<bool> listas) -> QCoro::Task<> {
            try {
                co_await cobrar(c, ps, cli, s, n, res);
            } catch (...) {
                res->fallas << textoDeError(std::current_exception());
            }
            // Runs even after an exception, so the wait below still ends.
            if (--*faltan == 0) listas.cumplir(true);
        }(&cajas[i], productos, clienteRnc, o.semilla + quint32(i) * 7919u, o.ventasPorCliente, &r, &faltan,
                                                                                       listas));
    co_await listas;
    // Time covers only the concurrent selling.
    r.segundos = reloj.nsecsElapsed() / 1e9;
    // Cuts stop before the proxy's counters are read.
    proxy.cortes(0, 0);
    r.cortesAntes = proxy.cortesAntes();
    r.cortesDespues = proxy.cortesDespues();
    for (const Caja& c : cajas)
        r.ventas += int(c.ventas.size());

    // The audit runs after every box has finished, so the server state is final.
    co_await comprobar(admin, cajas, productos, &r);
    co_return r;
}
