#include "tests/support/impresora_virtual.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ImpresoraVirtual::ImpresoraVirtual(QObject* padre) : QObject(padre), _escucha(new QTcpServer(this))
{
    if (!_escucha->listen(QHostAddress::LocalHost, 0)) qFatal("La impresora virtual no pudo escuchar");
    connect(_escucha, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = _escucha->nextPendingConnection()) {
            s->setParent(this);
            _abiertas.insert(s, {});
            connect(s, &QTcpSocket::readyRead, this, [this, s] { _abiertas[s] += s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                const QByteArray bytes = _abiertas.take(s) + s->readAll();
                s->deleteLater();
                _recibidos.append(bytes);
                Q_EMIT recibido(bytes);
            });
        }
    });
}

quint16 ImpresoraVirtual::puerto() const
{
    return _escucha->serverPort();
}
