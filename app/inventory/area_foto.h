#pragma once

#include "core/inventory/edicion_foto.h"

#include <QImage>
#include <QWidget>

// Área de edición de la foto: la foto cubriéndola, los textos encima y el recorte con su sombreado.
// Los toques seleccionan y arrastran textos, o mueven el recorte y sus asas en el modo recorte.
class AreaFoto : public QWidget
{
    Q_OBJECT
public:
    // Diámetro de las asas del recorte y lado de su zona de toque, en puntos.
    static constexpr double diametroAsa = 18;
    static constexpr double toqueAsa = 32;

    AreaFoto(EdicionFoto& edicion, const QImage& foto, QWidget* parent = nullptr);

    // Ancho entre alto de la foto (1 si no se pudo leer): el área guarda esa proporción.
    double proporcion() const;
    // Píxeles de la captura: los de la foto cuando tiene más detalle que la pantalla; si no, el área a
    // la escala de píxeles del dispositivo.
    QSize tamanoCaptura() const;
    // El área dibujada en una imagen de tamanoCaptura(), sin el marco ni el sombreado del recorte (la
    // imagen guardada se corta al recorte).
    QImage capturar() const;

Q_SIGNALS:
    // Un toque cambió la edición: la pantalla refresca sus herramientas.
    void cambiada();
    // Terminó de dibujarse en pantalla.
    void pintada();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Arrastre
    {
        Nada,
        Texto,
        Recorte,
        Asa
    };

    void _pintar(QPainter& p, bool conRecorte) const;
    void _pintarTexto(QPainter& p, const TextoFoto& t, bool elegido) const;
    void _pintarRecorte(QPainter& p) const;
    // Rectángulo que ocupa el texto en el área, en puntos.
    QRectF _rectTexto(const TextoFoto& t) const;
    QFont _fuente(const TextoFoto& t) const;

    EdicionFoto& _edicion;
    QImage _foto;
    Arrastre _arrastre = Arrastre::Nada;
    int _texto = -1;
    EdicionFoto::Asa _asa = EdicionFoto::Asa::AbajoDerecha;
    QRectF _base;
    QPointF _origen;
};
