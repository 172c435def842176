// Anular una venta ya cobrada, como el botón de cancelar de Odoo (action_pos_order_cancel): la venta queda
// en "cancel", la mercancía vuelve y, si ya estaba en el diario, se asienta al revés. Su e-CF no se vuelve a
// usar: va al 608 del mes en que se anuló.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace TarinTienda {

namespace {

const QString metodoAnular = QStringLiteral("action_pos_order_cancel");
// Tipo de anulación de la DGII por defecto: "Corrección de la información".
const QString tipoPorDefecto = QStringLiteral("04");
constexpr int anulacionesMaximas = 100;

struct Anulable
{
    qint64 id = 0;
    QString nombre;
};

// La venta se puede anular, o UserError con el porqué.
Anulable revisar(Entorno& env, qint64 id)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT name, state, tarin_devolucion_de, lower(COALESCE(tarin_metodo, '')), "
                       "(SELECT COUNT(*) FROM pos_order d WHERE d.tarin_devolucion_de = o.id AND "
                       "d.state != 'cancel') FROM pos_order o WHERE id = ?"),
        {id});
    if (!q.next()) throw ErrorOdoo::faltante(QStringLiteral("La venta %1 no existe.").arg(id));
    const QString nombre = q.value(0).toString();
    const QString estado = q.value(1).toString();
    if (!q.value(2).isNull())
        throw ErrorOdoo::usuario(QStringLiteral("%1 es una devolución: no se anula.").arg(nombre));
    if (estado == QLatin1String("cancel"))
        throw ErrorOdoo::usuario(QStringLiteral("%1 ya está anulada.").arg(nombre));
    if (estado != QLatin1String("paid") && estado != QLatin1String("done") && estado != QLatin1String("invoiced"))
        throw ErrorOdoo::usuario(QStringLiteral("%1 no está cobrada.").arg(nombre));
    if (q.value(3).toString() == QLatin1String("credito"))
        throw ErrorOdoo::usuario(
            QStringLiteral("%1 es a crédito: su cuenta sigue abierta; se devuelve en vez de anularla.").arg(nombre));
    if (q.value(4).toLongLong() > 0)
        throw ErrorOdoo::usuario(QStringLiteral("%1 ya tiene devoluciones: no se anula.").arg(nombre));
    return {id, nombre};
}

QJsonValue anular(Llamada& l)
{
    if (!l.env.admin())
        throw ErrorOdoo::acceso(QStringLiteral("Sólo un administrador anula ventas."));
    const QJsonValue v = l.argumento(0, QStringLiteral("ids"));
    QJsonArray ids = v.isArray() ? v.toArray() : QJsonArray{v};
    if (ids.isEmpty() || ids.size() > anulacionesMaximas)
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera de 1 a %2 ids.").arg(metodoAnular).arg(anulacionesMaximas));
    QString tipo = tipoPorDefecto;
    const QJsonValue t = l.kwargs.value(QStringLiteral("tipo_anulacion"));
    if (!t.isUndefined() && !t.isNull()) {
        static const QRegularExpression forma(QStringLiteral("^(0[1-9]|10)$"));
        if (!t.isString() || !forma.match(t.toString()).hasMatch())
            throw ErrorOdoo::validacion(
                QStringLiteral("«tipo_anulacion» es el código de la DGII, de \"01\" a \"10\"."));
        tipo = t.toString();
    }
    // Todas se revisan antes de tocar ninguna: todo o nada.
    QList<Anulable> ventas;
    for (const QJsonValue& i : std::as_const(ids)) {
        const std::optional<qint64> id = Contabilidad::idDeValor(i);
        if (!id) throw ErrorOdoo::validacion(QStringLiteral("%1 espera ids enteros.").arg(metodoAnular));
        for (const Anulable& a : std::as_const(ventas))
            if (a.id == *id) throw ErrorOdoo::validacion(QStringLiteral("La venta %1 está repetida.").arg(*id));
        ventas << revisar(l.env, *id);
    }
    Entorno servidor = l.env.comoServidor();
    const QString ahora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const Anulable& a : std::as_const(ventas)) {
        Contabilidad::asentarAnulacion(servidor, a.id); // antes del cambio de estado: lee la venta cobrada
        QSqlQuery q = l.env.base().ejecutar(
            QStringLiteral("SELECT l.product_id, l.qty FROM pos_order_line l JOIN product_product p ON "
                           "p.id = l.product_id JOIN product_template t ON t.id = p.product_tmpl_id "
                           "WHERE l.order_id = ? AND t.type = 'product'"),
            {a.id});
        QList<QPair<qint64, double>> vuelven;
        while (q.next())
            vuelven.append({q.value(0).toLongLong(), q.value(1).toDouble()});
        q.finish();
        for (const auto& [variante, cantidad] : std::as_const(vuelven))
            moverExistencia(servidor, variante, cantidad);
        servidor.escribir(modeloVenta, {a.id}, QJsonObject{{QStringLiteral("state"), QStringLiteral("cancel")}});
        // De sólo lectura: ninguna escritura a mano las pone; sólo la anulación.
        l.env.base().ejecutar(
            QStringLiteral("UPDATE pos_order SET tarin_fecha_anulacion = ?, tarin_tipo_anulacion = ? WHERE id = ?"),
            {ahora, tipo, a.id});
    }
    return true;
}

} // namespace

void registrarAnulacion(Registro& r)
{
    Modelo& v = r.modelo(modeloVenta);
    v.campo(QStringLiteral("tarin_fecha_anulacion"), TipoCampo::FechaHora).deSoloLectura(); // UTC
    v.campo(QStringLiteral("tarin_tipo_anulacion"), TipoCampo::Caracter).deSoloLectura();   // código de la DGII
    r.metodo(modeloVenta, metodoAnular, anular);
}

} // namespace TarinTienda
