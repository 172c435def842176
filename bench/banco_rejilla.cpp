// Grilla de la pantalla de venta: 60 productos con foto, cada medida hasta el cuadro pintado. Primera
// vez (fotos sin decodificar), una carga nueva con las mismas fotos (ya en el caché), un redibujo
// entero y un cambio de cantidades.
// Uso: banco_rejilla [repeticiones]   (sin pantalla usa la plataforma offscreen)

#include "app/selling/venta_rejilla.h"
#include "bench/medidas.h"
#include "core/selling/cache_fotos.h"
#include "core/selling/carrito.h"
#include "core/shell/tarin.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

namespace {

// Foto de 128 × 128 como las que manda el servidor (JPEG en base64), distinta para cada producto.
QString foto(int semilla)
{
    QImage img(128, 128, QImage::Format_RGB32);
    img.fill(Colores::fondo);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((semilla * 37) % 360, 160, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(16 + semilla % 20, 20, 90, 88));
    p.end();
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 85);
    return QString::fromLatin1(datos.toBase64());
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Tarin::cargarFuentes();
    app.setStyleSheet(Tarin::tema().hojaEstilo);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;

    QList<Articulo> productos;
    for (int i = 1; i <= 60; ++i)
        productos.append(Articulo(i, QStringLiteral("Producto de prueba número %1").arg(i), {}, 35.0 * i, 5, {},
                                  foto(i)));
    Carrito carrito;
    carrito.conocer(productos);

    QList<double> primera, otraCarga, redibujo, cantidades;
    for (int i = 0; i < n; ++i) {
        CacheFotos::vaciar();
        RejillaProductos rejilla;
        rejilla.resize(820, 744);
        rejilla.show();
        QCoreApplication::processEvents();

        // Primera vez: baldosas nuevas y cada foto se decodifica una vez
        QElapsedTimer t;
        t.start();
        rejilla.mostrar(productos, carrito);
        rejilla.repaint();
        primera.append(ms(t));
        QCoreApplication::processEvents();

        // Otra búsqueda con los mismos productos: baldosas reutilizadas, fotos del caché
        t.restart();
        rejilla.mostrar(productos, carrito);
        rejilla.repaint();
        otraCarga.append(ms(t));
        QCoreApplication::processEvents();

        t.restart();
        rejilla.repaint();
        redibujo.append(ms(t));

        // Lo que pasa en cada toque o escaneo: cambia una cantidad y se redibuja
        carrito.agregar(productos.at(i % 60).id());
        t.restart();
        rejilla.fijarCantidades(carrito);
        rejilla.repaint();
        cantidades.append(ms(t));
        QCoreApplication::processEvents();
    }
    imprimir("grilla 60 fotos: primera vez", primera, "ms");
    imprimir("grilla 60 fotos: nueva carga (caché)", otraCarga, "ms");
    imprimir("grilla 60 fotos: redibujo", redibujo, "ms");
    imprimir("grilla 60 fotos: cambio de cantidad", cantidades, "ms");
    return 0;
}
