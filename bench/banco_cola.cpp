// Cola sin conexión: encolar N ventas (con y sin foto del soporte) y sincronizarlas contra tarin-tienda.
// Cifras: tiempo por venta al encolar y al sincronizar, y el tamaño del archivo de ajustes.

#include "bench/medidas.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/ajustes.h"
#include "core/selling/articulo.h"
#include "core/server/odoo.h"
#include "tests/support/servidor_tienda.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

namespace {

// Una captura de transferencia típica: 1600 de ancho en JPEG calidad 70 (unos 100 KB).
QString fotoSoporte()
{
    // The pixel pattern is computed from the coordinates, so the JPEG is not a near-empty flat
    // image and its size stays close to a real capture.
    QImage img(1600, 900, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 70);
    // The JPEG goes out as base64 text because the sale carries it in the JSON field soporteB64.
    // Base64 makes it about a third larger than the raw bytes.
    return QString::fromLatin1(jpeg.toBase64());
}

// Logs in, picks up to 60 products, empties the queue, and times each encolar on its own. It then
// times one sincronizar for the whole batch and prints both. The result is 0 only when every
// queued sale was registered, so main can combine runs.
QCoro::Task<int> medir(int n, bool conFoto, const QString& rutaAjustes)
{
    OdooPtr odoo = co_await Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("clave-banco"));
    const QList<Articulo> productos = co_await odoo->buscarArticulos(QString(), std::nullopt, 60);
    // With no products there is nothing to sell, so the run counts as a failure.
    if (productos.isEmpty()) co_return 1;
    const QString foto = conFoto ? fotoSoporte() : QString();
    ColaOffline& cola = ColaOffline::de();
    // Starting from an empty queue makes registradas count only the sales of this run, not
    // leftovers from an earlier one.
    cola._guardar({});

    QList<double> encolar;
    for (int i = 0; i < n; ++i) {
        // Products are reused in turn. With 60 products, sale 60 is the same article as sale 0.
        const Articulo& a = productos.at(i % productos.size());
        // Each record gets a fresh uuid, so no two queued sales share an identity.
        QJsonObject r{{"ts", QDateTime::currentMSecsSinceEpoch()},
                      {"items", QJsonObject{{QString::number(a.id()), 1}}},
                      {"descuentos", QJsonObject{}},
                      {"precios", QJsonObject{}},
                      {"metodoPago", conFoto ? "Transferencia" : "Efectivo"},
                      {"nota", QJsonValue::Null},
                      {"partnerId", QJsonValue::Null},
                      {"cajeroId", QJsonValue::Null},
                      {"soporteB64", conFoto ? QJsonValue(foto) : QJsonValue()},
                      {"credito", QJsonValue::Null},
                      {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        QElapsedTimer t;
        t.start();
        cola.encolar(r, *odoo);
        // Only the encolar call is inside the timer. Nanoseconds become milliseconds.
        encolar.append(t.nsecsElapsed() / 1e6);
    }
    // The settings file is read before syncing, so this size includes every queued sale, photos
    // too. The later print shows its size after the sync.
    const qint64 tamano = QFileInfo(rutaAjustes).size();
    QElapsedTimer t;
    t.start();
    const int registradas = co_await cola.sincronizar(odoo);
    const double total = t.nsecsElapsed() / 1e6;

    const QByteArray titulo = QByteArray("encolar una venta") + (conFoto ? " (con foto)" : "");
    imprimir(titulo.constData(), encolar, "ms");
    // qMax(1, ...) keeps the per-sale figure finite when nothing was registered.
    std::printf("%-40s %d de %d en %.0f ms: %.2f ms por venta\n", conFoto ? "sincronizar (con foto)" : "sincronizar",
                registradas, n, total, total / qMax(1, registradas));
    std::printf("%-40s %.1f MiB con %d ventas en cola; %lld bytes tras sincronizar\n", "archivo de ajustes",
                tamano / 1048576.0, n, static_cast<long long>(QFileInfo(rutaAjustes).size()));
    co_return registradas == n ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("TARIN_TIENDA_BIN", TARIN_TIENDA_BIN);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int nFoto = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("tarin.ini"));
    Ajustes::instalar(std::make_unique<AjustesIni>(ruta));
    ServidorTienda tienda;
    if (tienda.crearDemo(QStringLiteral("clave-banco")).isEmpty() || !tienda.iniciar()) {
        std::fprintf(stderr, "no arrancó tarin-tienda: %s\n", qPrintable(tienda.ultimoError()));
        return 1;
    }
    // The store's base address is exported before the coroutine runs its Odoo::entrar login.
    qputenv("TARIN_SERVIDOR", tienda.base().toUtf8());
    int salida = 1;
    QTimer::singleShot(0, [&] {
        // The `|=` on the second run keeps a failure from the first: the result is 0 only if both
        // runs return 0.
        [](int n, int nFoto, QString ruta, int* salida) -> QCoro::Task<> {
            try {
                *salida = co_await medir(n, false, ruta);
                *salida |= co_await medir(nFoto, true, ruta);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            QCoreApplication::quit();
        }(n, nFoto, ruta, &salida);
    });
    app.exec();
    return salida;
}
