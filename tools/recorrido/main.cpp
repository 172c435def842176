// tarin-recorrido: dibuja cada pantalla registrada, con datos de muestra, en forma ancha y estrecha; las
// más llenas, además, a los tamaños de las cajas.

#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/shell/tarin_app.h"
#include "core/server/odoo.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

// Keeps handling events for ms milliseconds instead of sleeping, so fake-server replies, timers
// and layouts are processed before the capture; each pass blocks at most 20 ms.
void esperar(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, because the platform plugin is chosen during
    // construction; offscreen lets the captures run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // El inicio no sale a buscar el manifiesto de versión durante las capturas.
    qputenv("TARIN_SIN_ACTUALIZADOR", "1");
    QApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral("Dibuja cada pantalla de Tarín en PNG."));
    opciones.addHelpOption();
    opciones.addOption({QStringLiteral("salida"), QStringLiteral("Carpeta de salida."), QStringLiteral("DIR"),
                        QStringLiteral("recorrido")});
    opciones.addOption({QStringLiteral("solo"), QStringLiteral("Solo las pantallas cuyo nombre contiene TEXTO."),
                        QStringLiteral("TEXTO")});
    opciones.process(app);

    const QString salida = opciones.value(QStringLiteral("salida"));
    // The result is not checked; a folder that cannot be created shows up as the first failed
    // save, which ends the program with code 1.
    QDir().mkpath(salida);
    aplicarApariencia();
    // Ajustes y credenciales de muestra: nunca los del usuario.
    EntornoPrueba entorno;

    // Pairs the suffix that goes into the file name with the window size used for that capture.
    struct Forma
    {
        const char* sufijo;
        QSize tam;
    };
    const QList<Forma> formas = {{"ancha", {1280, 800}}, {"estrecha", {600, 900}}};
    // Las pantallas más llenas también en las cajas de verdad: 1024 × 768 y una de 768 con barra de tareas.
    const QList<Forma> cajas = {{"1024x768", {1024, 768}}, {"1366x728", {1366, 728}}};
    // Exact screen names that also get the two register sizes; a name that is not here gets only
    // the wide and narrow captures.
    const QStringList llenas = {QStringLiteral("vender"), QStringLiteral("cobrar"), QStringLiteral("principal"),
                                QStringLiteral("principal_franjas"), QStringLiteral("devolucion_detalle"),
                                QStringLiteral("inicio"), QStringLiteral("impresora_red"),
                                QStringLiteral("impresora_usb"), QStringLiteral("credito"),
                                QStringLiteral("credito_nuevo"), QStringLiteral("recordatorios_credito"),
                                QStringLiteral("corte"), QStringLiteral("corte_vacio"),
                                QStringLiteral("corte_mensual"), QStringLiteral("editor_foto"),
                                QStringLiteral("editor_foto_recorte"), QStringLiteral("elegir_foto"),
                                QStringLiteral("opciones_producto"), QStringLiteral("buscar_en_inventario"),
                                QStringLiteral("buscar_en_inventario_codigo"), QStringLiteral("editar_producto"),
                                QStringLiteral("editar_producto_farmacia"), QStringLiteral("nuevo_producto"),
                                QStringLiteral("entrada_origen"), QStringLiteral("entrada_lineas"),
                                QStringLiteral("entrada_propuesta"), QStringLiteral("entrada_hecho"),
                                QStringLiteral("elegir_con_busqueda"),
                                QStringLiteral("estados_financieros"),
                                QStringLiteral("estados_financieros_descuadre"),
                                QStringLiteral("conciliacion_marcada"),
                                QStringLiteral("contabilidad_hub"), QStringLiteral("contabilidad_hub_contable"),
                                QStringLiteral("contabilidad_mes"), QStringLiteral("nuevo_gasto"),
                                QStringLiteral("nueva_cuenta_por_pagar"), QStringLiteral("movimiento_detalle"),
                                QStringLiteral("dinero_movimientos"), QStringLiteral("actualizacion_necesaria"),
                                QStringLiteral("actualizacion_descarga")};

    int hechas = 0;
    for (const auto& entrada : Recorrido::entradas()) {
        // --solo keeps screens whose name contains the text (case-sensitive), so "credito" also
        // takes in "credito_nuevo" and "recordatorios_credito".
        if (opciones.isSet(QStringLiteral("solo")) && !entrada.nombre.contains(opciones.value(QStringLiteral("solo"))))
            continue;
        // A screen in llenas goes through four sizes (formas followed by cajas), any other through
        // two.
        for (const Forma& f : llenas.contains(entrada.nombre) ? formas + cajas : formas) {
            // A new fake server and context for each capture, so replies queued for one size do
            // not reach the next; the window is declared later and is therefore destroyed before
            // the server its lambdas capture by reference.
            ServidorFalso falso;
            ContextoRecorrido ctx;
            ctx.odoo = Odoo::crear(falso.base(), QStringLiteral("tienda_demo-tienda"), 2,
                                   QStringLiteral("session_id=recorrido"), QStringLiteral("admin"), QString());
            ctx.responder = [&falso](const QString& modelo, const QString& metodo, const QJsonValue& r) {
                falso.responder(modelo, metodo, r);
            };
            ctx.base = falso.base();
            ctx.transmitir = [&falso](const QString& ruta, qint64 largo, const QByteArray& trozo) {
                falso.transmitir(ruta, 200, "application/octet-stream", largo);
                falso.soltar(ruta, trozo);
            };
            QWidget ventana;
            ventana.resize(f.tam);
            // Parented to the window, so it is deleted with it at the end of the iteration.
            auto* nav = new Navegador(&ventana);
            nav->setGeometry(0, 0, f.tam.width(), f.tam.height());
            ventana.show();
            nav->mostrar(entrada.fabrica(ctx));
            // Gives the screen 250 ms to receive sample data before the grab; whatever arrives
            // later is not in the image.
            esperar(250);
            // For example salida "recorrido", screen "cobrar" and form "ancha" give
            // recorrido/cobrar-ancha.png.
            const QString archivo =
                QStringLiteral("%1/%2-%3.png").arg(salida, entrada.nombre, QString::fromLatin1(f.sufijo));
            // The first save that fails stops the whole run with code 1; the files already written
            // stay in place.
            if (!ventana.grab().save(archivo)) {
                std::fprintf(stderr, "No se pudo guardar %s\n", qPrintable(archivo));
                return 1;
            }
            std::printf("%s\n", qPrintable(archivo));
            ++hechas;
        }
    }
    std::printf("%d capturas en %s\n", hechas, qPrintable(salida));
    // Exits with 1 when nothing was captured, for example when --solo matched no screen.
    return hechas > 0 ? 0 : 1;
}
