#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace TarinTienda {

class Entorno;
class Sesiones;
struct Llamada;

// Los ids del primer argumento (uno o una lista de enteros positivos); ValidationError si no lo son.
QList<qint64> idsDeLlamada(const Llamada& l, const QString& metodo);

// Ejecuta un (modelo, método) de call_kw dentro de una transacción: primero los métodos propios del
// registro, después los genéricos (read, search_read, search, search_count, create, write).
// Cualquier falla sale como ErrorOdoo; la base queda como estaba.
QJsonValue despachar(Entorno& env, Sesiones& sesiones, const QString& sesion, const QString& modelo,
                     const QString& metodo, const QJsonArray& args, const QJsonObject& kwargs);

} // namespace TarinTienda
