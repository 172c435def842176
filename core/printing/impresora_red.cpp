/*
 * Stores the network receipt printer's address, port and paper width in local settings, and sends
 * ESC/POS tickets to it over TCP. Each print call reads the saved printer, failing with a user
 * message if there is none. It then builds the ticket bytes with the shared generator and hands
 * them to _enviar, which connects, writes, waits briefly and closes. The test print takes its
 * address directly, so a printer can be tried before recordar saves it.
 */
#include "core/printing/impresora_red.h"

#include "core/async/espera.h"
#include "core/platform/ajustes.h"

#include <QTcpSocket>

#include <chrono>
#include <memory>

namespace {
// These are the key names in the settings file. Renaming them would make values already saved on
// existing tills unreadable.
const QString kClaveIp = QStringLiteral("impresora_red_ip");
const QString kClavePuerto = QStringLiteral("impresora_red_port");
const QString kClaveAncho = QStringLiteral("impresora_red_ancho_mm");

// Lo que tarda la impresora en tragarse el ticket antes de que la conexión se vaya.
constexpr std::chrono::milliseconds kGracia{400};

// Turns a missing saved printer into the user-facing error, so print calls need no separate check.
ImpresoraRed::Guardada exigirGuardada()
{
    const auto g = ImpresoraRed::guardada();
    if (!g) throw ImpresoraRedError(QStringLiteral("Todavía no hay impresora de red configurada."));
    return *g;
}

// Appends the socket's own error text after the advice for the user, to help diagnosis.
ImpresoraRedError sinConexion(const QString& ip, int port, const QTcpSocket& socket)
{
    return ImpresoraRedError(QStringLiteral("No se pudo conectar con la impresora %1:%2. Verifica que esté "
                                            "encendida y en la misma red. (%3)")
                                 .arg(ip)
                                 .arg(port)
                                 .arg(socket.errorString()));
}
} // namespace

std::optional<ImpresoraRed::Guardada> ImpresoraRed::guardada()
{
    // The address is trimmed, and a blank address means there is no printer even if a port or
    // width is stored. A non-numeric port or width falls back to 9100 or 80 through entero.
    const Ajustes& a = Ajustes::de();
    const QString ip = a.texto(kClaveIp).trimmed();
    if (ip.isEmpty()) return std::nullopt;
    return Guardada{a.entero(kClaveAncho, kAnchoMm), ip, a.entero(kClavePuerto, kPuerto)};
}

void ImpresoraRed::recordar(const QString& ip, int anchoMm, int port)
{
    Ajustes& a = Ajustes::de();
    // The address is stored trimmed, the same form guardada returns.
    a.fijar(kClaveIp, ip.trimmed());
    a.fijar(kClavePuerto, port);
    a.fijar(kClaveAncho, anchoMm);
}

void ImpresoraRed::olvidar()
{
    Ajustes& a = Ajustes::de();
    // Removes all three keys, so a later recordar does not inherit an old port or width.
    a.borrar(kClaveIp);
    a.borrar(kClavePuerto);
    a.borrar(kClaveAncho);
}

QCoro::Task<> ImpresoraRed::imprimirVenta(DatosRecibo recibo)
{
    const Guardada g = exigirGuardada();
    EscPos gen = _gen(g.anchoMm);
    const QByteArray bytes = construirTicketVenta(gen, recibo, abreGavetaPref());
    co_await _enviar(bytes, g.ip, g.port);
}

QCoro::Task<> ImpresoraRed::imprimirDevolucion(QString tienda, QList<LineaDevuelta> lineas, QString nombre,
                                               double total)
{
    const Guardada g = exigirGuardada();
    EscPos gen = _gen(g.anchoMm);
    const QByteArray bytes = construirTicketDevolucion(gen, tienda, lineas, nombre, total);
    co_await _enviar(bytes, g.ip, g.port);
}

QCoro::Task<> ImpresoraRed::imprimirPrueba(QString ip, int anchoMm, int port)
{
    EscPos gen = _gen(anchoMm);
    const QByteArray bytes = construirTicketPrueba(gen, false);
    co_await _enviar(bytes, ip, port);
}

QCoro::Task<> ImpresoraRed::_enviar(QByteArray bytes, QString ip, int port)
{
    // The socket is owned by a unique_ptr, so it is destroyed on every exit path, including each
    // throw below.
    auto socket = std::make_unique<QTcpSocket>();
    // Sin plazo propio: el de conexión del sistema manda. Conectado o falla, lo que llegue primero.
    tarin::Espera<bool> conectado;
    // The socket is the connection context, so both connections go away when the socket is
    // destroyed.
    QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(),
                     [conectado] { conectado.cumplir(true); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
                     [conectado] { conectado.cumplir(false); });
    socket->connectToHost(ip, quint16(port));
    // A wait that ends without a result is treated like a failed connection.
    if (!(co_await conectado).value_or(false)) {
        // The message is built first, then the connection is aborted before throwing.
        const ImpresoraRedError error = sinConexion(ip, port, *socket);
        socket->abort();
        throw error;
    }
    // A short write count means not all bytes could be queued, which is reported as a connection
    // failure.
    if (socket->write(bytes) != bytes.size()) {
        const ImpresoraRedError error = sinConexion(ip, port, *socket);
        socket->abort();
        throw error;
    }
    socket->flush();
    // Waits kGracia (400 ms) without blocking the event loop, giving the printer time to take the
    // data before the connection closes.
    co_await tarin::pausa(kGracia);
    // Lo que quedó sin salir por un corte de la impresora también es una falla de conexión.
    if (socket->bytesToWrite() > 0 && socket->error() != QAbstractSocket::UnknownSocketError) {
        const ImpresoraRedError error = sinConexion(ip, port, *socket);
        socket->abort();
        throw error;
    }
    // Unlike abort, close first tries to send anything still buffered.
    socket->close();
}
