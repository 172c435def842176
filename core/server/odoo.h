#pragma once

#include "core/server/errores.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// Sesión con el servidor de la tienda: la única puerta al servidor. Una instancia por tienda abierta;
// se pasa por constructor a cada pantalla (nada global la guarda). Toda llamada pasa por _call.
// Cada método que espera toma shared_from_this() al empezar: cerrar una pantalla o la sesión a mitad
// de una llamada no deja `this` colgando. La instancia se destruye con deleteLater, nunca dentro de la
// señal de una respuesta de red.
class Odoo : public QObject, public std::enable_shared_from_this<Odoo>
{
    Q_OBJECT
public:
    static constexpr int kTiempoPorDefecto = 25000;
    static constexpr int kTiempoEntrada = 20000;

    // Campos de la sesión, en este orden.
    QString servidor;  // "https://" + host, sin barra final
    QString base;      // base de datos
    int uid = 0;
    QString cookie;    // "nombre=valor" de la cookie de sesión; puede estar vacía
    QString usuario;   // nombre con el que entró (ya recortado)
    std::optional<QByteArray> logoEmpresa;
    bool logoIntentado = false;
    std::optional<QString> giroCache;

    // Entra a la tienda; da una sesión nueva o lanza OdooError / ErrorRed.
    static QCoro::Task<std::shared_ptr<Odoo>> entrar(QString tienda, QString usuario, QString clave);

    // Llamada JSON-RPC a /web/dataset/call_kw. Da "result" (null si falta) o lanza.
    QCoro::Task<QJsonValue> _call(QString modelo, QString metodo, QJsonArray args, QJsonObject kwargs = {},
                                  int tiempoMs = kTiempoPorDefecto, bool reintento = false);
    // Vuelve a entrar con la base, el usuario y la clave guardados; actualiza uid y cookie.
    QCoro::Task<> _reautenticar();
    static bool _esSesionCaducada(const QJsonObject& respuesta);
    // Convención de los métodos del módulo: un objeto cuyo "error" no es null es un rechazo y se lanza
    // como OdooError con ese texto. Da el resultado tal cual en otro caso.
    static QJsonValue _verificar(const QJsonValue& resultado);

    // Resolución del nombre corto de la tienda.
    static QString limpiarSlug(const QString& texto);
    static std::pair<QString, QString> _resolver(const QString& texto);
    static QString urlDe(const QString& texto);
    static QString baseDe(const QString& texto);

    // Métodos de la cuenta.
    QCoro::Task<QString> nombreEmpresa();
    QCoro::Task<bool> requiereCambioClave();
    QCoro::Task<> fijarClave(QString nueva);

    // --- Tienda: pantalla principal, funciones y modo caja (odoo_tienda.cpp) ---

    // --- Cajeros y cajas (odoo_cajas.cpp) ---

    // --- Catálogo y clientes (odoo_catalogo.cpp) ---

    // Cambia la clave guardada en memoria (solo para volver a entrar).
    void _fijarClaveEnMemoria(const QString& clave) { _clave = clave; }

    // Sesión sin entrar (pruebas y recorrido de capturas).
    static std::shared_ptr<Odoo> crear(QString servidor, QString base, int uid, QString cookie, QString usuario,
                                       QString clave);

private:
    explicit Odoo(QObject* parent = nullptr);

    // Cuerpo ya decodificado de una respuesta y su cabecera Set-Cookie cruda.
    struct RespuestaHttp
    {
        QJsonObject cuerpo;
        QByteArray setCookie;
    };
    // POST JSON-RPC a servidor + ruta. Lanza ErrorRed ante cualquier fallo de transporte.
    QCoro::Task<RespuestaHttp> _post(QString ruta, QJsonObject params, int tiempoMs, bool conCookie);
    QJsonObject _paramsEntrada() const;

    QString _clave; // solo en memoria, para volver a entrar; nunca se escribe
    QNetworkAccessManager* _red;
};

using OdooPtr = std::shared_ptr<Odoo>;
