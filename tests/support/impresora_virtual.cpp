/*
 * Accepts each TCP connection and collects its bytes per socket while it stays open. When the peer
 * closes, the bytes are appended to the received list and recibido is emitted.
 */
#include "tests/support/impresora_virtual.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ImpresoraVirtual::ImpresoraVirtual(QObject* padre) : ImpresoraVirtual(QHostAddress::LocalHost, 0, padre)
{
    // Only this constructor aborts when listening fails; the other leaves the check to
    // escuchando().
    if (!escuchando()) qFatal("La impresora virtual no pudo escuchar");
}

ImpresoraVirtual::ImpresoraVirtual(const QHostAddress& direccion, quint16 puerto, QObject* padre)
    : QObject(padre), _escucha(new QTcpServer(this))
{
    _escucha->listen(direccion, puerto);
    connect(_escucha, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = _escucha->nextPendingConnection()) {
            s->setParent(this);
            _abiertas.insert(s, {});
            connect(s, &QTcpSocket::readyRead, this, [this, s] { _abiertas[s] += s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // Bytes still buffered at close are added after what readyRead already collected.
                const QByteArray bytes = _abiertas.take(s) + s->readAll();
                s->deleteLater();
                _recibidos.append(bytes);
                Q_EMIT recibido(bytes);
            });
        }
    });
}

bool ImpresoraVirtual::escuchando() const
{
    return _escucha->isListening();
}

quint16 ImpresoraVirtual::puerto() const
{
    return _escucha->serverPort();
}
