// Espejo local del catálogo con una tienda de N productos (20 000 por defecto) servida por el servidor
// falso en páginas por HTTP real (mide el cliente: el servidor contesta de memoria).
// Cifras: carga completa (tiempo, archivo, memoria), refresco con 50 cambios, bloqueo más largo del
// bucle de eventos durante cada refresco (lo que la interfaz quedaría congelada), abrir el archivo y
// búsquedas sin red (código, texto, categoría).

#include "bench/medidas.h"
#include "core/platform/ajustes.h"
#include "core/selling/espejo_catalogo.h"
#include "core/server/odoo.h"
#include "tests/support/servidor_falso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// These names are shared by every canned answer and by the call count printed later.
const QString kProducto = QStringLiteral("product.product");
const QString kLeer = QStringLiteral("search_read");
constexpr int kCategorias = 40;

QString codigoDe(int id)
{
    // Builds a 13-character code: 746 plus the id zero-padded to 10 digits. Id 42 gives
    // 7460000000042.
    return QStringLiteral("746%1").arg(id, 10, 10, QLatin1Char('0'));
}

// Builds a product.product row. The category cycles through 1..kCategorias and the stock is id %
// 37, so values vary across ids.
QJsonObject registro(int id, const QString& escrito, double precio, const QString& codigo)
{
    const QString nombre = QStringLiteral("Producto de prueba número %1 presentación mediana").arg(id);
    const QString referencia = QStringLiteral("R-%1").arg(id);
    const QString mostrar = QStringLiteral("[%1] %2").arg(referencia, nombre);
    return QJsonObject{{"id", id},
                       {"product_tmpl_id", QJsonArray{id, mostrar}},
                       {"display_name", mostrar},
                       {"name", nombre},
                       {"default_code", referencia},
                       {"barcode", codigo},
                       {"lst_price", precio},
                       {"uom_id", QJsonArray{1, "Unidades"}},
                       {"pos_categ_ids", QJsonArray{1 + id % kCategorias}},
                       {"qty_available", id % 37},
                       {"write_date", escrito},
                       {"active", true},
                       {"sale_ok", true},
                       {"taxes_id", QJsonArray{1}}};
}

// Mide el bloqueo más largo del bucle de eventos mientras corre la tarea.
class Vigia
{
public:
    // A 1 ms timer notes the gap between ticks. A gap much longer than 1 ms means the event loop
    // was busy for that long.
    Vigia()
    {
        _t.setInterval(1);
        QObject::connect(&_t, &QTimer::timeout, [this] {
            const qint64 ahora = _reloj.nsecsElapsed();
            // The first tick only records its time, because _ultimo is still 0.
            if (_ultimo) _maximo = qMax(_maximo, (ahora - _ultimo) / 1e6);
            _ultimo = ahora;
        });
        _reloj.start();
        _t.start();
    }
    // Cuenta también la espera desde el último latido: la tarea puede acabar justo tras un bloqueo.
    double maximoMs() const { return qMax(_maximo, (_reloj.nsecsElapsed() - _ultimo) / 1e6); }

private:
    QTimer _t;
    QElapsedTimer _reloj;
    qint64 _ultimo = 0;
    double _maximo = 0;
};

// Serves a full catalogue of n products in pages, times a full load, then five refreshes with 50
// changes each. It also times reopening the file and offline lookups. The result is 1 if the load
// saves fewer than n products or if no random code is found.
QCoro::Task<int> medir(int n, ServidorFalso& falso, OdooPtr odoo, QString ruta)
{
    QJsonArray categorias;
    for (int c = 1; c <= kCategorias; ++c)
        categorias.append(
            QJsonObject{{"id", c}, {"name", QStringLiteral("Categoría %1").arg(c)}, {"parent_id", false}});
    // Categories and an empty template list are answered first. Product pages are then queued in
    // order, one responder call per page.
    falso.responder(QStringLiteral("pos.category"), kLeer, categorias);
    falso.responder(QStringLiteral("product.template"), kLeer, QJsonArray{});
    QJsonArray pagina;
    for (int id = 1; id <= n; ++id) {
        pagina.append(registro(id, QStringLiteral("2024-05-01 10:00:00"), 10 + id % 500, codigoDe(id)));
        // A page is sent when it reaches EspejoCatalogo::kPagina rows or when the last id is
        // reached, so a short final page is also served.
        if (pagina.size() == EspejoCatalogo::kPagina || id == n) {
            falso.responder(kProducto, kLeer, pagina);
            pagina = {};
        }
    }
    // Si n es múltiplo de la página, el cliente pide una más y debe llegarle vacía.
    if (n % EspejoCatalogo::kPagina == 0) falso.responder(kProducto, kLeer, QJsonArray{});

    // Resident memory before the mirror exists, so the growth from the load can be reported.
    const long rssAntes = memoriaKb("VmRSS");
    EspejoCatalogo espejo(ruta);
    QElapsedTimer t;
    double bloqueo = 0;
    EspejoCatalogo::Refresco r;
    {
        Vigia vigia;
        t.start();
        r = co_await espejo.refrescar(odoo);
        bloqueo = vigia.maximoMs();
    }
    const double carga = t.nsecsElapsed() / 1e6;
    std::printf("%-40s %d productos en %.0f ms (%d páginas)\n", "carga completa", r.guardados, carga,
                int(falso.llamadas(kProducto, kLeer).size()));
    std::printf("%-40s %.1f ms\n", "  bloqueo más largo del bucle", bloqueo);
    std::printf("%-40s %.2f MiB\n", "  archivo", QFileInfo(ruta).size() / 1048576.0);
    std::printf("%-40s %.1f MiB sobre %.1f MiB antes de cargar (pico del proceso %.1f MiB)\n",
                "  memoria tras cargar", (memoriaKb("VmRSS") - rssAntes) / 1024.0, rssAntes / 1024.0,
                memoriaKb("VmHWM") / 1024.0);
    if (r.guardados != n) co_return 1;

    // 50 cambios: 40 precios, 5 productos nuevos y 5 archivados.
    QJsonArray cambios;
    for (int i = 0; i < 40; ++i) {
        // Spreads 40 ids evenly. With n = 20000 the step is 500, giving ids 1, 501, ..., 19501,
        // each with a later write_date and price 999.
        const int id = 1 + i * (n / 40);
        cambios.append(registro(id, QStringLiteral("2024-05-02 10:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                                999, codigoDe(id)));
    }
    for (int i = 1; i <= 5; ++i)
        cambios.append(registro(n + i, QStringLiteral("2024-05-02 10:01:00"), 5, codigoDe(n + i)));
    for (int i = 1; i <= 5; ++i) {
        // Archives ids 3, 6, 9, 12 and 15 by sending them with active false.
        QJsonObject o = registro(i * 3, QStringLiteral("2024-05-02 10:02:00"), 5, codigoDe(i * 3));
        o.insert("active", false);
        cambios.append(o);
    }
    // Drops any pages still queued, so the refresh gets only the change list.
    falso.olvidarCola(kProducto, kLeer);
    falso.responder(kProducto, kLeer, cambios);
    QList<double> incrementales, bloqueos;
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
        Vigia vigia;
        t.restart();
        r = co_await espejo.refrescar(odoo);
        incrementales.append(t.nsecsElapsed() / 1e6);
        bloqueos.append(vigia.maximoMs());
    }
    imprimir("refresco con 50 cambios", incrementales, "ms");
    imprimir("  bloqueo más largo del bucle", bloqueos, "ms");

    QList<double> abrir;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        // Each iteration opens the existing file anew and closes it at the end of the scope.
        EspejoCatalogo otro(ruta);
        abrir.append(t.nsecsElapsed() / 1e6);
    }
    imprimir("abrir el archivo (con revisión)", abrir, "ms");

    // Búsquedas sin red: 2000 códigos al azar (algunos que no existen), por tandas de 100.
    QRandomGenerator azar(7);
    QList<double> porCodigo;
    int hallados = 0;
    for (int tanda = 0; tanda < 20; ++tanda) {
        t.restart();
        for (int i = 0; i < 100; ++i)
            hallados += espejo.porCodigo(codigoDe(1 + azar.bounded(n + n / 10))).has_value() ? 1 : 0;
        // Converts nanoseconds for 100 lookups into microseconds per lookup.
        porCodigo.append(t.nsecsElapsed() / 1e3 / 100);
    }
    imprimir("código de barras (por búsqueda)", porCodigo, "µs");
    QList<double> porTexto, porCategoria;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        espejo.buscar(QString::number(azar.bounded(n)));
        porTexto.append(t.nsecsElapsed() / 1e6);
        t.restart();
        // An empty text with a category id searches by category alone.
        espejo.buscar(QString(), 1 + azar.bounded(kCategorias));
        porCategoria.append(t.nsecsElapsed() / 1e6);
    }
    imprimir("texto (contiene, 60 primeros)", porTexto, "ms");
    imprimir("categoría (60 primeros)", porCategoria, "ms");
    // Returns 0 only if at least one random code was found.
    co_return hallados > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    Ajustes::instalar(std::make_unique<AjustesIni>(dir.filePath(QStringLiteral("tarin.ini"))));
    ServidorFalso falso;
    OdooPtr odoo = Odoo::crear(falso.base(), QStringLiteral("banco"), 2, QStringLiteral("session_id=x"),
                               QStringLiteral("admin"), QStringLiteral("clave"));
    int salida = 1;
    QTimer::singleShot(0, [&] {
        [](int n, ServidorFalso* falso, OdooPtr odoo, QString ruta, int* salida) -> QCoro::Task<> {
            try {
                *salida = co_await medir(n, *falso, odoo, ruta);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            QCoreApplication::quit();
        }(n, &falso, odoo, EspejoCatalogo::rutaPara(falso.base(), QStringLiteral("banco")), &salida);
    });
    app.exec();
    return salida;
}
