// Estados financieros de una tienda con un año de historia: DIAS días × VENTAS ventas sembradas en
// tarin-tienda con los gastos usuales (--sembrar-historial), todo asentado en el libro diario. Cifras:
// tiempo por llamada de contab_estados_financieros_app (HTTP en loopback, con sesión) del mes actual, de
// hace seis meses y del primero; de contab_dinero_movimientos_app del mes; y el tamaño de la base.
//
//   banco_contabilidad [DIAS=365] [VENTAS=300] [REPETICIONES=10]

#include "bench/historial.h"
#include "bench/medidas.h"
#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace RpcTienda;

namespace {

// Converts elapsed time to milliseconds while keeping nanosecond resolution.
double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("TARIN_TIENDA_BIN", TARIN_TIENDA_BIN);
    const int dias = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 365;
    const int porDia = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    const int veces = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10;

    ServidorTienda tienda;
    const QString clave = QStringLiteral("clave-banco");
    // Seeding failure ends the benchmark with 1 before anything is timed.
    if (!tiendaConHistorial(tienda, clave, dias, porDia)) return 1;
    QElapsedTimer t;
    t.start();
    QNetworkAccessManager red;
    Conexion c(&red, tienda.base());
    // The database name matches the SQLite file name read below.
    if (!c.entrar(QStringLiteral("tienda_demo-tienda"), clave)) {
        std::fprintf(stderr, "no se pudo entrar\n");
        return 1;
    }
    std::printf("asientos %lld, líneas del diario %lld, gastos y cuentas %lld\n",
                static_cast<long long>(c.contar(QStringLiteral("account.move"))),
                static_cast<long long>(c.contar(QStringLiteral("account.move.line"))),
                static_cast<long long>(c.contar(QStringLiteral("tarin.movimiento"))));
    const QString archivo = tienda.carpetaDatos() + QStringLiteral("/tiendas/tienda_demo-tienda.sqlite");
    // The -wal file is added because recent writes may still sit there and not yet in the main
    // file.
    const qint64 bytes = QFileInfo(archivo).size() + QFileInfo(archivo + QStringLiteral("-wal")).size();
    std::printf("base de la tienda: %.1f MB (con su WAL)\n", bytes / 1e6);

    const QString venta = QStringLiteral("pos.order");
    // Months are taken from hoyEnTienda, not from the machine's date.
    const QDate hoy = hoyEnTienda();
    // The first seeded month is dias-1 days back. With 365 days that is today minus 364 days.
    const struct
    {
        const char* nombre;
        QDate mes;
    } meses[] = {{"estados: mes actual", hoy},
                 {"estados: hace seis meses", hoy.addMonths(-6)},
                 {"estados: primer mes sembrado", hoy.addDays(-(dias - 1))}};
    for (const auto& m : meses) {
        QList<double> tiempos;
        QJsonObject r;
        // Each month is asked veces times. Only the last response is kept for the balance check.
        for (int i = 0; i < veces; ++i) {
            t.restart();
            r = c.llamar(venta, QStringLiteral("contab_estados_financieros_app"),
                         lista(m.mes.toString(QStringLiteral("yyyy-MM"))))
                    .toObject();
            tiempos << ms(t);
        }
        // If the balance sheet does not cuadra, the run stops with 1 before its times are printed.
        if (!r.value(QStringLiteral("balance")).toObject().value(QStringLiteral("cuadra")).toBool()) {
            std::fprintf(stderr, "%s: el balance no cuadra\n", m.nombre);
            return 1;
        }
        imprimir(m.nombre, tiempos, "ms");
    }
    QList<double> tiempos;
    qsizetype filas = 0;
    for (int i = 0; i < veces; ++i) {
        t.restart();
        // The row count comes from the last call. Each repetition asks the same month.
        filas = c.llamar(venta, QStringLiteral("contab_dinero_movimientos_app"), lista(hoy.toString(QStringLiteral("yyyy-MM"))))
                    .toObject()
                    .value(QStringLiteral("filas"))
                    .toArray()
                    .size();
        tiempos << ms(t);
    }
    std::printf("movimientos de dinero del mes: %lld filas\n", static_cast<long long>(filas));
    imprimir("dinero: mes actual", tiempos, "ms");
    return 0;
}
