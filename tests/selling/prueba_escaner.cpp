/*
 * Tests Escaner, which sits between physical key presses and the sale screen. It uses the time
 * between keys to tell a person from a barcode reader. Keys a person types go to TecladoVenta and
 * edit the selected line at once. A fast burst is buffered, and on Enter it is reported as Buscar
 * with the code, after undoing whatever the burst's first character did to the line. Caja wires a
 * Carrito, a TecladoVenta and an Escaner together and keeps a running millisecond counter that
 * each helper advances before sending a key. eventosConReloj instead installs a test clock and
 * sends QKeyEvents. Settings are reset before every test, so a scale configuration saved by
 * etiquetas does not leak into other tests.
 */
#include "tests/support/ajustes_memoria.h"
#include "core/platform/reloj.h"
#include "core/selling/balanza.h"
#include "core/selling/carrito.h"
#include "core/selling/escaner.h"
#include "core/selling/teclado_venta.h"

#include <QKeyEvent>
#include <QtTest>

using Resultado = Escaner::Resultado;
using Modo = TecladoVenta::Modo;

namespace {
// Carrito, teclado y lector juntos, como en la pantalla de venta; la hora la pone cada prueba.
struct Caja
{
    // Members are initialised in declaration order, so carrito must stay above teclado and
    // escaner, which are built with references to it.
    Carrito carrito;
    TecladoVenta teclado{carrito};
    Escaner escaner{carrito, teclado};
    // The time passed is cumulative: the first tecla(c, 500) sends 1500, and a following tecla(c,
    // 8) sends 1508.
    qint64 ms = 1000;

    // Sends a printable key with key code 0 and the character as its text, after adding the pause
    // to the clock.
    Escaner::Accion tecla(QChar c, qint64 pausa)
    {
        ms += pausa;
        return escaner.teclaFisica(0, QString(c), ms);
    }
    // Sends a key that has no text, such as Enter or Backspace. The default 500 ms gap is far
    // above the 60 ms burst limit, so a bare call counts as a person.
    Escaner::Accion especial(int k, qint64 pausa = 500)
    {
        ms += pausa;
        return escaner.teclaFisica(k, {}, ms);
    }
    // Una persona: cada tecla medio segundo después de la anterior.
    Escaner::Accion teclear(const QString& texto)
    {
        // An empty text returns a default-constructed Accion without sending any key.
        Escaner::Accion a;
        for (const QChar c : texto)
            a = tecla(c, 500);
        return a;
    }
    // El lector: una ráfaga a 8 ms por carácter y Enter.
    Escaner::Accion escanear(const QString& codigo, qint64 entre = 8, int enter = Qt::Key_Return)
    {
        // The first character comes 500 ms after the previous key, so it reaches the keypad as a
        // person's key. Only the following characters and the Enter come at the short gap. The
        // code must not be empty.
        tecla(codigo.at(0), 500);
        for (const QChar c : codigo.mid(1))
            tecla(c, entre);
        return especial(enter, entre);
    }
};

// Each Articulo is built from an id, a display name, empty reference data and a price. Carne costs
// 100, which is why 1.25 kg shows as RD$125.00 in etiquetas.
const Articulo arroz(1, "[A-1] Arroz", {}, 50);
const Articulo leche(2, "Leche", {}, 80);
const Articulo carne(5, "[C-5] Carne de res", {}, 100);
} // namespace

// Registers Resultado with Qt's metatype system so it can be used as a column type in the _data
// tables.
Q_DECLARE_METATYPE(Resultado)

class PruebaEscaner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before every test function and every data row, so each row starts with
    // empty in-memory settings.
    void init() { AjustesMemoria::instalarVacio(); }

    // El segundo carácter a 60 ms o menos del primero es del lector; más tarde, de una persona.
    void limite60ms_data()
    {
        // The limit is inclusive: at 60 ms the second key still belongs to the burst, and at 61 ms
        // it does not.
        QTest::addColumn<qint64>("pausa");
        QTest::addColumn<bool>("escaneo");
        QTest::newRow("8 ms") << qint64(8) << true;
        QTest::newRow("59 ms") << qint64(59) << true;
        QTest::newRow("60 ms") << qint64(60) << true;
        QTest::newRow("61 ms") << qint64(61) << false;
        QTest::newRow("400 ms") << qint64(400) << false;
    }
    void limite60ms()
    {
        QFETCH(qint64, pausa);
        QFETCH(bool, escaneo);
        // Sets the arroz line to quantity 3 so that the first key's effect can be told apart from
        // the earlier value.
        Caja k;
        k.carrito.agregar(arroz);
        k.carrito.fijarCantidad(1, 3);
        // The 7 arrives 500 ms after the start, so it acts as a person's key and replaces the
        // quantity: 3 becomes 7.
        QCOMPARE(k.tecla(u'7', 500).resultado, Resultado::Consumida);
        QCOMPARE(k.carrito.items().valor(1), 7.0);
        QCOMPARE(k.tecla(u'5', pausa).resultado, Resultado::Consumida);
        // ultimaTecla records the time of the last key sent, here the cumulative k.ms.
        QCOMPARE(k.escaner.ultimaTecla(), k.ms);
        // Dentro de la ráfaga la tecla no actúa; fuera, actúa y empieza otro posible escaneo
        QCOMPARE(k.carrito.items().valor(1), escaneo ? 7.0 : 75.0);
        // At 8 ms the 5 only joins the scan buffer, giving "75" with the line still at 7. At 400
        // ms it is typed as 75, and the scan buffer restarts with just "5".
        QCOMPARE(k.escaner.bufferEscaneo(), escaneo ? QStringLiteral("75") : QStringLiteral("5"));
    }

    // Un código de 13 dígitos que empieza con 7 sobre una línea con cantidad 3: el 7 cambia la cantidad un
    // momento, el Enter la devuelve a 3 y el producto escaneado entra una vez.
    void escaneoDeshaceElPrimerCaracter()
    {
        Caja k;
        k.carrito.agregar(arroz);
        k.carrito.fijarCantidad(1, 3);
        // The 7 comes 500 ms after the start and sets the quantity to 7. The next twelve digits at
        // 8 ms each are treated as a scan and do not touch the line.
        k.tecla(u'7', 500);
        QCOMPARE(k.carrito.items().valor(1), 7.0);
        for (const QChar c : QStringLiteral("501234567890"))
            k.tecla(c, 8);
        QCOMPARE(k.carrito.items().valor(1), 7.0);
        // The Enter ends the 13-character burst: the line goes back to 3, the buffer is emptied
        // and the whole code is returned for lookup.
        const auto a = k.especial(Qt::Key_Return, 8);
        QCOMPARE(a.resultado, Resultado::Buscar);
        QCOMPARE(a.escaneo.codigo, QStringLiteral("7501234567890"));
        // No scale configuration is installed, so the code to look up is the full code and there
        // is no label.
        QCOMPARE(a.escaneo.codigoBuscar(), QStringLiteral("7501234567890"));
        QVERIFY(!a.escaneo.etiqueta);
        QCOMPARE(k.carrito.items().valor(1), 3.0);
        QCOMPARE(k.escaner.bufferEscaneo(), QString());
        // Adding the found product returns an empty notice, appends leche as id 2 with quantity 1
        // and selects it, while arroz keeps its quantity of 3.
        QCOMPARE(k.escaner.agregarEncontrado(leche, a.escaneo), QString());
        QCOMPARE(k.carrito.items().claves(), (QList<int>{1, 2}));
        QCOMPARE(k.carrito.items().valor(2), 1.0);
        QCOMPARE(k.carrito.items().valor(1), 3.0);
        QCOMPARE(k.carrito.seleccionado(), std::optional<int>(2));
    }

    // Lo que el primer carácter cambió vuelve como estaba: descuento, precio, lo tecleado y el modo.
    void deshacerRestauraLaLinea_data()
    {
        // Each row pairs a keypad mode with a first character that changes the line in a different
        // way. The first three are 13-character numeric codes; the last three use %, + and - on an
        // 8-character code.
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("descuento") << Modo::Desc << "5012345678900";
        QTest::newRow("precio") << Modo::Precio << "9012345678900";
        QTest::newRow("cantidad con punto") << Modo::Cant << ".012345678900";
        QTest::newRow("% cambia el modo") << Modo::Cant << "%ABC-123";
        QTest::newRow("+ suma uno") << Modo::Precio << "+ABC-123";
        QTest::newRow("- saca la última unidad") << Modo::Cant << "-ABC-123";
    }
    void deshacerRestauraLaLinea()
    {
        QFETCH(Modo, modo);
        QFETCH(QString, codigo);
        Caja k;
        k.carrito.agregar(arroz);
        k.carrito.agregar(leche);
        k.carrito.agregar(carne);
        k.carrito.seleccionar(2);
        k.carrito.fijarDescuento(2, 15);
        k.carrito.fijarPrecio(2, 70);
        k.teclado.fijarModo(modo);
        // A person types 1 before the snapshot, so the restored state includes a non-empty keypad
        // buffer.
        k.teclear(QStringLiteral("1"));
        // The whole cart and the keypad buffer are captured after the human key and before the
        // scan, to compare against once the scan ends.
        const ContenidoCarrito antes = k.carrito.contenido();
        const QString buffer = k.teclado.bufferTeclado();
        QCOMPARE(k.escanear(codigo).resultado, Resultado::Buscar);
        QCOMPARE(k.carrito.items(), antes.items);
        QCOMPARE(k.carrito.descuentos(), antes.descuentos);
        QCOMPARE(k.carrito.precios(), antes.precios);
        QCOMPARE(k.carrito.seleccionado(), std::optional<int>(2));
        QCOMPARE(k.teclado.modoTeclado(), modo);
        QCOMPARE(k.teclado.bufferTeclado(), buffer);
        // Lo tecleado sigue donde estaba: otra tecla humana continúa el número
        if (modo == Modo::Cant) {
            // In Cant mode the keypad buffer "1" survived the scan, so typing 2 continues it to 12
            // instead of starting over.
            k.teclear(QStringLiteral("2"));
            QCOMPARE(k.carrito.items().valor(2), 12.0);
        }
    }

    // Una persona escribe 1 y 2 sobre la línea: 1, luego 12. Un solo carácter y Enter no es escaneo: cobrar.
    void teclasHumanas()
    {
        Caja k;
        k.carrito.agregar(arroz);
        // A single 1 on a fresh line sets quantity 1; a later 2, also 500 ms apart, appends and
        // gives 12.
        k.teclear(QStringLiteral("1"));
        QCOMPARE(k.carrito.items().valor(1), 1.0);
        k.teclear(QStringLiteral("2"));
        QCOMPARE(k.carrito.items().valor(1), 12.0);
        // Every human character also starts a new possible scan, so the buffer holds just "2".
        QCOMPARE(k.escaner.bufferEscaneo(), QStringLiteral("2"));
        // A one-character buffer followed by Enter is not a scan. With items in the cart the
        // result is Cobrar, the buffer is cleared and the line is left at 12.
        QCOMPARE(k.especial(Qt::Key_Return).resultado, Resultado::Cobrar);
        QCOMPARE(k.carrito.items().valor(1), 12.0);
        QCOMPARE(k.escaner.bufferEscaneo(), QString());
        // Enter solo, también
        QCOMPARE(k.especial(Qt::Key_Enter).resultado, Resultado::Cobrar);
    }

    void enterSinNada()
    {
        Caja k;
        // With an empty cart, Enter and digits are consumed and add nothing; Enter never returns
        // Cobrar here.
        QCOMPARE(k.especial(Qt::Key_Return).resultado, Resultado::Consumida);
        QCOMPARE(k.teclear(QStringLiteral("5")).resultado, Resultado::Consumida);
        QCOMPARE(k.especial(Qt::Key_Return).resultado, Resultado::Consumida);
        QVERIFY(k.carrito.vacio());
    }

    // Con el carrito vacío el primer carácter no hace nada y el escaneo funciona igual.
    void escaneoConCarritoVacio()
    {
        Caja k;
        // Key_Enter ends a scan just as Key_Return does, even when there is no line for the first
        // character to change.
        const auto a = k.escanear(QStringLiteral("7501234567890"), 8, Qt::Key_Enter);
        QCOMPARE(a.resultado, Resultado::Buscar);
        QCOMPARE(a.escaneo.codigo, QStringLiteral("7501234567890"));
        QVERIFY(k.carrito.vacio());
    }

    // Una ráfaga de 2 o 3 caracteres es demasiado corta para un código: se deshace y no se va a cobrar
    // con la cantidad que puso el primer carácter. Cuatro ya es un código.
    void rafagaCorta_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<Resultado>("resultado");
        // Bursts of 2 and 3 characters are consumed and discarded. From 4 characters on the burst
        // is looked up. In every row the line goes back to 3.
        QTest::newRow("2") << "75" << Resultado::Consumida;
        QTest::newRow("3") << "750" << Resultado::Consumida;
        QTest::newRow("4") << "7501" << Resultado::Buscar;
    }
    void rafagaCorta()
    {
        QFETCH(QString, codigo);
        QFETCH(Resultado, resultado);
        Caja k;
        k.carrito.agregar(arroz);
        k.carrito.fijarCantidad(1, 3);
        QCOMPARE(k.escanear(codigo).resultado, resultado);
        QCOMPARE(k.carrito.items().valor(1), 3.0);
    }

    void teclasDeBorrado_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<QString>("buffer");
        // Trace: "32" typed by a person sets the quantity to 32. The 5 at 10 ms joins the scan
        // buffer as "25". Backspace then drops the buffer and deletes one keypad character
        // (quantity 3, buffer "3"). Delete and Escape instead clear the keypad, leaving quantity 1
        // and an empty buffer.
        QTest::newRow("⌫") << int(Qt::Key_Backspace) << 3.0 << "3";
        QTest::newRow("Supr es C") << int(Qt::Key_Delete) << 1.0 << "";
        QTest::newRow("Esc es C") << int(Qt::Key_Escape) << 1.0 << "";
    }
    void teclasDeBorrado()
    {
        QFETCH(int, tecla);
        QFETCH(double, cantidad);
        QFETCH(QString, buffer);
        Caja k;
        k.carrito.agregar(arroz);
        k.teclear(QStringLiteral("32"));
        // The 10 ms gap makes this key part of a burst, so the keypad is not touched by it.
        k.tecla(u'5', 10);
        QCOMPARE(k.escaner.bufferEscaneo(), QStringLiteral("25"));
        // A non-text key during a burst ends the burst without a lookup and still does its editing
        // action.
        QCOMPARE(k.especial(tecla, 10).resultado, Resultado::Consumida);
        QCOMPARE(k.escaner.bufferEscaneo(), QString());
        QCOMPARE(k.carrito.items().valor(1), cantidad);
        QCOMPARE(k.teclado.bufferTeclado(), buffer);
        // Con el carrito vacío se consumen sin efecto
        Caja v;
        // On an empty cart these keys are consumed with the default 500 ms gap and leave the cart
        // empty.
        QCOMPARE(v.especial(tecla).resultado, Resultado::Consumida);
        QVERIFY(v.carrito.vacio());
    }

    // Lo que no es de la venta pasa a la pantalla (con artículos); con el carrito vacío todo imprimible se
    // consume.
    void teclasQuePasan_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Resultado>("conArticulos");
        QTest::addColumn<Resultado>("vacio");
        // Key code 0 with text "a" passes to the screen when the cart has items but is consumed on
        // an empty cart. F5, Ctrl+C (whose text is a control character) and Tab pass through in
        // both cases. Digits are consumed in both cases.
        QTest::newRow("letra") << 0 << "a" << Resultado::Pasar << Resultado::Consumida;
        QTest::newRow("F5 sin texto") << int(Qt::Key_F5) << "" << Resultado::Pasar << Resultado::Pasar;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "\x03" << Resultado::Pasar << Resultado::Pasar;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << Resultado::Pasar << Resultado::Pasar;
        QTest::newRow("dígito") << int(Qt::Key_4) << "4" << Resultado::Consumida << Resultado::Consumida;
    }
    void teclasQuePasan()
    {
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(Resultado, conArticulos);
        QFETCH(Resultado, vacio);
        Caja k;
        k.carrito.agregar(arroz);
        // Both calls use the fixed time 5000 on a new Caja, so each is the first key that Escaner
        // sees.
        QCOMPARE(k.escaner.teclaFisica(tecla, texto, 5000).resultado, conArticulos);
        Caja v;
        QCOMPARE(v.escaner.teclaFisica(tecla, texto, 5000).resultado, vacio);
    }

    // Con la balanza activa (prefijo 2, 2 012345 01250 7): qué se busca y qué pasa con la línea.
    void etiquetas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("activa");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("buscar");
        QTest::addColumn<double>("cantidadAntes"); // 0: no estaba en el carrito
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<double>("precio"); // 0: sin precio fijado
        QTest::addColumn<QString>("aviso");
        // With the peso type, the value 01250 becomes 1.25 kg at carne's price of 100, which is
        // RD$125.00. The second row's 00350 becomes 0.35 kg and replaces the quantity of 2.
        QTest::newRow("peso, producto nuevo")
            << "peso" << true << "2000005012507"
            << "000005" << 0.0 << 1.25 << 0.0 << "Carne de res: 1.25 kg → RD$125.00";
        QTest::newRow("peso reemplaza la cantidad 2")
            << "peso" << true << "2000005003508"
            << "000005" << 2.0 << 0.35 << 0.0 << "Carne de res: 0.35 kg → RD$35.00";
        // With the precio type, the same 01250 becomes RD$12.50. It is set as the line price with
        // quantity 1, even when the product was already in the cart with quantity 2.
        QTest::newRow("precio, producto nuevo") << "precio" << true << "2000005012507"
                                                << "000005" << 0.0 << 1.0 << 12.5 << "Carne de res: RD$12.50";
        QTest::newRow("precio con el producto ya en el carrito")
            << "precio" << true << "2000005012507"
            << "000005" << 2.0 << 1.0 << 12.5 << "Carne de res: RD$12.50";
        // Turning the scale off, using a code with a prefix other than 2, or using a zero value
        // all send the whole code for lookup with no notice. Carne is then added by one unit, so 2
        // becomes 3 in the other-prefix row.
        QTest::newRow("apagada: se busca entero") << "peso" << false << "2000005012507"
                                                  << "2000005012507" << 0.0 << 1.0 << 0.0 << "";
        QTest::newRow("otro prefijo: se busca entero") << "peso" << true << "7000005012507"
                                                       << "7000005012507" << 2.0 << 3.0 << 0.0 << "";
        QTest::newRow("valor 00000: se busca entero") << "peso" << true << "2000005000007"
                                                      << "2000005000007" << 0.0 << 1.0 << 0.0 << "";
    }
    void etiquetas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, activa);
        QFETCH(QString, codigo);
        QFETCH(QString, buscar);
        QFETCH(double, cantidadAntes);
        QFETCH(double, cantidad);
        QFETCH(double, precio);
        QFETCH(QString, aviso);
        // Saves the scale configuration with prefix "2"; init clears it again before the next row.
        QVERIFY(Balanza::guardar(BalanzaConfig{activa, QStringLiteral("2"), tipo}));
        Caja k;
        k.carrito.agregar(arroz);
        // A cantidadAntes of 0 leaves carne out of the cart, so the scan adds it as a new line.
        if (cantidadAntes > 0) {
            k.carrito.agregar(carne);
            k.carrito.fijarCantidad(carne.id(), cantidadAntes);
        }
        const auto a = k.escanear(codigo);
        QCOMPARE(a.resultado, Resultado::Buscar);
        QCOMPARE(a.escaneo.codigoBuscar(), buscar);
        QCOMPARE(k.escaner.agregarEncontrado(carne, a.escaneo), aviso);
        QCOMPARE(k.carrito.items().valor(carne.id()), cantidad);
        QCOMPARE(k.carrito.precios().valor(carne.id()), precio);
        QCOMPARE(k.carrito.seleccionado(), std::optional<int>(carne.id()));
        // After the scan, carne is recorded among the cart's known articles as well as in its
        // items.
        QCOMPARE(k.carrito.conocidos().value(carne.id()), carne);
        // For a price label the line total must equal the value read from the label, whatever
        // price and quantity produced it.
        if (a.escaneo.etiqueta && !a.escaneo.etiqueta->esPeso())
            QCOMPARE(k.carrito.importe(carne.id()), a.escaneo.etiqueta->valor);
    }

    void textos()
    {
        // The not-found notice quotes the product code read from the label, not the full scanned
        // code.
        QCOMPARE(
            Escaner::avisoNoEncontrado(ScaleLectura{QStringLiteral("012345"), QStringLiteral("peso"), 1.25}),
            QStringLiteral("No se encontró el código 012345"));
        QCOMPARE(Escaner::textoCodigoNoRegistrado(QStringLiteral("7501")),
                 QStringLiteral(
                     "El código 7501 no está en ningún producto.\n\nSi el producto ya existe, enlázalo a "
                     "este código y la próxima vez aparecerá solo al escanearlo."));
    }

    // Con eventos de teclado la hora sale del reloj del programa; soltar una tecla no cuenta.
    void eventosConReloj()
    {
        // The test clock starts at a fixed date and time. teclaFisica(QKeyEvent) takes its times
        // from the installed Reloj, so pauses are made with r.avanzar instead of a counter.
        auto reloj = std::make_unique<RelojPrueba>(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        RelojPrueba& r = *reloj;
        Reloj::instalar(std::move(reloj));
        Caja k;
        k.carrito.agregar(arroz);
        k.carrito.fijarCantidad(1, 3);
        const auto pulsar = [&](int tecla, const QString& texto, qint64 pausa) {
            r.avanzar(pausa);
            return k.escaner.teclaFisica(QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, texto));
        };
        const QString codigo = QStringLiteral("7501234567890");
        pulsar(Qt::Key_7, codigo.left(1), 1000);
        // The recorded time of the last key is the clock's elapsed milliseconds at the moment the
        // press was handled.
        QCOMPARE(k.escaner.ultimaTecla(), r.msTranscurridos());
        const QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        // A key release is returned as Pasar and does not count as a key for timing or for the
        // buffer.
        QCOMPARE(k.escaner.teclaFisica(suelta).resultado, Resultado::Pasar);
        for (const QChar c : codigo.mid(1))
            pulsar(Qt::Key_0 + c.digitValue(), QString(c), 60);
        const auto a = pulsar(Qt::Key_Enter, QStringLiteral("\r"), 60);
        QCOMPARE(a.resultado, Resultado::Buscar);
        QCOMPARE(a.escaneo.codigo, codigo);
        QCOMPARE(k.carrito.items().valor(1), 3.0);
        // At 61 ms these keys count as a person's. The restored quantity of 3 is replaced by 2 and
        // then extended to 24.
        pulsar(Qt::Key_2, QStringLiteral("2"), 61);
        pulsar(Qt::Key_4, QStringLiteral("4"), 61);
        QCOMPARE(k.carrito.items().valor(1), 24.0);
        // Removes the test clock so that later tests do not use it.
        Reloj::instalar(nullptr);
    }
};

// Creates the Qt application object and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PruebaEscaner)
#include "prueba_escaner.moc"
