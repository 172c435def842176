#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;

// Lo que el editor de productos y la entrada de mercancía comparten: clasificación, unidad de venta y
// reglas de precio por cantidad.

// Clasificación del programa ↔ tipo de Odoo ("almacenable" ↔ "product"…).
const QList<QPair<QString, QString>>& clasificaciones();
// "unidad", "libra", "paquete".
const QStringList& unidadesDeVenta();

struct ReglasRevisadas
{
    QJsonArray reglas; // [{"desde", "precio"}], por desde, en milésimas y centavos
    QString negativa;  // lo que se dice a la persona si alguna está fuera de rango
};
// Revisa una lista de reglas sin escribir nada; una forma equivocada es ValidationError.
ReglasRevisadas revisarReglas(const QJsonValue& lista, const QString& metodo);
// Reemplaza las reglas del producto por éstas, ya revisadas.
void ponerReglas(Entorno& env, qint64 plantilla, const QJsonArray& reglas);

} // namespace TarinTienda
