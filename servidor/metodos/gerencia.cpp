// Lo que ve el dueño: el resumen de la pantalla de inicio (resumen_gerencial), el corte del mes
// (corte_mensual_app) y el aviso de flujo de efectivo fuera de lo normal. Todo se suma de las ventas y
// devoluciones guardadas, por días de la tienda pasados a UTC.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>

namespace TarinTienda {

namespace {

// Sólo lo cobrado cuenta; una devolución (tarin_devolucion_de) resta su monto y no es una venta más.
const QString cobrada = QStringLiteral("o.state IN ('paid', 'done', 'invoiced')");
const QString enRango = QStringLiteral("o.date_order >= ? AND o.date_order < ?");
constexpr int diasTop = 30;
constexpr int largoTop = 10;
// Alto flujo: el efectivo de hoy pasa de tantas veces el promedio diario de los 30 días anteriores.
constexpr double vecesFlujo = 3;
constexpr int diasFlujo = 30;

QDate hoyTienda()
{
    return fechaTienda(QDateTime::currentDateTimeUtc());
}

// Días de la tienda [desde, hasta): sus límites en UTC.
QVariantList limites(const QDate& desde, const QDate& hasta)
{
    return {inicioDiaUtc(desde), inicioDiaUtc(hasta)};
}

struct Suma
{
    double total = 0;
    qint64 ventas = 0;
};

Suma sumar(Entorno& env, const QDate& desde, const QDate& hasta, const QString& condicion = {})
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(SUM(o.amount_total), 0), "
                       "COALESCE(SUM(CASE WHEN o.tarin_devolucion_de IS NULL THEN 1 ELSE 0 END), 0) "
                       "FROM pos_order o WHERE %1 AND %2%3")
            .arg(cobrada, enRango, condicion.isEmpty() ? QString() : QStringLiteral(" AND ") + condicion),
        limites(desde, hasta));
    Suma s;
    if (q.next()) s = Suma{centavos(q.value(0).toDouble()), q.value(1).toLongLong()};
    return s;
}

// Costo de lo vendido: cada línea a su costo guardado al venderse (las de antes, al de ahora). Las líneas
// de una devolución tienen cantidad negativa y devuelven su costo.
double costo(Entorno& env, const QDate& desde, const QDate& hasta)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT COALESCE(SUM(COALESCE(l.qty, 0) * COALESCE(l.tarin_costo, t.standard_price, 0)), 0) "
            "FROM pos_order_line l JOIN pos_order o ON o.id = l.order_id "
            "LEFT JOIN product_product p ON p.id = l.product_id "
            "LEFT JOIN product_template t ON t.id = p.product_tmpl_id WHERE %1 AND %2")
            .arg(cobrada, enRango),
        limites(desde, hasta));
    return q.next() ? centavos(q.value(0).toDouble()) : 0.0;
}

// Los productos de los últimos 30 días por dinero y por unidades, netos de devoluciones: una sola pasada
// por las líneas para las dos listas.
struct Tops
{
    QJsonArray venta;
    QJsonArray salida;
};

Tops tops(Entorno& env, const QDate& hoy)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(t.name, MAX(l.name), ''), SUM(COALESCE(l.price_subtotal_incl, 0)), "
                       "SUM(COALESCE(l.qty, 0)) "
                       "FROM pos_order_line l JOIN pos_order o ON o.id = l.order_id "
                       "LEFT JOIN product_product p ON p.id = l.product_id "
                       "LEFT JOIN product_template t ON t.id = p.product_tmpl_id WHERE %1 AND %2 "
                       "GROUP BY l.product_id")
            .arg(cobrada, enRango),
        limites(hoy.addDays(1 - diasTop), hoy.addDays(1)));
    struct Fila
    {
        QString nombre;
        double dinero = 0;
        double unidades = 0;
    };
    QList<Fila> filas;
    while (q.next())
        filas.append({q.value(0).toString(), centavos(q.value(1).toDouble()), q.value(2).toDouble()});
    // Mayor valor primero; a igual valor, por nombre. Sólo lo que quedó por encima de cero.
    const auto lista = [&filas](double Fila::*valor) {
        QList<const Fila*> orden;
        for (const Fila& f : filas)
            if (f.*valor > 0.0001) orden.append(&f);
        std::sort(orden.begin(), orden.end(), [valor](const Fila* x, const Fila* y) {
            return x->*valor != y->*valor ? x->*valor > y->*valor : x->nombre < y->nombre;
        });
        QJsonArray r;
        for (qsizetype i = 0; i < std::min<qsizetype>(orden.size(), largoTop); ++i)
            r.append(QJsonObject{{QStringLiteral("producto"), orden.at(i)->nombre},
                                 {QStringLiteral("valor"), orden.at(i)->*valor}});
        return r;
    };
    return Tops{lista(&Fila::dinero), lista(&Fila::unidades)};
}

QJsonObject periodo(const Suma& s)
{
    return QJsonObject{{QStringLiteral("total"), s.total}, {QStringLiteral("ventas"), s.ventas}};
}

QJsonValue resumenGerencial(Llamada& l)
{
    Entorno& env = l.env;
    const QDate hoy = hoyTienda();
    const QDate manana = hoy.addDays(1);
    const Suma deHoy = sumar(env, hoy, manana);
    QJsonObject hoyJson = periodo(deHoy);
    hoyJson.insert(QStringLiteral("ganancia"), centavos(deHoy.total - costo(env, hoy, manana)));
    // La semana empieza el lunes.
    const QDate lunes = hoy.addDays(1 - hoy.dayOfWeek());
    const QDate primero(hoy.year(), hoy.month(), 1);
    const Tops masVendidos = tops(env, hoy);
    QJsonArray serie;
    for (int i = 6; i >= 0; --i) {
        const QDate dia = hoy.addDays(-i);
        serie.append(QJsonObject{{QStringLiteral("dia"), dia.toString(Qt::ISODate)},
                                 {QStringLiteral("total"), sumar(env, dia, dia.addDays(1)).total}});
    }
    return QJsonObject{{QStringLiteral("hoy"), hoyJson},
                       {QStringLiteral("semana"), periodo(sumar(env, lunes, manana))},
                       {QStringLiteral("mes"), periodo(sumar(env, primero, manana))},
                       {QStringLiteral("serie_7d"), serie},
                       {QStringLiteral("top_venta"), masVendidos.venta},
                       {QStringLiteral("top_salida"), masVendidos.salida},
                       {QStringLiteral("bajo_inventario"), productosBajos(env)}};
}

// Ingresos de las ventas guardadas; gastos, compras y cuentas por pagar del libro diario (aún no hay
// método que los registre, así que hoy suman 0), y las claves siempre están para que el corte se lea igual.
QJsonValue corteMensual(Llamada& l)
{
    const QDate primero = Contabilidad::mesPedido(l, QStringLiteral("corte_mensual_app"));
    const double ingresos = sumar(l.env, primero, primero.addMonths(1)).total;
    const Contabilidad::EgresosMes egresos = Contabilidad::egresosDelMes(l.env, primero);
    const double operativos = double(egresos.operativos) / 100.0;
    const double inversion = double(egresos.inversion) / 100.0;
    QJsonArray porCategoria;
    for (const auto& [categoria, monto] : egresos.porCategoria)
        porCategoria.append(QJsonObject{{QStringLiteral("categoria"), categoria},
                                        {QStringLiteral("monto"), double(monto) / 100.0}});
    return QJsonObject{{QStringLiteral("mes"), primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("ingresos"), ingresos},
                       {QStringLiteral("operativos"), operativos},
                       {QStringLiteral("por_categoria"), porCategoria},
                       {QStringLiteral("inversion"), inversion},
                       {QStringLiteral("beneficio_operativo"), centavos(ingresos - operativos)},
                       {QStringLiteral("resultado_caja"), centavos(ingresos - operativos - inversion)},
                       {QStringLiteral("comprometido"), double(egresos.comprometido) / 100.0}};
}

} // namespace

QJsonArray alertasDeFlujo(Entorno& env)
{
    // Sólo con el modelo de ventas completo (un registro de prueba puede traer uno a medias).
    const Modelo* ventas = env.registro().buscar(modeloVenta);
    if (!ventas || !ventas->buscar(QStringLiteral("tarin_devolucion_de"))) return {};
    const QDate hoy = hoyTienda();
    const QString enEfectivo = QStringLiteral("o.tarin_metodo = 'efectivo'");
    const double efectivoHoy = sumar(env, hoy, hoy.addDays(1), enEfectivo).total;
    const double promedio = sumar(env, hoy.addDays(-diasFlujo), hoy, enEfectivo).total / diasFlujo;
    // Sin historia no hay con qué comparar: una tienda nueva no está "fuera de lo normal".
    if (promedio <= 0 || efectivoHoy <= vecesFlujo * promedio) return {};
    return QJsonArray{QJsonObject{
        {QStringLiteral("tipo"), QStringLiteral("alto_flujo")},
        {QStringLiteral("severidad"), QStringLiteral("media")},
        {QStringLiteral("titulo"), QStringLiteral("Mucho efectivo hoy")},
        {QStringLiteral("detalle"),
         QStringLiteral("Hoy entraron %1 en efectivo, más de %2 veces el promedio diario de los últimos %3 "
                        "días (%4). Considera llevar parte al banco.")
             .arg(pesos(efectivoHoy))
             .arg(vecesFlujo)
             .arg(diasFlujo)
             .arg(pesos(centavos(promedio)))},
        {QStringLiteral("cantidad"), 0},
        {QStringLiteral("monto"), efectivoHoy}}};
}

void registrarGerencia(Registro& r)
{
    r.metodo(modeloVenta, QStringLiteral("resumen_gerencial"), resumenGerencial);
    r.metodo(modeloVenta, QStringLiteral("corte_mensual_app"), corteMensual);
}

} // namespace TarinTienda
