/*
 * Shared building blocks for the inventory list screens: a tinted rounded tile holding an icon, a
 * centred column of limited width inside a full-screen body, a routine that empties a list's
 * layout before it is reloaded, and a centred panel showing the state of the whole list. The
 * functions keep no state. What they create is handed over through Qt parents, and the state panel
 * returns its three labels through out-pointers so the caller can fill them in later.
 */
#include "app/inventory/piezas_inventario.h"

#include "app/register/piezas_caja.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace PiezasInventario {

QPixmap baldosa(Icono icono, const QColor& color, int lado)
{
    // Without a running application the ratio falls back to 1 and the pixmap is drawn at logical
    // size. With a ratio of 2, a 48 px tile gets a 96×96 backing store.
    const qreal densidad = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap px(QSize(lado, lado) * densidad);
    px.setDevicePixelRatio(densidad);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fondo = color;
    fondo.setAlphaF(0.14);
    QPainterPath camino;
    camino.addRoundedRect(QRectF(0, 0, lado, lado), 10, 10);
    p.fillPath(camino, fondo);
    // The icon fills three fifths of the tile and is centred. For lado 50, dentro is 30 and margen
    // is 10.
    const int dentro = lado * 3 / 5;
    const int margen = (lado - dentro) / 2;
    p.drawPixmap(margen, margen, dentro, dentro, Iconos::imagen(icono, color, dentro));
    return px;
}

QVBoxLayout* columna(QVBoxLayout* cuerpo)
{
    cuerpo->setContentsMargins(16, 16, 16, 24);
    QVBoxLayout* caja = PiezasCaja::columnaCentrada(cuerpo, 760);
    caja->setSpacing(12);
    cuerpo->addStretch();
    return caja;
}

void vaciar(QLayout* filas)
{
    while (QLayoutItem* item = filas->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QWidget* estado(QWidget* padre, QLabel** icono, QLabel** titulo, QLabel** texto)
{
    auto* w = new QWidget(padre);
    w->setObjectName(QStringLiteral("estadoLista"));
    auto* caja = new QVBoxLayout(w);
    caja->setContentsMargins(24, 48, 24, 24);
    caja->setSpacing(8);
    *icono = new Etiqueta(w);
    (*icono)->setAlignment(Qt::AlignCenter);
    caja->addWidget(*icono);
    *titulo = new Etiqueta(w);
    (*titulo)->setObjectName(QStringLiteral("tituloEstado"));
    (*titulo)->setProperty("rol", QStringLiteral("tituloVacio"));
    (*titulo)->setAlignment(Qt::AlignCenter);
    (*titulo)->setWordWrap(true);
    caja->addWidget(*titulo);
    *texto = new Etiqueta(w);
    (*texto)->setObjectName(QStringLiteral("textoEstado"));
    (*texto)->setProperty("rol", QStringLiteral("secundario"));
    (*texto)->setAlignment(Qt::AlignCenter);
    (*texto)->setWordWrap(true);
    caja->addWidget(*texto);
    return w;
}

} // namespace PiezasInventario
