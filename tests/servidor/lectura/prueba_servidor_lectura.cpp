// leer_factura en tarin-tienda por HTTP: la lectura de una vez con la imagen en base64, los errores de una
// imagen que no sirve, y que mientras se lee el servidor sigue contestando las demás peticiones.

#include "facturas_dibujadas.h"
#include "tests/support/servidor_tienda.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

// The slots run in declaration order against one server, and all of them share the session cookie
// that initTestCase captures at login.
class PruebaServidorLectura : public QObject
{
    Q_OBJECT

private slots:
    // Creates the store, starts the server and logs in as its admin. If any of these checks fails,
    // QtTest skips every other slot.
    void initTestCase();
    void leerFactura_data();
    void leerFactura();
    void laLecturaNoFrenaLoDemas();

private:
    // _post builds the JSON-RPC request, _llamar points it at call_kw, and _esperar blocks until
    // the reply arrives.
    QNetworkReply* _post(const QString& ruta, const QJsonObject& params);
    QJsonObject _esperar(QNetworkReply* r);
    QNetworkReply* _llamar(const QString& modelo, const QString& metodo, const QJsonArray& args,
                           const QJsonObject& kwargs = {});

    ServidorTienda _tienda;
    QNetworkAccessManager _red;
    // Holds only the name=value part of the last set-cookie header. It stays empty until the login
    // reply sets it.
    QByteArray _cookie;
};

QNetworkReply* PruebaServidorLectura::_post(const QString& ruta, const QJsonObject& params)
{
    QNetworkRequest p{QUrl(_tienda.base() + ruta)};
    p.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A transfer timeout of 0 turns off Qt's own timeout, so the network layer never aborts a slow
    // invoice read. The only limit on waiting is the one in _esperar.
    p.setTransferTimeout(0);
    // The cookie is added only once a session exists, so the login request goes out without one.
    if (!_cookie.isEmpty()) p.setRawHeader("Cookie", _cookie);
    // The request body is a JSON-RPC 2.0 envelope with method "call" and the actual arguments
    // under "params".
    const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                            {QStringLiteral("method"), QStringLiteral("call")},
                            {QStringLiteral("params"), params}};
    return _red.post(p, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
}

QJsonObject PruebaServidorLectura::_esperar(QNetworkReply* r)
{
    // Taking ownership here deletes the reply on every return path, including the timeout.
    const std::unique_ptr<QNetworkReply> dueno(r);
    // Waits up to 180000 ms while still processing events. On timeout it returns an empty object,
    // so the callers' checks for "result" fail instead of hanging.
    if (!QTest::qWaitFor([r] { return r->isFinished(); }, 180000)) return {};
    const QByteArray c = r->rawHeader("set-cookie");
    // Keeps the text before the first ';', so "a=b; Path=/" becomes "a=b". That is the form that
    // goes back in the Cookie header.
    if (!c.isEmpty()) _cookie = c.left(c.indexOf(';'));
    return QJsonDocument::fromJson(r->readAll()).object();
}

QNetworkReply* PruebaServidorLectura::_llamar(const QString& modelo, const QString& metodo,
                                              const QJsonArray& args, const QJsonObject& kwargs)
{
    // call_kw takes model, method, positional args and keyword args; kwargs defaults to an empty
    // object.
    return _post(QStringLiteral("/web/dataset/call_kw"), {{QStringLiteral("model"), modelo},
                                                          {QStringLiteral("method"), metodo},
                                                          {QStringLiteral("args"), args},
                                                          {QStringLiteral("kwargs"), kwargs}});
}

void PruebaServidorLectura::initTestCase()
{
    QVERIFY2(_tienda.crearTienda(QStringLiteral("lectura"), QStringLiteral("admin"),
                                 QStringLiteral("clave-lectura")),
             qPrintable(_tienda.ultimoError()));
    QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
    // The database name here is the store name created above with the "tienda_" prefix.
    const QJsonObject r = _esperar(_post(QStringLiteral("/web/session/authenticate"),
                                         {{QStringLiteral("db"), QStringLiteral("tienda_lectura")},
                                          {QStringLiteral("login"), QStringLiteral("admin")},
                                          {QStringLiteral("password"), QStringLiteral("clave-lectura")}}));
    QVERIFY(r.contains(QStringLiteral("result")));
    // Every later call depends on the cookie, so its absence fails the setup right away.
    QVERIFY(!_cookie.isEmpty());
}

void PruebaServidorLectura::leerFactura_data()
{
    QTest::addColumn<QByteArray>("base64");
    QTest::addColumn<QString>("mensaje"); // vacío: se lee la factura
    // This is the success row. leerFactura redraws the same invoice (0, 4) to compare against.
    QTest::newRow("factura") << comoPng(facturaDibujada(0, 4).imagen).toBase64() << QString();
    QTest::newRow("vacía") << QByteArray() << "No llegó ninguna imagen de la factura.";
    // This text is neither valid base64 nor image bytes.
    QTest::newRow("ni base64 ni imagen")
        << QByteArray("%%% no es una foto %%%") << "El archivo no es una imagen que se pueda leer.";
    // Valid base64 whose bytes are plain text. It gets the same message as any file that does not
    // decode as an image.
    QTest::newRow("base64 de un texto")
        << QByteArray("hola").toBase64() << "El archivo no es una imagen que se pueda leer.";
}

void PruebaServidorLectura::leerFactura()
{
    QFETCH(QByteArray, base64);
    QFETCH(QString, mensaje);
    // The image goes as the single positional argument, a Latin-1 base64 string, and the MIME type
    // goes as a keyword argument.
    const QJsonObject sobre = _esperar(_llamar(QStringLiteral("product.template"),
                                               QStringLiteral("leer_factura"), {QString::fromLatin1(base64)},
                                               {{QStringLiteral("mimetype"), QStringLiteral("image/png")}}));
    // An unusable image still comes back inside "result", not as an RPC error. The whole envelope
    // is printed if that check fails.
    QVERIFY2(sobre.contains(QStringLiteral("result")), QJsonDocument(sobre).toJson().constData());
    const QJsonObject r = sobre.value(QStringLiteral("result")).toObject();
    if (!mensaje.isEmpty()) {
        QCOMPARE(r.value(QStringLiteral("error")).toBool(), true);
        QCOMPARE(r.value(QStringLiteral("mensaje")).toString(), mensaje);
        // An error result carries no lines at all.
        QVERIFY(!r.contains(QStringLiteral("lineas")));
        return;
    }
    // La lectura de una vez trae los costos con el ITBIS que la factura suma encima.
    const FacturaDibujada f = facturaDibujada(0, 4);
    QVERIFY(!r.contains(QStringLiteral("error")));
    QCOMPARE(r.value(QStringLiteral("suplidor")).toString(), f.suplidor);
    QCOMPARE(r.value(QStringLiteral("numero")).toString(), f.numero);
    QCOMPARE(r.value(QStringLiteral("fecha")).toString(), f.fecha);
    QCOMPARE(r.value(QStringLiteral("itbis_aplicado")).toDouble(), 18.0);
    const QJsonArray lineas = r.value(QStringLiteral("lineas")).toArray();
    QCOMPARE(lineas.size(), f.lineas.size());
    for (int i = 0; i < f.lineas.size(); ++i) {
        const QJsonObject l = lineas.at(i).toObject();
        QCOMPARE(l.value(QStringLiteral("descripcion")).toString(), f.lineas[i].descripcion);
        QCOMPARE(l.value(QStringLiteral("cantidad")).toDouble(), f.lineas[i].cantidad);
        // Costs come back with 18% added and rounded to cents: a cost of 50 gives round(5900)/100
        // = 59.
        QCOMPARE(l.value(QStringLiteral("costo")).toDouble(), std::round(f.lineas[i].costo * 118) / 100);
    }
}

// Mientras una factura larga se lee, una llamada corta va y vuelve: la lectura no ocupa el hilo que
// contesta.
void PruebaServidorLectura::laLecturaNoFrenaLoDemas()
{
    // Sent without waiting. The reply stays in flight and is not owned by anything until it is
    // handed to _esperar below.
    QNetworkReply* lectura =
        _llamar(QStringLiteral("product.template"), QStringLiteral("leer_factura"),
                {QString::fromLatin1(comoPng(facturaDibujada(4, 30).imagen).toBase64())});
    // search_count with an empty domain is a quick call that the server has to answer while the
    // long read is still running.
    const QJsonObject corta =
        _esperar(_llamar(QStringLiteral("res.partner"), QStringLiteral("search_count"), {QJsonArray{}}));
    QVERIFY2(corta.contains(QStringLiteral("result")), QJsonDocument(corta).toJson().constData());
    // The short reply came back before the read finished, so the read did not hold up the other
    // request.
    QVERIFY(!lectura->isFinished());
    const QJsonObject larga = _esperar(lectura);
    // The full result still arrives afterwards with all 30 lines of invoice 4.
    QCOMPARE(
        larga.value(QStringLiteral("result")).toObject().value(QStringLiteral("lineas")).toArray().size(),
        30);
}

QTEST_MAIN(PruebaServidorLectura)
#include "prueba_servidor_lectura.moc"
