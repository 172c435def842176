// Ajustes de toda la tienda que lee la pantalla principal: funciones opcionales, modo caja y avisos.

#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/ecf.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>

namespace TarinTienda {

namespace {

const QString modeloVentas = QStringLiteral("pos.order");
const QString parametroModoCaja = QStringLiteral("tarin.modo_caja");

// Encendida sólo con el texto "1", que es lo que guarda el cliente; "True" o "si" no cuentan.
bool encendido(Entorno& env, const QString& clave)
{
    return parametro(env, clave) == QStringLiteral("1");
}

QJsonValue features(Llamada& l)
{
    QJsonObject r;
    for (const QString& nombre : {QStringLiteral("comanda"), QStringLiteral("credito")})
        r.insert(nombre, encendido(l.env, QStringLiteral("tarin.feature.") + nombre));
    return r;
}

QJsonValue configCaja(Llamada& l)
{
    return QJsonObject{{QStringLiteral("modo_caja"), encendido(l.env, parametroModoCaja)}};
}

// Vale para todos los equipos de la tienda: sólo lo cambia un administrador.
QJsonValue fijarModoCaja(Llamada& l)
{
    if (!l.env.admin())
        throw ErrorOdoo::acceso(QStringLiteral("Sólo un administrador puede cambiar el modo caja."));
    const QJsonValue v = l.argumento(0, QStringLiteral("activo"));
    if (!v.isBool()) throw ErrorOdoo::validacion(QStringLiteral("fijar_modo_caja_app espera true o false."));
    fijarParametro(l.env, parametroModoCaja, v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return QJsonObject{{QStringLiteral("ok"), true}};
}

QJsonArray alertasDeInventario(Entorno& env)
{
    const qint64 n = productosBajos(env);
    if (n == 0) return {};
    return QJsonArray{
        QJsonObject{{QStringLiteral("tipo"), QStringLiteral("bajo_inventario")},
                    {QStringLiteral("severidad"), QStringLiteral("media")},
                    {QStringLiteral("titulo"), QStringLiteral("Se está acabando")},
                    {QStringLiteral("detalle"),
                     n == 1 ? QStringLiteral("1 producto tiene 5 o menos en existencia.")
                            : QStringLiteral("%1 productos tienen 5 o menos en existencia.").arg(n)},
                    {QStringLiteral("cantidad"), n},
                    {QStringLiteral("monto"), 0}}};
}

// Lo más urgente primero: cajas abiertas desde otro día y crédito; luego inventario, efectivo y e-CF.
QJsonValue alertas(Llamada& l)
{
    QJsonArray r = alertasDeCajas(l.env);
    for (const QJsonArray& grupo :
         {alertasDeCredito(l.env), alertasDeInventario(l.env), alertasDeFlujo(l.env), alertasDeEcf(l.env)})
        for (const QJsonValue& a : grupo)
            r.append(a);
    return r;
}

} // namespace

// Lo mismo que lista la pantalla "Se está acabando": a la venta, inventariable y con 5 o menos.
qint64 productosBajos(Entorno& env)
{
    if (!env.registro().buscar(QStringLiteral("product.product"))) return 0;
    const QJsonArray dominio{
        QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
        QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")},
        QJsonArray{QStringLiteral("qty_available"), QStringLiteral("<="), 5},
    };
    return env.contar(QStringLiteral("product.product"), dominio);
}

void registrarTienda(Registro& r)
{
    r.metodo(QStringLiteral("product.template"), QStringLiteral("features"), features);
    r.metodo(modeloVentas, QStringLiteral("config_caja_app"), configCaja);
    r.metodo(modeloVentas, QStringLiteral("fijar_modo_caja_app"), fijarModoCaja);
    r.metodo(modeloVentas, QStringLiteral("alertas_app"), alertas);
}

} // namespace TarinTienda
