#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QTcpServer>

// Proxy TCP de prueba entre el cliente y tarin-tienda que pierde ventas a propósito. De cada petición
// de crear_venta_app decide al azar si pasa, si corta la conexión antes de reenviarla (la venta no
// llega: una falla de red) o si la reenvía y corta en cuanto llega la respuesta (la venta quedó hecha
// en el servidor sin que el cliente lo sepa). Lo demás pasa tal cual.
class ProxyCortes : public QObject
{
    Q_OBJECT
public:
    ProxyCortes(quint16 puertoDestino, quint32 semilla, QObject* parent = nullptr);
    ~ProxyCortes() override;

    // Toma un puerto libre de 127.0.0.1 y lo conserva mientras viva.
    bool escuchar();
    // "http://127.0.0.1:PUERTO".
    QString base() const;

    // Probabilidad de cada corte por venta; 0 y 0 dejan pasar todo.
    void cortes(double antes, double despues);
    int cortesAntes() const { return _antes; }
    int cortesDespues() const { return _despues; }

private:
    void _conectar();

    QTcpServer _escucha;
    quint16 _destino;
    QRandomGenerator _azar;
    double _pAntes = 0, _pDespues = 0;
    int _antes = 0, _despues = 0;
};
