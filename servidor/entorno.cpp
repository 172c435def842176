#include "servidor/entorno.h"

#include "servidor/base_tienda.h"
#include "servidor/dominio.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace TarinTienda {

namespace {

// SQLite limita los parámetros por sentencia: las listas largas de ids van por tandas.
constexpr qsizetype tanda = 500;

QString marcas(qsizetype n)
{
    QStringList r;
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        r << QStringLiteral("?");
    return r.join(QLatin1Char(','));
}

QString ahoraUtc()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

Entorno::Entorno(BaseTienda& base, const Registro& registro, qint64 uid, bool admin)
    : _base(base), _registro(registro), _uid(uid), _admin(admin)
{
}

const Modelo& Entorno::modelo(const QString& nombre) const
{
    const Modelo* m = _registro.buscar(nombre);
    if (!m)
        throw ErrorOdoo{QStringLiteral("builtins.KeyError"),
                        QStringLiteral("El modelo «%1» no existe.").arg(nombre)};
    return *m;
}

QHash<qint64, QString> Entorno::nombres(const Modelo& m, const QList<qint64>& ids)
{
    QHash<qint64, QString> r;
    const Campo* nombre = m.buscar(m.campoNombre());
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        QVariantList params;
        for (qint64 id : parte)
            params << id;
        const QString sql =
            QStringLiteral("SELECT id, %1 FROM \"%2\" WHERE id IN (%3)")
                .arg(nombre ? QStringLiteral("\"%1\"").arg(nombre->nombre) : QStringLiteral("NULL"),
                     m.tabla(), marcas(parte.size()));
        QSqlQuery q = _base.ejecutar(sql, params);
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString n = q.value(1).toString();
            r.insert(id, n.isEmpty() ? QStringLiteral("%1,%2").arg(m.nombre()).arg(id) : n);
        }
    }
    return r;
}

QJsonArray Entorno::leer(const QString& nombreModelo, const QList<qint64>& idsPedidos,
                         const QStringList& pedidos)
{
    const Modelo& m = modelo(nombreModelo);
    QStringList campos = pedidos.isEmpty() ? m.legibles() : pedidos;
    bool conNombre = false;
    QList<const Campo*> columnas;
    for (const QString& n : campos) {
        if (n == QLatin1String("display_name")) {
            conNombre = true;
            continue;
        }
        const Campo* c = m.buscar(n);
        if (!c || c->privado)
            throw ErrorOdoo::validacion(QStringLiteral("Campo desconocido «%1» en «%2».").arg(n, m.nombre()));
        if (c->nombre != QLatin1String("id") && !columnas.contains(c)) columnas << c;
    }

    QList<qint64> ids;
    QSet<qint64> vistos;
    for (qint64 id : idsPedidos)
        if (!vistos.contains(id)) {
            vistos.insert(id);
            ids << id;
        }

    QStringList cols{QStringLiteral("id")};
    for (const Campo* c : columnas)
        cols << QStringLiteral("\"%1\"").arg(c->nombre);

    QHash<qint64, QVariantList> filas;
    for (qsizetype i = 0; i < ids.size(); i += tanda) {
        const QList<qint64> parte = ids.mid(i, tanda);
        QVariantList params;
        for (qint64 id : parte)
            params << id;
        QSqlQuery q = _base.ejecutar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE id IN (%3)")
                                         .arg(cols.join(QLatin1Char(',')), m.tabla(), marcas(parte.size())),
                                     params);
        while (q.next()) {
            QVariantList fila;
            for (qsizetype k = 0; k < cols.size(); ++k)
                fila << q.value(int(k));
            filas.insert(q.value(0).toLongLong(), fila);
        }
    }
    for (qint64 id : ids)
        if (!filas.contains(id))
            throw ErrorOdoo::faltante(
                QStringLiteral("El registro no existe o fue borrado (%1, %2).").arg(m.nombre()).arg(id));

    // Nombres de los destinos de cada relación, una consulta por modelo destino.
    QHash<QString, QHash<qint64, QString>> nombresPorModelo;
    for (qsizetype k = 0; k < columnas.size(); ++k) {
        const Campo* c = columnas.at(k);
        if (c->tipo != TipoCampo::Relacion) continue;
        QList<qint64> destino;
        for (const QVariantList& fila : std::as_const(filas))
            if (!fila.at(k + 1).isNull()) destino << fila.at(k + 1).toLongLong();
        const Modelo* cm = _registro.buscar(c->comodelo);
        nombresPorModelo[c->comodelo].insert(nombres(*cm, destino));
    }
    const QHash<qint64, QString> propios = conNombre ? nombres(m, ids) : QHash<qint64, QString>{};

    QJsonArray r;
    for (qint64 id : ids) {
        const QVariantList& fila = filas.value(id);
        QJsonObject o{{QStringLiteral("id"), id}};
        for (qsizetype k = 0; k < columnas.size(); ++k) {
            const Campo* c = columnas.at(k);
            const QVariant v = fila.at(k + 1);
            if (c->tipo == TipoCampo::Relacion && !v.isNull()) {
                const qint64 destino = v.toLongLong();
                const QString n = nombresPorModelo.value(c->comodelo).value(destino);
                // Un destino borrado se lee como vacío, igual que Odoo tras un ondelete "set null".
                o.insert(c->nombre, n.isNull() ? QJsonValue(false) : QJsonValue(QJsonArray{destino, n}));
            } else {
                o.insert(c->nombre, c->aOdoo(v));
            }
        }
        if (conNombre) o.insert(QStringLiteral("display_name"), propios.value(id));
        r.append(o);
    }
    return r;
}

QList<qint64> Entorno::buscar(const QString& nombreModelo, const QJsonArray& dominio, qint64 desde,
                              qint64 limite, const QString& orden, bool soloActivos)
{
    const Modelo& m = modelo(nombreModelo);
    const FiltroSql f = compilarDominio(_registro, m, dominio, soloActivos);
    QString sql = QStringLiteral("SELECT \"%1\".id FROM \"%1\" WHERE %2 ORDER BY %3")
                      .arg(m.tabla(), f.sql, compilarOrden(m, orden));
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

qint64 Entorno::contar(const QString& nombreModelo, const QJsonArray& dominio, bool soloActivos)
{
    const Modelo& m = modelo(nombreModelo);
    const FiltroSql f = compilarDominio(_registro, m, dominio, soloActivos);
    QSqlQuery q = _base.ejecutar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(m.tabla(), f.sql),
                                 f.parametros);
    return q.next() ? q.value(0).toLongLong() : 0;
}

void Entorno::_comprobarEscritura(const Modelo& m) const
{
    if (m.soloAdminEscribe() && !_admin)
        throw ErrorOdoo::acceso(
            QStringLiteral("Sólo un administrador puede modificar «%1».").arg(m.nombre()));
}

QVariantMap Entorno::_columnas(const Modelo& m, QJsonObject& valores, const QList<qint64>& ids)
{
    ColumnasInternas internas;
    if (m.preparador()) m.preparador()(*this, valores, internas, ids);

    QVariantMap r;
    for (auto it = valores.constBegin(); it != valores.constEnd(); ++it) {
        const Campo* c = m.buscar(it.key());
        if (!c || c->privado)
            throw ErrorOdoo::validacion(
                QStringLiteral("Campo desconocido «%1» en «%2».").arg(it.key(), m.nombre()));
        if (c->soloLectura)
            throw ErrorOdoo::validacion(
                QStringLiteral("El campo «%1» de «%2» no se puede escribir.").arg(it.key(), m.nombre()));
        const QVariant v = c->aColumna(it.value(), m.nombre());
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
    for (auto it = internas.constBegin(); it != internas.constEnd(); ++it) {
        if (!m.buscar(it.key()))
            throw ErrorOdoo::interno(QStringLiteral("Columna interna desconocida «%1».").arg(it.key()));
        r.insert(it.key(), it.value());
    }
    return r;
}

qint64 Entorno::crear(const QString& nombreModelo, QJsonObject valores)
{
    const Modelo& m = modelo(nombreModelo);
    _comprobarEscritura(m);
    for (const Campo& c : m.campos())
        if (!c.porDefecto.isNull() && !c.porDefecto.isUndefined() && !valores.contains(c.nombre))
            valores.insert(c.nombre, c.porDefecto);
    QVariantMap cols = _columnas(m, valores, {});
    for (const Campo& c : m.campos())
        if (c.requerido && cols.value(c.nombre).isNull())
            throw ErrorOdoo::validacion(
                QStringLiteral("Falta el campo obligatorio «%1» en «%2».").arg(c.nombre, m.nombre()));
    const QString ahora = ahoraUtc();
    cols.insert(QStringLiteral("create_date"), ahora);
    cols.insert(QStringLiteral("write_date"), ahora);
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
    return q.lastInsertId().toLongLong();
}

void Entorno::escribir(const QString& nombreModelo, const QList<qint64>& ids, QJsonObject valores)
{
    const Modelo& m = modelo(nombreModelo);
    _comprobarEscritura(m);
    if (ids.isEmpty()) return;
    // Todos los ids deben existir antes de tocar nada.
    leer(nombreModelo, ids, {QStringLiteral("id")});
    QVariantMap cols = _columnas(m, valores, ids);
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
}

} // namespace TarinTienda
