#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <memory>

class QWidget;

// Compartir una imagen. El escritorio no tiene hoja del sistema para esto: la real es una hoja propia
// "Compartir"; las pruebas instalan un doble.
class Compartir
{
public:
    virtual ~Compartir() = default;
    // Termina cuando el usuario eligió o descartó; lanza si lo elegido falla (con un texto para mostrar).
    // `nombreArchivo` es el nombre propuesto para guardarla.
    virtual QCoro::Task<> imagen(QWidget* contexto, QImage imagen, QString nombreArchivo) = 0;

    static Compartir& de();
    static void instalar(std::unique_ptr<Compartir> c);

    // Nombre de archivo seguro: sin carpetas, tildes ni signos ("POS/2026/0012" → "POS-2026-0012").
    static QString nombreSeguro(const QString& nombre);
};

// Hoja "Compartir": copiar la imagen, guardarla como…, o guardarla en la carpeta de recibos y abrirla.
class CompartirHoja : public Compartir
{
public:
    // Carpeta vacía: "Recibos Tarín" dentro de Imágenes.
    explicit CompartirHoja(QString carpeta = {});
    QCoro::Task<> imagen(QWidget* contexto, QImage imagen, QString nombreArchivo) override;

    QString carpeta() const;

private:
    QString _carpeta;
};
