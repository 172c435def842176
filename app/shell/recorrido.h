#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class Pantalla;
class Odoo;

// Datos de muestra que el recorrido de capturas pasa a cada pantalla.
struct ContextoRecorrido
{
    // Sesión contra un servidor de muestra local, propio de cada captura.
    std::shared_ptr<Odoo> odoo;
    // Programa la respuesta de ese servidor a (modelo, método); lo que no se programa contesta un error.
    std::function<void(const QString& modelo, const QString& metodo, const QJsonValue& resultado)> responder;
    // Dirección de ese servidor y una ruta suya que manda `trozo` de un cuerpo de `largo` bytes y se queda
    // esperando el resto (una descarga a medias).
    QString base;
    std::function<void(const QString& ruta, qint64 largo, const QByteArray& trozo)> transmitir;
    QVariantMap extra;
};

// Registro de pantallas para el recorrido de capturas: cada pantalla se registra con una fábrica.
class Recorrido
{
public:
    using Fabrica = std::function<Pantalla*(ContextoRecorrido&)>;
    struct Entrada
    {
        QString nombre;
        Fabrica fabrica;
    };

    static QList<Entrada>& entradas();
    static bool registrar(const QString& nombre, Fabrica fabrica);
};

#define TARIN_CONCAT_(a, b) a##b
#define TARIN_CONCAT(a, b) TARIN_CONCAT_(a, b)
#define TARIN_RECORRIDO(nombre, fabrica)                                                                     \
    namespace {                                                                                             \
    [[maybe_unused]] const bool TARIN_CONCAT(registroRecorrido_, __LINE__) =                                \
        Recorrido::registrar(QStringLiteral(nombre), fabrica);                                              \
    }
