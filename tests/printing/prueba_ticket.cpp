// Tickets ESC/POS de venta, devolución y prueba: lo que sale en el papel (por el lector) y, donde los bytes
// son lo que importa (pulso del cajón, QR, cambios de estilo, corte), los bytes exactos.

#include "core/platform/reloj.h"
#include "core/printing/recibo_escpos.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/lector_escpos.h"

#include <QtTest>

#include <ctime>

// Lee el ticket y falla la prueba si el lector no lo entiende entero.
#define LEER(t, bytes, ancho)                                                                                \
    const TicketLeido t = leerEscPos(bytes, ancho);                                                          \
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error))

namespace {

// Checks the ESC/POS sale, refund and test tickets in two ways: it builds the bytes with the
// construir* builders and the EscPos generator and reads them back with leerEscPos into rows of
// text with style, alignment and position, or it compares the exact bytes. A typical case starts
// from reciboBase, adds items with agregar, builds with ticketVenta and slices the rows it reads
// with entre. initTestCase sets the process time zone to UTC−4 before any case runs, because
// printed dates are converted to local time. cleanup removes the test clock after each case, so
// the fixed time used by fecha does not leak into other cases. Text folding, money formatting and
// dates are also checked directly on their helper functions.
QByteArray B(const char* s, qsizetype n)
{
    // The explicit length keeps embedded NUL bytes such as the ones in ESC $ \0 \0; building from
    // a plain char pointer would stop at the first NUL.
    return QByteArray(s, n);
}

// Smallest receipt that still prints: store, payment method, sale name and a date stored in UTC,
// which prints as 05/03/2026 14:07 once shifted to UTC−4.
DatosRecibo reciboBase()
{
    DatosRecibo r;
    r.tienda = QStringLiteral("Colmado Doña Ana");
    r.pago = QStringLiteral("Efectivo");
    r.venta.name = QStringLiteral("V-0001");
    r.venta.fecha = QStringLiteral("2026-03-05 18:07:00");
    return r;
}

// desc is a percentage and is applied only when positive. Its effect is also added to r.total, so
// a price of 100 × 2 with 12.5 gives 175, which matches the printed row.
void agregar(DatosRecibo& r, int id, const QString& nombre, double precio, double cantidad, double desc = 0)
{
    r.articulos.insert(id, Articulo(id, nombre, {}, precio));
    r.items.fijar(id, cantidad);
    if (desc > 0) r.descuentos.fijar(id, desc);
    // The total is only accumulated here, so cases that need tax or subtotal figures set them on
    // r.venta separately.
    r.total += precio * cantidad * (1 - desc / 100);
}

// The default width of 80 gives 48 characters per line. gaveta asks for the drawer pulse at the
// start of the ticket.
QByteArray ticketVenta(const DatosRecibo& r, int ancho = 80, bool gaveta = false)
{
    EscPos gen = _gen(ancho);
    return construirTicketVenta(gen, r, gaveta);
}

// The default of 48 dashes is the full line at width 80; width 58 uses 32.
QString regla(int caracteres = 48)
{
    return QString(caracteres, u'-');
}

// Renglones desde el que empieza por `desde` hasta el anterior al que empieza por `hasta`.
QStringList entre(const TicketLeido& t, const QString& desde, const QString& hasta)
{
    // The search for the end marker starts after the start row, so a marker text that also matches
    // the start row is not picked up as the end.
    const qsizetype i = t.buscar(desde);
    const qsizetype j = t.buscar(hasta, i + 1);
    // When a marker is missing, this returns one row that names both markers instead of an empty
    // list, so the failed QCOMPARE shows what was not found.
    if (i < 0 || j < i) return {QStringLiteral("(no están «%1» y luego «%2»)").arg(desde, hasta)};
    return t.textos().mid(i, j - i);
}

} // namespace

// Slots run in declaration order. The *_data slots feed rows to the slot of the same name.
class PruebaTicket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cuatro horas detrás de UTC, sin horario de verano (como Santo Domingo).
    void initTestCase()
    {
        // A POSIX TZ string with no daylight rule. tzset makes the C library read it again, so
        // every conversion from UTC to local time in the run uses UTC−4.
        qputenv("TZ", "AST4");
        tzset();
    }
    // Runs after every case. Passing nullptr removes the clock installed by fecha.
    void cleanup() { Reloj::instalar(nullptr); }

    // ---- Ticket de venta ----

    void ventaCompleta()
    {
        DatosRecibo r = reciboBase();
        r.rnc = QStringLiteral("1-31-00000-1");
        r.telefono = QStringLiteral("809-555-0101");
        r.direccion = QStringLiteral("Calle 5, SDE");
        agregar(r, 7, QStringLiteral("[A-12] Café molido"), 100, 2);
        r.venta.itbis = 30.51;
        r.venta.subtotal = 169.49;
        r.recibido = 500;
        r.vuelto = 300;
        // Width 58 is used on purpose, so rules are 32 dashes. The true flag makes the pulse
        // appear first, as the [gaveta] row.
        LEER(t, ticketVenta(r, 58, true), 58);
        // Accents fold (Doña→Dona, Café→Cafe) and the "[A-12] " prefix is dropped from the item
        // name. The totals add up: 169.49 + 30.51 = 200 = 100 × 2, and the change is 500 − 200 =
        // 300.
        QCOMPARE(t.textos(), (QStringList{
                                 "[gaveta]",
                                 "Colmado Dona Ana",
                                 "RNC: 1-31-00000-1  -  Tel: 809-555-0101",
                                 "Calle 5, SDE",
                                 "V-0001  -  05/03/2026 14:07",
                                 regla(32),
                                 "2 x Cafe molido | RD$200.00",
                                 regla(32),
                                 "Subtotal | RD$169.49",
                                 "ITBIS (18%) | RD$30.51",
                                 "TOTAL | RD$200.00",
                                 "Pago: Efectivo",
                                 "Recibido: RD$500.00",
                                 "Vuelto: RD$300.00",
                                 regla(32),
                                 "Gracias por su compra",
                                 "[avance 2]",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "[corte]",
                             }));
        // Row 1 and not row 0, because the pulse row comes first.
        const LineaImpresa& titulo = t.lineas.at(1);
        QVERIFY(titulo.negrita() && titulo.doble());
        QCOMPARE(titulo.alineacion, 1);
        // On the TOTAL row, piece 0 is the label and piece 1 is the figure; only the figure is
        // printed double.
        const LineaImpresa& total = t.lineas.at(t.buscar(QStringLiteral("TOTAL")));
        QVERIFY(total.piezas.at(0).negrita && !total.piezas.at(0).doble);
        QVERIFY(total.piezas.at(1).negrita && total.piezas.at(1).doble);
    }

    void totales_data()
    {
        QTest::addColumn<double>("itbis");    // < 0: ausente
        QTest::addColumn<double>("subtotal"); // < 0: ausente
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("filas");
        QTest::newRow("exenta") << -1.0 << -1.0 << 100.0
                                << QStringList{"Exento de ITBIS | RD$100.00", "TOTAL | RD$100.00"};
        // 18 / 0.18 = 100, and the subtotal 100.004 differs from it by less than half a cent, so
        // no exempt part prints and the row stays "Subtotal".
        QTest::newRow("subtotal = ITBIS/0.18 al medio céntimo")
            << 18.0 << 100.004 << 118.004
            << QStringList{"Subtotal | RD$100.00", "ITBIS (18%) | RD$18.00", "TOTAL | RD$118.00"};
        QTest::newRow("ITBIS sin subtotal")
            << 18.0 << -1.0 << 118.0
            << QStringList{"Subtotal | RD$100.00", "ITBIS (18%) | RD$18.00", "TOTAL | RD$118.00"};
        // The taxed part is 18 / 0.18 = 100, so 150 − 100 = 50 is exempt and the first row becomes
        // "Gravado".
        QTest::newRow("parte exenta") << 18.0 << 150.0 << 168.0
                                      << QStringList{"Gravado | RD$100.00", "ITBIS (18%) | RD$18.00",
                                                     "Exento de ITBIS | RD$50.00", "TOTAL | RD$168.00"};
        // An exempt part of 0.006 is just past half a cent, so it prints as 0.01, and the total of
        // 118.006 prints as 118.01.
        QTest::newRow("exento apenas pasa el medio céntimo")
            << 18.0 << 100.006 << 118.006
            << QStringList{"Gravado | RD$100.00", "ITBIS (18%) | RD$18.00", "Exento de ITBIS | RD$0.01",
                           "TOTAL | RD$118.01"};
    }
    void totales()
    {
        QFETCH(double, itbis);
        QFETCH(double, subtotal);
        QFETCH(double, total);
        QFETCH(QStringList, filas);
        DatosRecibo r = reciboBase();
        // The total is used as the price with quantity 1, so r.total equals the total column of
        // the row.
        agregar(r, 1, QStringLiteral("Arroz"), total, 1);
        if (itbis >= 0) r.venta.itbis = itbis;
        if (subtotal >= 0) r.venta.subtotal = subtotal;
        LEER(t, ticketVenta(r), 80);
        const QStringList bloque = entre(t, QStringLiteral("1 x Arroz"), QStringLiteral("Pago: "));
        // mid(2) skips the item row and the rule that follows it, leaving only the totals block.
        QCOMPARE(bloque.mid(2), filas);
    }

    void encabezado_data()
    {
        QTest::addColumn<QString>("rnc");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QStringList>("lineas"); // entre el título y el nombre de la venta
        // RNC and phone share one row, joined by "  -  ". The address always gets a row of its
        // own.
        QTest::newRow("RNC y teléfono") << "101-01"
                                        << "809-1"
                                        << "" << QStringList{"RNC: 101-01  -  Tel: 809-1"};
        QTest::newRow("solo RNC") << "101-01"
                                  << ""
                                  << "" << QStringList{"RNC: 101-01"};
        QTest::newRow("solo teléfono")
            << ""
            << "809-1"
            << "Av. Duarte, Santiago" << QStringList{"Tel: 809-1", "Av. Duarte, Santiago"};
        QTest::newRow("ninguno") << ""
                                 << ""
                                 << "" << QStringList{};
    }
    void encabezado()
    {
        QFETCH(QString, rnc);
        QFETCH(QString, telefono);
        QFETCH(QString, direccion);
        QFETCH(QStringList, lineas);
        DatosRecibo r = reciboBase();
        r.rnc = rnc;
        r.telefono = telefono;
        r.direccion = direccion;
        LEER(t, ticketVenta(r), 80);
        // mid(1) drops the title row, which is the start marker.
        QCOMPARE(entre(t, QStringLiteral("Colmado"), QStringLiteral("V-0001")).mid(1), lineas);
    }

    void bloqueFiscal_data()
    {
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("encf"); // vacío: sin e-CF
        QTest::addColumn<QStringList>("lineas");
        const QString titulo = QStringLiteral("Comprobante Fiscal Electronico");
        const QString qr = QStringLiteral("[qr https://ecf.dgii.gov.do/consulta?e=E32&c=ÁB]");
        // Leaving the customer unset and setting it to an empty string print the same: "Consumidor
        // Final" goes in its place.
        QTest::newRow("sin cliente") << false << ""
                                     << "E320000000001" << QStringList{"Pago: Efectivo",
                                                                       regla(),
                                                                       titulo,
                                                                       "E320000000001",
                                                                       "Consumidor Final",
                                                                       "Codigo de seguridad: aB1-n",
                                                                       qr};
        QTest::newRow("cliente vacío") << true << ""
                                       << "E320000000001" << QStringList{"Pago: Efectivo",
                                                                         regla(),
                                                                         titulo,
                                                                         "E320000000001",
                                                                         "Consumidor Final",
                                                                         "Codigo de seguridad: aB1-n",
                                                                         qr};
        // With a customer, the "Cliente:" row comes right after the payment row, before the rule,
        // and "Consumidor Final" is gone.
        QTest::newRow("con cliente") << true << "José Núñez"
                                     << "E320000000001"
                                     << QStringList{
                                            "Pago: Efectivo", "Cliente: Jose Nunez",        regla(), titulo,
                                            "E320000000001",  "Codigo de seguridad: aB1-n", qr};
        // Without an e-CF number, no rule, title, code or QR is printed, even though the security
        // code and URL are set below.
        QTest::newRow("sin e-CF") << true << "José"
                                  << "" << QStringList{"Pago: Efectivo", "Cliente: Jose"};
    }
    void bloqueFiscal()
    {
        QFETCH(bool, conCliente);
        QFETCH(QString, cliente);
        QFETCH(QString, encf);
        QFETCH(QStringList, lineas);
        DatosRecibo r = reciboBase();
        if (conCliente) r.cliente = cliente;
        if (!encf.isEmpty()) r.venta.encf = encf;
        // Sin e-CF no sale nada de esto aunque venga.
        r.venta.codigoSeguridad = QStringLiteral("aB1-ñ");
        // The expected QR marker keeps "ÁB" as it is, while printed lines such as the security
        // code fold ñ to n.
        r.venta.qrUrl = QStringLiteral("https://ecf.dgii.gov.do/consulta?e=E32&c=ÁB");
        LEER(t, ticketVenta(r), 80);
        const QStringList textos = t.textos();
        const qsizetype pago = t.buscar(QStringLiteral("Pago: "));
        // The last 9 rows are always rule, thanks line, [avance 2], five blank lines and [corte].
        // Dropping them leaves the block from the payment row to the end of the fiscal part.
        QCOMPARE(textos.mid(pago, textos.size() - 9 - pago), lineas);
        QCOMPARE(textos.at(textos.size() - 9), regla());
        if (!encf.isEmpty()) {
            // The e-CF number row is bold, not double and centred (alignment 1).
            const LineaImpresa& numero = t.lineas.at(pago + lineas.indexOf(encf));
            QVERIFY(numero.negrita() && !numero.doble());
            QCOMPARE(numero.alineacion, 1);
            // The QR is the last expected row. Module size 4 and error level L match the GS ( k
            // bytes checked in bytesFilaYQr.
            const LineaImpresa& codigo = t.lineas.at(pago + lineas.size() - 1);
            QCOMPARE(codigo.qrModulo, 4);
            QCOMPARE(codigo.qrNivel, 'L');
        }
    }

    void articulos()
    {
        DatosRecibo r = reciboBase();
        // 100 × 2 with 12.5% off gives 175, and the discount prints rounded as (-13%).
        agregar(r, 3, QStringLiteral("[A-12] Arroz selecto"), 100, 2, 12.5);
        agregar(r, 9, QStringLiteral("Queso ¿fresco?"), 80, 1.5);
        // The ESC byte in the name must not reach the printer as a command. It shows up as a
        // space, so ESC @ (printer initialise) is not sent.
        agregar(r, 5, QStringLiteral("Pan\x1b@ de agua"), 10, 3);
        // A price override of 8 replaces the catalogue price of 10, so the row shows 3 × 8 = 24
        // and not 30.
        r.precios.fijar(5, 8);
        LEER(t, ticketVenta(r), 80);
        QCOMPARE(entre(t, QStringLiteral("2 x"), regla()),
                 (QStringList{"2 x Arroz selecto (-13%) | RD$175.00", "1.5 x Queso ?fresco? | RD$120.00",
                              "3 x Pan @ de agua | RD$24.00"}));
    }

    void columnas_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("caracteres");
        QTest::addColumn<int>("puntos");
        // 12 dots per character: 384 / 12 = 32 and 576 / 12 = 48. Any width other than 58, such as
        // 72 or 0, falls back to the 80 values.
        QTest::newRow("58") << 58 << 32 << 384;
        QTest::newRow("80") << 80 << 48 << 576;
        QTest::newRow("72 es de 80") << 72 << 48 << 576;
        QTest::newRow("0 es de 80") << 0 << 48 << 576;
    }
    // El texto que no cabe sigue en su columna en el renglón siguiente; el de la derecha termina 5 puntos
    // antes del borde, también cuando es él el que no cabe.
    void columnas()
    {
        QFETCH(int, ancho);
        QFETCH(int, caracteres);
        QFETCH(int, puntos);
        // The left column gets 8/12 of the width minus a 5-dot gap, counted in 12-dot characters:
        // (384 − 5) / 12 = 31 at width 80 and (256 − 5) / 12 = 20 at width 58.
        const int cabeIzquierda = ((puntos * 8 / 12) - 5) / 12;
        DatosRecibo r = reciboBase();
        const QString nombre = QStringLiteral("Detergente en polvo multiuso aroma a limón 5 kg");
        // 1234567.5 × 10 = 12345675, so the figure is the 14-character "RD$12345675.00".
        agregar(r, 1, nombre, 1234567.5, 10);
        LEER(t, ticketVenta(r, ancho), ancho);
        // Row 0 is the title, row 1 is the sale name and date, and row 2 is the first rule. Item
        // rows start at row 3.
        QCOMPARE(t.buscar(regla(caracteres)), 2);

        const QString etiqueta = QStringLiteral("10 x ") + _ascii(nombre);
        const QString cifra = QStringLiteral("RD$12345675.00");
        // (192 − 5) / 12 = 15 characters at width 80, so the whole figure fits; (128 − 5) / 12 =
        // 10 at width 58, so it wraps onto two rows.
        const int cabeDerecha = ((puntos * 4 / 12) - 5) / 12;
        QString leida, cifraLeida;
        qsizetype i = 3;
        for (; t.lineas.at(i).texto() != regla(caracteres); ++i) {
            for (const PiezaImpresa& p : t.lineas.at(i).piezas) {
                // A piece at x 0 belongs to the label column; every other piece belongs to the
                // right-aligned figure.
                if (p.x == 0) {
                    QVERIFY(p.texto.size() <= cabeIzquierda);
                    leida += p.texto;
                } else {
                    QCOMPARE(p.fin(), puntos - 5);
                    QVERIFY(p.x >= puntos * 8 / 12);
                    cifraLeida += p.texto;
                }
            }
        }
        QCOMPARE(leida, etiqueta);
        QCOMPARE(cifraLeida, cifra);
        // The label "10 x " plus the 47-character name is 52 characters, which needs ceil(52/31) =
        // 2 rows at width 80 and ceil(52/20) = 3 at width 58. The figure needs 1 and 2 rows, so
        // the label sets the count.
        QCOMPARE(i - 3, (etiqueta.size() + cabeIzquierda - 1) / cabeIzquierda);
        // La cifra empieza en el primer renglón.
        QCOMPARE(t.lineas.at(3).piezas.size(), 2);
        QCOMPARE(t.lineas.at(3).piezas.at(1).texto, cifra.left(cabeDerecha));
    }

    void gaveta_data()
    {
        QTest::addColumn<QVariant>("valor"); // inválido: la clave no está
        QTest::addColumn<bool>("pulso");
        // Only a real boolean true turns the pulse on. A missing key, false or an unreadable
        // string all give false.
        QTest::newRow("sin la clave") << QVariant() << false;
        QTest::newRow("sí") << QVariant(true) << true;
        QTest::newRow("no") << QVariant(false) << false;
        QTest::newRow("ilegible") << QVariant(QStringLiteral("quizás")) << false;
    }
    // El pulso es lo primero del ticket de venta, antes del título; los de devolución y prueba no lo llevan.
    void gaveta()
    {
        QFETCH(QVariant, valor);
        QFETCH(bool, pulso);
        EntornoPrueba entorno;
        if (valor.isValid()) entorno.ajustes().fijar(QStringLiteral("impresora_abre_gaveta"), valor);
        const bool abre = abreGavetaPref();
        QCOMPARE(abre, pulso);
        const QByteArray bytes = ticketVenta(reciboBase(), 80, abre);
        // ESC p, the drawer-kick command, with its parameter bytes.
        const QByteArray pulsoCajon = B("\x1bp\x30\x33\x30", 5);
        // The pulse must be followed directly by the ESC $ 0 0 that opens the title row, so
        // nothing is printed before it.
        QCOMPARE(bytes.startsWith(pulsoCajon + B("\x1b$\0\0", 4)), pulso);
        QCOMPARE(bytes.count(pulsoCajon), pulso ? 1 : 0);

        EscPos gen = _gen(80);
        // The refund and test tickets are checked for the pulse bytes regardless of the
        // preference.
        QVERIFY(
            !construirTicketDevolucion(gen, {}, {{QStringLiteral("x"), 1, 1}}, {}, 1).contains(pulsoCajon));
        EscPos otro = _gen(80);
        QVERIFY(!construirTicketPrueba(otro, false).contains(pulsoCajon));
    }

    void sinLatin1_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("euro") << QStringLiteral("Vino 5 €")
                              << QStringLiteral(
                                     "el carácter «€» (U+20AC) no existe en la impresora (Latin-1).");
        // A character outside the basic plane is reported as one code point, U+1F37A, not as two
        // UTF-16 halves.
        QTest::newRow("fuera del plano básico")
            << QStringLiteral("Cerveza 🍺")
            << QStringLiteral("el carácter «🍺» (U+1F37A) no existe en la impresora (Latin-1).");
    }
    void sinLatin1()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, mensaje);
        DatosRecibo r = reciboBase();
        agregar(r, 1, nombre, 10, 1);
        try {
            // Building the ticket must throw ErrorTicket. Reaching QFAIL means it did not.
            ticketVenta(r);
            QFAIL("el ticket se armó");
        } catch (const ErrorTicket& e) {
            QCOMPARE(QString::fromStdString(e.what()), mensaje);
        }
    }

    // ---- Bytes exactos ----

    void bytesPrueba()
    {
        EscPos gen = _gen(58);
        // Every row starts with ESC $ 0 0 (absolute position 0). The title is centred (ESC a 1),
        // bold (ESC E 1) and resized (GS ! 1), then bold and size are reset before the subtitle.
        // The false argument selects the "(red)" wording. The ticket ends with the ESC d 2 feed,
        // five newlines and GS V 0 (cut).
        const QByteArray esperado =
            B("\x1b$\0\0\x1b\x61\x01\x1b\x45\x01\x1d!\x01Tarin\n", 19) + B("\x1b$\0\0\x1b\x45\0\x1d!\0", 10) +
            "Prueba de impresion (red)\n" + B("\x1b$\0\0\x1b\x61\0", 7) + QByteArray(32, '-') + "\n" +
            B("\x1b$\0\0\x1b\x61\x01", 7) + "Si lees esto, la impresora de red quedo lista.\n" +
            B("\x1b\x64\x02", 3) + "\n\n\n\n\n" + B("\x1dV\x30", 3);
        QCOMPARE(construirTicketPrueba(gen, false), esperado);

        EscPos usb = _gen(80);
        // The true argument selects the USB wording, read back through the reader at width 80.
        LEER(t, construirTicketPrueba(usb, true), 80);
        QCOMPARE(t.textos().mid(0, 4), (QStringList{"Tarin", "Prueba de impresion (USB)", regla(),
                                                    "Si lees esto, la impresora USB quedo lista."}));
    }

    void bytesFilaYQr()
    {
        EscPos gen(80);
        gen.fila(QStringLiteral("TOTAL"), QStringLiteral("RD$5.00"), 6, EscPos::Estilo::IzquierdaNegrita,
                 EscPos::Estilo::TotalCifra);
        // 576 − 5 − 7 × 12 = 487 = 0x01e7.
        QCOMPARE(gen.bytes(), B("\x1b$\0\0\x1b\x45\x01TOTAL\x1b$\xe7\x01\x1d!\x01RD$5.00\n", 27));

        EscPos qr(58);
        qr.qr(QStringLiteral("https://a.do/?c=1"));
        // The QR steps are centre, set module size 4, set error level L (0x30), store the data,
        // then print. In the store command, pL 0x14 = 20 is the 17 data bytes plus the 3 bytes cn,
        // fn and m.
        QCOMPARE(qr.bytes(), B("\x1b\x61\x01", 3) + B("\x1d(k\x03\0\x31\x43\x04", 8) +
                                 B("\x1d(k\x03\0\x31\x45\x30", 8) + B("\x1d(k\x14\0\x31\x50\x30", 8) +
                                 "https://a.do/?c=1" + B("\x1d(k\x03\0\x31\x51\x30", 8));
    }

    // ---- Ticket de devolución ----

    void devolucion()
    {
        EscPos gen = _gen(80);
        // Quantities print rounded with halves away from zero (1.5→2, 2.5→3), and −0.4 prints as
        // 0. An empty name still gives a row.
        const QList<LineaDevuelta> lineas{{QStringLiteral("Café “Santo” — 1 lb…"), 1.5, 1234.5},
                                          {QStringLiteral("Ñame · Ça🍠½"), 2.5, -3},
                                          {QString(), -0.4, 0}};
        LEER(t,
             construirTicketDevolucion(gen, QStringLiteral("Colmado Doña Ana"), lineas,
                                       QStringLiteral("V-0001/DEV · 2"), 1231.5),
             80);
        // Refund amounts use thousands separators and no RD$. Typographic quotes, dashes, the
        // ellipsis and · fold to ASCII, and 🍠 and ½ are dropped. The refund ticket carries no
        // [gaveta] row.
        QCOMPARE(t.textos(), (QStringList{
                                 "Colmado Dona Ana",
                                 "DEVOLUCION",
                                 "V-0001/DEV - 2",
                                 regla(),
                                 "2 x Cafe \"Santo\" - 1 lb... | 1,234.50",
                                 "3 x Name - Ca | -3.00",
                                 "0 x  | 0.00",
                                 regla(),
                                 "DEVUELTO | 1,231.50",
                                 regla(),
                                 "Comprobante de devolucion",
                                 "[avance 2]",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "[corte]",
                             }));
    }

    // ---- Plegados, dinero y fecha ----

    void plegados_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("venta");      // por unidad UTF-16, lo demás pasa igual
        QTest::addColumn<QString>("devolucion"); // por punto de código, luego solo ASCII imprimible
        QTest::newRow("vocales") << "áéíóúü ÁÉÍÓÚÜ"
                                 << "aeiouu AEIOUU"
                                 << "aeiouu AEIOUU";
        QTest::newRow("eñes y cedillas") << "ñÑ çÇ"
                                         << "nN çÇ"
                                         << "nN cC";
        // In the sale version ¡ and ¿ become ! and ?; the refund version drops them.
        QTest::newRow("signos de apertura") << "¡Sí! ¿Año?"
                                            << "!Si! ?Ano?"
                                            << "Si! Ano?";
        QTest::newRow("grado y comillas") << "25° “x” ‘y’"
                                          << "25o \"x\" ‘y'"
                                          << "25o \"x\" 'y'";
        QTest::newRow("guiones y puntos") << "a·b—c–d…"
                                          << "a·b—c–d…"
                                          << "a-b-c-d...";
        // The sale version leaves tab, € and emoji as they are, and ticket building later rejects
        // € and emoji. The refund version drops them and keeps the spaces around them.
        QTest::newRow("fuera de Latin-1") << "x\ty € ½ 🍺z"
                                          << "x\ty € ½ 🍺z"
                                          << "xy   z";
    }
    void plegados()
    {
        QFETCH(QString, texto);
        QFETCH(QString, venta);
        QFETCH(QString, devolucion);
        QCOMPARE(_ascii(texto), venta);
        QCOMPARE(_asciiDevolucion(texto), devolucion);
    }

    void dinero_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("devolucion");
        // Sale amounts carry RD$ with no thousands separators, and the minus sign goes after the
        // prefix.
        QTest::newRow("cero") << 0.0 << "RD$0.00"
                              << "0.00";
        QTest::newRow("miles") << 1234.5 << "RD$1234.50"
                               << "1,234.50";
        QTest::newRow("negativo") << -1234.5 << "RD$-1234.50"
                                  << "-1,234.50";
        QTest::newRow("millón") << 1e6 << "RD$1000000.00"
                                << "1,000,000.00";
        // 0.125 is exact in binary, so this is a true tie and it rounds to 0.13.
        QTest::newRow("empate exacto se aleja del cero") << 0.125 << "RD$0.13"
                                                         << "0.13";
        QTest::newRow("2.675 es 2.67499… en binario") << 2.675 << "RD$2.67"
                                                      << "2.67";
    }
    void dinero()
    {
        QFETCH(double, x);
        QFETCH(QString, venta);
        QFETCH(QString, devolucion);
        QCOMPARE(_money(x), venta);
        QCOMPARE(_moneyDevolucion(x), devolucion);
    }

    void fecha_data()
    {
        QTest::addColumn<bool>("hay");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("texto");
        // Ahora: 9 de marzo de 2026, 01:30 UTC (8 de marzo, 21:30 aquí).
        QTest::newRow("UTC a local, cambia de día") << true << "2026-03-06 02:30:59"
                                                    << "05/03/2026 22:30";
        // With no date, or a date that cannot be read, the text comes from the installed clock:
        // 01:30 UTC on the 9th is 21:30 local on the 8th.
        QTest::newRow("ausente") << false << ""
                                 << "08/03/2026 21:30";
        QTest::newRow("ilegible") << true << "2026-13-45 25:61:00"
                                  << "08/03/2026 21:30";
    }
    void fecha()
    {
        QFETCH(bool, hay);
        QFETCH(QString, fecha);
        QFETCH(QString, texto);
        // The clock stays installed until cleanup removes it.
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 9), QTime(1, 30), Qt::UTC)));
        QCOMPARE(_fecha(hay ? std::optional(fecha) : std::nullopt), texto);
    }
};

// Runs the tests without a GUI application. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PruebaTicket)
#include "prueba_ticket.moc"
