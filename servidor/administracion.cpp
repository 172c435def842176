/*
 * Administrative operations on store databases, each addressed by a short slug whose base is
 * "tienda_" + slug. Each entry point checks its arguments first and throws ErrorOdoo before
 * touching the Almacen. It then opens or creates the base, builds an Entorno over it and writes
 * inside base.enTransaccion. crearTienda hands the new company and admin ids to an optional
 * seeding callback, abrirCajaVieja opens a backdated cash session, sembrarHistorial fills days
 * with random sales and expenses, and importarRnc passes a file to importarRegistroRnc.
 */
#include "servidor/administracion.h"

#include "servidor/almacen.h"
#include "servidor/contabilidad/movimientos.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/base_tienda.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace TarinTienda {

// Accepts 1 to 56 characters starting with a letter or digit. With the 7-character "tienda_"
// prefix the base name is at most 63 characters, the limit Almacen::nombreValido allows.
bool slugValido(const QString& slug)
{
    static const QRegularExpression patron(QStringLiteral("^[a-z0-9][a-z0-9-]{0,55}$"));
    return patron.match(slug).hasMatch();
}

QString baseDeSlug(const QString& slug)
{
    return QStringLiteral("tienda_") + slug;
}

void crearTienda(Almacen& almacen, const NuevaTienda& tienda,
                 const std::function<void(Entorno&, qint64, qint64)>& sembrar)
{
    if (!slugValido(tienda.slug))
        throw ErrorOdoo::validacion(
            QStringLiteral("Nombre corto no válido «%1»: minúsculas, cifras y «-», sin espacios.")
                .arg(tienda.slug));
    // The check uses the trimmed value because the login stored below is trimmed too, so a user
    // made only of spaces is refused.
    if (tienda.usuario.trimmed().isEmpty())
        throw ErrorOdoo::validacion(QStringLiteral("Falta el usuario administrador."));
    if (!claveAceptable(tienda.clave))
        throw ErrorOdoo::validacion(
            QStringLiteral("La contraseña debe tener al menos %1 caracteres.").arg(largoMinimoClave));

    // All checks above run before this call, so a rejected request creates no file. crear itself
    // throws if the base already exists.
    BaseTienda& base = almacen.crear(baseDeSlug(tienda.slug));
    Entorno env(base, almacen.registro(), 0, true);
    // Company, admin and any seeded data share one transaction. sembrar runs last because it needs
    // both new ids.
    base.enTransaccion([&] {
        QJsonObject empresa = tienda.empresa;
        if (!empresa.contains(QStringLiteral("name"))) empresa.insert(QStringLiteral("name"), tienda.slug);
        const qint64 idEmpresa = env.crear(QStringLiteral("res.company"), empresa);
        const QString nombre = tienda.nombreUsuario.isEmpty() ? tienda.usuario : tienda.nombreUsuario;
        const qint64 idAdmin = env.crear(QStringLiteral("res.users"),
                                         QJsonObject{{QStringLiteral("login"), tienda.usuario.trimmed()},
                                                     {QStringLiteral("name"), nombre},
                                                     {QStringLiteral("password"), tienda.clave},
                                                     {QStringLiteral("company_id"), idEmpresa},
                                                     {QStringLiteral("tarin_admin"), true}});
        if (tienda.claveTemporal) marcarClaveTemporal(env, idAdmin);
        if (sembrar) sembrar(env, idEmpresa, idAdmin);
    });
}

QString abrirCajaVieja(Almacen& almacen, const CajaVieja& caja)
{
    if (!slugValido(caja.slug))
        throw ErrorOdoo::validacion(QStringLiteral("Nombre corto no válido «%1».").arg(caja.slug));
    // Days count back from the current UTC time: dias = 3 dates the session three days before now,
    // and 0 opens it now.
    if (caja.dias < 0) throw ErrorOdoo::validacion(QStringLiteral("--dias no puede ser negativo."));
    if (caja.fondo < 0) throw ErrorOdoo::validacion(QStringLiteral("El fondo no puede ser negativo."));
    BaseTienda& base = almacen.abrir(baseDeSlug(caja.slug));
    Entorno env(base, almacen.registro(), 0, true);
    return base.enTransaccion([&] {
        const AperturaCaja a = abrirSesionCaja(env, caja.cajero, caja.fondo,
                                               QDateTime::currentDateTimeUtc().addDays(-caja.dias));
        // abrirSesionCaja reports failure in a.error instead of throwing, so the error is raised
        // here as ErrorOdoo::usuario.
        if (!a.error.isEmpty()) throw ErrorOdoo::usuario(a.error);
        return a.nombre;
    });
}

namespace {

// Los gastos usuales de una tienda en un día: algo de combustible o materiales en efectivo; cada lunes la
// mercancía de un suplidor a crédito a 30 días; el día 1 el alquiler por transferencia y el 5 la luz a pagar.
void sembrarGastosDelDia(Entorno& env, QRandomGenerator& azar, const QDate& dia, const QDateTime& ahora)
{
    using namespace Contabilidad;
    // Local time is 9:00 plus up to 35999 seconds, so between 9:00 and 18:59:59. Shifting by
    // desfaseTiendaSegundos gives UTC, and the cap at one minute before now keeps today's entry in
    // the past.
    const QDateTime local(dia, QTime(9, 0).addSecs(int(azar.bounded(10 * 3600))), Qt::UTC);
    const QString fecha = std::min(local.addSecs(-desfaseTiendaSegundos), ahora.addSecs(-60))
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Amounts are in centavos. A positive plazo sets the due date that many days after dia, while
    // 0 leaves vencimiento empty.
    auto gasto = [&](const QString& tipo, const QString& categoria, qint64 centavos, const QString& metodo,
                     const QString& suplidor, int plazo) {
        NuevoMovimiento m;
        m.tipo = tipo;
        m.categoria = categoria;
        m.monto = centavos;
        m.metodo = metodo;
        m.suplidor = suplidor;
        m.fechaUtc = fecha;
        if (plazo > 0) m.vencimiento = dia.addDays(plazo).toString(Qt::ISODate);
        registrarMovimiento(env, m);
    };
    const QString efectivo = QStringLiteral("Efectivo"), transferencia = QStringLiteral("Transferencia");
    gasto(tipoGasto, azar.bounded(2) ? QStringLiteral("Combustible y transporte") : QStringLiteral("Materiales y suministros"),
          30000 + azar.bounded(220000), efectivo, QString(), 0);
    // dayOfWeek() is 1 on Mondays, which adds a payable of 1500000 to 5999999 centavos due 30 days
    // later. Rent on the 1st is a fixed 2500000, and on the 5th a payable is due in 15 days.
    if (dia.dayOfWeek() == 1)
        gasto(tipoPorPagar, categoriaMercancia, 1500000 + azar.bounded(4500000), transferencia,
              QStringLiteral("Distribuidora del Cibao"), 30);
    if (dia.day() == 1) gasto(tipoGasto, QStringLiteral("Alquiler"), 2500000, transferencia, QStringLiteral("Don Rafael"), 0);
    if (dia.day() == 5)
        gasto(tipoPorPagar, QStringLiteral("Servicios (luz, agua, teléfono, internet)"), 450000 + azar.bounded(200000),
              transferencia, QStringLiteral("Edenorte"), 15);
}

} // namespace

int sembrarHistorial(Almacen& almacen, const QString& slug, int dias, int porDia)
{
    if (!slugValido(slug))
        throw ErrorOdoo::validacion(QStringLiteral("Nombre corto no válido «%1».").arg(slug));
    if (dias < 1 || porDia < 1)
        throw ErrorOdoo::validacion(QStringLiteral("Los días y las ventas por día deben ser 1 o más."));
    BaseTienda& base = almacen.abrir(baseDeSlug(slug));
    Entorno env(base, almacen.registro(), 0, true);
    QList<qint64> productos;
    // Only active, sellable variants are picked. Ordering by id keeps each random index pointing
    // at the same product between runs over the same catalogue.
    QSqlQuery q = base.ejecutar(QStringLiteral(
        "SELECT p.id FROM product_product p JOIN product_template t ON t.id = p.product_tmpl_id "
        "WHERE t.active = 1 AND t.sale_ok = 1 ORDER BY p.id"));
    while (q.next())
        productos << q.value(0).toLongLong();
    // With no products no sale line could be built, so the run stops before any day is written.
    if (productos.isEmpty()) throw ErrorOdoo::usuario(QStringLiteral("La tienda no tiene productos a la venta."));
    // Semilla fija: dos corridas dan la misma tienda y las cifras se comparan.
    QRandomGenerator azar(20261215);
    // Three of the five entries are cash, so about 60 % of the sales use efectivo.
    static const char* const metodos[] = {"efectivo", "efectivo", "efectivo", "tarjeta", "transferencia"};
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const QDate hoy = fechaTienda(ahora);
    int hechas = 0;
    // Walks from the oldest day to today, one transaction per day: with dias = 3 it seeds hoy-2,
    // then hoy-1, then hoy.
    for (int d = dias - 1; d >= 0; --d) {
        base.enTransaccion([&] {
            for (int i = 0; i < porDia; ++i) {
                PedidoVenta p;
                p.metodo = QString::fromLatin1(metodos[azar.bounded(5)]);
                // Each sale gets 1 to 4 lines, each with a quantity of 1 to 3 of a random product.
                const int nLineas = 1 + int(azar.bounded(4));
                for (int l = 0; l < nLineas; ++l)
                    p.lineas << LineaVenta{productos.at(int(azar.bounded(qsizetype(productos.size())))),
                                           double(1 + azar.bounded(3)), 0.0, std::nullopt};
                // Entre las 8:00 y las 21:00 de la tienda; hoy, nunca después de ahora.
                const QDateTime local(hoy.addDays(-d), QTime(8, 0).addSecs(int(azar.bounded(13 * 3600))), Qt::UTC);
                const QDateTime utc = std::min(local.addSecs(-desfaseTiendaSegundos), ahora.addSecs(-60));
                const QJsonObject r = registrarVenta(env, p, utc);
                // registrarVenta reports a rejection as an "error" key in its reply. Raising it
                // stops the whole run, so the count is returned only when every sale succeeded:
                // dias = 3 and porDia = 10 give 30.
                if (r.contains(QStringLiteral("error")))
                    throw ErrorOdoo::usuario(r.value(QStringLiteral("error")).toString());
                ++hechas;
            }
            // Expenses draw from the same generator after the day's sales, so changing porDia also
            // changes which expenses come out.
            sembrarGastosDelDia(env, azar, hoy.addDays(-d), ahora);
            return 0;
        });
    }
    return hechas;
}

ResultadoImportacionRnc importarRnc(Almacen& almacen, const QString& slug, const QString& archivo)
{
    if (!slugValido(slug))
        throw ErrorOdoo::validacion(QStringLiteral("Nombre corto no válido «%1».").arg(slug));
    QFile f(archivo);
    // The file is opened before the base, so an unreadable path fails without loading or migrating
    // the store.
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorOdoo::usuario(QStringLiteral("No se pudo leer %1: %2").arg(archivo, f.errorString()));
    BaseTienda& base = almacen.abrir(baseDeSlug(slug));
    Entorno env(base, almacen.registro(), 0, true);
    return importarRegistroRnc(env, f);
}

} // namespace TarinTienda
