/*
 * Decodes image bytes, optionally shrinks the image and re-encodes it as JPEG. Both public
 * functions decode through leer, which applies the photo's orientation metadata, and encode
 * through codificarJpeg, which flattens the image onto white first. They differ only in which
 * dimension they cap.
 */
#include "core/platform/imagen.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace {

QImage leer(const QByteArray& bytes)
{
    QBuffer entrada;
    entrada.setData(bytes);
    QImageReader lector(&entrada);
    // Applies the orientation stored in the photo, so a portrait phone picture is not saved
    // sideways.
    lector.setAutoTransform(true);
    return lector.read();
}

std::optional<QByteArray> codificarJpeg(const QImage& img, int calidad)
{
    QByteArray jpeg;
    QBuffer salida(&jpeg);
    salida.open(QIODevice::WriteOnly);
    // JPEG no tiene transparencia: sobre blanco, no sobre el negro que dejaría un fondo sin definir.
    QImage opaca(img.size(), QImage::Format_RGB32);
    opaca.fill(Qt::white);
    {
        QPainter p(&opaca);
        p.drawImage(0, 0, img);
    }
    // Encoding failure also returns nullopt, the same result as input that cannot be decoded.
    if (!opaca.save(&salida, "JPEG", calidad)) return std::nullopt;
    return jpeg;
}

} // namespace

std::optional<QByteArray> reducirJpeg(const QByteArray& bytes, int anchoMaximo, int calidad)
{
    QImage img = leer(bytes);
    if (img.isNull()) return std::nullopt;
    // Never enlarges: with a maximum of 800, a 640-wide image stays 640. A maximum of 0 or less
    // disables scaling.
    if (anchoMaximo > 0 && img.width() > anchoMaximo)
        img = img.scaledToWidth(anchoMaximo, Qt::SmoothTransformation);
    return codificarJpeg(img, calidad);
}

std::optional<QByteArray> reducirJpegLadoMayor(const QByteArray& bytes, int ladoMaximo, int calidad)
{
    QImage img = leer(bytes);
    if (img.isNull()) return std::nullopt;
    // The longer side drives scaling, keeping proportions. With a maximum of 1000, 4000×3000
    // scales by width to 1000×750, and a square image also scales by width.
    if (img.width() > ladoMaximo || img.height() > ladoMaximo) {
        img = img.width() >= img.height() ? img.scaledToWidth(ladoMaximo, Qt::SmoothTransformation)
                                          : img.scaledToHeight(ladoMaximo, Qt::SmoothTransformation);
    }
    return codificarJpeg(img, calidad);
}
