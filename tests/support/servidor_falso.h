#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QString>

class QTcpServer;
class QTcpSocket;

// Servidor de tienda falso y programable: HTTP real en 127.0.0.1 (puerto libre), dentro del proceso.
// Para cada (modelo, método) de /web/dataset/call_kw, y para /web/session/authenticate, guarda una cola
// de respuestas: cada petición toma la primera y la última se repite. Anota cada petición recibida.
// Que la última se repita importa: Qt vuelve a mandar una petición cuya conexión se cerró sin respuesta,
// así un corte programado sigue cortando en el reenvío.
//
//   ServidorFalso falso;
//   qputenv("TARIN_SERVIDOR", falso.base().toUtf8());
//   falso.entrada(2, "session_id=abc; Path=/; HttpOnly");
//   falso.fallar("pos.order", "x", "odoo.http.SessionExpiredException", "Session expired");
//   falso.responder("pos.order", "x", QJsonObject{{"ok", true}});
//   ... falso.llamadas("pos.order", "x").size() ...
class ServidorFalso : public QObject
{
    Q_OBJECT
public:
    // Una respuesta programada.
    struct Respuesta
    {
        enum Forma
        {
            Sobre,
            Crudo,
            Cortar,
            SinHttp
        };
        Forma forma = Sobre;
        QJsonObject sobre;                              // cuerpo JSON completo (Forma::Sobre)
        QByteArray cuerpo;                              // bytes tal cual (Crudo, SinHttp)
        QByteArray tipo = "application/json";           // Content-Type; vacío = sin cabecera
        QList<QByteArray> cookies;                      // una cabecera Set-Cookie por elemento
        QList<QPair<QByteArray, QByteArray>> cabeceras; // otras cabeceras
        int estado = 200;                               // estado HTTP
        int demoraMs = 0;                               // espera antes de contestar (o de cortar)

        // {"jsonrpc": "2.0", "result": valor}
        static Respuesta resultado(const QJsonValue& valor);
        // Error JSON-RPC con "data"."name" y "data"."message".
        static Respuesta errorOdoo(const QString& nombre, const QString& mensaje);
        // Cuerpo JSON completo, para formas raras ("error": null, sin "data", …).
        static Respuesta json(const QJsonObject& sobre);
        // Bytes cualesquiera con el Content-Type dado.
        static Respuesta crudo(const QByteArray& cuerpo, const QByteArray& tipo = "text/html");
        // Cierra la conexión sin contestar.
        static Respuesta cortar();
        // Escribe esos bytes sin línea de estado ni cabeceras y cierra (HTTP roto).
        static Respuesta sinHttp(const QByteArray& bytes);

        Respuesta& conDemora(int ms);
        Respuesta& conCookie(const QByteArray& setCookie);
        Respuesta& conEstado(int codigo);
        Respuesta& conTipo(const QByteArray& contentType);
        Respuesta& conCabecera(const QByteArray& nombre, const QByteArray& valor);
    };

    // Una petición recibida.
    struct Llamada
    {
        QString ruta;
        QList<QPair<QByteArray, QByteArray>> cabeceras; // en el orden recibido
        QByteArray cuerpoCrudo;
        QJsonObject cuerpo; // vacío si no era JSON
        // Atajos sobre cuerpo."params".
        QJsonObject params() const { return cuerpo.value(QStringLiteral("params")).toObject(); }
        QString modelo() const { return params().value(QStringLiteral("model")).toString(); }
        QString metodo() const { return params().value(QStringLiteral("method")).toString(); }
        QJsonArray args() const { return params().value(QStringLiteral("args")).toArray(); }
        QJsonObject kwargs() const { return params().value(QStringLiteral("kwargs")).toObject(); }
        bool tieneCabecera(const QByteArray& nombre) const;
        QByteArray cabecera(const QByteArray& nombre) const; // sin distinguir mayúsculas
    };

    explicit ServidorFalso(QObject* parent = nullptr);
    ~ServidorFalso() override;

    // "http://127.0.0.1:PUERTO"
    QString base() const;

    // Añade a la cola de (modelo, método).
    ServidorFalso& programar(const QString& modelo, const QString& metodo, const Respuesta& r);
    ServidorFalso& responder(const QString& modelo, const QString& metodo, const QJsonValue& resultado);
    // Como responder, pero olvidando lo que ya había en la cola de (modelo, método).
    ServidorFalso& fijar(const QString& modelo, const QString& metodo, const QJsonValue& resultado);
    ServidorFalso& fallar(const QString& modelo, const QString& metodo, const QString& nombre,
                          const QString& mensaje);
    // Añade a la cola de /web/session/authenticate.
    ServidorFalso& programarEntrada(const Respuesta& r);
    // Entrada aceptada con ese uid y, si se da, esa cabecera Set-Cookie.
    ServidorFalso& entrada(int uid, const QByteArray& setCookie = {});
    ServidorFalso& rechazarEntrada(const QString& nombre, const QString& mensaje);
    // Otra ruta (no JSON-RPC): añade a su cola. Sin guion, una ruta desconocida contesta 404.
    ServidorFalso& programarRuta(const QString& ruta, const Respuesta& r);
    // La ruta contesta por partes (HTTP por trozos): el estado y las cabeceras salen al llegar la
    // petición; cada trozo, cuando la prueba lo suelta. Lo soltado antes de la petición espera a ella.
    // Con `largo` > 0 declara Content-Length y manda los trozos sin marco (una descarga con tamaño).
    ServidorFalso& transmitir(const QString& ruta, int estado = 200,
                              const QByteArray& tipo = "application/x-ndjson", qint64 largo = 0);
    void soltar(const QString& ruta, const QByteArray& trozo);
    // Cierra el cuerpo como se debe (último trozo vacío).
    void terminar(const QString& ruta);
    // Corta la conexión a mitad del cuerpo.
    void cortarTransmision(const QString& ruta);
    // ¿Ya llegó la petición a esa ruta que transmite?
    bool transmisionAbierta(const QString& ruta) const;

    // Vacía todas las colas (no las llamadas anotadas).
    void olvidarGuiones();
    void olvidarCola(const QString& modelo, const QString& metodo);

    const QList<Llamada>& llamadas() const { return _llamadas; }
    QList<Llamada> llamadas(const QString& modelo, const QString& metodo) const;
    QList<Llamada> entradas() const; // peticiones a /web/session/authenticate
    void olvidarLlamadas() { _llamadas.clear(); }

    // Sin guion, call_kw contesta este error y authenticate lo rechaza.
    static inline const QString kSinGuion = QStringLiteral("tarin.falso.SinGuion");

private:
    void _aceptar();
    void _leer(QTcpSocket* s);
    void _atender(QTcpSocket* s, Llamada llamada);
    Respuesta _siguiente(const QString& clave);
    static void _escribir(QTcpSocket* s, const Respuesta& r);

    // Una ruta que transmite: lo que espera a la petición y el socket una vez abierta.
    struct Transmision
    {
        int estado = 200;
        QByteArray tipo;
        QList<QByteArray> pendientes;
        bool terminada = false;
        bool cortada = false;
        qint64 largo = 0;
        QTcpSocket* socket = nullptr;
    };
    void _abrirTransmision(QTcpSocket* s, Transmision& t);
    static void _escribirTrozo(QTcpSocket* s, const Transmision& t, const QByteArray& trozo);

    QTcpServer* _servidor;
    QHash<QString, Transmision> _transmisiones;
    QHash<QString, QQueue<Respuesta>> _guiones;
    QList<Llamada> _llamadas;
    QHash<QTcpSocket*, QByteArray> _pendiente; // bytes recibidos aún sin petición completa
};
