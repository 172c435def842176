// Núcleo de la entrada de mercancía contra el servidor falso: la lectura en vivo de la factura (líneas que
// llegan mientras se lee, cortes, estados malos y la lectura de una vez), la foto para leer, y lo que se
// manda al aplicar la entrada.

#include "core/inventory/entrada_factura.h"
#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"
#include "tests/support/factura_prueba.h"
#include "tests/support/json_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/sesion_falsa.h"
#include "tests/support/tarea.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtTest>

namespace {

// The model every RPC in these tests is registered on and checked against. The method name alone
// (kTicket, kLeer, kReconciliar, or the literal in argumentosAplicar) tells the calls apart.
const QString kPlantilla = QStringLiteral("product.template");
// The ticket method. darTicket answers it with a URL built from the fake server's base plus kRuta,
// so the reader is sent back to this same fake server.
const QString kTicket = QStringLiteral("ticket_lectura_factura");
// The one-shot reading method. Tests expect it to be called only when the live stream delivered no
// line, and check that it is absent in every other case.
const QString kLeer = QStringLiteral("leer_factura");
// The reconciliation method. finDeLaLectura expects exactly one call when the "fin" event carries
// lines of its own, and none when it does not.
const QString kReconciliar = QStringLiteral("reconciliar_itbis_app");
// The streamed endpoint path. The ticket URL and every transmitir, soltar, terminar and
// cortarTransmision call must use this same path, or the reader would reach a route nobody
// programmed.
const QString kRuta = QStringLiteral("/lectura/en-vivo");

// Turns a reading's lines into their descriptions, in order, so a whole result can be compared
// with one QStringList. An empty list gives an empty list.
QStringList descripciones(const QList<LineaFactura>& lineas)
{
    QStringList d;
    for (const LineaFactura& l : lineas)
        d.append(l.descripcion);
    return d;
}

// Builds a solid-colour image of the given size and encodes it in the given format. fotoParaLeer
// feeds PNG in, so finding JPEG in the output proves the bytes were re-encoded.
QByteArray imagen(int ancho, int alto, const char* formato)
{
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return bytes;
}

} // namespace

// Registers both types as metatypes so they can serve as data-table columns: QList<QByteArray> for
// the chunks and std::optional<double> for totalDeclarado.
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(std::optional<double>)

class PruebaEntradaFactura : public QObject, protected SesionFalsa
{
    Q_OBJECT

    void darTicket()
    {
        // A usable ticket: ok is true, the URL points at the fake streamed path, and the ticket is
        // "t-77". cuerpoPorLineas later expects it in the Authorization header as "Ticket t-77".
        _falso->responder(kPlantilla, kTicket,
                          QJsonObject{{"ok", true}, {"url", _falso->base() + kRuta}, {"ticket", "t-77"}});
    }

    // Arranca la lectura en vivo y anota cada evento en el orden en que llega.
    std::shared_ptr<Desenlace<Nada>> leerEnVivo(QList<QJsonObject>& eventos)
    {
        // The callback captures eventos by reference, so the caller's list must outlive the
        // coroutine. Every caller keeps the list local and waits with ESPERAR before returning.
        return arrancar(
            _odoo->leerFacturaStream(QStringLiteral("Rk9UTw=="), [&eventos](const QJsonObject& e) {
                eventos.append(e);
                // Returning true asks the reader to keep consuming. The stop path is exercised
                // through LecturaFactura in lectorQueSeVaDejaDeLeer instead.
                return true;
            }));
    }

private Q_SLOTS:
    // Each test starts with a fresh session and fake server, so programmed answers and recorded
    // calls never leak from one row to the next.
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // ---- lectura en vivo ----

    void cuerpoPorLineas_data()
    {
        // The chunks are written to the stream exactly as given, so one JSON line can be split
        // across two chunks.
        QTest::addColumn<QList<QByteArray>>("trozos");
        QTest::addColumn<QStringList>("descripciones"); // de los eventos entregados, en orden
        // Lines holding only spaces, tabs or newlines produce no event; only the two eventoLinea
        // chunks reach the callback.
        QTest::newRow("líneas en blanco y con espacios se saltan")
            << QList<QByteArray>{"\n   \n", eventoLinea("Arroz", 2, 50), "\t\n", eventoLinea("Sal", 1, 20)}
            << QStringList{"Arroz", "Sal"};
        // An array, a plain word, broken JSON and a bare number are each dropped on their own
        // without ending the stream, so "Café" still arrives after "{roto" and "42".
        QTest::newRow("arreglos y palabras sueltas se saltan; la lectura sigue")
            << QList<QByteArray>{"[1, 2]\n", "leyendo...\n", eventoLinea("Aceite", 3, 210),
                                 "{roto\n",  "42\n",         eventoLinea("Café", 1, 95)}
            << QStringList{"Aceite", "Café"};
        // The first object is split in the middle of a key and ends in CRLF, and the last has no
        // newline at all. The reader must join chunks, drop the CR and flush the pending line when
        // the stream closes.
        QTest::newRow("una línea partida entre trozos, CRLF y la última sin salto")
            << QList<QByteArray>{"{\"tipo\": \"linea\", \"descrip", "cion\": \"Azúcar\"}\r\n",
                                 "{\"tipo\": \"linea\", \"descripcion\": \"Harina\"}"}
            << QStringList{"Azúcar", "Harina"};
    }
    void cuerpoPorLineas()
    {
        QFETCH(QList<QByteArray>, trozos);
        QFETCH(QStringList, descripciones);
        darTicket();
        // The whole response is queued before the reading starts: the stream is opened, every
        // chunk is pushed, then it is closed.
        _falso->transmitir(kRuta);
        for (const QByteArray& t : trozos)
            _falso->soltar(kRuta, t);
        _falso->terminar(kRuta);

        QList<QJsonObject> eventos;
        auto d = leerEnVivo(eventos);
        ESPERAR(d);
        // QVERIFY2 prints the reader's error text on failure rather than just the failed
        // condition.
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QStringList vistas;
        for (const QJsonObject& e : eventos)
            vistas.append(e.value("descripcion").toString());
        QCOMPARE(vistas, descripciones);

        const auto pedidos = _falso->llamadas();
        // Finds the streamed request among all recorded calls so the way it was sent can be
        // checked.
        const auto it =
            std::find_if(pedidos.begin(), pedidos.end(), [](const auto& l) { return l.ruta == kRuta; });
        QVERIFY(it != pedidos.end());
        // The ticket travels only in the header, prefixed with "Ticket ". The body, checked two
        // lines below, holds nothing but the image under imagen_b64.
        QCOMPARE(it->cabecera("Authorization"), QByteArray("Ticket t-77"));
        QCOMPARE(it->cabecera("Content-Type"), QByteArray("application/json"));
        QCOMPARE(it->cuerpo, (QJsonObject{{"imagen_b64", "Rk9UTw=="}}));
    }

    // Cada línea llega a quien lee en cuanto el servidor la escribe, no al final.
    void lineaLlegaAntesDelFin()
    {
        darTicket();
        _falso->transmitir(kRuta);
        QList<QJsonObject> eventos;
        auto d = leerEnVivo(eventos);
        // Waits until the reader has really opened the stream, so the next line is written to a
        // live connection rather than queued before it.
        QTRY_VERIFY(_falso->transmisionAbierta(kRuta));

        _falso->soltar(kRuta, eventoLinea("Arroz", 2, 50));
        QTRY_COMPARE(eventos.size(), 1);
        // One event is already in the list while the task is still running, which proves lines are
        // delivered as they are written and not at the end.
        QVERIFY(!d->listo);

        // The "fin" event is also passed to the callback, so the list ends with two entries, the
        // second of type fin.
        _falso->soltar(kRuta, R"({"tipo": "fin", "lineas": []})"
                              "\n");
        _falso->terminar(kRuta);
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(eventos.size(), 2);
        QCOMPARE(eventos.at(1).value("tipo").toString(), QStringLiteral("fin"));
    }

    void sinTicket_data()
    {
        // Each row is a ticket answer that is unusable in a different way: ok false, no url,
        // ticket false, or not an object. A null row makes the server raise an error instead.
        QTest::addColumn<QJsonValue>("ticket"); // null: el servidor contesta un error
        QTest::newRow("ok falso") << valor(R"({"ok": false, "url": "x", "ticket": "t"})");
        QTest::newRow("sin url") << valor(R"({"ok": true, "ticket": "t"})");
        QTest::newRow("ticket false") << valor(R"({"ok": true, "url": "x", "ticket": false})");
        QTest::newRow("no es objeto") << valor(R"([true])");
        QTest::newRow("error del servidor") << QJsonValue();
    }
    void sinTicket()
    {
        QFETCH(QJsonValue, ticket);
        if (ticket.isNull())
            _falso->fallar(kPlantilla, kTicket, "odoo.exceptions.UserError", "sin OCR");
        else
            _falso->responder(kPlantilla, kTicket, ticket);
        QList<QJsonObject> eventos;
        auto d = leerEnVivo(eventos);
        ESPERAR(d);
        // A missing ticket does not fail the task. The reader emits one error event with motivo
        // sin_ticket, and the single recorded call is the ticket request, so the stream is never
        // opened.
        QVERIFY(!d->error);
        QCOMPARE(eventos, (QList<QJsonObject>{{{"tipo", "error"}, {"motivo", "sin_ticket"}}}));
        QCOMPARE(_falso->llamadas().size(), 1);
    }

    void estadoMaloEsEvento()
    {
        darTicket();
        // A 413 status on the stream becomes an event whose motivo is "http_" plus the status,
        // even though the body is a valid "{}" line. The task itself succeeds.
        _falso->programarRuta(kRuta,
                              ServidorFalso::Respuesta::crudo("{}\n", "application/json").conEstado(413));
        QList<QJsonObject> eventos;
        auto d = leerEnVivo(eventos);
        ESPERAR(d);
        QVERIFY(!d->error);
        QCOMPARE(eventos, (QList<QJsonObject>{{{"tipo", "error"}, {"motivo", "http_413"}}}));
    }

    void comienzoTardioAgotaElTiempo()
    {
        darTicket();
        // The response waits 60 s while the first-byte limit below is 50 ms. The reading therefore
        // gives up long before: the task fails with TiempoAgotado and no event is delivered.
        _falso->programarRuta(kRuta, ServidorFalso::Respuesta::crudo("").conDemora(60000));
        _odoo->tiempoPrimerByteMs = 50;
        QList<QJsonObject> eventos;
        auto d = leerEnVivo(eventos);
        ESPERAR(d);
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::TiempoAgotado));
        QVERIFY(eventos.isEmpty());
    }

    // ---- lectura completa: lo que queda para la pantalla ----

    void corteTrasTresLineasConservaLoLeido()
    {
        darTicket();
        _falso->transmitir(kRuta);
        // LecturaFactura holds what the screen shows (lines, supplier, number, warning, the
        // leyendo flag) and is filled while leer runs.
        LecturaFactura lectura;
        auto d = arrancar(lectura.leer(_odoo, QStringLiteral("Rk9UTw==")));
        QTRY_VERIFY(_falso->transmisionAbierta(kRuta));
        _falso->soltar(kRuta, R"({"tipo": "cabecera", "suplidor": "Distribuidora Caribe", "numero": "B-9"})"
                              "\n");
        // Three lines concatenated into one chunk arrive in a single write and must each be split
        // out.
        _falso->soltar(kRuta, eventoLinea("Arroz", 2, 50) + eventoLinea("Sal", 1, 20) +
                                  eventoLinea("Aceite", 3, 210));
        QTRY_COMPARE(lectura.lineas.size(), 3);
        // Still reading after three lines, because no fin event has been sent yet.
        QVERIFY(lectura.leyendo);
        // Cutting the connection mid-stream keeps everything read so far: three lines, the
        // supplier from the header event, and the kAvisoCorte warning, with no error.
        _falso->cortarTransmision(kRuta);
        ESPERAR(d);

        QVERIFY(!lectura.leyendo);
        QCOMPARE(descripciones(lectura.lineas), (QStringList{"Arroz", "Sal", "Aceite"}));
        QCOMPARE(lectura.aviso, std::optional(kAvisoCorte));
        QCOMPARE(lectura.suplidor, std::optional<QString>("Distribuidora Caribe"));
        QVERIFY(!lectura.error);
        // A cut that already produced lines triggers neither the one-shot reading nor the
        // reconciliation.
        QVERIFY(_falso->llamadas(kPlantilla, kLeer).isEmpty());
        QVERIFY(_falso->llamadas(kPlantilla, kReconciliar).isEmpty());
    }

    // Sin ninguna línea en vivo, la lectura de una vez toma el relevo.
    void sinLineasLeeDeUnaVez_data()
    {
        QTest::addColumn<int>("estado");       // del punto en vivo; 0: se corta sin contestar
        QTest::addColumn<QJsonValue>("leida"); // respuesta de leer_factura; null: 413 con HTML
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QString>("aviso"); // vacío: ninguno
        // One good one-shot answer shared by the rows that expect success. numero 77 comes back as
        // the string "77", fecha false becomes nullopt, and itbis_aplicado becomes itbisPct.
        const QJsonValue buena = valor(R"({"suplidor": "Casa X", "numero": 77, "fecha": false,
            "itbis_aplicado": 18, "lineas": [{"descripcion": "Jabón", "cantidad": 6, "costo": 30}]})");
        // Statuses 401 and 413, and a cut before the first line, all fall back to leer_factura,
        // whose answer then supplies the lines.
        QTest::newRow("401") << 401 << buena << QStringList{"Jabón"} << QString();
        QTest::newRow("413") << 413 << buena << QStringList{"Jabón"} << QString();
        QTest::newRow("corte antes de la primera línea") << 0 << buena << QStringList{"Jabón"} << QString();
        // When leer_factura rejects, the reading keeps a single blank hand-entry line and sets a
        // warning. With no mensaje, the warning is the generic "No se pudo leer".
        QTest::newRow("leer_factura rechaza sin mensaje")
            << 401 << valor(R"({"error": true})") << QStringList{""} << QStringLiteral("No se pudo leer");
        QTest::newRow("leer_factura rechaza con mensaje")
            << 401 << valor(R"({"error": "ocr", "mensaje": "Foto borrosa"})") << QStringList{""}
            << QStringLiteral("Foto borrosa");
        // A 413 with an HTML body from leer_factura gives a warning specific to an oversized photo
        // rather than the generic one.
        QTest::newRow("leer_factura también falla por tamaño")
            << 413 << QJsonValue() << QStringList{""}
            << QStringLiteral(
                   "La foto pesa demasiado; tómala con menos resolución. Escribe las líneas a mano o "
                   "reintenta.");
    }
    void sinLineasLeeDeUnaVez()
    {
        QFETCH(int, estado);
        QFETCH(QJsonValue, leida);
        QFETCH(QStringList, lineas);
        QFETCH(QString, aviso);
        darTicket();
        // Row value 0: the stream is opened and cut before any byte, rather than answered with a
        // status.
        if (estado == 0) {
            _falso->transmitir(kRuta);
            _falso->cortarTransmision(kRuta);
        } else {
            _falso->programarRuta(kRuta, ServidorFalso::Respuesta::crudo("no").conEstado(estado));
        }
        if (leida.isNull())
            _falso->programar(kPlantilla, kLeer,
                              ServidorFalso::Respuesta::crudo("<html>Too Large</html>").conEstado(413));
        else
            _falso->responder(kPlantilla, kLeer, leida);

        LecturaFactura lectura;
        auto d = arrancar(lectura.leer(_odoo, QStringLiteral("Rk9UTw==")));
        ESPERAR(d);
        QCOMPARE(descripciones(lectura.lineas), lineas);
        QCOMPARE(lectura.aviso.value_or(QString()), aviso);
        QVERIFY(!lectura.error);
        QVERIFY(!lectura.leyendo);
        // unica returns the one recorded call for that method. The one-shot reading sends the same
        // base64 image as its only positional argument and the mimetype image/jpeg as a keyword.
        const auto llamada = unica(kPlantilla, kLeer);
        QCOMPARE(llamada.args(), (QJsonArray{"Rk9UTw=="}));
        QCOMPARE(llamada.kwargs(), (QJsonObject{{"mimetype", "image/jpeg"}}));
        if (aviso.isEmpty()) {
            QCOMPARE(lectura.suplidor, std::optional<QString>("Casa X"));
            QCOMPARE(lectura.numero, std::optional<QString>("77"));
            QCOMPARE(lectura.fecha, std::nullopt);
            QCOMPARE(lectura.itbisPct, 18.0);
            QCOMPARE(lectura.lineas.at(0).cantidad, 6.0);
        } else {
            // On failure the lines are exactly one LineaFactura::aMano(), the same value
            // lineasParaEmparejar discards further down.
            QCOMPARE(lectura.lineas, (QList<LineaFactura>{LineaFactura::aMano()}));
        }
    }

    // Si quien lee muere o la detiene a mitad, la lectura deja de consumir y cierra la conexión sin tocarlo.
    void lectorQueSeVaDejaDeLeer_data()
    {
        QTest::addColumn<bool>("muere"); // si no, se detiene y conserva lo leído
        QTest::newRow("muere") << true;
        QTest::newRow("se detiene") << false;
    }
    void lectorQueSeVaDejaDeLeer()
    {
        QFETCH(bool, muere);
        darTicket();
        _falso->transmitir(kRuta);
        // Allocated on the heap so the "muere" row can delete it while leer is still running.
        auto* lectura = new LecturaFactura;
        auto d = arrancar(lectura->leer(_odoo, QStringLiteral("Rk9UTw==")));
        _falso->soltar(kRuta, eventoLinea("Arroz", 2, 50));
        QTRY_COMPARE(lectura->lineas.size(), 1);
        if (muere)
            delete lectura;
        else
            lectura->detener();
        // A second line is pushed after the reading was deleted or stopped. It must not be written
        // into the reading, which in the "muere" row no longer exists.
        _falso->soltar(kRuta, eventoLinea("Sal", 1, 20));
        ESPERAR(d);
        QVERIFY(!d->error);
        // The connection is closed from the reading side, since the server never called terminar.
        // No one-shot fallback follows even though the reading ended early.
        QTRY_VERIFY(!_falso->transmisionAbierta(kRuta));
        QVERIFY(_falso->llamadas(kPlantilla, kLeer).isEmpty());
        // Stopping keeps only "Arroz" and sets no warning, unlike the cut in
        // corteTrasTresLineasConservaLoLeido.
        if (!muere) {
            QVERIFY(!lectura->leyendo);
            QCOMPARE(descripciones(lectura->lineas), QStringList{"Arroz"});
            QVERIFY(!lectura->aviso);
            delete lectura;
        }
    }

    // "fin" con líneas reemplaza y reconcilia; "fin" sin líneas conserva las transmitidas y no reconcilia.
    void finDeLaLectura_data()
    {
        QTest::addColumn<QByteArray>("fin");
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<bool>("reconcilia");
        QTest::addColumn<double>("itbis");
        QTest::addColumn<std::optional<double>>("totalDeclarado");
        // Without lines, the streamed Arroz and Sal stay, itbis remains 0, and total_declarado 0
        // gives nullopt. The fin numero F-2 still replaces the F-1 from the header event.
        QTest::newRow("fin sin líneas")
            << QByteArray(R"({"tipo": "fin", "lineas": [], "numero": "F-2", "total_declarado": 0})")
            << QStringList{"Arroz", "Sal"} << false << 0.0 << std::optional<double>();
        // With lines, fin's line and its 1180 total are sent to the reconciliation. Its answer
        // ("ajustado", itbis 18) becomes the reading. The replace call keeps the event on one
        // stream line.
        QTest::newRow("fin con líneas")
            << QByteArray(R"({"tipo": "fin", "total_declarado": 1180, "numero": "F-2",
                 "lineas": [{"descripcion": "Arroz 25 lb", "cantidad": 2, "costo": 500}]})")
                   .replace('\n', ' ')
            << QStringList{"Arroz 25 lb ajustado"} << true << 18.0 << std::optional<double>(1180);
    }
    void finDeLaLectura()
    {
        QFETCH(QByteArray, fin);
        QFETCH(QStringList, lineas);
        QFETCH(bool, reconcilia);
        QFETCH(double, itbis);
        QFETCH(std::optional<double>, totalDeclarado);
        darTicket();
        // The reconciliation answer is programmed for both rows; the "fin sin líneas" row checks
        // that it is never requested.
        _falso->responder(kPlantilla, kReconciliar, valor(R"({"itbis_aplicado": 18,
            "lineas": [{"descripcion": "Arroz 25 lb ajustado", "cantidad": 2, "costo": 423.73}]})"));
        _falso->transmitir(kRuta);
        _falso->soltar(kRuta, R"({"tipo": "cabecera", "suplidor": "Casa X", "numero": "F-1"})"
                              "\n");
        _falso->soltar(kRuta, eventoLinea("Arroz", 2, 50) + eventoLinea("Sal", 1, 20));
        _falso->soltar(kRuta, fin + '\n');
        _falso->terminar(kRuta);

        LecturaFactura lectura;
        auto d = arrancar(lectura.leer(_odoo, QStringLiteral("Rk9UTw==")));
        ESPERAR(d);
        QCOMPARE(descripciones(lectura.lineas), lineas);
        QCOMPARE(lectura.itbisPct, itbis);
        QCOMPARE(lectura.totalDeclarado, totalDeclarado);
        QCOMPARE(lectura.suplidor, std::optional<QString>("Casa X"));
        QCOMPARE(lectura.numero, std::optional<QString>("F-2"));
        QVERIFY(!lectura.aviso);
        QVERIFY(_falso->llamadas(kPlantilla, kLeer).isEmpty());
        const auto llamadas = _falso->llamadas(kPlantilla, kReconciliar);
        QCOMPARE(llamadas.size(), reconcilia ? 1 : 0);
        if (reconcilia) {
            // The reconciliation receives fin's lines as JSON objects first and the declared total
            // second.
            QCOMPARE(
                llamadas.at(0).args(),
                valor(R"([[{"descripcion": "Arroz 25 lb", "cantidad": 2, "costo": 500}], 1180])").toArray());
        }
    }

    // ---- lectura de registros ----

    void lineaDesdeYHaciaJson()
    {
        // A false description and a null cantidad are read as an empty string and 0 rather than
        // rejected.
        const LineaFactura l = LineaFactura::desde(
            valor(R"({"descripcion": false, "cantidad": null, "costo": 12.5, "precio_referido": 0,
                      "estimacion_mercado": 30})")
                .toObject());
        // The expected value lists the same figures in the LineaFactura brace order: empty text,
        // 0, 12.5, 0 and 30.
        QCOMPARE(l, (LineaFactura{QString(), 0, 12.5, 0, 30}));
        // aJson writes the description as "" and leaves out the zero precio_referido, while
        // keeping the zero cantidad.
        QCOMPARE(l.aJson(), valor(R"({"descripcion": "", "cantidad": 0, "costo": 12.5,
                                      "estimacion_mercado": 30})")
                                .toObject());
    }

    void lineasParaEmparejarSoloConDescripcionYCantidad()
    {
        // Only lines with a non-blank description and a quantity above zero pass. The blank "   ",
        // quantity 0 and quantity -1 drop out, while " Café " with 0.5 passes with its spaces
        // untouched.
        const QList<LineaFactura> lineas{{"Arroz", 2, 50, 0, 0},
                                         {"   ", 3, 10, 0, 0},
                                         {"Sal", 0, 20, 0, 0},
                                         {" Café ", 0.5, 95, 0, 0},
                                         {"Leche", -1, 40, 0, 0}};
        QCOMPARE(descripciones(lineasParaEmparejar(lineas)), (QStringList{"Arroz", " Café "}));
        // A lone hand-entry line leaves nothing to match.
        QVERIFY(lineasParaEmparejar({LineaFactura::aMano()}).isEmpty());
    }

    // ---- foto para leer ----

    void fotoParaLeer_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QSize>("tamano"); // vacío: los bytes salen como llegaron
        // The longest side is capped at 2200 and the aspect ratio is kept: 4000 × 0.55 = 2200 and
        // 3000 × 0.55 = 1650.
        QTest::newRow("3000 × 4000 baja a 1650 × 2200") << imagen(3000, 4000, "PNG") << QSize(1650, 2200);
        // The same cap on a wide image: 4000 × 0.55 = 2200 and 1000 × 0.55 = 550.
        QTest::newRow("4000 × 1000 baja a 2200 × 550") << imagen(4000, 1000, "PNG") << QSize(2200, 550);
        // Already under the cap, but the PNG still comes out as JPEG at its own size.
        QTest::newRow("1600 × 1200 se recodifica sin escalar")
            << imagen(1600, 1200, "PNG") << QSize(1600, 1200);
        // Bytes that do not decode as an image are returned unchanged, not turned into an error.
        QTest::newRow("bytes que no son imagen") << QByteArray("no soy una foto") << QSize();
    }
    void fotoParaLeer()
    {
        QFETCH(QByteArray, entrada);
        QFETCH(QSize, tamano);
        auto d = arrancar(reducirParaOCR(entrada));
        ESPERAR(d);
        const QByteArray salida = *d->valor;
        // An empty QSize marks the rows whose output must be byte-for-byte the input.
        if (tamano.isEmpty()) {
            QCOMPARE(salida, entrada);
            return;
        }
        QBuffer b;
        b.setData(salida);
        // QImageReader reads the format and size from the header, without decoding the whole
        // image.
        QImageReader lector(&b);
        QCOMPARE(lector.format(), QByteArray("jpeg"));
        QCOMPARE(lector.size(), tamano);
    }

    // ---- decisiones y aplicar ----

    void decisionAJson_data()
    {
        QTest::addColumn<QJsonValue>("propuesta");
        QTest::addColumn<QJsonValue>("cambios"); // lo que el usuario tocó
        QTest::addColumn<QJsonValue>("esperado");
        const QJsonValue crear = valor(R"({"linea": "Galleta Club", "cantidad": 12, "costo_factura": 15,
            "accion": "CREAR", "venta_sugerida": 25, "departamento_sugerido_id": 4, "producto_id": false})");
        const QJsonValue sumar = valor(R"({"linea": "ARROZ SELECTO", "cantidad": 5, "costo_factura": 40,
            "accion": "SUMAR", "producto_id": 31, "producto": "Arroz Selecto", "venta_actual": 55})");
        const QJsonValue confirmar = valor(R"({"linea": "ACEITE 1L", "cantidad": 2, "costo_factura": 180,
            "accion": "CONFIRMAR", "producto_id": 8, "venta_actual": 230})");
        // CREAR with no edits takes nombre and descripcion from linea, venta from venta_sugerida,
        // and departamento_id from departamento_sugerido_id. producto_id false is left out.
        QTest::newRow("crear con la venta sugerida y el departamento")
            << crear << valor("{}")
            << valor(R"({"accion": "CREAR", "nombre": "Galleta Club", "descripcion": "Galleta Club",
                         "cantidad": 12, "costo": 15, "venta": 25, "departamento_id": 4})");
        // A blank nombre falls back to linea, a venta of 0 is left out, and imagen is passed
        // through as given.
        QTest::newRow("crear con nombre en blanco, sin venta, con foto")
            << crear << valor(R"({"nombre": "   ", "venta": 0, "imagen": "SU1H"})")
            << valor(R"({"accion": "CREAR", "nombre": "Galleta Club", "descripcion": "Galleta Club",
                         "cantidad": 12, "costo": 15, "departamento_id": 4, "imagen": "SU1H"})");
        // SUMAR leaves out venta unless cambiarPrecio is set, even when the user typed a new
        // price.
        QTest::newRow("sumar sin cambiar precio no manda venta")
            << sumar << valor(R"({"venta": 60})")
            << valor(R"({"accion": "SUMAR", "producto_id": 31, "descripcion": "ARROZ SELECTO",
                         "cantidad": 5, "costo": 40})");
        QTest::newRow("sumar cambiando precio")
            << sumar << valor(R"({"venta": 60, "cambiarPrecio": true})")
            << valor(R"({"accion": "SUMAR", "producto_id": 31, "descripcion": "ARROZ SELECTO",
                         "cantidad": 5, "costo": 40, "venta": 60})");
        // CONFIRMAR becomes SUMAR on its producto_id unless it is marked new. In that case it
        // becomes CREAR, with venta taken from venta_actual (230).
        QTest::newRow("confirmar confirmado va como sumar")
            << confirmar << valor(R"({"esNuevo": false})")
            << valor(R"({"accion": "SUMAR", "producto_id": 8, "descripcion": "ACEITE 1L",
                         "cantidad": 2, "costo": 180})");
        QTest::newRow("confirmar marcado nuevo crea")
            << confirmar << valor(R"({"esNuevo": true})")
            << valor(R"({"accion": "CREAR", "nombre": "ACEITE 1L", "descripcion": "ACEITE 1L",
                         "cantidad": 2, "costo": 180, "venta": 230})");
        // enlazadoId turns a CREAR into SUMAR on the chosen product (90) and drops the creation
        // fields.
        QTest::newRow("crear enlazado a mano suma al elegido")
            << crear << valor(R"({"enlazadoId": 90})")
            << valor(R"({"accion": "SUMAR", "producto_id": 90, "descripcion": "Galleta Club",
                         "cantidad": 12, "costo": 15})");
        QTest::newRow("opciones sin puestas no van")
            << sumar << valor(R"({"opciones": true})")
            << valor(R"({"accion": "SUMAR", "producto_id": 31, "descripcion": "ARROZ SELECTO",
                         "cantidad": 5, "costo": 40})");
        // Options are sent only when opcionesPuestas is set. Then clasificacion, venta_por and
        // reglas sit flat in the decision object.
        QTest::newRow("opciones puestas van con sus reglas")
            << sumar << valor(R"({"opciones": true, "opcionesPuestas": true})")
            << valor(R"({"accion": "SUMAR", "producto_id": 31, "descripcion": "ARROZ SELECTO",
                         "cantidad": 5, "costo": 40, "clasificacion": "consumible", "venta_por": "paquete",
                         "reglas": [{"desde": 12, "precio": 50}]})");
    }
    void decisionAJson()
    {
        QFETCH(QJsonValue, propuesta);
        QFETCH(QJsonValue, cambios);
        QFETCH(QJsonValue, esperado);
        // Builds the initial decision from the proposal, then applies only the keys present in the
        // row, the way the user would edit it.
        _Decision d = _Decision::desde(PropuestaLinea::desde(propuesta.toObject()));
        const QJsonObject c = cambios.toObject();
        if (c.contains("nombre")) d.nombre = c.value("nombre").toString();
        if (c.contains("venta")) d.venta = c.value("venta").toDouble();
        if (c.contains("cambiarPrecio")) d.cambiarPrecio = true;
        if (c.contains("esNuevo")) d.esNuevo = c.value("esNuevo").toBool();
        if (c.contains("imagen")) d.imagen = c.value("imagen").toString();
        if (c.contains("enlazadoId")) d.enlazadoId = c.value("enlazadoId").toInt();
        if (c.contains("opciones")) {
            OpcionesProducto o;
            o.clasificacion = QStringLiteral("consumible");
            o.ventaPor = QStringLiteral("paquete");
            o.reglas = {{12, 50}};
            d.opciones = o;
        }
        // Always assigned: a missing key reads as false.
        d.opcionesPuestas = c.value("opcionesPuestas").toBool();
        QCOMPARE(d.aJson(), esperado.toObject());
    }

    void decisionInicial()
    {
        const auto desde = [](const char* json) {
            return _Decision::desde(PropuestaLinea::desde(valor(json).toObject()));
        };
        // With no accion the line is a creation: not approved, new, and creating. A negative
        // venta_sugerida becomes 0 rather than falling back to venta_actual 9.
        const _Decision crear = desde(R"({"linea": "X", "venta_sugerida": -3, "venta_actual": 9})");
        QVERIFY(!crear.aprobada && crear.esNuevo && crear.crea());
        QCOMPARE(crear.venta, 0.0);
        const _Decision sumar =
            desde(R"({"linea": "X", "accion": "SUMAR", "venta_actual": 9, "producto_id": 3.5})");
        QVERIFY(sumar.aprobada && !sumar.esNuevo && !sumar.crea());
        QCOMPARE(sumar.venta, 9.0);
        QCOMPARE(sumar.linea.productoId, std::nullopt);
        // CONFIRMAR starts neither approved nor new, and aprendido 1 is not read as true.
        const _Decision confirmar = desde(R"({"linea": "X", "accion": "CONFIRMAR", "aprendido": 1})");
        QVERIFY(!confirmar.aprobada && !confirmar.esNuevo && !confirmar.linea.aprendido);
    }

    void cuadraConFactura_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("declarado");
        QTest::addColumn<bool>("cuadra");
        // The row names give the margin: 21.40 when 1020 is declared and 21.60 when 1030 is
        // declared. All four rows fit 1 plus 2% of the declared amount.
        QTest::newRow("20 de diferencia contra 21.40 de margen") << 1000.0 << 1020.0 << true;
        QTest::newRow("30 de diferencia contra 21.60 de margen") << 1000.0 << 1030.0 << false;
        QTest::newRow("por encima también cuenta") << 1030.0 << 1000.0 << false;
        // 1021 against 1000 differs by 21, exactly the margin for 1000, and still counts: the
        // limit is inclusive.
        QTest::newRow("justo en el borde") << 1021.0 << 1000.0 << true;
    }
    void cuadraConFactura()
    {
        QFETCH(double, total);
        QFETCH(double, declarado);
        QFETCH(bool, cuadra);
        // The :: qualifier calls the free function rather than this slot of the same name.
        QCOMPARE(::cuadraConFactura(total, declarado), cuadra);
    }

    void argumentosAplicar_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("itbisPct");
        QTest::addColumn<QString>("suplidor");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("conSoporte");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QJsonValue>("kwargs");
        // A blank supplier, no number and zero tax leave only modo. Without a support PDF, the
        // support name is not sent either.
        QTest::newRow("solo el modo") << 500.0 << 0.0 << "  "
                                      << ""
                                      << "" << false << "credito" << valor(R"({"modo": "credito"})");
        // montoItbis(1180, 18) gives 180, the tax inside an 1180 total (1180 − 1180/1.18). The
        // supplier arrives trimmed, and the support name joins Entrada, the supplier and the date.
        QTest::newRow("todo") << 1180.0 << 18.0 << " Casa X "
                              << "2026-03-01"
                              << "B-12" << true << "contado"
                              << valor(R"({"itbis": 180, "proveedor": "Casa X", "soporte_pdf_b64": "UERG",
                                  "soporte_nombre": "Entrada Casa X 2026-03-01.pdf", "modo": "contado",
                                  "fecha": "2026-03-01", "num_factura": "B-12"})");
        // With neither supplier nor date, the support file is named just "Entrada.pdf".
        QTest::newRow("soporte sin suplidor ni fecha")
            << 100.0 << 0.0 << ""
            << ""
            << "" << true << "soporte"
            << valor(R"({"soporte_pdf_b64": "UERG", "soporte_nombre": "Entrada.pdf",
                                  "modo": "soporte"})");
        // A supplier without a date gives "Entrada Casa X.pdf", and num_factura is sent as given.
        QTest::newRow("suplidor sin fecha")
            << 100.0 << 0.0 << "Casa X"
            << ""
            << "7" << true << "credito" << valor(R"({"proveedor": "Casa X", "soporte_pdf_b64": "UERG",
                                  "soporte_nombre": "Entrada Casa X.pdf", "modo": "credito", "num_factura": "7"})");
    }
    void argumentosAplicar()
    {
        QFETCH(double, total);
        QFETCH(double, itbisPct);
        QFETCH(QString, suplidor);
        QFETCH(QString, fecha);
        QFETCH(QString, numero);
        QFETCH(bool, conSoporte);
        QFETCH(QString, modo);
        QFETCH(QJsonValue, kwargs);
        // The answer lists sumados both as a bare string and as an object, so both parsing paths
        // are covered.
        _falso->responder(kPlantilla, "aplicar_entrada_mercancia",
                          valor(R"({"aplicadas": 2, "total": 1180, "creados": [{"id": 5, "nombre": "Galleta",
                              "categoria": false}], "sumados": ["Arroz", {"id": 31, "nombre": "Sal",
                              "categoria": "Granos"}]})"));
        DatosEntrada datos;
        datos.itbis = montoItbis(total, itbisPct);
        datos.proveedor = suplidor;
        if (conSoporte) datos.soportePdfB64 = QStringLiteral("UERG");
        datos.soporteNombre = nombreSoporte(suplidor, fecha);
        datos.modo = modo;
        datos.fecha = fecha;
        datos.numFactura = numero;
        // The decisions go through unchanged as the only positional argument.
        const QJsonArray decisiones{QJsonObject{{"accion", "SUMAR"}, {"producto_id", 31}}};
        auto d = arrancar(_odoo->aplicarEntrada(decisiones, datos));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const auto llamada = unica(kPlantilla, "aplicar_entrada_mercancia");
        QCOMPARE(llamada.args(), (QJsonArray{decisiones}));
        QCOMPARE(llamada.kwargs(), kwargs.toObject());

        const ResultadoEntrada& r = *d->valor;
        QCOMPARE(r.aplicadas, 2);
        QCOMPARE(r.total, 1180.0);
        QCOMPARE(r.creados.size(), 1);
        // categoria false in a created product becomes "Otros".
        QCOMPARE(r.creados.at(0).categoria, QStringLiteral("Otros"));
        QCOMPARE(r.sumados.size(), 2);
        QCOMPARE(r.sumados.at(0).nombre, QStringLiteral("Arroz"));
        // A bare string in sumados becomes an entry with that name and id 0.
        QCOMPARE(r.sumados.at(0).id, 0);
        QCOMPARE(r.sumados.at(1).categoria, QStringLiteral("Granos"));
    }
};

// Runs without a widget application, because only network traffic and data are tested here.
QTEST_GUILESS_MAIN(PruebaEntradaFactura)
#include "prueba_entrada_factura.moc"
