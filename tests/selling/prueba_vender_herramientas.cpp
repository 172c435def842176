// Herramientas de la pantalla de venta manejadas como un cajero: ventas en espera, barra de
// categorías con su ruta y el borrado con la comprobación de administrador, descuento a toda la
// venta, nota, cliente, formas ancha y estrecha, la ficha del producto y el recorrido de capturas.

#include "app/checkout/pantalla_cobrar.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/venta_renglon.h"
#include "app/selling/venta_tarjeta.h"
#include "app/shell/recorrido.h"
#include "app/ui/dialogo.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/hoja_inferior.h"
#include "core/shell/modo_caja.h"
#include "tests/support/caja_prueba.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace caja;

namespace {

// Bebidas (1) › Refrescos (4) › Sin azúcar (7); Víveres (2) sin hijas; Limpieza (3).
QJsonArray categoriasTienda()
{
    // The third argument of categoria is the parent id. Bebidas has two children here, Refrescos
    // and Jugos, so deleting it is the case that warns about subcategories. Víveres has none, so
    // it gets the shorter warning.
    return {categoria(1, QStringLiteral("Bebidas")),  categoria(2, QStringLiteral("Víveres")),
            categoria(3, QStringLiteral("Limpieza")), categoria(4, QStringLiteral("Refrescos"), 1),
            categoria(5, QStringLiteral("Jugos"), 1), categoria(7, QStringLiteral("Sin azúcar"), 4)};
}

// Las pestañas de la ruta a la vista, en el orden en que se pusieron.
QStringList ruta(QWidget* p)
{
    // findChildren returns every descendant button, including route tabs that exist but are
    // hidden. The isVisible check keeps only the tabs currently shown.
    QStringList t;
    for (QPushButton* b : p->findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("ruta_")) && b->isVisible()) t << b->text();
    return t;
}

// Reads the domain (the first argument) of the most recent product search sent to the fake server.
// Callers use it to see which category filter the catalog was last loaded with. It assumes at
// least one such call was recorded.
QJsonArray ultimoDominio(const ServidorFalso& f)
{
    return f.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read"))
        .constLast()
        .args()
        .at(0)
        .toArray();
}

// Builds one domain clause that matches products in the given category or any of its descendants.
// Tests look for this exact triple inside the last domain.
QJsonArray filtro(int categoriaId)
{
    return {QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), categoriaId};
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies the rows for the slot of
// the same name.
class PruebaVenderHerramientas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and relocks the administrator state. An unlock granted by one test
    // therefore never lets a later test skip the password dialog.
    void init() { AdminDesbloqueado::fijar(false); }

    // Retener con otra ya retenida y traer la primera: el carrito de ese momento va al final.
    void retenerYRecuperar()
    {
        // Product 1 costs RD$50.00 and product 2 costs RD$80.00, as the totals below show.
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        c.tocar(QStringLiteral("accionNota"));
        QPlainTextEdit* nota = nullptr;
        QTRY_VERIFY((nota = hijo<QPlainTextEdit>(c.p, QStringLiteral("campoNota"))));
        nota->insertPlainText(QStringLiteral("entregar mañana"));
        // The note is stored on the sale only after the save button, not while typing.
        c.tocar(QStringLiteral("botonGuardar"));
        QTRY_COMPARE(c.p->venta().nota, std::optional<QString>(QStringLiteral("entregar mañana")));
        // Holding must empty the cart and also drop the note, so the next customer starts clean.
        c.tocar(QStringLiteral("botonRetener"));
        QVERIFY(c.p->carrito().vacio());
        QVERIFY(!c.p->venta().nota);
        QCOMPARE(c.p->enEspera().cantidad(), 1);
        // Both counters must show the same held count: one button is shown when the cart has
        // items, the other when it is empty.
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("botonEnEspera"))->text(),
                 QStringLiteral("En espera (1)"));
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("botonEsperaVacio"))->text(),
                 QStringLiteral("Ventas en espera (1)"));

        // A second held sale with two units of product 2 gives 2 × 80 = RD$160.00. Product 3 then
        // stays in the cart, so recovering must set that cart aside.
        c.agregar(2);
        c.agregar(2);
        c.tocar(QStringLiteral("botonRetener"));
        c.agregar(3);
        c.tocar(QStringLiteral("botonEnEspera"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoEspera"))));
        // Entries are numbered in hold order, so espera_0 is the first sale held, the one with
        // product 1 and the note.
        auto* primera = hijo<QPushButton>(d, QStringLiteral("espera_0"));
        QCOMPARE(hijo<QLabel>(primera, QStringLiteral("tituloEspera"))->text(),
                 QStringLiteral("1 artículo · RD$50.00"));
        QCOMPARE(hijo<QLabel>(primera, QStringLiteral("clienteEspera"))->text(),
                 QStringLiteral("Sin cliente"));
        QCOMPARE(
            hijo<QLabel>(hijo<QPushButton>(d, QStringLiteral("espera_1")), QStringLiteral("tituloEspera"))
                ->text(),
            QStringLiteral("2 artículos · RD$160.00"));
        // Recovering the first sale while product 3 is in the cart swaps them. The held list
        // becomes [product 2 sale, product 3 cart], with the displaced cart appended last.
        primera->click();

        QTRY_COMPARE(c.p->carrito().items().claves(), QList<int>{1});
        QCOMPARE(c.p->venta().nota, std::optional<QString>(QStringLiteral("entregar mañana")));
        // The recovered line is expected to be selected, so keypad edits apply to it straight
        // away.
        QCOMPARE(c.p->carrito().seleccionado(), std::optional<int>(1));
        QCOMPARE(c.p->enEspera().cantidad(), 2);
        QCOMPARE(c.p->enEspera().enEspera().at(0).items.claves(), QList<int>{2});
        QCOMPARE(c.p->enEspera().enEspera().at(1).items.claves(), QList<int>{3});
        QVERIFY(hijo<QWidget>(c.p, QStringLiteral("fichaNota"))->isVisible());
        // After the dialog closes, focus must return to the sale screen so keyboard and scanner
        // input keep reaching it.
        QTRY_COMPARE(c.ventana.focusWidget(), c.p);
    }

    // Traer una venta con el carrito vacío no aparta una venta vacía.
    void recuperarConCarritoVacio()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(4);
        c.tocar(QStringLiteral("botonRetener"));
        // With the cart empty, only the empty-state button opens the list.
        c.tocar(QStringLiteral("botonEsperaVacio"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoEspera"))));
        hijo<QPushButton>(d, QStringLiteral("espera_0"))->click();
        // Recovering into an empty cart must not hold an empty sale in exchange. The held count
        // drops to 0 and the held-sales button hides.
        QTRY_COMPARE(c.p->carrito().items().claves(), QList<int>{4});
        QCOMPARE(c.p->enEspera().cantidad(), 0);
        QVERIFY(!hijo<QWidget>(c.p, QStringLiteral("botonEnEspera"))->isVisible());
    }

    // Descartar cierra la lista y la abre de nuevo mientras queden otras.
    void descartarReabreLaLista()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        c.tocar(QStringLiteral("botonRetener"));
        c.agregar(2);
        c.tocar(QStringLiteral("botonRetener"));
        c.tocar(QStringLiteral("botonEsperaVacio"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoEspera"))));
        // The discard button is icon-only, so its tooltip is the only text it offers.
        QCOMPARE(hijo<QToolButton>(d, QStringLiteral("descartar_0"))->toolTip(), QStringLiteral("Descartar"));
        hijo<QToolButton>(d, QStringLiteral("descartar_0"))->click();
        // The QPointer becomes null once the dialog is destroyed. This proves discarding closed
        // the old list before a new one is looked up.
        QPointer<Dialogo> viejo(d);
        QTRY_VERIFY(!viejo);
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoEspera"))));
        QCOMPARE(c.p->enEspera().cantidad(), 1);
        // Only one entry remains after the first discard, renumbered as espera_0.
        QVERIFY(!hijo<QWidget>(d, QStringLiteral("espera_1")));
        // Discarding the last held sale must close the list without reopening it. The wait below
        // gives a wrongful reopen time to appear, and the cart must stay untouched.
        hijo<QToolButton>(d, QStringLiteral("descartar_0"))->click();
        QTRY_COMPARE(c.p->enEspera().cantidad(), 0);
        QTest::qWait(50);
        QVERIFY(!c.p->findChild<Dialogo*>(QStringLiteral("dialogoEspera")));
        QVERIFY(c.p->carrito().vacio());
    }

    // A diez niveles de hondo la ruta muestra la categoría y sus 7 antepasados más cercanos.
    void rutaDeCategoriasHondas()
    {
        // Builds a chain C1 › C2 › … › C11, eleven levels, where each Ci has parent i−1, plus a
        // separate root Otra with no children.
        QJsonArray cadena{categoria(1, QStringLiteral("C1"))};
        for (int i = 2; i <= 11; ++i)
            cadena.append(categoria(i, QStringLiteral("C%1").arg(i), i - 1));
        cadena.append(categoria(20, QStringLiteral("Otra")));
        // The first argument is the window width. 1280 gives the wide form, where the category bar
        // is shown.
        Caja c(1280, cadena);
        QTRY_VERIFY(c.cargada());
        QTRY_VERIFY(hijo<QWidget>(c.p, QStringLiteral("categoria_1")));
        QVERIFY(hijo<QPushButton>(c.p, QStringLiteral("categoriaInicio"))->isChecked());
        // A trailing › marks a category that has children; Otra has none and shows its bare name.
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("categoria_1"))->text(), QStringLiteral("C1 ›"));
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("categoria_20"))->text(), QStringLiteral("Otra"));
        // Tapping C1 through C10 descends ten levels, since each of them has a child. The open
        // parent ends as C10.
        for (int i = 1; i <= 10; ++i)
            c.tocar(QStringLiteral("categoria_%1").arg(i));
        QCOMPARE(c.p->navegacion().categoriaPadre(), std::optional<int>(10));
        // At depth ten the route is capped at eight tabs: C10 plus its seven nearest ancestors,
        // C3…C10, so C1 and C2 are dropped.
        QTRY_COMPARE(ruta(c.p),
                     (QStringList{"›  C3", "›  C4", "›  C5", "›  C6", "›  C7", "›  C8", "›  C9", "›  C10"}));
        QVERIFY(hijo<QPushButton>(c.p, QStringLiteral("ruta_10"))->isChecked());
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("categoriaTodo"))->text(),
                 QStringLiteral("Todo aquí"));
        QVERIFY(hijo<QPushButton>(c.p, QStringLiteral("categoriaTodo"))->isChecked());
        QTRY_VERIFY(ultimoDominio(c.falso).contains(filtro(10)));

        // La última no tiene hijas: solo filtra
        c.tocar(QStringLiteral("categoria_11"));
        QCOMPARE(c.p->navegacion().categoriaPadre(), std::optional<int>(10));
        QCOMPARE(c.p->navegacion().categoriaId(), std::optional<int>(11));
        QVERIFY(!hijo<QPushButton>(c.p, QStringLiteral("ruta_10"))->isChecked());
        QVERIFY(!hijo<QPushButton>(c.p, QStringLiteral("categoriaTodo"))->isChecked());
        QVERIFY(hijo<QPushButton>(c.p, QStringLiteral("categoria_11"))->isChecked());
        QTRY_VERIFY(ultimoDominio(c.falso).contains(filtro(11)));

        // Jumping back to route tab 5 rebuilds the route from the root, C1…C5, and selects C5 as
        // the filter.
        c.tocar(QStringLiteral("ruta_5"));
        QTRY_COMPARE(ruta(c.p), (QStringList{"›  C1", "›  C2", "›  C3", "›  C4", "›  C5"}));
        QCOMPARE(c.p->navegacion().categoriaId(), std::optional<int>(5));
        c.tocar(QStringLiteral("categoriaInicio"));
        QTRY_VERIFY(ruta(c.p).isEmpty());
        QCOMPARE(hijo<QPushButton>(c.p, QStringLiteral("categoriaTodo"))->text(), QStringLiteral("Todo"));
        QVERIFY(!c.p->navegacion().categoriaId());
        QTRY_VERIFY(!ultimoDominio(c.falso).contains(filtro(5)) && ultimoDominio(c.falso).size() == 1);
    }

    // Borrar una categoría: confirmación, comprobación de administrador y luego el servidor.
    void borrarCategoria_data()
    {
        // Each row sets whether the administrator is already unlocked, the password typed, whether
        // the cashier confirms, which category is deleted, how many the server reports deleted,
        // and the expected notice.
        QTest::addColumn<bool>("desbloqueado");
        QTest::addColumn<QString>("clave"); // vacía: no se espera el diálogo de contraseña
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<int>("categoria");
        QTest::addColumn<int>("borradas");
        QTest::addColumn<QString>("aviso");
        // Row 1 is unlocked and deletes Bebidas with its subcategories, so the notice counts 3.
        // Row 2 uses the right password padded with spaces, which must still be accepted. Row 3
        // uses a wrong password and must never reach the server. Row 4 cancels at the confirmation
        // step.
        QTest::newRow("desbloqueado: solo la confirmación")
            << true << "" << true << 1 << 3 << "Borradas 3 categorías";
        QTest::newRow("contraseña correcta")
            << false << " clave-admin " << true << 2 << 1 << "Categoría borrada";
        QTest::newRow("contraseña equivocada")
            << false << "otra" << true << 2 << 0 << "Contraseña incorrecta";
        QTest::newRow("no confirma") << true << "" << false << 1 << 0 << "";
    }
    void borrarCategoria()
    {
        QFETCH(bool, desbloqueado);
        QFETCH(QString, clave);
        QFETCH(bool, confirma);
        QFETCH(int, categoria);
        QFETCH(int, borradas);
        QFETCH(QString, aviso);
        AdminDesbloqueado::fijar(desbloqueado);
        // The canned reply is registered before the screen loads so it is ready for the first
        // deletion call.
        Caja c(1280, categoriasTienda());
        c.falso.responder(QStringLiteral("product.template"), QStringLiteral("borrar_categoria_app"),
                          QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("borradas"), borradas}});
        QTRY_VERIFY(c.cargada());
        QTRY_VERIFY(hijo<QWidget>(c.p, QStringLiteral("categoria_3")));
        // Filtering by Limpieza (3) first lets the test show that a successful deletion of a
        // different category still clears the filter.
        c.tocar(QStringLiteral("categoria_3"));
        QCOMPARE(c.p->navegacion().categoriaId(), std::optional<int>(3));
        // Clears the record of earlier calls, so the counts below see only what the deletion
        // triggers.
        c.falso.olvidarLlamadas();

        // A right click on a category button opens its deletion prompt.
        QTest::mouseClick(hijo<QWidget>(c.p, QStringLiteral("categoria_%1").arg(categoria)), Qt::RightButton);
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("tituloDialogo"))->text(),
                 categoria == 1 ? QStringLiteral("Borrar \"Bebidas\"")
                                : QStringLiteral("Borrar \"Víveres\""));
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("textoDialogo"))->text(),
                 categoria == 1
                     ? QStringLiteral("Se borrará esta categoría y todas sus subcategorías. Los productos "
                                      "quedarán sin categoría (no se borra ningún producto).")
                     : QStringLiteral("Los productos de esta categoría quedarán sin categoría. No se borra "
                                      "ningún producto."));
        // The confirm button carries the danger role, marking the action as destructive.
        QCOMPARE(hijo<QPushButton>(d, QStringLiteral("botonSi"))->property("rol").toString(),
                 QStringLiteral("textoPeligro"));
        hijo<QPushButton>(d, confirma ? QStringLiteral("botonSi") : QStringLiteral("botonNo"))->click();

        // When the administrator is locked, confirming asks for a masked password, and Return
        // submits it.
        if (!clave.isEmpty()) {
            DialogoTexto* dc = nullptr;
            QTRY_VERIFY((dc = c.p->findChild<DialogoTexto*>(QStringLiteral("dialogoClaveAdmin"))));
            QCOMPARE(dc->campo()->echoMode(), QLineEdit::Password);
            QCOMPARE(dc->campo()->placeholderText(), QStringLiteral("Contraseña"));
            dc->campo()->setText(clave);
            QTest::keyClick(dc->campo(), Qt::Key_Return);
        }
        if (!aviso.isEmpty()) QTRY_COMPARE(c.aviso(), aviso);
        // Gives the password dialog time to close, or to wrongly linger, before checking it is
        // gone.
        QTest::qWait(50);
        QVERIFY(!c.p->findChild<DialogoTexto*>(QStringLiteral("dialogoClaveAdmin")));
        const auto llamadas =
            c.falso.llamadas(QStringLiteral("product.template"), QStringLiteral("borrar_categoria_app"));
        // Rows with zero deleted are the wrong-password and cancel cases. Neither may call the
        // server, and both keep the Limpieza filter.
        QCOMPARE(llamadas.size(), borradas > 0 ? 1 : 0);
        if (borradas == 0) {
            QCOMPARE(c.p->navegacion().categoriaId(), std::optional<int>(3));
            return;
        }
        // The server receives only the id of the category that was right-clicked.
        QCOMPARE(llamadas.first().args(), QJsonArray{categoria});
        // A correct password leaves the administrator unlocked, which row 2 shows even though it
        // started locked.
        QVERIFY(AdminDesbloqueado::valor());
        // Sin filtro, y el catálogo se vuelve a pedir
        QVERIFY(!c.p->navegacion().categoriaId());
        // Exactly one category reload follows the deletion, counted from the cleared record.
        QTRY_COMPARE(c.falso.llamadas(QStringLiteral("pos.category"), QStringLiteral("search_read")).size(),
                     1);
        QTRY_VERIFY(!ultimoDominio(c.falso).contains(filtro(3)));
    }

    void borrarCategoriaRechazado()
    {
        // Unlocked, so confirming goes straight to the server, which refuses.
        AdminDesbloqueado::fijar(true);
        Caja c(1280, categoriasTienda());
        c.falso.responder(
            QStringLiteral("product.template"), QStringLiteral("borrar_categoria_app"),
            QJsonObject{{QStringLiteral("ok"), false},
                        {QStringLiteral("error"), QStringLiteral("La categoría está en uso.")}});
        QTRY_VERIFY(c.cargada());
        QTRY_VERIFY(hijo<QWidget>(c.p, QStringLiteral("categoria_2")));
        QTest::mouseClick(hijo<QWidget>(c.p, QStringLiteral("categoria_2")), Qt::RightButton);
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
        hijo<QPushButton>(d, QStringLiteral("botonSi"))->click();
        // A refusal surfaces the server's error text unchanged as the notice.
        QTRY_COMPARE(c.aviso(), QStringLiteral("La categoría está en uso."));
    }

    // Descuento a toda la venta: solo las líneas de ese momento; 0 quita; se topa en 100.
    void descuentoGlobal_data()
    {
        // Rows either click a preset chip by index or type text. Chip 1 is 10% and chip 4 is 50%.
        // The expected discount −1 means the typed value cannot be read and nothing may change.
        QTest::addColumn<int>("chip"); // -1: se escribe
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("descuento"); // -1: sin cambio
        QTest::newRow("chip 10%") << 1 << "" << 10.0;
        QTest::newRow("chip 50%") << 4 << "" << 50.0;
        QTest::newRow("escrito 12.5") << -1 << "12.5" << 12.5;
        QTest::newRow("cero quita") << -1 << "0" << 0.0;
        // Typed 150 is capped to 100. Typed 0 removes the discount instead of storing a zero.
        QTest::newRow("más de 100 se topa") << -1 << "150" << 100.0;
        QTest::newRow("ilegible no cambia") << -1 << "." << -1.0;
    }
    void descuentoGlobal()
    {
        QFETCH(int, chip);
        QFETCH(QString, texto);
        QFETCH(double, descuento);
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Sin líneas no se abre
        c.tocar(QStringLiteral("accionDescuento"));
        QTest::qWait(20);
        QVERIFY(!c.p->findChild<Dialogo*>(QStringLiteral("dialogoDescuento")));
        c.agregar(1);
        c.agregar(2);
        // Product 2 is the line just added, so it is selected. Discount mode plus key 5 gives that
        // line alone 5%, which lets the test see whether the whole-sale discount overwrites it.
        c.tocar(QStringLiteral("botonModoDesc"));
        c.tocar(QStringLiteral("tecla5"));
        QCOMPARE(c.p->carrito().descuentos().valor(2), 5.0);

        c.tocar(QStringLiteral("accionDescuento"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("dialogoDescuento"))));
        auto* campo = hijo<QLineEdit>(d, QStringLiteral("campoDescuento"));
        // The field gets focus on open so the cashier can type without tapping it.
        QVERIFY(campo->hasFocus());
        if (chip >= 0) {
            QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("chip%1").arg(chip)), Qt::LeftButton);
            // A chip only fills the field, for example chip 1 puts 10 there. It still needs
            // Aplicar.
            QCOMPARE(campo->text(), QString::number(descuento));
        } else {
            QTest::keyClicks(campo, texto);
        }
        hijo<QPushButton>(d, QStringLiteral("botonAplicar"))->click();
        QTRY_VERIFY(!c.p->findChild<Dialogo*>(QStringLiteral("dialogoDescuento")));
        const double d1 = descuento < 0 ? 0 : descuento, d2 = descuento < 0 ? 5 : descuento;
        QCOMPARE(c.p->carrito().descuentos().valor(1), d1);
        QCOMPARE(c.p->carrito().descuentos().valor(2), d2);
        QCOMPARE(c.p->carrito().descuentos().contiene(1), d1 > 0);
        // The discount applies only to lines present when applied, so product 3 added later has
        // none.
        c.agregar(3);
        QVERIFY(!c.p->carrito().descuentos().contiene(3));
    }

    void notaYCliente()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // One customer is registered as the answer to any customer search, so the first row of the
        // picker is known.
        c.falso.responder(QStringLiteral("res.partner"), QStringLiteral("search_read"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), 31},
                                                 {QStringLiteral("name"), QStringLiteral("Ana Rodríguez")},
                                                 {QStringLiteral("vat"), false},
                                                 {QStringLiteral("phone"), QStringLiteral("809-555-0101")},
                                                 {QStringLiteral("mobile"), false}}});
        QVERIFY(!hijo<QWidget>(c.p, QStringLiteral("fichaNota"))->isVisible());
        c.tocar(QStringLiteral("accionNota"));
        QPlainTextEdit* nota = nullptr;
        QTRY_VERIFY((nota = hijo<QPlainTextEdit>(c.p, QStringLiteral("campoNota"))));
        QCOMPARE(nota->placeholderText(), QStringLiteral("Ej.: entregar mañana, cliente frecuente…"));
        // Leading and trailing spaces and the newline must be trimmed on save, leaving just the
        // words.
        nota->insertPlainText(QStringLiteral("  cliente frecuente \n"));
        c.tocar(QStringLiteral("botonGuardar"));
        QTRY_COMPARE(c.p->venta().nota, std::optional<QString>(QStringLiteral("cliente frecuente")));
        // A saved note shows its chip on the sale screen; before it, the chip was hidden.
        QVERIFY(hijo<QWidget>(c.p, QStringLiteral("fichaNota"))->isVisible());
        // Abre con la nota puesta; vaciarla la quita
        c.tocar(QStringLiteral("accionNota"));
        QTRY_VERIFY((nota = hijo<QPlainTextEdit>(c.p, QStringLiteral("campoNota"))));
        QCOMPARE(nota->toPlainText(), QStringLiteral("cliente frecuente"));
        // Saving an empty note clears it from the sale rather than storing an empty string.
        nota->clear();
        c.tocar(QStringLiteral("botonGuardar"));
        QTRY_VERIFY(!c.p->venta().nota);

        c.tocar(QStringLiteral("botonCliente"));
        QPushButton* fila = nullptr;
        // The picker lists search results as rows numbered from 0.
        QTRY_VERIFY((fila = hijo<QPushButton>(c.p, QStringLiteral("filaCliente0"))));
        fila->click();
        QTRY_COMPARE(c.p->venta().partnerId, std::optional<int>(31));
        QCOMPARE(c.p->venta().partnerNombre, std::optional<QString>(QStringLiteral("Ana Rodríguez")));
        QVERIFY(hijo<QWidget>(c.p, QStringLiteral("fichaCliente"))->isVisible());
        QCOMPARE(hijo<QLabel>(c.p, QStringLiteral("fichaClienteTexto"))->text(),
                 QStringLiteral("Ana Rodríguez"));
        // Removing the customer clears both the id and the name, and hides the chip.
        c.tocar(QStringLiteral("fichaClienteQuitar"));
        QVERIFY(!c.p->venta().partnerId && !c.p->venta().partnerNombre);
        QVERIFY(!hijo<QWidget>(c.p, QStringLiteral("fichaCliente"))->isVisible());
        QTRY_COMPARE(c.ventana.focusWidget(), c.p);
    }

    // Each row is an action the screen shows but does not run. Tapping it only shows a notice
    // built from a feature name plus a shared suffix, and two actions share the loyalty wording.
    void accionesSinUsoAvisan_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("aviso");
        const QString cola = QStringLiteral(": se activa en Odoo cuando la tienda lo use.");
        QTest::newRow("lista de precios") << "accionListaPrecios"
                                          << "listas de precios" + cola;
        QTest::newRow("código") << "accionCodigo"
                                << "cupones / códigos" + cola;
        QTest::newRow("programas") << "accionProgramas"
                                   << "fidelización" + cola;
        QTest::newRow("recompensa") << "accionRecompensa"
                                    << "fidelización" + cola;
        QTest::newRow("cotización") << "accionCotizacion"
                                    << "cotizaciones" + cola;
    }
    void accionesSinUsoAvisan()
    {
        QFETCH(QString, boton);
        QFETCH(QString, aviso);
        Caja c;
        QTRY_VERIFY(c.cargada());
        c.tocar(boton);
        QCOMPARE(c.aviso(), aviso);
    }

    void formaAnchaYEstrecha_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("ancha");
        // The wide form starts at exactly 900 pixels, so 899 is the last narrow width.
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
        QTest::newRow("1280") << 1280 << true;
    }
    void formaAnchaYEstrecha()
    {
        QFETCH(int, ancho);
        QFETCH(bool, ancha);
        // The single argument sets the window width for this row.
        Caja c(ancho);
        QTRY_VERIFY(c.cargada());
        QCOMPARE(c.p->ancha(), ancha);
        auto* lateral = hijo<QWidget>(c.p, QStringLiteral("carritoLateral"));
        auto* barra = hijo<QPushButton>(c.p, QStringLiteral("barraCarrito"));
        QCOMPARE(lateral->isVisible(), ancha);
        // In the wide form the side cart has a fixed width of 460.
        if (ancha) QCOMPARE(lateral->width(), 460);
        // The bottom cart bar hides while the cart is empty, even in the narrow form.
        QVERIFY(!barra->isVisible());
        c.agregar(1);
        QCOMPARE(barra->isVisible(), !ancha);
        if (!ancha) {
            // One unit of product 1 reads as 1 artículo and RD$50.00.
            QCOMPARE(hijo<QLabel>(barra, QStringLiteral("piezasBarra"))->text(),
                     QStringLiteral("1 artículo"));
            QCOMPARE(hijo<QLabel>(barra, QStringLiteral("cobrarBarra"))->text(),
                     QStringLiteral("Cobrar  RD$50.00"));
        }
        auto* t = hijo<TarjetaProducto>(c.p, QStringLiteral("tarjeta_1"));
        // Product cards must fit within these limits: smaller tiles in the wide form, larger ones
        // in the narrow form.
        const QSize tope = ancha ? QSize(104, 158) : QSize(180, 196);
        QVERIFY2(t->width() <= tope.width() && t->height() <= tope.height(),
                 qPrintable(QStringLiteral("%1×%2").arg(t->width()).arg(t->height())));
        // Cruzar el límite cambia la forma; el carrito sigue igual
        c.ventana.resize(ancha ? 800 : 1280, 800);
        QTRY_COMPARE(c.p->ancha(), !ancha);
        QCOMPARE(lateral->isVisible(), !ancha);
        QCOMPARE(barra->isVisible(), ancha);
        QCOMPARE(c.cantidad(1), 1.0);
    }

    // La hoja del carrito de la forma estrecha: − y +, vaciar, y "Cobrar" lleva al cobro.
    void hojaDelCarrito()
    {
        // 600 pixels forces the narrow form, where the cart opens as a bottom sheet from the bar.
        Caja c(600);
        QTRY_VERIFY(c.cargada());
        c.agregar(1);
        c.agregar(2);
        c.tocar(QStringLiteral("barraCarrito"));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = c.p->findChild<HojaInferior*>(QStringLiteral("hojaCarrito"))));
        // Product 1 plus product 2 gives 50 + 80 = RD$130.00.
        QCOMPARE(hijo<QLabel>(hoja, QStringLiteral("totalHoja"))->text(), QStringLiteral("Total  RD$130.00"));
        auto* renglon = hijo<RenglonCarrito>(hoja, QStringLiteral("renglon_1"));
        // Plus on product 1 makes two units: 2 × 50 + 80 = RD$180.00.
        hijo<QPushButton>(renglon, QStringLiteral("botonMas"))->click();
        QCOMPARE(c.cantidad(1), 2.0);
        QCOMPARE(hijo<QPushButton>(hoja, QStringLiteral("botonCobrarHoja"))->text(),
                 QStringLiteral("Cobrar RD$180.00"));
        hijo<QPushButton>(renglon, QStringLiteral("botonMenos"))->click();
        // Two minus taps take product 1 from 2 to 0, which removes the line instead of leaving a
        // zero quantity.
        hijo<QPushButton>(renglon, QStringLiteral("botonMenos"))->click();
        QVERIFY(!c.p->carrito().contiene(1));
        // The sheet's charge button moves to the checkout screen. Coming back must keep product 2
        // in the cart.
        hijo<QPushButton>(hoja, QStringLiteral("botonCobrarHoja"))->click();
        QTRY_VERIFY(qobject_cast<PantallaCobrar*>(c.nav->actual()));
        c.nav->actual()->volver();
        QTRY_COMPARE(c.nav->actual(), c.p);
        QCOMPARE(c.cantidad(2), 1.0);

        // El último − vacía el carrito y la hoja se cierra sola
        c.tocar(QStringLiteral("barraCarrito"));
        QTRY_VERIFY((hoja = c.p->findChild<HojaInferior*>(QStringLiteral("hojaCarrito"))));
        // The QPointer becomes null once the sheet is destroyed. It shows that emptying the cart
        // from the sheet closes it without any other action.
        QPointer<HojaInferior> viva(hoja);
        hijo<QPushButton>(hijo<RenglonCarrito>(hoja, QStringLiteral("renglon_2")),
                          QStringLiteral("botonMenos"))
            ->click();
        QVERIFY(c.p->carrito().vacio());
        QTRY_VERIFY(!viva);
        QVERIFY(!hijo<QWidget>(c.p, QStringLiteral("barraCarrito"))->isVisible());
    }

    // La ficha del producto: el botón de información no agrega; "Agregar al carrito" sí.
    void fichaDelProducto()
    {
        Caja c;
        QTRY_VERIFY(c.cargada());
        // Tapping the card body adds one unit.
        c.tocar(QStringLiteral("tarjeta_2"));
        QCOMPARE(c.cantidad(2), 1.0);
        auto* info =
            hijo<QToolButton>(hijo<QWidget>(c.p, QStringLiteral("tarjeta_2")), QStringLiteral("botonInfo"));
        QCOMPARE(info->toolTip(), QStringLiteral("Ver información"));
        info->click();
        QCOMPARE(c.cantidad(2), 1.0); // el botón de información no agrega
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("infoProducto"))));
        // Adding from the product sheet adds one more unit, 1 to 2, then focus returns to the sale
        // screen.
        hijo<QPushButton>(d, QStringLiteral("botonAgregar"))->click();
        QTRY_COMPARE(c.cantidad(2), 2.0);
        QTRY_COMPARE(c.ventana.focusWidget(), c.p);
    }

    // Editar y duplicar desde la ficha: clave de administrador, la plantilla, y el editor abierto sobre
    // el producto o su copia; al volver, la venta recarga el catálogo.
    void editarYDuplicarDesdeLaFicha_data()
    {
        // Rows choose edit or duplicate, whether the server fails, and the expected notice.
        // Failure notices are matched by prefix, since the edit error text follows the colon.
        QTest::addColumn<QString>("boton");
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("editar") << "botonEditar" << false << QString();
        QTest::newRow("duplicar") << "botonDuplicar" << false
                                  << "Copia creada. Ajusta nombre, precio y foto.";
        QTest::newRow("editar sin servidor") << "botonEditar" << true << "No se pudo abrir para editar: ";
        QTest::newRow("duplicar rechazado") << "botonDuplicar" << true << "No se pudo duplicar: Sin permiso.";
    }
    void editarYDuplicarDesdeLaFicha()
    {
        QFETCH(QString, boton);
        QFETCH(bool, falla);
        QFETCH(QString, aviso);
        // In the failing duplicate row the template read still succeeds, and only the duplicate
        // call returns an error.
        const bool duplicar = boton == QLatin1String("botonDuplicar");
        Caja c;
        const QString pt = QStringLiteral("product.template");
        // Reading product variant 2 yields template 20. Every path passes through this read before
        // touching templates.
        c.falso.responder(QStringLiteral("product.product"), QStringLiteral("read"),
                          QJsonArray{QJsonObject{
                              {QStringLiteral("product_tmpl_id"), QJsonArray{20, QStringLiteral("Leche")}}}});
        // In the failing edit case the template read fails, so the editor cannot open.
        if (falla && !duplicar)
            c.falso.fallar(pt, QStringLiteral("read"), QStringLiteral("odoo.exceptions.AccessError"),
                           QStringLiteral("Sin acceso"));
        else
            c.falso.responder(
                pt, QStringLiteral("read"),
                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Leche (copia)")},
                                       {QStringLiteral("list_price"), 75.0}}});
        // Success returns the new template 21, while failure returns only an error message.
        c.falso.responder(pt, QStringLiteral("duplicar_producto_app"),
                          falla ? QJsonObject{{QStringLiteral("error"), QStringLiteral("Sin permiso.")}}
                                : QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), 21}});
        QTRY_VERIFY(c.cargada());
        hijo<QToolButton>(hijo<QWidget>(c.p, QStringLiteral("tarjeta_2")), QStringLiteral("botonInfo"))
            ->click();
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = c.p->findChild<Dialogo*>(QStringLiteral("infoProducto"))));
        hijo<QPushButton>(d, boton)->click();
        DialogoTexto* dc = nullptr;
        // Both edit and duplicate always ask for the administrator password. No unlock is set in
        // this test.
        QTRY_VERIFY((dc = c.p->findChild<DialogoTexto*>(QStringLiteral("dialogoClaveAdmin"))));
        dc->campo()->setText(QStringLiteral("clave-admin"));
        QTest::keyClick(dc->campo(), Qt::Key_Return);

        // On failure the notice appears and the sale screen stays current.
        if (falla) {
            QTRY_VERIFY(c.aviso().startsWith(aviso));
            QCOMPARE(c.nav->actual(), c.p);
            return;
        }
        PantallaEditarProducto* editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<PantallaEditarProducto*>(c.nav->actual())));
        // Only duplicating shows a notice in the editor, asking to adjust the copy.
        if (!aviso.isEmpty()) QCOMPARE(ultimoAviso(editor), aviso);
        QCOMPARE(c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("read"))
                     .constLast()
                     .args()
                     .at(0),
                 QJsonValue(QJsonArray{2}));
        // Exactly one template read happens: the copy (21) when duplicating, or the original (20)
        // when editing. The duplicate call receives the original 20.
        const auto lecturas = c.falso.llamadas(pt, QStringLiteral("read"));
        QCOMPARE(lecturas.size(), 1);
        QCOMPARE(lecturas.first().args().at(0), QJsonValue(QJsonArray{duplicar ? 21 : 20}));
        if (duplicar)
            QCOMPARE(c.falso.llamadas(pt, QStringLiteral("duplicar_producto_app")).first().args(),
                     QJsonArray{20});

        // Counts product searches before leaving the editor, so a reload on return shows up as an
        // increase.
        const qsizetype cargas =
            c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).size();
        editor->volver();
        QTRY_COMPARE(c.nav->actual(), c.p);
        QTRY_VERIFY(
            c.falso.llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).size() >
            cargas);
    }

    // El recorrido de capturas dibuja la venta con productos de muestra y sin servidor de verdad.
    void recorrido()
    {
        // Each walkthrough entry is looked up by name and built against its own fake server, so
        // the two screens share no state.
        EntornoPrueba entorno;
        for (const QString& nombre : {QStringLiteral("vender"), QStringLiteral("vender_vacio")}) {
            const auto& entradas = Recorrido::entradas();
            const auto it = std::find_if(entradas.cbegin(), entradas.cend(),
                                         [&](const Recorrido::Entrada& e) { return e.nombre == nombre; });
            QVERIFY2(it != entradas.cend(), qPrintable(nombre));
            ServidorFalso falso;
            ContextoRecorrido ctx;
            // The session and fake base address are fixed values, so the screen never contacts a
            // real server.
            ctx.odoo = Odoo::crear(falso.base(), QStringLiteral("demo"), 2, QStringLiteral("session_id=r"),
                                   QStringLiteral("admin"), QString());
            // The entry installs its sample replies through this callback into the fake server.
            ctx.responder = [&falso](const QString& m, const QString& f, const QJsonValue& r) {
                falso.responder(m, f, r);
            };
            QWidget ventana;
            auto* capa = new QVBoxLayout(&ventana);
            auto* nav = new Navegador(&ventana);
            capa->addWidget(nav);
            ventana.resize(1280, 800);
            ventana.show();
            // The entry's factory builds the screen; it must be a sale screen that finishes
            // loading with products and no error.
            nav->mostrar(it->fabrica(ctx));
            auto* p = qobject_cast<PantallaVender*>(nav->actual());
            QVERIFY(p);
            QTRY_VERIFY(!p->cargando() && !p->productos().isEmpty());
            QVERIFY(!p->error());
            QTRY_VERIFY(hijo<QWidget>(p, QStringLiteral("categoria_1")));
            // The vender entry opens with three lines already in the cart, while vender_vacio does
            // not check the cart.
            if (nombre == QLatin1String("vender")) QTRY_COMPARE(p->carrito().items().tamano(), 3);
            // A non-null grab shows the screen actually renders, which a capture needs.
            QVERIFY(!ventana.grab().isNull());
        }
    }
};

QTEST_MAIN(PruebaVenderHerramientas)
#include "prueba_vender_herramientas.moc"
