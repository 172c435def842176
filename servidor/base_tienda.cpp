/*
 * Wraps one SQLite file as a named Qt connection in WAL mode with full sync. It adds the SQL
 * functions tarin_plegar and tarin_orden, built from plegar and claveOrden. ejecutar is the single
 * path for SQL: it prepares, binds positional values, runs and throws ErrorOdoo::interno on any
 * failure. migrar builds the schema described by the Registro's models, then runs its data steps.
 * Each step is recorded by name in tarin_migracion, so it is applied once per file.
 */
#include "servidor/base_tienda.h"

#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <sqlite3.h>

namespace TarinTienda {

namespace {

// Adapts a QString transform into a one-argument SQLite function. SQL NULL stays NULL and the
// argument is read as UTF-8 with its byte length. SQLITE_TRANSIENT makes SQLite copy the result
// before the local QByteArray is freed.
template <QString (*transformar)(const QString&)>
void funcionTexto(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int largo = sqlite3_value_bytes(argv[0]);
    const QByteArray r = transformar(QString::fromUtf8(texto, largo)).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

QString ahoraUtc()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString plegar(const QString& texto)
{
    return texto.toCaseFolded();
}

// Builds a sort key that ignores accents and case. NFD splits letters from their marks, nonspacing
// marks are dropped and the rest is case folded, so "Ñandú" gives "nandu".
QString claveOrden(const QString& texto)
{
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r.toCaseFolded();
}

// The UUID gives each connection a unique name, since QSqlDatabase keeps connections in a
// process-wide registry by name.
BaseTienda::BaseTienda(const QString& ruta, const QString& nombre)
    : _nombre(nombre), _conexion(QStringLiteral("tienda-") + QUuid::createUuid().toString())
{
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
    _db.setDatabaseName(ruta);
    // Un comando de administración puede escribir mientras el servidor corre: se espera en vez de fallar.
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // When the constructor throws the destructor does not run, so the handle is released and the
    // connection removed here.
    if (!_db.open()) {
        const QString error = _db.lastError().text();
        _db = QSqlDatabase();
        QSqlDatabase::removeDatabase(_conexion);
        throw ErrorOdoo::interno(QStringLiteral("No se pudo abrir la base «%1»: %2").arg(nombre, error));
    }
    ejecutar(QStringLiteral("PRAGMA journal_mode=WAL"));
    // FULL: una venta respondida sobrevive a un corte de luz; con NORMAL en WAL podía perderse y su
    // número de e-CF darse otra vez. Cuesta un fsync por confirmación, nada para una tienda.
    ejecutar(QStringLiteral("PRAGMA synchronous=FULL"));
    // This runs on every open because SQLite functions belong to the connection, not to the file.
    _registrarFunciones();
}

BaseTienda::~BaseTienda()
{
    // The connection is closed and this copy of the handle dropped before removeDatabase, which
    // expects no live QSqlDatabase under that name.
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_conexion);
}

void BaseTienda::_registrarFunciones()
{
    const QVariant h = _db.driver()->handle();
    // The driver hands back the raw connection inside a QVariant, and the type name check guards
    // the cast below.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw ErrorOdoo::interno(QStringLiteral("El controlador SQLite no expone su conexión."));
    sqlite3* conexion = *static_cast<sqlite3* const*>(h.data());
    // SQLITE_DETERMINISTIC tells SQLite that equal inputs give equal outputs, which lets the
    // functions be used in indexes and optimised.
    const int banderas = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function(conexion, "tarin_plegar", 1, banderas, nullptr, funcionTexto<plegar>, nullptr,
                                nullptr) != SQLITE_OK ||
        sqlite3_create_function(conexion, "tarin_orden", 1, banderas, nullptr, funcionTexto<claveOrden>,
                                nullptr, nullptr) != SQLITE_OK)
        throw ErrorOdoo::interno(
            QStringLiteral("No se pudieron registrar las funciones de texto en SQLite."));
}

QSqlQuery BaseTienda::ejecutar(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q(_db);
    // The query is forward-only, and the values bind in list order to the "?" placeholders.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ErrorOdoo::interno(QStringLiteral("Error interno de la base: %1").arg(q.lastError().text()));
    for (const QVariant& p : parametros)
        q.addBindValue(p);
    if (!q.exec())
        throw ErrorOdoo::interno(QStringLiteral("Error interno de la base: %1").arg(q.lastError().text()));
    return q;
}

void BaseTienda::_empezar()
{
    // IMMEDIATE takes the write lock at BEGIN, so a concurrent writer is waited for at the start,
    // up to the busy timeout.
    ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
}

void BaseTienda::_confirmar()
{
    ejecutar(QStringLiteral("COMMIT"));
}

void BaseTienda::_deshacer()
{
    // A plain QSqlQuery is used instead of ejecutar, so a failing ROLLBACK is ignored rather than
    // raising another ErrorOdoo.
    QSqlQuery q(_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

void BaseTienda::migrar(const Registro& registro)
{
    enTransaccion([&] {
        ejecutar(QStringLiteral("CREATE TABLE IF NOT EXISTS tarin_migracion ("
                                "numero INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "paso TEXT NOT NULL UNIQUE, aplicado TEXT NOT NULL)"));
        QSet<QString> hechos;
        for (const QString& p : migraciones())
            hechos.insert(p);

        // Runs sql only if paso is not yet recorded and then records it, so a repeated migration
        // on the same file does nothing.
        auto aplicar = [&](const QString& paso, const QString& sql) {
            if (hechos.contains(paso)) return;
            ejecutar(sql);
            ejecutar(QStringLiteral("INSERT INTO tarin_migracion (paso, aplicado) VALUES (?, ?)"),
                     {paso, ahoraUtc()});
            hechos.insert(paso);
        };

        for (const Modelo* m : registro.modelos()) {
            const QString t = m->tabla();
            aplicar(QStringLiteral("tabla %1").arg(t),
                    QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (id INTEGER PRIMARY KEY AUTOINCREMENT)")
                        .arg(t));
            // Columnas presentes aunque la tabla de migraciones no las conozca (archivo copiado a mano).
            QSet<QString> columnas;
            QSqlQuery info = ejecutar(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t));
            while (info.next())
                columnas.insert(info.value(1).toString());
            for (const Campo& c : m->campos()) {
                if (c.nombre == QLatin1String("id")) continue;
                // A many-to-many field without relacionado gets a pair table keyed by
                // (registro_id, destino_id). The extra index serves lookups by destino_id, which
                // the key's column order does not.
                if (c.tipo == TipoCampo::Muchos && c.relacionado.isEmpty()) {
                    // Los pares de un many2many van en su propia tabla.
                    const QString rel = c.tablaRelacion(t);
                    aplicar(
                        QStringLiteral("tabla %1").arg(rel),
                        QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (registro_id INTEGER NOT NULL, "
                                       "destino_id INTEGER NOT NULL, PRIMARY KEY (registro_id, destino_id))")
                            .arg(rel));
                    aplicar(
                        QStringLiteral("indice %1.destino_id").arg(rel),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS \"i_%1_destino\" ON \"%1\" (destino_id)")
                            .arg(rel));
                    continue;
                }
                if (!c.almacenado()) continue;
                const QString paso = QStringLiteral("columna %1.%2").arg(t, c.nombre);
                // A column already present is only recorded and never altered.
                if (columnas.contains(c.nombre)) {
                    if (!hechos.contains(paso)) {
                        ejecutar(QStringLiteral("INSERT INTO tarin_migracion (paso, aplicado) VALUES (?, ?)"),
                                 {paso, ahoraUtc()});
                        hechos.insert(paso);
                    }
                    continue;
                }
                aplicar(
                    paso,
                    QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(t, c.nombre, c.tipoSql()));
                // Rows that existed before the new column get the boolean default as 1 or 0
                // instead of NULL.
                if (c.tipo == TipoCampo::Logico && c.porDefecto.isBool())
                    ejecutar(
                        QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%2\" IS NULL").arg(t, c.nombre),
                        {c.porDefecto.toBool() ? 1 : 0});
            }
            // This second pass runs after every column exists. Unique fields get a unique index,
            // and otherwise relations and indexado fields get a plain one.
            for (const Campo& c : m->campos()) {
                if (!c.almacenado()) continue;
                if (c.unico)
                    aplicar(QStringLiteral("indice unico %1.%2").arg(t, c.nombre),
                            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"u_%1_%2\" ON \"%1\" (\"%2\")")
                                .arg(t, c.nombre));
                else if (c.tipo == TipoCampo::Relacion || c.indexado)
                    aplicar(QStringLiteral("indice %1.%2").arg(t, c.nombre),
                            QStringLiteral("CREATE INDEX IF NOT EXISTS \"i_%1_%2\" ON \"%1\" (\"%2\")")
                                .arg(t, c.nombre));
            }
            // For composite indexes, columns {"a", "b"} on table t give the step "indice t(a, b)"
            // and the index "i_t_a_b" on ("a", "b").
            for (const QStringList& columnas : m->indices())
                aplicar(QStringLiteral("indice %1(%2)").arg(t, columnas.join(QStringLiteral(", "))),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS \"i_%1_%2\" ON \"%1\" (\"%3\")")
                            .arg(t, columnas.join(QLatin1Char('_')), columnas.join(QStringLiteral("\", \""))));
        }
        // Data steps run once the schema is complete, each at most once under the name "datos
        // <nombre>".
        Entorno servidor(*this, registro, 0, true);
        for (const auto& [nombre, paso] : registro.pasosDeDatos()) {
            const QString clave = QStringLiteral("datos %1").arg(nombre);
            if (hechos.contains(clave)) continue;
            paso(servidor);
            ejecutar(QStringLiteral("INSERT INTO tarin_migracion (paso, aplicado) VALUES (?, ?)"),
                     {clave, ahoraUtc()});
            hechos.insert(clave);
        }
    });
}

QStringList BaseTienda::migraciones()
{
    QStringList r;
    QSqlQuery q = ejecutar(QStringLiteral("SELECT paso FROM tarin_migracion ORDER BY numero"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

} // namespace TarinTienda
