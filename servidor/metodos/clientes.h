#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QIODevice;

namespace TarinTienda {

class Entorno;

// Copia local del registro de contribuyentes de la DGII (dgii.rnc.registry).
inline const QString modeloRegistroRnc = QStringLiteral("dgii.rnc.registry");

// RNC (9 dígitos) o cédula (11) sin guiones ni espacios; vacío si no tiene esa forma.
QString documentoNormalizado(const QString& texto);

// El dígito verificador de un documento ya normalizado: módulo 11 con pesos 7 9 8 6 5 4 3 2 en un RNC,
// Luhn en una cédula. Falso si no tiene 9 u 11 cifras.
bool digitoVerificadorValido(const QString& documento);

// Por qué no se acepta el RNC o la cédula de un valor de "vat"; vacío si se acepta (también false o vacío,
// que lo borran). Un documento que está en el registro DGII importado se acepta aunque su dígito falle: la
// DGII dio números así hace tiempo y siguen vigentes.
QString problemaDeDocumento(Entorno& env, const QJsonValue& valor);

// Gancho de guardado que rechaza un "vat" que no se acepta (contactos y empresa).
void comprobarVat(Entorno& env, const QJsonObject& valores);

struct ResultadoImportacionRnc
{
    qint64 nuevas = 0;
    qint64 actualizadas = 0;
    qint64 omitidas = 0; // líneas mal formadas (las vacías no cuentan)
};

// Importa la lista de contribuyentes que publica la DGII: una línea por contribuyente, columnas separadas
// por "|" (RNC|razón social|nombre comercial|actividad|…|fecha|estado|régimen). Acepta UTF-8 o Latin-1;
// salta las líneas mal formadas y confirma por tandas para no bloquear al servidor en marcha.
ResultadoImportacionRnc importarRegistroRnc(Entorno& env, QIODevice& archivo);

} // namespace TarinTienda
