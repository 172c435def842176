// Lector de códigos en la pantalla de venta: de la primera de 13 teclas (más Enter) al carrito con
// el producto, con la búsqueda del código contestada por un servidor local por HTTP real.
// Uso: banco_escaneo [escaneos]   (sin pantalla usa la plataforma offscreen)

#include "app/selling/pantalla_vender.h"
#include "app/shell/navegador.h"
#include "bench/medidas.h"
#include "core/platform/reloj.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>

namespace {

// Builds a row shaped like a search_read answer. false marks missing fields such as the code and
// the image.
QJsonObject producto(int id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("display_name"), QStringLiteral("Producto %1").arg(id)},
            {QStringLiteral("default_code"), false},
            {QStringLiteral("lst_price"), 125.0},
            {QStringLiteral("qty_available"), 10},
            {QStringLiteral("uom_id"), QJsonArray{1, QStringLiteral("Unidades")}},
            {QStringLiteral("image_128"), false}};
}

// sendEvent delivers both events synchronously, so the widget has handled each key before tecla
// returns.
void tecla(QWidget* w, int key, const QString& texto)
{
    QKeyEvent abajo(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &arriba);
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display or an explicit platform, the offscreen platform lets the widgets run
    // headless.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    EntornoPrueba entorno;
    // The test clock is installed so keystroke timing can be moved forward by hand. The raw
    // pointer r stays usable after ownership moves to Reloj.
    auto reloj = std::make_unique<RelojPrueba>(QDateTime::currentDateTime());
    RelojPrueba* r = reloj.get();
    Reloj::instalar(std::move(reloj));

    ServidorFalso falso;
    falso.responder(QStringLiteral("product.product"), QStringLiteral("search_read"), QJsonArray{producto(1)});
    falso.responder(QStringLiteral("pos.category"), QStringLiteral("search_read"), QJsonArray{});
    falso.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"), QJsonObject{});
    // buscar_por_codigo always answers product 7. That is the cart entry the loop watches.
    falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), producto(7));
    auto odoo = Odoo::crear(falso.base(), QStringLiteral("banco"), 2, QStringLiteral("session_id=b"),
                            QStringLiteral("admin"), QString());

    QWidget ventana;
    ventana.resize(1280, 800);
    auto* nav = new Navegador(&ventana);
    nav->setGeometry(0, 0, 1280, 800);
    auto* p = new PantallaVender(odoo, QStringLiteral("Banco"), std::nullopt);
    nav->mostrar(p);
    ventana.show();
    QElapsedTimer espera;
    espera.start();
    // Waits up to 5 s for the first load before focusing the screen and scanning.
    while (p->cargando() && espera.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    p->setFocus();

    const QString codigo = QStringLiteral("7501234567890");
    QList<double> total, teclas;
    // Runs n+3 scans because the first three are discarded as warm-up.
    for (int i = 0; i < n + 3; ++i) {
        // Takes the quantity of product 7 before the scan. The scan counts as arrived once this
        // value changes.
        const double antes = p->carrito().items().valor(7);
        // A 1000 ms clock jump separates scans. The 8 ms per key makes the 13 digits span about
        // 104 ms of clock time.
        r->avanzar(1000);
        QElapsedTimer t;
        t.start();
        for (const QChar c : codigo) {
            // The key code is Qt::Key_0 plus the digit, so '7' becomes Qt::Key_7. This works only
            // because the code is all digits.
            tecla(p, Qt::Key_0 + (c.unicode() - u'0'), QString(c));
            r->avanzar(8);
        }
        tecla(p, Qt::Key_Return, {});
        // Measures only the synchronous handling of the keys, before any network reply.
        const double msTeclas = t.nsecsElapsed() / 1e6;
        // If after 5 s the quantity still has not changed, the scan is reported and the run ends
        // with 1.
        while (p->carrito().items().valor(7) == antes && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (p->carrito().items().valor(7) == antes) {
            std::fprintf(stderr, "el escaneo %d no llegó al carrito\n", i);
            return 1;
        }
        // Las tres primeras calientan la conexión y los cachés
        if (i < 3) continue;
        total.append(t.nsecsElapsed() / 1e6);
        teclas.append(msTeclas);
    }
    imprimir("escaneo: 13 teclas + Enter (sin red)", teclas, "ms");
    imprimir("escaneo hasta el carrito (servidor local)", total, "ms");
    // The clock is uninstalled before the test environment goes out of scope.
    Reloj::instalar(nullptr);
    return 0;
}
