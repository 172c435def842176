#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

class QHostAddress;
class QTcpServer;

// Impresora de recibos virtual: escucha en 127.0.0.1 (puerto libre) y guarda los bytes de cada conexión,
// como una térmica de red en el 9100. Una conexión cuenta como recibida cuando el otro lado la cierra.
//
//   ImpresoraVirtual impresora;
//   ImpresoraRed::recordar("127.0.0.1", 80, impresora.puerto());
//   ... QTRY_COMPARE(impresora.recibidos().size(), 1);
class ImpresoraVirtual : public QObject
{
    Q_OBJECT
public:
    explicit ImpresoraVirtual(QObject* padre = nullptr);
    // En una dirección y un puerto dados (la herramienta de la demostración); escuchando() dice si pudo.
    ImpresoraVirtual(const QHostAddress& direccion, quint16 puerto, QObject* padre = nullptr);

    bool escuchando() const;

    quint16 puerto() const;
    // Bytes de cada conexión ya cerrada, en el orden en que se cerraron.
    const QList<QByteArray>& recibidos() const { return _recibidos; }
    void limpiar() { _recibidos.clear(); }

Q_SIGNALS:
    void recibido(const QByteArray& bytes);

private:
    QTcpServer* _escucha;
    QList<QByteArray> _recibidos;
    QHash<QObject*, QByteArray> _abiertas;
};
