#pragma once

#include <QImage>
#include <QWidget>

class Articulo;

// Foto de un producto ajustada a su recuadro sin deformarla. Sin foto, o con una que no se deja
// decodificar, muestra el icono neutro: nunca falla. La foto pequeña sale de CacheFotos, así
// redibujar no vuelve a decodificar.
class FotoProducto : public QWidget
{
    Q_OBJECT
public:
    explicit FotoProducto(QWidget* parent = nullptr);

    void fijarArticulo(const Articulo& articulo);
    void fijarImagen(const QImage& imagen);
    bool tieneImagen() const { return !_imagen.isNull(); }
    const QImage& imagen() const { return _imagen; }
    // Marca de lupa en la esquina: tocar la foto la amplía.
    void fijarMarcaZoom(bool si);
    bool marcaZoom() const { return _marcaZoom; }

    // Icono neutro de producto (una caja), en los colores del tema.
    static void pintarNeutro(QPainter& p, const QRectF& r);

Q_SIGNALS:
    void tocada();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage _imagen;
    bool _marcaZoom = false;
};
