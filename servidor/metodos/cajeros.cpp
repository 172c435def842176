// Cajeros: empleados (hr.employee) con nombre, PIN y las marcas de administrador y contable.

#include "servidor/base_tienda.h"
#include "servidor/contrasenas.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/freno.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>

namespace TarinTienda {

namespace {

const QString modeloEmpleados = QStringLiteral("hr.employee");
const QString modeloVentas = QStringLiteral("pos.order");
constexpr int largoMaximoNombre = 60;
// PIN errados de un cajero: cinco en un cuarto de hora y ya no se compara hasta que salgan de la ventana.
constexpr int fallosPin = 5;
constexpr qint64 ventanaFallosPinMs = 15 * 60 * 1000;

// Vive en memoria, como el freno de claves: reiniciar lo borra.
Freno& frenoPin()
{
    static Freno freno(fallosPin, ventanaFallosPinMs);
    return freno;
}

QString pinGuardado(Entorno& env, qint64 id)
{
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT pin FROM hr_employee WHERE id = ?"), {id});
    return q.next() ? q.value(0).toString() : QString();
}

QJsonObject rechazo(const QString& texto)
{
    return QJsonObject{{QStringLiteral("error"), texto}};
}

QJsonObject hecho()
{
    return QJsonObject{{QStringLiteral("ok"), true}};
}

void soloAdmin(const Llamada& l)
{
    if (!l.env.admin())
        throw ErrorOdoo::acceso(QStringLiteral("Sólo un administrador puede administrar los cajeros."));
}

qint64 idDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("id"));
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15)
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera el id del cajero.").arg(metodo));
    return qint64(d);
}

// El cliente manda textos recortados; se recortan igual por si llegan de otro lado.
QString textoDe(const Llamada& l, int i, const QString& nombre, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (v.isNull() || v.isUndefined() || (v.isBool() && !v.toBool())) return {};
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «%2» como texto.").arg(metodo, nombre));
    return v.toString().trimmed();
}

bool logicoDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("valor"));
    if (!v.isBool()) throw ErrorOdoo::validacion(QStringLiteral("%1 espera true o false.").arg(metodo));
    return v.toBool();
}

FichaCajero fichaDe(const QSqlQuery& q)
{
    FichaCajero f;
    f.id = q.value(0).toLongLong();
    f.nombre = q.value(1).toString();
    f.activo = q.value(2).toInt() != 0;
    f.admin = q.value(3).toInt() != 0;
    f.contable = q.value(4).toInt() != 0;
    return f;
}

const QString selectFicha =
    QStringLiteral("SELECT id, name, active, tarin_es_admin, tarin_es_contable FROM hr_employee ");

// Dos cajeros activos con el mismo nombre no se distinguen en la lista de la caja.
QString problemaDeNombre(Entorno& env, const QString& nombre, qint64 salvo = 0)
{
    if (nombre.isEmpty()) return QStringLiteral("Escribe el nombre del cajero.");
    if (nombre.size() > largoMaximoNombre)
        return QStringLiteral("El nombre no puede pasar de %1 caracteres.").arg(largoMaximoNombre);
    const QString plegado = plegar(nombre);
    for (const FichaCajero& c : cajerosActivos(env))
        if (c.id != salvo && plegar(c.nombre) == plegado)
            return QStringLiteral("Ya hay un cajero llamado %1.").arg(c.nombre);
    return {};
}

// "pin" no sale en las lecturas generales: se guarda aparte de los campos legibles y sólo lo
// escribe este gancho, que lo valida.
void prepararEmpleado(Entorno&, QJsonObject& valores, ColumnasInternas& internas, const QList<qint64>&)
{
    if (!valores.contains(QStringLiteral("pin"))) return;
    const QJsonValue v = valores.take(QStringLiteral("pin"));
    QString pin;
    if (v.isString())
        pin = v.toString().trimmed();
    else if (!(v.isNull() || (v.isBool() && !v.toBool())))
        throw ErrorOdoo::validacion(QStringLiteral("El PIN debe ser texto."));
    const QString problema = problemaDePin(pin);
    if (!problema.isEmpty()) throw ErrorOdoo::validacion(problema);
    internas.insert(QStringLiteral("pin"), pin.isEmpty() ? QVariant() : QVariant(pin));
}

// hr.employee.verificar_pin_app [id, pin]: la caja pregunta si el PIN tecleado es el del cajero, sin
// que el PIN salga nunca del servidor. Un cajero sin PIN entra con cualquiera; uno archivado o que no
// existe, con ninguno.
QJsonValue verificarPinApp(Llamada& l)
{
    const QString metodo = QStringLiteral("verificar_pin_app");
    const qint64 id = idDe(l, 0, metodo);
    const QJsonValue v = l.argumento(1, QStringLiteral("pin"));
    if (!v.isString()) throw ErrorOdoo::validacion(QStringLiteral("%1 espera el PIN como texto.").arg(metodo));
    const auto cajero = buscarCajero(l.env, id);
    if (!cajero || !cajero->activo) return false;
    const QString guardado = pinGuardado(l.env, id);
    if (guardado.isEmpty()) return true;
    // Frenado, ni el bueno entra: cuatro cifras se adivinan en diez mil intentos.
    const QString clave = l.env.base().nombre() + QLatin1Char('\n') + QString::number(id);
    if (frenoPin().frenado(clave)) return false;
    if (textosIguales(v.toString(), guardado)) {
        frenoPin().olvidar(clave);
        return true;
    }
    frenoPin().anotar(clave);
    return false;
}

QJsonObject cajeroJson(const FichaCajero& c)
{
    return QJsonObject{{QStringLiteral("id"), c.id},
                       {QStringLiteral("nombre"), c.nombre},
                       {QStringLiteral("es_admin"), c.admin},
                       {QStringLiteral("es_contable"), c.contable}};
}

// Lista para elegir cajero: sin PIN.
QJsonValue cajerosLogin(Llamada& l)
{
    QJsonArray r;
    for (const FichaCajero& c : cajerosActivos(l.env))
        r.append(cajeroJson(c));
    return r;
}

// Lista de administración: dice si cada cajero tiene PIN, nunca cuál; "pin" va vacío para la pantalla
// que lo esperaba (al editar, un PIN vacío conserva el que había).
QJsonValue cajerosAdmin(Llamada& l)
{
    soloAdmin(l);
    QJsonArray r;
    for (const FichaCajero& c : cajerosActivos(l.env)) {
        QJsonObject o = cajeroJson(c);
        o.insert(QStringLiteral("pin"), QString());
        o.insert(QStringLiteral("tiene_pin"), !pinGuardado(l.env, c.id).isEmpty());
        r.append(o);
    }
    return r;
}

QJsonValue crearCajeroApp(Llamada& l)
{
    soloAdmin(l);
    const QString metodo = QStringLiteral("crear_cajero_app");
    const QString nombre = textoDe(l, 0, QStringLiteral("nombre"), metodo);
    const QString pin = textoDe(l, 1, QStringLiteral("pin"), metodo);
    if (const QString p = problemaDeNombre(l.env, nombre); !p.isEmpty()) return rechazo(p);
    if (const QString p = problemaDePin(pin); !p.isEmpty()) return rechazo(p);
    return crearCajero(l.env, nombre, pin);
}

QJsonValue editarCajeroApp(Llamada& l)
{
    soloAdmin(l);
    const QString metodo = QStringLiteral("editar_cajero_app");
    const qint64 id = idDe(l, 0, metodo);
    const QString nombre = textoDe(l, 1, QStringLiteral("nombre"), metodo);
    const QString pin = textoDe(l, 2, QStringLiteral("pin"), metodo);
    // La pantalla ya no conoce el PIN actual: vacío lo conserva, y quitarlo se pide aparte.
    const QJsonValue quitar = l.argumento(3, QStringLiteral("quitar_pin"));
    if (!(quitar.isUndefined() || quitar.isNull() || quitar.isBool()))
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera «quitar_pin» como true o false.").arg(metodo));
    if (!buscarCajero(l.env, id)) return rechazo(QStringLiteral("Ese cajero no existe."));
    if (const QString p = problemaDeNombre(l.env, nombre, id); !p.isEmpty()) return rechazo(p);
    if (const QString p = problemaDePin(pin); !p.isEmpty()) return rechazo(p);
    if (quitar.toBool() && !pin.isEmpty()) return rechazo(QStringLiteral("Para quitar el PIN, déjalo vacío."));
    QJsonObject valores{{QStringLiteral("name"), nombre}};
    if (!pin.isEmpty() || quitar.toBool()) valores.insert(QStringLiteral("pin"), pin);
    l.env.escribir(modeloEmpleados, {id}, valores);
    return hecho();
}

QJsonValue fijarMarca(Llamada& l, const QString& metodo, const QString& campo)
{
    soloAdmin(l);
    const qint64 id = idDe(l, 0, metodo);
    const bool valor = logicoDe(l, 1, metodo);
    if (!buscarCajero(l.env, id)) return rechazo(QStringLiteral("Ese cajero no existe."));
    l.env.escribir(modeloEmpleados, {id}, QJsonObject{{campo, valor}});
    return hecho();
}

// Archivar no borra: sus ventas y su caja siguen, y si quedó abierta se puede cerrar desde la auditoría.
QJsonValue archivarCajeroApp(Llamada& l)
{
    soloAdmin(l);
    const qint64 id = idDe(l, 0, QStringLiteral("archivar_cajero_app"));
    if (!buscarCajero(l.env, id)) return rechazo(QStringLiteral("Ese cajero no existe."));
    l.env.escribir(modeloEmpleados, {id}, QJsonObject{{QStringLiteral("active"), false}});
    return hecho();
}

} // namespace

QString problemaDePin(const QString& pin)
{
    if (pin.isEmpty()) return {};
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QStringLiteral("El PIN sólo lleva números.");
    // La primera pantalla de la caja acepta 3 cifras; el teclado de PIN no deja pasar de 8.
    if (pin.size() < 3) return QStringLiteral("El PIN debe tener al menos 3 dígitos.");
    if (pin.size() > 8) return QStringLiteral("El PIN no puede pasar de 8 dígitos.");
    return {};
}

std::optional<FichaCajero> buscarCajero(Entorno& env, qint64 id)
{
    QSqlQuery q = env.base().ejecutar(selectFicha + QStringLiteral("WHERE id = ?"), {id});
    if (!q.next()) return std::nullopt;
    return fichaDe(q);
}

QList<FichaCajero> cajerosActivos(Entorno& env)
{
    QList<FichaCajero> r;
    for (qint64 id : env.buscar(modeloEmpleados, {}))
        if (const auto c = buscarCajero(env, id)) r << *c;
    return r;
}

qint64 crearCajero(Entorno& env, const QString& nombre, const QString& pin, bool admin, bool contable)
{
    return env.crear(modeloEmpleados, QJsonObject{{QStringLiteral("name"), nombre},
                                                  {QStringLiteral("pin"), pin},
                                                  {QStringLiteral("tarin_es_admin"), admin},
                                                  {QStringLiteral("tarin_es_contable"), contable}});
}

void registrarCajeros(Registro& r)
{
    Modelo& m = r.modelo(modeloEmpleados)
                    .escrituraSoloAdmin()
                    .ordenPorDefecto(QStringLiteral("name, id"))
                    .alGuardar(prepararEmpleado);
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    // Oculto como clave_hash: ningún método lo devuelve; la caja pregunta con verificar_pin_app. Se
    // guarda legible porque tres a ocho cifras no las protege ninguna huella; lo protege el freno.
    m.campo(QStringLiteral("pin"), TipoCampo::Caracter).oculto();
    m.campo(QStringLiteral("tarin_es_admin"), TipoCampo::Logico);
    m.campo(QStringLiteral("tarin_es_contable"), TipoCampo::Logico);
    m.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    r.metodo(modeloEmpleados, QStringLiteral("verificar_pin_app"), verificarPinApp);
    r.metodo(modeloVentas, QStringLiteral("cajeros_login_app"), cajerosLogin);
    r.metodo(modeloVentas, QStringLiteral("cajeros_admin_app"), cajerosAdmin);
    r.metodo(modeloVentas, QStringLiteral("crear_cajero_app"), crearCajeroApp);
    r.metodo(modeloVentas, QStringLiteral("editar_cajero_app"), editarCajeroApp);
    r.metodo(modeloVentas, QStringLiteral("fijar_cajero_admin_app"), [](Llamada& l) {
        return fijarMarca(l, QStringLiteral("fijar_cajero_admin_app"), QStringLiteral("tarin_es_admin"));
    });
    r.metodo(modeloVentas, QStringLiteral("fijar_cajero_contable_app"), [](Llamada& l) {
        return fijarMarca(l, QStringLiteral("fijar_cajero_contable_app"),
                          QStringLiteral("tarin_es_contable"));
    });
    r.metodo(modeloVentas, QStringLiteral("archivar_cajero_app"), archivarCajeroApp);
}

} // namespace TarinTienda
