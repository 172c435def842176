// Carga en loopback: N cajas × M ventas con e-CF a la vez contra tarin-tienda (SQLite con
// synchronous=FULL), con ventas perdidas que se reenvían por su uuid. Cifra: ventas por segundo; después
// comprueba existencias, numeración e-CF y totales de las cajas, y sale con 1 si algo no cuadra.
//
//   banco_carga [CAJAS=8] [VENTAS=500] [CORTES=0.05]

#include "core/async/espera.h"
#include "core/platform/ajustes.h"
#include "core/server/errores.h"
#include "tests/support/carga_tienda.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("TARIN_TIENDA_BIN", TARIN_TIENDA_BIN);
    OpcionesCarga o;
    o.clientes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8;
    o.ventasPorCliente = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    o.cortesAntes = o.cortesDespues = argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 0.05;
    o.semilla = quint32(QRandomGenerator::system()->generate());
    QTemporaryDir dir;
    Ajustes::instalar(std::make_unique<AjustesIni>(dir.filePath(QStringLiteral("tarin.ini"))));
    ServidorTienda tienda;
    const QString clave = QStringLiteral("clave-banco");
    if (!tienda.iniciarDemo(clave)) {
        std::fprintf(stderr, "no arrancó tarin-tienda: %s\n", qPrintable(tienda.ultimoError()));
        return 1;
    }
    int salida = 1;
    QTimer::singleShot(0, [&] {
        tarin::lanzar([](ServidorTienda* t, QString clave, OpcionesCarga o, int* salida) -> QCoro::Task<> {
            try {
                const ResultadoCarga r = co_await correrCarga(*t, clave, o);
                std::printf("%d cajas × %d ventas (semilla %u): %d ventas en %.1f s = %.1f ventas/s\n",
                            o.clientes, o.ventasPorCliente, o.semilla, r.ventas, r.segundos,
                            r.ventas / r.segundos);
                std::printf("perdidas: %d antes de llegar, %d con la respuesta; %d reenvíos\n", r.cortesAntes,
                            r.cortesDespues, r.reenvios);
                for (const QString& f : r.fallas)
                    std::printf("NO CUADRA: %s\n", qPrintable(f));
                if (r.fallas.isEmpty()) std::printf("existencias, numeración e-CF y cajas: cuadran\n");
                *salida = r.fallas.isEmpty() && r.ventas == o.clientes * o.ventasPorCliente ? 0 : 1;
            } catch (...) {
                std::fprintf(stderr, "%s\n", qPrintable(textoDeError(std::current_exception())));
            }
            QCoreApplication::quit();
        }(&tienda, clave, o, &salida));
    });
    app.exec();
    return salida;
}
