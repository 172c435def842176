#pragma once

#include "core/inventory/entrada_factura.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// La foto de la factura del suplidor: cámara primero y, si no hay o no dio nada, el diálogo de archivos
// (JPEG 75, 2200 px de ancho a lo sumo). Da el PDF A4 de soporte y la imagen para leer; nada si no se
// eligió ninguna.
QCoro::Task<std::optional<FacturaCaptura>> capturarFactura(QWidget* padre);

// Margen de la página del soporte: 2 cm en puntos.
inline constexpr double kMargenSoporte = 56.69;

// El soporte: una página A4 con la foto centrada dentro de los márgenes, a escala y sin deformarla.
QByteArray pdfDeSoporte(const QByteArray& foto);
