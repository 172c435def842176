// Capturas del actualizador: el bloqueo por versión mínima, la descarga a medias y la que falló.

#include "app/shell/actualizador.h"
#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"

#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Wraps a dialog in a bare background screen, a bar and a stretch. `abrir` runs from a zero-delay
// timer once control returns to the event loop, after the factory has handed the screen back. The
// timer is parented to `p`, so it never fires on a screen that was already destroyed.
Pantalla* fondo(std::function<void(Pantalla*)> abrir)
{
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Más"), p, false));
    caja->addStretch();
    QTimer::singleShot(0, p, [p, abrir = std::move(abrir)] { abrir(p); });
    return p;
}

// One manifest shared by the block and notice captures; its `min` equals its `latest`.
const Actualizador::Manifiesto kManifiesto{{QStringLiteral("latest"), QStringLiteral("1.112.0")},
                                           {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/Tarin.exe")},
                                           {QStringLiteral("min"), QStringLiteral("1.112.0")},
                                           {QStringLiteral("notas"),
                                            QStringLiteral("Corrige el cuadre de caja con tarjetas.")}};

} // namespace

TARIN_RECORRIDO("actualizacion_necesaria", [](ContextoRecorrido&) {
    // The installed version passed here sits below the manifest's `min`, which is the blocking
    // case.
    return fondo([](Pantalla* p) { Actualizador::_bloquear(p, QStringLiteral("1.111.0"), kManifiesto); });
})

TARIN_RECORRIDO("actualizacion_aviso", [](ContextoRecorrido&) {
    return fondo([](Pantalla* p) { Actualizador::_avisar(p, kManifiesto); });
})

TARIN_RECORRIDO("actualizacion_descarga", [](ContextoRecorrido& ctx) {
    // 1.2 MB de 3.1 MB llegados; el resto no llega mientras dura la captura.
    const QString ruta = QStringLiteral("/Tarin-1.112.0.exe");
    // Declares 3,250,000 bytes but sends only 1,250,000, so the dialog stays at about 38% while
    // the capture is taken.
    ctx.transmitir(ruta, 3250000, QByteArray(1250000, 'x'));
    const QString url = ctx.base + ruta;
    return fondo([url](Pantalla* p) { (new _DescargaDialog(p, url, QStringLiteral("1.112.0")))->abrir(); });
})

TARIN_RECORRIDO("actualizacion_error", [](ContextoRecorrido& ctx) {
    // This path is never handed to `transmitir`, so the dialog downloads from a route the sample
    // server was not set up to serve.
    const QString url = ctx.base + QStringLiteral("/no-existe.exe");
    return fondo([url](Pantalla* p) { (new _DescargaDialog(p, url, QStringLiteral("1.112.0")))->abrir(); });
})
