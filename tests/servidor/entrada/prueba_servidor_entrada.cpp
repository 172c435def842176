// La entrada de mercancía en tarin-tienda por HTTP, con las llamadas del programa: el ticket y la lectura en
// vivo por trozos, la conciliación del ITBIS, el emparejamiento (por nombre, por código y lo aprendido del
// suplidor), aplicar en los tres modos con lo que queda en existencias, productos, soporte, libro y caja, la
// factura repetida, los rechazos que no dejan nada, y el paso final.

#include "facturas_dibujadas.h"
#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace RpcTienda;

namespace {

// Drives the store server's goods-receipt features end to end against a live test store. A
// raw-socket HTTP client posts invoice images to the streaming reader, and RPC calls through one
// shared Conexion cover ITBIS reconciliation, line matching, applying receipts and the final
// corrections. initTestCase must run first: it creates and starts the store, logs in, seeds the
// catalog (keeping the rice template id in _arroz) and opens the cash register, and later tests
// rely on that state. All rows share one database, so tests give products mode-specific names and
// compare differences (cash before and after, record counts) rather than absolute totals. _libro
// folds the journal entries tied to one receipt into per-account balances.
const QString kBase = QStringLiteral("tienda_entrada");
const QString kClave = QStringLiteral("clave-entrada");
const QString kPlantilla = QStringLiteral("product.template");
const QString kEntrada = QStringLiteral("tarin.entrada.mercancia");
// A minimal PDF-shaped payload sent as the support document; aplicar checks that it comes back
// byte for byte, and the rejection rows send it so the support is not what makes those calls fail.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");

// Una respuesta HTTP leída a mano: así se ve cada trozo de un cuerpo por partes tal como salió.
struct RespuestaCruda
{
    // Stays 0 when the connection, the write or a read times out, because peticionCruda then
    // returns a default-built object. A test comparing it to an expected status fails instead of
    // hanging.
    int estado = 0;
    QByteArray cabeceras;
    QList<QByteArray> trozos; // el cuerpo, trozo por trozo (uno solo si no va por partes)

    // Parses the body as newline-delimited JSON. Chunks are joined before splitting, so an event
    // cut across chunks still parses as one line. Blank lines are skipped, and a line that is not
    // a JSON object yields an empty object.
    QList<QJsonObject> eventos() const
    {
        QList<QJsonObject> r;
        for (const QByteArray& linea : trozos.join().split('\n'))
            if (!linea.trimmed().isEmpty()) r << QJsonDocument::fromJson(linea).object();
        return r;
    }
};

// Manda la petición y lee la respuesta entera, hasta el último trozo o el largo anunciado.
RespuestaCruda peticionCruda(const QString& base, const QByteArray& cabecerasExtra, const QByteArray& cuerpo,
                             qint64 largo = -1)
{
    // Speaks HTTP/1.1 by hand over a blocking socket so that chunk boundaries stay visible, which
    // the network manager would hide. It returns a default object (estado 0) if it cannot connect
    // or if no more data arrives within the read timeout.
    const QUrl url(base);
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    if (!s.waitForConnected(10000)) return {};
    // The request always goes to the reader path on the base host. largo lets a caller announce a
    // Content-Length different from the body actually sent, so the server can be tested on the
    // header alone.
    s.write("POST /tarin/lectura-factura HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
            "\r\nContent-Type: application/json\r\n" + cabecerasExtra +
            "Content-Length: " + QByteArray::number(largo < 0 ? cuerpo.size() : largo) + "\r\n\r\n" + cuerpo);
    QByteArray datos;
    RespuestaCruda r;
    // Re-parses the whole buffer from the start on each pass and returns true only once the
    // headers and the complete body are present. trozos is cleared first so that repeated passes
    // do not duplicate chunks.
    const auto completa = [&] {
        const qsizetype fin = datos.indexOf("\r\n\r\n");
        if (fin < 0) return false;
        r.cabeceras = datos.left(fin);
        // In a status line such as "HTTP/1.1 200 OK", "HTTP/1.1 " is 9 characters, so bytes 9 to
        // 11 are "200".
        r.estado = datos.mid(9, 3).toInt();
        QByteArray resto = datos.mid(fin + 4);
        r.trozos.clear();
        if (!r.cabeceras.toLower().contains("transfer-encoding: chunked")) {
            const qsizetype i = r.cabeceras.toLower().indexOf("content-length:");
            // The 15 skipped characters are "content-length:". The index comes from a lowercased
            // copy but is applied to the original, which has the same length. With no such header
            // the body length is 0, so the response is complete as soon as the headers end.
            const qint64 n = i < 0 ? 0 : r.cabeceras.mid(i + 15).split('\r').first().trimmed().toLongLong();
            if (resto.size() < n) return false;
            r.trozos << resto.left(n);
            return true;
        }
        while (true) {
            const qsizetype salto = resto.indexOf("\r\n");
            if (salto < 0) return false;
            bool ok = false;
            // Chunk sizes are hexadecimal: a size line of "1a" means 26 bytes. The chunk counts
            // only when the size line, its CRLF, the data and the trailing CRLF are all in: with
            // salto 2 that needs 2 + 2 + 26 + 2 = 32 bytes.
            const qint64 n = resto.left(salto).toLongLong(&ok, 16);
            if (!ok || resto.size() < salto + 2 + n + 2) return false;
            // The zero-length chunk ends the body. Anything after it is not read.
            if (n == 0) return true;
            r.trozos << resto.mid(salto + 2, n);
            resto.remove(0, salto + 2 + n + 2);
        }
    };
    while (!completa()) {
        // Each wait allows three minutes because reading a drawn invoice can be slow. A timeout
        // gives up and returns an empty response.
        if (!s.waitForReadyRead(180000)) return {};
        datos += s.readAll();
    }
    return r;
}

// One invoice line in the shape that the matching and reconciliation RPCs take, and that the
// reader's final event lists.
QJsonObject linea(const QString& descripcion, double cantidad, double costo)
{
    return {{QStringLiteral("descripcion"), descripcion},
            {QStringLiteral("cantidad"), cantidad},
            {QStringLiteral("costo"), costo}};
}

// Los asientos que la entrada dejó en el libro: por cuenta, debe − haber; además si cuadran.
struct Libro
{
    // Keyed by account code and summed over every line of every entry. For example, a credit of
    // 590 on 2101 gives saldo["2101"] == -590.
    QHash<QString, double> saldo;
    int asientos = 0;
    // Starts true and turns false as soon as one entry's debits and credits differ by half a cent
    // or more. It stays true when no entries exist.
    bool cuadra = true;
};

} // namespace

// QtTest runs these private slots in declaration order, with initTestCase first. Every test after
// it uses the session in _c and the rice id in _arroz.
class PruebaServidorEntrada : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ticket_data();
    void ticket();
    void lecturaEnVivoPorTrozos();
    void reconciliarItbis_data();
    void reconciliarItbis();
    void emparejar_data();
    void emparejar();
    void aprendeDelSuplidor();
    void aplicar_data();
    void aplicar();
    void rechazoNoEscribeNada_data();
    void rechazoNoEscribeNada();
    void pasoFinal();

private:
    // Creates a stockable template with a sale price and a cost, and sets a barcode only when one
    // is given. It returns the new template id.
    qint64 _plantilla(const QString& nombre, double precio, double costo, const QString& codigo = {});
    // The supplier name goes as a keyword argument because matching also uses pairings learned
    // from earlier invoices of that supplier.
    QJsonObject _emparejar(const QJsonArray& lineas, const QString& suplidor);
    // Goes through the full response envelope rather than only the result, so a server-side error
    // comes back as data. Callers that pass sobre can then read the error's name and message.
    QJsonValue _aplicar(const QJsonArray& decisiones, const QJsonObject& kwargs,
                        QJsonObject* sobre = nullptr);
    QString _ticket();
    Libro _libro(qint64 entrada);
    qint64 _entrada(const QString& numero);
    double _efectivoEsperado();

    // Owns the test store; its base() URL is shared by the raw socket requests and the RPC
    // connection.
    ServidorTienda _tienda;
    QNetworkAccessManager _red;
    // Built in initTestCase only after the store has started, because it needs the store's base
    // URL.
    std::unique_ptr<Conexion> _c;
    // Template id of the rice product that has a printed barcode. emparejar expects it as the
    // match, and several tests use it as the SUMAR target.
    qint64 _arroz = 0;
};

// Each QVERIFY2 returns from the slot on failure, so nothing later runs against a store that did
// not start or a session that did not log in.
void PruebaServidorEntrada::initTestCase()
{
    QVERIFY2(_tienda.crearTienda(QStringLiteral("entrada"), QStringLiteral("admin"), kClave),
             qPrintable(_tienda.ultimoError()));
    QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
    _c = std::make_unique<Conexion>(&_red, _tienda.base());
    QVERIFY(_c->entrar(kBase, kClave));
    // Only the rice gets a barcode; the "su código impreso" matching row depends on it.
    _arroz = _plantilla(QStringLiteral("Arroz Selecto 5 lb"), 250, 180, QStringLiteral("7460000000017"));
    _plantilla(QStringLiteral("Aceite Crisol 1 galón"), 600, 420);
    _plantilla(QStringLiteral("Habichuelas Rojas La Famosa 15 oz"), 75, 50);
    // La caja de la tienda abierta: lo pagado de contado sale de ella.
    QCOMPARE(
        _c->llamar(QStringLiteral("pos.order"), QStringLiteral("abrir_caja_app"), lista(1000, QJsonValue()))
            .toObject()
            .value(QStringLiteral("ok")),
        QJsonValue(true));
}

qint64 PruebaServidorEntrada::_plantilla(const QString& nombre, double precio, double costo,
                                         const QString& codigo)
{
    QJsonObject v{{QStringLiteral("name"), nombre},
                  {QStringLiteral("list_price"), precio},
                  {QStringLiteral("standard_price"), costo},
                  {QStringLiteral("type"), QStringLiteral("product")}};
    if (!codigo.isEmpty()) v.insert(QStringLiteral("barcode"), codigo);
    return _c->llamar(kPlantilla, QStringLiteral("create"), lista(v)).toInteger();
}

// Returns the whole reply, with its "lineas" proposals and the per-action "resumen" counts.
QJsonObject PruebaServidorEntrada::_emparejar(const QJsonArray& lineas, const QString& suplidor)
{
    return _c
        ->llamar(kPlantilla, QStringLiteral("emparejar_factura"), lista(lineas),
                 {{QStringLiteral("suplidor"), suplidor}})
        .toObject();
}

QJsonValue PruebaServidorEntrada::_aplicar(const QJsonArray& decisiones, const QJsonObject& kwargs,
                                           QJsonObject* sobre)
{
    // Uses sobre instead of llamar so that a failed call does not lose the error details kept in
    // the envelope.
    const QJsonObject s =
        _c->sobre(kPlantilla, QStringLiteral("aplicar_entrada_mercancia"), lista(decisiones), kwargs);
    if (sobre) *sobre = s;
    return s.value(QStringLiteral("result"));
}

QString PruebaServidorEntrada::_ticket()
{
    const QJsonObject t = _c->llamar(kPlantilla, QStringLiteral("ticket_lectura_factura")).toObject();
    // The ticket only counts if the server reports ok and points the client at this store's reader
    // URL. Otherwise an empty string comes back, which callers reject with QVERIFY.
    if (t.value(QStringLiteral("ok")) != QJsonValue(true) ||
        t.value(QStringLiteral("url")).toString() !=
            _tienda.base() + QStringLiteral("/tarin/lectura-factura"))
        return {};
    return t.value(QStringLiteral("ticket")).toString();
}

qint64 PruebaServidorEntrada::_entrada(const QString& numero)
{
    // Takes the first receipt whose numero matches. If none matches, at(0) is an undefined value
    // and the id reads as 0, which aplicar rejects with its entrada > 0 check.
    return _c->llamar(kEntrada, QStringLiteral("search"), dominio(QStringLiteral("numero"), numero))
        .toArray()
        .at(0)
        .toInteger();
}

// Finds the journal entries whose origin model and id point at the receipt. It loads every
// account's code once to map account ids to codes, then reads each entry's lines.
Libro PruebaServidorEntrada::_libro(qint64 entrada)
{
    Libro l;
    const QJsonArray asientos =
        _c->llamar(QStringLiteral("account.move"), QStringLiteral("search"),
                   lista(lista(lista(QStringLiteral("tarin_origen_modelo"), QStringLiteral("="), kEntrada),
                               lista(QStringLiteral("tarin_origen_id"), QStringLiteral("="), entrada))))
            .toArray();
    l.asientos = int(asientos.size());
    QHash<qint64, QString> codigos;
    for (const QJsonValue& v : _c->llamar(QStringLiteral("account.account"), QStringLiteral("search_read"),
                                          lista(QJsonArray{}, lista(QStringLiteral("code"))))
                                   .toArray())
        codigos.insert(v.toObject().value(QStringLiteral("id")).toInteger(),
                       v.toObject().value(QStringLiteral("code")).toString());
    for (const QJsonValue& a : asientos) {
        const QJsonArray lineas =
            _c->llamar(QStringLiteral("account.move.line"), QStringLiteral("search_read"),
                       lista(lista(lista(QStringLiteral("move_id"), QStringLiteral("="), a)),
                             lista(QStringLiteral("account_id"), QStringLiteral("debit"),
                                   QStringLiteral("credit"))))
                .toArray();
        double debe = 0, haber = 0;
        for (const QJsonValue& v : lineas) {
            const QJsonObject x = v.toObject();
            // account_id comes back as an [id, name] pair; only the id is used to look up the
            // code.
            const QString cuenta =
                codigos.value(x.value(QStringLiteral("account_id")).toArray().at(0).toInteger());
            l.saldo[cuenta] +=
                x.value(QStringLiteral("debit")).toDouble() - x.value(QStringLiteral("credit")).toDouble();
            debe += x.value(QStringLiteral("debit")).toDouble();
            haber += x.value(QStringLiteral("credit")).toDouble();
        }
        // Each entry must balance on its own. Sums across different entries are never compared.
        l.cuadra = l.cuadra && std::abs(debe - haber) < 0.005;
    }
    return l;
}

double PruebaServidorEntrada::_efectivoEsperado()
{
    // Expected cash in the open register. Since earlier tests also move cash, callers compare
    // differences and not absolute amounts.
    return _c->llamar(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), lista(QJsonValue()))
        .toObject()
        .value(QStringLiteral("efectivo_esperado"))
        .toDouble();
}

// El ticket abre una sola lectura, sólo con él, sólo para quien lo pidió, y con un tope de tamaño; lo que
// llega mal formado es un evento de error y no una conexión caída.
void PruebaServidorEntrada::ticket_data()
{
    // caso chooses how the request is built in ticket(); estado is the expected HTTP status.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("mensaje"); // del evento de error, con estado 200
    // A missing ticket, one the server never issued and one already spent all get 401 before the
    // body is looked at.
    QTest::newRow("sin ticket") << "sin ticket" << 401 << QString();
    QTest::newRow("ticket inventado") << "inventado" << 401 << QString();
    QTest::newRow("ticket ya usado") << "usado" << 401 << QString();
    QTest::newRow("con la sesión de otro usuario") << "otro usuario" << 403 << QString();
    // Announces a body far over the size cap without sending one, so the server must answer from
    // the header alone.
    QTest::newRow("foto de más") << "grande" << 413 << QString();
    // Malformed input still gets 200, with a single error event in the stream instead of a dropped
    // connection.
    QTest::newRow("cuerpo que no es JSON")
        << "no json" << 200 << "La petición no es un objeto JSON con «imagen_b64».";
    QTest::newRow("texto en vez de foto")
        << "no imagen" << 200 << "El archivo no es una imagen que se pueda leer.";
    QTest::newRow("sin imagen") << "vacío" << 200 << "No llegó ninguna imagen de la factura.";
}

void PruebaServidorEntrada::ticket()
{
    QFETCH(QString, caso);
    QFETCH(int, estado);
    QFETCH(QString, mensaje);
    // Every row except the invented ticket asks for a fresh ticket, so "sin ticket" also spends a
    // request for one but then leaves the header out.
    QString t = caso == u"inventado" ? QStringLiteral("no-es-un-ticket") : _ticket();
    QVERIFY(!t.isEmpty());
    QByteArray extra =
        caso == u"sin ticket" ? QByteArray() : "Authorization: Ticket " + t.toLatin1() + "\r\n";
    // This body is well-formed JSON but its payload is not an image. The "no imagen" row sends it
    // unchanged, as do the used-ticket and other-user rows.
    QByteArray cuerpo = R"({"imagen_b64": "aG9sYQ=="})";
    qint64 largo = -1;
    // The first request spends the ticket and must succeed. The second request, built below with
    // the same ticket, is the one expected to get 401.
    if (caso == u"usado") QCOMPARE(peticionCruda(_tienda.base(), extra, cuerpo).estado, 200);
    // Creates a second user and logs in as that user. A valid ticket issued to admin, sent with
    // the other user's session cookie, must be refused with 403.
    if (caso == u"otro usuario") {
        QVERIFY(_c->llamar(QStringLiteral("res.users"), QStringLiteral("create"),
                           lista(QJsonObject{{QStringLiteral("login"), QStringLiteral("caja2")},
                                             {QStringLiteral("name"), QStringLiteral("Caja 2")},
                                             {QStringLiteral("password"), QStringLiteral("clave-caja2")}}))
                    .isDouble());
        Conexion otro(&_red, _tienda.base());
        QVERIFY(otro.entrar(kBase, QStringLiteral("clave-caja2"), QStringLiteral("caja2")));
        extra += "Cookie: " + otro.cookie() + "\r\n";
    }
    if (caso == u"grande") {
        cuerpo.clear();
        // 30 × 1024 × 1024 = 31,457,280 bytes are announced and none are sent. If the server
        // waited for them instead of answering 413, the client would wait until its read timeout.
        largo = 30 * 1024 * 1024;
    }
    if (caso == u"no json") cuerpo = "imagen=hola";
    if (caso == u"vacío") cuerpo = "{}";
    const RespuestaCruda r = peticionCruda(_tienda.base(), extra, cuerpo, largo);
    QCOMPARE(r.estado, estado);
    // Rejected requests are checked only by status; their bodies are not parsed.
    if (estado != 200) return;
    // The body must hold exactly one event: the error with its message, and nothing else before or
    // after it.
    QCOMPARE(r.eventos(), (QList<QJsonObject>{{{"tipo", "error"}, {"mensaje", mensaje}}}));
}

// Una factura dibujada se lee en vivo: la cabecera, una línea por artículo y el final, cada evento en su
// propio trozo, tal como se producen. Lo leído queda para la compra: su RNC y su NCF llegan a la entrada.
void PruebaServidorEntrada::lecturaEnVivoPorTrozos()
{
    // A drawn invoice whose supplier, number, lines, total and RNC are known, so every streamed
    // event can be checked against it.
    const FacturaDibujada f = facturaDibujada(1, 12);
    const QByteArray cuerpo = QJsonDocument(QJsonObject{{QStringLiteral("imagen_b64"),
                                                         QString::fromLatin1(comoPng(f.imagen).toBase64())}})
                                  .toJson(QJsonDocument::Compact);
    const RespuestaCruda r =
        peticionCruda(_tienda.base(), "Authorization: Ticket " + _ticket().toLatin1() + "\r\n", cuerpo);
    QCOMPARE(r.estado, 200);
    QVERIFY(r.cabeceras.contains("application/x-ndjson"));
    const QList<QJsonObject> ev = r.eventos();
    // As many chunks as events, each holding exactly one newline, proves that each event was
    // flushed in its own chunk rather than buffered together.
    QCOMPARE(r.trozos.size(), ev.size());
    for (const QByteArray& trozo : r.trozos)
        QCOMPARE(trozo.count('\n'), 1);
    // Header, one event per line, then the final event: an invoice with 3 lines gives 5 events.
    QCOMPARE(ev.size(), f.lineas.size() + 2);
    QCOMPARE(ev.first().value(QStringLiteral("tipo")).toString(), QStringLiteral("cabecera"));
    QCOMPARE(ev.first().value(QStringLiteral("suplidor")).toString(), f.suplidor);
    QCOMPARE(ev.first().value(QStringLiteral("numero")).toString(), f.numero);
    QJsonArray vistas;
    for (int i = 0; i < f.lineas.size(); ++i) {
        QJsonObject l = ev.at(i + 1);
        QCOMPARE(l.value(QStringLiteral("tipo")).toString(), QStringLiteral("linea"));
        QCOMPARE(l.value(QStringLiteral("descripcion")).toString(), f.lineas[i].descripcion);
        QCOMPARE(l.value(QStringLiteral("cantidad")).toDouble(), f.lineas[i].cantidad);
        QCOMPARE(l.value(QStringLiteral("costo")).toDouble(), f.lineas[i].costo);
        // Removing "tipo" makes each streamed line equal to the matching entry of the final
        // event's "lineas", which the next comparison requires.
        l.remove(QStringLiteral("tipo"));
        vistas.append(l);
    }
    const QJsonObject fin = ev.last();
    QCOMPARE(fin.value(QStringLiteral("tipo")).toString(), QStringLiteral("fin"));
    QCOMPARE(fin.value(QStringLiteral("lineas")).toArray(), vistas);
    QCOMPARE(fin.value(QStringLiteral("total_declarado")).toDouble(), f.total);
    // Only the field's presence is checked, since its value depends on how the total reconciles
    // with the lines.
    QVERIFY(fin.contains(QStringLiteral("itbis_aplicado")));

    // La compra de esa factura se aplica sin RNC (el programa no lo manda): lo toma de la lectura.
    const QJsonValue hecho = _aplicar(
        lista(QJsonObject{{QStringLiteral("accion"), QStringLiteral("SUMAR")},
                          {QStringLiteral("producto_id"), _plantilla(QStringLiteral("Fósforos"), 10, 5)},
                          {QStringLiteral("descripcion"), QStringLiteral("Arroz")},
                          {QStringLiteral("cantidad"), 1},
                          {QStringLiteral("costo"), 10}}),
        {{QStringLiteral("proveedor"), f.suplidor.toUpper()},
         {QStringLiteral("num_factura"), f.numero},
         {QStringLiteral("modo"), QStringLiteral("soporte")}});
    QCOMPARE(hecho.toObject().value(QStringLiteral("aplicadas")).toInt(), 1);
    const QJsonObject e =
        _c->leerUno(kEntrada, _entrada(f.numero), {QStringLiteral("rnc"), QStringLiteral("ncf")});
    QCOMPARE(e.value(QStringLiteral("rnc")).toString(), f.rnc);
    // The NCF is kept only when the invoice number starts with B or E; any other number stores
    // false.
    QCOMPARE(e.value(QStringLiteral("ncf")), f.numero.startsWith(u'B') || f.numero.startsWith(u'E')
                                                 ? QJsonValue(f.numero)
                                                 : QJsonValue(false));
}

void PruebaServidorEntrada::reconciliarItbis_data()
{
    // total is a JSON value so that a row can send null for an invoice with no declared total.
    QTest::addColumn<QJsonValue>("total");
    QTest::addColumn<double>("itbis");
    QTest::addColumn<QList<double>>("costos");
    // 2 × 100 + 3 × 50 = 350 sin ITBIS.
    QTest::newRow("el total suma el 18 %") << QJsonValue(413) << 18.0 << QList<double>{118, 59};
    QTest::newRow("el total ya lo incluye") << QJsonValue(350) << 0.0 << QList<double>{100, 50};
    QTest::newRow("sin total") << QJsonValue() << 0.0 << QList<double>{100, 50};
    // A total that matches neither 350 nor 350 × 1.18 leaves the costs as they are and applies no
    // ITBIS.
    QTest::newRow("no cuadra con nada") << QJsonValue(500) << 0.0 << QList<double>{100, 50};
}

void PruebaServidorEntrada::reconciliarItbis()
{
    QFETCH(QJsonValue, total);
    QFETCH(double, itbis);
    QFETCH(QList<double>, costos);
    // The second line carries a reference price, which must come back unchanged along with its
    // quantity while its cost is adjusted.
    QJsonObject conPvp = linea(QStringLiteral("Jugo"), 3, 50);
    conPvp.insert(QStringLiteral("precio_referido"), 95);
    // The lines and the declared total are both positional arguments; a null total means none was
    // declared.
    const QJsonObject r = _c->llamar(kPlantilla, QStringLiteral("reconciliar_itbis_app"),
                                     lista(lista(linea(QStringLiteral("Leche"), 2, 100), conPvp), total))
                              .toObject();
    QCOMPARE(r.value(QStringLiteral("itbis_aplicado")).toDouble(), itbis);
    const QJsonArray ls = r.value(QStringLiteral("lineas")).toArray();
    QCOMPARE(ls.size(), 2);
    QCOMPARE(ls.at(0).toObject().value(QStringLiteral("costo")).toDouble(), costos.at(0));
    QCOMPARE(ls.at(1).toObject().value(QStringLiteral("costo")).toDouble(), costos.at(1));
    QCOMPARE(ls.at(1).toObject().value(QStringLiteral("precio_referido")).toDouble(), 95.0);
    QCOMPARE(ls.at(1).toObject().value(QStringLiteral("cantidad")).toDouble(), 3.0);
}

// Cada línea contra el catálogo (Arroz Selecto 5 lb a RD$250 con costo 180, Aceite Crisol, Habichuelas).
void PruebaServidorEntrada::emparejar_data()
{
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<double>("costo");
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("arroz");            // propone el arroz
    QTest::addColumn<QString>("recomendacion"); // vacío: no se mira
    QTest::addColumn<double>("sugerida");       // 0: no se mira
    // Su margen: 1 − 180 × 1,18 / 250 = 15 %. Con costo 210 queda en 16 %: se mantiene.
    QTest::newRow("igual") << "ARROZ SELECTO 5LB" << 210.0 << "SUMAR" << true << "mantener" << 0.0;
    QTest::newRow("abreviado y sin tildes")
        << "Arroz Selec. 5 Libras" << 210.0 << "SUMAR" << true << "" << 0.0;
    // Con costo 240 gana 4 %: subir a 240 / 0,85 = 282,35, redondeado de cinco en cinco.
    QTest::newRow("costo que se come el margen")
        << "Arroz Selecto 5 lb" << 240.0 << "SUMAR" << true << "subir" << 285.0;
    QTest::newRow("su código impreso") << "7460000000017 ARROZ" << 210.0 << "SUMAR" << true << "" << 0.0;
    // Without the size the match is not certain, so the user is asked to confirm the rice instead
    // of having stock added to it outright.
    QTest::newRow("sin la presentación") << "Arroz Selecto" << 210.0 << "CONFIRMAR" << true << "" << 0.0;
    // A different size of the same product must not match the 5 lb rice and proposes creating a
    // new product.
    QTest::newRow("otra presentación") << "Arroz Selecto 10 lb" << 400.0 << "CREAR" << false << "" << 0.0;
    QTest::newRow("nada parecido") << "Detergente Ace 2 kg" << 300.0 << "CREAR" << false << "" << 0.0;
}

void PruebaServidorEntrada::emparejar()
{
    QFETCH(QString, descripcion);
    QFETCH(double, costo);
    QFETCH(QString, accion);
    QFETCH(bool, arroz);
    QFETCH(QString, recomendacion);
    QFETCH(double, sugerida);
    // Each row sends one line of 5 units under a supplier that has no invoice history, so nothing
    // learned can affect the match.
    const QJsonObject p = _emparejar(lista(linea(descripcion, 5, costo)), QStringLiteral("Suplidor Nuevo"));
    const QJsonObject l = p.value(QStringLiteral("lineas")).toArray().at(0).toObject();
    QCOMPARE(l.value(QStringLiteral("accion")).toString(), accion);
    QCOMPARE(l.value(QStringLiteral("linea")).toString(), descripcion);
    QCOMPARE(l.value(QStringLiteral("cantidad")).toDouble(), 5.0);
    QCOMPARE(l.value(QStringLiteral("costo_factura")).toDouble(), costo);
    QCOMPARE(l.value(QStringLiteral("aprendido")), QJsonValue(false));
    // The proposed product is the rice exactly when the row expects it, and any other product is a
    // failure.
    QCOMPARE(l.value(QStringLiteral("producto_id")) == QJsonValue(_arroz), arroz);
    if (arroz) QCOMPARE(l.value(QStringLiteral("venta_actual")).toDouble(), 250.0);
    if (!recomendacion.isEmpty())
        QCOMPARE(l.value(QStringLiteral("recomendacion")).toString(), recomendacion);
    if (sugerida > 0) QCOMPARE(l.value(QStringLiteral("venta_sugerida")).toDouble(), sugerida);
    // Every CREAR proposal suggests a sale price above the invoice cost, whatever that price is.
    if (accion == u"CREAR") QVERIFY(l.value(QStringLiteral("venta_sugerida")).toDouble() > costo);
    const QJsonObject resumen = p.value(QStringLiteral("resumen")).toObject();
    // With a single line, the summary counter for the chosen action must be exactly 1.
    QCOMPARE(resumen
                 .value(accion == u"SUMAR"       ? QStringLiteral("sumar")
                        : accion == u"CONFIRMAR" ? QStringLiteral("confirmar")
                                                 : QStringLiteral("crear"))
                 .toInt(),
             1);
}

// La primera factura de un suplidor suma a uno y crea dos; la segunda, escrita de otra manera, empareja las
// tres con lo aprendido. Otro suplidor no hereda lo aprendido.
void PruebaServidorEntrada::aprendeDelSuplidor()
{
    const QString suplidor = QStringLiteral("Distribuidora Núñez, S.R.L.");
    const QJsonObject primera = _emparejar(lista(linea(QStringLiteral("ARROZ SELECTO 5LB"), 10, 200),
                                                 linea(QStringLiteral("Galletas Festival Fresa 12u"), 6, 80),
                                                 linea(QStringLiteral("Jugo Rica Naranja 1L"), 12, 45)),
                                           suplidor);
    QStringList acciones;
    for (const QJsonValue& l : primera.value(QStringLiteral("lineas")).toArray())
        acciones << l.toObject().value(QStringLiteral("accion")).toString();
    // Only the rice matches the catalog; the cookies and the juice are unknown the first time.
    QCOMPARE(acciones, (QStringList{"SUMAR", "CREAR", "CREAR"}));
    // Applying on credit records which product each invoice text went to for this supplier. The
    // juice is created under a name spelled differently from its invoice text.
    const QJsonObject r = _aplicar(lista(QJsonObject{{"accion", "SUMAR"},
                                                     {"producto_id", _arroz},
                                                     {"descripcion", "ARROZ SELECTO 5LB"},
                                                     {"cantidad", 10},
                                                     {"costo", 200}},
                                         QJsonObject{{"accion", "CREAR"},
                                                     {"nombre", "Galletas Festival Fresa 12u"},
                                                     {"descripcion", "Galletas Festival Fresa 12u"},
                                                     {"cantidad", 6},
                                                     {"costo", 80}},
                                         QJsonObject{{"accion", "CREAR"},
                                                     {"nombre", "Jugo Rica Naranja 1 L"},
                                                     {"descripcion", "Jugo Rica Naranja 1L"},
                                                     {"cantidad", 12},
                                                     {"costo", 45}}),
                                   {{"proveedor", suplidor}, {"num_factura", "A-100"}, {"modo", "credito"}})
                              .toObject();
    const QJsonArray creados = r.value(QStringLiteral("creados")).toArray();
    QCOMPARE(creados.size(), 2);
    // Expected ids in line order: the rice, then the created products in the order their decisions
    // were sent.
    const QList<QJsonValue> esperados{_arroz, creados.at(0).toObject().value("id"),
                                      creados.at(1).toObject().value("id")};

    // The supplier name is written in capitals, without the accent or punctuation, and each
    // description is spelled differently. All three must still resolve through what was learned.
    const QJsonArray segunda = _emparejar(lista(linea(QStringLiteral("arroz selecto 5 LB"), 10, 200),
                                                linea(QStringLiteral("GALLETAS FESTIVAL FRESA 12 U"), 6, 80),
                                                linea(QStringLiteral("jugo rica naranja 1 lt"), 12, 45)),
                                          QStringLiteral("DISTRIBUIDORA NUNEZ SRL"))
                                   .value(QStringLiteral("lineas"))
                                   .toArray();
    QCOMPARE(segunda.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject l = segunda.at(i).toObject();
        QCOMPARE(l.value(QStringLiteral("accion")).toString(), QStringLiteral("SUMAR"));
        QCOMPARE(l.value(QStringLiteral("aprendido")), QJsonValue(true));
        QCOMPARE(l.value(QStringLiteral("producto_id")), esperados.at(i));
    }
    // The same juice text under another supplier must not use this supplier's pairings.
    const QJsonObject otro = _emparejar(lista(linea(QStringLiteral("jugo rica naranja 1 lt"), 1, 45)),
                                        QStringLiteral("Otro Suplidor"))
                                 .value(QStringLiteral("lineas"))
                                 .toArray()
                                 .at(0)
                                 .toObject();
    QCOMPARE(otro.value(QStringLiteral("aprendido")), QJsonValue(false));
}

// Una factura de 590 con ITBIS 90 (costos con ITBIS): 4 del arroz a 118 y 2 de un producto nuevo a 59.
void PruebaServidorEntrada::aplicar_data()
{
    // Each row gets its own invoice number so that the receipts, and the duplicate check at the
    // end, stay apart across rows.
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("numero");
    QTest::newRow("a crédito") << "credito"
                               << "B0100000101";
    QTest::newRow("de contado") << "contado"
                                << "B0100000102";
    QTest::newRow("sólo soporte") << "soporte"
                                  << "B0100000103";
}

void PruebaServidorEntrada::aplicar()
{
    QFETCH(QString, modo);
    QFETCH(QString, numero);
    const QString suplidor = QStringLiteral("Casa Ortiz, S.A.");
    // A fresh department per row; the created product must end up in it and be reported under its
    // name.
    const qint64 depto = _c->llamar(kPlantilla, QStringLiteral("crear_departamento_app"),
                                    lista(QStringLiteral("Bebidas"), QJsonValue()))
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toInteger();
    // The mode is appended to the name so that each row adds stock to its own product, starting
    // from zero on hand.
    const qint64 existente = _plantilla(QStringLiteral("Sardinas ") + modo, 150, 90);
    const qint64 variante = _c->llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                                       dominio(QStringLiteral("product_tmpl_id"), existente))
                                .toArray()
                                .at(0)
                                .toInteger();
    // Cash before the receipt. Only the difference is compared, since other tests also move cash.
    const double cajaAntes = _efectivoEsperado();
    const QString nuevo = QStringLiteral("Malta Morena ") + modo;
    // Costs include ITBIS: 4 × 118 + 2 × 59 = 472 + 118 = 590, of which the declared ITBIS is 90.
    const QJsonObject r =
        _aplicar(lista(QJsonObject{{"accion", "SUMAR"},
                                   {"producto_id", existente},
                                   {"descripcion", "SARDINAS"},
                                   {"cantidad", 4},
                                   {"costo", 118},
                                   {"venta", 175}},
                       QJsonObject{{"accion", "CREAR"},
                                   {"nombre", nuevo},
                                   {"descripcion", "MALTA MORENA"},
                                   {"cantidad", 2},
                                   {"costo", 59},
                                   {"venta", 95},
                                   {"departamento_id", depto},
                                   {"clasificacion", "almacenable"},
                                   {"venta_por", "paquete"},
                                   {"reglas", lista(QJsonObject{{"desde", 6}, {"precio", 90}})}}),
                 {{"proveedor", suplidor},
                  {"num_factura", numero},
                  {"fecha", "2026-03-05"},
                  {"itbis", 90},
                  {"modo", modo},
                  {"soporte_pdf_b64", QString::fromLatin1(kPdf.toBase64())},
                  {"soporte_nombre", "../Entrada Casa Ortiz 2026-03-05.pdf"}})
            .toObject();
    QCOMPARE(r.value(QStringLiteral("aplicadas")).toInt(), 2);
    QCOMPARE(r.value(QStringLiteral("total")).toDouble(), 590.0);
    // The existing product has no department, so its category comes back as an empty string.
    QCOMPARE(r.value(QStringLiteral("sumados")).toArray(),
             lista(QJsonObject{{"id", existente}, {"nombre", "Sardinas " + modo}, {"categoria", ""}}));
    const QJsonObject creado = r.value(QStringLiteral("creados")).toArray().at(0).toObject();
    QCOMPARE(creado.value(QStringLiteral("nombre")).toString(), nuevo);
    QCOMPARE(creado.value(QStringLiteral("categoria")).toString(), QStringLiteral("Bebidas"));

    // Existencias y productos: el costo entra sin ITBIS (590 − 90 = 500, cinco sextos de cada costo).
    QCOMPARE(existencia(*_c, variante), 4.0);
    const QJsonObject e = _c->leerUno(kPlantilla, existente, {"standard_price", "list_price"});
    // The net cost is 118 × 500 / 590 = 100. For the new product it is 59 × 500 / 590 = 50.
    QCOMPARE(e.value(QStringLiteral("standard_price")).toDouble(), 100.0);
    // The sale price sent with the decision replaces the old 150.
    QCOMPARE(e.value(QStringLiteral("list_price")).toDouble(), 175.0);
    const qint64 id = creado.value(QStringLiteral("id")).toInteger();
    const QJsonObject n =
        _c->leerUno(kPlantilla, id,
                    {"qty_available", "standard_price", "list_price", "pos_categ_ids", "tarin_venta_por"});
    QCOMPARE(n.value(QStringLiteral("qty_available")).toDouble(), 2.0);
    QCOMPARE(n.value(QStringLiteral("standard_price")).toDouble(), 50.0);
    QCOMPARE(n.value(QStringLiteral("list_price")).toDouble(), 95.0);
    QCOMPARE(n.value(QStringLiteral("pos_categ_ids")).toArray(), lista(depto));
    QCOMPARE(n.value(QStringLiteral("tarin_venta_por")).toString(), QStringLiteral("paquete"));
    // The quantity rule sent in the CREAR decision (6 or more units at 90) must be stored as the
    // product's price rules.
    QCOMPARE(_c->llamar(kPlantilla, QStringLiteral("precios_producto_app"), lista(id))
                 .toObject()
                 .value("reglas")
                 .toArray(),
             lista(QJsonObject{{"desde", 6}, {"precio", 90}}));

    // La compra guardada y su soporte, que es lo que listará el 606 del mes.
    const qint64 entrada = _entrada(numero);
    QVERIFY(entrada > 0);
    const QJsonObject guardada =
        _c->leerUno(kEntrada, entrada, {"modo", "total", "itbis", "suplidor", "ncf", "fecha_factura"});
    QCOMPARE(guardada.value(QStringLiteral("modo")).toString(), modo);
    QCOMPARE(guardada.value(QStringLiteral("itbis")).toDouble(), 90.0);
    QCOMPARE(guardada.value(QStringLiteral("ncf")).toString(), numero);
    QCOMPARE(guardada.value(QStringLiteral("fecha_factura")).toString(), QStringLiteral("2026-03-05"));
    const QJsonArray adjuntos =
        _c->llamar(QStringLiteral("ir.attachment"), QStringLiteral("search_read"),
                   lista(lista(lista(QStringLiteral("res_model"), QStringLiteral("="), kEntrada),
                               lista(QStringLiteral("res_id"), QStringLiteral("="), entrada)),
                         lista(QStringLiteral("name"), QStringLiteral("mimetype"), QStringLiteral("datas"))))
            .toArray();
    QCOMPARE(adjuntos.size(), 1);
    const QJsonObject pdf = adjuntos.at(0).toObject();
    // The name was sent with a leading "../" and must be stored without it.
    QCOMPARE(pdf.value(QStringLiteral("name")).toString(),
             QStringLiteral("Entrada Casa Ortiz 2026-03-05.pdf"));
    QCOMPARE(pdf.value(QStringLiteral("mimetype")).toString(), QStringLiteral("application/pdf"));
    QCOMPARE(QByteArray::fromBase64(pdf.value(QStringLiteral("datas")).toString().toLatin1()), kPdf);

    // El libro: inventario sin ITBIS, ITBIS pagado, y de dónde sale el dinero según el modo.
    const Libro l = _libro(entrada);
    // All modes must balance. The sole-support mode balances trivially because it posts nothing.
    QVERIFY(l.cuadra);
    if (modo == u"soporte") {
        QCOMPARE(l.asientos, 0);
    } else {
        QCOMPARE(l.asientos, 1);
        // The entry debits 500 to inventory and 90 to ITBIS paid, and credits 590 either to 1101
        // for cash or to 2101 for credit.
        QCOMPARE(l.saldo.value(QStringLiteral("1301")), 500.0);
        QCOMPARE(l.saldo.value(QStringLiteral("1401")), 90.0);
        QCOMPARE(l.saldo.value(QStringLiteral("1101")), modo == u"contado" ? -590.0 : 0.0);
        QCOMPARE(l.saldo.value(QStringLiteral("2101")), modo == u"credito" ? -590.0 : 0.0);
    }
    // Only cash purchases take money from the register, exactly the 590 total.
    QCOMPARE(_efectivoEsperado() - cajaAntes, modo == u"contado" ? -590.0 : 0.0);

    // A crédito queda la deuda con el suplidor para abonarla, sin un segundo asiento.
    const QJsonArray deudas =
        _c->llamar(QStringLiteral("tarin.movimiento"), QStringLiteral("search_read"),
                   lista(lista(lista(QStringLiteral("tarin_origen_id"), QStringLiteral("="), entrada),
                               lista(QStringLiteral("tarin_origen_modelo"), QStringLiteral("="), kEntrada)),
                         lista(QStringLiteral("tipo"), QStringLiteral("saldo"), QStringLiteral("suplidor"),
                               QStringLiteral("num_factura"))))
            .toArray();
    // Only credit purchases leave a payable record, linked to the receipt by origin model and id.
    QCOMPARE(deudas.size(), modo == u"credito" ? 1 : 0);
    if (modo == u"credito") {
        const QJsonObject d = deudas.at(0).toObject();
        QCOMPARE(d.value(QStringLiteral("tipo")).toString(), QStringLiteral("cuenta_por_pagar"));
        QCOMPARE(d.value(QStringLiteral("saldo")).toDouble(), 590.0);
        QCOMPARE(d.value(QStringLiteral("suplidor")).toString(), suplidor);
        QCOMPARE(d.value(QStringLiteral("num_factura")).toString(), numero);
        // The payable must not post an entry of its own, because the receipt's entry has already
        // credited 2101.
        QCOMPARE(_c->contar(QStringLiteral("account.move"),
                            lista(lista(lista(QStringLiteral("tarin_origen_modelo"), QStringLiteral("="),
                                              QStringLiteral("tarin.movimiento")),
                                        lista(QStringLiteral("tarin_origen_id"), QStringLiteral("="),
                                              d.value(QStringLiteral("id")))))),
                 0);
    }

    // La misma factura escrita de otra manera ya entró; otro número no.
    const QJsonObject ya =
        _c->llamar(kPlantilla, QStringLiteral("factura_ya_entrada_app"),
                   lista(QStringLiteral("CASA ORTIZ SA"), QStringLiteral(" b01-0000") + numero.mid(7)))
            .toObject();
    QCOMPARE(ya.value(QStringLiteral("ya")), QJsonValue(true));
    QCOMPARE(ya.value(QStringLiteral("suplidor")).toString(), suplidor);
    QCOMPARE(ya.value(QStringLiteral("total")).toDouble(), 590.0);
    // The reported date is the day the receipt was entered, in the store's time zone, not the
    // invoice date sent with it.
    QCOMPARE(ya.value(QStringLiteral("fecha")).toString(),
             hoyEnTienda().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(_c->llamar(kPlantilla, QStringLiteral("factura_ya_entrada_app"),
                        lista(suplidor, QStringLiteral("B0100000999")))
                 .toObject()
                 .value(QStringLiteral("ya")),
             QJsonValue(false));
}

// Una decisión mala en cualquier lugar de la lista: la llamada falla con su porqué y no queda nada, ni de
// las líneas buenas que iban antes.
void PruebaServidorEntrada::rechazoNoEscribeNada_data()
{
    // mala is the third decision, sent after two good ones; kwargs lets a row make the call itself
    // invalid.
    QTest::addColumn<QJsonObject>("mala");
    QTest::addColumn<QJsonObject>("kwargs");
    QTest::addColumn<QString>("error");
    // A valid SUMAR line. The row-building lambda below copies it and overrides one key to make
    // each bad line.
    const QJsonObject buena{
        {"accion", "SUMAR"}, {"producto_id", 0}, {"descripcion", "x"}, {"cantidad", 1}, {"costo", 1}};
    const auto con = [&](const QString& clave, const QJsonValue& v) {
        QJsonObject o = buena;
        o.insert(clave, v);
        return o;
    };
    // A valid credit call with a PDF support, so in the decision rows only the bad line can fail.
    const QJsonObject kw{{"modo", "credito"},
                         {"proveedor", "Casa Ortiz"},
                         {"soporte_pdf_b64", QString::fromLatin1(kPdf.toBase64())},
                         {"num_factura", "R-1"}};
    QJsonObject modoRaro = kw;
    modoRaro.insert(QStringLiteral("modo"), QStringLiteral("trueque"));
    QJsonObject soporteRaro = kw;
    soporteRaro.insert(QStringLiteral("soporte_pdf_b64"), QStringLiteral("aG9sYQ=="));
    QTest::newRow("producto que no existe")
        << con("producto_id", 999999) << kw << "odoo.exceptions.UserError";
    QTest::newRow("cantidad 0") << con("cantidad", 0) << kw << "odoo.exceptions.UserError";
    QTest::newRow("costo negativo") << con("costo", -5) << kw << "odoo.exceptions.UserError";
    QTest::newRow("cantidad en texto") << con("cantidad", "dos") << kw << "odoo.exceptions.ValidationError";
    QTest::newRow("acción desconocida") << con("accion", "BORRAR") << kw << "odoo.exceptions.ValidationError";
    // A CREAR whose department id does not exist must fail before anything is created.
    QTest::newRow("departamento que no existe") << QJsonObject{{"accion", "CREAR"},
                                                               {"nombre", "Nuevo"},
                                                               {"cantidad", 1},
                                                               {"costo", 1},
                                                               {"departamento_id", 999999}}
                                                << kw << "odoo.exceptions.UserError";
    QTest::newRow("foto que no es imagen") << con("imagen", "aG9sYQ==") << kw << "odoo.exceptions.UserError";
    // Parece PNG por su cabecera y no se deja abrir: falla ya escritas las líneas de antes, que se deshacen.
    QTest::newRow("foto cortada") << con("imagen",
                                         QString::fromLatin1(QByteArray("\x89PNG\r\n\x1a\n roto").toBase64()))
                                  << kw << "odoo.exceptions.ValidationError";
    // The decision list is valid here; what fails is the unknown mode in kwargs.
    QTest::newRow("modo desconocido") << con("cantidad", 1) << modoRaro << "odoo.exceptions.ValidationError";
    QTest::newRow("soporte que no es PDF ni foto")
        << con("cantidad", 1) << soporteRaro << "odoo.exceptions.UserError";
}

void PruebaServidorEntrada::rechazoNoEscribeNada()
{
    QFETCH(QJsonObject, mala);
    QFETCH(QJsonObject, kwargs);
    QFETCH(QString, error);
    // Rows that leave producto_id at 0 get the rice's id here, because that id only exists once
    // initTestCase has run.
    if (mala.value(QStringLiteral("producto_id")) == QJsonValue(0))
        mala.insert(QStringLiteral("producto_id"), _arroz);
    const qint64 variante = _c->llamar(QStringLiteral("product.product"), QStringLiteral("search"),
                                       dominio(QStringLiteral("product_tmpl_id"), _arroz))
                                .toArray()
                                .at(0)
                                .toInteger();
    // One record count per model that applying a receipt can write to: products, receipts,
    // entries, attachments, learned pairings, stock and payables.
    const QStringList modelos{kPlantilla,
                              kEntrada,
                              QStringLiteral("account.move"),
                              QStringLiteral("ir.attachment"),
                              QStringLiteral("tarin.entrada.aprendido"),
                              QStringLiteral("stock.quant"),
                              QStringLiteral("tarin.movimiento")};
    // The rice variant's stock, the expected cash and each model's record count. Comparing two
    // snapshots shows whether any write from the call survived.
    const auto foto = [&] {
        QList<double> r{existencia(*_c, variante), _efectivoEsperado()};
        for (const QString& m : modelos)
            r << double(_c->contar(m));
        return r;
    };
    const QList<double> antes = foto();
    QJsonObject sobre;
    // The good CREAR and SUMAR go before the bad line, so a product and stock may already be
    // written when the failure hits; all of it must be undone.
    _aplicar(lista(QJsonObject{{"accion", "CREAR"},
                               {"nombre", "Bueno"},
                               {"descripcion", "Bueno"},
                               {"cantidad", 3},
                               {"costo", 10}},
                   QJsonObject{{"accion", "SUMAR"},
                               {"producto_id", _arroz},
                               {"descripcion", "ARROZ"},
                               {"cantidad", 2},
                               {"costo", 150}},
                   mala),
             kwargs, &sobre);
    // The error's type name must match the row, and the message must not be empty, so the caller
    // learns why the call failed.
    QCOMPARE(datoDeError(sobre, QStringLiteral("name")), error);
    QVERIFY(!datoDeError(sobre, QStringLiteral("message")).isEmpty());
    // Equal snapshots mean nothing from the call remains, including the product "Bueno" and the 2
    // units of rice.
    QCOMPARE(foto(), antes);
}

// Las categorías para corregir, una corrección que crea la categoría y su madre, y el vencimiento.
void PruebaServidorEntrada::pasoFinal()
{
    const qint64 id = _plantilla(QStringLiteral("Amoxicilina 500 mg"), 300, 150);
    // One correction names both the category and its parent; neither exists yet, so both are
    // created.
    QCOMPARE(_c->llamar(kPlantilla, QStringLiteral("aplicar_departamentos"),
                        lista(lista(QJsonObject{
                            {"id", id}, {"categoria", "Antibióticos"}, {"madre", "Medicamentos"}})))
                 .toObject()
                 .value(QStringLiteral("aplicadas")),
             QJsonValue(1));
    const QJsonArray categorias = _c->llamar(kPlantilla, QStringLiteral("categorias_disponibles")).toArray();
    QVERIFY(categorias.contains(QJsonObject{{"nombre", "Antibióticos"}, {"madre", "Medicamentos"}}));
    // A top-level category is listed with madre false.
    QVERIFY(categorias.contains(QJsonObject{{"nombre", "Medicamentos"}, {"madre", false}}));
    const QJsonArray puestas =
        _c->leerUno(kPlantilla, id, {"pos_categ_ids"}).value("pos_categ_ids").toArray();
    // parent_id comes back as an [id, name] pair; index 1 is the parent's name.
    QCOMPARE(_c->leerUno(QStringLiteral("pos.category"), puestas.at(0).toInteger(), {"name", "parent_id"})
                 .value("parent_id")
                 .toArray()
                 .at(1)
                 .toString(),
             QStringLiteral("Medicamentos"));
    // Otra vez la misma: no se repite la categoría.
    _c->llamar(
        kPlantilla, QStringLiteral("aplicar_departamentos"),
        lista(lista(QJsonObject{{"id", id}, {"categoria", "ANTIBIÓTICOS"}, {"madre", "medicamentos"}})));
    QCOMPARE(_c->leerUno(kPlantilla, id, {"pos_categ_ids"}).value("pos_categ_ids").toArray(), puestas);

    // An ISO date is stored as given; false clears it; a day/month/year string is rejected with
    // ValidationError.
    _c->llamar(kPlantilla, QStringLiteral("fijar_vencimiento_app"), lista(id, QStringLiteral("2027-01-31")));
    QCOMPARE(_c->leerUno(kPlantilla, id, {"tarin_vencimiento"}).value("tarin_vencimiento").toString(),
             QStringLiteral("2027-01-31"));
    _c->llamar(kPlantilla, QStringLiteral("fijar_vencimiento_app"), lista(id, false));
    QCOMPARE(_c->leerUno(kPlantilla, id, {"tarin_vencimiento"}).value("tarin_vencimiento"),
             QJsonValue(false));
    QCOMPARE(datoDeError(_c->sobre(kPlantilla, QStringLiteral("fijar_vencimiento_app"),
                                   lista(id, QStringLiteral("31/01/2027"))),
                         QStringLiteral("name")),
             QStringLiteral("odoo.exceptions.ValidationError"));
}

// Creates the application object and runs the slots in declaration order.
QTEST_MAIN(PruebaServidorEntrada)
#include "prueba_servidor_entrada.moc"
