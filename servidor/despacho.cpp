/*
 * Routes an Odoo-style call_kw request either to a method the model registers itself or to generic
 * handlers for read, search_read, search, search_count, create, write, unlink and fields_get.
 * despachar checks that the model is known, wraps args and kwargs in a Llamada, and runs the whole
 * call inside env.base().enTransaccion. The small readers in the anonymous namespace take each
 * argument by position or by keyword through Llamada::argumento, and turn malformed values into
 * validation errors. Before deleting, every model's relation fields are walked to find records
 * that would block the deletion or be removed along with it.
 */
#include "servidor/despacho.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QSqlQuery>
#include <QSet>
#include <cmath>

namespace TarinTienda {

namespace {

// Upper bound on ids per call; a longer list is rejected before any element is parsed.
constexpr qsizetype idsMaximos = 2000;

// Returns the error rather than throwing it, so call sites read as throw argumentoInvalido(...).
ErrorOdoo argumentoInvalido(const QString& metodo, const QString& cual)
{
    return ErrorOdoo::validacion(QStringLiteral("Argumento «%1» no válido para %2.").arg(cual, metodo));
}

// A missing domain, null or false means an empty domain, which matches every record; any other
// non-array is rejected. The terms themselves are checked later by compilarDominio.
QJsonArray dominioDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("domain"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isArray()) throw argumentoInvalido(metodo, QStringLiteral("domain"));
    return v.toArray();
}

// Absent, null or false gives an empty list, which describirCampos treats as every field. Every
// element must be a string; a single non-string rejects the whole list.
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

// Used for offset and limit: a missing value, null or false returns siFalta (0 for offset, -1 for
// limit). Otherwise the value must be a whole non-negative JSON number no larger than 9e15. For
// example, 20 gives 20, while 2.5, -1 or "20" throw, so -1 can only arise as the default.
qint64 enteroDe(const Llamada& l, int i, const QString& nombre, const QString& metodo, qint64 siFalta)
{
    const QJsonValue v = l.argumento(i, nombre);
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return siFalta;
    const double d = v.toDouble(-1);
    // Más allá de 2^53 el double ya no es un entero exacto y pasarlo a qint64 sería indefinido.
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 9.0e15) throw argumentoInvalido(metodo, nombre);
    return qint64(d);
}

// An empty result means the caller gave no explicit order.
QString ordenDe(const Llamada& l, int i, const QString& metodo)
{
    const QJsonValue v = l.argumento(i, QStringLiteral("order"));
    if (v.isUndefined() || v.isNull() || (v.isBool() && !v.toBool())) return {};
    if (!v.isString()) throw argumentoInvalido(metodo, QStringLiteral("order"));
    return v.toString();
}

} // namespace

// A scalar is wrapped into a one-element list, so 7 and [7] both give {7}. Each id must be a whole
// JSON number from 1 to 9e15; 0, negatives, fractions, strings and null all throw. An empty list
// passes and yields no ids, and duplicates are kept.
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
    // Only a context object carrying active_test exactly equal to false turns the filter off. A
    // missing context, a context that is not an object, or any other active_test value keeps it
    // on.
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

// Builds n comma-separated placeholders, e.g. n = 3 gives "?,?,?", so ids are bound as parameters
// instead of being spliced into the SQL.
QString marcasSql(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// Modelo que no se puede borrar y al que llegaría el borrado de esos registros: los que los señalan
// pierden el enlace (o, con la relación obligatoria, se borran con ellos y así sucesivamente). Vacío si
// el borrado no toca ninguno.
QString protegidoAlBorrar(Entorno& env, const Modelo& m, const QList<qint64>& ids, QSet<QString>& vistos)
{
    // A model that cannot be deleted blocks at once, even when the list of ids is empty.
    if (!m.borrable()) return m.nombre();
    // vistos holds the models on the current recursion path, so a cycle of required relations
    // stops instead of recursing forever. The model is removed again on the way out, so sibling
    // branches may revisit it.
    if (ids.isEmpty() || vistos.contains(m.nombre())) return {};
    vistos.insert(m.nombre());
    QVariantList params;
    for (qint64 id : ids)
        params << id;
    // Every stored many2one and every many2many in every model that targets m is checked. Related
    // fields are skipped because their values come through another relation, not from a column of
    // their own.
    for (const Modelo* otro : env.registro().modelos())
        for (const Campo& c : otro->campos()) {
            if (c.comodelo != m.nombre() || !c.relacionado.isEmpty()) continue;
            QString sql;
            // A many2many is matched through its link table, with registro_id pointing at the
            // owner and destino_id at the target; a many2one is matched by its own column.
            if (c.tipo == TipoCampo::Muchos)
                sql = QStringLiteral("SELECT registro_id FROM \"%1\" WHERE destino_id IN (%2)")
                          .arg(c.tablaRelacion(otro->tabla()), marcasSql(ids.size()));
            else if (c.tipo == TipoCampo::Relacion && c.almacenado())
                sql = QStringLiteral("SELECT id FROM \"%1\" WHERE \"%2\" IN (%3)")
                          .arg(otro->tabla(), c.nombre, marcasSql(ids.size()));
            else
                continue;
            QList<qint64> senalan;
            // One params list serves both query shapes, because each has exactly ids.size()
            // placeholders.
            QSqlQuery q = env.base().ejecutar(sql, params);
            while (q.next())
                senalan << q.value(0).toLongLong();
            q.finish();
            if (senalan.isEmpty()) continue;
            // A single pointing record from a non-deletable model is enough to block the deletion.
            if (!otro->borrable()) return otro->nombre();
            // Only a required many2one recurses, using the ids just found as the next level to
            // delete. Optional links and many2many rows are merely cleared, so they cannot block
            // any further.
            if (c.tipo == TipoCampo::Relacion && c.requerido)
                if (const QString p = protegidoAlBorrar(env, *otro, senalan, vistos); !p.isEmpty()) return p;
        }
    vistos.remove(m.nombre());
    return {};
}

// unlink: los mismos derechos y chequeos que write, y nunca donde el registro debe quedar.
QJsonValue borrar(Llamada& l, const QString& modelo)
{
    // The protection check runs before env.borrar, so a blocked deletion changes nothing. The
    // message depends on whether p is the model itself or a dependent model.
    const QList<qint64> ids = idsDeLlamada(l, QStringLiteral("unlink"));
    const Modelo& m = *l.env.registro().buscar(modelo);
    QSet<QString> vistos;
    if (const QString p = protegidoAlBorrar(l.env, m, ids, vistos); !p.isEmpty())
        throw ErrorOdoo::validacion(
            p == modelo ? QStringLiteral("Los registros de «%1» no se borran; se archivan o se anulan.").arg(modelo)
                        : QStringLiteral("No se puede borrar: hay registros de «%1» que dependen de él.").arg(p));
    l.env.borrar(modelo, ids);
    return true;
}

// Tipo de Odoo de cada campo.
QString tipoOdoo(TipoCampo t)
{
    // Any value outside the listed cases falls through to "char" after the switch.
    switch (t) {
    case TipoCampo::Caracter: return QStringLiteral("char");
    case TipoCampo::Texto: return QStringLiteral("text");
    case TipoCampo::Entero: return QStringLiteral("integer");
    case TipoCampo::Decimal: return QStringLiteral("float");
    case TipoCampo::Logico: return QStringLiteral("boolean");
    case TipoCampo::Fecha: return QStringLiteral("date");
    case TipoCampo::FechaHora: return QStringLiteral("datetime");
    case TipoCampo::Relacion: return QStringLiteral("many2one");
    case TipoCampo::Binario: return QStringLiteral("binary");
    case TipoCampo::Seleccion: return QStringLiteral("selection");
    case TipoCampo::Muchos: return QStringLiteral("many2many");
    }
    return QStringLiteral("char");
}

// fields_get [allfields, attributes]: los campos legibles con la forma de Odoo; los ocultos nunca.
QJsonValue describirCampos(Llamada& l, const QString& modelo)
{
    // Private fields are never described, even when named explicitly. Titles are derived from the
    // field name: list_price becomes "List price" and id becomes "ID". Image fields (imagenDe set)
    // are reported as read-only, and selection options use each value as both key and label.
    const QStringList pedidos = camposDe(l, 0, QStringLiteral("fields_get"));
    const QJsonValue a = l.argumento(1, QStringLiteral("attributes"));
    QStringList atributos;
    if (a.isArray()) {
        for (const QJsonValue& x : a.toArray()) {
            if (!x.isString()) throw argumentoInvalido(QStringLiteral("fields_get"), QStringLiteral("attributes"));
            atributos << x.toString();
        }
    } else if (!(a.isUndefined() || a.isNull() || (a.isBool() && !a.toBool()))) {
        throw argumentoInvalido(QStringLiteral("fields_get"), QStringLiteral("attributes"));
    }
    const Modelo& m = *l.env.registro().buscar(modelo);
    QJsonObject r;
    for (const Campo& c : m.campos()) {
        if (c.privado || (!pedidos.isEmpty() && !pedidos.contains(c.nombre))) continue;
        QString titulo = c.nombre == QLatin1String("id") ? QStringLiteral("ID") : c.nombre;
        titulo.replace(QLatin1Char('_'), QLatin1Char(' '));
        titulo[0] = titulo.at(0).toUpper();
        QJsonObject d{{QStringLiteral("type"), tipoOdoo(c.tipo)},
                      {QStringLiteral("string"), titulo},
                      {QStringLiteral("required"), c.requerido},
                      {QStringLiteral("readonly"), c.soloLectura || !c.imagenDe.isEmpty()},
                      {QStringLiteral("store"), c.almacenado()}};
        if (!c.comodelo.isEmpty()) d.insert(QStringLiteral("relation"), c.comodelo);
        if (c.tipo == TipoCampo::Seleccion) {
            QJsonArray opciones;
            for (const QString& o : c.opciones)
                opciones.append(QJsonArray{o, o});
            d.insert(QStringLiteral("selection"), opciones);
        }
        // When attributes is given, only those keys survive; for example, ["type"] leaves each
        // description as just {type: ...}.
        if (!atributos.isEmpty())
            for (const QString& k : d.keys())
                if (!atributos.contains(k)) d.remove(k);
        r.insert(c.nombre, d);
    }
    return r;
}

// Argument positions follow Odoo's signatures: search_read(domain, fields, offset, limit, order)
// and search(domain, offset, limit, order, count). create takes either one dict and returns one
// id, or a list and returns a list of ids. Because the call runs in a single transaction, an
// element that fails undoes the ones created before it.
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
        // A truthy count turns search into a count, and offset, limit and order are then ignored.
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
    if (metodo == QLatin1String("unlink")) return borrar(l, modelo);
    if (metodo == QLatin1String("fields_get")) return describirCampos(l, modelo);
    throw ErrorOdoo{QStringLiteral("builtins.AttributeError"),
                    QStringLiteral("El modelo «%1» no tiene el método «%2».").arg(modelo, metodo)};
}

} // namespace

// An unknown model raises KeyError before any transaction starts. A model's own methods take
// priority over the generic names, so a model can replace write or read. A model that conoce
// accepts but buscar cannot find has only its own methods; any other name raises AttributeError.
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
