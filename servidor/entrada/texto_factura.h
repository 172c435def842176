#pragma once

#include <QString>
#include <QStringList>

namespace TarinTienda {

// Cómo se comparan los textos de una factura de suplidor con los del catálogo y con lo ya entrado.
namespace TextoFactura {

// Minúsculas, sin tildes, sin signos, y las unidades pegadas a su cifra en una sola forma
// ("1 Libra" → "1lb", "400 grs" → "400g", "1,5 LT" → "1.5l"). La clave de lo aprendido.
QString normalizar(const QString& texto);
// Las palabras de normalizar() sin las que no distinguen ("de", "con", "x"…).
QStringList palabras(const QString& texto);
// Parecido de 0 a 1 entre dos listas de palabras: cada palabra vale 1 si la otra lista la tiene, 0,8 si
// tiene una abreviatura suya o una con una letra de diferencia. Dos presentaciones distintas (las cifras
// con unidad no coinciden) pierden el 40 %.
double parecido(const QStringList& a, const QStringList& b);

// El suplidor sin tildes, signos ni la forma de la sociedad ("Distribuidora Núñez, S.R.L." → "distribuidora
// nunez"): así la misma factura no se cuela con otra escritura.
QString claveSuplidor(const QString& suplidor);
// El número de la factura en mayúsculas, sin espacios ni signos y sin ceros a la izquierda si es sólo de
// cifras ("No. 000123" → "123", "b01-0000 0045" → "B0100000045").
QString claveNumero(const QString& numero);
// Un NCF o e-CF: B + 10 cifras o E + 12.
bool esNcf(const QString& numero);

} // namespace TextoFactura
} // namespace TarinTienda
