// Una llamada JSON-RPC (`_call`) contra tarin-tienda frente al viaje HTTP desnudo del mismo cuerpo,
// en el mismo loopback. La cifra que importa es la razón entre ambas: lo que cuesta la sesión.

#include "bench/medidas.h"
#include "core/async/red.h"
#include "core/server/odoo.h"
#include "tests/support/servidor_tienda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTimer>

namespace {

QCoro::Task<int> medir(QString base, int n)
{
    OdooPtr odoo = co_await Odoo::entrar(QStringLiteral("banco"), QStringLiteral("admin"), QStringLiteral("clave-banco"));
    const QJsonArray args{QJsonArray{odoo->uid}, QJsonArray{QStringLiteral("name"), QStringLiteral("company_id")}};
    QList<double> llamada, desnudo;
    for (int i = 0; i < 5; ++i) co_await odoo->_call(QStringLiteral("res.users"), QStringLiteral("read"), args);
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        co_await odoo->_call(QStringLiteral("res.users"), QStringLiteral("read"), args);
        llamada.append(t.nsecsElapsed() / 1e6);
    }

    QNetworkAccessManager red;
    const QJsonObject cuerpo{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("method"), QStringLiteral("call")},
        {QStringLiteral("params"),
         QJsonObject{{QStringLiteral("model"), QStringLiteral("res.users")},
                     {QStringLiteral("method"), QStringLiteral("read")},
                     {QStringLiteral("args"), args},
                     {QStringLiteral("kwargs"), QJsonObject{}}}}};
    const QByteArray bytes = QJsonDocument(cuerpo).toJson(QJsonDocument::Compact);
    QNetworkRequest req(QUrl(base + QStringLiteral("/web/dataset/call_kw")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Cookie", odoo->cookie.toUtf8());
    for (int i = 0; i < n + 5; ++i) {
        QElapsedTimer t;
        t.start();
        QNetworkReply* r = red.post(req, bytes);
        co_await tarin::esperarRespuesta(r);
        r->readAll();
        r->deleteLater();
        if (i >= 5) desnudo.append(t.nsecsElapsed() / 1e6);
    }
    imprimir("Odoo::_call res.users read", llamada, "ms");
    imprimir("HTTP desnudo, mismo cuerpo", desnudo, "ms");
    std::printf("razón de medianas (_call / desnudo): %.2f\n", resumir(llamada).mediana / resumir(desnudo).mediana);
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("TARIN_TIENDA_BIN", TARIN_TIENDA_BIN);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    ServidorTienda tienda;
    if (!tienda.crearTienda(QStringLiteral("banco"), QStringLiteral("admin"), QStringLiteral("clave-banco")) ||
        !tienda.iniciar()) {
        std::fprintf(stderr, "no arrancó tarin-tienda: %s\n", qPrintable(tienda.ultimoError()));
        return 1;
    }
    qputenv("TARIN_SERVIDOR", tienda.base().toUtf8());
    int salida = 1;
    QTimer::singleShot(0, [&] {
        [](QString base, int n, int* salida) -> QCoro::Task<> {
            try {
                *salida = co_await medir(base, n);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            QCoreApplication::quit();
        }(tienda.base(), n, &salida);
    });
    app.exec();
    return salida;
}
