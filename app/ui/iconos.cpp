/*
 * Maps each Icono to a Material Design file name through one table and draws those SVGs from the
 * resources as single-color images. Renderers are opened once per name and kept; tenido rasterizes
 * one at a given side, recolors it and stores the result in QPixmapCache under name, color and
 * side. Public QIcons wrap a MotorTenido engine that calls tenido at whatever size is painted,
 * picking the color by mode and state, while imagen gives a pixmap scaled to the screen's device
 * pixel ratio.
 */
#include "app/ui/iconos.h"

#include "core/shell/tarin.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>
#include <utility>

namespace {

// La única tabla de iconos. tools/iconos/traer_iconos.sh copia a assets/iconos/ justo estos
// archivos del juego filled de @material-design-icons/svg: un nombre nuevo aquí pide correrlo.
constexpr std::pair<Icono, const char*> kTabla[] = {
    {Icono::factura, "receipt_long"},
    {Icono::caja, "inventory_2"},
    {Icono::tendencia, "trending_up"},
    {Icono::tendenciaBaja, "trending_down"},
    {Icono::recibo, "receipt"},
    {Icono::campana, "notifications"},
    {Icono::sinWifi, "wifi_off"},
    {Icono::registradora, "point_of_sale"},
    {Icono::candado, "lock"},
    {Icono::candadoAbierto, "lock_open"},
    {Icono::cajaVencida, "lock_clock"},
    {Icono::lector, "qr_code_scanner"},
    {Icono::infoMedica, "medical_information"},
    {Icono::info, "info"},
    {Icono::error, "error"},
    {Icono::listo, "check_circle"},
    {Icono::aceptar, "check"},
    {Icono::cerrar, "close"},
    {Icono::anterior, "chevron_left"},
    {Icono::siguiente, "chevron_right"},
    {Icono::borrar, "backspace"},
    {Icono::atras, "arrow_back"},
    {Icono::actualizar, "refresh"},
    {Icono::papelera, "delete"},
    {Icono::persona, "person"},
    {Icono::nota, "sticky_note_2"},
    {Icono::devolucion, "assignment_return"},
    {Icono::inicio, "home"},
    {Icono::mercancia, "local_shipping"},
    {Icono::comandas, "restaurant"},
    {Icono::contabilidad, "bar_chart"},
    {Icono::empresa, "storefront"},
    {Icono::impresora, "print"},
    {Icono::balanza, "scale"},
    {Icono::cajeros, "group"},
    {Icono::kiosco, "desktop_windows"},
    {Icono::actualizarApp, "system_update"},
    {Icono::salir, "logout"},
    {Icono::enlace, "link"},
    {Icono::agregar, "add_circle"},
    {Icono::zoom, "zoom_in"},
    {Icono::camara, "photo_camera"},
    {Icono::pdf, "picture_as_pdf"},
    {Icono::imagen, "image"},
    {Icono::chat, "chat"},
    {Icono::copiar, "content_copy"},
    {Icono::advertencia, "warning"},
    {Icono::entradaDinero, "south_west"},
    {Icono::salidaDinero, "north_east"},
    {Icono::banco, "account_balance"},
    {Icono::pagos, "payments"},
    {Icono::nomina, "badge"},
    {Icono::carpeta, "folder"},
    {Icono::calendario, "event"},
    {Icono::trato, "handshake"},
};

// Un renderizador por archivo, abierto la primera vez; nulo cuando el nombre no está en el juego.
QSvgRenderer* renderizador(const QString& nombre)
{
    // Null entries are stored too, so an unknown name warns once and later lookups return null at
    // once.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> abiertos;
    const auto it = abiertos.constFind(nombre);
    if (it != abiertos.cend()) return it->get();
    std::shared_ptr<QSvgRenderer> r;
    const QString ruta = QStringLiteral(":/iconos/") + nombre + QStringLiteral(".svg");
    // A missing file and one that fails to parse both end as a null renderer.
    if (QFile::exists(ruta)) {
        r = std::make_shared<QSvgRenderer>(ruta);
        if (!r->isValid()) r.reset();
    }
    if (!r) qWarning("Icono desconocido: %s", qPrintable(nombre));
    abiertos.insert(nombre, r);
    return r.get();
}

// El SVG a `lado` píxeles, con todo lo pintado pasado a `color`.
QPixmap tenido(const QString& nombre, const QColor& color, int lado)
{
    // A zero or negative side gives a null pixmap without touching the cache.
    if (lado <= 0) return {};
    // HexArgb puts alpha in the key, so colors with the same RGB but different transparency get
    // separate entries: name info, opaque black, 24 px gives icono:info:#ff000000:24.
    const QString clave = QStringLiteral("icono:%1:%2:%3").arg(nombre, color.name(QColor::HexArgb)).arg(lado);
    QPixmap pm;
    if (QPixmapCache::find(clave, &pm)) return pm;
    QSvgRenderer* r = renderizador(nombre);
    if (!r) return {};
    QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r->render(&p, QRectF(0, 0, lado, lado));
    // SourceIn keeps the coverage the SVG painted and replaces its color, so every drawn pixel
    // takes color and untouched pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    p.end();
    pm = QPixmap::fromImage(std::move(img));
    // The cache may evict entries; a later miss just renders again.
    QPixmapCache::insert(clave, pm);
    return pm;
}

// Pinta el SVG al tamaño que pida cada botón, en vez de escalar un mapa de bits fijo.
class MotorTenido : public QIconEngine
{
public:
    MotorTenido(QString nombre, QColor normal, QColor desactivado, QColor marcado)
        : _nombre(std::move(nombre)), _normal(std::move(normal)), _desactivado(std::move(desactivado)),
          _marcado(std::move(marcado))
    {
    }

    QPixmap pixmap(const QSize& tam, QIcon::Mode modo, QIcon::State estado) override
    {
        // The result is always exactly tam, with a square icon of the shorter side centered in it:
        // 40x24 gives a 24-pixel icon at x = 8.
        QPixmap pm(tam);
        pm.fill(Qt::transparent);
        const int lado = qMin(tam.width(), tam.height());
        const QPixmap icono = tenido(_nombre, color(modo, estado), lado);
        // An unknown name gives a transparent pixmap of the requested size.
        if (icono.isNull()) return pm;
        QPainter p(&pm);
        p.drawPixmap((tam.width() - lado) / 2, (tam.height() - lado) / 2, icono);
        return pm;
    }

    void paint(QPainter* p, const QRect& r, QIcon::Mode modo, QIcon::State estado) override
    {
        // Rasterizes at physical pixels and tags the pixmap with the ratio so it draws back at r's
        // logical size; a painter without a device uses 1.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(r.size() * dpr, modo, estado);
        pm.setDevicePixelRatio(dpr);
        p->drawPixmap(r.topLeft(), pm);
    }

    // Copies the name and the three colors.
    QIconEngine* clone() const override { return new MotorTenido(*this); }
    QString key() const override { return QStringLiteral("TarinTenido"); }

private:
    QColor color(QIcon::Mode modo, QIcon::State estado) const
    {
        // Disabled wins over state; otherwise a checked icon uses _marcado.
        if (modo == QIcon::Disabled) return _desactivado;
        return estado == QIcon::On ? _marcado : _normal;
    }

    QString _nombre;
    QColor _normal;
    QColor _desactivado;
    QColor _marcado;
};

qreal densidad()
{
    // Without a QGuiApplication the density is 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

} // namespace

namespace Iconos {

QString nombre(Icono i)
{
    // Linear scan of the table; an Icono not listed gives an empty name.
    for (const auto& [icono, n] : kTabla)
        if (icono == i) return QString::fromLatin1(n);
    return {};
}

QList<Icono> todos()
{
    QList<Icono> lista;
    for (const auto& fila : kTabla)
        lista << fila.first;
    return lista;
}

QIcon de(const QString& nombre, const QColor& color, const QColor& desactivado)
{
    // An unknown name yields an empty QIcon instead of an engine that would paint nothing.
    if (!renderizador(nombre)) return {};
    return QIcon(
        new MotorTenido(nombre, color, desactivado.isValid() ? desactivado : Colores::azulPalido, color));
}

QIcon de(Icono i, const QColor& color, const QColor& desactivado)
{
    return de(nombre(i), color, desactivado);
}

QIcon conMarcado(Icono i, const QColor& color, const QColor& marcado)
{
    const QString n = nombre(i);
    if (!renderizador(n)) return {};
    return QIcon(new MotorTenido(n, color, Colores::azulPalido, marcado));
}

QPixmap imagen(const QString& nombre, const QColor& color, int lado)
{
    const qreal d = densidad();
    // Side in logical points times density, rounded: 24 at 2.0 renders 48 pixels, and the ratio
    // makes it occupy 24 points.
    QPixmap pm = tenido(nombre, color, qRound(lado * d));
    if (!pm.isNull()) pm.setDevicePixelRatio(d);
    return pm;
}

QPixmap imagen(Icono i, const QColor& color, int lado)
{
    return imagen(nombre(i), color, lado);
}

} // namespace Iconos
