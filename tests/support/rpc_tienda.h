#pragma once

// Llamadas JSON-RPC crudas a tarin-tienda por HTTP, como las manda el programa, para las pruebas del
// servidor: la sesión con su cookie a mano y las listas JSON de los argumentos.

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace RpcTienda {

inline QJsonValue json(const char* texto)
{
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(texto));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// Lista JSON de valores. QJsonArray{otraLista} copiaría la lista en vez de anidarla.
template <typename... T> QJsonArray lista(const T&... valores)
{
    QJsonArray r;
    (r.append(QJsonValue(valores)), ...);
    return r;
}

inline QJsonArray dominio(const QString& campo, const QJsonValue& valor)
{
    return lista(lista(lista(campo, QStringLiteral("="), valor)));
}

// Fecha de la tienda (Santo Domingo, UTC−4 todo el año), calculada aparte del servidor.
inline QDate hoyEnTienda()
{
    return QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).date();
}

// Un dato ("name", "message") del error de JSON-RPC de un sobre; vacío si no hubo error.
inline QString datoDeError(const QJsonObject& sobre, const QString& clave)
{
    return sobre.value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("data"))
        .toObject()
        .value(clave)
        .toString();
}

// Una sesión contra tarin-tienda; la cookie va a mano, como la manda el programa.
class Conexion
{
public:
    Conexion(QNetworkAccessManager* red, QString base) : _red(red), _base(std::move(base)) {}

    bool entrar(const QString& db, const QString& clave, const QString& login = QStringLiteral("admin"))
    {
        const QJsonObject r = _post(QStringLiteral("/web/session/authenticate"),
                                    {{QStringLiteral("db"), db},
                                     {QStringLiteral("login"), login},
                                     {QStringLiteral("password"), clave}},
                                    20000);
        return !_cookie.isEmpty() && r.contains(QStringLiteral("result"));
    }

    // "session_id=…", para una petición hecha a mano.
    const QByteArray& cookie() const { return _cookie; }

    // El sobre completo; vacío si no llegó respuesta antes de `esperaMs`.
    QJsonObject sobre(const QString& modelo, const QString& metodo, const QJsonArray& args,
                      const QJsonObject& kwargs = {}, int esperaMs = 20000)
    {
        return _post(QStringLiteral("/web/dataset/call_kw"),
                     {{QStringLiteral("model"), modelo},
                      {QStringLiteral("method"), metodo},
                      {QStringLiteral("args"), args},
                      {QStringLiteral("kwargs"), kwargs}},
                     esperaMs);
    }

    // El resultado; un error de JSON-RPC se avisa para que la comparación que sigue diga por qué falló.
    QJsonValue llamar(const QString& modelo, const QString& metodo, const QJsonArray& args = {},
                      const QJsonObject& kwargs = {})
    {
        const QJsonObject s = sobre(modelo, metodo, args, kwargs);
        if (s.contains(QStringLiteral("error")))
            qWarning("%s.%s: %s", qPrintable(modelo), qPrintable(metodo),
                     QJsonDocument(s).toJson(QJsonDocument::Compact).constData());
        return s.value(QStringLiteral("result"));
    }

    QJsonObject leerUno(const QString& modelo, qint64 id, const QStringList& campos)
    {
        return llamar(modelo, QStringLiteral("read"), lista(lista(id), QJsonArray::fromStringList(campos)))
            .toArray()
            .at(0)
            .toObject();
    }

    qint64 contar(const QString& modelo, const QJsonArray& args = lista(QJsonArray{}))
    {
        return llamar(modelo, QStringLiteral("search_count"), args).toInteger(-1);
    }

private:
    QJsonObject _post(const QString& ruta, const QJsonObject& params, int esperaMs)
    {
        QNetworkRequest peticion{QUrl(_base + ruta)};
        peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!_cookie.isEmpty()) peticion.setRawHeader("Cookie", _cookie);
        const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("method"), QStringLiteral("call")},
                                {QStringLiteral("params"), params}};
        QNetworkReply* r = _red->post(peticion, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
        QEventLoop bucle;
        QObject::connect(r, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        QTimer::singleShot(esperaMs, &bucle, &QEventLoop::quit);
        bucle.exec();
        QJsonObject respuesta;
        if (r->isFinished()) {
            const QByteArray c = r->rawHeader("set-cookie");
            if (!c.isEmpty()) _cookie = c.left(c.indexOf(';'));
            respuesta = QJsonDocument::fromJson(r->readAll()).object();
        } else {
            r->abort();
        }
        r->deleteLater();
        return respuesta;
    }

    QNetworkAccessManager* _red;
    QString _base;
    QByteArray _cookie;
};

// Producto inventariable (o del tipo dado) con ese precio de lista; da su variante, la que se vende.
inline qint64 crearProducto(Conexion& c, const QString& nombre, double precio, bool exento = false,
                            const QString& tipo = QStringLiteral("product"))
{
    const qint64 plantilla = c.llamar(QStringLiteral("product.template"), QStringLiteral("create"),
                                      lista(QJsonObject{{QStringLiteral("name"), nombre},
                                                        {QStringLiteral("list_price"), precio},
                                                        {QStringLiteral("type"), tipo},
                                                        {QStringLiteral("tarin_exento"), exento}}))
                                 .toInteger();
    return c
        .llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                dominio(QStringLiteral("product_tmpl_id"), plantilla))
        .toArray()
        .at(0)
        .toInteger();
}

inline double existencia(Conexion& c, qint64 variante)
{
    return c.leerUno(QStringLiteral("product.product"), variante, {QStringLiteral("qty_available")})
        .value(QStringLiteral("qty_available"))
        .toDouble();
}

} // namespace RpcTienda
