// Arranque: del inicio del proceso al primer cuadro de la primera pantalla, y memoria pico.
// Uso: banco_arranque [repeticiones]   (sin pantalla usa la plataforma offscreen)

#include "bench/medidas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Number of runs comes from the first argument, defaulting to 10. A non-numeric argument gives
    // 0, and then the loop does not run.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    // Every run points TARIN_AJUSTES at the same file inside this temporary directory, which is
    // removed when dir goes out of scope.
    QTemporaryDir dir;
    QList<double> total, primerCuadro, memoria;
    for (int i = 0; i < n; ++i) {
        QProcess p;
        auto entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("TARIN_MEDIR_ARRANQUE"), QStringLiteral("1"));
        entorno.insert(QStringLiteral("TARIN_AJUSTES"), dir.filePath(QStringLiteral("tarin.ini")));
        // Falls back to the offscreen platform only when neither a display nor an explicit
        // platform is set.
        if (!entorno.contains(QStringLiteral("DISPLAY")) && !entorno.contains(QStringLiteral("QT_QPA_PLATFORM")))
            entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(entorno);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(TARIN_BIN), {});
        // A run that takes longer than 60 s stops the whole benchmark with exit code 1.
        if (!p.waitForFinished(60000)) {
            std::fprintf(stderr, "tarin no terminó\n");
            return 1;
        }
        // This wall time, measured from outside, covers process start up to process exit, not just
        // the first frame.
        const double ms = t.nsecsElapsed() / 1e6;
        const QString salida = QString::fromUtf8(p.readAllStandardOutput());
        // Parses the two values the child prints on standard output; if they are missing, both
        // output streams are shown and the benchmark fails.
        const auto m = QRegularExpression(QStringLiteral("primer_cuadro_ms=(\\d+) memoria_pico_kb=(\\d+)")).match(salida);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "salida inesperada: %s\n%s\n", qPrintable(salida),
                         qPrintable(QString::fromUtf8(p.readAllStandardError())));
            return 1;
        }
        total.append(ms);
        primerCuadro.append(m.captured(1).toDouble());
        // Converts kB to MiB, so 204800 kB becomes 200 MiB.
        memoria.append(m.captured(2).toDouble() / 1024.0);
    }
    imprimir("arranque hasta primer cuadro (externo)", total, "ms");
    imprimir("primer cuadro desde main()", primerCuadro, "ms");
    imprimir("memoria pico", memoria, "MiB");
    return 0;
}
