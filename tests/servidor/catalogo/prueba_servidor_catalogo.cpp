// Catálogo y clientes de tarin-tienda por HTTP real en 127.0.0.1, con las llamadas exactas del programa:
// búsqueda de artículos, categorías, búsqueda por código, giro, enlazar un código, borrar categorías,
// registro DGII, cliente desde un documento, importación de la lista de la DGII y la tienda de demostración.

#include "tests/support/servidor_tienda.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {

// Drives a running store server over HTTP with the JSON-RPC calls the client program makes, and
// runs the server binary twice as an admin command line, for the DGII list import and for the demo
// store. initTestCase creates one store, starts it, logs in and seeds a category tree and nine
// products. Every later slot runs in declaration order against that one server, so writes carry
// over: the DGII entries seeded in lookupDocument are reused by clienteDesdeDocumento and
// overwritten by importarListaRnc. Rpc keeps the session cookie between calls and keeps the last
// error message. The demo tests start their own servers in fresh folders.
const QString plantillas = QStringLiteral("product.template");
const QString variantes = QStringLiteral("product.product");
const QString categorias = QStringLiteral("pos.category");
const QString contactos = QStringLiteral("res.partner");
const QString registroRnc = QStringLiteral("dgii.rnc.registry");
// The same admin password creates the test store, logs into it, and is passed to the demo command
// so the demo stores accept the same login.
const QString claveAdmin = QStringLiteral("clave-catalogo");

// Cliente JSON-RPC mínimo y síncrono; la cookie va a mano como en el programa.
class Rpc
{
public:
    // Wraps params in a JSON-RPC 2.0 envelope with method "call", posts it, and blocks in a local
    // event loop until the reply finishes or 60 s pass. On timeout it aborts and returns an empty
    // object.
    QJsonObject enviar(const QString& url, const QJsonObject& params)
    {
        QNetworkRequest peticion{QUrl(url)};
        peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The cookie is sent only once a session exists. Each call stays in that session until
        // another login clears it.
        if (!_cookie.isEmpty()) peticion.setRawHeader("Cookie", _cookie);
        const QJsonObject sobre{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("method"), QStringLiteral("call")},
                                {QStringLiteral("params"), params}};
        QNetworkReply* r = _red.post(peticion, QJsonDocument(sobre).toJson(QJsonDocument::Compact));
        QEventLoop bucle;
        QObject::connect(r, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        // The timer quits the same loop as the finished signal, so whichever comes first ends the
        // wait. isFinished below tells the two apart.
        QTimer::singleShot(60000, &bucle, &QEventLoop::quit);
        bucle.exec();
        QJsonObject respuesta;
        if (r->isFinished()) {
            const QByteArray c = r->rawHeader("set-cookie");
            // Only the name=value part before the first ';' is kept, dropping attributes. A reply
            // without set-cookie keeps the earlier session, and a header with no ';' is kept whole
            // because left(-1) returns everything.
            if (!c.isEmpty()) _cookie = c.left(c.indexOf(';'));
            // A body that is not a JSON object yields an empty object, which the callers treat
            // like a failed call.
            respuesta = QJsonDocument::fromJson(r->readAll()).object();
        } else {
            r->abort();
        }
        r->deleteLater();
        return respuesta;
    }

    // The cookie is cleared first, so a true result means this authenticate call itself set a
    // session. The user name is always admin.
    bool entrar(const QString& base, const QString& db, const QString& clave)
    {
        _base = base;
        _cookie.clear();
        enviar(base + QStringLiteral("/web/session/authenticate"),
               {{QStringLiteral("db"), db},
                {QStringLiteral("login"), QStringLiteral("admin")},
                {QStringLiteral("password"), clave}});
        return !_cookie.isEmpty();
    }

    // El "result" de la llamada; un error de JSON-RPC falla la prueba con su mensaje.
    QJsonValue llamar(const QString& modelo, const QString& metodo, const QJsonArray& args = {},
                      const QJsonObject& kwargs = {})
    {
        // Every model call goes through call_kw with positional args and keyword kwargs, the same
        // shape the program sends.
        const QJsonObject r =
            enviar(_base + QStringLiteral("/web/dataset/call_kw"), {{QStringLiteral("model"), modelo},
                                                                    {QStringLiteral("method"), metodo},
                                                                    {QStringLiteral("args"), args},
                                                                    {QStringLiteral("kwargs"), kwargs}});
        // The message sits under error.data.message. Every call overwrites it, so checks read it
        // right after the call they are about.
        ultimoError = r.value(QStringLiteral("error"))
                          .toObject()
                          .value(QStringLiteral("data"))
                          .toObject()
                          .value(QStringLiteral("message"))
                          .toString();
        if (!ultimoError.isEmpty())
            qWarning("%s.%s: %s", qPrintable(modelo), qPrintable(metodo), qPrintable(ultimoError));
        // On an error there is no "result", so the value is undefined and the callers' toArray,
        // toObject and toInteger give empty or 0.
        return r.value(QStringLiteral("result"));
    }

    QString ultimoError;

private:
    // Each Rpc has its own network manager and cookie, so the demo tests' clients keep sessions
    // apart from the main one.
    QNetworkAccessManager _red;
    QString _base;
    QByteArray _cookie;
};

// Lista JSON de valores. {otraLista} como argumento copiaría la lista en vez de anidarla.
template <typename... T> QJsonArray lista(const T&... valores)
{
    // Each argument becomes exactly one element, so lista(QJsonArray{}) gives [[]]: an args list
    // whose only argument is an empty domain.
    QJsonArray r;
    (r.append(QJsonValue(valores)), ...);
    return r;
}

QString ean13(const QString& doce)
{
    // EAN-13 check digit: the 12 digits are weighted 1, 3, 1, 3… from the left. For "746000000001"
    // the sum is 7+12+6+3 = 28, which gives (10-8)%10 = 2 and the code "7460000000012". The outer
    // %10 turns a sum that ends in 0 into a check digit of 0.
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += doce.at(i).digitValue() * (i % 2 ? 3 : 1);
    return doce + QString::number((10 - suma % 10) % 10);
}

bool eanValido(const QString& c)
{
    // The regex is built once. A code is valid only if it has exactly 13 digits and its last digit
    // equals the check digit recomputed from the first 12.
    static const QRegularExpression trece(QStringLiteral("^[0-9]{13}$"));
    return trece.match(c).hasMatch() && ean13(c.left(12)) == c;
}

// La etiqueta de balanza de prefijo "2" que trae el peso: 2 + código de 6 + gramos de 5 + verificador.
QString etiquetaDePeso(const QString& codigo, int gramos)
{
    // Code "1001" with 1250 grams gives "2" + "001001" + "01250" = "200100101250". The check digit
    // then sums to 18 and becomes 2. demoDeCadaGiro takes characters 1 to 6 back out as the
    // product code.
    return ean13(QStringLiteral("2") + codigo.rightJustified(6, QLatin1Char('0')) +
                 QString::number(gramos).rightJustified(5, QLatin1Char('0')));
}

// Las llamadas del programa, tal cual.
QJsonArray dominioArticulos(const QString& texto, std::optional<qint64> categoria)
{
    // sale_ok = true is always the first leaf, so search results never include products that are
    // not for sale. The category leaf is added only when a category is given, and uses child_of so
    // descendants count.
    QJsonArray d{QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true}};
    if (categoria)
        d.append(QJsonArray{QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), *categoria});
    const QString t = texto.trimmed();
    if (!t.isEmpty()) {
        // Two prefix "|" make one OR of the three leaves that follow, and the implicit AND joins
        // it to the earlier leaves. Text that is only spaces adds no text filter.
        d.append(QStringLiteral("|"));
        d.append(QStringLiteral("|"));
        d.append(QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"), t});
        d.append(QJsonArray{QStringLiteral("default_code"), QStringLiteral("ilike"), t});
        d.append(QJsonArray{QStringLiteral("barcode"), QStringLiteral("ilike"), t});
    }
    return d;
}

// The exact fields the program reads. articuloConLaFormaQueLeeElPrograma checks that the reply has
// these keys and no others, standard_price included.
const QJsonArray camposArticulo{
    QStringLiteral("id"),        QStringLiteral("display_name"),  QStringLiteral("default_code"),
    QStringLiteral("lst_price"), QStringLiteral("qty_available"), QStringLiteral("uom_id"),
    QStringLiteral("image_128")};

QJsonArray buscarArticulos(Rpc& rpc, const QString& texto, std::optional<qint64> categoria, int limite = 60)
{
    // Search on the variant model ordered by name. The default limit of 60 is what the program
    // asks for, and the demo tests raise it to 300.
    return rpc
        .llamar(variantes, QStringLiteral("search_read"),
                {dominioArticulos(texto, categoria), camposArticulo},
                {{QStringLiteral("limit"), limite}, {QStringLiteral("order"), QStringLiteral("name asc")}})
        .toArray();
}

QJsonArray buscarClientes(Rpc& rpc, const QString& texto)
{
    // With no text the program lists customers, meaning those with customer_rank > 0. With text it
    // ORs name, VAT and phone, so contacts with no purchases are found only by text.
    const QString t = texto.trimmed();
    const QJsonArray dominio =
        t.isEmpty() ? QJsonArray{QJsonArray{QStringLiteral("customer_rank"), QStringLiteral(">"), 0}}
                    : QJsonArray{QStringLiteral("|"), QStringLiteral("|"),
                                 QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"), t},
                                 QJsonArray{QStringLiteral("vat"), QStringLiteral("ilike"), t},
                                 QJsonArray{QStringLiteral("phone"), QStringLiteral("ilike"), t}};
    return rpc
        .llamar(contactos, QStringLiteral("search_read"),
                {dominio, QJsonArray{QStringLiteral("name"), QStringLiteral("vat"), QStringLiteral("phone"),
                                     QStringLiteral("mobile")}},
                {{QStringLiteral("order"), QStringLiteral("name")}, {QStringLiteral("limit"), 30}})
        .toArray();
}

// Pulls one field from each record as a string. Non-string values such as false become empty
// strings.
QStringList valores(const QJsonArray& registros, const QString& campo)
{
    QStringList r;
    for (const QJsonValue& v : registros)
        r << v.toObject().value(campo).toString();
    return r;
}

// false or data that is not an image decodes to a null QImage, which the tests check with isNull
// or size.
QImage decodificar(const QJsonValue& base64)
{
    QImage i;
    i.loadFromData(QByteArray::fromBase64(base64.toString().toLatin1()));
    return i;
}

// A solid PNG used as the 600x400 product photo in the seed.
QByteArray foto(int ancho, int alto)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(QColor(0xd6, 0x28, 0x28));
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return r;
}

// Corre un comando de administración del binario sobre la carpeta de datos; da la salida estándar.
std::optional<QString> administrar(const QString& datos, const QStringList& argumentos)
{
    // The binary path comes from TARIN_TIENDA_BIN and --datos always comes first. If the variable
    // is unset, start fails and the wait below reports it.
    QProcess p;
    p.start(qEnvironmentVariable("TARIN_TIENDA_BIN"),
            QStringList{QStringLiteral("--datos"), datos} + argumentos);
    // It waits up to 240 s. A timeout, crash or non-zero exit logs stderr and returns nullopt, so
    // the rejection tests only need to test for an empty optional.
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// One server and one session serve every slot, in declaration order. Later slots see what earlier
// ones wrote, such as codes reassigned in asignarBarcode or categories added in borrarCategoria.
class PruebaServidorCatalogo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void buscarArticulos_data();
    void buscarArticulos();
    void articuloConLaFormaQueLeeElPrograma();
    void categoriasEnOrden();
    void buscarPorCodigo_data();
    void buscarPorCodigo();
    void plantillaYVariante();
    void giro();
    void lookupDocument_data();
    void lookupDocument();
    void clienteDesdeDocumento();
    void importarListaRnc();
    void importarRncRechazado_data();
    void importarRncRechazado();

    void asignarBarcode_data();
    void asignarBarcode();
    void borrarCategoria();
    void refrescoVeLosCambios_data();
    void refrescoVeLosCambios();

    void demoDeCadaGiro_data();
    void demoDeCadaGiro();
    void demoSiempreIgual();

private:
    qint64 _crearCategoria(const QString& nombre, int secuencia, const QString& padre = {});
    qint64 _crearProducto(const QJsonObject& valores);
    qint64 _variante(const QString& nombre);
    qint64 _plantillaDe(qint64 variante);
    void _envejecer();
    QSet<qint64> _cambiadosDesde(const QString& modelo, const QString& marca);
    QString _demo(const QString& datos, const QString& giro);

    // The server started in initTestCase. Its data folder is also where importarListaRnc writes
    // its file and _envejecer opens the SQLite store.
    ServidorTienda _s;
    Rpc _rpc;
    QHash<QString, qint64> _categorias;
    // Maps each seeded product name to its full 13-digit code, with the check digit already added.
    QHash<QString, QString> _codigos; // nombre → código de barras
};

void PruebaServidorCatalogo::initTestCase()
{
    // The store is created as "catalogo", and the login below uses the database name
    // "tienda_catalogo".
    QVERIFY2(_s.crearTienda(QStringLiteral("catalogo"), QStringLiteral("admin"), claveAdmin),
             qPrintable(_s.ultimoError()));
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    QVERIFY(_rpc.entrar(_s.base(), QStringLiteral("tienda_catalogo"), claveAdmin));

    // Sequences order siblings: roots Alimentos 1, Bebidas 2, Limpieza 3; under Alimentos, Granos;
    // under Granos, Habichuelas 1 and Arroz 2; under Bebidas, Refrescos. categoriasEnOrden depends
    // on these values.
    _crearCategoria(QStringLiteral("Alimentos"), 1);
    _crearCategoria(QStringLiteral("Bebidas"), 2);
    _crearCategoria(QStringLiteral("Limpieza"), 3);
    _crearCategoria(QStringLiteral("Granos"), 1, QStringLiteral("Alimentos"));
    _crearCategoria(QStringLiteral("Arroz"), 2, QStringLiteral("Granos"));
    _crearCategoria(QStringLiteral("Habichuelas"), 1, QStringLiteral("Granos"));
    _crearCategoria(QStringLiteral("Refrescos"), 1, QStringLiteral("Bebidas"));

    // A "kg" unit is created so the weighed product reads back with that unit, while the rest keep
    // the default "Unidades".
    const qint64 kg = _rpc.llamar(QStringLiteral("uom.uom"), QStringLiteral("create"),
                                  {QJsonObject{{QStringLiteral("name"), QStringLiteral("kg")}}})
                          .toInteger();
    QVERIFY(kg > 0);
    struct Producto
    {
        const char* nombre;
        const char* referencia;
        const char* doce; // código de barras sin verificador
        double precio;
        double costo;
        const char* categoria;
        bool porPeso;
        bool vendible;
        bool activo;
    };
    // Nine products, each covering a case: two in the Arroz leaf, one without a barcode, one
    // weighed, one without a reference, Fundas not for sale, an archived Refresco de limón, and
    // Velas without a category.
    const Producto productos[] = {
        {"Arroz Selecto 5 lb", "A-12", "746000000001", 175, 120, "Arroz", false, true, true},
        {"Arroz Integral 2 lb", "A-13", "746000000002", 95, 60, "Arroz", false, true, true},
        {"Habichuelas Rojas 1 lb", "H-01", nullptr, 90, 55, "Habichuelas", false, true, true},
        {"Refresco Rojo 2 L", "R-01", "746000000003", 110, 70, "Refrescos", false, true, true},
        {"Queso de freír", "1001", nullptr, 520, 380, "Alimentos", true, true, true},
        {"Cloro 1 galón", nullptr, "746000000004", 110, 65, "Limpieza", false, true, true},
        {"Fundas (uso interno)", "F-1", "746000000006", 0, 2, "Limpieza", false, false, true},
        {"Refresco de limón (viejo)", nullptr, "746000000005", 90, 50, "Refrescos", false, true, false},
        {"Velas", "V-1", nullptr, 25, 12, nullptr, false, true, true},
    };
    for (const Producto& p : productos) {
        QJsonObject v{{QStringLiteral("name"), QString::fromUtf8(p.nombre)},
                      {QStringLiteral("list_price"), p.precio},
                      {QStringLiteral("standard_price"), p.costo},
                      {QStringLiteral("sale_ok"), p.vendible},
                      {QStringLiteral("active"), p.activo}};
        if (p.referencia) v.insert(QStringLiteral("default_code"), QString::fromLatin1(p.referencia));
        if (p.doce) {
            _codigos.insert(QString::fromUtf8(p.nombre), ean13(QString::fromLatin1(p.doce)));
            v.insert(QStringLiteral("barcode"), _codigos.value(QString::fromUtf8(p.nombre)));
        }
        if (p.categoria)
            v.insert(
                QStringLiteral("pos_categ_ids"),
                QJsonArray{QJsonArray{6, 0, QJsonArray{_categorias.value(QString::fromUtf8(p.categoria))}}});
        if (p.porPeso) v.insert(QStringLiteral("uom_id"), kg);
        // Only Arroz Selecto gets a photo, 600x400, which articuloConLaFormaQueLeeElPrograma
        // expects to be reduced to 128x85 and kept whole at 1024.
        if (QByteArray(p.nombre).startsWith("Arroz Selecto"))
            v.insert(QStringLiteral("image_1920"), QString::fromLatin1(foto(600, 400).toBase64()));
        QVERIFY(_crearProducto(v) > 0);
    }
}

qint64 PruebaServidorCatalogo::_crearCategoria(const QString& nombre, int secuencia, const QString& padre)
{
    QJsonObject v{{QStringLiteral("name"), nombre}, {QStringLiteral("sequence"), secuencia}};
    // The parent is looked up by name, so parents must be created first. An unknown name would
    // give parent id 0.
    if (!padre.isEmpty()) v.insert(QStringLiteral("parent_id"), _categorias.value(padre));
    const qint64 id = _rpc.llamar(categorias, QStringLiteral("create"), {v}).toInteger();
    _categorias.insert(nombre, id);
    return id;
}

qint64 PruebaServidorCatalogo::_crearProducto(const QJsonObject& valores)
{
    return _rpc.llamar(plantillas, QStringLiteral("create"), {valores}).toInteger();
}

// active_test false lets archived products be found too, as asignarBarcode needs. If nothing
// matches, at(0) on the empty array turns into 0.
qint64 PruebaServidorCatalogo::_variante(const QString& nombre)
{
    return _rpc
        .llamar(variantes, QStringLiteral("search"),
                lista(lista(lista(QStringLiteral("name"), QStringLiteral("="), nombre))),
                {{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}})
        .toArray()
        .at(0)
        .toInteger();
}

// Como plantillaDeProducto del programa.
qint64 PruebaServidorCatalogo::_plantillaDe(qint64 variante)
{
    // product_tmpl_id reads as [id, name], and the id is the first element.
    return _rpc
        .llamar(variantes, QStringLiteral("read"),
                {QJsonArray{variante}, QJsonArray{QStringLiteral("product_tmpl_id")}})
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("product_tmpl_id"))
        .toArray()
        .at(0)
        .toInteger();
}

void PruebaServidorCatalogo::buscarArticulos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("categoria"); // vacía: sin categoría
    QTest::addColumn<int>("limite");
    QTest::addColumn<QStringList>("esperados"); // display_name en el orden del servidor

    const QString integral = QStringLiteral("[A-13] Arroz Integral 2 lb");
    const QString selecto = QStringLiteral("[A-12] Arroz Selecto 5 lb");
    const QString cloro = QStringLiteral("Cloro 1 galón");
    const QString habichuelas = QStringLiteral("[H-01] Habichuelas Rojas 1 lb");
    const QString queso = QStringLiteral("[1001] Queso de freír");
    const QString refresco = QStringLiteral("[R-01] Refresco Rojo 2 L");
    const QString velas = QStringLiteral("[V-1] Velas");

    // Ordered by name: the two Arroz, Cloro, Habichuelas, Queso, Refresco, Velas. Fundas is
    // missing because it is not for sale, and Refresco de limón because it is archived.
    QTest::newRow("todo lo vendible, por nombre")
        << QString() << QString() << 60
        << QStringList{integral, selecto, cloro, habichuelas, queso, refresco, velas};
    QTest::newRow("límite") << QString() << QString() << 3 << QStringList{integral, selecto, cloro};
    QTest::newRow("nombre sin mayúsculas")
        << QStringLiteral("ARROZ") << QString() << 60 << QStringList{integral, selecto};
    QTest::newRow("nombre con tilde") << QStringLiteral("freír") << QString() << 60 << QStringList{queso};
    QTest::newRow("referencia interna")
        << QStringLiteral("h-0") << QString() << 60 << QStringList{habichuelas};
    // ilike matches any part of the barcode, so nine digits from the middle find the Refresco.
    QTest::newRow("parte del código de barras")
        << QStringLiteral("000000003") << QString() << 60 << QStringList{refresco};
    // Alimentos brings its descendants Granos and Arroz and Habichuelas, plus Queso, which sits
    // directly in Alimentos.
    QTest::newRow("categoría raíz con sus descendientes")
        << QString() << QStringLiteral("Alimentos") << 60
        << QStringList{integral, selecto, habichuelas, queso};
    QTest::newRow("categoría intermedia")
        << QString() << QStringLiteral("Granos") << 60 << QStringList{integral, selecto, habichuelas};
    QTest::newRow("categoría hoja") << QString() << QStringLiteral("Arroz") << 60
                                    << QStringList{integral, selecto};
    QTest::newRow("categoría y texto")
        << QStringLiteral("rojo") << QStringLiteral("Bebidas") << 60 << QStringList{refresco};
    QTest::newRow("texto de otra categoría")
        << QStringLiteral("arroz") << QStringLiteral("Bebidas") << 60 << QStringList{};
    QTest::newRow("sin lo no vendible")
        << QString() << QStringLiteral("Limpieza") << 60 << QStringList{cloro};
    QTest::newRow("sin lo archivado") << QStringLiteral("limón") << QString() << 60 << QStringList{};
    // A "%" in the text must match literally. No name contains it, so the result is empty.
    QTest::newRow("texto con comodines literales") << QStringLiteral("%") << QString() << 60 << QStringList{};
}

void PruebaServidorCatalogo::buscarArticulos()
{
    QFETCH(QString, texto);
    QFETCH(QString, categoria);
    QFETCH(int, limite);
    QFETCH(QStringList, esperados);

    std::optional<qint64> id;
    if (!categoria.isEmpty()) id = _categorias.value(categoria);
    const QJsonArray r = ::buscarArticulos(_rpc, texto, id, limite);
    // A failed call would also give an empty array, so the error check keeps an empty row from
    // passing by accident.
    QVERIFY2(_rpc.ultimoError.isEmpty(), qPrintable(_rpc.ultimoError));
    QCOMPARE(valores(r, QStringLiteral("display_name")), esperados);
}

void PruebaServidorCatalogo::articuloConLaFormaQueLeeElPrograma()
{
    const QJsonArray r = ::buscarArticulos(_rpc, QStringLiteral("selecto"), std::nullopt);
    QCOMPARE(r.size(), 1);
    const QJsonObject a = r.at(0).toObject();
    // Exactamente los campos pedidos: sin costo en una búsqueda.
    QStringList claves = a.keys();
    QStringList pedidos;
    for (const QJsonValue& c : camposArticulo)
        pedidos << c.toString();
    claves.sort();
    pedidos.sort();
    QCOMPARE(claves, pedidos);
    QCOMPARE(a.value(QStringLiteral("default_code")).toString(), QStringLiteral("A-12"));
    QCOMPARE(a.value(QStringLiteral("lst_price")).toDouble(), 175.0);
    QVERIFY(a.value(QStringLiteral("qty_available")).isDouble());
    QCOMPARE(a.value(QStringLiteral("uom_id")).toArray().at(1).toString(), QStringLiteral("Unidades"));
    // La foto chica cabe en 128 y guarda la proporción; la grande es la original (no se agranda).
    const QImage chica = decodificar(a.value(QStringLiteral("image_128")));
    // The 600x400 photo fits in 128 keeping its ratio: 128 × 400/600 = 85.3, which is 85 pixels
    // high.
    QCOMPARE(chica.size(), QSize(128, 85));
    const QJsonObject grande =
        _rpc.llamar(variantes, QStringLiteral("read"),
                    {QJsonArray{a.value(QStringLiteral("id"))}, QJsonArray{QStringLiteral("image_1024")}})
            .toArray()
            .at(0)
            .toObject();
    // The 1024 version keeps 600x400 because a photo smaller than the limit is not enlarged.
    QCOMPARE(decodificar(grande.value(QStringLiteral("image_1024"))).size(), QSize(600, 400));

    // Lo que falta llega como false: sin referencia, sin foto; el pesado trae su unidad.
    const QJsonObject cloro = ::buscarArticulos(_rpc, QStringLiteral("cloro"), std::nullopt).at(0).toObject();
    QCOMPARE(cloro.value(QStringLiteral("default_code")), QJsonValue(false));
    QCOMPARE(cloro.value(QStringLiteral("image_128")), QJsonValue(false));
    const QJsonObject queso = ::buscarArticulos(_rpc, QStringLiteral("queso"), std::nullopt).at(0).toObject();
    QCOMPARE(queso.value(QStringLiteral("uom_id")).toArray().at(1).toString(), QStringLiteral("kg"));
}

void PruebaServidorCatalogo::categoriasEnOrden()
{
    // Ordered by sequence, then name: sequence 1 gives Alimentos, Granos, Habichuelas, Refrescos;
    // sequence 2 gives Arroz, Bebidas; sequence 3 gives Limpieza. So index 4 is Arroz, whose
    // parent is Granos.
    const QJsonArray r = _rpc.llamar(categorias, QStringLiteral("search_read"),
                                     {QJsonArray{}, QJsonArray{QStringLiteral("id"), QStringLiteral("name"),
                                                               QStringLiteral("parent_id")}},
                                     {{QStringLiteral("order"), QStringLiteral("sequence, name")}})
                             .toArray();
    QCOMPARE(valores(r, QStringLiteral("name")),
             (QStringList{QStringLiteral("Alimentos"), QStringLiteral("Granos"),
                          QStringLiteral("Habichuelas"), QStringLiteral("Refrescos"), QStringLiteral("Arroz"),
                          QStringLiteral("Bebidas"), QStringLiteral("Limpieza")}));
    QCOMPARE(r.at(0).toObject().value(QStringLiteral("parent_id")), QJsonValue(false));
    QCOMPARE(r.at(4).toObject().value(QStringLiteral("parent_id")),
             QJsonValue(QJsonArray{_categorias.value(QStringLiteral("Granos")), QStringLiteral("Granos")}));
}

void PruebaServidorCatalogo::buscarPorCodigo_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("esperado"); // display_name; vacío: mapa vacío

    const QString selecto = QStringLiteral("[A-12] Arroz Selecto 5 lb");
    const QString queso = QStringLiteral("[1001] Queso de freír");
    QTest::newRow("código de barras") << ean13(QStringLiteral("746000000001")) << selecto;
    // Leading and trailing spaces are sent as the program sends them, and the server is expected
    // to trim them.
    QTest::newRow("sin recortar, como lo manda el programa")
        << QStringLiteral("  ") + ean13(QStringLiteral("746000000001")) + QStringLiteral(" ") << selecto;
    QTest::newRow("referencia interna")
        << QStringLiteral("A-13") << QStringLiteral("[A-13] Arroz Integral 2 lb");
    // A reference must match exactly, case included, so "a-13" finds nothing even though "A-13"
    // exists.
    QTest::newRow("referencia con otras mayúsculas") << QStringLiteral("a-13") << QString();
    // The 6-digit and 5-digit scale-label product codes both find the weighed product with
    // reference "1001".
    QTest::newRow("código de producto de una etiqueta de balanza") << QStringLiteral("001001") << queso;
    QTest::newRow("etiqueta de prefijo de dos cifras") << QStringLiteral("01001") << queso;
    QTest::newRow("número corto que no es de nadie") << QStringLiteral("000077") << QString();
    QTest::newRow("desconocido") << QStringLiteral("9999999999999") << QString();
    QTest::newRow("vacío") << QString() << QString();
    QTest::newRow("sólo espacios") << QStringLiteral("   ") << QString();
    // An archived product, one not for sale, and a partial barcode all give an empty object, even
    // though the code exists in some form.
    QTest::newRow("archivado") << ean13(QStringLiteral("746000000005")) << QString();
    QTest::newRow("no se vende") << QStringLiteral("F-1") << QString();
    QTest::newRow("parte de un código") << QStringLiteral("0000000017") << QString();
}

void PruebaServidorCatalogo::buscarPorCodigo()
{
    QFETCH(QString, codigo);
    QFETCH(QString, esperado);

    const QJsonValue r = _rpc.llamar(plantillas, QStringLiteral("buscar_por_codigo"), {codigo});
    QVERIFY2(_rpc.ultimoError.isEmpty(), qPrintable(_rpc.ultimoError));
    // The reply is always an object. No match is an empty object rather than false or an error.
    QVERIFY(r.isObject());
    const QJsonObject a = r.toObject();
    if (esperado.isEmpty()) {
        QVERIFY(a.isEmpty());
        return;
    }
    QCOMPARE(a.value(QStringLiteral("display_name")).toString(), esperado);
    // El mismo registro que da la búsqueda (el id de la variante), con el costo.
    const QJsonObject buscado =
        ::buscarArticulos(_rpc, a.value(QStringLiteral("default_code")).toString(), std::nullopt)
            .at(0)
            .toObject();
    QCOMPARE(a.value(QStringLiteral("id")), buscado.value(QStringLiteral("id")));
    for (const QJsonValue& c : camposArticulo)
        QCOMPARE(a.value(c.toString()), buscado.value(c.toString()));
    // Unlike the search, the code lookup also returns the cost, and the seeded costs are all above
    // 0.
    QVERIFY(a.value(QStringLiteral("standard_price")).toDouble() > 0);
}

void PruebaServidorCatalogo::plantillaYVariante()
{
    // Crear una plantilla crea su única variante, que apunta a ella y le delega los datos.
    const qint64 plantilla = _crearProducto(
        {{QStringLiteral("name"), QStringLiteral("Fósforos")}, {QStringLiteral("list_price"), 10}});
    const QJsonArray ids =
        _rpc.llamar(
                variantes, QStringLiteral("search_read"),
                {QJsonArray{QJsonArray{QStringLiteral("product_tmpl_id"), QStringLiteral("="), plantilla}},
                 QJsonArray{QStringLiteral("id"), QStringLiteral("lst_price")}},
                {{QStringLiteral("limit"), 1}})
            .toArray();
    QCOMPARE(ids.size(), 1);
    const qint64 variante = ids.at(0).toObject().value(QStringLiteral("id")).toInteger();
    QCOMPARE(_plantillaDe(variante), plantilla);
    QCOMPARE(ids.at(0).toObject().value(QStringLiteral("lst_price")).toDouble(), 10.0);

    // Lo que se escribe en la plantilla se lee en la variante, y al revés.
    _rpc.llamar(
        plantillas, QStringLiteral("write"),
        {QJsonArray{plantilla}, QJsonObject{{QStringLiteral("default_code"), QStringLiteral("FOS")}}});
    // The price is written on the variant and read back from the template, so the write goes both
    // ways.
    _rpc.llamar(variantes, QStringLiteral("write"),
                {QJsonArray{variante}, QJsonObject{{QStringLiteral("lst_price"), 12}}});
    const QJsonObject p = _rpc.llamar(plantillas, QStringLiteral("read"),
                                      {QJsonArray{plantilla}, QJsonArray{QStringLiteral("list_price"),
                                                                         QStringLiteral("display_name"),
                                                                         QStringLiteral("qty_available")}})
                              .toArray()
                              .at(0)
                              .toObject();
    QCOMPARE(p.value(QStringLiteral("list_price")).toDouble(), 12.0);
    QCOMPARE(p.value(QStringLiteral("display_name")).toString(), QStringLiteral("[FOS] Fósforos"));
    // Existencia 0, no vacía: entra en "se está acabando".
    QCOMPARE(p.value(QStringLiteral("qty_available")), QJsonValue(0.0));
    // The program's low-stock query. It requires type "product", so a new template must default to
    // that type for its variant, with stock 0, to appear.
    const QJsonArray bajos =
        _rpc.llamar(variantes, QStringLiteral("search_read"),
                    {QJsonArray{
                         QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
                         QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")},
                         QJsonArray{QStringLiteral("qty_available"), QStringLiteral("<="), 5}},
                     QJsonArray{QStringLiteral("id")}},
                    {{QStringLiteral("limit"), 300},
                     {QStringLiteral("order"), QStringLiteral("qty_available asc, name asc")}})
            .toArray();
    QVERIFY(!bajos.isEmpty());
    bool esta = false;
    for (const QJsonValue& b : bajos)
        esta = esta || b.toObject().value(QStringLiteral("id")).toInteger() == variante;
    QVERIFY(esta);

    // Una segunda variante para la misma plantilla, o una variante sin plantilla, se rechazan.
    _rpc.llamar(variantes, QStringLiteral("create"),
                {QJsonObject{{QStringLiteral("product_tmpl_id"), plantilla}}});
    QVERIFY(!_rpc.ultimoError.isEmpty());
    _rpc.llamar(variantes, QStringLiteral("create"),
                {QJsonObject{{QStringLiteral("name"), QStringLiteral("Suelto")}}});
    QVERIFY(!_rpc.ultimoError.isEmpty());
    // Un código de barras repetido al escribir dice quién lo tiene.
    _rpc.llamar(plantillas, QStringLiteral("write"),
                {QJsonArray{plantilla}, QJsonObject{{QStringLiteral("barcode"),
                                                     _codigos.value(QStringLiteral("Refresco Rojo 2 L"))}}});
    QVERIFY2(_rpc.ultimoError.contains(QStringLiteral("Refresco Rojo 2 L")), qPrintable(_rpc.ultimoError));
}

void PruebaServidorCatalogo::giro()
{
    // giro_app returns an object whose "giro" key holds the business type.
    const auto giro = [&] {
        return _rpc.llamar(plantillas, QStringLiteral("giro_app"))
            .toObject()
            .value(QStringLiteral("giro"))
            .toString();
    };
    // With no parameter set the business type is "minimarket". The test sets it back to false at
    // the end so later slots see the default again.
    QCOMPARE(giro(), QStringLiteral("minimarket"));
    _rpc.llamar(QStringLiteral("ir.config_parameter"), QStringLiteral("set_param"),
                {QStringLiteral("tarin.giro"), QStringLiteral("farmacia")});
    QCOMPARE(giro(), QStringLiteral("farmacia"));
    _rpc.llamar(QStringLiteral("ir.config_parameter"), QStringLiteral("set_param"),
                {QStringLiteral("tarin.giro"), false});
    QCOMPARE(giro(), QStringLiteral("minimarket"));
}

void PruebaServidorCatalogo::lookupDocument_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("texto"); // el nombre si ok; si no, el mensaje

    const QString colmado = QStringLiteral("COLMADO LA ESQUINA SRL");
    // Any string other than 9 or 11 digits, once hyphens and spaces are removed, is rejected with
    // this same message.
    const QString sinForma = QStringLiteral("El RNC tiene 9 dígitos y la cédula 11.");
    QTest::newRow("RNC con guiones") << QStringLiteral("1-31-24567-8") << true << colmado;
    QTest::newRow("RNC corrido") << QStringLiteral("131245678") << true << colmado;
    QTest::newRow("cédula con guiones")
        << QStringLiteral("001-1234567-8") << true << QStringLiteral("MARIA ALTAGRACIA PEÑA ROSARIO");
    QTest::newRow("cédula con espacios")
        << QStringLiteral(" 001 1234567 8 ") << true << QStringLiteral("MARIA ALTAGRACIA PEÑA ROSARIO");
    QTest::newRow("no está") << QStringLiteral("131999999") << false
                             << QStringLiteral("No aparece en el registro DGII.");
    QTest::newRow("muy corto") << QStringLiteral("12345") << false << sinForma;
    QTest::newRow("diez cifras") << QStringLiteral("0011234567") << false << sinForma;
    QTest::newRow("letras") << QStringLiteral("RNC131245678") << false << sinForma;
}

void PruebaServidorCatalogo::lookupDocument()
{
    QFETCH(QString, documento);
    QFETCH(bool, ok);
    QFETCH(QString, texto);

    // Entradas del registro, una vez (sólo un administrador escribe en él).
    if (_rpc.llamar(registroRnc, QStringLiteral("search_count"), lista(QJsonArray{})).toInt() == 0) {
        for (const auto& [rnc, nombre] : {std::pair{"131245678", "COLMADO LA ESQUINA SRL"},
                                          std::pair{"00112345678", "MARIA ALTAGRACIA PEÑA ROSARIO"}})
            _rpc.llamar(registroRnc, QStringLiteral("create"),
                        {QJsonObject{{QStringLiteral("rnc"), QString::fromLatin1(rnc)},
                                     {QStringLiteral("name"), QString::fromUtf8(nombre)},
                                     {QStringLiteral("status"), QStringLiteral("ACTIVO")}}});
        QCOMPARE(_rpc.llamar(registroRnc, QStringLiteral("search_count"), lista(QJsonArray{})).toInt(), 2);
    }

    const QJsonObject r = _rpc.llamar(registroRnc, QStringLiteral("lookup_document"), {documento}).toObject();
    QCOMPARE(r.value(QStringLiteral("ok")).toBool(), ok);
    if (ok) {
        const QJsonObject registro = r.value(QStringLiteral("record")).toObject();
        QCOMPARE(registro.value(QStringLiteral("name")).toString(), texto);
        QCOMPARE(registro.value(QStringLiteral("status")).toString(), QStringLiteral("ACTIVO"));
    } else {
        QCOMPARE(r.value(QStringLiteral("message")).toString(), texto);
        // A rejection carries a message and no record key.
        QVERIFY(!r.contains(QStringLiteral("record")));
    }
}

void PruebaServidorCatalogo::clienteDesdeDocumento()
{
    const auto partner = [&](const QString& documento) {
        return _rpc.llamar(registroRnc, QStringLiteral("create_or_update_partner_from_document"), {documento})
            .toObject();
    };
    const auto leer = [&](qint64 id) {
        return _rpc
            .llamar(
                contactos, QStringLiteral("read"),
                {QJsonArray{id}, QJsonArray{QStringLiteral("name"), QStringLiteral("vat"),
                                            QStringLiteral("customer_rank"), QStringLiteral("company_type")}})
            .toArray()
            .at(0)
            .toObject();
    };

    // Crea el cliente con el nombre del registro, y la segunda vez da el mismo.
    const QJsonObject creado = partner(QStringLiteral("001-1234567-8"));
    // The reply gives partner_id and a "nuevo" flag telling whether the contact was created.
    QVERIFY(creado.value(QStringLiteral("partner_id")).isDouble());
    QCOMPARE(creado.value(QStringLiteral("nuevo")), QJsonValue(true));
    const qint64 maria = creado.value(QStringLiteral("partner_id")).toInteger();
    QJsonObject m = leer(maria);
    QCOMPARE(m.value(QStringLiteral("name")).toString(), QStringLiteral("MARIA ALTAGRACIA PEÑA ROSARIO"));
    QCOMPARE(m.value(QStringLiteral("vat")).toString(), QStringLiteral("00112345678"));
    QCOMPARE(m.value(QStringLiteral("customer_rank")).toInt(), 1);
    QCOMPARE(m.value(QStringLiteral("company_type")).toString(), QStringLiteral("person"));
    // The same ID card without hyphens finds the same contact, because VAT is stored as bare
    // digits, "00112345678".
    const QJsonObject otraVez = partner(QStringLiteral("00112345678"));
    QCOMPARE(otraVez.value(QStringLiteral("partner_id")).toInteger(), maria);
    QCOMPARE(otraVez.value(QStringLiteral("nuevo")), QJsonValue(false));

    // Un contacto que ya existía con el RNC escrito con guiones se actualiza con el nombre del registro.
    const qint64 colmado =
        _rpc.llamar(contactos, QStringLiteral("create"),
                    {QJsonObject{{QStringLiteral("name"), QStringLiteral("colmado de la esquina")},
                                 {QStringLiteral("vat"), QStringLiteral("1-31-24567-8")},
                                 {QStringLiteral("phone"), QStringLiteral("809-555-0142")}}})
            .toInteger();
    QCOMPARE(buscarClientes(_rpc, QStringLiteral("0142")).size(), 1);
    QVERIFY(!valores(buscarClientes(_rpc, {}), QStringLiteral("name"))
                 .contains(QStringLiteral("colmado de la esquina")));
    // The bare RNC matches the hyphenated stored VAT. The contact is updated with the registry
    // name and gets customer_rank 1, with no new contact created.
    const QJsonObject actualizado = partner(QStringLiteral("131245678"));
    QCOMPARE(actualizado.value(QStringLiteral("partner_id")).toInteger(), colmado);
    QCOMPARE(actualizado.value(QStringLiteral("nuevo")), QJsonValue(false));
    m = leer(colmado);
    QCOMPARE(m.value(QStringLiteral("name")).toString(), QStringLiteral("COLMADO LA ESQUINA SRL"));
    QCOMPARE(m.value(QStringLiteral("customer_rank")).toInt(), 1);

    // Sin entrada en el registro también sale un cliente, con nombre provisional; RNC: empresa.
    const QJsonObject nuevo = partner(QStringLiteral("130000001"));
    m = leer(nuevo.value(QStringLiteral("partner_id")).toInteger());
    QCOMPARE(m.value(QStringLiteral("name")).toString(), QStringLiteral("Cliente 1-30-00000-1"));
    QCOMPARE(m.value(QStringLiteral("company_type")).toString(), QStringLiteral("company"));

    // La búsqueda del programa sin texto lista a los que ya compraron, con los nuevos.
    const QStringList clientes = valores(buscarClientes(_rpc, {}), QStringLiteral("name"));
    QVERIFY(clientes.contains(QStringLiteral("MARIA ALTAGRACIA PEÑA ROSARIO")));
    QVERIFY(clientes.contains(QStringLiteral("COLMADO LA ESQUINA SRL")));

    // Un documento sin forma es un rechazo con su texto, sin partner_id.
    const qint64 antes =
        _rpc.llamar(contactos, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger();
    const QJsonObject malo = partner(QStringLiteral("12-34"));
    QVERIFY(!malo.contains(QStringLiteral("partner_id")));
    QVERIFY(!malo.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(_rpc.llamar(contactos, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger(), antes);
}

void PruebaServidorCatalogo::importarListaRnc()
{
    // Expected outcome per line: new for 101000013, 00100000002, 40200000003 and 130000029; update
    // for 131245678, which lookupDocument seeded, and for the repeated 101000013. Skipped: the
    // line with no columns, the bad RNC, the blank name and the oversized name. The blank line is
    // not counted.
    QByteArray lista;
    lista += "101000013|ASOCIACION DE PRUEBA INC|ASOPRUEBA|ACTIVIDADES DE ASOCIACIONES|||||01/02/1990|ACTIVO|"
             "NORMAL\r\n";
    // This line is written in Latin-1 while 40200000003 is written in UTF-8, so the importer has
    // to read both encodings in one file.
    lista += QString::fromUtf8("00100000002|JUAN PEÑA|     |   ||||||ACTIVO|NORMAL\n").toLatin1(); // Latin-1
    lista += "131245678|COLMADO LA ESQUINA SRL (NUEVO DUENO)|COLMADO|VENTA|||||15/06/2015|SUSPENDIDO|RST\n";
    lista += "esta linea no tiene columnas\n";
    lista += "12AB5|NOMBRE CON RNC MALO|||||||||ACTIVO|NORMAL\n";
    lista += "123456789|   |SIN RAZON SOCIAL|||||||ACTIVO|NORMAL\n";
    lista += "\n";
    lista += QString::fromUtf8("40200000003|MARÍA GÓMEZ|||ACTIVO\n").toUtf8(); // UTF-8, columnas cortas
    // A 9000-character name. That line is expected to be skipped, as the empty lookup for
    // 130000001 at the end shows.
    lista += "130000001|" + QByteArray(9000, 'X') + "|||ACTIVO\n";
    lista += "101000013|ASOCIACION DE PRUEBA INC (REPETIDA)|ASOPRUEBA||||||||ACTIVO|NORMAL\n";
    lista += "130000029|ULTIMA SIN SALTO DE LINEA|||||||||ACTIVO|NORMAL";
    const QString ruta = QDir(_s.carpetaDatos()).filePath(QStringLiteral("DGII_RNC.TXT"));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lista);
    f.close();

    // Con el servidor en marcha sobre la misma carpeta.
    const auto salida =
        administrar(_s.carpetaDatos(), {QStringLiteral("--importar-rnc"), ruta, QStringLiteral("catalogo")});
    QVERIFY(salida);
    QVERIFY2(salida->contains(QStringLiteral("4 nuevos, 2 actualizados, 4 líneas omitidas")),
             qPrintable(*salida));

    const auto registro = [&](const QString& documento) {
        return _rpc.llamar(registroRnc, QStringLiteral("lookup_document"), {documento})
            .toObject()
            .value(QStringLiteral("record"))
            .toObject();
    };
    QCOMPARE(registro(QStringLiteral("00100000002")).value(QStringLiteral("name")).toString(),
             QStringLiteral("JUAN PEÑA"));
    // A commercial name of only spaces is stored as empty and reads back as false.
    QCOMPARE(registro(QStringLiteral("00100000002")).value(QStringLiteral("commercial_name")),
             QJsonValue(false));
    QCOMPARE(registro(QStringLiteral("40200000003")).value(QStringLiteral("name")).toString(),
             QStringLiteral("MARÍA GÓMEZ"));
    QCOMPARE(registro(QStringLiteral("40200000003")).value(QStringLiteral("status")).toString(),
             QStringLiteral("ACTIVO"));
    const QJsonObject colmado = registro(QStringLiteral("131245678"));
    QCOMPARE(colmado.value(QStringLiteral("name")).toString(),
             QStringLiteral("COLMADO LA ESQUINA SRL (NUEVO DUENO)"));
    QCOMPARE(colmado.value(QStringLiteral("status")).toString(), QStringLiteral("SUSPENDIDO"));
    QCOMPARE(colmado.value(QStringLiteral("payment_regime")).toString(), QStringLiteral("RST"));
    // The list's day/month/year date is stored as year-month-day: 15/06/2015 becomes 2015-06-15.
    QCOMPARE(colmado.value(QStringLiteral("start_date")).toString(), QStringLiteral("2015-06-15"));
    // When an RNC appears twice in the file, the later line wins.
    QCOMPARE(registro(QStringLiteral("101000013")).value(QStringLiteral("name")).toString(),
             QStringLiteral("ASOCIACION DE PRUEBA INC (REPETIDA)"));
    QCOMPARE(registro(QStringLiteral("130000029")).value(QStringLiteral("name")).toString(),
             QStringLiteral("ULTIMA SIN SALTO DE LINEA"));
    QVERIFY(registro(QStringLiteral("130000001")).isEmpty());
}

void PruebaServidorCatalogo::importarRncRechazado_data()
{
    QTest::addColumn<QStringList>("argumentos");
    // initTestCase has already run when this data function is called, so the data folder path is
    // known.
    const QString ruta = QDir(_s.carpetaDatos()).filePath(QStringLiteral("DGII_RNC.TXT"));
    QTest::newRow("sin tienda") << QStringList{QStringLiteral("--importar-rnc"), ruta};
    QTest::newRow("tienda que no existe")
        << QStringList{QStringLiteral("--importar-rnc"), ruta, QStringLiteral("nadie")};
    QTest::newRow("archivo que no existe") << QStringList{
        QStringLiteral("--importar-rnc"), ruta + QStringLiteral(".no"), QStringLiteral("catalogo")};
    // A store name containing a path separator must be refused.
    QTest::newRow("nombre corto con barra")
        << QStringList{QStringLiteral("--importar-rnc"), ruta, QStringLiteral("../catalogo")};
}

void PruebaServidorCatalogo::importarRncRechazado()
{
    QFETCH(QStringList, argumentos);
    // Each case must end with a failure exit, which administrar reports as nullopt.
    QVERIFY(!administrar(_s.carpetaDatos(), argumentos));
}

void PruebaServidorCatalogo::asignarBarcode_data()
{
    QTest::addColumn<QString>("producto");
    QTest::addColumn<QString>("codigo");
    // The error column is a fragment the error text must contain. The last column is the product
    // that buscar_por_codigo finds for the code afterwards.
    QTest::addColumn<QString>("error");      // fragmento del rechazo; vacío: ok
    QTest::addColumn<QString>("duenoFinal"); // a quién lleva después buscar_por_codigo

    const QString selecto = QStringLiteral("Arroz Selecto 5 lb");
    const QString codigoSelecto = ean13(QStringLiteral("746000000001"));
    // Cloro asks for Arroz Selecto's code and is refused with a message naming Arroz Selecto,
    // which keeps the code.
    QTest::newRow("código de otro producto")
        << QStringLiteral("Cloro 1 galón") << codigoSelecto << selecto << selecto;
    QTest::newRow("código nuevo") << QStringLiteral("Habichuelas Rojas 1 lb")
                                  << ean13(QStringLiteral("746000000051")) << QString()
                                  << QStringLiteral("Habichuelas Rojas 1 lb");
    QTest::newRow("su propio código") << selecto << codigoSelecto << QString() << selecto;
    // An archived product's code can be taken, after which the code lookup finds Refresco Rojo.
    QTest::newRow("código de un producto archivado")
        << QStringLiteral("Refresco Rojo 2 L") << ean13(QStringLiteral("746000000005")) << QString()
        << QStringLiteral("Refresco Rojo 2 L");
    // The code of Fundas, which is not for sale, is refused with a message naming Fundas. The
    // lookup stays empty because products not for sale are not found.
    QTest::newRow("código de un producto que no se vende")
        << QStringLiteral("Velas") << ean13(QStringLiteral("746000000006")) << QStringLiteral("Fundas")
        << QString();
    QTest::newRow("vacío") << QStringLiteral("Velas") << QStringLiteral("  ") << QStringLiteral("vacío")
                           << QString();
}

void PruebaServidorCatalogo::asignarBarcode()
{
    QFETCH(QString, producto);
    QFETCH(QString, codigo);
    QFETCH(QString, error);
    QFETCH(QString, duenoFinal);

    // Como el programa: de la variante a su plantilla, y la plantilla recibe el código.
    const qint64 plantilla = _plantillaDe(_variante(producto));
    QVERIFY(plantilla > 0);
    const QJsonObject r =
        _rpc.llamar(plantillas, QStringLiteral("asignar_barcode"), {plantilla, codigo}).toObject();
    if (error.isEmpty()) {
        // Success is exactly {"ok": true} with no other keys.
        QCOMPARE(r, (QJsonObject{{QStringLiteral("ok"), true}}));
    } else {
        QVERIFY2(r.value(QStringLiteral("error")).toString().contains(error),
                 qPrintable(r.value(QStringLiteral("error")).toString()));
        QVERIFY(!r.value(QStringLiteral("ok")).toBool());
    }
    const QJsonObject dueno =
        _rpc.llamar(plantillas, QStringLiteral("buscar_por_codigo"), {codigo}).toObject();
    // With an empty expected owner endsWith always holds, and the line after it instead requires
    // an empty lookup result.
    QVERIFY(dueno.value(QStringLiteral("display_name")).toString().endsWith(duenoFinal));
    if (duenoFinal.isEmpty()) QVERIFY(dueno.isEmpty());
}

void PruebaServidorCatalogo::borrarCategoria()
{
    // Temporada > Navidad > Adornos, and Temporada > Verano: four categories in one branch.
    _crearCategoria(QStringLiteral("Temporada"), 9);
    _crearCategoria(QStringLiteral("Navidad"), 1, QStringLiteral("Temporada"));
    _crearCategoria(QStringLiteral("Adornos"), 1, QStringLiteral("Navidad"));
    _crearCategoria(QStringLiteral("Verano"), 2, QStringLiteral("Temporada"));
    // Guirnalda gets its categories as a plain id list, and Abanico with the replace command plus
    // Limpieza, which is outside the branch.
    const qint64 guirnalda = _crearProducto(
        {{QStringLiteral("name"), QStringLiteral("Guirnalda")},
         {QStringLiteral("pos_categ_ids"), QJsonArray{_categorias.value(QStringLiteral("Adornos"))}}});
    const qint64 abanico =
        _crearProducto({{QStringLiteral("name"), QStringLiteral("Abanico")},
                        {QStringLiteral("pos_categ_ids"),
                         QJsonArray{QJsonArray{6, 0,
                                               QJsonArray{_categorias.value(QStringLiteral("Verano")),
                                                          _categorias.value(QStringLiteral("Limpieza"))}}}}});
    const qint64 productosAntes =
        _rpc.llamar(plantillas, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger();
    const qint64 categoriasAntes =
        _rpc.llamar(categorias, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger();

    const QJsonObject r = _rpc.llamar(plantillas, QStringLiteral("borrar_categoria_app"),
                                      {_categorias.value(QStringLiteral("Temporada"))})
                              .toObject();
    QCOMPARE(r.value(QStringLiteral("ok")), QJsonValue(true));
    // The four deleted categories are Temporada, Navidad, Adornos and Verano.
    QCOMPARE(r.value(QStringLiteral("borradas")).toInt(), 4);

    // Se van la categoría y sus descendientes; ningún producto se borra, sólo pierden el enlace.
    QCOMPARE(_rpc.llamar(categorias, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger(),
             categoriasAntes - 4);
    QCOMPARE(_rpc.llamar(plantillas, QStringLiteral("search_count"), lista(QJsonArray{})).toInteger(),
             productosAntes);
    const QJsonArray leidos =
        _rpc.llamar(plantillas, QStringLiteral("read"),
                    {QJsonArray{guirnalda, abanico}, QJsonArray{QStringLiteral("pos_categ_ids")}})
            .toArray();
    // Guirnalda loses its only category and ends up with an empty list. Abanico keeps Limpieza.
    QCOMPARE(leidos.at(0).toObject().value(QStringLiteral("pos_categ_ids")), QJsonValue(QJsonArray{}));
    QCOMPARE(leidos.at(1).toObject().value(QStringLiteral("pos_categ_ids")),
             QJsonValue(QJsonArray{_categorias.value(QStringLiteral("Limpieza"))}));
    // Abanico is still found by its remaining category, and Guirnalda, with no category at all, is
    // still found by text.
    QVERIFY(valores(::buscarArticulos(_rpc, {}, _categorias.value(QStringLiteral("Limpieza"))),
                    QStringLiteral("display_name"))
                .contains(QStringLiteral("Abanico")));
    QVERIFY(valores(::buscarArticulos(_rpc, QStringLiteral("guirnalda"), std::nullopt),
                    QStringLiteral("display_name"))
                .contains(QStringLiteral("Guirnalda")));

    // Otra vez, o una que nunca existió: rechazo con texto.
    const QJsonObject otra = _rpc.llamar(plantillas, QStringLiteral("borrar_categoria_app"),
                                         {_categorias.value(QStringLiteral("Temporada"))})
                                 .toObject();
    QVERIFY(!otra.value(QStringLiteral("ok")).toBool());
    QVERIFY(!otra.value(QStringLiteral("error")).toString().isEmpty());
}

// Lleva la fecha de escritura del catálogo a un día viejo: así "write_date > marca" sólo halla lo que
// cambie después, sin esperar a que pase un segundo del reloj.
void PruebaServidorCatalogo::_envejecer()
{
    const QString conexion = QStringLiteral("envejecer");
    {
        // A separate named connection is opened on the store's file while the server runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(QDir(_s.carpetaDatos()).filePath(QStringLiteral("tiendas/tienda_catalogo.sqlite")));
        // The busy timeout lets the update wait up to 5 s if the running server holds a lock on
        // the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // All templates, variants and categories are aged, including those from earlier slots, so
        // only records changed by the action stand out.
        for (const char* tabla : {"product_template", "product_product", "pos_category"})
            QVERIFY2(q.exec(QStringLiteral("UPDATE %1 SET write_date = '2020-01-01 00:00:00'")
                                .arg(QLatin1String(tabla))),
                     qPrintable(q.lastError().text()));
    }
    // removeDatabase runs after the block has destroyed the query and the database handle. Qt
    // expects no live handle when a connection is removed.
    QSqlDatabase::removeDatabase(conexion);
}

// Lo que lee el refresco del programa: todo lo escrito después de la marca, archivados incluidos.
QSet<qint64> PruebaServidorCatalogo::_cambiadosDesde(const QString& modelo, const QString& marca)
{
    QSet<qint64> r;
    const QJsonArray leidos =
        _rpc.llamar(modelo, QStringLiteral("search_read"),
                    {lista(lista(QStringLiteral("write_date"), QStringLiteral(">"), marca)),
                     lista(QStringLiteral("id"), QStringLiteral("write_date"))},
                    {{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}})
            .toArray();
    for (const QJsonValue& v : leidos)
        r.insert(v.toObject().value(QStringLiteral("id")).toInteger());
    return r;
}

void PruebaServidorCatalogo::refrescoVeLosCambios_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("seArchiva");
    // Deleting through the program's call and through unlink both archive the branch. Changing the
    // product's category or price archives nothing.
    QTest::newRow("borrar_categoria_app") << QStringLiteral("borrar_categoria_app") << true;
    QTest::newRow("unlink de un cliente de Odoo") << QStringLiteral("unlink") << true;
    QTest::newRow("cambiar la categoría del producto") << QStringLiteral("categoria") << false;
    QTest::newRow("precio en la plantilla") << QStringLiteral("precio") << false;
}

void PruebaServidorCatalogo::refrescoVeLosCambios()
{
    QFETCH(QString, accion);
    QFETCH(bool, seArchiva);
    // The data tag is added as a suffix so each row's categories and products have new names on
    // the shared server.
    const QString sufijo = QStringLiteral(" ") + QString::fromUtf8(QTest::currentDataTag());
    const qint64 rama = _crearCategoria(QStringLiteral("Rama") + sufijo, 5);
    const qint64 hoja = _crearCategoria(QStringLiteral("Hoja") + sufijo, 1, QStringLiteral("Rama") + sufijo);
    const qint64 otra = _crearCategoria(QStringLiteral("Otra") + sufijo, 6);
    const qint64 plantilla =
        _crearProducto({{QStringLiteral("name"), QStringLiteral("Producto") + sufijo},
                        {QStringLiteral("list_price"), 100},
                        {QStringLiteral("pos_categ_ids"), lista(hoja, otra)}});
    const qint64 quieto = _crearProducto({{QStringLiteral("name"), QStringLiteral("Quieto") + sufijo},
                                          {QStringLiteral("pos_categ_ids"), lista(otra)}});
    const qint64 variante = _variante(QStringLiteral("Producto") + sufijo);
    QVERIFY(plantilla > 0 && quieto > 0 && variante > 0);
    _envejecer();
    const QString marca = QStringLiteral("2020-01-01 00:00:00");
    // Right after aging, nothing in the variant model is newer than the mark.
    QVERIFY(_cambiadosDesde(variantes, marca).isEmpty());

    QJsonArray categoriasEsperadas{hoja, otra};
    double precio = 100;
    if (accion == QLatin1String("borrar_categoria_app")) {
        QCOMPARE(_rpc.llamar(plantillas, accion, {rama}).toObject().value(QStringLiteral("ok")), QJsonValue(true));
        categoriasEsperadas = {otra};
    } else if (accion == QLatin1String("unlink")) {
        // unlink on the branch returns true, yet the checks below expect Rama and Hoja kept as
        // archived records.
        QCOMPARE(_rpc.llamar(categorias, accion, {lista(rama)}), QJsonValue(true));
        categoriasEsperadas = {otra};
    } else if (accion == QLatin1String("categoria")) {
        // Unlink command 3 drops Hoja from the template, which leaves only Otra.
        QCOMPARE(_rpc.llamar(plantillas, QStringLiteral("write"),
                             {lista(plantilla), QJsonObject{{QStringLiteral("pos_categ_ids"),
                                                             lista(lista(3, hoja, 0))}}}),
                 QJsonValue(true));
        categoriasEsperadas = {otra};
    } else {
        precio = 125;
        QCOMPARE(_rpc.llamar(plantillas, QStringLiteral("write"),
                             {lista(plantilla), QJsonObject{{QStringLiteral("list_price"), precio}}}),
                 QJsonValue(true));
    }

    // El refresco halla la plantilla y su variante con lo nuevo, y nada más del catálogo.
    QCOMPARE(_cambiadosDesde(plantillas, marca), QSet<qint64>{plantilla});
    QCOMPARE(_cambiadosDesde(variantes, marca), QSet<qint64>{variante});
    const QJsonObject leida =
        _rpc.llamar(variantes, QStringLiteral("read"),
                    {lista(variante), lista(QStringLiteral("pos_categ_ids"), QStringLiteral("lst_price"))})
            .toArray()
            .at(0)
            .toObject();
    QCOMPARE(leida.value(QStringLiteral("pos_categ_ids")), QJsonValue(categoriasEsperadas));
    QCOMPARE(leida.value(QStringLiteral("lst_price")).toDouble(), precio);

    // La rama archivada llega al refresco como archivada y ya no sale en una lectura normal.
    const QSet<qint64> archivadas = seArchiva ? QSet<qint64>{rama, hoja} : QSet<qint64>{};
    QCOMPARE(_cambiadosDesde(categorias, marca), archivadas);
    for (const QJsonValue& v :
         _rpc.llamar(categorias, QStringLiteral("read"), {lista(rama, hoja), lista(QStringLiteral("active"))})
             .toArray())
        QCOMPARE(v.toObject().value(QStringLiteral("active")), QJsonValue(!seArchiva));
    // A normal search hides archived records: 1 of 3 visible after deletion, all 3 otherwise.
    const QJsonArray visibles =
        _rpc.llamar(categorias, QStringLiteral("search"),
                    lista(lista(lista(QStringLiteral("id"), QStringLiteral("in"), lista(rama, hoja, otra)))))
            .toArray();
    QCOMPARE(visibles.size(), seArchiva ? 1 : 3);
}

QString PruebaServidorCatalogo::_demo(const QString& datos, const QString& giro)
{
    // The demo command is given the data folder, the admin password and the business type. A
    // failure makes this return an empty string.
    const auto salida = administrar(datos, {QStringLiteral("--crear-demo"), QStringLiteral("--clave-admin"),
                                            claveAdmin, QStringLiteral("--giro"), giro});
    return salida ? *salida : QString();
}

void PruebaServidorCatalogo::demoDeCadaGiro_data()
{
    QTest::addColumn<QString>("giro");
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<int>("minimo");   // productos vendibles
    QTest::addColumn<bool>("porPeso"); // tiene productos que se pesan

    // Per business type: the expected company name, a minimum count of products for sale, and
    // whether any are sold by weight.
    QTest::newRow("minimarket") << QStringLiteral("minimarket") << QStringLiteral("Colmado La Esquina") << 250
                                << true;
    QTest::newRow("farmacia") << QStringLiteral("farmacia") << QStringLiteral("Farmacia San Judas") << 100
                              << false;
    QTest::newRow("ferretería") << QStringLiteral("ferreteria") << QStringLiteral("Ferretería El Constructor")
                                << 100 << true;
}

void PruebaServidorCatalogo::demoDeCadaGiro()
{
    QFETCH(QString, giro);
    QFETCH(QString, empresa);
    QFETCH(int, minimo);
    QFETCH(bool, porPeso);

    // Each row has its own server and data folder, so the demo store starts from empty.
    ServidorTienda s;
    // The demo is created before the server starts. The database to log into is then
    // "tienda_demo-tienda".
    QVERIFY(!_demo(s.carpetaDatos(), giro).isEmpty());
    QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
    Rpc rpc;
    QVERIFY(rpc.entrar(s.base(), QStringLiteral("tienda_demo-tienda"), claveAdmin));

    QCOMPARE(rpc.llamar(plantillas, QStringLiteral("giro_app"))
                 .toObject()
                 .value(QStringLiteral("giro"))
                 .toString(),
             giro);
    // The company record with id 1 carries the name chosen for the business type.
    QCOMPARE(rpc.llamar(QStringLiteral("res.company"), QStringLiteral("read"),
                        {QJsonArray{1}, QJsonArray{QStringLiteral("name")}})
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             empresa);

    // The program's search with no text and no category and no limit, which returns every product
    // for sale.
    const QJsonArray todos =
        rpc.llamar(
               variantes, QStringLiteral("search_read"),
               {dominioArticulos({}, std::nullopt),
                QJsonArray{QStringLiteral("id"), QStringLiteral("barcode"), QStringLiteral("default_code"),
                           QStringLiteral("uom_id"), QStringLiteral("lst_price"),
                           QStringLiteral("standard_price"), QStringLiteral("pos_categ_ids")}})
            .toArray();
    QVERIFY2(todos.size() >= minimo, qPrintable(QString::number(todos.size())));

    // Códigos de barras EAN-13 válidos y sin repetir; precios con sentido; todos con categoría.
    QSet<QString> codigos;
    QList<QJsonObject> pesados;
    for (const QJsonValue& v : todos) {
        const QJsonObject a = v.toObject();
        const QJsonValue codigo = a.value(QStringLiteral("barcode"));
        if (codigo.isString()) {
            QVERIFY2(eanValido(codigo.toString()), qPrintable(codigo.toString()));
            QVERIFY(!codigos.contains(codigo.toString()));
            codigos.insert(codigo.toString());
        }
        QVERIFY(a.value(QStringLiteral("lst_price")).toDouble() > 0);
        QVERIFY(a.value(QStringLiteral("standard_price")).toDouble() <
                a.value(QStringLiteral("lst_price")).toDouble());
        QCOMPARE(a.value(QStringLiteral("pos_categ_ids")).toArray().size(), 1);
        if (a.value(QStringLiteral("uom_id")).toArray().at(1).toString() == QLatin1String("kg")) pesados << a;
    }
    // Barcodes are optional, but more than half of the products must have one.
    QVERIFY(codigos.size() > todos.size() / 2);
    QCOMPARE(!pesados.isEmpty(), porPeso);

    // Una etiqueta de balanza con el código del producto pesado lleva a él.
    for (const QJsonObject& p : std::as_const(pesados)) {
        // The weighed product's reference, as a 6-digit scale code inside a 1250-gram label, must
        // lead back to the same variant.
        const QString etiqueta = etiquetaDePeso(p.value(QStringLiteral("default_code")).toString(), 1250);
        const QJsonObject hallado =
            rpc.llamar(plantillas, QStringLiteral("buscar_por_codigo"), {etiqueta.mid(1, 6)}).toObject();
        QCOMPARE(hallado.value(QStringLiteral("id")), p.value(QStringLiteral("id")));
    }

    // Árbol de categorías de tres niveles o más, y la raíz trae los productos de sus hojas.
    const QJsonArray cats = rpc.llamar(categorias, QStringLiteral("search_read"),
                                       {QJsonArray{}, QJsonArray{QStringLiteral("id"), QStringLiteral("name"),
                                                                 QStringLiteral("parent_id")}},
                                       {{QStringLiteral("order"), QStringLiteral("sequence, name")}})
                                .toArray();
    // Maps each category id to its parent's id. A root's parent_id is false, so at(0) gives 0 and
    // the climb stops there.
    QHash<qint64, qint64> padre;
    for (const QJsonValue& c : cats)
        padre.insert(c.toObject().value(QStringLiteral("id")).toInteger(),
                     c.toObject().value(QStringLiteral("parent_id")).toArray().at(0).toInteger());
    int profundidad = 0;
    qint64 hondo = 0;
    // Depth counts the category and its ancestors, so a root is 1. The deepest category is kept in
    // hondo.
    for (auto it = padre.constBegin(); it != padre.constEnd(); ++it) {
        int n = 1;
        for (qint64 p = it.value(); p; p = padre.value(p))
            ++n;
        if (n > profundidad) {
            profundidad = n;
            hondo = it.key();
        }
    }
    QVERIFY(profundidad >= 3);
    // The climb from the deepest category up to its root, so the leaf's products must be a strict
    // subset of what the root search returns.
    qint64 raiz = hondo;
    while (padre.value(raiz))
        raiz = padre.value(raiz);
    const QJsonArray deLaRaiz = ::buscarArticulos(rpc, {}, raiz, 300);
    const QJsonArray deLaHoja = ::buscarArticulos(rpc, {}, hondo, 300);
    QVERIFY(!deLaHoja.isEmpty());
    QVERIFY(deLaRaiz.size() > deLaHoja.size());
    QVERIFY(valores(deLaRaiz, QStringLiteral("display_name"))
                .contains(deLaHoja.at(0).toObject().value(QStringLiteral("display_name")).toString()));

    // Fotos que decodifican, chica y grande; la variante no comparte id con su plantilla.
    const QJsonObject primero = deLaHoja.at(0).toObject();
    const QImage chica = decodificar(primero.value(QStringLiteral("image_128")));
    QVERIFY(!chica.isNull());
    QVERIFY(chica.width() <= 128 && chica.height() <= 128);
    const qint64 id = primero.value(QStringLiteral("id")).toInteger();
    QVERIFY(!decodificar(rpc.llamar(variantes, QStringLiteral("read"),
                                    {QJsonArray{id}, QJsonArray{QStringLiteral("image_1024")}})
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QStringLiteral("image_1024")))
                 .isNull());
    const qint64 plantilla = rpc.llamar(variantes, QStringLiteral("read"),
                                        {QJsonArray{id}, QJsonArray{QStringLiteral("product_tmpl_id")}})
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("product_tmpl_id"))
                                 .toArray()
                                 .at(0)
                                 .toInteger();
    // The variant's template id is positive and different from the variant's own id.
    QVERIFY(plantilla > 0 && plantilla != id);

    // Algo se está acabando; hay clientes con compras y entradas del registro DGII.
    const QJsonArray bajos =
        rpc.llamar(
               variantes, QStringLiteral("search_read"),
               {QJsonArray{QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
                           QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")},
                           QJsonArray{QStringLiteral("qty_available"), QStringLiteral("<="), 5}},
                QJsonArray{QStringLiteral("qty_available")}},
               {{QStringLiteral("limit"), 300},
                {QStringLiteral("order"), QStringLiteral("qty_available asc, name asc")}})
            .toArray();
    QVERIFY(!bajos.isEmpty());
    // Ordered by stock ascending, the first row's stock is at most the last one's.
    QVERIFY(bajos.first().toObject().value(QStringLiteral("qty_available")).toDouble() <=
            bajos.last().toObject().value(QStringLiteral("qty_available")).toDouble());
    QVERIFY(buscarClientes(rpc, {}).size() >= 8);
    // The demo registry has entries, and creating a customer from one of them gives the registry's
    // name.
    QVERIFY(rpc.llamar(registroRnc, QStringLiteral("lookup_document"), {QStringLiteral("130456789")})
                .toObject()
                .value(QStringLiteral("ok"))
                .toBool());
    QCOMPARE(rpc.llamar(registroRnc, QStringLiteral("create_or_update_partner_from_document"),
                        {QStringLiteral("130456789")})
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             QStringLiteral("FERRETERIA HERMANOS BAEZ SRL"));
}

void PruebaServidorCatalogo::demoSiempreIgual()
{
    // La misma semilla da el mismo catálogo: dos demostraciones en carpetas distintas son iguales.
    QByteArray huellas[2];
    for (QByteArray& huella : huellas) {
        ServidorTienda s;
        QVERIFY(!_demo(s.carpetaDatos(), QStringLiteral("minimarket")).isEmpty());
        QVERIFY2(s.iniciar(), qPrintable(s.ultimoError()));
        Rpc rpc;
        QVERIFY(rpc.entrar(s.base(), QStringLiteral("tienda_demo-tienda"), claveAdmin));
        const QJsonArray todo =
            rpc.llamar(
                   variantes, QStringLiteral("search_read"),
                   {QJsonArray{}, QJsonArray{QStringLiteral("display_name"), QStringLiteral("barcode"),
                                             QStringLiteral("lst_price"), QStringLiteral("standard_price"),
                                             QStringLiteral("qty_available"), QStringLiteral("pos_categ_ids"),
                                             QStringLiteral("image_128")}},
                   {{QStringLiteral("order"), QStringLiteral("id")}})
                .toArray();
        QVERIFY(todo.size() > 200);
        // The empty domain includes products not for sale, and ordering by id pins the row order
        // so the serialised output can be compared directly.
        huella = QJsonDocument(todo).toJson(QJsonDocument::Compact);
    }
    QVERIFY(huellas[0] == huellas[1]);
}

QTEST_GUILESS_MAIN(PruebaServidorCatalogo)
#include "prueba_servidor_catalogo.moc"
