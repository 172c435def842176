#pragma once

#include <QJsonArray>
#include <QString>
#include <QVariantList>

namespace TarinTienda {

class Modelo;
class Registro;

struct FiltroSql
{
    QString sql; // condición para WHERE, con "?" por cada parámetro
    QVariantList parametros;
};

// Traduce un dominio de Odoo (notación polaca con "|", "&", "!") a una condición SQL con parámetros
// enlazados. Los campos salen del registro; un nombre o un operador desconocido lanza ErrorOdoo.
// Con soloActivos, un modelo con campo "active" se filtra a los activos salvo que el dominio lo nombre.
FiltroSql compilarDominio(const Registro& registro, const Modelo& modelo, const QJsonArray& dominio,
                          bool soloActivos = true);

// Valida un orden como "name asc, id desc" contra el registro y da la cláusula ORDER BY sin la palabra.
// Un campo relacionado ordena por el valor en el registro de su relación.
QString compilarOrden(const Registro& registro, const Modelo& modelo, const QString& orden);

} // namespace TarinTienda
