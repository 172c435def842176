#pragma once

#include "core/printing/datos_recibo.h"

#include <QCoroTask>

class QWidget;

// Comparte el recibo como imagen (la vista en pantalla) por la hoja de compartir de la plataforma.
// Los fallos se avisan en rojo sobre `contexto` (la pantalla actual si es nulo); nunca lanza.
QCoro::Task<> compartirRecibo(QWidget* contexto, DatosRecibo recibo);
