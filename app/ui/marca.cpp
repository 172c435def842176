/*
 * Builds the brand block as a vertical stack of the logo tile, the name and the tagline, each
 * centred horizontally. The anonymous helper paints the logo into a rounded, white-backed pixmap.
 * The constructor hands that pixmap to an Etiqueta fixed at the same 96-unit side, so the image
 * and the label match.
 */
#include "app/ui/marca.h"

#include "app/ui/etiqueta.h"
#include "core/shell/tarin.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QPixmap baldosa(int lado)
{
    // The ratio is fixed at 2 whatever the screen is. For a side of 96 the pixmap holds 192×192
    // device pixels but is laid out at 96 logical units, so the tile stays sharp on high-density
    // screens.
    const qreal dpr = 2.0;
    QPixmap pm(QSize(lado, lado) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath borde;
    borde.addRoundedRect(QRectF(0, 0, lado, lado), 22, 22);
    // The clip is set before both the fill and the image, so the white background and the logo
    // stay inside the corners of radius 22.
    p.setClipPath(borde);
    p.fillRect(QRectF(0, 0, lado, lado), Colores::blanco);
    const QImage logo(QStringLiteral(":/imagenes/logo_tarin.png"));
    // If the resource fails to load, the tile stays a plain white rounded square and no error is
    // raised.
    if (!logo.isNull()) p.drawImage(QRectF(0, 0, lado, lado), logo);
    return pm;
}
} // namespace

Marca::Marca(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("marca"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(8);
    auto* logo = new Etiqueta(this);
    logo->setObjectName(QStringLiteral("logoTarin"));
    logo->setPixmap(baldosa(96));
    logo->setFixedSize(96, 96);
    caja->addWidget(logo, 0, Qt::AlignHCenter);
    auto* nombre = new Etiqueta(QStringLiteral("TARÍN"), this);
    nombre->setObjectName(QStringLiteral("nombreMarca"));
    nombre->setStyleSheet(Tarin::titulo(28, Colores::navy, 700).css() + QStringLiteral("letter-spacing: 3px;"));
    caja->addWidget(nombre, 0, Qt::AlignHCenter);
    auto* lema = new Etiqueta(QStringLiteral("La inteligencia que cuida tu negocio."), this);
    lema->setObjectName(QStringLiteral("lemaMarca"));
    lema->setStyleSheet(Tarin::cuerpo(14, Colores::pizarra).css());
    caja->addWidget(lema, 0, Qt::AlignHCenter);
}
