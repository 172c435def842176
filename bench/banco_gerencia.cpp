// Tablero del dueño en una tienda con historia: DIAS días × VENTAS ventas sembradas en tarin-tienda.
// Cifras: tiempo por llamada de resumen_gerencial y corte_mensual_app (HTTP en loopback, con la sesión
// del cliente) y, en el cliente, de la respuesta al tablero pintado (la misma respuesta servida por el
// servidor falso, que contesta en seguida).
//
//   banco_gerencia [DIAS=90] [VENTAS=300] [REPETICIONES=15]

#include "app/shell/navegador.h"
#include "app/shell/pantalla.h"
#include "app/shell/tab_inicio.h"
#include "bench/historial.h"
#include "bench/medidas.h"
#include "core/server/odoo.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/servidor_tienda.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when there is no display, so the dashboard can be built
    // headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("TARIN_TIENDA_BIN", TARIN_TIENDA_BIN);
    const int dias = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 90;
    const int porDia = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    const int veces = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 15;

    EntornoPrueba entorno;
    ServidorTienda tienda;
    const QString clave = QStringLiteral("clave-banco");
    // Seeding failure ends the run with 1 before any timing.
    if (!tiendaConHistorial(tienda, clave, dias, porDia)) return 1;
    QElapsedTimer t;
    t.start();
    qputenv("TARIN_SERVIDOR", tienda.base().toUtf8());
    // e2e::esperar blocks until the login coroutine finishes. An empty valor means the login
    // failed.
    auto entrada = e2e::esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), clave));
    if (!entrada->valor) {
        std::fprintf(stderr, "no se pudo entrar: %s\n", qPrintable(entrada->textoError()));
        return 1;
    }
    const OdooPtr odoo = *entrada->valor;

    const QString modelo = QStringLiteral("pos.order");
    QJsonValue resumen;
    QList<double> tResumen, tMes, tMesPasado;
    // Both months come from the machine's date. The previous one is one calendar month back.
    const QDate hoy = QDate::currentDate();
    const QString mes = hoy.toString(QStringLiteral("yyyy-MM"));
    const QString pasado = hoy.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    // The three calls are interleaved in each repetition, so each kind sees the same server state.
    for (int i = 0; i < veces; ++i) {
        t.restart();
        // Only the last resumen is kept. It is checked, measured, and served again to the client
        // below.
        resumen = e2e::consultar(odoo, modelo, QStringLiteral("resumen_gerencial"), {});
        tResumen << ms(t);
        t.restart();
        e2e::consultar(odoo, modelo, QStringLiteral("corte_mensual_app"), QJsonArray{mes});
        tMes << ms(t);
        t.restart();
        e2e::consultar(odoo, modelo, QStringLiteral("corte_mensual_app"), QJsonArray{pasado});
        tMesPasado << ms(t);
    }
    if (!resumen.isObject()) {
        std::fprintf(stderr, "resumen_gerencial no contestó un objeto\n");
        return 1;
    }
    std::printf("respuesta de resumen_gerencial: %lld bytes\n",
                static_cast<long long>(QJsonDocument(resumen.toObject()).toJson(QJsonDocument::Compact).size()));
    imprimir("resumen_gerencial (llamada)", tResumen, "ms");
    imprimir("corte_mensual_app mes actual", tMes, "ms");
    imprimir("corte_mensual_app mes pasado", tMesPasado, "ms");

    // Cliente: la misma respuesta, servida al instante; de pedirla al tablero pintado.
    ServidorFalso falso;
    // The fake server returns the recorded response at once, so the client timing leaves out
    // server work.
    falso.fijar(modelo, QStringLiteral("resumen_gerencial"), resumen);
    const OdooPtr local = Odoo::crear(falso.base(), QStringLiteral("tienda_banco"), 2,
                                      QStringLiteral("session_id=x"), QStringLiteral("admin"), QStringLiteral("x"));
    Navegador nav;
    nav.resize(1024, 720);
    // A base Pantalla is shown first, so each TabInicio goes on top of it and can be removed with
    // sacar.
    nav.mostrar(new Pantalla);
    nav.show();
    QList<double> tPintado;
    for (int i = 0; i < veces; ++i) {
        t.restart();
        auto* tab = new TabInicio(local, QStringLiteral("Banco"));
        nav.mostrar(tab);
        // Waits up to 10 s for the tab to finish loading. A timeout ends the run with 1.
        if (!QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000)) {
            std::fprintf(stderr, "el tablero no terminó de cargar\n");
            return 1;
        }
        // grab renders the widget, so the measured time includes painting.
        tab->grab();
        tPintado << ms(t);
        // Removing the tab leaves the navigator as it was before the next repetition.
        nav.sacar(tab);
    }
    imprimir("tablero: pedir → pintado (cliente)", tPintado, "ms");
    return 0;
}
