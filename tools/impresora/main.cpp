// Térmica de red de mentira: recibe los tickets por TCP (como una impresora en el 9100) y los escribe
// renglón por renglón en la salida, para ver lo que saldría en el papel sin tener una.

#include "tests/support/impresora_virtual.h"
#include "tests/support/lector_escpos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral("Impresora de recibos virtual de Tarín"));
    opciones.addHelpOption();
    opciones.addOption({QStringLiteral("escuchar"), QStringLiteral("Dirección y puerto (127.0.0.1:9100)."),
                        QStringLiteral("DIR:PUERTO"), QStringLiteral("127.0.0.1:9100")});
    opciones.addOption({QStringLiteral("ancho"), QStringLiteral("Papel en mm: 58 u 80."), QStringLiteral("MM"),
                        QStringLiteral("80")});
    opciones.addOption({QStringLiteral("guardar"), QStringLiteral("Carpeta donde dejar los bytes de cada ticket."),
                        QStringLiteral("CARPETA")});
    opciones.process(app);

    const QString escuchar = opciones.value(QStringLiteral("escuchar"));
    const qsizetype dos = escuchar.lastIndexOf(QLatin1Char(':'));
    bool ok = dos > 0;
    const int puerto = ok ? escuchar.mid(dos + 1).toInt(&ok) : 0;
    // When the split or the port parse failed, an empty string is passed so the address comes out
    // null and the single check below reports it.
    const QHostAddress direccion(ok ? escuchar.left(dos) : QString());
    // Bad address or port ends with exit code 2, the same code used for argument errors below; a
    // failed listen uses 1 instead.
    if (!ok || direccion.isNull() || puerto <= 0 || puerto > 65535) {
        std::fprintf(stderr, "Dirección no válida: %s (se espera IP:PUERTO)\n", qPrintable(escuchar));
        return 2;
    }
    // A non-numeric value becomes 0 and is passed to leerEscPos as is; only the banner below
    // narrows it to 58 or 80.
    const int ancho = opciones.value(QStringLiteral("ancho")).toInt();
    const QString carpeta = opciones.value(QStringLiteral("guardar"));
    if (!carpeta.isEmpty() && !QDir().mkpath(carpeta)) {
        std::fprintf(stderr, "No se pudo crear la carpeta %s\n", qPrintable(carpeta));
        return 2;
    }

    ImpresoraVirtual impresora(direccion, quint16(puerto));
    if (!impresora.escuchando()) {
        std::fprintf(stderr, "No se pudo escuchar en %s (¿otro programa usa ese puerto?)\n", qPrintable(escuchar));
        return 1;
    }
    std::printf("Impresora virtual en %s, papel de %d mm. Ctrl+C para terminar.\n", qPrintable(escuchar),
                ancho == 58 ? 58 : 80);
    std::fflush(stdout);

    // Ticket counter shared by every call of the lambda through the reference capture; it outlives
    // the lambda because app.exec() runs inside this same scope.
    int numero = 0;
    QObject::connect(&impresora, &ImpresoraVirtual::recibido, &app, [&](const QByteArray& bytes) {
        ++numero;
        const QString hora = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
        std::printf("\n== Ticket %d (%s, %lld bytes)\n", numero, qPrintable(hora), qlonglong(bytes.size()));
        const TicketLeido t = leerEscPos(bytes, ancho);
        for (const QString& l : t.textos()) std::printf("   %s\n", qPrintable(l));
        if (!t.error.isEmpty()) std::printf("!! No se pudo leer entero: %s\n", qPrintable(t.error));
        if (!carpeta.isEmpty()) {
            // The number is zero-padded to four digits, so the seventh ticket becomes
            // ticket-0007.bin in the chosen folder.
            QFile f(QStringLiteral("%1/ticket-%2.bin").arg(carpeta).arg(numero, 4, 10, QLatin1Char('0')));
            // An open failure or a short write is only reported; the ticket has already been
            // printed and the program keeps listening.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::printf("!! No se pudo guardar %s\n", qPrintable(f.fileName()));
        }
        // Flushed after each ticket so the output shows up at once even when stdout goes to a pipe
        // or file.
        std::fflush(stdout);
    });
    return app.exec();
}
