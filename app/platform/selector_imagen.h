#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

enum class FuenteImagen
{
    Camara,
    Galeria
};

// Lo que cada llamador pide al selector.
struct PedidoImagen
{
    FuenteImagen fuente = FuenteImagen::Galeria;
    // Calidad JPEG (1 a 100) de la imagen entregada; 0 la entrega tal cual se eligió.
    int calidadJpeg = 0;
    // Más ancha se escala a este ancho, con sus proporciones; 0 no limita. Solo con calidadJpeg.
    int anchoMaximo = 0;
};

// Elegir una imagen del equipo (soporte de una transferencia, fotos de productos). La cámara que
// falta, falla o no da nada cae a los archivos de imágenes. Nada si se cancela o no es una imagen.
class SelectorImagen
{
public:
    virtual ~SelectorImagen() = default;

    QCoro::Task<std::optional<QByteArray>> elegir(QWidget* padre, PedidoImagen pedido = {});

    static SelectorImagen& de();
    static void instalar(std::unique_ptr<SelectorImagen> s);

protected:
    virtual bool hayCamara() const = 0;
    // Bytes de una foto de la cámara; nada si falla o se cancela.
    virtual QCoro::Task<std::optional<QByteArray>> tomarFoto(QWidget* padre) = 0;
    // Bytes de un archivo de imagen; nada si se cancela.
    virtual QCoro::Task<std::optional<QByteArray>> elegirArchivo(QWidget* padre) = 0;
};

// El del equipo: la cámara por omisión con Qt Multimedia (una vista pequeña de captura sobre la
// pantalla) y el diálogo de archivos filtrado a imágenes, empezando en la carpeta de imágenes.
class SelectorImagenSistema : public SelectorImagen
{
protected:
    bool hayCamara() const override;
    QCoro::Task<std::optional<QByteArray>> tomarFoto(QWidget* padre) override;
    QCoro::Task<std::optional<QByteArray>> elegirArchivo(QWidget* padre) override;
};
