#pragma once

#include "core/selling/articulo.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class QToolButton;

// Baldosa de un producto en la grilla (`_Tarjeta`): foto, botón de información, cantidad en el
// carrito, nombre en dos líneas y precio sin decimales; "agotado" en la forma estrecha. Se dibuja a
// mano para que 60 baldosas se redibujen barato; la foto sale del caché (nunca se decodifica aquí)
// y se escala una vez por producto. Tocar agrega uno; la pulsación larga (o clic derecho) quita uno.
class TarjetaProducto : public QWidget
{
    Q_OBJECT
public:
    explicit TarjetaProducto(QWidget* parent = nullptr);

    // Otro producto en esta baldosa (las baldosas se reutilizan entre cargas).
    void fijarArticulo(const Articulo& a);
    const Articulo& articulo() const { return _articulo; }
    void fijarCantidad(std::optional<double> cantidad);
    std::optional<double> cantidad() const { return _cantidad; }
    void fijarEstrecha(bool estrecha);

    // "RD$1,250"
    static QString precioCorto(double precio);

Q_SIGNALS:
    void agregar(const Articulo& a);
    void quitar(const Articulo& a);
    void info(const Articulo& a);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect _areaFoto() const;
    void _escalarFoto();
    void _partirNombre();

    Articulo _articulo;
    std::optional<double> _cantidad;
    bool _estrecha = false;
    QToolButton* _info;
    QPixmap _foto;      // ya a la medida de la baldosa
    QSize _fotoPara;    // medida para la que se escaló
    int _fotoDe = 0;    // producto de la foto escalada
    QString _fotoDatos; // sus datos, por si cambió en el servidor
    QString _nombre[2]; // el nombre partido en dos líneas para el ancho actual
};
