#include "core/platform/imagen.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

std::optional<QByteArray> reducirJpeg(const QByteArray& bytes, int anchoMaximo, int calidad)
{
    QBuffer entrada;
    entrada.setData(bytes);
    QImageReader lector(&entrada);
    lector.setAutoTransform(true);
    QImage img = lector.read();
    if (img.isNull()) return std::nullopt;
    if (anchoMaximo > 0 && img.width() > anchoMaximo) img = img.scaledToWidth(anchoMaximo, Qt::SmoothTransformation);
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
    if (!opaca.save(&salida, "JPEG", calidad)) return std::nullopt;
    return jpeg;
}
