/*
 * Translates Odoo-style domains and order strings into SQLite SQL fragments with bound parameters.
 * compilarDominio walks the prefix-notation domain from its end, pushing each term compiled by
 * Compilador and folding !, & and | over a stack; any operands left over are ANDed together, and
 * an active = true filter may be appended. Compilador maps each operator to SQL by field type,
 * starting a nested Compilador for related fields, many2many fields and name searches on
 * relations. compilarOrden checks each order item and, unless id is already listed, appends it as
 * the final key. Caps on term count, list size and total parameters keep the generated SQL
 * bounded.
 */
#include "servidor/dominio.h"

#include "servidor/base_tienda.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QRegularExpression>

namespace TarinTienda {

namespace {

ErrorOdoo dominioInvalido(const QString& detalle)
{
    return ErrorOdoo::validacion(QStringLiteral("Dominio no válido: %1").arg(detalle));
}

// Topes de un dominio: ninguna pantalla manda tanto, y más que eso ata el único hilo del servidor o
// anida el SQL más de lo que SQLite analiza («|» sobre «|» sobre «|»…).
constexpr qsizetype elementosMaximos = 100;
// Cap on the values in one term's list; parametrosMaximos caps the whole compiled filter, nested
// subqueries and the active filter included.
constexpr qsizetype valoresMaximos = 1000;
constexpr qsizetype parametrosMaximos = 2000;

// Qualified with the table name, so a subquery on another table cannot capture the column.
QString columna(const Modelo& m, const Campo& c)
{
    return QStringLiteral("\"%1\".\"%2\"").arg(m.tabla(), c.nombre);
}

// JSON null and false both stand for Odoo's false, meaning unset.
bool esFalso(const QJsonValue& v)
{
    return v.isNull() || (v.isBool() && !v.toBool());
}

// Compiles single terms against one model; each related model gets its own Compilador, so every
// column is qualified by the correct table.
class Compilador
{
public:
    Compilador(const Registro& r, const Modelo& m) : _registro(r), _modelo(m) {}

    // The operator is lowercased, so "ILIKE" is accepted. Related fields receive the original
    // spelling, since their nested termino lowercases it again. Related and many2many fields are
    // routed away before the plain-column operators are tried.
    FiltroSql termino(const QJsonArray& t)
    {
        if (t.size() != 3 || !t.at(0).isString() || !t.at(1).isString())
            throw dominioInvalido(QStringLiteral("cada término es [campo, operador, valor]"));
        const QString nombre = t.at(0).toString();
        const QString op = t.at(1).toString().toLower();
        const QJsonValue valor = t.at(2);
        // The list length is checked before the field is even looked up.
        if (valor.isArray() && valor.toArray().size() > valoresMaximos)
            throw dominioInvalido(QStringLiteral("una lista lleva hasta %1 valores").arg(valoresMaximos));
        const Campo* c = _modelo.buscar(nombre);
        if (!c || c->privado)
            throw ErrorOdoo::validacion(
                QStringLiteral("Campo desconocido «%1» en «%2».").arg(nombre, _modelo.nombre()));
        if (c->tipo == TipoCampo::Binario)
            throw dominioInvalido(QStringLiteral("no se filtra por el campo binario «%1»").arg(nombre));
        if (!c->relacionado.isEmpty()) return aTraves(*c, t.at(1).toString(), valor);
        if (c->tipo == TipoCampo::Muchos) return muchos(*c, op, valor);

        const QString col = columna(_modelo, *c);
        // != negates the whole equality expression; for example, ("name","!=",false) becomes NOT
        // ((col IS NULL OR col = '')), which keeps only non-empty text.
        if (op == QLatin1String("=") || op == QLatin1String("!=")) {
            FiltroSql f = igualdad(*c, col, valor);
            if (op == QLatin1String("!=")) f.sql = QStringLiteral("NOT (%1)").arg(f.sql);
            return f;
        }
        if (op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=") ||
            op == QLatin1String(">=")) {
            // Values go through convertir, so one that converts to null is rejected as well.
            if (esFalso(valor)) throw dominioInvalido(QStringLiteral("«%1» no compara con false").arg(op));
            return {QStringLiteral("%1 %2 ?").arg(col, op), {convertir(*c, valor)}};
        }
        if (op == QLatin1String("like") || op == QLatin1String("ilike") || op == QLatin1String("not like") ||
            op == QLatin1String("not ilike"))
            return contiene(*c, col, op, valor);
        if (op == QLatin1String("in") || op == QLatin1String("not in")) {
            FiltroSql f = pertenece(*c, col, valor);
            if (op == QLatin1String("not in")) f.sql = QStringLiteral("NOT (%1)").arg(f.sql);
            return f;
        }
        // The column's value must be one of the ids in the subtree built by descendientes.
        if (op == QLatin1String("child_of")) {
            const FiltroSql rama = descendientes(*c, valor);
            return {QStringLiteral("%1 IN (%2)").arg(col, rama.sql), rama.parametros};
        }
        throw dominioInvalido(QStringLiteral("operador «%1» desconocido").arg(t.at(1).toString()));
    }

private:
    // Un campo relacionado se filtra en el modelo de su relación: "rel IN (SELECT id … WHERE término)".
    FiltroSql aTraves(const Campo& c, const QString& op, const QJsonValue& valor)
    {
        // Example: for a related field whose relation is partner_id, the term becomes partner_id
        // IN (SELECT id FROM the partner table WHERE the term on the destination field). Records
        // whose relation is null are never in that set, so they never match, even under a negative
        // operator.
        const Campo* rel = _modelo.buscar(c.relacionDelRelacionado());
        const Modelo* destino = _registro.buscar(rel->comodelo);
        Compilador dentro(_registro, *destino);
        const FiltroSql f = dentro.termino(QJsonArray{c.destinoDelRelacionado(), op, valor});
        return {QStringLiteral("%1 IN (SELECT id FROM \"%2\" WHERE %3)")
                    .arg(columna(_modelo, *rel), destino->tabla(), f.sql),
                f.parametros};
    }

    // many2many: el registro cumple si alguno de sus destinos cumple; "= false", si no tiene ninguno.
    FiltroSql muchos(const Campo& c, const QString& op, const QJsonValue& valor)
    {
        // = and in match records linked to any listed id, and a false in the list adds records
        // with no link at all. != and not in are the negation of the same expression, so
        // ("tags","!=",false) keeps records with at least one link. A list of only nothing
        // compiles to 0, which matches nothing, or everything once negated.
        const Modelo* destino = _registro.buscar(c.comodelo);
        const QString rel = c.tablaRelacion(_modelo.tabla());
        const QString id = QStringLiteral("\"%1\".\"id\"").arg(_modelo.tabla());
        const auto conDestinos = [&](const FiltroSql& destinos) -> FiltroSql {
            return {QStringLiteral("%1 IN (SELECT registro_id FROM \"%2\" WHERE destino_id IN (%3))")
                        .arg(id, rel, destinos.sql),
                    destinos.parametros};
        };
        const auto negar = [](FiltroSql f) {
            f.sql = QStringLiteral("NOT (%1)").arg(f.sql);
            return f;
        };
        if (op == QLatin1String("=") || op == QLatin1String("in") || op == QLatin1String("!=") ||
            op == QLatin1String("not in")) {
            const QJsonArray lista = valor.isArray() ? valor.toArray() : QJsonArray{valor};
            const Campo* idDestino = destino->buscar(QStringLiteral("id"));
            QStringList marcas;
            QVariantList params;
            bool ninguno = false;
            for (const QJsonValue& v : lista) {
                if (esFalso(v)) {
                    ninguno = true;
                    continue;
                }
                params << convertir(*idDestino, v);
                marcas << QStringLiteral("?");
            }
            QStringList partes;
            QVariantList todos;
            if (!marcas.isEmpty()) {
                const FiltroSql f = conDestinos({marcas.join(QLatin1Char(',')), params});
                partes << f.sql;
                todos += f.parametros;
            }
            if (ninguno) partes << QStringLiteral("%1 NOT IN (SELECT registro_id FROM \"%2\")").arg(id, rel);
            FiltroSql f{partes.isEmpty() ? QStringLiteral("0")
                                         : QStringLiteral("(%1)").arg(partes.join(QStringLiteral(" OR "))),
                        todos};
            return op.startsWith(QLatin1Char('=')) || op == QLatin1String("in") ? f : negar(f);
        }
        if (op == QLatin1String("like") || op == QLatin1String("ilike") || op == QLatin1String("not like") ||
            op == QLatin1String("not ilike")) {
            // like on a many2many searches the destination's display-name field. The not form is
            // compiled positively inside and negated outside, so a record passes "not ilike" only
            // when none of its destinations match.
            const bool negado = op.startsWith(QLatin1String("not"));
            Compilador dentro(_registro, *destino);
            const FiltroSql porNombre =
                dentro.termino(QJsonArray{destino->campoNombre(), negado ? op.mid(4) : op, valor});
            const FiltroSql f = conDestinos(
                {QStringLiteral("SELECT id FROM \"%1\" WHERE %2").arg(destino->tabla(), porNombre.sql),
                 porNombre.parametros});
            return negado ? negar(f) : f;
        }
        if (op == QLatin1String("child_of")) return conDestinos(descendientes(c, valor));
        throw dominioInvalido(QStringLiteral("«%1» no aplica al campo many2many «%2»").arg(op, c.nombre));
    }

    // A null conversion means the value is empty or unusable for this column, so it is rejected
    // rather than compared.
    QVariant convertir(const Campo& c, const QJsonValue& v)
    {
        const QVariant r = c.aColumna(v, _modelo.nombre());
        if (r.isNull()) throw dominioInvalido(QStringLiteral("valor vacío para «%1»").arg(c.nombre));
        return r;
    }

    // "= false" también encuentra lo no puesto: un texto vacío y un lógico nulo cuentan como false.
    FiltroSql igualdad(const Campo& c, const QString& col, const QJsonValue& valor)
    {
        // For a logical field, any value converting to 0 matches both NULL and 0; for example,
        // ("active","=",false) finds unset rows too, and anything else compiles to = 1. The IS NOT
        // NULL guard makes NOT(...) true on NULL columns, so ("qty","!=",5) also keeps rows where
        // qty is unset.
        if (c.tipo == TipoCampo::Logico) {
            const QVariant v = c.aColumna(valor, _modelo.nombre());
            if (v.toInt() == 0) return {QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(col), {}};
            return {QStringLiteral("%1 = 1").arg(col), {}};
        }
        if (esFalso(valor)) {
            if (c.esTextual()) return {QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col), {}};
            return {QStringLiteral("%1 IS NULL").arg(col), {}};
        }
        return {QStringLiteral("(%1 IS NOT NULL AND %1 = ?)").arg(col), {convertir(c, valor)}};
    }

    // A number is accepted and turned into text first, e.g. 12 becomes "12".
    FiltroSql contiene(const Campo& c, const QString& col, const QString& op, const QJsonValue& valor)
    {
        if (!valor.isString() && !valor.isDouble())
            throw dominioInvalido(QStringLiteral("«%1» espera un texto").arg(op));
        const bool sinMayusculas = op.endsWith(QLatin1String("ilike"));
        const bool negado = op.startsWith(QLatin1String("not"));
        QString texto = valor.isString() ? valor.toString() : QString::number(valor.toDouble());
        QString sujeto;
        if (c.tipo == TipoCampo::Relacion) {
            // Como Odoo: en una relación se busca por el nombre visible del registro destino.
            const Modelo* destino = _registro.buscar(c.comodelo);
            // The negated form runs positively on the destination, and the outer clause then also
            // keeps rows whose relation is null.
            if (!destino || !destino->buscar(destino->campoNombre()))
                throw dominioInvalido(QStringLiteral("«%1» no tiene nombre por el que buscar").arg(c.nombre));
            Compilador dentro(_registro, *destino);
            const FiltroSql f =
                dentro.termino(QJsonArray{destino->campoNombre(), negado ? op.mid(4) : op, texto});
            const QString sub =
                QStringLiteral("%1 IN (SELECT id FROM \"%2\" WHERE %3)").arg(col, destino->tabla(), f.sql);
            if (negado) return {QStringLiteral("(%1 IS NULL OR NOT %2)").arg(col, sub), f.parametros};
            return {sub, f.parametros};
        }
        // Only text, date and datetime columns accept these operators.
        if (!c.esTextual() && c.tipo != TipoCampo::Fecha && c.tipo != TipoCampo::FechaHora)
            throw dominioInvalido(QStringLiteral("«%1» no aplica al campo «%2»").arg(op, c.nombre));
        // Subcadena literal: instr no da significado especial a "%" ni a "_".
        if (sinMayusculas) {
            // ilike folds both sides in the same way: the column through the SQL function
            // tarin_plegar and the search text through plegar.
            sujeto = QStringLiteral("tarin_plegar(%1)").arg(col);
            texto = plegar(texto);
        } else {
            sujeto = col;
        }
        // instr on a NULL column yields NULL, so the explicit IS NULL keeps unset rows for "not
        // like".
        if (negado) return {QStringLiteral("(%1 IS NULL OR instr(%2, ?) = 0)").arg(col, sujeto), {texto}};
        return {QStringLiteral("instr(%1, ?) > 0").arg(sujeto), {texto}};
    }

    // false in the list stands for an unset value, except on logical fields, where it is converted
    // like any other value. An empty list compiles to 0, so in [] matches nothing and not in []
    // matches everything.
    FiltroSql pertenece(const Campo& c, const QString& col, const QJsonValue& valor)
    {
        const QJsonArray lista = valor.isArray() ? valor.toArray() : QJsonArray{valor};
        QStringList marcas;
        QVariantList params;
        bool conFalso = false;
        for (const QJsonValue& v : lista) {
            if (esFalso(v) && c.tipo != TipoCampo::Logico) {
                conFalso = true;
                continue;
            }
            params << c.aColumna(v, _modelo.nombre());
            marcas << QStringLiteral("?");
        }
        QStringList partes;
        if (!marcas.isEmpty())
            partes
                << QStringLiteral("(%1 IS NOT NULL AND %1 IN (%2))").arg(col, marcas.join(QLatin1Char(',')));
        if (conFalso)
            partes << (c.esTextual() ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col)
                                     : QStringLiteral("%1 IS NULL").arg(col));
        if (partes.isEmpty()) return {QStringLiteral("0"), {}};
        return {QStringLiteral("(%1)").arg(partes.join(QStringLiteral(" OR "))), params};
    }

    // Subconsulta con los ids de los registros dados y de todos sus descendientes.
    FiltroSql descendientes(const Campo& c, const QJsonValue& valor)
    {
        // The tree is the model itself for id, or the target model for a relation or many2many
        // field; anything else, or a model that is not a tree, is rejected.
        const Modelo* arbol = nullptr;
        if (c.nombre == QLatin1String("id"))
            arbol = &_modelo;
        else if (c.tipo == TipoCampo::Relacion || c.tipo == TipoCampo::Muchos)
            arbol = _registro.buscar(c.comodelo);
        if (!arbol || !arbol->esArbol())
            throw dominioInvalido(
                QStringLiteral("child_of necesita un árbol (parent_id) en «%1»").arg(c.nombre));
        const QJsonArray lista = valor.isArray() ? valor.toArray() : QJsonArray{valor};
        const Campo* id = arbol->buscar(QStringLiteral("id"));
        QStringList marcas;
        QVariantList params;
        for (const QJsonValue& v : lista) {
            params << convertir(*id, v);
            marcas << QStringLiteral("?");
        }
        // With no ids, the subquery returns no rows, so nothing matches.
        if (marcas.isEmpty()) return {QStringLiteral("SELECT NULL WHERE 0"), {}};
        // The recursive CTE collects the given ids, then their children by parent_id, and so on
        // down the tree. Because it uses UNION, repeated rows are dropped, so a cycle in parent_id
        // still ends.
        return {QStringLiteral("WITH RECURSIVE rama(id) AS (SELECT id FROM \"%1\" WHERE id IN (%2) "
                               "UNION SELECT h.id FROM \"%1\" h JOIN rama ON h.parent_id = rama.id) "
                               "SELECT id FROM rama")
                    .arg(arbol->tabla(), marcas.join(QLatin1Char(','))),
                params};
    }

    const Registro& _registro;
    const Modelo& _modelo;
};

// Domains are flat lists, so this sees every term, including those under !, & or |; naming active
// anywhere switches off the automatic active filter.
bool nombraCampo(const QJsonArray& dominio, const QString& campo)
{
    for (const QJsonValue& v : dominio)
        if (v.isArray() && v.toArray().at(0).toString() == campo) return true;
    return false;
}

} // namespace

// Worked example: for ["|", A, B, C], C, then B, then A are pushed; "|" pops A and B and pushes (A
// OR B). The result is "1 AND (A OR B) AND C". An empty domain stays "1", which matches every row.
FiltroSql compilarDominio(const Registro& registro, const Modelo& modelo, const QJsonArray& dominio,
                          bool soloActivos)
{
    if (dominio.size() > elementosMaximos)
        throw dominioInvalido(QStringLiteral("hasta %1 términos y operadores").arg(elementosMaximos));
    Compilador compilador(registro, modelo);
    // Se recorre de atrás hacia adelante: cada operador prefijo toma los operandos ya compilados.
    QList<FiltroSql> pila;
    for (qsizetype i = dominio.size() - 1; i >= 0; --i) {
        const QJsonValue v = dominio.at(i);
        if (v.isString()) {
            const QString op = v.toString();
            if (op == QLatin1String("!")) {
                if (pila.isEmpty()) throw dominioInvalido(QStringLiteral("«!» sin operando"));
                FiltroSql a = pila.takeLast();
                pila.append({QStringLiteral("(NOT %1)").arg(a.sql), a.parametros});
            } else if (op == QLatin1String("&") || op == QLatin1String("|")) {
                if (pila.size() < 2)
                    throw dominioInvalido(QStringLiteral("«%1» necesita dos operandos").arg(op));
                FiltroSql a = pila.takeLast();
                FiltroSql b = pila.takeLast();
                const QString une =
                    op == QLatin1String("&") ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
                // Parameters are concatenated in the same order as their SQL text, because the
                // placeholders are positional.
                pila.append({QStringLiteral("(%1%2%3)").arg(a.sql, une, b.sql), a.parametros + b.parametros});
            } else {
                throw dominioInvalido(QStringLiteral("operador «%1» desconocido").arg(op));
            }
        } else if (v.isArray()) {
            pila.append(compilador.termino(v.toArray()));
        } else {
            throw dominioInvalido(QStringLiteral("elemento que no es término ni operador"));
        }
    }
    // Lo que queda sin operador se une con "y", en el orden escrito.
    FiltroSql r{QStringLiteral("1"), {}};
    for (qsizetype i = pila.size() - 1; i >= 0; --i) {
        r.sql += QStringLiteral(" AND ") + pila.at(i).sql;
        r.parametros += pila.at(i).parametros;
    }
    // Added only when the model has an active field and the domain never names it.
    if (soloActivos && modelo.buscar(QStringLiteral("active")) &&
        !nombraCampo(dominio, QStringLiteral("active"))) {
        // Por el compilador: "active" puede ser un campo delegado.
        const FiltroSql activos =
            compilador.termino(QJsonArray{QStringLiteral("active"), QStringLiteral("="), true});
        r.sql += QStringLiteral(" AND ") + activos.sql;
        r.parametros += activos.parametros;
    }
    // The cap is checked after compilation, so it also counts parameters from subqueries and from
    // the active filter.
    if (r.parametros.size() > parametrosMaximos)
        throw dominioInvalido(QStringLiteral("hasta %1 valores en total").arg(parametrosMaximos));
    return r;
}

namespace {

// Expresión de orden de un campo; uno relacionado se lee con una subconsulta sobre su relación.
QString expresionOrden(const Registro& registro, const Modelo& modelo, const Campo& c, const QString& alias,
                       int profundidad)
{
    // A related field becomes a correlated subquery on its relation. Aliases o1, o2 and so on
    // follow the nesting depth, so nested subqueries do not clash. Text columns are sorted through
    // tarin_orden.
    if (!c.relacionado.isEmpty()) {
        const Campo* rel = modelo.buscar(c.relacionDelRelacionado());
        const Modelo* destino = registro.buscar(rel->comodelo);
        const Campo* t = destino->buscar(c.destinoDelRelacionado());
        const QString interno = QStringLiteral("o%1").arg(profundidad);
        return QStringLiteral("(SELECT %1 FROM \"%2\" AS \"%3\" WHERE \"%3\".id = \"%4\".\"%5\")")
            .arg(expresionOrden(registro, *destino, *t, interno, profundidad + 1), destino->tabla(), interno,
                 alias, rel->nombre);
    }
    const QString col = QStringLiteral("\"%1\".\"%2\"").arg(alias, c.nombre);
    return c.esTextual() ? QStringLiteral("tarin_orden(%1)").arg(col) : col;
}

} // namespace

QString compilarOrden(const Registro& registro, const Modelo& modelo, const QString& orden)
{
    // An empty or blank order falls back to the model's default order, and errors quote the string
    // exactly as given.
    const QString texto = orden.trimmed().isEmpty() ? modelo.ordenDefecto() : orden;
    static const QRegularExpression espacios(QStringLiteral("\\s+"));
    QStringList partes;
    bool conId = false;
    for (const QString& trozo : texto.split(QLatin1Char(','))) {
        const QStringList p = trozo.trimmed().split(espacios, Qt::SkipEmptyParts);
        // Each comma-separated item must be "field" or "field asc|desc", with the direction
        // case-insensitive; three words or an empty item are rejected.
        if (p.isEmpty() || p.size() > 2)
            throw ErrorOdoo::validacion(QStringLiteral("Orden no válido: «%1».").arg(orden));
        const Campo* c = modelo.buscar(p.at(0));
        if (!c || c->privado || c->tipo == TipoCampo::Binario || c->tipo == TipoCampo::Muchos)
            throw ErrorOdoo::validacion(
                QStringLiteral("Campo desconocido «%1» en «%2».").arg(p.at(0), modelo.nombre()));
        bool desc = false;
        if (p.size() == 2) {
            const QString dir = p.at(1).toLower();
            if (dir != QLatin1String("asc") && dir != QLatin1String("desc"))
                throw ErrorOdoo::validacion(QStringLiteral("Orden no válido: «%1».").arg(orden));
            desc = dir == QLatin1String("desc");
        }
        // Example: "name desc" gives tarin_orden("t"."name") DESC NULLS FIRST, "t"."id" ASC, with
        // the id key appended automatically.
        const QString col = expresionOrden(registro, modelo, *c, modelo.tabla(), 1);
        // Los nulos van como en PostgreSQL: al final subiendo, al principio bajando.
        partes << col + (desc ? QStringLiteral(" DESC NULLS FIRST") : QStringLiteral(" ASC NULLS LAST"));
        conId = conId || c->nombre == QLatin1String("id");
    }
    // Appending id gives records with equal keys a fixed order, so offset and limit pages stay
    // consistent.
    if (!conId) partes << QStringLiteral("\"%1\".\"id\" ASC").arg(modelo.tabla());
    return partes.join(QStringLiteral(", "));
}

} // namespace TarinTienda
