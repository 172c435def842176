#pragma once

#include "servidor/almacen.h"
#include "servidor/freno.h"
#include "servidor/portero.h"
#include "servidor/servicio.h"
#include "servidor/sesiones.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponse>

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
// fabricantes. Todo corre en el hilo principal; cada llamada es una transacción SQLite.
class Servidor : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit Servidor(ConfiguracionServidor configuracion, QObject* parent = nullptr);
    ~Servidor() override;

    // Escucha y da la dirección base ("http://127.0.0.1:8069"); vacía y *error si no pudo.
    QString escuchar(const QHostAddress& direccion, quint16 puerto, QString* error);

protected:
    bool handleRequest(const QHttpServerRequest& peticion, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& peticion, QTcpSocket* socket) override;

private:
    // Rechazo de una petición por sus cabeceras, antes de leer el cuerpo.
    std::optional<QByteArray> _juzgarCabeceras(const CabecerasPeticion& p) const;
    QHttpServerResponse _responder(const QHttpServerRequest& peticion);
    enum class Punto
    {
        Autenticar,
        Salir,
        Llamar
    };
    QHttpServerResponse _jsonRpc(const QHttpServerRequest& peticion, Punto punto);
    QJsonValue _autenticar(const QJsonObject& params, const QString& origen, QString* cookie);
    QJsonValue _llamar(const QHttpServerRequest& peticion, const QJsonObject& params);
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
};

} // namespace TarinTienda
