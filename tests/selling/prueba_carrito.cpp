/*
 * Tests the sales cart: line totals, tax, item count, line order, selection and the seleccionNueva
 * signal, per-line and global discounts, fixed prices, snapshots, and restoring a line. The helper
 * llenar builds a cart from LineaPrueba rows with ids 1, 2, 3…. In these rows a discount or fixed
 * price of 0 means none. That holds because Carrito drops the entry when it is set to 0, as
 * precioBase checks. Most tests drive the cart only through its public calls and compare totals,
 * keys and selection.
 */
#include "core/selling/carrito.h"
#include "core/shell/tarin.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// One test line: list price, quantity, discount percentage and fixed unit price.
struct LineaPrueba
{
    double lista; // precio de lista del producto
    double cantidad;
    double descuento; // 0: sin descuento
    double fijo;      // 0: sin precio fijado
};
using Lineas = QList<LineaPrueba>;

// Carrito con los productos 1, 2, 3… en ese orden.
void llenar(Carrito& c, const Lineas& lineas)
{
    // The counter starts at 0 so that the first row becomes product 1, matching the ids the tests
    // check.
    int id = 0;
    for (const LineaPrueba& l : lineas) {
        ++id;
        c.agregar(Articulo(id, QStringLiteral("P%1").arg(id), {}, l.lista));
        c.fijarCantidad(id, l.cantidad);
        c.fijarDescuento(id, l.descuento);
        // The discount and the price are set after the quantity. Both are skipped by the cart when
        // they are 0, so a row with zeros leaves no entry.
        c.fijarPrecio(id, l.fijo);
    }
}
} // namespace

// Needed so that QTest::addColumn<Lineas> and QFETCH can carry the custom list type.
Q_DECLARE_METATYPE(Lineas)

class PruebaCarrito : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totales_data()
    {
        QTest::addColumn<Lineas>("lineas");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("itbis");
        QTest::addColumn<double>("piezas");
        // The tax column is the total's included ITBIS at 18%: total − total/1.18. For example 118
        // → 118 − 100 = RD$18.00.
        QTest::newRow("vacío") << Lineas{} << 0.0 << "RD$0.00" << 0.0;
        QTest::newRow("precio de lista") << Lineas{{118, 1, 0, 0}} << 118.0 << "RD$18.00" << 1.0;
        // A fixed price replaces the list price: 2 × 50 = 100.
        QTest::newRow("precio fijado reemplaza la lista")
            << Lineas{{100, 2, 0, 50}} << 100.0 << "RD$15.25" << 2.0;
        // 200 × 3 × 0.90 = 540.
        QTest::newRow("descuento") << Lineas{{200, 3, 10, 0}} << 540.0 << "RD$82.37" << 3.0;
        // The discount applies to the fixed price, not the list price: 80 × 2 × 0.75 = 120.
        QTest::newRow("precio fijado y descuento") << Lineas{{100, 2, 25, 80}} << 120.0 << "RD$18.31" << 2.0;
        QTest::newRow("peso fraccionario") << Lineas{{85.5, 1.25, 0, 0}} << 106.875 << "RD$16.30" << 1.25;
        QTest::newRow("descuento de 100") << Lineas{{50, 4, 100, 0}} << 0.0 << "RD$0.00" << 4.0;
        QTest::newRow("descuento con decimales")
            << Lineas{{99.99, 1, 12.5, 0}} << 87.49125 << "RD$13.35" << 1.0;
        // A 150% discount is capped at 100, so the line is worth 0, not a negative amount.
        QTest::newRow("descuento sobre 100 se topa") << Lineas{{10, 1, 150, 0}} << 0.0 << "RD$0.00" << 1.0;
        // 118×2 + 60×0.35 + 1000×0.95 = 236 + 21 + 950 = 1207, and the item count is 2 + 0.35 + 1
        // = 3.35.
        QTest::newRow("varias líneas con pesos")
            << Lineas{{118, 2, 0, 0}, {60, 0.35, 0, 0}, {1000, 1, 5, 0}} << 1207.0 << "RD$184.12" << 3.35;
        // The total is summed unrounded: three lines of 0.335 make 1.005, not three rounded cents.
        QTest::newRow("sin redondear por línea: 3 × 0.335")
            << Lineas{{0.335, 1, 0, 0}, {0.335, 1, 0, 0}, {0.335, 1, 0, 0}} << 1.005 << "RD$0.15" << 3.0;
    }
    void totales()
    {
        QFETCH(Lineas, lineas);
        QFETCH(double, total);
        QFETCH(QString, itbis);
        QFETCH(double, piezas);
        Carrito c;
        llenar(c, lineas);
        QCOMPARE(c.total(), total);
        QCOMPARE(c.itbis(), c.total() - c.total() / 1.18);
        QCOMPARE(Tarin::pesos(c.itbis()), itbis);
        QCOMPARE(c.piezas(), piezas);
        double suma = 0;
        // The per-line amounts must add up exactly to the cart total.
        for (const int id : c.items().claves())
            suma += c.importe(id);
        QCOMPARE(suma, total);
    }

    void precioBase()
    {
        Carrito c;
        c.agregar(Articulo(1, "A", {}, 30));
        QCOMPARE(c.precioBase(1), 30.0);
        c.fijarPrecio(1, 25);
        QCOMPARE(c.precioBase(1), 25.0);
        // Setting the price to 0 removes the fixed price and brings back the list price, leaving
        // the price map empty.
        c.fijarPrecio(1, 0);
        QCOMPARE(c.precioBase(1), 30.0);
        QVERIFY(c.precios().vacio());
        // Un producto que el carrito no conoce vale 0
        c.agregar(99);
        QCOMPARE(c.precioBase(99), 0.0);
        QCOMPARE(c.total(), 30.0);
    }

    void ordenDeEntrada()
    {
        Carrito c;
        for (int id : {3, 1, 2})
            c.agregar(Articulo(id, "x", {}, 1));
        // Adding an id already in the cart raises its quantity to 2 and selects it, without moving
        // it in the order.
        c.agregar(1);
        QCOMPARE(c.items().claves(), (QList<int>{3, 1, 2}));
        QCOMPARE(c.items().valor(1), 2.0);
        QCOMPARE(c.seleccionado(), std::optional<int>(1));
        // Descuentos y precios siguen el orden de las líneas, no el del tecleo
        c.fijarDescuento(2, 5);
        c.fijarDescuento(3, 5);
        c.fijarPrecio(2, 9);
        c.fijarPrecio(1, 9);
        c.fijarPrecio(3, 9);
        // Product 1 has no discount, so only 3 and 2 appear, in line order.
        QCOMPARE(c.descuentos().claves(), (QList<int>{3, 2}));
        QCOMPARE(c.precios().claves(), (QList<int>{3, 1, 2}));
        // Un producto que vuelve tras salir entra al final
        c.sacar(3);
        // Removing and adding again does not restore the old position.
        c.agregar(3);
        QCOMPARE(c.items().claves(), (QList<int>{1, 2, 3}));
    }

    void agregarSeleccionaYReiniciaTeclado()
    {
        Carrito c;
        // The spy is created before agregar so that the single emission from that call is counted.
        QSignalSpy nueva(&c, &Carrito::seleccionNueva);
        c.agregar(Articulo(5, "x"));
        QCOMPARE(c.seleccionado(), std::optional<int>(5));
        QCOMPARE(nueva.count(), 1);
        QCOMPARE(c.conocidos().value(5).nombre(), QStringLiteral("x"));
    }

    // Una línea que sale se lleva su descuento y su precio; la selección pasa a la última línea.
    void lineaQueSale()
    {
        Carrito c;
        llenar(c, {{10, 1, 5, 8}, {20, 2, 10, 0}, {30, 1, 0, 25}});
        c.seleccionar(1);
        QSignalSpy nueva(&c, &Carrito::seleccionNueva);
        // A step of −1 from quantity 1 removes the line. Selection then falls on the last line, 3,
        // with one signal.
        c.cambiar(1, -1);
        QVERIFY(!c.contiene(1));
        QVERIFY(!c.descuentos().contiene(1));
        QVERIFY(!c.precios().contiene(1));
        QCOMPARE(c.seleccionado(), std::optional<int>(3));
        QCOMPARE(nueva.count(), 1);
        // Sacar otra línea no mueve la selección
        c.sacar(2);
        QCOMPARE(c.seleccionado(), std::optional<int>(3));
        QCOMPARE(nueva.count(), 1);
        // The last line leaves, so there is no selection and no discount or price remains.
        c.quitarUno(3);
        QVERIFY(c.vacio());
        QVERIFY(!c.seleccionado());
        QVERIFY(c.descuentos().vacio() && c.precios().vacio());
    }

    void pasos_data()
    {
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<double>("paso");
        // Tracing row "-1 desde 1 sale": 1 − 1 leaves nothing, the line is removed, and
        // items().valor reports 0.
        QTest::addColumn<double>("queda"); // 0: la línea salió
        QTest::newRow("+1") << 1.0 << 1.0 << 2.0;
        QTest::newRow("-1") << 3.0 << -1.0 << 2.0;
        QTest::newRow("-1 desde 1 sale") << 1.0 << -1.0 << 0.0;
        // Stepping below zero from a weight under 1 removes the line instead of leaving a negative
        // quantity.
        QTest::newRow("-1 desde un peso menor de 1 sale") << 0.35 << -1.0 << 0.0;
        QTest::newRow("+1 sobre un peso") << 0.35 << 1.0 << 1.35;
    }
    void pasos()
    {
        QFETCH(double, cantidad);
        QFETCH(double, paso);
        QFETCH(double, queda);
        Carrito c;
        c.agregar(1);
        c.fijarCantidad(1, cantidad);
        c.cambiar(1, paso);
        QCOMPARE(c.items().valor(1), queda);
        QCOMPARE(c.contiene(1), queda > 0);
    }

    void fueraDelCarritoNoSeTocan()
    {
        Carrito c;
        c.agregar(1);
        // Every call on id 2, which is not in the cart, is ignored. cambiar does not add it and
        // seleccionar keeps 1 selected.
        c.cambiar(2, 1);
        c.fijarCantidad(2, 3);
        c.fijarDescuento(2, 10);
        c.fijarPrecio(2, 10);
        c.seleccionar(2);
        QCOMPARE(c.items().claves(), QList<int>{1});
        QVERIFY(c.descuentos().vacio() && c.precios().vacio());
        QCOMPARE(c.seleccionado(), std::optional<int>(1));
    }

    void descuentoGlobal_data()
    {
        QTest::addColumn<double>("porcentaje");
        QTest::addColumn<double>("queda"); // 0: sin descuento
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("0 quita los descuentos") << 0.0 << 0.0;
        QTest::newRow("más de 100 se topa") << 150.0 << 100.0;
        QTest::newRow("negativo cuenta 0") << -5.0 << 0.0;
        QTest::newRow("decimales") << 12.5 << 12.5;
    }
    void descuentoGlobal()
    {
        QFETCH(double, porcentaje);
        QFETCH(double, queda);
        Carrito c;
        llenar(c, {{10, 1, 3, 0}, {20, 1, 0, 0}});
        // In these rows the global discount overwrites every current line. It is capped at 100,
        // negatives count as 0, and 0 clears all discounts.
        c.aplicarDescuentoGlobal(porcentaje);
        for (int id : {1, 2}) {
            QCOMPARE(c.descuentos().valor(id), queda);
            QCOMPARE(c.descuentos().contiene(id), queda > 0);
        }
        // Lo que entra después no lleva el descuento
        c.agregar(3);
        QVERIFY(!c.descuentos().contiene(3));
    }

    // Las copias para el cobro o para retener no cambian con el carrito, ni al revés.
    void copiasIndependientes()
    {
        Carrito c;
        llenar(c, {{10, 2, 5, 0}, {20, 1, 0, 15}});
        // The copy is taken before the changes below, which must not reach it.
        ContenidoCarrito copia = c.contenido();
        c.fijarCantidad(1, 7);
        c.fijarDescuento(1, 0);
        c.sacar(2);
        // conocer replaces the known article for id 1 in the cart, yet the copy keeps the price of
        // 10.
        c.conocer(Articulo(1, "otro", {}, 99));
        QCOMPARE(copia.items.valor(1), 2.0);
        QCOMPARE(copia.descuentos.valor(1), 5.0);
        QCOMPARE(copia.precios.valor(2), 15.0);
        QCOMPARE(copia.conocidos.value(1).precio(), 10.0);
        QCOMPARE(copia.total(), 2 * 10 * 0.95 + 15);
        copia.items.fijar(5, 1);
        QVERIFY(!c.contiene(5));
    }

    void vaciarYReemplazar()
    {
        Carrito c;
        llenar(c, {{10, 2, 5, 8}, {20, 1, 0, 0}});
        const ContenidoCarrito retenida = c.contenido();
        c.vaciar();
        QVERIFY(c.vacio() && c.descuentos().vacio() && c.precios().vacio());
        QVERIFY(!c.seleccionado());
        // vaciar keeps the known articles, which lets reemplazar price the restored lines.
        QCOMPARE(c.conocidos().size(), 2);
        QCOMPARE(c.total(), 0.0);
        QSignalSpy nueva(&c, &Carrito::seleccionNueva);
        c.reemplazar(retenida.items, retenida.descuentos, retenida.precios);
        QCOMPARE(c.contenido().items, retenida.items);
        // After the replacement the last line, 2, is selected, with one signal.
        QCOMPARE(c.seleccionado(), std::optional<int>(2));
        QCOMPARE(nueva.count(), 1);
        QCOMPARE(c.total(), retenida.total());
    }

    // Una línea vuelve al estado guardado; si había salido, a su mismo lugar y seleccionada.
    void reponer()
    {
        Carrito c;
        llenar(c, {{10, 1, 0, 0}, {20, 3, 10, 0}, {30, 1, 0, 0}});
        const Carrito::Linea antes = *c.linea(2);
        QCOMPARE(antes.posicion, qsizetype(1));
        c.fijarCantidad(2, 7);
        c.fijarPrecio(2, 5);
        c.fijarDescuento(2, 0);
        c.reponer(antes);
        QCOMPARE(*c.linea(2)->descuento, 10.0);
        QVERIFY(!c.linea(2)->precio);
        QCOMPARE(c.items().valor(2), 3.0);
        c.seleccionar(2);
        c.sacar(2);
        QCOMPARE(c.seleccionado(), std::optional<int>(3));
        c.reponer(antes);
        QCOMPARE(c.items().claves(), (QList<int>{1, 2, 3}));
        QCOMPARE(c.descuentos().valor(2), 10.0);
        QCOMPARE(c.seleccionado(), std::optional<int>(2));
    }
};

QTEST_GUILESS_MAIN(PruebaCarrito)
#include "prueba_carrito.moc"
