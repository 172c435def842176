#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <functional>
#include <optional>

class QAbstractHttpServer;
class QTcpSocket;

namespace TarinTienda {

// Lo que se sabe de una petición con sólo sus cabeceras.
struct CabecerasPeticion
{
    QByteArray verbo;
    QByteArray ruta; // sin la consulta
    QList<QPair<QByteArray, QByteArray>> cabeceras;
    std::optional<qint64> largo; // Content-Length; nada si no vino
    bool malFormada = false;     // línea de petición rota o Content-Length no numérico o repetido

    QByteArray valor(const QByteArray& nombre) const;
};

// Decide con las cabeceras: nada para dejarla pasar, o la respuesta HTTP entera del rechazo.
using JuezCabeceras = std::function<std::optional<QByteArray>(const CabecerasPeticion&)>;

// Respuesta HTTP cruda de un rechazo, que además anuncia el cierre de la conexión.
QByteArray respuestaCruda(int estado, const QByteArray& tipo, const QByteArray& cuerpo);

// Qt HttpServer 6.4 sólo entrega peticiones completas: lee el cuerpo entero, sea del tamaño que sea, antes
// de preguntar. El portero va delante en cada conexión: sigue el flujo (cabeceras y cuerpo por
// Content-Length) sin consumirlo, juzga las cabeceras de cada petición, también las siguientes de una
// conexión que sigue abierta, y si rechaza, contesta, suelta a Qt y cierra sin leer el cuerpo.
class Portero : public QObject
{
    Q_OBJECT
public:
    // Va antes que Qt en readyRead: hay que crearlo antes de entregar el socket.
    Portero(QTcpSocket* socket, QAbstractHttpServer* http, JuezCabeceras juez);
    // Tras la conexión de Qt a readyRead: anota lo que Qt dejó sin leer.
    void seguirAQt();

    // Más que esto sin terminar las cabeceras no lo manda ningún cliente.
    static constexpr qsizetype cabecerasMaximas = 32 * 1024;

private:
    void _alLeer();
    void _rechazar(const QByteArray& respuesta);
    // Con el rechazo ya enviado, avisa el fin al cliente sin dejar de tirar lo que llegue.
    void _cerrarEscrituraSiSalio();

    QTcpSocket* _socket;
    QAbstractHttpServer* _http;
    JuezCabeceras _juez;
    QByteArray _cabeceras;  // cabeceras de la petición en curso, aún incompletas
    qint64 _restante = 0;   // bytes del cuerpo en curso que faltan por pasar
    qint64 _vistos = 0;     // bytes del búfer ya mirados que Qt aún no leyó
    bool _trasQt = false;   // ya se sabe lo que Qt deja en cada aviso
    bool _rechazado = false;
    bool _escrituraCerrada = false;
};

// Servidor TCP (o TLS, con QSslServer) que pone un portero en cada conexión antes de entregarla a Qt.
template <typename Base> class Vigilado : public Base
{
public:
    Vigilado(QAbstractHttpServer* http, JuezCabeceras juez) : Base(http), _http(http), _juez(std::move(juez))
    {
    }

    QTcpSocket* nextPendingConnection() override
    {
        QTcpSocket* s = Base::nextPendingConnection();
        if (s) _recientes << new Portero(s, _http, _juez);
        return s;
    }

    // Entrega el servidor a Qt y conecta a los porteros detrás de Qt, que toma las conexiones nuevas al
    // mismo aviso.
    void entregar()
    {
        _http->bind(this);
        QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            for (const QPointer<Portero>& p : std::as_const(_recientes))
                if (p) p->seguirAQt();
            _recientes.clear();
        });
    }

private:
    QAbstractHttpServer* _http;
    JuezCabeceras _juez;
    QList<QPointer<Portero>> _recientes;
};

} // namespace TarinTienda
