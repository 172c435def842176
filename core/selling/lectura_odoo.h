#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Lectura de campos de registros de Odoo. Odoo manda false (o null) en un campo vacío: cuenta como ausente.
namespace LecturaOdoo {

// Número del campo; 0 si falta. Otro tipo es una respuesta mal formada: lanza ErrorRed.
double numero(const QJsonObject& m, const QString& clave);
// Id obligatorio del registro; lanza ErrorRed si falta o no es número.
int id(const QJsonObject& m);
// El campo como texto (números incluidos); vacío si falta.
QString comoTexto(const QJsonValue& v);
// El campo solo cuando es texto; vacío en cualquier otro caso.
QString soloTexto(const QJsonObject& m, const QString& clave);

} // namespace LecturaOdoo
