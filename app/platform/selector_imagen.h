#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

// Elegir una imagen del equipo (soporte de una transferencia, fotos). Nada si se cancela.
class SelectorImagen
{
public:
    virtual ~SelectorImagen() = default;
    virtual QCoro::Task<std::optional<QByteArray>> elegir(QWidget* padre) = 0;

    static SelectorImagen& de();
    static void instalar(std::unique_ptr<SelectorImagen> s);
};

// Diálogo de archivos del sistema, filtrado a imágenes, empezando en la carpeta de imágenes.
class SelectorImagenArchivo : public SelectorImagen
{
public:
    QCoro::Task<std::optional<QByteArray>> elegir(QWidget* padre) override;
};
