/*
 * Number entry field that shows values compactly and reports every user edit as a parsed number.
 */
#include "app/inventory/campo_numero.h"

#include "core/selling/opciones_producto.h"

#include <cmath>

CampoNumero::CampoNumero(QWidget* parent) : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setMinimumHeight(48);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { Q_EMIT valorCambiado(leer(t)); });
}

void CampoNumero::fijarValor(double v)
{
    // Un campo vacío vale 0: se rellena, salvo que alguien lo esté vaciando para escribir.
    const bool distinto = text().trimmed().isEmpty() ? !hasFocus() : leer(text()) != v;
    if (distinto) setText(texto(v));
}

QString CampoNumero::texto(double v)
{
    // Whole values below 1e15 go through qint64, so 3.0 shows as "3" while 2.5 stays "2.5".
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

double CampoNumero::leer(const QString& texto)
{
    // Unparsable text reads as 0.
    return leerCampoNumero(texto).value_or(0);
}
