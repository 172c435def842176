#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// Arranca el binario tarin-tienda (ruta en TARIN_TIENDA_BIN) en un puerto libre de 127.0.0.1 con una
// carpeta de datos temporal, para las pruebas de punta a punta. Se detiene al destruirse.
class ServidorTienda
{
public:
    ServidorTienda();
    ~ServidorTienda();
    ServidorTienda(const ServidorTienda&) = delete;
    ServidorTienda& operator=(const ServidorTienda&) = delete;

    // Comandos de administración del binario; valen antes de iniciar y con el servidor en marcha.
    bool crearTienda(const QString& slug, const QString& usuario, const QString& clave,
                     bool temporal = false);
    // Crea la tienda "demo" y da la clave de admin (la dada, o la que el servidor generó); vacía si falla.
    QString crearDemo(const QString& claveAdmin = {}, bool temporal = false);
    // Crea la demostración con esa clave de admin y arranca; el porqué de un fallo queda en ultimoError.
    bool iniciarDemo(const QString& claveAdmin);
    // Solicitudes de tienda recibidas por el servicio web.
    QJsonArray solicitudes();
    // Abre en tienda_SLUG una caja con fecha de hace `dias` días (sin cajero: la de la tienda).
    bool abrirCajaVieja(const QString& slug, int dias, std::optional<qint64> cajero = std::nullopt,
                        double fondo = 0);

    // Opciones del próximo arranque.
    void duracionSesion(int segundos);
    void versionApp(const QJsonObject& manifiesto);
    void tls(const QString& certificadoPem, const QString& clavePem);
    // Contesta crear_venta_app `ms` milisegundos después de registrar la venta (0: en seguida), para
    // provocar una respuesta perdida: el cliente se cansa de esperar y la venta ya está hecha.
    void retrasoVenta(int ms);
    // Segundos que tarda el proveedor e-CF simulado en contestar cada comprobante (--demora-ecf).
    void demoraEcf(int segundos);

    // El primer arranque toma un puerto libre; los siguientes (también reiniciar) vuelven a ese mismo puerto
    // con los mismos datos, así un cliente en marcha reconecta a la misma dirección.
    bool iniciar();
    void detener();
    bool reiniciar();
    bool enMarcha() const;

    // "http://127.0.0.1:PUERTO" (https con tls); vacía si no está en marcha.
    QString base() const { return _base; }
    QString carpetaDatos() const { return _datos.path(); }
    // Errores del último comando de administración o arranque fallido.
    const QString& ultimoError() const { return _error; }

private:
    bool _administrar(const QStringList& argumentos, QByteArray* salida = nullptr);
    bool _arrancar();
    QString _binario() const;

    QTemporaryDir _datos;
    std::unique_ptr<QProcess> _proceso;
    QStringList _opciones;
    QString _base;
    quint16 _puerto = 0;
    QString _error;
};
