/*
 * Runs an HTTP server on a loopback port inside the test process, answering each request from
 * queues of scripted responses and recording what it received. Each accepted socket buffers bytes
 * in _pendiente until the headers and the Content-Length body are complete. _leer then stores a
 * Llamada and hands it to _atender, which picks a response by path: the login queue, the call_kw
 * queue keyed by model and method, a streaming route, a raw-route queue, or a 404. Every response
 * closes its connection, and the socket stops being read after its first request. Streaming routes
 * keep their socket in _transmisiones so the test can write pieces later.
 */
#include "tests/support/servidor_falso.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

// Paths are compared for exact equality with the request-line target, so a query string makes a
// request miss these routes.
const QString kRutaEntrada = QStringLiteral("/web/session/authenticate");
const QString kRutaLlamada = QStringLiteral("/web/dataset/call_kw");
// Queue key for logins; it has no '/', so it never equals a claveDe key, which always contains
// one.
const QString kClaveEntrada = QStringLiteral("@entrada");

// Joins model and method into one queue key, e.g. "pos.order" and "x" give "pos.order/x".
QString claveDe(const QString& modelo, const QString& metodo)
{
    return modelo + u'/' + metodo;
}

// Reason phrase for the status line; any code not listed, such as 403, still gets a line, with the
// placeholder phrase "Estado".
QByteArray razon(int estado)
{
    switch (estado) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Estado";
    }
}

} // namespace

// ---- Respuesta ----

ServidorFalso::Respuesta ServidorFalso::Respuesta::resultado(const QJsonValue& valor)
{
    // The id is null because the server never reads an id from the request.
    return json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                            {QStringLiteral("id"), QJsonValue::Null},
                            {QStringLiteral("result"), valor}});
}

ServidorFalso::Respuesta ServidorFalso::Respuesta::errorOdoo(const QString& nombre, const QString& mensaje)
{
    // The given name and message go under "error"."data", where datoDeError looks for them; the
    // outer code 200 and message are the same for every error.
    const QJsonObject data{{QStringLiteral("name"), nombre},
                           {QStringLiteral("debug"), QString()},
                           {QStringLiteral("message"), mensaje},
                           {QStringLiteral("arguments"), QJsonArray{mensaje}},
                           {QStringLiteral("context"), QJsonObject{}}};
    return json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                            {QStringLiteral("id"), QJsonValue::Null},
                            {QStringLiteral("error"),
                             QJsonObject{{QStringLiteral("code"), 200},
                                         {QStringLiteral("message"), QStringLiteral("Odoo Server Error")},
                                         {QStringLiteral("data"), data}}}});
}

ServidorFalso::Respuesta ServidorFalso::Respuesta::json(const QJsonObject& sobre)
{
    // Status 200 and type application/json come from the field defaults; chain conEstado or
    // conTipo to change them.
    Respuesta r;
    r.forma = Sobre;
    r.sobre = sobre;
    return r;
}

ServidorFalso::Respuesta ServidorFalso::Respuesta::crudo(const QByteArray& cuerpo, const QByteArray& tipo)
{
    // An empty tipo makes _escribir omit the Content-Type header.
    Respuesta r;
    r.forma = Crudo;
    r.cuerpo = cuerpo;
    r.tipo = tipo;
    return r;
}

ServidorFalso::Respuesta ServidorFalso::Respuesta::cortar()
{
    // Only forma matters: _escribir aborts the socket before looking at any other field, though
    // demoraMs still delays the abort.
    Respuesta r;
    r.forma = Cortar;
    return r;
}

ServidorFalso::Respuesta ServidorFalso::Respuesta::sinHttp(const QByteArray& bytes)
{
    // Status, type, cookies and headers are ignored for this form; _escribir writes only cuerpo.
    Respuesta r;
    r.forma = SinHttp;
    r.cuerpo = bytes;
    return r;
}

// The builders return *this so calls chain, e.g. Respuesta::cortar().conDemora(500) aborts after
// half a second.
ServidorFalso::Respuesta& ServidorFalso::Respuesta::conDemora(int ms)
{
    demoraMs = ms;
    return *this;
}

// Each call adds another Set-Cookie line; earlier ones are kept.
ServidorFalso::Respuesta& ServidorFalso::Respuesta::conCookie(const QByteArray& setCookie)
{
    cookies.append(setCookie);
    return *this;
}

ServidorFalso::Respuesta& ServidorFalso::Respuesta::conEstado(int codigo)
{
    estado = codigo;
    return *this;
}

ServidorFalso::Respuesta& ServidorFalso::Respuesta::conTipo(const QByteArray& contentType)
{
    tipo = contentType;
    return *this;
}

// Written after the fixed headers; a Content-Length given here replaces the computed one, so a
// test can declare a length the body does not match.
ServidorFalso::Respuesta& ServidorFalso::Respuesta::conCabecera(const QByteArray& nombre,
                                                                const QByteArray& valor)
{
    cabeceras.append({nombre, valor});
    return *this;
}

// ---- Llamada ----

bool ServidorFalso::Llamada::tieneCabecera(const QByteArray& nombre) const
{
    // Names match case-insensitively; values are not compared.
    for (const auto& [n, v] : cabeceras)
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray ServidorFalso::Llamada::cabecera(const QByteArray& nombre) const
{
    // The first match wins; an absent header gives the same empty array as one sent with an empty
    // value, which tieneCabecera tells apart.
    for (const auto& [n, v] : cabeceras)
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// ---- Servidor ----

ServidorFalso::ServidorFalso(QObject* parent) : QObject(parent), _servidor(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, which base() reads back.
    _servidor->listen(QHostAddress(QHostAddress::LocalHost), 0);
    connect(_servidor, &QTcpServer::newConnection, this, &ServidorFalso::_aceptar);
}

ServidorFalso::~ServidorFalso()
{
    // Los sockets mueren con el QTcpServer; que no avisen a un objeto a medio destruir.
    for (QTcpSocket* s : _servidor->findChildren<QTcpSocket*>())
        s->disconnect(this);
    // Deleting the server here, before QObject's own child cleanup, destroys the sockets while
    // members such as _transmisiones still exist.
    delete _servidor;
}

QString ServidorFalso::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_servidor->serverPort());
}

ServidorFalso& ServidorFalso::programar(const QString& modelo, const QString& metodo, const Respuesta& r)
{
    // operator[] creates the queue on first use; responses accumulate in call order.
    _guiones[claveDe(modelo, metodo)].enqueue(r);
    return *this;
}

ServidorFalso& ServidorFalso::responder(const QString& modelo, const QString& metodo,
                                        const QJsonValue& resultado)
{
    return programar(modelo, metodo, Respuesta::resultado(resultado));
}

ServidorFalso& ServidorFalso::fijar(const QString& modelo, const QString& metodo, const QJsonValue& resultado)
{
    // Dropping the queue first leaves exactly one response, which then repeats for every later
    // call.
    olvidarCola(modelo, metodo);
    return responder(modelo, metodo, resultado);
}

// Removes the key entirely, so the next call gets the kSinGuion error instead of the previous last
// response.
void ServidorFalso::olvidarCola(const QString& modelo, const QString& metodo) { _guiones.remove(claveDe(modelo, metodo)); }

ServidorFalso& ServidorFalso::fallar(const QString& modelo, const QString& metodo, const QString& nombre,
                                     const QString& mensaje)
{
    return programar(modelo, metodo, Respuesta::errorOdoo(nombre, mensaje));
}

ServidorFalso& ServidorFalso::programarEntrada(const Respuesta& r)
{
    _guiones[kClaveEntrada].enqueue(r);
    return *this;
}

ServidorFalso& ServidorFalso::entrada(int uid, const QByteArray& setCookie)
{
    // The result carries only uid; without setCookie the reply has no Set-Cookie header at all.
    Respuesta r = Respuesta::resultado(QJsonObject{{QStringLiteral("uid"), uid}});
    if (!setCookie.isEmpty()) r.conCookie(setCookie);
    return programarEntrada(r);
}

ServidorFalso& ServidorFalso::rechazarEntrada(const QString& nombre, const QString& mensaje)
{
    return programarEntrada(Respuesta::errorOdoo(nombre, mensaje));
}

ServidorFalso& ServidorFalso::programarRuta(const QString& ruta, const Respuesta& r)
{
    // The key is the path as it appears in the request line.
    _guiones[ruta].enqueue(r);
    return *this;
}

ServidorFalso& ServidorFalso::transmitir(const QString& ruta, int estado, const QByteArray& tipo, qint64 largo)
{
    Transmision t;
    t.estado = estado;
    t.tipo = tipo;
    t.largo = largo;
    // insert replaces any earlier setup for the path, including pieces already released and its
    // socket pointer.
    _transmisiones.insert(ruta, t);
    return *this;
}

void ServidorFalso::soltar(const QString& ruta, const QByteArray& trozo)
{
    // Before the request arrives the piece waits in pendientes; afterwards it is written at once.
    Transmision& t = _transmisiones[ruta];
    if (t.socket)
        _escribirTrozo(t.socket, t, trozo);
    else
        t.pendientes.append(trozo);
}

void ServidorFalso::terminar(const QString& ruta)
{
    Transmision& t = _transmisiones[ruta];
    // The flag lets _abrirTransmision end the body if the request comes later.
    t.terminada = true;
    if (!t.socket) return;
    // In chunked mode an empty piece is the zero-length chunk that ends the body; with a declared
    // length nothing is written and the close ends it.
    _escribirTrozo(t.socket, t, {});
    t.socket->disconnectFromHost();
}

void ServidorFalso::cortarTransmision(const QString& ruta)
{
    Transmision& t = _transmisiones[ruta];
    t.cortada = true;
    // Cierre ordenado sin el último trozo: lo ya escrito llega, el cuerpo queda a medias.
    if (t.socket) t.socket->disconnectFromHost();
}

bool ServidorFalso::transmisionAbierta(const QString& ruta) const
{
    // value() gives a default entry with a null socket for unknown paths, so this is false for
    // them.
    return _transmisiones.value(ruta).socket != nullptr;
}

void ServidorFalso::_abrirTransmision(QTcpSocket* s, Transmision& t)
{
    t.socket = s;
    // Clears every entry pointing at this socket once it is deleted after disconnecting, so soltar
    // and terminar stop writing to it.
    connect(s, &QObject::destroyed, this, [this, s] {
        for (Transmision& x : _transmisiones)
            if (x.socket == s) x.socket = nullptr;
    });
    // Status line and headers go out at once; the body follows piece by piece.
    QByteArray http = "HTTP/1.1 " + QByteArray::number(t.estado) + ' ' + razon(t.estado) + "\r\n";
    if (!t.tipo.isEmpty()) http += "Content-Type: " + t.tipo + "\r\n";
    // Por trozos: así un corte a mitad se distingue del fin del cuerpo. Con largo declarado, el corte se
    // nota porque faltan bytes.
    if (t.largo > 0)
        http += "Content-Length: " + QByteArray::number(t.largo) + "\r\nConnection: close\r\n\r\n";
    else
        http += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    s->write(http);
    // exchange empties pendientes while writing them, so they are not sent twice.
    for (const QByteArray& trozo : std::exchange(t.pendientes, {}))
        _escribirTrozo(s, t, trozo);
    // A cut takes precedence over a finish; with neither flag set the connection stays open for
    // soltar.
    if (t.cortada) {
        s->disconnectFromHost();
    } else if (t.terminada) {
        _escribirTrozo(s, t, {});
        s->disconnectFromHost();
    }
}

void ServidorFalso::_escribirTrozo(QTcpSocket* s, const Transmision& t, const QByteArray& trozo)
{
    // Pieces written after the peer closed are dropped.
    if (s->state() != QAbstractSocket::ConnectedState) return;
    // With a declared length pieces go out unframed, and the client counts bytes against
    // Content-Length.
    if (t.largo > 0) {
        s->write(trozo);
        s->flush();
        return;
    }
    // Example: a 26-byte piece becomes "1a\r\n", the bytes, then "\r\n"; an empty piece yields
    // "0\r\n\r\n", the end marker.
    s->write(QByteArray::number(trozo.size(), 16) + "\r\n" + trozo + "\r\n");
    s->flush();
}

void ServidorFalso::olvidarGuiones()
{
    // Recorded calls and streaming routes are kept.
    _guiones.clear();
}

QList<ServidorFalso::Llamada> ServidorFalso::llamadas(const QString& modelo, const QString& metodo) const
{
    QList<Llamada> r;
    // Only call_kw requests count, so a login never appears here even if its body names a model.
    for (const Llamada& l : _llamadas)
        if (l.ruta == kRutaLlamada && l.modelo() == modelo && l.metodo() == metodo) r.append(l);
    return r;
}

QList<ServidorFalso::Llamada> ServidorFalso::entradas() const
{
    QList<Llamada> r;
    for (const Llamada& l : _llamadas)
        if (l.ruta == kRutaEntrada) r.append(l);
    return r;
}

void ServidorFalso::_aceptar()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* s = _servidor->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { _leer(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // Drops any partial buffer; the socket is freed later because it is still inside its
            // own signal.
            _pendiente.remove(s);
            s->deleteLater();
        });
    }
}

void ServidorFalso::_leer(QTcpSocket* s)
{
    // operator[] creates an empty buffer the first time a socket reports data.
    QByteArray& buf = _pendiente[s];
    buf += s->readAll();
    const qsizetype finCabeceras = buf.indexOf("\r\n\r\n");
    // Until the blank line ending the headers arrives, nothing is parsed and the bytes stay
    // buffered.
    if (finCabeceras < 0) return;

    Llamada llamada;
    const QList<QByteArray> lineas = buf.left(finCabeceras).split('\n');
    // The target is the second word of the request line, e.g. "POST /web/dataset/call_kw HTTP/1.1"
    // gives "/web/dataset/call_kw".
    const QList<QByteArray> inicio = lineas.value(0).trimmed().split(' ');
    llamada.ruta = QString::fromLatin1(inicio.value(1));
    qsizetype largo = 0;
    // Headers are parsed again on each read; only the read that completes the body keeps its
    // Llamada.
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QByteArray linea = lineas.at(i).endsWith('\r') ? lineas.at(i).chopped(1) : lineas.at(i);
        const qsizetype dos = linea.indexOf(':');
        // Lines without a colon are skipped rather than rejected.
        if (dos < 0) continue;
        const QByteArray nombre = linea.left(dos).trimmed();
        const QByteArray valor = linea.mid(dos + 1).trimmed();
        llamada.cabeceras.append({nombre, valor});
        // Without Content-Length the body length is 0, so the request completes as soon as the
        // headers do.
        if (nombre.compare("Content-Length", Qt::CaseInsensitive) == 0) largo = valor.toLongLong();
    }
    const qsizetype inicioCuerpo = finCabeceras + 4;
    // Example: headers end at index 100 and Content-Length is 50, so the body starts at 104 and
    // the request waits until the buffer holds 154 bytes.
    if (buf.size() - inicioCuerpo < largo) return;

    llamada.cuerpoCrudo = buf.mid(inicioCuerpo, largo);
    // A body that is not a JSON object leaves cuerpo empty, and modelo() and metodo() then return
    // empty strings.
    llamada.cuerpo = QJsonDocument::fromJson(llamada.cuerpoCrudo).object();
    // Cada respuesta cierra la conexión: una petición por conexión.
    _pendiente.remove(s);
    // Stops reading this socket, so bytes sent after the first request are ignored.
    disconnect(s, &QTcpSocket::readyRead, this, nullptr);
    // Recorded before it is answered, including requests that end in a 404 or a cut.
    _llamadas.append(llamada);
    _atender(s, llamada);
}

ServidorFalso::Respuesta ServidorFalso::_siguiente(const QString& clave)
{
    // Example with queue [A, B]: the first request dequeues A, the second finds one left and
    // returns B without removing it, and every later request also gets B.
    auto it = _guiones.find(clave);
    if (it == _guiones.end() || it->isEmpty()) {
        // A normal error envelope; for a login it makes authentication fail rather than breaking
        // the connection.
        return Respuesta::errorOdoo(kSinGuion, QStringLiteral("Sin respuesta programada para %1").arg(clave));
    }
    // La última respuesta de la cola se queda para las peticiones siguientes.
    return it->size() > 1 ? it->dequeue() : it->head();
}

void ServidorFalso::_atender(QTcpSocket* s, Llamada llamada)
{
    Respuesta r;
    // Checked in order, so a streaming setup wins over a programarRuta queue for the same path,
    // and the two JSON-RPC paths never reach either.
    if (llamada.ruta == kRutaEntrada)
        r = _siguiente(kClaveEntrada);
    else if (llamada.ruta == kRutaLlamada)
        r = _siguiente(claveDe(llamada.modelo(), llamada.metodo()));
    else if (auto t = _transmisiones.find(llamada.ruta); t != _transmisiones.end())
        return _abrirTransmision(s, *t);
    else if (_guiones.contains(llamada.ruta))
        r = _siguiente(llamada.ruta);
    else
        r = Respuesta::crudo("no existe", "text/plain").conEstado(404);

    // The timer's context is the socket, so it is dropped if the socket goes first; r is captured
    // by value and stays valid until the write.
    if (r.demoraMs > 0)
        QTimer::singleShot(r.demoraMs, s, [s, r] { _escribir(s, r); });
    else
        _escribir(s, r);
}

void ServidorFalso::_escribir(QTcpSocket* s, const Respuesta& r)
{
    // A client that closed during a delay gets nothing written.
    if (s->state() != QAbstractSocket::ConnectedState) return;
    if (r.forma == Respuesta::Cortar) {
        // abort closes at once and discards unsent data, so the client sees the connection end
        // with no response.
        s->abort();
        return;
    }
    if (r.forma == Respuesta::SinHttp) {
        s->write(r.cuerpo);
        s->disconnectFromHost();
        return;
    }
    const QByteArray cuerpo =
        r.forma == Respuesta::Crudo ? r.cuerpo : QJsonDocument(r.sobre).toJson(QJsonDocument::Compact);
    QByteArray http = "HTTP/1.1 " + QByteArray::number(r.estado) + ' ' + razon(r.estado) + "\r\n";
    if (!r.tipo.isEmpty()) http += "Content-Type: " + r.tipo + "\r\n";
    for (const QByteArray& c : r.cookies)
        http += "Set-Cookie: " + c + "\r\n";
    bool conLargo = false;
    for (const auto& [nombre, valor] : r.cabeceras) {
        http += nombre + ": " + valor + "\r\n";
        conLargo = conLargo || nombre.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // Example: a Crudo body "no existe" with no custom headers gets "Content-Length: 9".
    if (!conLargo) http += "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n";
    http += "Connection: close\r\n\r\n";
    http += cuerpo;
    s->write(http);
    s->disconnectFromHost();
}
