/*
 * Entorno carries one database, the model registry, a user id and admin rights, and reads,
 * searches, counts, creates, writes, touches and deletes records of Odoo-style models kept in SQL
 * tables. Reads go through _valores, which fetches rows in batches, turns relation columns into
 * [id, name] pairs via nombres, fills many-valued fields from link tables via _pares, and resolves
 * related fields by recursing into the target model. Writes first pass _comprobarEscritura, then
 * _separar, which validates values and splits them into plain columns, link-table commands and
 * writes through a relation. The plain columns go out as one INSERT or UPDATE, followed by
 * _escribirMuchos and _escribirRelacionados. Changes bump write_date on delegating models through
 * tocar and _tocarDelegados, and borrar cascades to or clears references before deleting rows.
 */
#include "servidor/entorno.h"

#include "servidor/base_tienda.h"
#include "servidor/dominio.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace TarinTienda {

namespace {

// SQLite limita los parámetros por sentencia: las listas largas de ids van por tandas.
constexpr qsizetype tanda = 500;
// Una imagen más grande que esto (en píxeles) no se procesa: protege la memoria del servidor.
constexpr qint64 pixelesMaximos = 40'000'000;

// Builds n comma-separated placeholders for an IN list; for example, n = 3 gives "?,?,?" and n = 0
// gives an empty string. Callers pair it with comoParametros on the same list, so placeholders and
// bound values always match in count.
QString marcas(qsizetype n)
{
    QStringList r;
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        r << QStringLiteral("?");
    return r.join(QLatin1Char(','));
}

// Keeps the ids in their given order, one bound value per id, so the values line up with the
// placeholders from marcas.
QVariantList comoParametros(const QList<qint64>& ids)
{
    QVariantList r;
    r.reserve(ids.size());
    for (qint64 id : ids)
        r << id;
    return r;
}

// Fixed-width text in UTC, so stored create_date and write_date values sort correctly as plain
// strings.
QString ahoraUtc()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Valor de un campo sin dato, en forma Odoo.
QJsonValue vacio(const Campo& c)
{
    // A many-valued field reads as an empty array. Every other type uses its own conversion of a
    // null value, so the empty form matches what a real read of that type returns.
    return c.tipo == TipoCampo::Muchos ? QJsonValue(QJsonArray{}) : c.aOdoo(QVariant());
}

// Returns the error instead of throwing it, so callers write "throw comandoInvalido(...)" and the
// compiler sees that each branch ends there.
ErrorOdoo comandoInvalido(const Campo& c, const QString& modelo)
{
    return ErrorOdoo::validacion(
        QStringLiteral("Valor no válido para el campo «%1» de «%2»: se esperan ids o comandos "
                       "[6, 0, ids], [5, 0, 0], [4, id, 0] o [3, id, 0].")
            .arg(c.nombre, modelo));
}

qint64 idDeJson(const QJsonValue& v, const Campo& c, const QString& modelo)
{
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d != std::floor(d) || d > 9.0e15) throw comandoInvalido(c, modelo);
    return qint64(d);
}

// La imagen reducida: igual que el original si ya cabe (sin agrandar), si no escalada en su formato.
QByteArray reducirImagen(const QImage& imagen, const QByteArray& original, const QByteArray& formato,
                         int lado)
{
    // Nothing is enlarged or re-encoded when both sides already fit. With lado = 128, a 100×60
    // image comes back byte for byte as it was.
    if (imagen.width() <= lado && imagen.height() <= lado) return original;
    // KeepAspectRatio fits the longer side to lado; a 1000×500 source with lado = 128 becomes
    // 128×64.
    const QImage chica = imagen.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    // A JPEG source is encoded again as JPEG at quality 88. Any other format is written as PNG at
    // the default setting, which is lossless and keeps transparency.
    const bool jpeg = formato == "jpeg" || formato == "jpg";
    chica.save(&b, jpeg ? "JPEG" : "PNG", jpeg ? 88 : -1);
    return r;
}

} // namespace

// A uid of 0 makes this a server context from the start, so it passes the server-only write check
// in _comprobarEscritura.
Entorno::Entorno(BaseTienda& base, const Registro& registro, qint64 uid, bool admin)
    : _base(base), _registro(registro), _uid(uid), _admin(admin), _servidor(uid == 0)
{
}

// The copy keeps the same uid, so create_uid and write_uid still record the real user. It gains
// both admin and server rights, so it passes both tests in _comprobarEscritura.
Entorno Entorno::comoServidor() const
{
    Entorno e(_base, _registro, _uid, true);
    e._servidor = true;
    return e;
}

// An unknown model name throws a KeyError-style ErrorOdoo rather than a validation error. Every
// public operation starts here, so a bad name fails before any SQL runs.
const Modelo& Entorno::modelo(const QString& nombre) const
{
    const Modelo* m = _registro.buscar(nombre);
    if (!m)
        throw ErrorOdoo{QStringLiteral("builtins.KeyError"),
                        QStringLiteral("El modelo «%1» no existe.").arg(nombre)};
    return *m;
}

// Builds display names, with "[code] name" when both the name field and the prefix field are
// non-empty. Otherwise it uses the name alone, or "<model>,<id>" when the name is empty. Only ids
// whose rows exist get an entry, because _valores skips missing rows. It passes conNombre = false
// so _valores does not call back into nombres for the same records.
QHash<qint64, QString> Entorno::nombres(const Modelo& m, const QList<qint64>& ids)
{
    QList<const Campo*> campos;
    const Campo* nombre = m.buscar(m.campoNombre());
    const Campo* prefijo = m.campoPrefijo().isEmpty() ? nullptr : m.buscar(m.campoPrefijo());
    if (nombre) campos << nombre;
    if (prefijo) campos << prefijo;
    // _valores skips the "id" field when choosing columns, so this query selects only ids and just
    // proves which rows exist.
    if (campos.isEmpty()) {
        // Sin campo de nombre sólo se sabe qué ids existen.
        campos << m.buscar(QStringLiteral("id"));
    }
    const QHash<qint64, QJsonObject> valores = _valores(m, ids, campos, false);
    QHash<qint64, QString> r;
    for (auto it = valores.constBegin(); it != valores.constEnd(); ++it) {
        QString n = nombre ? it.value().value(nombre->nombre).toString() : QString();
        const QString codigo = prefijo ? it.value().value(prefijo->nombre).toString() : QString();
        if (!codigo.isEmpty() && !n.isEmpty()) n = QStringLiteral("[%1] %2").arg(codigo, n);
        r.insert(it.key(), n.isEmpty() ? QStringLiteral("%1,%2").arg(m.nombre()).arg(it.key()) : n);
    }
    return r;
}

// Returns, for each record id that has links, the linked target ids in the target model's default
// order, which compilarOrden gives for an empty order. Records with no links get no entry, and
// callers read them as an empty array through value(). The JOIN also drops link rows whose target
// row no longer exists.
QHash<qint64, QJsonArray> Entorno::_pares(const Modelo& m, const Campo& c, const QList<qint64>& ids)
{
    QHash<qint64, QJsonArray> r;
    const Modelo& destino = modelo(c.comodelo);
    const QString rel = c.tablaRelacion(m.tabla());
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        // En el orden del modelo destino, como Odoo.
        QSqlQuery q = _base.ejecutar(
            QStringLiteral("SELECT r.registro_id, r.destino_id FROM \"%1\" r JOIN \"%2\" ON \"%2\".id = "
                           "r.destino_id WHERE r.registro_id IN (%3) ORDER BY %4")
                .arg(rel, destino.tabla(), marcas(parte.size()), compilarOrden(_registro, destino, {})),
            comoParametros(parte));
        while (q.next())
            r[q.value(0).toLongLong()].append(q.value(1).toLongLong());
    }
    return r;
}

// Reads the given fields for the ids and returns one JSON object per existing row, keyed by id.
// Missing ids are simply absent; leer is the caller that turns a missing id into an error. Plain
// columns, many-valued fields and related fields each take a different route, and related fields
// recurse into the model that holds their data.
QHash<qint64, QJsonObject> Entorno::_valores(const Modelo& m, const QList<qint64>& ids,
                                             const QList<const Campo*>& campos, bool conNombre)
{
    QList<const Campo*> columnas; // los pedidos que son columnas
    QList<const Campo*> consulta; // columnas a leer: las pedidas y las relaciones de los relacionados
    QList<const Campo*> muchos;
    QMap<QString, QList<const Campo*>> relacionados; // por relación
    for (const Campo* c : campos) {
        // id is always selected as column 0 and put into every object, so asking for it adds
        // nothing here.
        if (c->nombre == QLatin1String("id")) continue;
        if (!c->relacionado.isEmpty())
            relacionados[c->relacionDelRelacionado()] << c;
        else if (c->tipo == TipoCampo::Muchos)
            muchos << c;
        else
            columnas << c;
    }
    // consulta starts as a copy of columnas, so fila.at(k + 1) matches columnas.at(k). The
    // relation columns that related fields need come after and are found later with indexOf.
    consulta = columnas;
    for (const QString& rel : relacionados.keys()) {
        const Campo* c = m.buscar(rel);
        // A relation field that was also asked for as a plain column is selected only once.
        if (!consulta.contains(c)) consulta << c;
    }

    QStringList cols{QStringLiteral("id")};
    for (const Campo* c : consulta)
        cols << QStringLiteral("\"%1\"").arg(c->nombre);
    QHash<qint64, QVariantList> filas;
    QList<qint64> existentes;
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        QSqlQuery q = _base.ejecutar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE id IN (%3)")
                                         .arg(cols.join(QLatin1Char(',')), m.tabla(), marcas(parte.size())),
                                     comoParametros(parte));
        while (q.next()) {
            QVariantList fila;
            for (qsizetype k = 0; k < cols.size(); ++k)
                fila << q.value(int(k));
            const qint64 id = q.value(0).toLongLong();
            // existentes lists each id once, in the order rows arrived, even if the same id
            // appears in more than one batch.
            if (!filas.contains(id)) existentes << id;
            filas.insert(id, fila);
        }
    }

    // Nombres de los destinos de cada relación, una consulta por modelo destino.
    QHash<QString, QHash<qint64, QString>> nombresPorModelo;
    // Target names are merged into one map per target model, so two relation columns that point to
    // the same model share a lookup table.
    for (qsizetype k = 0; k < columnas.size(); ++k) {
        const Campo* c = columnas.at(k);
        if (c->tipo != TipoCampo::Relacion) continue;
        QList<qint64> destino;
        for (const QVariantList& fila : std::as_const(filas))
            if (!fila.at(k + 1).isNull()) destino << fila.at(k + 1).toLongLong();
        nombresPorModelo[c->comodelo].insert(nombres(modelo(c->comodelo), destino));
    }

    QHash<qint64, QJsonObject> r;
    for (qint64 id : std::as_const(existentes)) {
        const QVariantList& fila = filas[id];
        QJsonObject o{{QStringLiteral("id"), id}};
        for (qsizetype k = 0; k < columnas.size(); ++k) {
            const Campo* c = columnas.at(k);
            const QVariant v = fila.at(k + 1);
            // nombres always yields a non-empty name for an existing target, falling back to model
            // and id. A null string here therefore means only that the target row is missing.
            if (c->tipo == TipoCampo::Relacion && !v.isNull()) {
                const qint64 destino = v.toLongLong();
                const QString n = nombresPorModelo.value(c->comodelo).value(destino);
                // Un destino borrado se lee como vacío, igual que Odoo tras un ondelete "set null".
                o.insert(c->nombre, n.isNull() ? QJsonValue(false) : QJsonValue(QJsonArray{destino, n}));
            } else {
                o.insert(c->nombre, c->aOdoo(v));
            }
        }
        r.insert(id, o);
    }

    // Runs one link-table query per many-valued field, and only for rows that exist.
    for (const Campo* c : std::as_const(muchos)) {
        const QHash<qint64, QJsonArray> pares = _pares(m, *c, existentes);
        for (qint64 id : std::as_const(existentes))
            r[id].insert(c->nombre, pares.value(id));
    }

    // For each relation that related fields go through, k is that relation's slot in fila; the +1
    // accounts for the leading id. The distinct non-null targets are read once with a recursive
    // _valores on the target model, so a related field that is itself related follows the chain
    // further. A record whose relation is empty, or whose target is gone, gets the field's empty
    // value.
    for (auto it = relacionados.constBegin(); it != relacionados.constEnd(); ++it) {
        const Campo* rel = m.buscar(it.key());
        const qsizetype k = consulta.indexOf(rel) + 1;
        const Modelo& destino = modelo(rel->comodelo);
        QList<qint64> destinos;
        QSet<qint64> vistos;
        for (qint64 id : std::as_const(existentes)) {
            const QVariant v = filas[id].at(k);
            if (!v.isNull() && !vistos.contains(v.toLongLong())) {
                vistos.insert(v.toLongLong());
                destinos << v.toLongLong();
            }
        }
        QList<const Campo*> objetivos;
        for (const Campo* c : it.value())
            objetivos << destino.buscar(c->destinoDelRelacionado());
        const QHash<qint64, QJsonObject> lejanos = _valores(destino, destinos, objetivos, false);
        for (qint64 id : std::as_const(existentes)) {
            const QVariant v = filas[id].at(k);
            const auto lejano = v.isNull() ? lejanos.constEnd() : lejanos.constFind(v.toLongLong());
            for (const Campo* c : it.value())
                r[id].insert(c->nombre, lejano == lejanos.constEnd()
                                            ? vacio(*c)
                                            : lejano.value().value(c->destinoDelRelacionado()));
        }
    }

    // display_name costs an extra name lookup, so it is added only when leer saw it in the
    // requested list.
    if (conNombre) {
        const QHash<qint64, QString> propios = nombres(m, existentes);
        for (qint64 id : std::as_const(existentes))
            r[id].insert(QStringLiteral("display_name"), propios.value(id));
    }
    return r;
}

// An empty field list means every readable field. display_name is handled as a pseudo-field, and
// private fields are rejected as if unknown. Duplicate ids are dropped while keeping first-seen
// order, so the ids [5, 3, 5] return two objects in the order 5, 3. Any id without a row throws,
// so the result is never partial.
QJsonArray Entorno::leer(const QString& nombreModelo, const QList<qint64>& idsPedidos,
                         const QStringList& pedidos)
{
    const Modelo& m = modelo(nombreModelo);
    const QStringList campos = pedidos.isEmpty() ? m.legibles() : pedidos;
    bool conNombre = false;
    QList<const Campo*> lista;
    for (const QString& n : campos) {
        if (n == QLatin1String("display_name")) {
            conNombre = true;
            continue;
        }
        const Campo* c = m.buscar(n);
        if (!c || c->privado)
            throw ErrorOdoo::validacion(QStringLiteral("Campo desconocido «%1» en «%2».").arg(n, m.nombre()));
        if (!lista.contains(c)) lista << c;
    }

    QList<qint64> ids;
    QSet<qint64> vistos;
    for (qint64 id : idsPedidos)
        if (!vistos.contains(id)) {
            vistos.insert(id);
            ids << id;
        }

    const QHash<qint64, QJsonObject> valores = _valores(m, ids, lista, conNombre);
    QJsonArray r;
    for (qint64 id : ids) {
        const auto it = valores.constFind(id);
        if (it == valores.constEnd())
            throw ErrorOdoo::faltante(
                QStringLiteral("El registro no existe o fue borrado (%1, %2).").arg(m.nombre()).arg(id));
        r.append(it.value());
    }
    return r;
}

// The domain becomes the WHERE clause with bound parameters, and the order clause is checked
// against the registry. LIMIT and OFFSET are added only when a limit or an offset is given. A
// negative limit becomes -1, which SQLite reads as no limit, so desde = 20 with limite = -1 skips
// 20 rows and returns the rest. limite = 0 returns nothing. A negative desde is raised to 0.
QList<qint64> Entorno::buscar(const QString& nombreModelo, const QJsonArray& dominio, qint64 desde,
                              qint64 limite, const QString& orden, bool soloActivos)
{
    const Modelo& m = modelo(nombreModelo);
    const FiltroSql f = compilarDominio(_registro, m, dominio, soloActivos);
    QString sql = QStringLiteral("SELECT \"%1\".id FROM \"%1\" WHERE %2 ORDER BY %3")
                      .arg(m.tabla(), f.sql, compilarOrden(_registro, m, orden));
    QVariantList params = f.parametros;
    if (limite >= 0 || desde > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << (limite >= 0 ? limite : qint64(-1)) << qMax<qint64>(0, desde);
    }
    QList<qint64> ids;
    QSqlQuery q = _base.ejecutar(sql, params);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Uses the same compiled filter as buscar, so the count matches a search with the same domain and
// soloActivos and no limit.
qint64 Entorno::contar(const QString& nombreModelo, const QJsonArray& dominio, bool soloActivos)
{
    const Modelo& m = modelo(nombreModelo);
    const FiltroSql f = compilarDominio(_registro, m, dominio, soloActivos);
    QSqlQuery q = _base.ejecutar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(m.tabla(), f.sql),
                                 f.parametros);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The two checks are independent, so a model can require both. A context made by comoServidor
// passes both checks.
void Entorno::_comprobarEscritura(const Modelo& m) const
{
    if (m.soloServidorEscribe() && !_servidor)
        throw ErrorOdoo::acceso(
            QStringLiteral("«%1» sólo se modifica con las operaciones de la tienda.").arg(m.nombre()));
    if (m.soloAdminEscribe() && !_admin)
        throw ErrorOdoo::acceso(
            QStringLiteral("Sólo un administrador puede modificar «%1».").arg(m.nombre()));
}

// The model's preparador hook runs first. It can rewrite valores and add internal columns, and it
// receives the target ids, which are empty on create. Each key is then checked and routed. Related
// fields are grouped by the relation they go through, many-valued fields are held for
// _escribirMuchos, and the rest become column values. Image fields that derive from a source being
// written are rebuilt last.
Entorno::Escritura Entorno::_separar(const Modelo& m, QJsonObject& valores, const QList<qint64>& ids)
{
    ColumnasInternas internas;
    if (m.preparador()) m.preparador()(*this, valores, internas, ids);

    Escritura e;
    QVariantMap& r = e.columnas;
    for (auto it = valores.constBegin(); it != valores.constEnd(); ++it) {
        const Campo* c = m.buscar(it.key());
        if (!c || c->privado)
            throw ErrorOdoo::validacion(
                QStringLiteral("Campo desconocido «%1» en «%2».").arg(it.key(), m.nombre()));
        if (c->soloLectura)
            throw ErrorOdoo::validacion(
                QStringLiteral("El campo «%1» de «%2» no se puede escribir.").arg(it.key(), m.nombre()));
        if (!c->relacionado.isEmpty()) {
            e.relacionados[c->relacionDelRelacionado()].insert(c->destinoDelRelacionado(), it.value());
            continue;
        }
        if (c->tipo == TipoCampo::Muchos) {
            e.muchos.append({c, it.value()});
            continue;
        }
        const QVariant v = c->aColumna(it.value(), m.nombre());
        // This catches a required field set explicitly to an empty value on both create and write.
        // crear separately catches required fields that were never given.
        if (c->requerido && v.isNull())
            throw ErrorOdoo::validacion(
                QStringLiteral("Falta el campo obligatorio «%1» en «%2».").arg(c->nombre, m.nombre()));
        if (c->tipo == TipoCampo::Relacion && !v.isNull()) {
            const Modelo* destino = _registro.buscar(c->comodelo);
            QSqlQuery q = _base.ejecutar(
                QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(destino->tabla()), {v});
            if (!q.next())
                throw ErrorOdoo::validacion(QStringLiteral("«%1» apunta a un registro de «%2» que no existe.")
                                                .arg(c->nombre, c->comodelo));
        }
        // On create (no ids) the value must not exist in any row. On write to a single record,
        // that record is excluded, so writing back its current value passes. Writing a unique
        // value to two or more records at once is always rejected, because they would end up
        // sharing it.
        if (c->unico && !v.isNull()) {
            QVariantList params{v};
            QString excluir;
            if (!ids.isEmpty()) {
                if (ids.size() > 1)
                    throw ErrorOdoo::validacion(
                        QStringLiteral("El campo «%1» no puede repetirse en varios registros.")
                            .arg(c->nombre));
                excluir = QStringLiteral(" AND id != ?");
                params << ids.first();
            }
            QSqlQuery q = _base.ejecutar(
                QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?%3").arg(m.tabla(), c->nombre, excluir),
                params);
            if (q.next())
                throw ErrorOdoo::validacion(
                    QStringLiteral("Ya existe un registro de «%1» con ese valor de «%2».")
                        .arg(m.nombre(), c->nombre));
        }
        r.insert(c->nombre, v);
    }
    // Internal columns skip the read-only, required and unique checks. They only have to name a
    // stored field, and a bad name raises an internal error rather than a validation error. They
    // are inserted after the user values and overwrite any value with the same name.
    for (auto it = internas.constBegin(); it != internas.constEnd(); ++it) {
        const Campo* c = m.buscar(it.key());
        if (!c || !c->almacenado())
            throw ErrorOdoo::interno(QStringLiteral("Columna interna desconocida «%1».").arg(it.key()));
        r.insert(it.key(), it.value());
    }

    // Las imágenes reducidas salen de su origen cada vez que éste se guarda.
    QHash<QString, QPair<QImage, QByteArray>> origenes;
    // Only derived fields whose source column is written in this call are recomputed. Writing null
    // to the source clears the derived field. Each source is decoded once and cached in origenes,
    // even when several sizes derive from it.
    for (const Campo& c : m.campos()) {
        if (c.imagenDe.isEmpty() || !r.contains(c.imagenDe)) continue;
        const QVariant fuente = r.value(c.imagenDe);
        if (fuente.isNull()) {
            r.insert(c.nombre, QVariant());
            continue;
        }
        if (!origenes.contains(c.imagenDe)) {
            QByteArray datos = fuente.toByteArray();
            QBuffer b(&datos);
            b.open(QIODevice::ReadOnly);
            QImageReader lector(&b);
            // El formato se pregunta antes de leer: después de read() ya no lo dice.
            const QByteArray formato = lector.format();
            const QSize tam = lector.size();
            // The pixel limit is checked from the header size before decoding; an 8000×6000 image
            // has 48,000,000 pixels and is rejected. An unreadable size or failed decode leaves a
            // null image and raises the same error.
            const QImage imagen = tam.isValid() && qint64(tam.width()) * tam.height() <= pixelesMaximos
                                      ? lector.read()
                                      : QImage();
            if (imagen.isNull())
                throw ErrorOdoo::validacion(
                    QStringLiteral("La imagen de «%1» no es una imagen válida.").arg(c.imagenDe));
            origenes.insert(c.imagenDe, {imagen, formato});
        }
        // The original bytes go along so an image that already fits is stored unchanged.
        const auto& [imagen, formato] = origenes.value(c.imagenDe);
        r.insert(c.nombre, reducirImagen(imagen, fuente.toByteArray(), formato, c.ladoImagen));
    }
    return e;
}

// Normalizes the value into ordered steps, checks that every target being linked exists, and only
// then changes the link table. For example, [[6, 0, [1, 2]]] becomes clear, +1, +2, and [[4, 7,
// 0], [3, 2, 0]] becomes +7, -2. False, null or a missing value clears all links.
void Entorno::_escribirMuchos(const Modelo& m, const Campo& c, const QList<qint64>& ids,
                              const QJsonValue& valor)
{
    // Cada comando como (operación, destino): 'v' vaciar, '+' enlazar, '-' desenlazar.
    QList<QPair<char, qint64>> pasos;
    const auto reemplazar = [&](const QJsonValue& lista) {
        if (!lista.isArray()) throw comandoInvalido(c, m.nombre());
        pasos.append({'v', 0});
        for (const QJsonValue& v : lista.toArray())
            pasos.append({'+', idDeJson(v, c, m.nombre())});
    };
    if (valor.isNull() || valor.isUndefined() || (valor.isBool() && !valor.toBool())) {
        pasos.append({'v', 0});
    } else if (!valor.isArray()) {
        throw comandoInvalido(c, m.nombre());
    } else {
        // Una lista de ids reemplaza, como en Odoo 17; una lista vacía no cambia nada.
        const QJsonArray lista = valor.toArray();
        const bool soloIds =
            std::all_of(lista.begin(), lista.end(), [](const QJsonValue& v) { return v.isDouble(); });
        // The emptiness test comes after soloIds, which is true for an empty list, so that an
        // empty list leaves the links untouched rather than replacing them with nothing.
        if (lista.isEmpty()) return;
        if (soloIds) {
            reemplazar(lista);
        } else {
            for (const QJsonValue& x : lista) {
                const QJsonArray cmd = x.toArray();
                if (!x.isArray() || cmd.isEmpty() || !cmd.at(0).isDouble())
                    throw comandoInvalido(c, m.nombre());
                // Command 6 takes its ids from position 2 and ignores position 1. Commands 4 and 3
                // read the id at position 1 and ignore the rest.
                switch (cmd.at(0).toInt(-1)) {
                case 6:
                    reemplazar(cmd.at(2));
                    break;
                case 5:
                    pasos.append({'v', 0});
                    break;
                case 4:
                    pasos.append({'+', idDeJson(cmd.at(1), c, m.nombre())});
                    break;
                case 3:
                    pasos.append({'-', idDeJson(cmd.at(1), c, m.nombre())});
                    break;
                default:
                    throw comandoInvalido(c, m.nombre());
                }
            }
        }
    }

    const Modelo& destino = modelo(c.comodelo);
    // Only link steps are checked. Unlinking an id that does not exist deletes no rows, so it
    // needs no check.
    for (const auto& [op, id] : std::as_const(pasos)) {
        if (op != '+') continue;
        QSqlQuery q =
            _base.ejecutar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(destino.tabla()), {id});
        if (!q.next())
            throw ErrorOdoo::validacion(
                QStringLiteral("«%1» apunta a un registro de «%2» que no existe.").arg(c.nombre, c.comodelo));
    }
    const QString rel = c.tablaRelacion(m.tabla());
    // Steps run in the given order for each record, so [[5, 0, 0], [4, 7, 0]] leaves only 7
    // linked. Every record in ids gets the same steps.
    for (qint64 registro : ids)
        for (const auto& [op, id] : std::as_const(pasos)) {
            if (op == 'v')
                _base.ejecutar(QStringLiteral("DELETE FROM \"%1\" WHERE registro_id = ?").arg(rel),
                               {registro});
            else if (op == '+')
                _base.ejecutar(
                    QStringLiteral("INSERT OR IGNORE INTO \"%1\" (registro_id, destino_id) VALUES (?, ?)")
                        .arg(rel),
                    {registro, id});
            else
                _base.ejecutar(
                    QStringLiteral("DELETE FROM \"%1\" WHERE registro_id = ? AND destino_id = ?").arg(rel),
                    {registro, id});
        }
}

// Reads the relation through leer, which also fails on missing records. Each record must have the
// relation set, so on create the relation has to be in the same values. Distinct targets receive
// one escribir on the target model, which repeats the access check, validation and timestamps
// there.
void Entorno::_escribirRelacionados(const Modelo& m, const QString& relacion, const QList<qint64>& ids,
                                    const QJsonObject& valores)
{
    const Campo* rel = m.buscar(relacion);
    QList<qint64> destinos;
    for (const QJsonValue& v : leer(m.nombre(), ids, {relacion})) {
        const QJsonValue par = v.toObject().value(relacion);
        if (!par.isArray())
            throw ErrorOdoo::validacion(QStringLiteral("No se puede escribir a través de «%1» vacío en «%2».")
                                            .arg(relacion, m.nombre()));
        // The relation reads as an [id, name] pair from _valores, so element 0 is the target id.
        const qint64 id = par.toArray().at(0).toInteger();
        if (!destinos.contains(id)) destinos << id;
    }
    escribir(rel->comodelo, destinos, valores);
}

// valores is taken by value, so adding defaults here does not change the caller's object. A
// default fills a field only when its key is absent; an explicit false keeps false. After
// _separar, every required stored column must be non-null, which catches required fields that were
// not given at all.
qint64 Entorno::crear(const QString& nombreModelo, QJsonObject valores)
{
    const Modelo& m = modelo(nombreModelo);
    _comprobarEscritura(m);
    for (const Campo& c : m.campos())
        if (!c.porDefecto.isNull() && !c.porDefecto.isUndefined() && !valores.contains(c.nombre))
            valores.insert(c.nombre, c.porDefecto);
    Escritura e = _separar(m, valores, {});
    QVariantMap& cols = e.columnas;
    for (const Campo& c : m.campos())
        if (c.requerido && c.almacenado() && cols.value(c.nombre).isNull())
            throw ErrorOdoo::validacion(
                QStringLiteral("Falta el campo obligatorio «%1» en «%2».").arg(c.nombre, m.nombre()));
    const QString ahora = ahoraUtc();
    cols.insert(QStringLiteral("create_date"), ahora);
    cols.insert(QStringLiteral("write_date"), ahora);
    // write_uid is set under the same test as create_uid, so a model that has create_uid is
    // assumed to have write_uid too. With uid 0 neither is set.
    if (m.buscar(QStringLiteral("create_uid")) && _uid > 0) {
        cols.insert(QStringLiteral("create_uid"), _uid);
        cols.insert(QStringLiteral("write_uid"), _uid);
    }
    QStringList nombres;
    QVariantList params;
    for (auto it = cols.constBegin(); it != cols.constEnd(); ++it) {
        nombres << QStringLiteral("\"%1\"").arg(it.key());
        params << it.value();
    }
    QSqlQuery q = _base.ejecutar(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                     .arg(m.tabla(), nombres.join(QLatin1Char(',')), marcas(params.size())),
                                 params);
    // Link-table rows and writes through a relation need the new id, so they run only after the
    // INSERT. The after-create hook runs last and sees the record complete.
    const qint64 id = q.lastInsertId().toLongLong();
    for (const auto& [c, valor] : std::as_const(e.muchos))
        _escribirMuchos(m, *c, {id}, valor);
    for (auto it = e.relacionados.constBegin(); it != e.relacionados.constEnd(); ++it)
        _escribirRelacionados(m, it.key(), {id}, it.value());
    if (m.ganchoTrasCrear()) m.ganchoTrasCrear()(*this, id);
    return id;
}

// The access check runs even for an empty id list, so an empty write to a protected model still
// throws. write_date is always added, so the UPDATE never has an empty SET list. All ids get the
// same columns in batches, and then the same link commands and writes through relations.
void Entorno::escribir(const QString& nombreModelo, const QList<qint64>& ids, QJsonObject valores)
{
    const Modelo& m = modelo(nombreModelo);
    _comprobarEscritura(m);
    if (ids.isEmpty()) return;
    // Todos los ids deben existir antes de tocar nada.
    leer(nombreModelo, ids, {QStringLiteral("id")});
    Escritura e = _separar(m, valores, ids);
    QVariantMap& cols = e.columnas;
    cols.insert(QStringLiteral("write_date"), ahoraUtc());
    if (m.buscar(QStringLiteral("write_uid")) && _uid > 0) cols.insert(QStringLiteral("write_uid"), _uid);
    QStringList asignaciones;
    QVariantList params;
    for (auto it = cols.constBegin(); it != cols.constEnd(); ++it) {
        asignaciones << QStringLiteral("\"%1\" = ?").arg(it.key());
        params << it.value();
    }
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        QVariantList p = params;
        for (qint64 id : parte)
            p << id;
        _base.ejecutar(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id IN (%3)")
                           .arg(m.tabla(), asignaciones.join(QStringLiteral(", ")), marcas(parte.size())),
                       p);
    }
    for (const auto& [c, valor] : std::as_const(e.muchos))
        _escribirMuchos(m, *c, ids, valor);
    for (auto it = e.relacionados.constBegin(); it != e.relacionados.constEnd(); ++it)
        _escribirRelacionados(m, it.key(), ids, it.value());
    // El precio o las categorías de una plantilla son también los de su variante.
    _tocarDelegados(m, ids);
}

// Returns the distinct values of column devuelve from rows whose column campo is in valores.
// Results are deduplicated across batches and kept in first-seen order.
QList<qint64> Entorno::_queApuntan(const QString& tabla, const QString& campo, const QString& devuelve,
                                   const QList<qint64>& valores)
{
    QList<qint64> r;
    QSet<qint64> vistos;
    for (qsizetype i = 0; i < valores.size(); i += tanda) {
        const QList<qint64> parte = valores.mid(i, tanda);
        QSqlQuery q = _base.ejecutar(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\" WHERE \"%3\" IN (%4)")
                                         .arg(devuelve, tabla, campo, marcas(parte.size())),
                                     comoParametros(parte));
        while (q.next())
            if (const qint64 id = q.value(0).toLongLong(); !vistos.contains(id)) {
                vistos.insert(id);
                r << id;
            }
    }
    return r;
}

// Bumps write_date, and write_uid when the model has it, without an access check or any value
// change. It then spreads to delegating models. The early return matters because _queApuntan often
// yields an empty list.
void Entorno::tocar(const QString& nombreModelo, const QList<qint64>& ids)
{
    const Modelo& m = modelo(nombreModelo);
    if (ids.isEmpty()) return;
    QString asignacion = QStringLiteral("write_date = ?");
    QVariantList params{ahoraUtc()};
    if (m.buscar(QStringLiteral("write_uid")) && _uid > 0) {
        asignacion += QStringLiteral(", write_uid = ?");
        params << _uid;
    }
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        _base.ejecutar(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id IN (%3)")
                           .arg(m.tabla(), asignacion, marcas(parte.size())),
                       params + comoParametros(parte));
    }
    _tocarDelegados(m, ids);
}

// For every model whose delegation field points to m, touches the records that point at the
// changed ids. Those records are touched through tocar, so the bump continues down further chains
// of delegation.
void Entorno::_tocarDelegados(const Modelo& m, const QList<qint64>& ids)
{
    for (const Modelo* otro : _registro.modelos()) {
        if (otro->delegacion().isEmpty()) continue;
        const Campo* rel = otro->buscar(otro->delegacion());
        if (!rel || rel->comodelo != m.nombre()) continue;
        tocar(otro->nombre(), _queApuntan(otro->tabla(), rel->nombre, QStringLiteral("id"), ids));
    }
}

// Checks access and that every id exists, then handles references in each batch before deleting
// the rows. Links in many-valued fields are removed from both sides, and their owners are touched
// first, while the links can still be found. Required relations to these rows cascade into a
// recursive borrar, which runs its own access check on the other model. Optional relations are
// touched and then set to NULL.
void Entorno::borrar(const QString& nombreModelo, const QList<qint64>& ids)
{
    const Modelo& m = modelo(nombreModelo);
    _comprobarEscritura(m);
    if (ids.isEmpty()) return;
    leer(nombreModelo, ids, {QStringLiteral("id")});
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        const QVariantList params = comoParametros(parte);
        const QString lista = marcas(parte.size());
        for (const Modelo* otro : _registro.modelos())
            for (const Campo& c : otro->campos()) {
                if (c.tipo == TipoCampo::Muchos && c.relacionado.isEmpty()) {
                    // Quien pierde el enlace cambió aunque su fila no se toque.
                    if (c.comodelo == m.nombre())
                        tocar(otro->nombre(), _queApuntan(c.tablaRelacion(otro->tabla()),
                                                          QStringLiteral("destino_id"),
                                                          QStringLiteral("registro_id"), parte));
                    if (otro == &m)
                        _base.ejecutar(QStringLiteral("DELETE FROM \"%1\" WHERE registro_id IN (%2)")
                                           .arg(c.tablaRelacion(otro->tabla()), lista),
                                       params);
                    if (c.comodelo == m.nombre())
                        _base.ejecutar(QStringLiteral("DELETE FROM \"%1\" WHERE destino_id IN (%2)")
                                           .arg(c.tablaRelacion(otro->tabla()), lista),
                                       params);
                } else if (c.tipo == TipoCampo::Relacion && c.almacenado() && c.comodelo == m.nombre()) {
                    if (c.requerido) {
                        QList<qint64> dependientes;
                        QSqlQuery q =
                            _base.ejecutar(QStringLiteral("SELECT id FROM \"%1\" WHERE \"%2\" IN (%3)")
                                               .arg(otro->tabla(), c.nombre, lista),
                                           params);
                        while (q.next())
                            dependientes << q.value(0).toLongLong();
                        // When a model refers to itself, rows in the current batch are removed
                        // from the dependents. They are deleted at the end of this batch anyway,
                        // and deleting them again in the recursive call would fail its existence
                        // check.
                        if (otro == &m) dependientes.removeIf([&](qint64 d) { return parte.contains(d); });
                        if (!dependientes.isEmpty()) borrar(otro->nombre(), dependientes);
                    } else {
                        tocar(otro->nombre(), _queApuntan(otro->tabla(), c.nombre, QStringLiteral("id"), parte));
                        _base.ejecutar(QStringLiteral("UPDATE \"%1\" SET \"%2\" = NULL WHERE \"%2\" IN (%3)")
                                           .arg(otro->tabla(), c.nombre, lista),
                                       params);
                    }
                }
            }
        _base.ejecutar(QStringLiteral("DELETE FROM \"%1\" WHERE id IN (%2)").arg(m.tabla(), lista), params);
    }
}

} // namespace TarinTienda
