/*
 * Makes a thin 0–100 progress bar without text; a 0–0 range switches it to Qt's busy indicator,
 * which is what indeterminada() checks.
 */
#include "app/ui/barra_progreso.h"

BarraProgreso::BarraProgreso(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("barraProgreso"));
    setTextVisible(false);
    setFixedHeight(6);
    setRange(0, 100);
    setValue(0);
}

void BarraProgreso::fijarIndeterminada(bool indeterminada)
{
    if (indeterminada)
        setRange(0, 0);
    else
        setRange(0, 100);
}
