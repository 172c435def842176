#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TarinTienda {

class BaseTienda;
struct Campo;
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
    // El mismo usuario con los permisos del propio servidor: para que un método propio escriba, con sus
    // chequeos ya hechos, lo que create/write no dejan tocar.
    Entorno comoServidor() const;

    // Lanza ErrorOdoo si el modelo no guarda registros.
    const Modelo& modelo(const QString& nombre) const;

    QJsonArray leer(const QString& modelo, const QList<qint64>& ids, const QStringList& campos = {});
    QList<qint64> buscar(const QString& modelo, const QJsonArray& dominio, qint64 desde = 0,
                         qint64 limite = -1, const QString& orden = {}, bool soloActivos = true);
    qint64 contar(const QString& modelo, const QJsonArray& dominio, bool soloActivos = true);
    qint64 crear(const QString& modelo, QJsonObject valores);
    void escribir(const QString& modelo, const QList<qint64>& ids, QJsonObject valores);
    // Borra los registros y sus pares many2many. Quien apunta a ellos con un many2one obligatorio se borra
    // también; con uno opcional queda vacío (ondelete "cascade" y "set null" de Odoo).
    void borrar(const QString& modelo, const QList<qint64>& ids);
    // Marca los registros como escritos ahora (write_date, write_uid), y a los que delegan en ellos: un
    // cambio que no pasa por sus columnas (sus enlaces, la existencia) también lo ve un refresco.
    void tocar(const QString& modelo, const QList<qint64>& ids);

    // Nombre visible de cada id (many2one y display_name).
    QHash<qint64, QString> nombres(const Modelo& modelo, const QList<qint64>& ids);

private:
    // Lo que una escritura pide, repartido: columnas propias, many2many y valores para cada relación
    // de los campos relacionados.
    struct Escritura
    {
        QVariantMap columnas;
        QList<QPair<const Campo*, QJsonValue>> muchos;
        QMap<QString, QJsonObject> relacionados;
    };
    Escritura _separar(const Modelo& m, QJsonObject& valores, const QList<qint64>& ids);
    void _comprobarEscritura(const Modelo& m) const;
    // Valores en forma Odoo de los ids que existen (los que no, faltan en el resultado).
    QHash<qint64, QJsonObject> _valores(const Modelo& m, const QList<qint64>& ids,
                                        const QList<const Campo*>& campos, bool conNombre);
    QHash<qint64, QJsonArray> _pares(const Modelo& m, const Campo& c, const QList<qint64>& ids);
    void _escribirMuchos(const Modelo& m, const Campo& c, const QList<qint64>& ids, const QJsonValue& valor);
    void _tocarDelegados(const Modelo& m, const QList<qint64>& ids);
    // Ids de la tabla cuyo campo toma alguno de los valores (los ids de otro modelo).
    QList<qint64> _queApuntan(const QString& tabla, const QString& campo, const QString& devuelve,
                              const QList<qint64>& valores);
    void _escribirRelacionados(const Modelo& m, const QString& relacion, const QList<qint64>& ids,
                               const QJsonObject& valores);

    BaseTienda& _base;
    const Registro& _registro;
    qint64 _uid;
    bool _admin;
    bool _servidor;
};

} // namespace TarinTienda
