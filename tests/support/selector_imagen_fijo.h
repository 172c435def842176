#pragma once

// Doble del selector de imágenes: cada fuente entrega una imagen fija (o nada) y cuenta las veces que
// se le pidió; el escalado y el JPEG que pide el llamador son los de verdad.

#include "app/platform/selector_imagen.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

class SelectorImagenFijo : public SelectorImagen
{
public:
    // Sin cámara, pedirle una foto cae a los archivos.
    bool conCamara = false;
    // Lo que da cada fuente; nada es cancelar (o, en la cámara, fallar).
    std::optional<QByteArray> foto;
    std::optional<QByteArray> archivo;
    int pedidasCamara = 0;
    int pedidosArchivo = 0;

    // Una imagen de `tam` en un color, codificada en `formato`.
    static QByteArray imagen(QSize tam, const QColor& color, const char* formato = "PNG")
    {
        QImage img(tam, QImage::Format_RGB32);
        img.fill(color);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, formato);
        return bytes;
    }

protected:
    bool hayCamara() const override { return conCamara; }
    QCoro::Task<std::optional<QByteArray>> tomarFoto(QWidget*) override
    {
        ++pedidasCamara;
        co_return foto;
    }
    QCoro::Task<std::optional<QByteArray>> elegirArchivo(QWidget*) override
    {
        ++pedidosArchivo;
        co_return archivo;
    }
};
