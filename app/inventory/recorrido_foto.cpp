// Capturas de la foto de producto para el recorrido: la hoja para elegirla y el editor, con un texto
// elegido y en el modo recorte.

#include "app/inventory/editor_foto_texto.h"
#include "app/inventory/foto_producto.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "core/async/espera.h"
#include "core/shell/tarin.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Una foto de muestra de 1024 × 768: un frasco sobre una mesa, pintado aquí para no depender de archivos.
QByteArray fotoMuestra()
{
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(0, 0, 0, 768);
    fondo.setColorAt(0, QColor(0xD9, 0xE4, 0xEC));
    fondo.setColorAt(1, QColor(0x8F, 0xA6, 0xB8));
    p.fillRect(img.rect(), fondo);
    p.fillRect(QRect(0, 560, 1024, 208), QColor(0x8D, 0x6E, 0x4E));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawRoundedRect(QRect(392, 180, 240, 420), 40, 40);
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawRect(QRect(392, 320, 240, 130));
    p.setBrush(QColor(0x42, 0x42, 0x42));
    p.drawRoundedRect(QRect(432, 130, 160, 60), 12, 12);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 90);
    return bytes;
}

EdicionFoto edicionMuestra()
{
    EdicionFoto e;
    e.agregar(QStringLiteral("¡Oferta!"));
    e.cambiarTamano(4);
    e.colorear(EdicionFoto::colores().at(2));
    e.moverTexto(0, QPointF(0, -0.22));
    e.agregar(QStringLiteral("2x1"));
    e.moverTexto(1, QPointF(0.25, 0.35));
    return e;
}

} // namespace

TARIN_RECORRIDO("editor_foto", [](ContextoRecorrido&) -> Pantalla* {
    return new EditorFotoTexto(fotoMuestra(), edicionMuestra());
})

TARIN_RECORRIDO("editor_foto_recorte", [](ContextoRecorrido&) -> Pantalla* {
    EdicionFoto e = edicionMuestra();
    e.entrarRecorte();
    e.moverAsa(EdicionFoto::Asa::ArribaIzquierda, *e.recorte(), QPointF(0.1, 0.04));
    return new EditorFotoTexto(fotoMuestra(), e);
})
// La hoja para elegir la foto, abierta sobre una pantalla de fondo.
TARIN_RECORRIDO("elegir_foto", [](ContextoRecorrido&) -> Pantalla* {
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Producto"), p, false));
    caja->addStretch();
    QTimer::singleShot(0, p, [p] {
        tarin::lanzar([](Pantalla* p) -> QCoro::Task<> { co_await elegirFotoProducto(p); }(p));
    });
    return p;
})
