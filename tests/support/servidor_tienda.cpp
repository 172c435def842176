/*
 * Drives the tarin-tienda binary named by TARIN_TIENDA_BIN for tests: one-shot administration
 * commands run to completion against the data directory, and a long-running server process is
 * started, awaited and stopped. The setters only edit _opciones, which _arrancar appends to the
 * command line, so they take effect on the next iniciar or reiniciar. When _puerto is 0 the server
 * chooses its port and the announced one is remembered, so later starts ask for the same address.
 */
#include "tests/support/servidor_tienda.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QUrl>

namespace {

// Un tope, no una medida: en una máquina cargada crear la demo (miles de escrituras) pasa de 20 s.
constexpr int esperaMs = 120000;

// Quita de la lista la opción y su valor, para que un segundo ajuste reemplace al primero.
void quitarOpcion(QStringList& opciones, const QString& nombre)
{
    // Matches the name exactly and removes it with the following value, e.g. ["--a","1","--b","2"]
    // minus "--a" leaves ["--b","2"]; only the first occurrence goes, enough since every setter
    // removes before appending.
    const qsizetype i = opciones.indexOf(nombre);
    if (i >= 0) opciones.remove(i, 2);
}

} // namespace

ServidorTienda::ServidorTienda() = default;

ServidorTienda::~ServidorTienda()
{
    // Stopping here keeps a test from leaving a server process behind.
    detener();
}

QString ServidorTienda::_binario() const
{
    // Read on every call, so changing the variable during a test affects the next command.
    return qEnvironmentVariable("TARIN_TIENDA_BIN");
}

bool ServidorTienda::_administrar(const QStringList& argumentos, QByteArray* salida)
{
    if (_binario().isEmpty()) {
        _error = QStringLiteral("TARIN_TIENDA_BIN no está definida");
        return false;
    }
    QProcess p;
    // Commands get the same --datos directory as the server, so they see and change the same data.
    p.start(_binario(), QStringList{QStringLiteral("--datos"), _datos.path()} + argumentos);
    if (!p.waitForFinished(esperaMs)) {
        p.kill();
        // After the kill this wait reaps the process before QProcess is destroyed.
        p.waitForFinished();
        _error = QStringLiteral("el comando de administración no terminó");
        return false;
    }
    // Set even on success, so _error then holds the command's stderr, possibly empty.
    _error = QString::fromLocal8Bit(p.readAllStandardError());
    if (salida) *salida = p.readAllStandardOutput();
    // A crash counts as failure whatever the exit code.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ServidorTienda::crearTienda(const QString& slug, const QString& usuario, const QString& clave,
                                 bool temporal)
{
    QStringList a{QStringLiteral("--crear-tienda"), slug, QStringLiteral("--usuario"), usuario,
                  QStringLiteral("--clave"),        clave};
    if (temporal) a << QStringLiteral("--clave-temporal");
    return _administrar(a);
}

QString ServidorTienda::crearDemo(const QString& claveAdmin, bool temporal)
{
    QStringList a{QStringLiteral("--crear-demo")};
    if (!claveAdmin.isEmpty()) a << QStringLiteral("--clave-admin") << claveAdmin;
    if (temporal) a << QStringLiteral("--clave-temporal");
    QByteArray salida;
    if (!_administrar(a, &salida)) return {};
    for (const QByteArray& linea : salida.split('\n'))
        if (linea.startsWith("Clave: ")) return QString::fromUtf8(linea.mid(7).trimmed());
    // A successful command without that line is taken as the demo already existing; the empty
    // return tells the caller no password is known.
    _error = QStringLiteral("la demostración ya existía: ") + QString::fromUtf8(salida);
    return {};
}

bool ServidorTienda::iniciarDemo(const QString& claveAdmin)
{
    // The server is not started when the demo cannot be created.
    return !crearDemo(claveAdmin).isEmpty() && iniciar();
}

QJsonArray ServidorTienda::solicitudes()
{
    QByteArray salida;
    QJsonArray r;
    if (!_administrar({QStringLiteral("--listar-solicitudes")}, &salida)) return r;
    for (const QByteArray& linea : salida.split('\n'))
        if (!linea.trimmed().isEmpty()) r.append(QJsonDocument::fromJson(linea).object());
    return r;
}

bool ServidorTienda::abrirCajaVieja(const QString& slug, int dias, std::optional<qint64> cajero, double fondo)
{
    QStringList a{QStringLiteral("--abrir-caja-vieja"), slug};
    a << QStringLiteral("--dias") << QString::number(dias) << QStringLiteral("--fondo")
      << QString::number(fondo);
    if (cajero) a << QStringLiteral("--cajero") << QString::number(*cajero);
    return _administrar(a);
}

void ServidorTienda::duracionSesion(int segundos)
{
    quitarOpcion(_opciones, QStringLiteral("--duracion-sesion"));
    _opciones << QStringLiteral("--duracion-sesion") << QString::number(segundos);
}

void ServidorTienda::versionApp(const QJsonObject& manifiesto)
{
    const QString ruta = QDir(_datos.path()).filePath(QStringLiteral("version-app.json"));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QJsonDocument(manifiesto).toJson());
    quitarOpcion(_opciones, QStringLiteral("--version-app"));
    _opciones << QStringLiteral("--version-app") << ruta;
}

void ServidorTienda::tls(const QString& certificadoPem, const QString& clavePem)
{
    quitarOpcion(_opciones, QStringLiteral("--certificado"));
    quitarOpcion(_opciones, QStringLiteral("--clave"));
    _opciones << QStringLiteral("--certificado") << certificadoPem << QStringLiteral("--clave") << clavePem;
}

void ServidorTienda::retrasoVenta(int ms)
{
    quitarOpcion(_opciones, QStringLiteral("--retraso-venta"));
    // Zero or less only removes the option, so the server adds no delay.
    if (ms > 0) _opciones << QStringLiteral("--retraso-venta") << QString::number(ms);
}

void ServidorTienda::demoraEcf(int segundos)
{
    quitarOpcion(_opciones, QStringLiteral("--demora-ecf"));
    _opciones << QStringLiteral("--demora-ecf") << QString::number(segundos);
}

bool ServidorTienda::iniciar()
{
    // A running server is left as is, so options changed since it started do not apply until
    // reiniciar.
    if (enMarcha()) return true;
    // El puerto recién soltado puede tardar un momento en quedar libre (otro proceso pudo tomarlo entre
    // medias): se reintenta un rato antes de rendirse.
    QElapsedTimer reloj;
    reloj.start();
    while (true) {
        if (_arrancar()) return true;
        // With _puerto 0 the system picks the port, so a failure is not retried; otherwise
        // attempts repeat every 200 ms for about 5 s.
        if (_puerto == 0 || reloj.elapsed() > 5000) return false;
        QThread::msleep(200);
    }
}

bool ServidorTienda::_arrancar()
{
    if (_binario().isEmpty()) {
        _error = QStringLiteral("TARIN_TIENDA_BIN no está definida");
        return false;
    }
    _proceso = std::make_unique<QProcess>();
    // Los avisos del servidor salen junto a los de la prueba.
    _proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _proceso->start(_binario(),
                    QStringList{QStringLiteral("--datos"), _datos.path(), QStringLiteral("--escuchar"),
                                QStringLiteral("127.0.0.1:%1").arg(_puerto)} +
                        _opciones);
    if (!_proceso->waitForStarted(esperaMs)) {
        _error = _proceso->errorString();
        _proceso.reset();
        return false;
    }
    QElapsedTimer reloj;
    reloj.start();
    QByteArray leido;
    while (reloj.elapsed() < esperaMs) {
        // Waits only for what is left of the budget; if the process exits or stays silent the loop
        // ends and the start fails.
        if (!_proceso->canReadLine() && !_proceso->waitForReadyRead(int(esperaMs - reloj.elapsed()))) break;
        while (_proceso->canReadLine()) {
            const QByteArray linea = _proceso->readLine().trimmed();
            leido += linea + '\n';
            if (linea.startsWith("Escuchando en ")) {
                // "Escuchando en " is 14 bytes, so the rest of the line is the base URL, from
                // which the port is kept for later starts.
                _base = QString::fromUtf8(linea.mid(14));
                _puerto = quint16(QUrl(_base).port());
                return true;
            }
        }
    }
    _error = QStringLiteral("tarin-tienda no anunció su dirección: ") + QString::fromUtf8(leido);
    // Stops a half-started process so it does not linger.
    detener();
    return false;
}

void ServidorTienda::detener()
{
    // Cleared first so enMarcha reports false even when no process exists.
    _base.clear();
    if (!_proceso) return;
    if (_proceso->state() != QProcess::NotRunning) {
        // A polite stop first; kill only if it has not exited after 5 s.
        _proceso->terminate();
        if (!_proceso->waitForFinished(5000)) {
            _proceso->kill();
            _proceso->waitForFinished(5000);
        }
    }
    _proceso.reset();
}

bool ServidorTienda::reiniciar()
{
    // _puerto is kept, so the restarted server asks for the same address.
    detener();
    return iniciar();
}

bool ServidorTienda::enMarcha() const
{
    // A process that runs but has not yet announced its address does not count.
    return _proceso && _proceso->state() == QProcess::Running && !_base.isEmpty();
}
