#include "tests/support/proxy_cortes.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace {

// Largo de la primera petición HTTP completa del búfer; 0 si aún no llegó entera.
qsizetype peticionCompleta(const QByteArray& b)
{
    const qsizetype fin = b.indexOf("\r\n\r\n");
    if (fin < 0) return 0;
    qsizetype cuerpo = 0;
    for (const QByteArray& linea : b.left(fin).split('\n')) {
        const qsizetype dos = linea.indexOf(':');
        if (dos > 0 && linea.left(dos).trimmed().toLower() == "content-length")
            cuerpo = linea.mid(dos + 1).trimmed().toLongLong();
    }
    const qsizetype total = fin + 4 + cuerpo;
    return b.size() >= total ? total : 0;
}

// Estado de una conexión: lo que el cliente mandó y aún no se decidió, y si la respuesta en camino
// debe perderse.
struct Tramo
{
    QPointer<QTcpSocket> cliente, destino;
    QByteArray pendiente;
    bool perderRespuesta = false;

    void cortar()
    {
        if (destino) destino->abort();
        if (cliente) {
            cliente->abort();
            cliente->deleteLater();
        }
    }
};

} // namespace

ProxyCortes::~ProxyCortes()
{
    // Los sockets hijos mueren después y al cerrarse avisan: sus manejadores ya no deben correr, porque
    // tocarían sockets a medio destruir.
    for (QTcpSocket* s : findChildren<QTcpSocket*>())
        s->disconnect(this);
}

ProxyCortes::ProxyCortes(quint16 puertoDestino, quint32 semilla, QObject* parent)
    : QObject(parent), _destino(puertoDestino), _azar(semilla)
{
    connect(&_escucha, &QTcpServer::newConnection, this, &ProxyCortes::_conectar);
}

bool ProxyCortes::escuchar()
{
    return _escucha.isListening() || _escucha.listen(QHostAddress::LocalHost, 0);
}

QString ProxyCortes::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_escucha.serverPort());
}

void ProxyCortes::cortes(double antes, double despues)
{
    _pAntes = antes;
    _pDespues = despues;
}

void ProxyCortes::_conectar()
{
    while (QTcpSocket* c = _escucha.nextPendingConnection()) {
        auto t = std::make_shared<Tramo>();
        t->cliente = c;
        auto* d = new QTcpSocket(c);
        t->destino = d;
        // Lo escrito antes de conectar espera en el búfer del socket.
        d->connectToHost(QHostAddress::LocalHost, _destino);
        connect(c, &QTcpSocket::readyRead, this, [this, t] {
            if (!t->cliente || !t->destino) return;
            t->pendiente += t->cliente->readAll();
            while (const qsizetype n = peticionCompleta(t->pendiente)) {
                const QByteArray peticion = t->pendiente.left(n);
                t->pendiente.remove(0, n);
                if (peticion.contains("crear_venta_app")) {
                    const double r = _azar.generateDouble();
                    if (r < _pAntes) {
                        ++_antes;
                        t->cortar();
                        return;
                    }
                    t->perderRespuesta = r < _pAntes + _pDespues;
                }
                t->destino->write(peticion);
            }
        });
        connect(d, &QTcpSocket::readyRead, this, [this, t] {
            if (!t->cliente || !t->destino) return;
            if (t->perderRespuesta) {
                // La respuesta empezó a llegar: la venta ya quedó asentada en el servidor.
                ++_despues;
                t->cortar();
                return;
            }
            t->cliente->write(t->destino->readAll());
        });
        connect(c, &QTcpSocket::disconnected, this, [t] {
            if (t->destino) t->destino->disconnectFromHost();
        });
        connect(d, &QTcpSocket::disconnected, this, [t] {
            if (t->cliente) t->cliente->disconnectFromHost();
        });
        connect(d, &QTcpSocket::errorOccurred, this, [t](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) t->cortar();
        });
        connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
    }
}
