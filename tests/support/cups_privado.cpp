#include "tests/support/cups_privado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Backend "socket" propio: el de CUPS viene en otro paquete (cups), y con este la prueba solo necesita
// cups-daemon. Sin argumentos se presenta; con un trabajo manda los bytes tal cual a host:puerto.
// Con permisos 0700 cupsd lo corre como root, que es quien puede entrar a la carpeta temporal.
const QByteArray kBackend = R"(#!/bin/bash
[ $# -eq 0 ] && { echo 'network socket "Unknown" "Socket"'; exit 0; }
d=${DEVICE_URI#socket://}; host=${d%%:*}; puerto=${d##*:}; puerto=${puerto%%/*}
exec 3<>"/dev/tcp/$host/$puerto" || exit 1
if [ -n "$6" ]; then cat "$6" >&3; else cat >&3; fi
exec 3>&-
)";

} // namespace

CupsPrivado::CupsPrivado(quint16 puertoImpresora, QString cola) : _cola(std::move(cola))
{
    // Whether the variable is set is saved apart from its value, so the destructor can tell unset
    // from set-but-empty.
    _habiaServidor = qEnvironmentVariableIsSet("CUPS_SERVER");
    _servidorAnterior = qgetenv("CUPS_SERVER");
    // On failure CUPS_SERVER is left untouched and _porQueNo holds the reason.
    if (!_preparar(puertoImpresora)) return;
    qputenv("CUPS_SERVER", _ruta(QStringLiteral("cups.sock")).toLocal8Bit());
}

CupsPrivado::~CupsPrivado()
{
    // Asks cupsd to stop and gives it 10 s; if it has not stopped by then, it is killed and
    // awaited for up to 5 s.
    if (_cupsd.state() != QProcess::NotRunning) {
        _cupsd.terminate();
        if (!_cupsd.waitForFinished(10000)) {
            _cupsd.kill();
            _cupsd.waitForFinished(5000);
        }
    }
    if (_habiaServidor)
        qputenv("CUPS_SERVER", _servidorAnterior);
    else
        qunsetenv("CUPS_SERVER");
}

// A short write counts as failure. Permissions are applied only after the whole content is written
// and the file closed.
bool CupsPrivado::_escribir(const QString& ruta, const QByteArray& contenido,
                            QFileDevice::Permissions permisos)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size()) return false;
    f.close();
    return QFile::setPermissions(ruta, permisos);
}

bool CupsPrivado::_preparar(quint16 puertoImpresora)
{
    // Looks only in the sbin directories.
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        _porQueNo = QStringLiteral("no hay cupsd (paquete cups-daemon)");
        return false;
    }
    // Checked before anything is created, so a non-root run skips without touching the disk.
    if (::geteuid() != 0) {
        _porQueNo = QStringLiteral("cupsd necesita root para correr su cola y su backend");
        return false;
    }
    if (!_dir.isValid()) {
        _porQueNo = QStringLiteral("no se pudo crear la carpeta temporal");
        return false;
    }
    // Solo root lee la configuración; el backend además se ejecuta (y así corre como root).
    const QFileDevice::Permissions soloRoot = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QDir raiz(_dir.path());
    // Directories the generated config points at; cupsd expects them to exist.
    for (const char* sub : {"etc", "bin/backend", "bin/filter", "spool/tmp", "cache", "run", "log"})
        raiz.mkpath(QString::fromLatin1(sub));
    // Lo que no cambia de cupsd (cups-exec, notificadores) se toma del sistema.
    for (const char* sub : {"daemon", "notifier"})
        QFile::link(QStringLiteral("/usr/lib/cups/%1").arg(QString::fromLatin1(sub)),
                    _ruta(QStringLiteral("bin/%1").arg(QString::fromLatin1(sub))));

    const QString d = _dir.path();
    // cups-files.conf sends every writable path into the temporary directory, while static data
    // comes from the system's /usr/share/cups.
    const QByteArray archivos = QStringLiteral("ServerRoot %1/etc\n"
                                               "ServerBin %1/bin\n"
                                               "DataDir /usr/share/cups\n"
                                               "RequestRoot %1/spool\n"
                                               "TempDir %1/spool/tmp\n"
                                               "CacheDir %1/cache\n"
                                               "StateDir %1/run\n"
                                               "AccessLog %1/log/access_log\n"
                                               "ErrorLog %1/log/error_log\n"
                                               "PageLog %1/log/page_log\n"
                                               "FileDevice No\n")
                                    .arg(d)
                                    .toLocal8Bit();
    // Solo el socket propio: nada escucha en la red ni choca con otro cupsd de la máquina.
    const QByteArray servidor =
        QStringLiteral("Listen %1/cups.sock\n"
                       "LogLevel info\n"
                       "Browsing No\n"
                       "WebInterface No\n"
                       "Printcap\n"
                       "DefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                       "</Policy>\n")
            .arg(d)
            .toLocal8Bit();
    // Sin modelo: cola cruda, los bytes llegan al backend sin filtros.
    const QByteArray impresoras = QStringLiteral("<Printer %1>\n"
                                                 "DeviceURI socket://127.0.0.1:%2\n"
                                                 "State Idle\n"
                                                 "Accepting Yes\n"
                                                 "Shared No\n"
                                                 "</Printer>\n")
                                      .arg(_cola)
                                      .arg(puertoImpresora)
                                      .toLocal8Bit();
    // Stops at the first file that cannot be written.
    if (!_escribir(_ruta(QStringLiteral("etc/cups-files.conf")), archivos, soloRoot) ||
        !_escribir(_ruta(QStringLiteral("etc/cupsd.conf")), servidor, soloRoot) ||
        !_escribir(_ruta(QStringLiteral("etc/printers.conf")), impresoras, soloRoot) ||
        !_escribir(_ruta(QStringLiteral("bin/backend/socket")), kBackend, soloRoot | QFileDevice::ExeOwner)) {
        _porQueNo = QStringLiteral("no se pudo escribir la configuración de cupsd");
        return false;
    }

    // Si la prueba muere sin pasar por el destructor, el sistema le manda SIGTERM a cupsd.
    _cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    _cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess tracks its state; -c and -s load the two
    // generated config files.
    _cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), _ruta(QStringLiteral("etc/cupsd.conf")),
                         QStringLiteral("-s"), _ruta(QStringLiteral("etc/cups-files.conf"))});
    const QString socket = _ruta(QStringLiteral("cups.sock"));
    // Waits up to 20 s until the socket exists or cupsd has exited, whichever comes first.
    const bool arriba = QTest::qWaitFor(
        [&] { return _cupsd.state() == QProcess::NotRunning || QFileInfo::exists(socket); }, 20000);
    if (!arriba || _cupsd.state() == QProcess::NotRunning) {
        // The reason includes cupsd's own output plus the last 600 bytes of its error log.
        QFile registro(_ruta(QStringLiteral("log/error_log")));
        registro.open(QIODevice::ReadOnly);
        _porQueNo = QStringLiteral("cupsd no arrancó: %1 %2")
                        .arg(QString::fromLocal8Bit(_cupsd.readAll()).trimmed(),
                             QString::fromLocal8Bit(registro.readAll().right(600)).trimmed());
        return false;
    }
    return true;
}
