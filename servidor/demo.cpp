/*
 * Builds the demonstration store, or tops up an existing one with fresh sales. A new store gets
 * its company data, a drawn logo and an admin user through crearTienda, whose callback seeds
 * contacts, cashiers, the catalog, e-CF ranges and sample sales. The sales code looks up the
 * generic customer, the active cashiers and stocked products by query, so those seeders must run
 * before it. An existing store receives only the recent sales, and only when it has none left to
 * return.
 */
#include "servidor/demo.h"

#include "servidor/administracion.h"
#include "servidor/almacen.h"
#include "servidor/base_tienda.h"
#include "servidor/contrasenas.h"
#include "servidor/demo_catalogo.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>

namespace TarinTienda {

namespace {

void sembrarClientes(Entorno& env)
{
    struct Cliente
    {
        const char* nombre;
        const char* cedula;
        const char* telefono;
        int compras;
    };
    // The last field becomes customer_rank.
    static const Cliente clientes[] = {
        {"María Altagracia Peña", "00112345678", "809-555-0191", 3},
        {"José Ramón Castillo", "40298765435", "829-555-0134", 1},
        {"Ferretería Hermanos Báez", "130456789", "809-555-0177", 0},
    };
    for (const Cliente& c : clientes)
        env.crear(QStringLiteral("res.partner"),
                  QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c.nombre)},
                              {QStringLiteral("vat"), QString::fromLatin1(c.cedula)},
                              {QStringLiteral("phone"), QString::fromLatin1(c.telefono)},
                              {QStringLiteral("customer_rank"), c.compras}});
}

// PINs conocidos para probar la caja (están en el README); Rosa entra sin PIN.
void sembrarCajeros(Entorno& env)
{
    crearCajero(env, QStringLiteral("Carmen Rosario"), QStringLiteral("1111"), true);
    crearCajero(env, QStringLiteral("Julio Contreras"), QStringLiteral("2222"), false, true);
    crearCajero(env, QStringLiteral("Yahaira Méndez"), QStringLiteral("3333"));
    crearCajero(env, QStringLiteral("Pedro Almonte"), QStringLiteral("4444"));
    crearCajero(env, QStringLiteral("Rosa Batista"), QString());
}

// El cliente de las ventas sin cliente; el programa lo busca por este nombre.
void sembrarConsumidorFinal(Entorno& env)
{
    env.crear(QStringLiteral("res.partner"),
              QJsonObject{{QStringLiteral("name"), QStringLiteral("Consumidor Final")},
                          {QStringLiteral("company_type"), QStringLiteral("person")}});
}

// Rangos que la DGII "autorizó" a la demostración: E32 para el día a día, E31 para empresas y E34 para
// las devoluciones; vencen a fin del año que viene.
void sembrarRangosEcf(Entorno& env)
{
    // The expiry is December 31 of the year after the current one; each range starts at 1 and ends
    // at hasta.
    const QString vence = QDate(QDate::currentDate().year() + 1, 12, 31).toString(Qt::ISODate);
    const struct
    {
        const char* tipo;
        int hasta;
    } rangos[] = {{"E32", 2000}, {"E31", 500}, {"E34", 200}};
    for (const auto& r : rangos)
        env.crear(modeloRangoEcf, QJsonObject{{QStringLiteral("ecf_tipo"), QString::fromLatin1(r.tipo)},
                                              {QStringLiteral("desde"), 1},
                                              {QStringLiteral("hasta"), r.hasta},
                                              {QStringLiteral("vencimiento"), vence}});
}

qint64 contactoDemo(Entorno& env, const QString& nombre)
{
    // QList::value(0) yields 0 when no contact has that name, so an unknown name gives a sale with
    // customer id 0.
    return env
        .buscar(QStringLiteral("res.partner"),
                QJsonArray{QJsonArray{QStringLiteral("name"), QStringLiteral("="), nombre}}, 0, 1)
        .value(0);
}

// Unas ventas de los últimos días, con sus comprobantes, para que los listados, las devoluciones y el
// crédito tengan qué mostrar. Siempre las mismas, con productos con existencia de sobra; sólo las de los
// últimos tres días, sin la de crédito, si soloRecientes.
void sembrarVentasDemo(Entorno& env, bool soloRecientes = false)
{
    QList<qint64> candidatos;
    QSqlQuery q = env.base().ejecutar(QStringLiteral(
        "SELECT p.id FROM product_product p JOIN product_template t ON t.id = p.product_tmpl_id "
        "WHERE t.active = 1 AND t.sale_ok = 1 AND t.type = 'product' AND t.qty_available >= 20 "
        "ORDER BY p.id"));
    while (q.next())
        candidatos << q.value(0).toLongLong();
    // With fewer than 12 stocked products nothing is seeded and no error is raised.
    if (candidatos.size() < 12) return;
    // Repartidos por el catálogo, para que haya exentos y con ITBIS.
    QList<qint64> productos;
    for (int i = 0; i < 12; ++i)
        productos << candidatos.at(i * candidatos.size() / 12);
    const QList<FichaCajero> cajeros = cajerosActivos(env);
    const qint64 final = contactoDemo(env, QStringLiteral("Consumidor Final"));
    struct Venta
    {
        int diasAtras;
        int hora; // de la tienda
        const char* metodo;
        const char* tipo;
        const char* cliente; // nullptr: consumidor final
        QList<int> lineas;   // índices en productos; la cantidad es 1 + índice % 3
        int plazo = 0;
    };
    // Only the first sale has a plazo, so it alone is sold on credit and is the one soloRecientes
    // always skips, along with anything older than three days.
    const Venta ventas[] = {
        {20, 10, "credito", "E32", "Doña Chava", {0, 5}, 15},
        {3, 9, "efectivo", "E32", nullptr, {1, 2, 3}},
        {3, 17, "tarjeta", "E31", "Colmado Los Primos", {4, 6}},
        {2, 11, "efectivo", "E32", nullptr, {7}},
        {2, 19, "transferencia", "E32", "Ana Mercedes Polanco", {8, 9}},
        {1, 12, "efectivo", "E32", nullptr, {10, 11, 1}},
    };
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    int n = 0;
    for (const Venta& v : ventas) {
        if (soloRecientes && (v.diasAtras > 3 || v.plazo)) continue;
        PedidoVenta p;
        p.metodo = QString::fromLatin1(v.metodo);
        p.ecfTipo = QString::fromLatin1(v.tipo);
        p.cliente = v.cliente ? contactoDemo(env, QString::fromUtf8(v.cliente)) : final;
        // Cashiers rotate per sale; n advances only when there is a cashier list, so with two
        // cashiers the sales alternate between them.
        if (!cajeros.isEmpty()) p.cajero = cajeros.at(n++ % cajeros.size()).id;
        p.nota = QStringLiteral("Cobrado por: %1 (app Tarín)").arg(p.metodo);
        for (int i : v.lineas)
            p.lineas << LineaVenta{productos.at(i), double(1 + i % 3), i == 6 ? 10.0 : 0.0, std::nullopt};
        if (v.plazo)
            p.credito = CreditoVenta{QString::fromUtf8(v.cliente), QStringLiteral("809-555-0192"), v.plazo};
        // The store day and hour are built as a wall-clock time tagged UTC; subtracting
        // desfaseTiendaSegundos turns it into the UTC instant passed to registrarVenta, e.g. hour
        // 9 becomes the store's 09:15.
        const QDateTime local(hoy.addDays(-v.diasAtras), QTime(v.hora, 15), Qt::UTC);
        const QJsonObject r = registrarVenta(env, p, local.addSecs(-desfaseTiendaSegundos));
        // A sale that comes back with an error key stops the seeding with an internal error
        // carrying its message.
        if (r.contains(QStringLiteral("error")))
            throw ErrorOdoo::interno(QStringLiteral("Venta de demostración: ") +
                                     r.value(QStringLiteral("error")).toString());
    }
}

} // namespace

QByteArray logoDemo()
{
    // Draws a 256×256 store front on a rounded blue square and returns it PNG-encoded.
    QImage imagen(256, 256, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    {
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0b, 0x3d, 0x91));
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
        // Fachada
        p.setBrush(QColor(0xff, 0xf4, 0xe0));
        p.drawRect(QRectF(52, 112, 152, 96));
        // Toldo a rayas rojas y blancas
        const qreal ancho = 152.0 / 6;
        for (int i = 0; i < 6; ++i) {
            p.setBrush(i % 2 ? QColor(Qt::white) : QColor(0xd6, 0x28, 0x28));
            QPainterPath franja;
            franja.moveTo(40 + i * (176.0 / 6), 112);
            franja.lineTo(52 + i * ancho, 72);
            franja.lineTo(52 + (i + 1) * ancho, 72);
            franja.lineTo(40 + (i + 1) * (176.0 / 6), 112);
            franja.closeSubpath();
            p.drawPath(franja);
            p.drawEllipse(QPointF(40 + (i + 0.5) * (176.0 / 6), 112), 176.0 / 12, 10);
        }
        // Puerta y vitrina
        p.setBrush(QColor(0x7a, 0x4a, 0x1f));
        p.drawRect(QRectF(112, 140, 36, 68));
        p.setBrush(QColor(0x9f, 0xd3, 0xf5));
        p.drawRect(QRectF(66, 140, 34, 30));
        p.drawRect(QRectF(160, 140, 30, 30));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return png;
}

// Rejects a giro outside girosDemo() with a message listing the valid ones. The return value's
// first member tells whether the store was newly created.
ResultadoDemo crearDemo(Almacen& almacen, const QString& claveAdmin, bool claveTemporal, const QString& giro)
{
    if (!girosDemo().contains(giro))
        throw ErrorOdoo::validacion(
            QStringLiteral("Giro desconocido «%1»: %2.").arg(giro, girosDemo().join(QStringLiteral(", "))));
    if (almacen.existe(baseDeSlug(slugDemo))) {
        BaseTienda& base = almacen.abrir(baseDeSlug(slugDemo));
        Entorno env(base, almacen.registro(), 0, true);
        // Inside one transaction: if the store still has sales to return it adds nothing and
        // reports false; otherwise it seeds the recent sales, without the credit one, and reports
        // true.
        const bool nuevas = base.enTransaccion([&] {
            if (!ventasParaDevolver(env).isEmpty()) return false;
            sembrarVentasDemo(env, true);
            return true;
        });
        return {false, {}, nuevas};
    }
    NuevaTienda t;
    t.slug = slugDemo;
    t.usuario = QStringLiteral("admin");
    t.nombreUsuario = QStringLiteral("Administrador");
    // With no password given, a random one is generated; it is returned so the caller can show it.
    t.clave = claveAdmin.isEmpty() ? claveGenerada() : claveAdmin;
    t.claveTemporal = claveTemporal;
    t.empresa = QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Colmado La Esquina")},
        {QStringLiteral("vat"), QStringLiteral("131245676")},
        {QStringLiteral("phone"), QStringLiteral("809-555-0142")},
        {QStringLiteral("email"), QStringLiteral("colmado.laesquina@example.com")},
        {QStringLiteral("street"), QStringLiteral("Calle Duarte 58, esq. Las Mercedes")},
        {QStringLiteral("city"), QStringLiteral("Santo Domingo")},
        {QStringLiteral("logo"), QString::fromLatin1(logoDemo().toBase64())},
        {QStringLiteral("tarin_ecf_activo"), true},
    };
    // The seeders run in this order because sembrarVentasDemo needs the generic customer, the
    // cashiers and the stocked catalog created before it.
    crearTienda(almacen, t, [&giro](Entorno& env, qint64 empresa, qint64) {
        sembrarRegistroDemo(env);
        sembrarConsumidorFinal(env);
        sembrarClientes(env);
        sembrarCajeros(env);
        sembrarCatalogoDemo(env, empresa, giro);
        sembrarRangosEcf(env);
        sembrarVentasDemo(env);
    });
    return {true, t.clave};
}

} // namespace TarinTienda
