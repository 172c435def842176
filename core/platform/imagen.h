#pragma once

#include <QByteArray>

#include <optional>

// La imagen de `bytes` a lo sumo `anchoMaximo` píxeles de ancho (más ancha se escala, con sus
// proporciones; 0 no limita), codificada JPEG con `calidad`. Respeta la orientación que dice la foto.
// Nada si no es una imagen.
std::optional<QByteArray> reducirJpeg(const QByteArray& bytes, int anchoMaximo, int calidad);
// Como reducirJpeg, pero limita el lado mayor (ancho o alto) a `ladoMaximo` píxeles.
std::optional<QByteArray> reducirJpegLadoMayor(const QByteArray& bytes, int ladoMaximo, int calidad);
