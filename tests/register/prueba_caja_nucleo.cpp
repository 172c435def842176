// Registros de cajeros y cajas, el estado del PIN y la aritmética del arqueo, sin pantalla ni servidor.

#include "core/register/arqueo.h"
#include "core/register/cajero.h"
#include "core/register/entrada_pin.h"
#include "core/register/estado_caja.h"
#include "core/server/errores.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Parses a JSON literal into an object. With QJsonDocument, text that is not a JSON object gives
// an empty object, so both "{}" rows and malformed text reach the desde functions as an empty map.
QJsonObject objeto(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds a Cajero with only id and name set and every other field at its default, which is enough
// for EntradaPin::elegir in the PIN tests below.
Cajero cajero(int id, const char* nombre)
{
    Cajero c;
    c.id = id;
    c.nombre = QString::fromUtf8(nombre);
    return c;
}

} // namespace

// Checks the record parsers, the cash-count arithmetic and the EntradaPin state machine entirely
// in-process. Each data-driven slot pairs with a _data slot whose rows feed QFETCH by column name
// and type.
class PruebaCajaNucleo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Registros ----

    void cajeroDesde_data()
    {
        // Each row gives raw JSON plus the expected id, name, both role flags and the one-letter
        // initial derived from the name.
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("contable");
        QTest::addColumn<QString>("inicial");
        // A lowercase name still gives an upper-case initial, so "ana" yields "A". A string
        // barcode is accepted.
        QTest::newRow("completo") << R"({"id": 7, "nombre": "ana", "es_admin": true, "es_contable": true,
                                          "barcode": "0451"})"
                                  << 7 << "ana" << true << true << "A";
        // Roles count only when the JSON value is the boolean true. The string "true" and the
        // number 1 both leave the flags false.
        QTest::newRow("papeles solo con true")
            << R"({"id": 3, "nombre": "Luis", "es_admin": "true", "es_contable": 1})" << 3 << "Luis" << false
            << false << "L";
        // A non-string name such as false becomes empty, and the initial falls back to "?". A null
        // barcode is accepted, unlike the numeric barcode in the throwing test below.
        QTest::newRow("sin nombre") << R"({"id": 4, "nombre": false, "barcode": null})" << 4 << "" << false
                                    << false << "?";
        QTest::newRow("vacío") << "{}" << 0 << "" << false << false << "?";
        // The initial is the first character, accent included, so "Ángela" gives "Á". The JSON
        // goes through toUtf8 below so the accented letter survives into the parser.
        QTest::newRow("con tilde") << R"({"id": 5, "nombre": "Ángela"})" << 5 << "Ángela" << false << false
                                   << "Á";
    }
    void cajeroDesde()
    {
        QFETCH(QString, json);
        QFETCH(int, id);
        QFETCH(QString, nombre);
        QFETCH(bool, admin);
        QFETCH(bool, contable);
        QFETCH(QString, inicial);
        const Cajero c = Cajero::desde(objeto(json.toUtf8().constData()));
        QCOMPARE(c.id, id);
        QCOMPARE(c.nombre, nombre);
        QCOMPARE(c.esAdmin, admin);
        QCOMPARE(c.esContable, contable);
        QCOMPARE(c.inicial(), inicial);
        // Viaja en un QVariant, como resultado de la navegación.
        QCOMPARE(QVariant::fromValue(c).value<Cajero>(), c);
    }

    void cajeroConCodigoQueNoEsTextoEsMalFormado()
    {
        // A barcode that is a number rather than a string makes desde throw ErrorRed instead of
        // defaulting the field. Compare this with the null barcode row above, which parses.
        QVERIFY_THROWS_EXCEPTION(ErrorRed, Cajero::desde(objeto(R"({"id": 1, "barcode": 451})")));
    }

    void cajeroTienePin_data()
    {
        // tienePin is true only for a non-blank string. An empty string, a whitespace-only string,
        // false and a missing key all count as no PIN.
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("tiene");
        QTest::newRow("con PIN") << R"({"pin": "1234"})" << true;
        QTest::newRow("vacío") << R"({"pin": ""})" << false;
        QTest::newRow("blancos") << R"({"pin": "   "})" << false;
        QTest::newRow("false") << R"({"pin": false})" << false;
        QTest::newRow("sin clave") << "{}" << false;
    }
    void cajeroTienePin()
    {
        QFETCH(QString, json);
        QFETCH(bool, tiene);
        QCOMPARE(Cajero::desde(objeto(json.toUtf8().constData())).tienePin(), tiene);
    }

    void estadoCajaDesde_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<bool>("deHoy");
        QTest::addColumn<int>("ventas");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("efectivo");
        // An empty object reads as closed but from today. A missing de_hoy therefore never marks a
        // session as old.
        QTest::newRow("vacío: cerrada y de hoy") << "{}" << false << true << 0 << 0.0 << false;
        QTest::newRow("de_hoy false")
            << R"({"abierta": true, "de_hoy": false})" << true << false << 0 << 0.0 << false;
        // null, the string "false" and the number 0 all leave deHoy true. Only the JSON boolean
        // false clears it.
        QTest::newRow("de_hoy null") << R"({"abierta": true, "de_hoy": null})" << true << true << 0 << 0.0
                                     << false;
        QTest::newRow("de_hoy texto")
            << R"({"abierta": true, "de_hoy": "false"})" << true << true << 0 << 0.0 << false;
        QTest::newRow("de_hoy 0") << R"({"de_hoy": 0})" << false << true << 0 << 0.0 << false;
        // abierta and maneja_efectivo follow the same rule as the cashier roles: a string or a
        // number is not true.
        QTest::newRow("sí/no solo con true")
            << R"({"abierta": "true", "maneja_efectivo": 1})" << false << true << 0 << 0.0 << false;
        QTest::newRow("números")
            << R"({"abierta": true, "ventas": 12, "total": 1234.56, "maneja_efectivo": true})" << true << true
            << 12 << 1234.56 << true;
        // Numbers sent as strings are not converted, so sales and total stay 0.
        QTest::newRow("números en texto cuentan 0")
            << R"({"ventas": "12", "total": "1234.56"})" << false << true << 0 << 0.0 << false;
        // A whole-valued double such as 3.0 is accepted as the integer sales count 3, and an
        // integer total 10 reads as 10.0.
        QTest::newRow("ventas decimal")
            << R"({"ventas": 3.0, "total": 10})" << false << true << 3 << 10.0 << false;
    }
    void estadoCajaDesde()
    {
        QFETCH(QString, json);
        QFETCH(bool, abierta);
        QFETCH(bool, deHoy);
        QFETCH(int, ventas);
        QFETCH(double, total);
        QFETCH(bool, efectivo);
        const EstadoCaja e = EstadoCaja::desde(objeto(json.toUtf8().constData()));
        QCOMPARE(e.abierta, abierta);
        QCOMPARE(e.deHoy, deHoy);
        QCOMPARE(e.ventas, ventas);
        QCOMPARE(e.total, total);
        QCOMPARE(e.manejaEfectivo, efectivo);
    }

    // Secondary fields are copied as given: session and opening date as text, days open as an int,
    // and card, credit and expected cash as doubles.
    void estadoCajaCamposDeTexto()
    {
        const EstadoCaja e =
            EstadoCaja::desde(objeto(R"({"sesion": "POS/00012", "fecha_apertura": "08/03/2026",
            "dias_abierta": 2, "tarjeta": 150.5, "credito": 80, "efectivo_esperado": 2500,
            "cajero": "Ana", "efectivo": 1, "apertura_efectivo": 2})"));
        QCOMPARE(e.sesion, QStringLiteral("POS/00012"));
        QCOMPARE(e.fechaApertura, QStringLiteral("08/03/2026"));
        QCOMPARE(e.diasAbierta, 2);
        QCOMPARE(e.tarjeta, 150.5);
        QCOMPARE(e.credito, 80.0);
        QCOMPARE(e.efectivoEsperado, 2500.0);
        // A non-string session or a null date leaves the text empty rather than throwing.
        const EstadoCaja sinTexto = EstadoCaja::desde(objeto(R"({"sesion": false, "fecha_apertura": null})"));
        QVERIFY(sinTexto.sesion.isEmpty());
        QVERIFY(sinTexto.fechaApertura.isEmpty());
    }

    void cajaCajeroDesde_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("id"); // -1: ninguno
        QTest::addColumn<QString>("cajero");
        QTest::newRow("con cajero") << R"({"cajero_id": 4, "cajero": "Ana", "caja": "Caja 1"})" << 4 << "Ana";
        // cajero_id false maps to no id, while the cajero name is still read.
        QTest::newRow("cajero_id false") << R"({"cajero_id": false, "cajero": "Tienda"})" << -1 << "Tienda";
        QTest::newRow("sin claves") << "{}" << -1 << "";
    }
    void cajaCajeroDesde()
    {
        QFETCH(QString, json);
        QFETCH(int, id);
        QFETCH(QString, cajero);
        const CajaCajero c = CajaCajero::desde(objeto(json.toUtf8().constData()));
        // The -1 sentinel from the data table is turned into std::nullopt so the optional
        // comparison also covers the empty case.
        QCOMPARE(c.cajeroId, id < 0 ? std::nullopt : std::optional<int>(id));
        QCOMPARE(c.cajero, cajero);
    }

    void etiquetaYAvisoDeCaja_data()
    {
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<bool>("deHoy");
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("tono");
        // Tones are stored as plain ints so they fit an int column. They are cast back to int in
        // the comparison below.
        const int gris = int(CajaCajero::Tono::Gris), verde = int(CajaCajero::Tono::Verde),
                  rojo = int(CajaCajero::Tono::Rojo);
        // Both closed rows read "Cerrada" in grey with no warning, even with a stale day and a
        // count of 4.
        QTest::newRow("cerrada") << false << true << 0 << "Cerrada"
                                 << "" << gris;
        QTest::newRow("cerrada de otro día") << false << false << 4 << "Cerrada"
                                             << "" << gris;
        QTest::newRow("abierta hoy") << true << true << 0 << "Abierta"
                                     << "" << verde;
        // Open and not from today with a count of 1 reads "(ayer)". It warns in red, quoting the
        // opening date.
        QTest::newRow("ayer") << true << false << 1 << "Abierta (ayer)"
                              << "Abierta desde el 08/03/2026" << rojo;
        // A count of 0 on an open register not from today still shows "ayer". The label therefore
        // relies on deHoy, and the count only changes the text from 2 upward.
        QTest::newRow("ayer con 0 días") << true << false << 0 << "Abierta (ayer)"
                                         << "Abierta desde el 08/03/2026" << rojo;
        // From 2 days on, the label shows the count, and the warning adds the advice to close the
        // register.
        QTest::newRow("tres días") << true << false << 3 << "Abierta (3 días)"
                                   << "Lleva 3 días abierta (desde el 08/03/2026) · conviene cerrarla"
                                   << rojo;
        QTest::newRow("dos días") << true << false << 2 << "Abierta (2 días)"
                                  << "Lleva 2 días abierta (desde el 08/03/2026) · conviene cerrarla" << rojo;
    }
    void etiquetaYAvisoDeCaja()
    {
        QFETCH(bool, abierta);
        QFETCH(bool, deHoy);
        QFETCH(int, dias);
        QFETCH(QString, etiqueta);
        QFETCH(QString, aviso);
        QFETCH(int, tono);
        CajaCajero c;
        c.estado.abierta = abierta;
        c.estado.deHoy = deHoy;
        c.estado.diasAbierta = dias;
        // A fixed opening date is set so the warning text can be matched exactly.
        c.estado.fechaApertura = QStringLiteral("08/03/2026");
        QCOMPARE(c.etiqueta(), etiqueta);
        QCOMPARE(c.aviso(), aviso);
        QCOMPARE(int(c.tono()), tono);
    }

    // The expected order is: open from an earlier day, then open today, then closed from an
    // earlier day, then closed today. Within each group the input order is kept.
    void ordenDeLasCajas()
    {
        const auto caja = [](const char* nombre, bool abierta, bool deHoy) {
            CajaCajero c;
            c.cajero = QString::fromUtf8(nombre);
            c.estado.abierta = abierta;
            c.estado.deHoy = deHoy;
            return c;
        };
        // The input interleaves the four groups. A wrong sort key, or a sort that does not keep
        // input order, changes the resulting name list.
        QList<CajaCajero> cajas{caja("cerrada1", false, true), caja("hoy1", true, true),
                                caja("vieja1", true, false),   caja("cerradaVieja", false, false),
                                caja("hoy2", true, true),      caja("vieja2", true, false),
                                caja("cerrada2", false, true)};
        ordenarCajas(cajas);
        QStringList nombres;
        for (const CajaCajero& c : cajas)
            nombres << c.cajero;
        QCOMPARE(nombres,
                 (QStringList{"vieja1", "vieja2", "hoy1", "hoy2", "cerradaVieja", "cerrada1", "cerrada2"}));
    }

    // por_cajero has three entries. The string entry is skipped, leaving two rows. A null fondo
    // reads as 0.
    void arqueoDesde()
    {
        const Arqueo a = Arqueo::desde(objeto(R"({"efectivo": 1500, "no_efectivo": 320.5, "fondo": null,
            "efectivo_esperado": 1500, "total": 1820.5, "cantidad": 7, "sesion_abierta": true,
            "por_cajero": [{"nombre": "Ana", "efectivo": 1000, "total": 1200, "cantidad": 1, "no_efectivo": 200},
                           "no es mapa", {"efectivo": 500}]})"));
        QCOMPARE(a.efectivo, 1500.0);
        QCOMPARE(a.noEfectivo, 320.5);
        QCOMPARE(a.fondo, 0.0);
        QCOMPARE(a.efectivoEsperado, 1500.0);
        QCOMPARE(a.total, 1820.5);
        QCOMPARE(a.cantidad, 7);
        QVERIFY(a.sesionAbierta);
        QCOMPARE(a.porCajero.size(), 2);
        // The line formats cash as RD$ with a thousands comma and two decimals, and uses the
        // singular "venta" for a count of 1.
        QCOMPARE(a.porCajero.at(0).linea(), QStringLiteral("Efectivo RD$1,000.00  ·  1 venta"));
        QCOMPARE(a.porCajero.at(1).nombre, QString());
        // A record with only efectivo gives an empty name and "0 ventas", plural for zero.
        QCOMPARE(a.porCajero.at(1).linea(), QStringLiteral("Efectivo RD$500.00  ·  0 ventas"));

        // Empty input gives a closed session, no per-cashier rows and zero expected cash.
        const Arqueo vacio = Arqueo::desde({});
        QVERIFY(!vacio.sesionAbierta);
        QVERIFY(vacio.porCajero.isEmpty());
        QCOMPARE(vacio.efectivoEsperado, 0.0);
    }

    // ---- Montos y cuadre ----

    void leerMonto_data()
    {
        // leerMonto trims the blanks and drops commas as thousands separators. For example, "
        // 1,234.50 " gives 1234.5 and "1,000,000" gives 1000000.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<double>("monto");
        QTest::newRow("coma de miles") << "1,500" << true << 1500.0;
        QTest::newRow("con blancos y centavos") << "  1,234.50 " << true << 1234.5;
        QTest::newRow("varias comas") << "1,000,000" << true << 1000000.0;
        // Empty, blank and comma-only text give no value at all, which differs from a typed "0"
        // giving 0.
        QTest::newRow("vacío") << "" << false << 0.0;
        QTest::newRow("blancos") << "   " << false << 0.0;
        QTest::newRow("solo comas") << ",," << false << 0.0;
        // Trailing letters make the whole text unreadable; the leading 12 is not kept.
        QTest::newRow("ilegible") << "12abc" << false << 0.0;
        QTest::newRow("cero") << "0" << true << 0.0;
    }
    void leerMonto()
    {
        QFETCH(QString, texto);
        QFETCH(bool, hay);
        QFETCH(double, monto);
        // The free function is reached with :: because this slot has the same name.
        const std::optional<double> m = ::leerMonto(texto);
        QCOMPARE(m.has_value(), hay);
        if (hay) QCOMPARE(*m, monto);
    }

    // pesosEnteros rounds to the nearest whole peso, with halves going up (1234.5 gives "1235").
    // It prints no thousands separator.
    void pesosEnteros_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("redondea arriba") << 1234.56 << "1235";
        QTest::newRow("redondea abajo") << 1234.44 << "1234";
        QTest::newRow("medio peso") << 1234.5 << "1235";
        QTest::newRow("cero") << 0.0 << "0";
        QTest::newRow("sin miles") << 1500000.0 << "1500000";
    }
    void pesosEnteros()
    {
        QFETCH(double, monto);
        QFETCH(QString, texto);
        QCOMPARE(::pesosEnteros(monto), texto);
    }

    // Cuadre::de compares counted cash with expected cash. The word tells whether the register is
    // balanced, short or over, and the amount is the unsigned difference in RD$ format.
    void cuadre_data()
    {
        QTest::addColumn<double>("contado");
        QTest::addColumn<double>("esperado");
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<QString>("monto");
        // 1000.004 against 1000 differs by 0.004. That shows as balanced with RD$0.00.
        QTest::newRow("cuadra por menos de un centavo") << 1000.004 << 1000.0 << "Caja cuadrada"
                                                        << "RD$0.00";
        QTest::newRow("exacta") << 2500.0 << 2500.0 << "Caja cuadrada"
                                << "RD$0.00";
        QTest::newRow("falta un centavo") << 999.99 << 1000.0 << "Faltante"
                                          << "RD$0.01";
        QTest::newRow("sobra un centavo") << 1000.01 << 1000.0 << "Sobrante"
                                          << "RD$0.01";
        QTest::newRow("sobra") << 1500.5 << 1000.0 << "Sobrante"
                               << "RD$500.50";
        // Counting 0 against 1234.56 is a shortage shown as a positive amount with a thousands
        // comma.
        QTest::newRow("falta con miles") << 0.0 << 1234.56 << "Faltante"
                                         << "RD$1,234.56";
        // 1000.0099 against 1000 differs by 0.0099. The word still says balanced, yet the amount
        // rounds to RD$0.01, so the word and the amount follow different cut-offs.
        QTest::newRow("casi un centavo") << 1000.0099 << 1000.0 << "Caja cuadrada"
                                         << "RD$0.01";
    }
    void cuadre()
    {
        QFETCH(double, contado);
        QFETCH(double, esperado);
        QFETCH(QString, palabra);
        QFETCH(QString, monto);
        const Cuadre c = Cuadre::de(contado, esperado);
        QCOMPARE(c.palabra(), palabra);
        QCOMPARE(c.monto(), monto);
    }

    // ---- Entrada del PIN ----

    void digitosHastaOcho()
    {
        EntradaPin e;
        e.digito(u'1'); // sin cajero no hay PIN
        QVERIFY(e.pin().isEmpty());
        // Once a cashier is chosen, puntos is 4 with no digits and 9 with eight, so it is not
        // simply the digit count.
        e.elegir(cajero(1, "Ana"));
        QCOMPARE(e.puntos(), 4);
        // Nine digits are typed but the PIN stops at eight, and the ninth is dropped.
        for (QChar d : QStringLiteral("123456789"))
            e.digito(d);
        QCOMPARE(e.pin(), QStringLiteral("12345678"));
        QCOMPARE(e.puntos(), 9);
        // A digit key on a full PIN is still reported as Usada even though the PIN does not
        // change.
        QCOMPARE(e.tecla(Qt::Key_9, QStringLiteral("9")), EntradaPin::Tecla::Usada);
        QCOMPARE(e.pin(), QStringLiteral("12345678"));
        e.borrar();
        QCOMPARE(e.pin(), QStringLiteral("1234567"));
        // Only ASCII digits are taken. A letter and a non-Latin digit are both dropped.
        e.digito(u'x');
        e.digito(QChar(0x0663)); // dígito árabe: no es de la caja
        QCOMPARE(e.pin(), QStringLiteral("1234567"));
    }

    // Each row starts from the PIN "12" and gives a key code, the key's text, the expected action
    // and the resulting PIN.
    void teclasFisicas_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("accion");
        QTest::addColumn<QString>("pin");
        const int usada = int(EntradaPin::Tecla::Usada), ignorada = int(EntradaPin::Tecla::Ignorada),
                  verificar = int(EntradaPin::Tecla::Verificar);
        QTest::newRow("dígito") << int(Qt::Key_5) << "5" << usada << "125";
        // Backspace removes one digit. Escape clears the whole PIN but, as the last check shows,
        // keeps the cashier.
        QTest::newRow("retroceso") << int(Qt::Key_Backspace) << "\b" << usada << "1";
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << usada << "";
        // Return and keypad Enter both ask for verification and leave the PIN unchanged.
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << verificar << "12";
        QTest::newRow("enter numérico") << int(Qt::Key_Enter) << "\r" << verificar << "12";
        // Letters, keys with no text and text of two characters are ignored. The "11" row shows
        // that a digit key code alone is not enough.
        QTest::newRow("letra") << int(Qt::Key_A) << "a" << ignorada << "12";
        QTest::newRow("flecha") << int(Qt::Key_Left) << "" << ignorada << "12";
        QTest::newRow("dos caracteres") << int(Qt::Key_1) << "11" << ignorada << "12";
    }
    void teclasFisicas()
    {
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(int, accion);
        QFETCH(QString, pin);
        EntradaPin e;
        e.elegir(cajero(1, "Ana"));
        e.digito(u'1');
        e.digito(u'2');
        QCOMPARE(int(e.tecla(tecla, texto)), accion);
        QCOMPARE(e.pin(), pin);
        QVERIFY(e.enPin()); // Escape no suelta al cajero
    }

    // With no cashier chosen, every key is ignored, PIN mode is off and verification cannot start.
    void enLaListaLasTeclasNoHacenNada()
    {
        EntradaPin e;
        for (int t : {int(Qt::Key_1), int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Backspace)})
            QCOMPARE(e.tecla(t, t == Qt::Key_1 ? QStringLiteral("1") : QString()),
                     EntradaPin::Tecla::Ignorada);
        QVERIFY(!e.enPin());
        QVERIFY(!e.empezarVerificacion());
    }

    // Verification is turn-based. empezarVerificacion returns a turn and sets ocupado, and
    // terminarVerificacion takes that turn plus the server's answer.
    void verificacionRechazadaYAceptada()
    {
        EntradaPin e;
        QSignalSpy cambios(&e, &EntradaPin::cambiado);
        e.elegir(cajero(2, "Luis"));
        e.digito(u'9');
        const std::optional<int> turno = e.empezarVerificacion();
        QVERIFY(turno);
        QVERIFY(e.ocupado());
        // Mientras verifica: Enter no pide otra y no se puede empezar otra.
        QCOMPARE(e.tecla(Qt::Key_Return, QStringLiteral("\r")), EntradaPin::Tecla::Usada);
        QVERIFY(!e.empezarVerificacion());
        // A rejected answer returns nullopt, clears busy and the PIN, and sets "PIN incorrecto".
        // It keeps the same cashier chosen for another attempt.
        QVERIFY(!e.terminarVerificacion(*turno, false));
        QVERIFY(!e.ocupado());
        QVERIFY(e.pin().isEmpty());
        QCOMPARE(e.error(), QStringLiteral("PIN incorrecto"));
        QCOMPARE(e.cajero()->id, 2);
        e.digito(u'1'); // un dígito quita el error
        QVERIFY(e.error().isEmpty());

        // A second attempt needs a new turn. An accepted answer returns the chosen Cajero.
        const std::optional<int> otro = e.empezarVerificacion();
        QVERIFY(otro);
        const std::optional<Cajero> c = e.terminarVerificacion(*otro, true);
        QVERIFY(c);
        QCOMPARE(c->nombre, QStringLiteral("Luis"));
        // Only requires cambiado to fire at least once over the sequence; the exact count is not
        // fixed.
        QVERIFY(cambios.count() > 0);
    }

    // Three ways to leave the chosen cashier while a check is pending: back to the list, choosing
    // another cashier, or leaving altogether.
    void unaRespuestaTardiaNoCuenta_data()
    {
        QTest::addColumn<int>("como");
        QTest::newRow("volver a la lista") << 0;
        QTest::newRow("elegir a otro") << 1;
        QTest::newRow("cambiar de tienda") << 2;
    }
    void unaRespuestaTardiaNoCuenta()
    {
        QFETCH(int, como);
        EntradaPin e;
        e.elegir(cajero(1, "Ana"));
        const std::optional<int> turno = e.empezarVerificacion();
        QVERIFY(turno);
        // After any of these, ocupado is cleared and the old turn no longer counts. A late
        // accepted answer is dropped and sets no error.
        if (como == 0) e.volverALista();
        if (como == 1) e.elegir(cajero(2, "Luis"));
        if (como == 2) e.salir();
        QVERIFY(!e.ocupado());
        QVERIFY(!e.terminarVerificacion(*turno, true));
        QVERIFY(e.error().isEmpty());
        // After salir, no verification can start.
        if (como == 2) QVERIFY(!e.empezarVerificacion());
    }

    // limpiar empties both the typed PIN and the error but keeps the cashier. volverALista then
    // leaves PIN mode.
    void escapeYCLimpian()
    {
        EntradaPin e;
        e.elegir(cajero(1, "Ana"));
        e.digito(u'1');
        const auto turno = e.empezarVerificacion();
        // A rejected attempt sets the error that limpiar is expected to clear.
        e.terminarVerificacion(*turno, false);
        e.digito(u'2');
        e.limpiar();
        QVERIFY(e.pin().isEmpty());
        QVERIFY(e.error().isEmpty());
        QCOMPARE(e.cajero()->nombre, QStringLiteral("Ana"));
        e.volverALista();
        QVERIFY(!e.enPin());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(PruebaCajaNucleo)
#include "prueba_caja_nucleo.moc"
