#include "servidor/portero.h"

#include <QAbstractHttpServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace TarinTienda {

namespace {

// Tiempo que se espera a que el cliente reciba el rechazo antes de cortar la conexión.
constexpr int esperaCierreMs = 10000;

QByteArray textoEstado(int estado)
{
    switch (estado) {
    case 200: return QByteArrayLiteral("OK");
    case 400: return QByteArrayLiteral("Bad Request");
    default: return QByteArrayLiteral("Error");
    }
}

CabecerasPeticion analizar(const QByteArray& bloque)
{
    CabecerasPeticion p;
    const QList<QByteArray> lineas = bloque.split('\n');
    const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
    if (primera.size() != 3) p.malFormada = true;
    p.verbo = primera.value(0);
    const QByteArray destino = primera.value(1);
    p.ruta = destino.left(destino.indexOf('?') < 0 ? destino.size() : destino.indexOf('?'));
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QByteArray linea = lineas.at(i).trimmed();
        if (linea.isEmpty()) continue;
        const qsizetype dos = linea.indexOf(':');
        if (dos <= 0) {
            p.malFormada = true;
            continue;
        }
        const QByteArray nombre = linea.left(dos).trimmed().toLower();
        const QByteArray valor = linea.mid(dos + 1).trimmed();
        p.cabeceras.append({nombre, valor});
        if (nombre == "content-length") {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            // Dos largos, aunque coincidan, son la señal de un intento de colar otra petición.
            if (!ok || n < 0 || p.largo) p.malFormada = true;
            p.largo = n;
        }
    }
    return p;
}

} // namespace

QByteArray CabecerasPeticion::valor(const QByteArray& nombre) const
{
    for (const auto& [clave, v] : cabeceras)
        if (clave == nombre) return v;
    return {};
}

QByteArray respuestaCruda(int estado, const QByteArray& tipo, const QByteArray& cuerpo)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(estado) + ' ' + textoEstado(estado) +
           QByteArrayLiteral("\r\nContent-Type: ") + tipo + QByteArrayLiteral("\r\nContent-Length: ") +
           QByteArray::number(cuerpo.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + cuerpo;
}

Portero::Portero(QTcpSocket* socket, QAbstractHttpServer* http, JuezCabeceras juez)
    : QObject(socket), _socket(socket), _http(http), _juez(std::move(juez))
{
    connect(socket, &QTcpSocket::readyRead, this, &Portero::_alLeer);
}

void Portero::seguirAQt()
{
    // Qt lee todo lo que hay en cada aviso; si dejó algo, ya pasó por aquí y no se vuelve a juzgar.
    _trasQt = true;
    connect(_socket, &QTcpSocket::readyRead, this, [this] { _vistos = _socket->bytesAvailable(); });
}

void Portero::_alLeer()
{
    if (_rechazado) return;
    const qint64 disponibles = _socket->bytesAvailable();
    const QByteArray nuevos = _socket->peek(disponibles).mid(qMin(_vistos, disponibles));
    // Sin saber aún qué deja Qt, se cuenta con que lee todo, como hace en cada aviso.
    _vistos = _trasQt ? disponibles : 0;
    qsizetype i = 0;
    while (i < nuevos.size()) {
        if (_restante > 0) {
            const qint64 paso = qMin<qint64>(_restante, nuevos.size() - i);
            _restante -= paso;
            i += paso;
            continue;
        }
        // Entre peticiones pueden venir saltos de línea sueltos: no empiezan nada.
        if (_cabeceras.isEmpty()) {
            while (i < nuevos.size() && (nuevos.at(i) == '\r' || nuevos.at(i) == '\n'))
                ++i;
            if (i == nuevos.size()) break;
        }
        const qsizetype antes = _cabeceras.size();
        _cabeceras.append(nuevos.mid(i));
        const qsizetype fin = _cabeceras.indexOf("\r\n\r\n", qMax<qsizetype>(0, antes - 3));
        if (fin < 0) {
            if (_cabeceras.size() > cabecerasMaximas)
                return _rechazar(respuestaCruda(400, "text/plain; charset=utf-8",
                                                QByteArrayLiteral("Cabeceras demasiado grandes.\n")));
            break;
        }
        i += fin + 4 - antes;
        const CabecerasPeticion p = analizar(_cabeceras.left(fin + 2));
        _cabeceras.clear();
        if (const auto rechazo = _juez(p)) return _rechazar(*rechazo);
        _restante = p.largo.value_or(0);
    }
}

void Portero::_rechazar(const QByteArray& respuesta)
{
    _rechazado = true;
    // Qt ya no lee nada de esta conexión: ni el cuerpo anunciado ni lo que venga detrás.
    QObject::disconnect(_socket, &QTcpSocket::readyRead, _http, nullptr);
    // Lo que el cliente siga mandando se tira sin guardarlo. Cerrar con datos sin leer haría que el
    // sistema mande un RST y el cliente perdería el rechazo; por eso primero se cierra sólo la escritura
    // (el cliente ve el fin) y la conexión entera cuando el cliente cierra, o al cabo de la espera.
    connect(_socket, &QTcpSocket::readyRead, this, [s = _socket] { s->skip(s->bytesAvailable()); });
    _socket->skip(_socket->bytesAvailable());
    _socket->write(respuesta);
    auto* tls = qobject_cast<QSslSocket*>(_socket);
    if (tls) connect(tls, &QSslSocket::encryptedBytesWritten, this, &Portero::_cerrarEscrituraSiSalio);
    connect(_socket, &QTcpSocket::bytesWritten, this, &Portero::_cerrarEscrituraSiSalio);
    _socket->flush();
    _cerrarEscrituraSiSalio();
    QTimer::singleShot(esperaCierreMs, this, [s = _socket] { s->abort(); });
}

void Portero::_cerrarEscrituraSiSalio()
{
    auto* tls = qobject_cast<QSslSocket*>(_socket);
    if (_escrituraCerrada || _socket->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0)) return;
    _escrituraCerrada = true;
    // Bajo TLS el fin va con su aviso (close_notify) y cierra la conexión entera: cortar sólo la escritura
    // del socket debajo dejaba el rechazo sin llegar.
    if (tls) {
        tls->disconnectFromHost();
        return;
    }
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(_socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(_socket->socketDescriptor()), SHUT_WR);
#endif
}

} // namespace TarinTienda
