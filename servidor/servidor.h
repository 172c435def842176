#pragma once

#include "servidor/almacen.h"
#include "servidor/contrasenas.h"
#include "servidor/entrada/tickets_lectura.h"
#include "servidor/freno.h"
#include "servidor/portero.h"
#include "servidor/servicio.h"
#include "servidor/sesiones.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThreadPool;

namespace TarinTienda {

struct ConfiguracionServidor
{
    QString datos;
    qint64 duracionSesion = 7 * 24 * 3600;
    QString archivoVersion;
    QString certificado; // PEM; con la clave, HTTPS
    QString clavePrivada;
    // Espera antes de contestar crear_venta_app (la venta ya confirmada): simula una respuesta perdida.
    int retrasoVentaMs = 0;
};

// El servidor de la tienda sobre HTTP(S): los dos puntos de JSON-RPC de Odoo y el servicio web de los
// fabricantes. Todo corre en el hilo principal salvo PBKDF2; cada llamada es una transacción SQLite.
class Servidor : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit Servidor(ConfiguracionServidor configuracion, QObject* parent = nullptr);
    ~Servidor() override;

    // Escucha y da la dirección base ("http://127.0.0.1:8069"); vacía y *error si no pudo.
    QString escuchar(const QHostAddress& direccion, quint16 puerto, QString* error);

    enum class Punto
    {
        Autenticar,
        Salir,
        Sesion,
        Llamar
    };
    // Lo que la entrada JSON-RPC toma de una petición HTTP.
    struct PeticionRpc
    {
        QByteArray cuerpo;
        QString sesion;       // cookie session_id
        QString baseCabecera; // X-Odoo-Database
        QString baseConsulta; // ?db= de la dirección
        QString origen;       // dirección del cliente
        QString anfitrion;    // cabecera Host: la dirección con que el cliente llegó
    };
    // Cuerpo → sobre de respuesta, sin sockets (el fuzzing la llama directo); las claves se calculan
    // aquí mismo. Al entrar deja en *cookie la sesión abierta.
    QJsonObject responderRpc(const PeticionRpc& peticion, Punto punto, QString* cookie);

protected:
    bool handleRequest(const QHttpServerRequest& peticion, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& peticion, QTcpSocket* socket) override;

private:
    // Rechazo de una petición por sus cabeceras, antes de leer el cuerpo.
    std::optional<QByteArray> _juzgarCabeceras(const CabecerasPeticion& p) const;
    QHttpServerResponse _responder(const QHttpServerRequest& peticion);
    // Lo que call_kw necesita de la petición, para poder terminarla después de soltarla.
    struct DatosLlamada
    {
        QString cookie;
        QString basePorCabecera; // X-Odoo-Database
        QString basePorConsulta; // ?db=
        qsizetype largo = 0;     // del cuerpo
        QString anfitrion;       // cabecera Host
    };
    // Parte de una petición JSON-RPC que sigue en otro hilo (PBKDF2) y termina de vuelta en éste: así
    // una clave que se comprueba no detiene las demás peticiones.
    struct Diferido
    {
        QJsonObject sobre;
        std::function<ClavesCalculadas()> calculo; // en otro hilo: sin estado del servidor
        std::function<QJsonValue(ClavesCalculadas claves, QString* cookie)> final; // en el hilo principal
        QThreadPool* grupo = nullptr; // dónde corre el cálculo; sin grupo, el de QtConcurrent
    };
    QHttpServerResponse _jsonRpc(const QHttpServerRequest& peticion, Punto punto);
    // El sobre de la respuesta; si la llamada sigue en otro hilo deja `_diferido` con su parte.
    QJsonObject _sobreRpc(const PeticionRpc& peticion, Punto punto);
    // get_session_info: los datos de la sesión de la cookie.
    QJsonValue _infoSesion(const QString& id);
    QHttpServerResponse _respuestaRpc(const QJsonObject& sobre, const QString& cookie) const;
    void _seguirEnOtroHilo(Diferido diferido, QHttpServerResponder responder, QTcpSocket* socket);
    Diferido _autenticar(const QJsonObject& params, const QString& origen);
    // call_kw que calcula huellas de claves (cambiar la propia, escribir la de un usuario): su PBKDF2
    // se adelanta en otro hilo. Nada si la llamada no lleva claves.
    std::optional<Diferido> _llamadaConClaves(const DatosLlamada& datos, const QJsonObject& params);
    // leer_factura: la lectura se adelanta en el grupo de hilos de la lectura. Nada si es otra llamada.
    std::optional<Diferido> _llamadaConLectura(const DatosLlamada& datos, const QJsonObject& params);
    QJsonValue _llamar(const DatosLlamada& datos, const QJsonObject& params);
    // ticket_lectura_factura: el ticket de un solo uso y la dirección de la lectura en vivo, con el mismo
    // anfitrión por el que llegó el cliente.
    QJsonValue _ticketLectura(const DatosLlamada& datos, const Sesion& sesion);
    // La lectura en vivo: con un ticket válido, la factura se lee en el grupo de hilos de la lectura y cada
    // evento sale en su propio trozo (Transfer-Encoding: chunked) en cuanto se produce.
    void _lecturaEnVivo(const QHttpServerRequest& peticion, QTcpSocket* socket);
    void _eventoDeLectura(quint64 flujo, const QJsonObject& evento);
    void _finDeLectura(quint64 flujo);
    QHttpServerResponse _solicitudTienda(const QHttpServerRequest& peticion);
    QHttpServerResponse _version();

    ConfiguracionServidor _configuracion;
    Almacen _almacen;
    Sesiones _sesiones;
    Servicio _servicio;
    // Inicios de sesión fallidos por tienda y login, y por dirección de origen.
    Freno _fallosPorLogin;
    Freno _fallosPorOrigen;
    bool _esVenta = false; // la petición en curso es crear_venta_app
    std::optional<Diferido> _diferido; // la petición en curso sigue en otro hilo
    QString _direccion;                // la base de escuchar(): sin Host válido, la de la lectura en vivo
    TicketsLectura _tickets;
    // Lecturas en vivo en curso; los avisos del hilo de la lectura sólo llevan el número.
    struct FlujoLectura
    {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
        QString base;
        qint64 uid = 0;
    };
    std::map<quint64, FlujoLectura> _flujos;
    quint64 _ultimoFlujo = 0;
};

} // namespace TarinTienda
