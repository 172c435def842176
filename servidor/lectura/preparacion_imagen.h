#pragma once

#include <QImage>
#include <QList>

namespace TarinTienda {

// La foto lista para el reconocimiento: gris, la luz pareja y el contraste estirado, enderezada.
struct ImagenPreparada
{
    QImage imagen;     // Format_Grayscale8
    double angulo = 0; // grados que se giró para enderezarla
};

ImagenPreparada prepararImagen(const QImage& original);

// Gris con el fondo llevado a blanco parejo (una foto con luz despareja) y el contraste estirado.
QImage normalizarLuz(const QImage& gris);

// Inclinación de las filas de texto, en grados dentro de ±limite, por proyección de la tinta.
double inclinacion(const QImage& gris, double limite = 4);

// Franjas de la página (inicio y fin en y) cortadas en renglones vacíos, de unos `alto` píxeles cada una,
// para reconocer por partes sin partir ninguna fila de texto.
QList<QPair<int, int>> franjas(const QImage& gris, int alto);

} // namespace TarinTienda
