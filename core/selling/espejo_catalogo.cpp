/*
 * Keeps a local SQLite copy of the server's sellable products and categories, and answers barcode
 * and reference lookups, text and category searches and single-product reads from that copy. The
 * constructor opens the file, or deletes and recreates it when it is damaged, foreign or of
 * another schema version. refrescar reads changed products page by page through _leerProductos and
 * _leerPaginas, then hands the batch to _escribirAparte, which writes it on a pool thread with its
 * own connection in one transaction through _escribir. The first refresh, while the meta key
 * "cargado" is not "1", clears the tables and loads only sale_ok products; later ones start from
 * the stored mark and also bring archived records so they can be removed. _enCurso allows one
 * refresh at a time, and _abierto gates every read, which then returns empty results.
 */
#include "core/selling/espejo_catalogo.h"

#include "core/platform/ajustes.h"
#include "core/selling/lectura_odoo.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>

#include <atomic>

namespace {

const QString kProducto = QStringLiteral("product.product");
const QString kPlantilla = QStringLiteral("product.template");
// Matches the server's write_date text; because the format is fixed-width, comparing marks as
// strings with qMax also orders them by time.
const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kImpuestos = QStringLiteral("taxes_id");
// Separa nombre, referencia y código en la columna de búsqueda: un texto tecleado no lo trae.
const QChar kSeparador(0x1f);

// One domain term in the [field, operator, value] form the server's search domains expect.
QJsonArray termino(const QString& campo, const QString& operador, const QJsonValue& valor)
{
    return QJsonArray{campo, operador, valor};
}

// La marca menos el solape, en el mismo formato; tal cual si no se entiende.
QString desdeMarca(const QString& marca)
{
    // Only the first 19 characters are parsed, so any fractional part or suffix is dropped from
    // the returned mark.
    QDateTime t = QDateTime::fromString(marca.left(19), kFormatoFecha);
    if (!t.isValid()) return marca;
    // Reading the text as UTC keeps addSecs from being shifted by local daylight-saving rules;
    // going back kSolapeSegundos re-reads records written just before the stored mark.
    t.setTimeZone(QTimeZone::utc());
    return t.addSecs(-EspejoCatalogo::kSolapeSegundos).toString(kFormatoFecha);
}

// Lo que se busca con "contiene", sin distinguir mayúsculas (también fuera de ASCII, que LIKE no pliega).
QString plegado(const QString& nombre, const QString& referencia, const QString& codigo)
{
    // Case folding here and in patronContiene makes LIKE match case-insensitively even outside
    // ASCII, since both sides are already folded.
    return (nombre + kSeparador + referencia + kSeparador + codigo).toCaseFolded();
}

QString patronContiene(const QString& texto)
{
    // The backslash is escaped first so the backslashes added for % and _ are not doubled; buscar
    // declares ESCAPE '\\'. Example: typed "50%_a" becomes the pattern "%50\%\_a%".
    QString t = texto.toCaseFolded();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Fuera de la corrutina: GCC 12 no compila listas entre llaves dentro de una.
QJsonObject kwargsPagina(bool completo)
{
    // The limit and the "write_date asc, id asc" order are what let _leerPaginas page by cursor;
    // for incremental reads active_test false also returns archived records.
    QJsonObject kwargs{{QStringLiteral("limit"), EspejoCatalogo::kPagina},
                       {QStringLiteral("order"), QStringLiteral("write_date asc, id asc")}};
    if (!completo)
        kwargs.insert(QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}});
    return kwargs;
}

QJsonArray argsPagina(const QJsonArray& dominio, bool conImpuestos)
{
    QJsonArray campos{QStringLiteral("id"),
                      QStringLiteral("product_tmpl_id"),
                      QStringLiteral("display_name"),
                      QStringLiteral("name"),
                      QStringLiteral("default_code"),
                      QStringLiteral("barcode"),
                      QStringLiteral("lst_price"),
                      QStringLiteral("uom_id"),
                      QStringLiteral("pos_categ_ids"),
                      QStringLiteral("qty_available"),
                      QStringLiteral("write_date"),
                      QStringLiteral("active"),
                      QStringLiteral("sale_ok")};
    // taxes_id is asked for only while the server has not rejected it; its absence later makes
    // every product count as taxed.
    if (conImpuestos) campos.append(kImpuestos);
    return QJsonArray{dominio, campos};
}

QJsonArray argsPlantillas(const QString& desde)
{
    // Only templates written after the given mark, returning just id and write_date.
    return QJsonArray{QJsonArray{termino(QStringLiteral("write_date"), QStringLiteral(">"), desde)},
                      QJsonArray{QStringLiteral("id"), QStringLiteral("write_date")}};
}

// Solo ids y fechas: todas de una vez, archivadas incluidas (archivar la plantilla archiva sus variantes).
QJsonObject kwargsPlantillas()
{
    return QJsonObject{{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}};
}

QJsonArray dePlantillas(const QJsonArray& ids)
{
    return QJsonArray{termino(QStringLiteral("product_tmpl_id"), QStringLiteral("in"), ids)};
}

// Lo que sigue a (fecha, id) en el orden "write_date, id".
void tras(QJsonArray& dominio, const QString& fecha, int id)
{
    // Prefix notation for OR(write_date > fecha, AND(write_date = fecha, id > id)); the base terms
    // already in the domain are ANDed with it.
    dominio.append(QStringLiteral("|"));
    dominio.append(termino(QStringLiteral("write_date"), QStringLiteral(">"), fecha));
    dominio.append(QStringLiteral("&"));
    dominio.append(termino(QStringLiteral("write_date"), QStringLiteral("="), fecha));
    dominio.append(termino(QStringLiteral("id"), QStringLiteral(">"), id));
}

// Un QString nulo se guardaría como NULL: las columnas de texto guardan "" (y así se comparan).
QVariant texto(const QString& t)
{
    // Keeps NOT NULL text columns from receiving NULL and makes absent values compare as "".
    return t.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(t);
}

bool activo(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    // Only an explicit false counts as inactive; a missing or non-boolean value counts as active.
    return !v.isBool() || v.toBool();
}

int primerId(const QJsonValue& par, int porDefecto)
{
    // A relation field arrives as a list whose first element is the id; anything else falls back
    // to porDefecto, which the caller sets to the product id.
    if (par.isArray() && par.toArray().at(0).isDouble()) return int(par.toArray().at(0).toInteger());
    return porDefecto;
}

// The column order is what articuloDe reads by index 0 to 5, and producto() reads its extra
// columns from index 6.
const char* const kColumnasArticulo =
    "p.id, p.nombre_mostrar, p.referencia, p.precio, p.existencia, p.unidad";

Articulo articuloDe(const QSqlQuery& q)
{
    return Articulo(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                    q.value(4).toDouble(), q.value(5).toString());
}

} // namespace

// The same server and base always map to the same file: the first 24 hex characters of the SHA-256
// of "servidor\nbase", under the catalogo folder of the data folder.
QString EspejoCatalogo::rutaPara(const QString& servidor, const QString& base)
{
    // El nombre sale de datos del servidor: un resumen no deja pasar barras ni puntos.
    const QByteArray resumen =
        QCryptographicHash::hash((servidor + QLatin1Char('\n') + base).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return Ajustes::carpetaDatos() + QStringLiteral("/catalogo/") + QString::fromLatin1(resumen) +
           QStringLiteral(".sqlite");
}

EspejoCatalogo::EspejoCatalogo(QString ruta, QObject* parent) : QObject(parent), _ruta(std::move(ruta))
{
    // QSqlDatabase connection names are process-wide, so the counter keeps two mirrors of the same
    // path from sharing or removing each other's connection.
    static std::atomic<int> siguiente{0};
    _conexion = QStringLiteral("espejo_catalogo:%1:%2").arg(_ruta).arg(siguiente++);
    // If the rebuild fails too, _abierto stays false and every query returns empty until a new
    // instance is created.
    if (!_abrir()) _rehacer();
}

EspejoCatalogo::~EspejoCatalogo()
{
    _cerrar();
}

bool EspejoCatalogo::_abrir()
{
    QDir().mkpath(QFileInfo(_ruta).absolutePath());
    // Registers the connection under _conexion; _cerrar is what removes it again.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
    db.setDatabaseName(_ruta);
    if (!db.open()) return false;
    QSqlQuery q(db);
    // Un archivo que no es SQLite o está roto falla aquí; nada de él se usa.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != u"ok")
        return false;
    // user_version tells an empty new file (0), a file of this schema (kVersionEsquema) and
    // anything else, which is rejected and rebuilt by the caller.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return false;
    const int version = q.value(0).toInt();
    if (version == 0) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) return false;
        // Sin versión pero con tablas: no es nuestro.
        if (q.value(0).toInt() != 0 || !_crearEsquema()) return false;
    } else if (version != kVersionEsquema) {
        return false;
    }
    // Con WAL las búsquedas leen lo último confirmado mientras se escribe; el espejo se puede rehacer
    // desde el servidor, así que basta con sincronizar al confirmar el registro.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Set only after every check has passed, so a partly checked file is never read.
    _abierto = true;
    return true;
}

bool EspejoCatalogo::_crearEsquema()
{
    // Fetches the registered connection without opening it again.
    QSqlDatabase db = QSqlDatabase::database(_conexion, false);
    // busqueda holds the folded text for buscar, the (nombre, id) index follows buscar's ORDER BY,
    // and categoria.orden keeps the order in which the server sent the categories.
    const QStringList sentencias{
        QStringLiteral("CREATE TABLE meta (clave TEXT PRIMARY KEY, valor TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE producto (id INTEGER PRIMARY KEY, plantilla INTEGER NOT NULL, "
                       "nombre TEXT NOT NULL, nombre_mostrar TEXT NOT NULL, referencia TEXT NOT NULL, "
                       "codigo_barras TEXT NOT NULL, precio REAL NOT NULL, gravado INTEGER NOT NULL, "
                       "unidad TEXT NOT NULL, existencia REAL NOT NULL, busqueda TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX producto_codigo ON producto (codigo_barras)"),
        QStringLiteral("CREATE INDEX producto_referencia ON producto (referencia)"),
        QStringLiteral("CREATE INDEX producto_nombre ON producto (nombre, id)"),
        QStringLiteral(
            "CREATE TABLE producto_categoria (producto INTEGER NOT NULL, categoria INTEGER NOT NULL, "
            "PRIMARY KEY (producto, categoria)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX categoria_producto ON producto_categoria (categoria, producto)"),
        QStringLiteral("CREATE TABLE categoria (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL, padre INTEGER, "
                       "orden INTEGER NOT NULL)"),
        QStringLiteral("PRAGMA user_version = %1").arg(kVersionEsquema)};
    // All schema statements run in one transaction; any failure rolls back what ran and reports
    // false, so the file is rejected.
    if (!db.transaction()) return false;
    QSqlQuery q(db);
    for (const QString& s : sentencias)
        if (!q.exec(s)) {
            db.rollback();
            return false;
        }
    return db.commit();
}

void EspejoCatalogo::_cerrar()
{
    _abierto = false;
    // Lets _cerrar run more than once, for instance from the destructor after a failed rebuild.
    if (!QSqlDatabase::contains(_conexion)) return;
    {
        // The handle lives in its own block so no QSqlDatabase copy is alive when removeDatabase
        // runs, as Qt requires.
        QSqlDatabase db = QSqlDatabase::database(_conexion, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(_conexion);
}

void EspejoCatalogo::_rehacer()
{
    _cerrar();
    // The WAL, shared-memory and journal side files go too, so nothing left from the old file is
    // applied to the new one.
    for (const char* cola : {"", "-wal", "-shm", "-journal"})
        QFile::remove(_ruta + QLatin1String(cola));
    // Closing after a failed open leaves _abierto false and the connection unregistered.
    if (!_abrir()) _cerrar();
}

QString EspejoCatalogo::_meta(const QString& clave) const
{
    // Returns a null string when closed, when the key is absent or when the query fails.
    if (!_abierto) return {};
    QSqlQuery q(QSqlDatabase::database(_conexion, false));
    q.prepare(QStringLiteral("SELECT valor FROM meta WHERE clave = ?"));
    q.addBindValue(clave);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool EspejoCatalogo::cargado() const
{
    // "1" is written only by a committed _escribir, in the same transaction as the products.
    return _meta(QStringLiteral("cargado")) == u"1";
}

QString EspejoCatalogo::marca() const
{
    return _meta(QStringLiteral("marca"));
}

// Returns an empty Refresco (hecho false) when another refresh is running, the file is closed, or
// the object is destroyed while suspended; write failures throw after rebuilding the file.
QCoro::Task<EspejoCatalogo::Refresco> EspejoCatalogo::refrescar(OdooPtr odoo)
{
    // Dos refrescos a la vez leerían lo mismo dos veces y el segundo podría escribir una marca vieja.
    if (_enCurso || !_abierto) co_return Refresco{};
    _enCurso = true;
    // The object can be destroyed while a co_await is pending; every resume checks vivo before
    // touching members.
    QPointer<EspejoCatalogo> vivo(this);
    // The guard also runs when an exception leaves the coroutine, so a failed refresh never keeps
    // later ones blocked.
    const auto soltar = qScopeGuard([vivo] {
        if (vivo) vivo->_enCurso = false;
    });

    Refresco r;
    // A complete load has no starting mark, so marcaAntes is empty.
    r.completo = !cargado();
    const QString marcaAntes = r.completo ? QString() : marca();
    const QList<Categoria> cats = co_await odoo->categorias();
    if (!vivo) co_return Refresco{};
    // _sinImpuestos carries over so a server that already rejected taxes_id is not asked for it
    // again.
    const Lote lote = co_await _leerProductos(odoo, marcaAntes, r.completo, _sinImpuestos);
    if (!vivo) co_return Refresco{};
    _sinImpuestos = lote.sinImpuestos;

    // 20 000 productos tardan cerca de un segundo en escribirse: se escriben en otro hilo, con su propia
    // conexión, y mientras tanto las búsquedas leen lo último confirmado.
    const std::optional<int> quitados =
        co_await _escribirAparte(_ruta, lote, cats, r.completo, qMax(marcaAntes, lote.marca));
    if (!vivo) co_return Refresco{};
    // nullopt means the writer could not open the file or the transaction failed and was rolled
    // back.
    if (!quitados) {
        // Un archivo que no escribe no se vuelve a usar: se rehace y el próximo refresco lo carga entero.
        _rehacer();
        throw OdooError(QStringLiteral("No se pudo guardar el catálogo en este equipo."));
    }
    r.hecho = true;
    // guardados counts products written; removals are counted separately by the writer, and only
    // those that were present.
    r.guardados = int(std::count_if(lote.cambios.cbegin(), lote.cambios.cend(),
                                    [](const auto& f) { return f.has_value(); }));
    r.quitados = *quitados;
    // Emitted only after the commit, so listeners read the new data through their own connection.
    Q_EMIT cambiado();
    co_return r;
}

QCoro::Task<EspejoCatalogo::Lote> EspejoCatalogo::_leerProductos(OdooPtr odoo, QString marca, bool completo,
                                                                 bool sinImpuestos)
{
    Lote lote;
    lote.sinImpuestos = sinImpuestos;
    // La primera vez, solo lo que se vende; después, todo lo cambiado, archivados incluidos, para
    // quitar del espejo lo que ya no se vende.
    QJsonArray base;
    // Complete: only sale_ok products; incremental with a mark: written since the mark minus the
    // overlap; incremental without a mark: every product, archived included.
    if (completo)
        base.append(termino(QStringLiteral("sale_ok"), QStringLiteral("="), true));
    else if (!marca.isEmpty())
        base.append(termino(QStringLiteral("write_date"), QStringLiteral(">"), desdeMarca(marca)));
    co_await _leerPaginas(odoo, base, completo, lote);
    // The template pass is needed only for an incremental read that has a mark.
    if (completo || marca.isEmpty()) co_return lote;

    // El precio, el código y el nombre viven en la plantilla, y escribirla no cambia el write_date de sus
    // variantes: se vuelven a leer las variantes de las plantillas cambiadas.
    const QJsonValue plantillas = co_await odoo->_call(kPlantilla, QStringLiteral("search_read"),
                                                       argsPlantillas(desdeMarca(marca)), kwargsPlantillas());
    QJsonArray ids;
    for (const QJsonValue& v : plantillas.toArray()) {
        const QJsonObject m = v.toObject();
        ids.append(LecturaOdoo::id(m));
        // Template write dates also advance the mark, so the same template changes are not re-read
        // next time except through the overlap.
        lote.marca = qMax(lote.marca, LecturaOdoo::soloTexto(m, QStringLiteral("write_date")));
    }
    // Por tandas: un servidor no acepta listas sin fin en un dominio.
    for (qsizetype i = 0; i < ids.size(); i += kPagina / 2) {
        QJsonArray tanda;
        for (qsizetype j = i; j < qMin(ids.size(), i + kPagina / 2); ++j)
            tanda.append(ids.at(j));
        // Variants read here replace any entry for the same product read in the first pass.
        co_await _leerPaginas(odoo, dePlantillas(tanda), false, lote);
    }
    co_return lote;
}

QCoro::Task<> EspejoCatalogo::_leerPaginas(OdooPtr odoo, QJsonArray base, bool completo, Lote& lote)
{
    const QJsonObject kwargs = kwargsPagina(completo);
    // Páginas por (write_date, id): lo que cambia mientras se lee pasa al final y se lee en esta misma
    // pasada, en vez de correrse entre páginas como con un desplazamiento.
    QString ultimaFecha;
    int ultimoId = 0;
    for (;;) {
        QJsonArray dominio = base;
        // ultimoId 0 means no cursor yet, so the first page uses only the base terms.
        if (ultimoId) tras(dominio, ultimaFecha, ultimoId);
        const QJsonArray args = argsPagina(dominio, !lote.sinImpuestos);
        QJsonValue respuesta;
        try {
            respuesta = co_await odoo->_call(kProducto, QStringLiteral("search_read"), args, kwargs);
        } catch (const OdooError& e) {
            // An error naming taxes_id switches the batch to reading without it and retries the
            // same page; any other error, or a second one, goes to the caller.
            if (lote.sinImpuestos || !e.mensaje().contains(kImpuestos)) throw;
            lote.sinImpuestos = true;
            continue;
        }
        // Anything but a list is treated as a bad reply and aborts the whole refresh.
        if (!respuesta.isArray())
            throw ErrorRed(ErrorRed::RespuestaInvalida, QStringLiteral("Se esperaba una lista"));
        const QJsonArray registros = respuesta.toArray();
        for (const QJsonValue& v : registros) {
            const QJsonObject m = v.toObject();
            const int id = LecturaOdoo::id(m);
            const QString escrito = LecturaOdoo::soloTexto(m, QStringLiteral("write_date"));
            lote.marca = qMax(lote.marca, escrito);
            // The cursor is the last record of the page in (write_date, id) order, which the next
            // page starts after.
            ultimaFecha = escrito;
            ultimoId = id;
            // Lo leído después es lo más nuevo: reemplaza lo de antes del mismo producto.
            if (!activo(m, QStringLiteral("active")) || !activo(m, QStringLiteral("sale_ok"))) {
                // nullopt marks the product for removal from the mirror.
                lote.cambios.insert(id, std::nullopt);
                continue;
            }
            Fila f;
            f.producto.articulo = Articulo::desde(m);
            f.producto.plantillaId = primerId(m.value(QStringLiteral("product_tmpl_id")), id);
            f.producto.codigoBarras = LecturaOdoo::soloTexto(m, QStringLiteral("barcode"));
            // Sin el campo (servidor que no lo tiene) se vende gravado; una lista vacía es exento.
            const QJsonValue impuestos = m.value(kImpuestos);
            // Example: taxes_id [] gives exempt, [3] gives taxed, and a missing field gives taxed.
            f.producto.gravado =
                impuestos.isUndefined() || impuestos.isNull() || !impuestos.toArray().isEmpty();
            // Category entries that are not numbers are skipped.
            for (const QJsonValue& c : m.value(QStringLiteral("pos_categ_ids")).toArray())
                if (c.isDouble()) f.producto.categorias.append(int(c.toInteger()));
            f.nombre = LecturaOdoo::soloTexto(m, QStringLiteral("name"));
            if (f.nombre.isEmpty()) f.nombre = f.producto.articulo.nombreMostrar();
            lote.cambios.insert(id, f);
        }
        // A full page always asks for another, which may come back empty.
        if (registros.size() < kPagina) break;
    }
}

// Copies of the batch and arguments run on the global thread pool with their own connection, since
// a Qt SQL connection may only be used from the thread that created it.
QFuture<std::optional<int>> EspejoCatalogo::_escribirAparte(const QString& ruta, const Lote& lote,
                                                            const QList<Categoria>& cats, bool completo,
                                                            const QString& marcaNueva)
{
    // The promise lives in a shared_ptr because the task lambda must be copyable while QPromise is
    // not.
    auto promesa = std::make_shared<QPromise<std::optional<int>>>();
    QFuture<std::optional<int>> futuro = promesa->future();
    promesa->start();
    QThreadPool::globalInstance()->start([promesa, ruta, lote, cats, completo, marcaNueva] {
        static std::atomic<int> siguiente{0};
        // A fresh connection name per write keeps concurrent writers to the same file apart.
        const QString conexion = QStringLiteral("espejo_escritura:%1:%2").arg(ruta).arg(siguiente++);
        std::optional<int> r;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
            db.setDatabaseName(ruta);
            if (db.open()) {
                QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
                // Otro espejo del mismo archivo (abierto mientras este escribía) espera su turno.
                QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=10000"));
                r = _escribir(db, lote, cats, completo, marcaNueva);
            }
            db.close();
        }
        // removeDatabase runs after the block has destroyed the db handle; the result is published
        // only afterwards.
        QSqlDatabase::removeDatabase(conexion);
        promesa->addResult(r);
        promesa->finish();
    });
    return futuro;
}

std::optional<int> EspejoCatalogo::_escribir(QSqlDatabase& db, const Lote& lote, const QList<Categoria>& cats,
                                             bool completo, const QString& marcaNueva)
{
    if (!db.transaction()) return std::nullopt;
    int quitados = 0;
    const bool ok = [&] {
        QSqlQuery q(db);
        // A complete load empties products and their category links first, so anything not in the
        // batch disappears; these deletions are not counted in quitados.
        if (completo && (!q.exec(QStringLiteral("DELETE FROM producto")) ||
                         !q.exec(QStringLiteral("DELETE FROM producto_categoria"))))
            return false;

        QSqlQuery quitarProducto(db), quitarCategorias(db), poner(db), ponerCategoria(db);
        quitarProducto.prepare(QStringLiteral("DELETE FROM producto WHERE id = ?"));
        quitarCategorias.prepare(QStringLiteral("DELETE FROM producto_categoria WHERE producto = ?"));
        poner.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO producto (id, plantilla, nombre, nombre_mostrar, referencia, "
            "codigo_barras, "
            "precio, gravado, unidad, existencia, busqueda) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ponerCategoria.prepare(QStringLiteral("INSERT OR IGNORE INTO producto_categoria VALUES (?, ?)"));

        for (auto it = lote.cambios.cbegin(); it != lote.cambios.cend(); ++it) {
            if (!it.value()) {
                quitarProducto.addBindValue(it.key());
                quitarCategorias.addBindValue(it.key());
                if (!quitarProducto.exec() || !quitarCategorias.exec()) return false;
                // A removal counts only when the product row existed.
                quitados += quitarProducto.numRowsAffected() > 0 ? 1 : 0;
                continue;
            }
            const Fila& f = *it.value();
            const ProductoEspejo& p = f.producto;
            const Articulo& a = p.articulo;
            // The values follow the INSERT column list exactly; busqueda folds the template name,
            // the default code and the barcode together.
            for (const QVariant& v :
                 {QVariant(a.id()), QVariant(p.plantillaId), texto(f.nombre), texto(a.nombre()),
                  texto(a.codigo()), texto(p.codigoBarras), QVariant(a.precio()), QVariant(p.gravado ? 1 : 0),
                  texto(a.unidad()), QVariant(a.existencia()),
                  texto(plegado(f.nombre, a.codigo(), p.codigoBarras))})
                poner.addBindValue(v);
            if (!poner.exec()) return false;
            // Incremental writes drop the product's old category links before adding the current
            // ones; a complete load already emptied the table.
            if (!completo) {
                quitarCategorias.addBindValue(a.id());
                if (!quitarCategorias.exec()) return false;
            }
            for (int c : p.categorias) {
                ponerCategoria.addBindValue(a.id());
                ponerCategoria.addBindValue(c);
                if (!ponerCategoria.exec()) return false;
            }
        }

        // Categories are replaced wholesale on every refresh, with the list position stored as
        // orden.
        if (!q.exec(QStringLiteral("DELETE FROM categoria"))) return false;
        QSqlQuery ponerCat(db);
        ponerCat.prepare(QStringLiteral("INSERT OR REPLACE INTO categoria VALUES (?, ?, ?, ?)"));
        for (qsizetype i = 0; i < cats.size(); ++i) {
            const Categoria& c = cats.at(i);
            ponerCat.addBindValue(c.id);
            ponerCat.addBindValue(texto(c.nombre));
            // A category without a parent is stored as a typed integer NULL, which categorias()
            // reads back as no padreId.
            ponerCat.addBindValue(c.padreId ? QVariant(*c.padreId) : QVariant(QMetaType(QMetaType::Int)));
            ponerCat.addBindValue(int(i));
            if (!ponerCat.exec()) return false;
        }

        QSqlQuery meta(db);
        meta.prepare(QStringLiteral("INSERT OR REPLACE INTO meta VALUES (?, ?)"));
        // The mark and "cargado" are written in the same transaction as the products, so a failed
        // write changes neither.
        for (const auto& [clave, valor] : {std::pair{QStringLiteral("marca"), marcaNueva},
                                           std::pair{QStringLiteral("cargado"), QStringLiteral("1")}}) {
            meta.addBindValue(clave);
            meta.addBindValue(valor);
            if (!meta.exec()) return false;
        }
        return true;
    }();
    // A failed commit is rolled back too, and the caller sees nullopt.
    if (!ok || !db.commit()) {
        db.rollback();
        return std::nullopt;
    }
    return quitados;
}

std::optional<Articulo> EspejoCatalogo::porCodigo(const QString& codigo) const
{
    // Surrounding spaces are dropped; an empty code finds nothing.
    const QString c = codigo.trimmed();
    if (!_abierto || c.isEmpty()) return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(_conexion, false));
    q.setForwardOnly(true);
    // Barcode is tried before reference, and with duplicates the lowest product id wins.
    for (const char* columna : {"codigo_barras", "referencia"}) {
        q.prepare(QStringLiteral("SELECT %1 FROM producto p WHERE p.%2 = ? ORDER BY p.id LIMIT 1")
                      .arg(QLatin1String(kColumnasArticulo), QLatin1String(columna)));
        q.addBindValue(c);
        if (q.exec() && q.next()) return articuloDe(q);
    }
    // Una etiqueta de balanza trae el código del producto con ceros a la izquierda ("001001" para la
    // referencia "1001"): un número corto se compara por su valor, como lo hace el servidor.
    static const QRegularExpression corto(QStringLiteral("^[0-9]{1,6}$"));
    QString valor = c;
    // Example: "001001" becomes "1001"; "000" becomes empty and finds nothing.
    while (valor.startsWith(QLatin1Char('0')))
        valor.remove(0, 1);
    // Only inputs of one to six digits get the numeric comparison.
    if (!corto.match(c).hasMatch() || valor.isEmpty()) return std::nullopt;
    // Only all-digit references and barcodes take part, compared without their leading zeros.
    q.prepare(QStringLiteral("SELECT %1 FROM producto p WHERE "
                             "(p.referencia NOT GLOB '*[^0-9]*' AND ltrim(p.referencia, '0') = ?) OR "
                             "(p.codigo_barras NOT GLOB '*[^0-9]*' AND ltrim(p.codigo_barras, '0') = ?) "
                             "ORDER BY p.id LIMIT 1")
                  .arg(QLatin1String(kColumnasArticulo)));
    q.addBindValue(valor);
    q.addBindValue(valor);
    if (q.exec() && q.next()) return articuloDe(q);
    return std::nullopt;
}

QList<Articulo> EspejoCatalogo::buscar(const QString& texto, std::optional<int> categoriaId, int limite) const
{
    QList<Articulo> lista;
    if (!_abierto) return lista;
    const QString t = texto.trimmed();
    // "WHERE 1" lets the optional conditions be appended each with AND.
    QString sql = QStringLiteral("SELECT %1 FROM producto p WHERE 1").arg(QLatin1String(kColumnasArticulo));
    if (categoriaId)
        sql =
            QStringLiteral("WITH RECURSIVE rama(id) AS (SELECT ? UNION SELECT c.id FROM categoria c "
                           "JOIN rama ON c.padre = rama.id) ") +
            sql +
            QStringLiteral(" AND p.id IN (SELECT producto FROM producto_categoria WHERE categoria IN rama)");
    if (!t.isEmpty()) sql += QStringLiteral(" AND p.busqueda LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY p.nombre, p.id LIMIT ?");
    QSqlQuery q(QSqlDatabase::database(_conexion, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    // Bind order must follow placeholder order: category, then pattern, then limit.
    if (categoriaId) q.addBindValue(*categoriaId);
    if (!t.isEmpty()) q.addBindValue(patronContiene(t));
    q.addBindValue(limite);
    // A failed query yields an empty list, the same as no matches.
    if (!q.exec()) return lista;
    while (q.next())
        lista.append(articuloDe(q));
    return lista;
}

QList<Categoria> EspejoCatalogo::categorias() const
{
    QList<Categoria> lista;
    if (!_abierto) return lista;
    QSqlQuery q(QSqlDatabase::database(_conexion, false));
    q.setForwardOnly(true);
    // orden restores the order in which the server sent the categories.
    if (!q.exec(QStringLiteral("SELECT id, nombre, padre FROM categoria ORDER BY orden"))) return lista;
    while (q.next()) {
        Categoria c;
        c.id = q.value(0).toInt();
        c.nombre = q.value(1).toString();
        // A NULL parent leaves padreId empty, marking a top-level category.
        if (!q.value(2).isNull()) c.padreId = q.value(2).toInt();
        lista.append(c);
    }
    return lista;
}

std::optional<ProductoEspejo> EspejoCatalogo::producto(int productoId) const
{
    if (!_abierto) return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(_conexion, false);
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT %1, p.plantilla, p.codigo_barras, p.gravado FROM producto p WHERE p.id = ?")
            .arg(QLatin1String(kColumnasArticulo)));
    q.addBindValue(productoId);
    if (!q.exec() || !q.next()) return std::nullopt;
    ProductoEspejo p;
    p.articulo = articuloDe(q);
    // Indexes 6 to 8 are the extra columns after the six in kColumnasArticulo.
    p.plantillaId = q.value(6).toInt();
    p.codigoBarras = q.value(7).toString();
    p.gravado = q.value(8).toInt() != 0;
    QSqlQuery c(db);
    c.prepare(
        QStringLiteral("SELECT categoria FROM producto_categoria WHERE producto = ? ORDER BY categoria"));
    c.addBindValue(productoId);
    // If reading the categories fails, the product is still returned with an empty category list.
    if (c.exec())
        while (c.next())
            p.categorias.append(c.value(0).toInt());
    return p;
}

int EspejoCatalogo::cantidad() const
{
    if (!_abierto) return 0;
    QSqlQuery q(QSqlDatabase::database(_conexion, false));
    // A closed mirror or a failed count both give 0.
    return q.exec(QStringLiteral("SELECT count(*) FROM producto")) && q.next() ? q.value(0).toInt() : 0;
}
