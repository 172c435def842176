// Cajeros (entrada con PIN y administración) y sesiones de caja.

#include "core/register/arqueo.h"
#include "core/register/cajero.h"
#include "core/register/estado_caja.h"
#include "core/server/odoo.h"

namespace {

// Every server call in this file goes to this model, except the PIN check in verificarPin, which
// goes to hr.employee.
const QString kPedido = QStringLiteral("pos.order");
// This is passed as the last argument of _call for the state query. Calls that leave it out use
// whatever default _call has.
constexpr int kTiempoEstadoCaja = 30000;
// Opening a register gets double the state query's value. Closing passes no value and so uses
// _call's default.
constexpr int kTiempoAbrirCaja = 60000;

// An empty optional becomes JSON null rather than being dropped, so every positional argument
// keeps its slot; estadoCaja(std::nullopt) sends [null], not [].
QJsonValue oNulo(const std::optional<int>& v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue oNulo(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

// Abrir y cerrar: un mapa con "error" es un rechazo cuyo texto se devuelve.
std::optional<QString> rechazoDe(const QJsonValue& r)
{
    try {
        Odoo::_verificar(r);
    } catch (const OdooError& e) {
        return e.mensaje();
    }
    return std::nullopt;
}

} // namespace

// Every failure returns an empty list, including a call error or a reply that is not an array, so
// callers cannot tell a failed call from a server with no cashiers. Entries that are not objects
// are skipped.
QCoro::Task<QList<Cajero>> Odoo::cajerosLogin()
{
    // Holding this shared_ptr keeps the Odoo object alive while the coroutine is suspended in
    // co_await.
    auto yo = shared_from_this();
    QList<Cajero> cajeros;
    try {
        const QJsonValue r = co_await _call(kPedido, QStringLiteral("cajeros_login_app"), QJsonArray{});
        if (!r.isArray()) co_return {};
        const QJsonArray lista = r.toArray();
        for (const QJsonValue& v : lista) {
            if (!v.isObject()) continue;
            Cajero c = Cajero::desde(v.toObject());
            c.pin.clear(); // la lista de entrada nunca guarda un PIN
            cajeros.append(c);
        }
    } catch (...) {
        co_return {};
    }
    co_return cajeros;
}

// The capabilities reply chooses between checking on the server and checking locally against the
// stored PIN. Any exception on either path, including from capacidades, yields false.
QCoro::Task<bool> Odoo::verificarPin(int cajeroId, QString pin)
{
    auto yo = shared_from_this();
    bool aceptado = false;
    try {
        const QJsonObject cap = co_await capacidades();
        // Only an exact JSON true turns on the server check; a missing key, "true" as text or 1
        // all fall back to the local comparison.
        if (cap.value(QStringLiteral("verificar_pin")) == QJsonValue(true)) {
            // El servidor compara y cuenta los intentos: el PIN guardado no sale de él.
            QJsonArray args;
            args.append(cajeroId);
            args.append(pin.trimmed());
            const QJsonValue r =
                co_await _call(QStringLiteral("hr.employee"), QStringLiteral("verificar_pin_app"), args);
            // Only a literal true reply counts as accepted.
            aceptado = r == QJsonValue(true);
        } else {
            QJsonArray args;
            // read takes a list of ids and a list of fields, so the call is read([cajeroId],
            // ["pin"]).
            args.append(QJsonArray{cajeroId});
            args.append(QJsonArray{QStringLiteral("pin")});
            const QJsonValue r = co_await _call(QStringLiteral("hr.employee"), QStringLiteral("read"), args);
            const QJsonValue guardado = r.toArray().at(0).toObject().value(QStringLiteral("pin"));
            // Sin registro, sin PIN o con otra cosa que texto: el cajero no tiene PIN.
            aceptado = !guardado.isString() || guardado.toString().trimmed().isEmpty() ||
                       pin.trimmed() == guardado.toString();
        }
    } catch (...) {
        aceptado = false;
    }
    co_return aceptado;
}

// No server call is made; the trimmed key is compared with _clave held by this object. A blank or
// whitespace-only key is always rejected, even when _clave is empty.
QCoro::Task<bool> Odoo::verificarClaveAdmin(QString clave)
{
    const QString t = clave.trimmed();
    co_return !t.isEmpty() && t == _clave;
}

// Unlike cajerosLogin, call errors propagate and a non-array reply throws ErrorRed. PINs are not
// cleared, so whatever Cajero::desde reads is kept.
QCoro::Task<QList<Cajero>> Odoo::cajerosAdmin()
{
    auto yo = shared_from_this();
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("cajeros_admin_app"), QJsonArray{});
    if (!r.isArray())
        throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("la lista de cajeros no es una lista"));
    QList<Cajero> cajeros;
    const QJsonArray lista = r.toArray();
    for (const QJsonValue& v : lista)
        if (v.isObject()) cajeros.append(Cajero::desde(v.toObject()));
    co_return cajeros;
}

// Name and PIN are trimmed before sending. The reply goes through _verificar first, then must be a
// JSON number, which is returned as an int id.
QCoro::Task<int> Odoo::crearCajero(QString nombre, QString pin)
{
    auto yo = shared_from_this();
    const QJsonArray args{nombre.trimmed(), pin.trimmed()};
    const QJsonValue r = _verificar(co_await _call(kPedido, QStringLiteral("crear_cajero_app"), args));
    if (!r.isDouble())
        throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("el id del cajero nuevo no es un número"));
    co_return r.toInt();
}

// Both text fields are trimmed. A rejection from _verificar or a call error propagates; no value
// is returned on success.
QCoro::Task<> Odoo::editarCajero(int id, QString nombre, QString pin)
{
    auto yo = shared_from_this();
    const QJsonArray args{id, nombre.trimmed(), pin.trimmed()};
    _verificar(co_await _call(kPedido, QStringLiteral("editar_cajero_app"), args));
}

// This sends [id, valor]. fijarCajeroContable below differs only in the server method it calls.
QCoro::Task<> Odoo::fijarCajeroAdmin(int id, bool valor)
{
    auto yo = shared_from_this();
    const QJsonArray args{id, valor};
    _verificar(co_await _call(kPedido, QStringLiteral("fijar_cajero_admin_app"), args));
}

QCoro::Task<> Odoo::fijarCajeroContable(int id, bool valor)
{
    auto yo = shared_from_this();
    const QJsonArray args{id, valor};
    _verificar(co_await _call(kPedido, QStringLiteral("fijar_cajero_contable_app"), args));
}

QCoro::Task<> Odoo::archivarCajero(int id)
{
    auto yo = shared_from_this();
    const QJsonArray args{id};
    _verificar(co_await _call(kPedido, QStringLiteral("archivar_cajero_app"), args));
}

// A missing cashier is sent as null. A reply that is not an object reaches EstadoCaja::desde as an
// empty object.
QCoro::Task<EstadoCaja> Odoo::estadoCaja(std::optional<int> cajeroId)
{
    auto yo = shared_from_this();
    const QJsonArray args{oNulo(cajeroId)};
    const QJsonValue r =
        co_await _call(kPedido, QStringLiteral("estado_caja_app"), args, {}, kTiempoEstadoCaja);
    co_return EstadoCaja::desde(r.toObject());
}

// std::nullopt means the server accepted the opening, and a string is its rejection text. Errors
// thrown by _call itself still propagate.
QCoro::Task<std::optional<QString>> Odoo::abrirCaja(std::optional<double> monto, std::optional<int> cajeroId)
{
    auto yo = shared_from_this();
    const QJsonArray args{oNulo(monto), oNulo(cajeroId)};
    const QJsonValue r =
        co_await _call(kPedido, QStringLiteral("abrir_caja_app"), args, {}, kTiempoAbrirCaja);
    co_return rechazoDe(r);
}

QCoro::Task<std::optional<QString>> Odoo::cerrarCaja(std::optional<double> contado,
                                                     std::optional<int> cajeroId)
{
    auto yo = shared_from_this();
    const QJsonArray args{oNulo(contado), oNulo(cajeroId)};
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("cerrar_caja_app"), args);
    co_return rechazoDe(r);
}

// Any error yields an empty list. A non-array reply also ends empty, because toArray returns an
// empty array, and non-object entries are skipped.
QCoro::Task<QList<CajaCajero>> Odoo::cajasEstado()
{
    auto yo = shared_from_this();
    QList<CajaCajero> cajas;
    try {
        const QJsonValue r = co_await _call(kPedido, QStringLiteral("cajas_estado_app"), QJsonArray{});
        const QJsonArray lista = r.toArray();
        for (const QJsonValue& v : lista)
            if (v.isObject()) cajas.append(CajaCajero::desde(v.toObject()));
    } catch (...) {
        co_return {};
    }
    co_return cajas;
}

// Call errors propagate. A non-object reply is handed to Arqueo::desde as an empty object.
QCoro::Task<Arqueo> Odoo::arqueoDia()
{
    auto yo = shared_from_this();
    const QJsonValue r = co_await _call(kPedido, QStringLiteral("arqueo_dia"), QJsonArray{});
    co_return Arqueo::desde(r.toObject());
}
