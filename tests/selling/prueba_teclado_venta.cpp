/*
 * Checks TecladoVenta, the keypad that edits the selected line of a Carrito. Each key passed to
 * tecla, or character passed to caracter, changes the quantity, discount or fixed price of that
 * line, depending on the mode set with fijarModo, and keeps what was typed in bufferTeclado. The
 * table-driven rows start from the cart built by preparar and press keys one at a time. After each
 * key they compare the edited value, then check the final buffer and that no other field moved.
 * The remaining tests cover an empty cart, when the buffer starts over, mode names and the default
 * mode, and physical-keyboard characters.
 */
#include "core/selling/carrito.h"
#include "core/selling/teclado_venta.h"

#include <QSignalSpy>
#include <QtTest>

using Modo = TecladoVenta::Modo;

namespace {
// Dos líneas; la segunda, seleccionada, con cantidad 3, descuento 20 % y precio fijado 30 (lista 50).
void preparar(Carrito& c)
{
    c.agregar(Articulo(1, "A", {}, 10));
    c.agregar(Articulo(2, "B", {}, 50));
    c.fijarCantidad(2, 3);
    c.fijarDescuento(2, 20);
    // A fixed price of 30 makes a price entry exist, so rows that clear the price can show it
    // dropping to 0.
    c.fijarPrecio(2, 30);
}
} // namespace

class PruebaTecladoVenta : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Cada fila: las teclas, el valor del modo tras cada una (cantidad; descuento o precio, 0 = sin entrada)
    // y lo que queda tecleado. La línea parte de cantidad 3, descuento 20, precio 30.
    void teclas_data()
    {
        // The values list must hold one expected value per key, read right after that key; teclas
        // checks this before anything else.
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<QStringList>("teclas");
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<QString>("buffer");
        // The local aliases only shorten the rows below.
        const Modo cant = Modo::Cant, desc = Modo::Desc, precio = Modo::Precio;
        using L = QList<double>;
        using T = QStringList;

        QTest::newRow("cant: 1, 2 → 1 y 12") << cant << T{"1", "2"} << L{1, 12} << "12";
        QTest::newRow("cant: C → 1") << cant << T{"4", "C"} << L{4, 1} << "";
        QTest::newRow("cant: +/- igual que C") << cant << T{"4", "+/-"} << L{4, 1} << "";
        // A leading 0 would make the quantity zero, so the line keeps 3; the buffer still holds
        // "0", and the next 5 makes "05", which is 5.
        QTest::newRow("cant: 0 primero no cambia") << cant << T{"0", "5"} << L{3, 5} << "05";
        // Backspacing "10" gives "1", then an empty buffer, which sets quantity back to 1 rather
        // than leaving the last value.
        QTest::newRow("cant: ⌫ hasta vacío → 1") << cant << T{"1", "0", "⌫", "⌫"} << L{1, 10, 1, 1} << "";
        QTest::newRow("cant: ⌫ con 99 → 9") << cant << T{"9", "9", "⌫"} << L{9, 99, 9} << "9";
        QTest::newRow("cant: ⌫ sin nada → 1") << cant << T{"⌫"} << L{1} << "";
        // "0" and "0." both read as zero, so quantity stays 3; backspace leaves "0", still zero,
        // so nothing changes.
        QTest::newRow("cant: ⌫ que deja 0 no cambia") << cant << T{"0", ".", "⌫"} << L{3, 3, 3} << "0";
        QTest::newRow("cant: . empieza 0.") << cant << T{".", "5"} << L{3, 0.5} << "0.5";
        // A second point is ignored: the buffer stays "1." and the following digits build 1.25.
        QTest::newRow("cant: un solo punto")
            << cant << T{"1", ".", ".", "2", "5"} << L{1, 1, 1, 1.2, 1.25} << "1.25";
        // The seventh digit is dropped: the buffer stays at six digits and the value at 123456.
        QTest::newRow("cant: 6 dígitos como máximo")
            << cant << T{"1", "2", "3", "4", "5", "6", "7"} << L{1, 12, 123, 1234, 12345, 123456, 123456}
            << "123456";
        // Only digits count toward the six, so "123.456" fits with its point.
        QTest::newRow("cant: el punto no cuenta como dígito")
            << cant << T{"1", "2", "3", ".", "4", "5", "6", "7"}
            << L{1, 12, 123, 123, 123.4, 123.45, 123.456, 123.456} << "123.456";
        // Keys tecla does not know, including a multi-character "12", change neither the value nor
        // the buffer.
        QTest::newRow("cant: tecla desconocida") << cant << T{"x", "%", "12"} << L{3, 3, 3} << "";

        // Discount caps at 100: "105" is refused, so the value stays 10 and the 5 never enters the
        // buffer.
        QTest::newRow("desc: 1, 0 → 10 y 5 rechazado") << desc << T{"1", "0", "5"} << L{1, 10, 10} << "10";
        QTest::newRow("desc: 100 sí") << desc << T{"1", "0", "0"} << L{1, 10, 100} << "100";
        // "100." is kept in the buffer because it still reads as 100, but adding 5 would give
        // 100.5, over the cap, so it is refused.
        QTest::newRow("desc: 100.5 no")
            << desc << T{"1", "0", "0", ".", "5"} << L{1, 10, 100, 100, 100} << "100.";
        QTest::newRow("desc: decimales") << desc << T{"5", ".", "5"} << L{5, 5, 5.5} << "5.5";
        // In discount mode a lone point is refused outright, so the 20 stays and the buffer stays
        // empty; quantity and price start "0." instead.
        QTest::newRow("desc: . sin nada se rechaza") << desc << T{"."} << L{20} << "";
        QTest::newRow("desc: un solo punto") << desc << T{"5", ".", "."} << L{5, 5, 5} << "5.";
        // Typing 0 removes the discount (value 0, no entry), yet the buffer keeps "0".
        QTest::newRow("desc: 0 quita el descuento") << desc << T{"0"} << L{0} << "0";
        QTest::newRow("desc: C quita") << desc << T{"C"} << L{0} << "";
        QTest::newRow("desc: +/- quita") << desc << T{"+/-"} << L{0} << "";
        // "25" backspaced twice goes 2, then empty, which removes the discount.
        QTest::newRow("desc: ⌫") << desc << T{"2", "5", "⌫", "⌫"} << L{2, 25, 2, 0} << "";
        QTest::newRow("desc: ⌫ sin nada quita") << desc << T{"⌫"} << L{0} << "";

        QTest::newRow("precio: 2, 5 → 2 y 25") << precio << T{"2", "5"} << L{2, 25} << "25";
        // C drops the fixed price; 0 here means the line uses its list price again.
        QTest::newRow("precio: C vuelve a la lista") << precio << T{"2", "C"} << L{2, 0} << "";
        QTest::newRow("precio: +/- vuelve a la lista") << precio << T{"+/-"} << L{0} << "";
        QTest::newRow("precio: . empieza 0.") << precio << T{".", "5"} << L{0, 0.5} << "0.5";
        QTest::newRow("precio: centavos")
            << precio << T{"1", "2", ".", "5", "0"} << L{1, 12, 12, 12.5, 12.5} << "12.50";
        QTest::newRow("precio: un solo punto") << precio << T{"1", ".", "."} << L{1, 1, 1} << "1.";
        // The price buffer holds nine characters, point included, so the tenth key is dropped.
        QTest::newRow("precio: 9 caracteres como máximo")
            << precio << T{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}
            << L{1, 12, 123, 1234, 12345, 123456, 1234567, 12345678, 123456789, 123456789} << "123456789";
        // A point as the ninth character fits, leaving "12345678." and the value at 12345678.
        QTest::newRow("precio: punto con 8 caracteres sí")
            << precio << T{"1", "2", "3", "4", "5", "6", "7", "8", ".", "9"}
            << L{1, 12, 123, 1234, 12345, 123456, 1234567, 12345678, 12345678, 12345678} << "12345678.";
        // With nine digits already typed, the point would be the tenth character and is refused.
        QTest::newRow("precio: punto con 9 caracteres no")
            << precio << T{"1", "2", "3", "4", "5", "6", "7", "8", "9", "."}
            << L{1, 12, 123, 1234, 12345, 123456, 1234567, 12345678, 123456789, 123456789} << "123456789";
        // A price of 0 falls back to the list price; the buffer "07" then gives 7.
        QTest::newRow("precio: 0 vuelve a la lista") << precio << T{"0", "7"} << L{0, 7} << "07";
        QTest::newRow("precio: ⌫") << precio << T{"4", "⌫"} << L{4, 0} << "";
    }
    void teclas()
    {
        QFETCH(Modo, modo);
        QFETCH(QStringList, teclas);
        QFETCH(QList<double>, valores);
        QFETCH(QString, buffer);
        // Guards the table itself: a row with a missing expected value would otherwise index past
        // the list.
        QCOMPARE(valores.size(), teclas.size());
        Carrito c;
        preparar(c);
        TecladoVenta t(c);
        t.fijarModo(modo);
        const auto valor = [&] {
            switch (modo) {
            case Modo::Cant:
                return c.items().valor(2);
            case Modo::Desc:
                return c.descuentos().valor(2);
            case Modo::Precio:
                return c.precios().valor(2);
            }
            // Only reached for a mode outside the switch; -1 then fails every comparison.
            return -1.0;
        };
        for (qsizetype i = 0; i < teclas.size(); ++i) {
            t.tecla(teclas.at(i));
            // One is added to both sides because qFuzzyCompare cannot match a value against 0.
            QVERIFY2(qFuzzyCompare(1 + valor(), 1 + valores.at(i)),
                     qPrintable(QStringLiteral("tras %1: %2").arg(teclas.at(i)).arg(valor())));
        }
        QCOMPARE(t.bufferTeclado(), buffer);
        // Un valor que sale de 0 no deja entrada, y los otros campos de la línea no se tocan
        QCOMPARE(c.descuentos().contiene(2), c.descuentos().valor(2) > 0);
        QCOMPARE(c.precios().contiene(2), c.precios().valor(2) > 0);
        if (modo != Modo::Cant) QCOMPARE(c.items().valor(2), 3.0);
        if (modo != Modo::Desc) QCOMPARE(c.descuentos().valor(2), 20.0);
        if (modo != Modo::Precio) QCOMPARE(c.precios().valor(2), 30.0);
        QCOMPARE(c.items().valor(1), 1.0);
        QVERIFY(!c.descuentos().contiene(1) && !c.precios().contiene(1));
    }

    // With an empty cart the keypad is inactive, and every key is ignored without adding lines or
    // buffering text.
    void sinSeleccionNoHaceNada()
    {
        Carrito c;
        TecladoVenta t(c);
        QVERIFY(!t.activo());
        for (const char* k : {"5", ".", "C", "⌫"})
            t.tecla(QString::fromUtf8(k));
        QVERIFY(c.vacio());
        QCOMPARE(t.bufferTeclado(), QString());
    }

    // Lo tecleado es de la línea seleccionada en el modo actual: cambiar de línea, agregar, sacar la
    // seleccionada o cambiar de modo empiezan de nuevo, así el primer dígito reemplaza el valor.
    void bufferEmpiezaDeNuevo()
    {
        Carrito c;
        preparar(c);
        TecladoVenta t(c);
        // Counts modoCambiado to show that re-selecting the current mode clears the buffer but
        // emits nothing.
        QSignalSpy modos(&t, &TecladoVenta::modoCambiado);
        t.tecla(QStringLiteral("4"));
        c.seleccionar(1);
        QCOMPARE(t.bufferTeclado(), QString());
        t.tecla(QStringLiteral("7"));
        QCOMPARE(c.items().valor(1), 7.0);
        // Adding a line also resets the buffer, so the "1" typed next starts fresh.
        c.agregar(2);
        QCOMPARE(t.bufferTeclado(), QString());
        t.tecla(QStringLiteral("1"));
        t.fijarModo(Modo::Precio);
        QCOMPARE(t.bufferTeclado(), QString());
        // Switching to Precio emitted the signal once; the same call again at 159 only clears the
        // buffer.
        QCOMPARE(modos.count(), 1);
        t.tecla(QStringLiteral("9"));
        QCOMPARE(c.precios().valor(2), 9.0);
        t.fijarModo(Modo::Precio);
        QCOMPARE(t.bufferTeclado(), QString());
        QCOMPARE(modos.count(), 1);
        t.tecla(QStringLiteral("8"));
        c.sacar(2);
        QCOMPARE(c.seleccionado(), std::optional<int>(1));
        QCOMPARE(t.bufferTeclado(), QString());
        // Sacar otra línea que no es la seleccionada no lo borra
        c.agregar(3);
        t.tecla(QStringLiteral("5"));
        c.sacar(1);
        QCOMPARE(t.bufferTeclado(), QStringLiteral("5"));
        // Vaciar (venta cobrada) tampoco: lo borra la próxima selección
        c.vaciar();
        QCOMPARE(t.bufferTeclado(), QStringLiteral("5"));
        QVERIFY(!t.activo());
    }

    void nombresDeModo()
    {
        QCOMPARE(TecladoVenta::nombreModo(Modo::Cant), QStringLiteral("cant"));
        QCOMPARE(TecladoVenta::nombreModo(Modo::Desc), QStringLiteral("desc"));
        QCOMPARE(TecladoVenta::nombreModo(Modo::Precio), QStringLiteral("precio"));
        Carrito c;
        // A new keypad starts in quantity mode.
        QCOMPARE(TecladoVenta(c).modoTeclado(), Modo::Cant);
    }

    // Caracteres del teclado físico sobre la línea seleccionada (cantidad 3, modo cant).
    void caracteres_data()
    {
        QTest::addColumn<QString>("caracteres");
        QTest::addColumn<bool>("consumido"); // el último
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<Modo>("modo");
        QTest::newRow("dígitos") << "12" << true << 12.0 << Modo::Cant;
        QTest::newRow("punto") << "1.5" << true << 1.5 << Modo::Cant;
        // A comma is taken as the decimal point, so "1,5" becomes 1.5.
        QTest::newRow("coma es punto") << "1,5" << true << 1.5 << Modo::Cant;
        // "%" switches to discount mode and leaves the quantity at 3.
        QTest::newRow("% pasa a descuento") << "%" << true << 3.0 << Modo::Desc;
        QTest::newRow("+ suma uno") << "+" << true << 4.0 << Modo::Cant;
        // "=" acts like "+", so two presses take 3 to 5.
        QTest::newRow("= suma uno") << "==" << true << 5.0 << Modo::Cant;
        QTest::newRow("- resta uno") << "-" << true << 2.0 << Modo::Cant;
        // Letters, spaces and non-ASCII digits are not consumed, so caracter returns false and the
        // caller can use them elsewhere.
        QTest::newRow("letra pasa") << "a" << false << 3.0 << Modo::Cant;
        QTest::newRow("blanco pasa") << " " << false << 3.0 << Modo::Cant;
        QTest::newRow("dígito árabe pasa") << QString(QChar(0x0665)) << false << 3.0 << Modo::Cant;
    }
    void caracteres()
    {
        QFETCH(QString, caracteres);
        QFETCH(bool, consumido);
        QFETCH(double, cantidad);
        QFETCH(Modo, modo);
        Carrito c;
        preparar(c);
        TecladoVenta t(c);
        // Only the last character's result is compared, matching the consumido column.
        bool ultimo = false;
        for (const QChar ch : caracteres)
            ultimo = t.caracter(ch);
        QCOMPARE(ultimo, consumido);
        QCOMPARE(c.items().valor(2), cantidad);
        QCOMPARE(t.modoTeclado(), modo);
    }

    void caracterCarritoVacio()
    {
        Carrito c;
        TecladoVenta t(c);
        // With nothing selected, characters are still reported as consumed, even a letter, yet
        // nothing is added and the mode stays Cant.
        QVERIFY(t.caracter(u'5'));
        QVERIFY(t.caracter(u'a'));
        QVERIFY(c.vacio());
        QCOMPARE(t.modoTeclado(), Modo::Cant);
        // "-" sobre la última unidad saca la línea; la selección pasa a la que queda
        c.agregar(1);
        c.agregar(2);
        QVERIFY(t.caracter(u'-'));
        QCOMPARE(c.items().claves(), QList<int>{1});
        QCOMPARE(c.seleccionado(), std::optional<int>(1));
    }
};

// Only core classes are used here, so no widget application is needed.
QTEST_GUILESS_MAIN(PruebaTecladoVenta)
#include "prueba_teclado_venta.moc"
