#include "servidor/despacho.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <cmath>

namespace TarinTienda {

namespace {

constexpr qsizetype idsMaximos = 2000;

ErrorOdoo argumentoInvalido(const QString& metodo, const QString& cual)
{
    return ErrorOdoo::validacion(QStringLiteral("Argumento «%1» no válido para %2.").arg(cual, metodo));
}

QJsonArray dominioDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("domain"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isArray()) throw argumentoInvalido(metodo, QStringLiteral("domain"));
    return v.toArray();
}

QStringList camposDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("fields"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isArray()) throw argumentoInvalido(metodo, QStringLiteral("fields"));
    QStringList r;
    for (const QJsonValue& c : v.toArray()) {
        if (!c.isString()) throw argumentoInvalido(metodo, QStringLiteral("fields"));
        r << c.toString();
    }
    return r;
}

qint64 enteroDe(const Llamada& l, int i, const QString& nombre, const QString& metodo, qint64 siFalta)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return siFalta;
    const double d = v.toDouble(-1);
    // Más allá de 2^53 el double ya no es un entero exacto y pasarlo a qint64 sería indefinido.
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 9.0e15) throw argumentoInvalido(metodo, nombre);
    return qint64(d);
}

QString ordenDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("order"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isString()) throw argumentoInvalido(metodo, QStringLiteral("order"));
    return v.toString();
}

} // namespace

QList<qint64> idsDeLlamada(const Llamada& l, const QString& metodo)
{
    const QJsonValue v = l.argumento(0, QStringLiteral("ids"));
    const QJsonArray lista = v.isArray() ? v.toArray() : QJsonArray{v};
    // Como las listas de un dominio: más ids de una vez no los pide ninguna pantalla.
    if (lista.size() > idsMaximos) throw argumentoInvalido(metodo, QStringLiteral("ids"));
    QList<qint64> r;
    for (const QJsonValue& x : lista) {
        const double d = x.toDouble(-1);
        if (!x.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15)
            throw argumentoInvalido(metodo, QStringLiteral("ids"));
        r << qint64(d);
    }
    return r;
}

namespace {

// context.active_test = false muestra también los archivados, como en Odoo.
bool soloActivos(const Llamada& l)
{
    const QJsonValue ctx = l.kwargs.value(QStringLiteral("context"));
    return !(ctx.isObject() && ctx.toObject().value(QStringLiteral("active_test")) == QJsonValue(false));
}

QJsonArray comoLista(const QList<qint64>& ids)
{
    QJsonArray r;
    for (qint64 id : ids)
        r.append(id);
    return r;
}

QJsonValue generico(Llamada& l, const QString& modelo, const QString& metodo)
{
    Entorno& env = l.env;
    if (metodo == QLatin1String("read"))
        return env.leer(modelo, idsDeLlamada(l, metodo), camposDe(l, 1, metodo));
    if (metodo == QLatin1String("search_read")) {
        const QList<qint64> ids = env.buscar(
            modelo, dominioDe(l, 0, metodo), enteroDe(l, 2, QStringLiteral("offset"), metodo, 0),
            enteroDe(l, 3, QStringLiteral("limit"), metodo, -1), ordenDe(l, 4, metodo), soloActivos(l));
        return env.leer(modelo, ids, camposDe(l, 1, metodo));
    }
    if (metodo == QLatin1String("search")) {
        const QJsonArray dominio = dominioDe(l, 0, metodo);
        if (l.argumento(4, QStringLiteral("count")).toBool())
            return env.contar(modelo, dominio, soloActivos(l));
        return comoLista(env.buscar(modelo, dominio, enteroDe(l, 1, QStringLiteral("offset"), metodo, 0),
                                    enteroDe(l, 2, QStringLiteral("limit"), metodo, -1),
                                    ordenDe(l, 3, metodo), soloActivos(l)));
    }
    if (metodo == QLatin1String("search_count"))
        return env.contar(modelo, dominioDe(l, 0, metodo), soloActivos(l));
    if (metodo == QLatin1String("create")) {
        const QJsonValue v = l.argumento(0, QStringLiteral("vals_list"));
        if (v.isObject()) return env.crear(modelo, v.toObject());
        if (!v.isArray()) throw argumentoInvalido(metodo, QStringLiteral("vals"));
        QJsonArray ids;
        for (const QJsonValue& x : v.toArray()) {
            if (!x.isObject()) throw argumentoInvalido(metodo, QStringLiteral("vals"));
            ids.append(env.crear(modelo, x.toObject()));
        }
        return ids;
    }
    if (metodo == QLatin1String("write")) {
        const QJsonValue vals = l.argumento(1, QStringLiteral("vals"));
        if (!vals.isObject()) throw argumentoInvalido(metodo, QStringLiteral("vals"));
        env.escribir(modelo, idsDeLlamada(l, metodo), vals.toObject());
        return true;
    }
    throw ErrorOdoo{QStringLiteral("builtins.AttributeError"),
                    QStringLiteral("El modelo «%1» no tiene el método «%2».").arg(modelo, metodo)};
}

} // namespace

QJsonValue despachar(Entorno& env, Sesiones& sesiones, const QString& sesion, const QString& modelo,
                     const QString& metodo, const QJsonArray& args, const QJsonObject& kwargs)
{
    const Registro& registro = env.registro();
    if (!registro.conoce(modelo))
        throw ErrorOdoo{QStringLiteral("builtins.KeyError"),
                        QStringLiteral("El modelo «%1» no existe.").arg(modelo)};
    Llamada llamada{env, args, kwargs, sesiones, sesion};
    return env.base().enTransaccion([&]() -> QJsonValue {
        if (const Metodo* propio = registro.buscarMetodo(modelo, metodo)) return (*propio)(llamada);
        if (!registro.buscar(modelo))
            throw ErrorOdoo{QStringLiteral("builtins.AttributeError"),
                            QStringLiteral("El modelo «%1» no tiene el método «%2».").arg(modelo, metodo)};
        return generico(llamada, modelo, metodo);
    });
}

} // namespace TarinTienda
