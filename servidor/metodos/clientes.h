#pragma once

#include <QString>

class QIODevice;

namespace TarinTienda {

class Entorno;

// Copia local del registro de contribuyentes de la DGII (dgii.rnc.registry).
inline const QString modeloRegistroRnc = QStringLiteral("dgii.rnc.registry");

// RNC (9 dígitos) o cédula (11) sin guiones ni espacios; vacío si no tiene esa forma.
QString documentoNormalizado(const QString& texto);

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
