#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Lectura de campos de registros de Odoo. Odoo manda false (o null) en un campo vacío: cuenta como ausente.
namespace LecturaOdoo {

// Número del campo; 0 si falta. Otro tipo es una respuesta mal formada: lanza ErrorRed.
double numero(const QJsonObject& m, const QString& clave);
// Número del campo; lo que no es número (falta, false, null, texto) cuenta como 0, sin lanzar.
double numeroOCero(const QJsonObject& m, const QString& clave);
// El campo como texto (números incluidos); nada si falta o es false/null.
std::optional<QString> textoSiHay(const QJsonObject& m, const QString& clave);
// Solo un entero JSON: false, null, un texto o 3.5 son nada.
std::optional<int> enteroSiHay(const QJsonObject& m, const QString& clave);
// Id obligatorio del registro; lanza ErrorRed si falta o no es número.
int id(const QJsonObject& m);
// El campo como texto (números incluidos); vacío si falta.
QString comoTexto(const QJsonValue& v);
// El campo solo cuando es texto; vacío en cualquier otro caso.
QString soloTexto(const QJsonObject& m, const QString& clave);

} // namespace LecturaOdoo
