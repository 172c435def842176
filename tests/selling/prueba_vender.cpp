// La pantalla de venta como la usa un cajero: baldosas, lector de códigos (teclas con horas
// controladas), teclado en pantalla, etiquetas de balanza, códigos desconocidos y el paso al cobro.

#include "app/checkout/pantalla_cobrar.h"
#include "app/selling/venta_rejilla.h"
#include "app/selling/venta_renglon.h"
#include "app/selling/venta_tarjeta.h"
#include "app/ui/dialogo.h"
#include "app/ui/hoja_inferior.h"
#include "tests/support/caja_prueba.h"
#include "core/selling/balanza.h"
#include "core/selling/contador_catalogo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace caja;
using Modo = TecladoVenta::Modo;

// Each test builds a fresh Caja whose scripted server answers the calls the sale screen makes,
// then drives the screen as a cashier would.
class PruebaVender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cargaLaGrillaConSusBaldosas()
    {
        Caja c;
        // Products arrive asynchronously, so every test waits for the first load before acting.
        QTRY_VERIFY(c.cargada());
        QCOMPARE(c.p->productos().size(), 4);
        auto* t = hijo<TarjetaProducto>(c.p, QStringLiteral("tarjeta_1"));
        QVERIFY(t && t->isVisible());
        QCOMPARE(t->articulo().nombreMostrar(), QStringLiteral("Arroz Selecto"));
        // A tile must fit within 104 by 158 pixels.
        QVERIFY(t->width() <= 104 && t->height() <= 158);
        // The short price drops the cents and groups thousands: 1250.4 shows as "RD$1,250".
        QCOMPARE(TarjetaProducto::precioCorto(1250.4), QStringLiteral("RD$1,250"));
        // Pedida con el límite de 60, sin categoría ni texto; el giro llega para la ficha
        const auto llamadas = c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read"));
        QCOMPARE(llamadas.size(), 1);
        QCOMPARE(llamadas.first().kwargs().value(QStringLiteral("limit")).toInt(), 60);
        // The business type is fetched separately and may arrive later, hence the retrying
        // compare.
        QTRY_COMPARE(c.p->giro(), QStringLiteral("farmacia"));
    }

    // Tocar agrega uno y selecciona; la pulsación larga (clic derecho) quita uno, solo si está.
    void tocarYQuitarDesdeLaBaldosa()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Two taps on product 2 then one on product 1 keep lines in first-added order, {2, 1}, and
        // select the last one touched.
        c.agregar(2);
        c.agregar(2);
        c.agregar(1);
        QCOMPARE(c.p->carrito().items().claves(), (QList<int>{2, 1}));
        QCOMPARE(c.cantidad(2), 2.0);
        QCOMPARE(c.p->carrito().seleccionado(), std::optional<int>(1));
        QCOMPARE(hijo<TarjetaProducto>(c.p, QStringLiteral("tarjeta_2"))->cantidad(), std::optional<double>(2));
        // A right click removes one unit: product 2 goes from 2 to 1.
        QTest::mouseClick(hijo<QWidget>(c.p, QStringLiteral("tarjeta_2")), Qt::RightButton);
        QCOMPARE(c.cantidad(2), 1.0);
        // Removing from a product that is not in the cart does nothing and adds no line.
        QTest::mouseClick(hijo<QWidget>(c.p, QStringLiteral("tarjeta_3")), Qt::RightButton);
        QVERIFY(!c.p->carrito().contiene(3));
        // 50 for product 1 plus 80 for product 2 gives RD$130.00; tax included at 18% is 130 × 18
        // / 118 = 19.83.
        QCOMPARE(hijo<QLabel>(c.p, QStringLiteral("totalCarrito"))->text(), QStringLiteral("RD$130.00"));
        QCOMPARE(hijo<QLabel>(c.p, QStringLiteral("itbisCarrito"))->text(),
                 QStringLiteral("ITBIS incluido (18%): RD$19.83"));
        // La línea muestra cantidad × precio / c/u y el importe
        auto* renglon = hijo<RenglonCarrito>(c.p, QStringLiteral("renglon_1"));
        QCOMPARE(hijo<QLabel>(renglon, QStringLiteral("detalleRenglon"))->text(),
                 QStringLiteral("1 x RD$50.00 / c/u"));
        // El teclado sigue en la pantalla tras tocar una baldosa
        QCOMPARE(c.ventana.focusWidget(), c.p);
    }

    // Un código de 13 dígitos que empieza con 7 sobre una línea seleccionada con 3: el 7 la pone
    // en 7 un instante, el Enter lo deshace y el producto escaneado entra una sola vez.
    void escaneoSobreLineaSeleccionada_data()
    {
        QTest::addColumn<int>("escaneado");
        QTest::addColumn<double>("cantidadArroz");
        QTest::addColumn<double>("cantidadLeche");
        // Scanning product 2 adds one Leche and leaves Arroz at 3; scanning product 1 itself makes
        // Arroz 3 + 1 = 4.
        QTest::newRow("otro producto") << 2 << 3.0 << 1.0;
        QTest::newRow("el mismo producto") << 1 << 4.0 << 0.0;
    }
    void escaneoSobreLineaSeleccionada()
    {
        QFETCH(int, escaneado);
        QFETCH(double, cantidadArroz);
        QFETCH(double, cantidadLeche);
        Caja c;
        QTRY_VERIFY(c.cargada());
        const QJsonObject encontrado = escaneado == 1 ? producto(1, QStringLiteral("[A-1] Arroz Selecto"), 50)
                                                      : producto(2, QStringLiteral("Leche entera"), 80);
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), encontrado);
        for (int i = 0; i < 3; ++i)
            c.agregar(1);
        QCOMPARE(c.cantidad(1), 3.0);
        QCOMPARE(c.p->teclado().modoTeclado(), Modo::Cant);

        const QString codigo = QStringLiteral("7501234567890");
        // The second argument sets the key's timing: a slow first key acts as typing at once, and
        // the fast keys after it mark a scan.
        c.tecla('7', 900);
        QCOMPARE(c.cantidad(1), 7.0); // el primer carácter actúa al momento
        for (const QChar ch : codigo.mid(1))
            c.tecla(ch.toLatin1(), 8);
        QCOMPARE(c.cantidad(1), 7.0);
        // Return after the fast burst restores the quantity changed by the first character before
        // the lookup goes out.
        c.especial(Qt::Key_Return, 8);
        QCOMPARE(c.cantidad(1), 3.0); // deshecho antes de buscar
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo")).size(),
                     1);
        QTRY_COMPARE(c.cantidad(1), cantidadArroz);
        QCOMPARE(c.cantidad(2), cantidadLeche);
        const auto llamada = c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"));
        // The lookup receives the whole code, including the 7 that was briefly typed into the
        // quantity.
        QCOMPARE(llamada.first().args(), QJsonArray{codigo});
        // The scanned product becomes the selected line.
        QCOMPARE(c.p->carrito().seleccionado(), std::optional<int>(escaneado));
        // Ni el escaneo ni su Enter llevaron al cobro
        QCOMPARE(c.nav->actual(), c.p);
        QCOMPARE(c.ventana.focusWidget(), c.p);
    }

    // Una persona teclea "1", "2": la cantidad queda en 1 y luego en 12. Un dígito y Enter cobra.
    void tecleoHumanoYEnterCobra()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(2);
        c.agregar(3);
        // Gaps of hundreds of milliseconds read as a person typing, so each digit edits the
        // quantity: 1, then 12, then 125.
        c.tecla('1', 700);
        QCOMPARE(c.cantidad(3), 1.0);
        c.tecla('2', 400);
        QCOMPARE(c.cantidad(3), 12.0);
        QCOMPARE(c.p->teclado().bufferTeclado(), QStringLiteral("12"));
        c.tecla('5', 600);
        QCOMPARE(c.cantidad(3), 125.0);
        // With no fast burst before it, Return goes to checkout instead of a barcode lookup.
        c.especial(Qt::Key_Return, 300);
        // Un solo carácter no es un escaneo: va al cobro con una copia del carrito
        QTRY_VERIFY(qobject_cast<PantallaCobrar*>(c.nav->actual()));
        auto* cobro = qobject_cast<PantallaCobrar*>(c.nav->actual());
        QVERIFY(c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo")).isEmpty());
        // Checkout works on its own copy of the cart, and its items must equal the screen's.
        QVERIFY(cobro->carrito().items == c.p->carrito().items());
        QCOMPARE(cobro->carrito().conocidos.value(3).nombre(), QStringLiteral("Queso de freír"));
        // One Leche at 80 plus 125 Quesos at 400 gives 80 + 50,000 = RD$50,080.00.
        QCOMPARE(hijo<QPushButton>(cobro, QStringLiteral("botonCobrar"))->text(), QStringLiteral("Cobrar RD$50,080.00"));
        // Escape vuelve y deja el carrito como estaba
        QTest::keyClick(cobro, Qt::Key_Escape);
        QTRY_COMPARE(c.nav->actual(), c.p);
        QCOMPARE(c.cantidad(3), 125.0);
        QCOMPARE(c.cantidad(2), 1.0);
        QTRY_COMPARE(c.ventana.focusWidget(), c.p);
    }

    // Enter con el carrito vacío y sin nada tecleado no hace nada.
    void enterConCarritoVacio()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Return with an empty cart does nothing; "4" has no line to edit, so the next Return does
        // nothing either.
        c.especial(Qt::Key_Return);
        c.tecla('4');
        c.especial(Qt::Key_Return);
        // A short wait gives any queued reaction time to happen before the test checks that none
        // did.
        QTest::qWait(50);
        QCOMPARE(c.nav->actual(), c.p);
        QVERIFY(c.p->carrito().vacio());
        QVERIFY(c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo")).isEmpty());
        // The checkout button stays disabled while the cart is empty.
        QVERIFY(!hijo<QPushButton>(c.p, QStringLiteral("botonCobrar"))->isEnabled());
    }

    // Con el foco en la búsqueda, las teclas son del campo y Enter busca, no cobra.
    void elCampoDeBusquedaTomaElTeclado()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        auto* campo = hijo<QLineEdit>(c.p, QStringLiteral("campoBuscarVenta"));
        campo->setFocus();
        // Keys typed into the search field stay there and never reach the quantity.
        QTest::keyClicks(campo, QStringLiteral("12"));
        QCOMPARE(c.cantidad(1), 1.0);
        // Earlier calls are forgotten so that only the search started by Return is counted.
        c.falso.olvidarLlamadas();
        QTest::keyClick(campo, Qt::Key_Return);
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).size(), 1);
        QCOMPARE(c.nav->actual(), c.p);
        const QJsonArray dominio =
            c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).first().args().at(0).toArray();
        // The typed text is searched by name with a case-insensitive match.
        QVERIFY(dominio.contains(QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"), QStringLiteral("12")}));
        // Agregar devuelve el teclado a la pantalla
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        QCOMPARE(c.ventana.focusWidget(), c.p);
    }

    // El teclado en pantalla sobre la línea seleccionada, fila por fila de su tabla.
    void tecladoEnPantalla_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QStringList>("teclas");
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<double>("descuento"); // 0: sin descuento
        QTest::addColumn<double>("precio");    // 0: precio de lista
        QTest::addColumn<QString>("detalle");
        QTest::newRow("precio 2, 5") << "botonModoPrecio" << QStringList{"tecla2", "tecla5"} << 1.0 << 0.0 << 25.0
                                     << "1 x RD$25.00 / c/u   (precio)";
        // The sign key drops the fixed price, so the line shows the list price 80 with no mark.
        QTest::newRow("precio y C vuelve a la lista")
            << "botonModoPrecio" << QStringList{"tecla2", "tecla5", "teclaSigno"} << 1.0 << 0.0 << 0.0
            << "1 x RD$80.00 / c/u";
        // A discount of 105 is over the cap, so it stays at 10%.
        QTest::newRow("desc 1, 0 y un 5 de más") << "botonModoDesc" << QStringList{"tecla1", "tecla0", "tecla5"}
                                                  << 1.0 << 10.0 << 0.0 << "1 x RD$80.00 / c/u   (-10%)";
        // "15" backspaced once leaves a 1% discount.
        QTest::newRow("desc ⌫") << "botonModoDesc" << QStringList{"tecla1", "tecla5", "teclaAtras"} << 1.0 << 1.0
                                << 0.0 << "1 x RD$80.00 / c/u   (-1%)";
        QTest::newRow("cant hasta 6 dígitos")
            << "botonModoCant" << QStringList{"tecla1", "tecla2", "tecla3", "tecla4", "tecla5", "tecla6", "tecla7"}
            << 123456.0 << 0.0 << 0.0 << "123456 x RD$80.00 / c/u";
        QTest::newRow("cant 0. y 5") << "botonModoCant" << QStringList{"teclaPunto", "tecla5"} << 0.5 << 0.0 << 0.0
                                     << "0.5 x RD$80.00 / c/u";
        QTest::newRow("cant 0 primero no cambia") << "botonModoCant" << QStringList{"tecla0"} << 1.0 << 0.0 << 0.0
                                                  << "1 x RD$80.00 / c/u";
    }
    void tecladoEnPantalla()
    {
        QFETCH(QString, modo);
        QFETCH(QStringList, teclas);
        QFETCH(double, cantidad);
        QFETCH(double, descuento);
        QFETCH(double, precio);
        QFETCH(QString, detalle);
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Sin línea elegida las teclas están apagadas
        QVERIFY(!hijo<QPushButton>(c.p, QStringLiteral("tecla5"))->isEnabled());
        c.agregar(2);
        QVERIFY(hijo<QPushButton>(c.p, QStringLiteral("tecla5"))->isEnabled());
        c.tocar(modo);
        // The chosen mode button shows as checked.
        QVERIFY(hijo<QPushButton>(c.p, modo)->isChecked());
        for (const QString& t : teclas)
            c.tocar(t);
        QCOMPARE(c.cantidad(2), cantidad);
        QCOMPARE(c.p->carrito().descuentos().valor(2), descuento);
        QCOMPARE(c.p->carrito().precios().valor(2), precio);
        auto* renglon = hijo<RenglonCarrito>(c.p, QStringLiteral("renglon_2"));
        QCOMPARE(hijo<QLabel>(renglon, QStringLiteral("detalleRenglon"))->text(), detalle);
        // Con marcas, la segunda fila va en verde
        QCOMPARE(hijo<QLabel>(renglon, QStringLiteral("detalleRenglon"))->property("conMarca").toBool(),
                 detalle.contains(u'('));
    }

    // Tocar una línea la selecciona; su marca roja la saca y la selección pasa a la última.
    void seleccionarYQuitarLineas()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        c.agregar(2);
        c.agregar(3);
        // Tapping a row selects it, and only the selected row shows its remove button.
        c.tocar(QStringLiteral("renglon_1"));
        QCOMPARE(c.p->carrito().seleccionado(), std::optional<int>(1));
        auto* quitar = hijo<QPushButton>(hijo<QWidget>(c.p, QStringLiteral("renglon_1")),
                                         QStringLiteral("botonQuitarRenglon"));
        QTRY_VERIFY(quitar->isVisible());
        QVERIFY(!hijo<QPushButton>(hijo<QWidget>(c.p, QStringLiteral("renglon_2")),
                                   QStringLiteral("botonQuitarRenglon"))->isVisible());
        QTest::mouseClick(quitar, Qt::LeftButton);
        QCOMPARE(c.p->carrito().items().claves(), (QList<int>{2, 3}));
        QCOMPARE(c.p->carrito().seleccionado(), std::optional<int>(3));
        // Emptying hides the empty-cart button and shows the empty-cart placeholder.
        c.tocar(QStringLiteral("botonVaciar"));
        QVERIFY(c.p->carrito().vacio());
        QVERIFY(!hijo<QWidget>(c.p, QStringLiteral("botonVaciar"))->isVisible());
        QVERIFY(hijo<QWidget>(c.p, QStringLiteral("carritoVacio"))->isVisible());
    }

    // Una etiqueta de peso para un producto que ya va con 2 deja el peso, no 2 + peso.
    void etiquetaDePesoReemplazaLaCantidad()
    {
        Caja c;
        // Scale labels are turned on before the screen loads, so the code below reads as a weight
        // label.
        Balanza::guardar({true, QStringLiteral("2"), QStringLiteral("peso")});
        QTRY_VERIFY(c.cargada());
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"),
                          producto(3, QStringLiteral("Queso de freír"), 400));
        c.agregar(3);
        c.agregar(3);
        QCOMPARE(c.cantidad(3), 2.0);
        // The label holds product part 012345 and a weight of 1.25 kg; at 400 each, that is
        // RD$500.00.
        c.escanear(QStringLiteral("2012345012507"));
        QTRY_COMPARE(c.aviso(), QStringLiteral("Queso de freír: 1.25 kg → RD$500.00"));
        // The weight replaces the existing quantity of 2 instead of adding to it, and no second
        // line is created.
        QCOMPARE(c.cantidad(3), 1.25);
        QCOMPARE(c.p->carrito().items().tamano(), 1);
        // Se busca el producto de la etiqueta, no el código entero
        const auto llamadas = c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"));
        QCOMPARE(llamadas.size(), 1);
        // The lookup receives only the product part of the label, not the whole code.
        QCOMPARE(llamadas.first().args(), QJsonArray{QStringLiteral("012345")});
        auto* renglon = hijo<RenglonCarrito>(c.p, QStringLiteral("renglon_3"));
        QCOMPARE(hijo<QLabel>(renglon, QStringLiteral("importeRenglon"))->text(), QStringLiteral("RD$500.00"));
    }

    // Lo que no se encuentra o falla termina en un aviso; el carrito no cambia.
    void escaneoSinProductoOFallido_data()
    {
        QTest::addColumn<bool>("balanza");
        QTest::addColumn<bool>("fallo");
        QTest::addColumn<QString>("aviso");
        // With scale labels on and an empty lookup result, the notice names the product part of
        // the label, not the full code.
        QTest::newRow("etiqueta sin producto") << true << false << "No se encontró el código 012345";
        // A server fault shows its own message as the notice.
        QTest::newRow("falla el servidor") << false << true << "Base de datos ocupada";
    }
    void escaneoSinProductoOFallido()
    {
        QFETCH(bool, balanza);
        QFETCH(bool, fallo);
        QFETCH(QString, aviso);
        Caja c;
        Balanza::guardar({balanza, QStringLiteral("2"), QStringLiteral("peso")});
        QTRY_VERIFY(c.cargada());
        if (fallo)
            c.falso.fallar(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"),
                           QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("Base de datos ocupada"));
        else
            c.falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), QJsonObject{});
        c.agregar(1);
        c.escanear(QStringLiteral("2012345012507"));
        QTRY_COMPARE(c.aviso(), aviso);
        QCOMPARE(c.cantidad(1), 1.0);
        QCOMPARE(c.p->carrito().items().tamano(), 1);
        // Neither case offers to link the code, so no question dialog opens.
        QVERIFY(!c.p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta")));
    }

    // Un código que nadie tiene se enlaza a un producto: queda en el carrito y el catálogo se recarga.
    void codigoDesconocidoSeEnlaza()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // An empty object from the lookup means no product has this code.
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), QJsonObject{});
        // Reading variant 2 yields template 52, which receives the code.
        c.falso.responder(QStringLiteral("product.product"), QStringLiteral("read"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), 2},
                                                 {QStringLiteral("product_tmpl_id"),
                                                  QJsonArray{52, QStringLiteral("Leche entera")}}}});
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("asignar_barcode"),
                          QJsonObject{{QStringLiteral("ok"), true}});
        // The catalog-dirty counter should rise by one once the link succeeds.
        const int antes = catalogoDirty().valor();
        c.escanear(QStringLiteral("0000012345"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("tituloDialogo"))->text(), QStringLiteral("Código no registrado"));
        QVERIFY(hijo<QLabel>(d, QStringLiteral("textoDialogo"))->text().startsWith(
            QStringLiteral("El código 0000012345 no está en ningún producto.")));
        QCOMPARE(hijo<QPushButton>(d, QStringLiteral("botonSi"))->text(), QStringLiteral("Enlazar a un producto"));
        // Accepting the dialog opens the sheet for choosing a product.
        hijo<QPushButton>(d, QStringLiteral("botonSi"))->click();
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = c.p->findChild<HojaInferior*>(QStringLiteral("elegirProductoSheet"))));
        QPushButton* fila = nullptr;
        QTRY_VERIFY((fila = hijo<QPushButton>(hoja, QStringLiteral("filaProducto1"))));
        fila->click();
        QTRY_COMPARE(c.aviso(), QStringLiteral("Código 0000012345 enlazado a Leche entera"));
        QCOMPARE(c.cantidad(2), 1.0);
        // The link marks the catalog dirty once and adds the linked product to the cart.
        QCOMPARE(catalogoDirty().valor(), antes + 1);
        const auto asignar = c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("asignar_barcode"));
        QCOMPARE(asignar.size(), 1);
        // The code is assigned to the template read above, 52, not to variant 2.
        QCOMPARE(asignar.first().args(), (QJsonArray{52, QStringLiteral("0000012345")}));
        // Focus returns to the sale screen after the dialog and sheet close.
        QTRY_COMPARE(c.ventana.focusWidget(), c.p);
    }

    void codigoDesconocidoRechazado()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), QJsonObject{});
        // The read returns no rows, so there is no template to link to.
        c.falso.responder(QStringLiteral("product.product"), QStringLiteral("read"), QJsonArray{});
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("asignar_barcode"),
                          QJsonObject{{QStringLiteral("ok"), false},
                                      {QStringLiteral("error"), QStringLiteral("Ese código ya es de Pan sobao.")}});
        c.escanear(QStringLiteral("0000012345"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
        hijo<QPushButton>(d, QStringLiteral("botonSi"))->click();
        QPushButton* fila = nullptr;
        QTRY_VERIFY((fila = hijo<QPushButton>(c.p, QStringLiteral("filaProducto0"))));
        fila->click();
        // The server's refusal text becomes the notice, and nothing is added.
        QTRY_COMPARE(c.aviso(), QStringLiteral("Ese código ya es de Pan sobao."));
        QVERIFY(c.p->carrito().vacio());
        // Sin plantilla en la respuesta, el código va a la variante misma
        const auto asignar = c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("asignar_barcode"));
        // Without a template, the assignment is sent with the variant's own id.
        QCOMPARE(asignar.first().args().at(0).toInt(), 1);
    }

    // La grilla muestra la última búsqueda pedida aunque la anterior conteste después.
    void laUltimaCargaGana()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Earlier scripted responses are dropped, so the two queued here answer the two searches
        // in order.
        c.falso.olvidarGuiones();
        // The first search answers after 400 ms, the second at once, so their results arrive in
        // reverse order.
        c.falso.programar(QStringLiteral("product.product"), QStringLiteral("search_read"),
                          ServidorFalso::Respuesta::resultado(QJsonArray{producto(1, QStringLiteral("Lenta"), 1)})
                              .conDemora(400));
        c.falso.programar(QStringLiteral("product.product"), QStringLiteral("search_read"),
                          ServidorFalso::Respuesta::resultado(QJsonArray{producto(9, QStringLiteral("Rápida"), 1)}));
        auto* campo = hijo<QLineEdit>(c.p, QStringLiteral("campoBuscarVenta"));
        campo->setText(QStringLiteral("lenta"));
        QTest::keyClick(campo, Qt::Key_Return);
        QTest::qWait(50);
        campo->setText(QStringLiteral("rapida"));
        QTest::keyClick(campo, Qt::Key_Return);
        QTRY_VERIFY(c.cargada() && c.p->productos().first().id() == 9);
        // The wait outlasts the slow reply, which must then be ignored in favour of the newer
        // search.
        QTest::qWait(600);
        QCOMPARE(c.p->productos().first().nombre(), QStringLiteral("Rápida"));
        QVERIFY(hijo<TarjetaProducto>(c.p, QStringLiteral("tarjeta_9")));
    }

    void grillaVaciaOFallida_data()
    {
        QTest::addColumn<bool>("fallo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin productos") << false << "No se encontró ese artículo";
        QTest::newRow("error") << true << "Acceso denegado";
    }
    void grillaVaciaOFallida()
    {
        QFETCH(bool, fallo);
        QFETCH(QString, mensaje);
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Scripted responses are cleared so this search gets the empty or failing answer set just
        // below.
        c.falso.olvidarGuiones();
        if (fallo)
            c.falso.fallar(QStringLiteral("product.product"), QStringLiteral("search_read"),
                           QStringLiteral("odoo.exceptions.AccessError"), mensaje);
        else
            c.falso.responder(QStringLiteral("product.product"), QStringLiteral("search_read"), QJsonArray{});
        QTest::keyClick(hijo<QLineEdit>(c.p, QStringLiteral("campoBuscarVenta")), Qt::Key_Return);
        // An empty result and a failure each show their message in the grid.
        QTRY_COMPARE(hijo<RejillaProductos>(c.p, QStringLiteral("rejillaProductos"))->mensaje(), mensaje);
        // Only the failure sets an error, and loading has ended in both cases.
        QCOMPARE(c.p->error().has_value(), fallo);
        QVERIFY(!c.p->cargando());
    }

    // Otra pantalla cambió el catálogo: se recargan categorías y grilla.
    void cambioDelCatalogoRecarga()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // The first load already fetched categories; the call log is then cleared so the reload
        // can be counted from zero.
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("pos.category"), QStringLiteral("search_read")).size(), 1);
        c.falso.olvidarLlamadas();
        // Marking the catalog dirty makes the screen fetch both categories and products again.
        marcarCatalogoSucio();
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("pos.category"), QStringLiteral("search_read")).size(), 1);
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).size(), 1);
    }

    // Una respuesta que llega con la pantalla ya cerrada se descarta sin tocar memoria liberada.
    void respuestaTardiaTrasCerrar()
    {
        auto c = std::make_unique<Caja>();
        QTRY_VERIFY(c->cargada());
        // Both replies are delayed 300 ms so they arrive after the screen is gone.
        c->falso.programar(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"),
                           ServidorFalso::Respuesta::resultado(producto(2, QStringLiteral("Leche"), 80)).conDemora(300));
        c->falso.programar(QStringLiteral("product.product"), QStringLiteral("search_read"),
                           ServidorFalso::Respuesta::resultado(QJsonArray{}).conDemora(300));
        c->escanear(QStringLiteral("7501234567890"));
        QTest::keyClick(hijo<QLineEdit>(c->p, QStringLiteral("campoBuscarVenta")), Qt::Key_Return);
        // Como al cerrar sesión: otra pantalla ocupa toda la pila y la venta se borra
        QPointer<PantallaVender> venta(c->p);
        // Replacing the whole stack destroys the sale screen; QPointer turns null once that
        // happens.
        c->nav->reemplazarTodo(new Pantalla);
        QTRY_VERIFY(!venta);
        // Waiting past the delay lets both late replies arrive; the test passes if they are
        // dropped without a crash.
        QTest::qWait(500);
        // The lookup was still sent once, before the screen was closed.
        QCOMPARE(c->falso.llamadas(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo")).size(), 1);
    }
};

// The screen tests create widgets, so they need the full application.
QTEST_MAIN(PruebaVender)
#include "prueba_vender.moc"
