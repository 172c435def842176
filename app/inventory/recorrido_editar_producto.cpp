// Capturas del editor de productos para el recorrido: la pantalla llena, la de farmacia y la hoja
// "Nuevo producto".

#include "app/inventory/form_producto.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "core/async/espera.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Una foto pequeña de muestra: una bolsa de arroz pintada aquí, sin archivos.
QString fotoMuestra()
{
    // Builds the sample photo in memory and returns it as base64 JPEG, the text form
    // TeselaFoto::fijarFoto decodes, so the tour needs no image file.
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(QColor(0xEE, 0xF2, 0xF5));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xE6, 0xC8));
    p.drawRoundedRect(QRect(64, 40, 128, 180), 18, 18);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawRect(QRect(64, 110, 128, 50));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 85);
    return QString::fromLatin1(bytes.toBase64());
}

// categoriaId 3 matches the id of the first category served by responderTienda.
ProductoEdit productoMuestra()
{
    ProductoEdit p;
    p.id = 7;
    p.nombre = QStringLiteral("Arroz Selecto 5 lb");
    p.costo = 180;
    p.precio = 250;
    p.barcode = QStringLiteral("7460001000017");
    p.codigoInterno = QStringLiteral("ARZ-5");
    p.foto = fotoMuestra();
    p.existencia = 24;
    p.categoriaId = 3;
    return p;
}

// Registers canned replies for the category list and the store type, so the screen reads these
// instead of a live server. The tour entries pass "colmado" or "farmacia".
void responderTienda(ContextoRecorrido& c, const char* giro)
{
    c.responder(QStringLiteral("pos.category"), QStringLiteral("search_read"),
                QJsonArray{QJsonObject{{"id", 3}, {"name", "Granos"}, {"parent_id", false}},
                           QJsonObject{{"id", 5}, {"name", "Bebidas"}, {"parent_id", false}}});
    c.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"),
                QJsonObject{{"giro", QString::fromLatin1(giro)}});
}

} // namespace

TARIN_RECORRIDO("editar_producto", [](ContextoRecorrido& c) -> Pantalla* {
    responderTienda(c, "colmado");
    return new PantallaEditarProducto(c.odoo, productoMuestra());
})

TARIN_RECORRIDO("editar_producto_farmacia", [](ContextoRecorrido& c) -> Pantalla* {
    responderTienda(c, "farmacia");
    ProductoEdit p = productoMuestra();
    p.nombre = QStringLiteral("Acetaminofén 500 mg x 10");
    p.codigoInterno.clear();
    // The pharmacy variant adds a yyyy-MM-dd expiry date, drops the internal code and uses
    // fractional stock.
    p.vencimiento = QStringLiteral("2027-08-31");
    p.existencia = 2.5;
    return new PantallaEditarProducto(c.odoo, p);
})

// La hoja abierta sobre una pantalla de fondo.
TARIN_RECORRIDO("nuevo_producto", [](ContextoRecorrido& c) -> Pantalla* {
    responderTienda(c, "farmacia");
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Mi empresa"), p, false));
    caja->addStretch();
    OdooPtr odoo = c.odoo;
    // The sheet opens on a later event-loop turn, after this function has returned the background
    // screen. The coroutine runs detached.
    QTimer::singleShot(0, p, [p, odoo] {
        tarin::lanzar(
            [](Pantalla* p, OdooPtr odoo) -> QCoro::Task<> { co_await abrirFormProducto(p, odoo); }(p, odoo));
    });
    return p;
})
