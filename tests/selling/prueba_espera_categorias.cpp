// Ventas en espera y ruta de categorías, sin pantalla.

#include "core/selling/navegacion_categorias.h"
#include "core/selling/ventas_en_espera.h"

#include <QtTest>

namespace {
// Builds a category with the given id and the name "C<id>". It sets padreId only when padre is
// nonzero, so cat(1) and cat(1, 0) both make a top-level category.
Categoria cat(int id, int padre = 0)
{
    Categoria c;
    c.id = id;
    c.nombre = QStringLiteral("C%1").arg(id);
    if (padre) c.padreId = padre;
    return c;
}

// Flattens categories into their ids, in list order, so QCOMPARE shows an order or content
// mismatch as a plain list of numbers.
QList<int> ids(const QList<Categoria>& l)
{
    QList<int> r;
    for (const Categoria& c : l)
        r << c.id;
    return r;
}
} // namespace

class PruebaEsperaCategorias : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Lo apartado es una copia: cambiar el carrito después no lo toca, y trae nota y cliente.
    void retenerCopiaYLimpia()
    {
        Carrito carrito;
        DatosVenta datos{QStringLiteral("sin hielo"), 9, QStringLiteral("Ana")};
        VentasEnEspera espera;
        // Holding an empty cart returns false and leaves the sale data alone, so partnerId is
        // still 9 right after.
        QVERIFY(!espera.retener(carrito, datos)); // vacío: nada
        QCOMPARE(datos.partnerId, std::optional<int>(9));
        carrito.agregar(Articulo(1, QStringLiteral("A"), {}, 10));
        carrito.fijarCantidad(1, 3);
        carrito.fijarDescuento(1, 50);
        carrito.agregar(Articulo(2, QStringLiteral("B"), {}, 4));
        carrito.fijarPrecio(2, 2);
        QVERIFY(espera.retener(carrito, datos));
        QVERIFY(carrito.vacio() && !carrito.seleccionado());
        // A successful hold empties the cart, clears the selection and resets the sale data to a
        // default-constructed DatosVenta.
        QCOMPARE(datos, DatosVenta{});
        const VentaEnEspera& v = espera.enEspera().first();
        // Pieces add up the quantities: 3 of A plus 1 of B gives 4.
        QCOMPARE(v.piezas, 4.0);
        // The 17 fits A's line of 3 × 10 = 30 halved to 15 by the discount of 50, plus B at its
        // fixed price of 2.
        QCOMPARE(v.total, 17.0);
        QCOMPARE(v.titulo(), QStringLiteral("4 artículos · RD$17.00"));
        QCOMPARE(v.cliente(), QStringLiteral("Ana"));
        // Adding A to the emptied cart must not reach the held sale, whose item 1 still has
        // quantity 3.
        carrito.agregar(1);
        QCOMPARE(espera.enEspera().first().items.valor(1), 3.0);

        // Recovering index 0 restores note, discounts, fixed prices and selection, and holds the
        // current cart (the 1 × A from above) in its place.
        QVERIFY(espera.recuperar(0, carrito, datos));
        QCOMPARE(datos.nota, std::optional<QString>(QStringLiteral("sin hielo")));
        QCOMPARE(carrito.descuentos().valor(1), 50.0);
        QCOMPARE(carrito.precios().valor(2), 2.0);
        // The selection comes back as article 2, the last one added before holding.
        QCOMPARE(carrito.seleccionado(), std::optional<int>(2));
        // El carrito que había (1 × A) quedó apartado en su lugar
        QCOMPARE(espera.cantidad(), 1);
        QCOMPARE(espera.enEspera().first().titulo(), QStringLiteral("1 artículo · RD$10.00"));
        // A held sale with no client name reports "Sin cliente".
        QCOMPARE(espera.enEspera().first().cliente(), QStringLiteral("Sin cliente"));
        // An index past the end of the held list returns false.
        QVERIFY(!espera.recuperar(5, carrito, datos));
    }

    // Each row builds a chain in which category i has parent i - 1. The last expected path, 3…10,
    // shows that only the chosen category and its seven closest ancestors are kept.
    void ruta_data()
    {
        QTest::addColumn<int>("hondura"); // largo de la cadena 1 › 2 › … › n
        QTest::addColumn<int>("padre");   // 0: primer nivel
        QTest::addColumn<QList<int>>("ruta");
        QTest::newRow("primer nivel") << 3 << 0 << QList<int>{};
        QTest::newRow("a 3") << 5 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("a 8, entera") << 10 << 8 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("a 10, la y sus 7 antepasados") << 12 << 10 << QList<int>{3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("padre que no está") << 3 << 40 << QList<int>{};
    }
    void ruta()
    {
        QFETCH(int, hondura);
        QFETCH(int, padre);
        QFETCH(QList<int>, ruta);
        QList<Categoria> lista;
        // cat(1, 0) leaves category 1 at the top level, so the chain starts there.
        for (int i = 1; i <= hondura; ++i)
            lista << cat(i, i - 1);
        NavegacionCategorias nav;
        nav.fijarCategorias(lista);
        // With padre 0 nothing is chosen, and the path stays empty.
        if (padre) nav.elegirRuta(padre);
        QCOMPARE(ids(nav.ruta()), ruta);
    }

    // Una cadena cortada (un antepasado que no vino) y un ciclo de padres no cuelgan la ruta.
    void rutaCortadaYCiclo()
    {
        NavegacionCategorias nav;
        nav.fijarCategorias({cat(5, 4), cat(6, 5)});
        nav.elegirRuta(6);
        // Category 4 is not in the list, so the path stops at 5 instead of failing.
        QCOMPARE(ids(nav.ruta()), (QList<int>{5, 6}));
        nav.fijarCategorias({cat(1, 2), cat(2, 1)});
        nav.elegirRuta(1);
        // Categories 1 and 2 are each other's parent, and the path ends when it reaches
        // kMaximoRuta entries instead of looping forever.
        QCOMPARE(nav.ruta().size(), NavegacionCategorias::kMaximoRuta);
    }

    void toques()
    {
        NavegacionCategorias nav;
        nav.fijarCategorias({cat(1), cat(2), cat(3, 1), cat(4, 1), cat(5, 3)});
        QVERIFY(nav.inicioMarcado() && nav.todoMarcado());
        // hijas(nullopt) gives the top-level categories in list order: 1 and 2.
        QCOMPARE(ids(nav.hijas(std::nullopt)), (QList<int>{1, 2}));
        // Category 2 has no children, so it becomes the filter while the parent stays empty.
        nav.elegirHija(cat(2)); // sin hijas: solo filtra
        QVERIFY(!nav.categoriaPadre());
        QCOMPARE(nav.categoriaId(), std::optional<int>(2));
        QVERIFY(!nav.inicioMarcado() && !nav.todoMarcado());
        nav.elegirHija(cat(1)); // con hijas: entra
        QCOMPARE(nav.categoriaPadre(), std::optional<int>(1));
        // Only direct children are listed: 5 hangs under 3 and is left out.
        QCOMPARE(ids(nav.hijas(nav.categoriaPadre())), (QList<int>{3, 4}));
        // Category 4 has no children, so it only filters, and the parent stays at 1.
        nav.elegirHija(cat(4));
        QCOMPARE(nav.categoriaId(), std::optional<int>(4));
        nav.todo();
        QCOMPARE(nav.categoriaId(), std::optional<int>(1));
        QVERIFY(nav.todoMarcado());
        nav.inicio();
        // inicio() clears both the parent and the filter.
        QVERIFY(!nav.categoriaPadre() && !nav.categoriaId());
    }
};

QTEST_MAIN(PruebaEsperaCategorias)
#include "prueba_espera_categorias.moc"
