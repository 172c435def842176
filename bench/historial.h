#pragma once

// La tienda de demostración con historia para los bancos: DIAS días × VENTAS ventas (y los gastos usuales)
// sembrados con tarin-tienda --sembrar-historial, y el servidor ya escuchando.

#include "tests/support/servidor_tienda.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

// Falso (con el porqué en la salida de errores) si algo falló.
inline bool tiendaConHistorial(ServidorTienda& tienda, const QString& clave, int dias, int porDia)
{
    if (tienda.crearDemo(clave).isEmpty()) {
        std::fprintf(stderr, "no se creó la demostración: %s\n", qPrintable(tienda.ultimoError()));
        return false;
    }
    QElapsedTimer t;
    t.start();
    QProcess siembra;
    siembra.start(QStringLiteral(TARIN_TIENDA_BIN),
                  {QStringLiteral("--datos"), tienda.carpetaDatos(), QStringLiteral("--sembrar-historial"),
                   QStringLiteral("demo-tienda"), QStringLiteral("--dias"), QString::number(dias),
                   QStringLiteral("--por-dia"), QString::number(porDia)});
    if (!siembra.waitForFinished(-1) || siembra.exitCode() != 0) {
        std::fprintf(stderr, "la siembra falló: %s\n", siembra.readAllStandardError().constData());
        return false;
    }
    std::printf("sembrados %d días × %d ventas y sus gastos en %.1f s\n", dias, porDia, t.nsecsElapsed() / 1e9);
    if (!tienda.iniciar()) {
        std::fprintf(stderr, "no arrancó tarin-tienda: %s\n", qPrintable(tienda.ultimoError()));
        return false;
    }
    return true;
}
