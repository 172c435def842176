#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace TarinTienda {

class BaseTienda;
class Modelo;
class Registro;

// Las operaciones genéricas de Odoo sobre cualquier modelo del registro, en nombre de un usuario.
class Entorno
{
public:
    // uid 0: el propio servidor (comandos de administración, datos de demostración).
    Entorno(BaseTienda& base, const Registro& registro, qint64 uid, bool admin);

    BaseTienda& base() const { return _base; }
    const Registro& registro() const { return _registro; }
    qint64 uid() const { return _uid; }
    bool admin() const { return _admin; }

    // Lanza ErrorOdoo si el modelo no guarda registros.
    const Modelo& modelo(const QString& nombre) const;

    QJsonArray leer(const QString& modelo, const QList<qint64>& ids, const QStringList& campos = {});
    QList<qint64> buscar(const QString& modelo, const QJsonArray& dominio, qint64 desde = 0,
                         qint64 limite = -1, const QString& orden = {}, bool soloActivos = true);
    qint64 contar(const QString& modelo, const QJsonArray& dominio, bool soloActivos = true);
    qint64 crear(const QString& modelo, QJsonObject valores);
    void escribir(const QString& modelo, const QList<qint64>& ids, QJsonObject valores);

    // Nombre visible de cada id (many2one y display_name).
    QHash<qint64, QString> nombres(const Modelo& modelo, const QList<qint64>& ids);

private:
    QVariantMap _columnas(const Modelo& m, QJsonObject& valores, const QList<qint64>& ids);
    void _comprobarEscritura(const Modelo& m) const;

    BaseTienda& _base;
    const Registro& _registro;
    qint64 _uid;
    bool _admin;
};

} // namespace TarinTienda
