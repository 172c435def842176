// Editor de productos de punta a punta contra tarin-tienda: crear con existencia y código, leerlo para
// editarlo, cambiarle precio y categoría, guardar sus reglas de precio y archivarlo; y lo mismo con las
// pantallas, como lo haría el dueño: cada cambio se ve en la venta.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/inventory/entradas_editor.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/pantalla_escaner.h"
#include "app/selling/pantalla_vender.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/hoja_inferior.h"
#include "core/inventory/producto_edit.h"
#include "core/platform/reloj.h"
#include "core/selling/articulo.h"
#include "core/selling/opciones_producto.h"
#include "core/shell/modo_caja.h"
#include "core/shell/tarin.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/lector.h"
#include "tests/support/servidor_tienda.h"
#include "tests/support/teclear.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace e2e;

namespace {
// The demo's password: used to log in and, later in conLasPantallas, typed as the administrator
// key when duplicating a product.
const QString kClave = QStringLiteral("clave-prueba-1");
// Barcode for the API-level slot. It is created with a leading space and read back without it.
const QString kCodigo = QStringLiteral("7460999000011");
// A separate barcode and name for the screen slot, so its product never matches the one
// crearEditarArchivar created and archived.
const QString kCodigoPantallas = QStringLiteral("7460999000028");
const QString kNombrePantallas = QStringLiteral("Galletas de la caja");
} // namespace

// QtTest runs the private slots in declaration order, so crearEditarArchivar runs before
// conLasPantallas. Both share one demo server and one logged-in session, opened in initTestCase.
class PruebaProductoTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;
    // Owns the window used by conLasPantallas. It is created there and reset first in
    // cleanupTestCase, while the session its screens hold still exists.
    std::unique_ptr<Navegador> _nav;
    PantallaVender* _p = nullptr;
    // Points into the clock handed to Reloj::instalar. It is valid until cleanupTestCase
    // uninstalls it, and lector::escanear uses it to time simulated scanner input.
    RelojPrueba* _reloj = nullptr;

    // El código que pide la pantalla de captura, tecleado como lo haría el lector.
    void escanearEnCaptura(const QString& titulo, const QString& codigo)
    {
        // Waits until the navigator shows the capture screen. The title check makes sure it is the
        // capture that was expected, not some other scanner screen.
        PantallaEscaner* e = nullptr;
        QTRY_VERIFY((e = qobject_cast<PantallaEscaner*>(_nav->actual())));
        QCOMPARE(hijo<QLabel>(e, QStringLiteral("tituloBarra"))->text(), titulo);
        // Keystrokes followed by Return, the same sequence a keyboard-wedge scanner sends.
        QTest::keyClicks(e->campo(), codigo);
        QTest::keyClick(e->campo(), Qt::Key_Return);
    }

    PantallaEditarProducto* editorAbierto()
    {
        // QTRY_VERIFY macros return from the enclosing function on failure, so they are wrapped in
        // void lambdas. On a timeout `ed` stays null, the failure is recorded, and the caller's
        // QVERIFY(ed) stops the slot.
        PantallaEditarProducto* ed = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((ed = qobject_cast<PantallaEditarProducto*>(_nav->actual())), 15000);
        }();
        // Waits for the editor to finish loading only when it appeared. Otherwise its fields would
        // still be empty when the caller reads them.
        if (ed) [&] { QTRY_VERIFY_WITH_TIMEOUT(ed->cargada(), 15000); }();
        return ed;
    }

    // Reads the saved template straight from the server by barcode, bypassing the app. An empty
    // object means no row matched, which is how the screen slot confirms archiving.
    QJsonObject plantillaConCodigo(const QString& codigo)
    {
        const QJsonArray r = filas(_odoo, QStringLiteral("product.template"),
                                   {QJsonArray{QStringLiteral("barcode"), QStringLiteral("="), codigo}},
                                   {QStringLiteral("id"), QStringLiteral("name"),
                                    QStringLiteral("qty_available"), QStringLiteral("list_price")});
        return r.isEmpty() ? QJsonObject{} : r.first().toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        // TARIN_SERVIDOR must point at the started server before entrarDemo logs in.
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
        aplicarApariencia();
        // A test clock starting at the current time replaces the real one.
        auto reloj = std::make_unique<RelojPrueba>(QDateTime::currentDateTime());
        _reloj = reloj.get();
        Reloj::instalar(std::move(reloj));
    }
    void cleanupTestCase()
    {
        // Teardown order: widgets first, since screens hold the session. Then the session, then
        // the server. The clock is uninstalled before the environment goes away.
        _nav.reset();
        _odoo.reset();
        _tienda.reset();
        Reloj::instalar(nullptr);
        _entorno.reset();
    }

    void crearEditarArchivar()
    {
        // Arguments are cost 20, price 35, quantity 5, and a barcode with a leading space. The
        // read-back below expects kCodigo without the space and a stock of 5.
        auto creado =
            esperar(_odoo->crearProducto(QStringLiteral("Galletas del editor"), 20, 35, 5,
                                         QStringLiteral(" ") + kCodigo, std::nullopt, std::nullopt, false));
        QVERIFY2(creado->valor, qPrintable(creado->textoError()));
        const int id = *creado->valor;
        QVERIFY(id > 0);

        auto leido = esperar(_odoo->productoEditable(id));
        QVERIFY2(leido->valor, qPrintable(leido->textoError()));
        QCOMPARE(leido->valor->nombre, "Galletas del editor");
        QCOMPARE(leido->valor->costo, 20.0);
        QCOMPARE(leido->valor->precio, 35.0);
        QCOMPARE(leido->valor->barcode, kCodigo);
        QCOMPARE(leido->valor->existencia, 5.0);
        // 0 means the product was created without a category.
        QCOMPARE(leido->valor->categoriaId, 0);

        // Su propio código no cuenta; para otro producto sí.
        const auto propio = esperar(_odoo->barcodeEnUso(kCodigo, id))->valor;
        QVERIFY(propio && !*propio);
        // Without an excluded id the same code is in use, and the returned text names the product
        // holding it.
        const auto otro = esperar(_odoo->barcodeEnUso(kCodigo, std::nullopt))->valor;
        QVERIFY(otro && *otro && (*otro)->contains(QStringLiteral("Galletas del editor")));

        // A category created through a direct server call. Its id comes back in the result object.
        const QJsonValue departamento =
            consultar(_odoo, QStringLiteral("product.template"), QStringLiteral("crear_departamento_app"),
                      QJsonArray{QStringLiteral("Dulces del editor"), QJsonValue()});
        const int categoria = departamento.toObject().value(QStringLiteral("id")).toInt();
        QVERIFY(categoria > 0);
        // Only price and category change here. The stock check below shows the update leaves the
        // quantity at 5.
        auto actualizado =
            esperar(_odoo->actualizarProducto(id, QStringLiteral("Galletas del editor"), 20, 42.5, kCodigo,
                                              std::nullopt, categoria, QString(), false));
        QVERIFY2(!actualizado->error, qPrintable(actualizado->textoError()));
        leido = esperar(_odoo->productoEditable(id));
        QVERIFY2(leido->valor, qPrintable(leido->textoError()));
        QCOMPARE(leido->valor->precio, 42.5);
        QCOMPARE(leido->valor->categoriaId, categoria);
        QCOMPARE(leido->valor->existencia, 5.0);

        // Las reglas tecleadas vuelven ordenadas y sin la fila vacía.
        OpcionesProducto entrada;
        entrada.base = 42.5;
        // Typed rows {10,38}, {0,0}, {5,40} come back as {5,40}, {10,38}: the all-zero row is
        // dropped and the rest are sorted by their first number.
        const OpcionesProducto opciones =
            opcionesGuardadas(entrada, QStringLiteral("almacenable"), QStringLiteral("unidad"), true,
                              QString(), {{10, 38}, {0, 0}, {5, 40}});
        auto guardado = esperar(_odoo->guardarPrecios(id, opciones.reglas, opciones.base));
        QVERIFY2(!guardado->error, qPrintable(guardado->textoError()));
        auto precios = esperar(_odoo->preciosProducto(id));
        QVERIFY2(precios->valor, qPrintable(precios->textoError()));
        QCOMPARE(precios->valor->reglas, (QList<ReglaPrecio>{{5, 40}, {10, 38}}));
        QCOMPARE(precios->valor->base, 42.5);
        // The summary counts the two remaining rules.
        QCOMPARE(resumenOpcEditar(*precios->valor), "Almacenable · por unidad · 2 rebajas");

        auto archivado = esperar(_odoo->archivarProducto(id));
        QVERIFY2(!archivado->error, qPrintable(archivado->textoError()));
        // After archiving, the barcode lookup succeeds without error but finds nothing. A search
        // by id also returns no row.
        auto buscado = esperar(_odoo->buscarPorCodigo(kCodigo));
        QVERIFY2(!buscado->error, qPrintable(buscado->textoError()));
        QVERIFY(!*buscado->valor);
        const QJsonArray activos =
            filas(_odoo, QStringLiteral("product.template"),
                  {QJsonArray{QStringLiteral("id"), QStringLiteral("="), id}}, {QStringLiteral("id")});
        QVERIFY(activos.isEmpty());
    }

    // El dueño crea el producto con la hoja (cantidad 5 y código escaneado), la caja lo escanea y vende
    // 2, el editor lee 3; el precio y la categoría nuevos se ven en la venta; la copia se hace desde la
    // ficha de la venta y no puede llevar el código del original; archivado, el lector ya no lo encuentra.
    void conLasPantallas()
    {
        // With admin not unlocked, duplicating later must ask for the administrator key.
        AdminDesbloqueado::fijar(false);
        _nav = std::make_unique<Navegador>();
        _nav->resize(1280, 800);
        _p = new PantallaVender(_odoo, QStringLiteral("Colmado La Esquina"), std::nullopt);
        _nav->mostrar(_p);
        _nav->show();
        // The window must be active so simulated key presses from the scanner reach it.
        QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && !_p->productos().isEmpty(), 15000);

        // Nuevo producto
        tarin::lanzar(EntradasEditor::_agregarProducto(_p, _odoo));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hoja = _p->findChild<HojaInferior*>(QStringLiteral("hojaNuevoProducto"))),
                                 15000);
        teclear(hijo<QLineEdit>(hoja, QStringLiteral("campoNombre")), kNombrePantallas);
        teclear(hijo<QLineEdit>(hoja, QStringLiteral("campoCosto")), QStringLiteral("20"));
        teclear(hijo<QLineEdit>(hoja, QStringLiteral("campoVenta")), QStringLiteral("35"));
        teclear(hijo<QLineEdit>(hoja, QStringLiteral("campoCantidad")), QStringLiteral("5"));
        hijo<QPushButton>(hoja, QStringLiteral("botonCodigo"))->click();
        escanearEnCaptura(QStringLiteral("Código del producto"), kCodigoPantallas);
        // The code button shows the captured code once the capture screen returns to the sheet.
        QTRY_COMPARE(hijo<QPushButton>(hoja, QStringLiteral("botonCodigo"))->text(),
                     QStringLiteral("Código: ") + kCodigoPantallas);
        hijo<QPushButton>(hoja, QStringLiteral("botonGuardar"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            ultimoAviso(_p),
            QStringLiteral("Producto \"") + kNombrePantallas + QStringLiteral("\" agregado."), 15000);
        // Checks on the server that the sheet saved the name and the initial quantity of 5.
        QJsonObject guardado = plantillaConCodigo(kCodigoPantallas);
        QCOMPARE(guardado.value(QStringLiteral("name")).toString(), kNombrePantallas);
        QCOMPARE(guardado.value(QStringLiteral("qty_available")).toDouble(), 5.0);

        // La caja lo escanea dos veces y lo cobra
        _p->setFocus();
        lector::escanear(_p, _reloj, kCodigoPantallas);
        QTRY_COMPARE_WITH_TIMEOUT(_p->carrito().piezas(), 1.0, 15000);
        lector::escanear(_p, _reloj, kCodigoPantallas);
        QTRY_COMPARE_WITH_TIMEOUT(_p->carrito().piezas(), 2.0, 15000);
        visible<QPushButton>(_p, QStringLiteral("botonCobrar"))->click();
        PantallaCobrar* cobro = nullptr;
        QTRY_VERIFY((cobro = qobject_cast<PantallaCobrar*>(_nav->actual())));
        // Waits until the screen knows the sale will emit a fiscal receipt before charging.
        QTRY_VERIFY_WITH_TIMEOUT(cobro->emiteEcf(), 15000); // la demo emite: se sabe antes de cobrar
        hijo<QPushButton>(cobro, QStringLiteral("botonCobrar"))->click();
        PantallaHecho* hecho = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hecho = qobject_cast<PantallaHecho*>(_nav->actual())), 30000);
        // Return on the done screen goes back to the sale screen.
        QTest::keyClick(hecho, Qt::Key_Return);
        QTRY_COMPARE(_nav->actual(), _p);

        // Editar por escaneo: quedan 3; precio y categoría nueva
        tarin::lanzar(EntradasEditor::_editarPorEscaneo(_p, _odoo));
        escanearEnCaptura(QStringLiteral("Escanear producto a editar"), kCodigoPantallas);
        PantallaEditarProducto* ed = editorAbierto();
        QVERIFY(ed);
        // 5 created minus 2 sold leaves 3. The price shows with two decimals.
        QCOMPARE(hijo<QLineEdit>(ed, QStringLiteral("campoExistencia"))->text(), QStringLiteral("3"));
        QCOMPARE(hijo<QLineEdit>(ed, QStringLiteral("campoVenta"))->text(), QStringLiteral("35.00"));
        teclear(hijo<QLineEdit>(ed, QStringLiteral("campoVenta")), QStringLiteral("42.50"));
        // The new category is typed in a text dialog. Confirming it selects the category in the
        // editor's combo.
        hijo<QToolButton>(ed, QStringLiteral("botonNuevaCategoria"))->click();
        DialogoTexto* dc = nullptr;
        QTRY_VERIFY((dc = _nav->findChild<DialogoTexto*>(QStringLiteral("dialogoNuevaCategoria"))));
        QTest::keyClicks(dc->campo(), QStringLiteral("Dulces de la caja"));
        QTest::keyClick(dc->campo(), Qt::Key_Return);
        auto* categoria = hijo<QComboBox>(ed, QStringLiteral("campoCategoria"));
        QTRY_COMPARE_WITH_TIMEOUT(categoria->currentText(), QStringLiteral("Dulces de la caja"), 15000);
        hijo<QPushButton>(ed, QStringLiteral("botonGuardar"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(_nav->actual(), _p, 15000);
        // Server check: price 42.5 saved, and the stock of 3 is left untouched by the edit.
        guardado = plantillaConCodigo(kCodigoPantallas);
        QCOMPARE(guardado.value(QStringLiteral("list_price")).toDouble(), 42.5);
        QCOMPARE(guardado.value(QStringLiteral("qty_available")).toDouble(), 3.0);

        // En la venta: la categoría nueva está en la barra y solo muestra el producto, al precio nuevo
        int idCategoria = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Categoria& c : _p->navegacion().categorias())
                    if (c.nombre == QLatin1String("Dulces de la caja")) idCategoria = c.id;
                return idCategoria > 0;
            }(),
            15000);
        QWidget* pestaña = nullptr;
        // Category tabs are named after their id.
        QTRY_VERIFY((pestaña = visible<QWidget>(_p, QStringLiteral("categoria_%1").arg(idCategoria))));
        QTest::mouseClick(pestaña, Qt::LeftButton);
        // The new category holds only this product, at its new price.
        QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && _p->productos().size() == 1, 15000);
        const Articulo enVenta = _p->productos().first();
        QCOMPARE(enVenta.nombre(), kNombrePantallas);
        QCOMPARE(enVenta.precio(), 42.5);

        // Duplicar desde la ficha, con la clave de administrador
        QWidget* tarjeta = nullptr;
        QTRY_VERIFY((tarjeta = visible<QWidget>(_p, QStringLiteral("tarjeta_%1").arg(enVenta.id()))));
        hijo<QToolButton>(tarjeta, QStringLiteral("botonInfo"))->click();
        Dialogo* info = nullptr;
        QTRY_VERIFY((info = _nav->findChild<Dialogo*>(QStringLiteral("infoProducto"))));
        // Duplicating asks for the administrator key, because admin was left locked.
        hijo<QPushButton>(info, QStringLiteral("botonDuplicar"))->click();
        QTRY_VERIFY((dc = _nav->findChild<DialogoTexto*>(QStringLiteral("dialogoClaveAdmin"))));
        QTest::keyClicks(dc->campo(), kClave);
        QTest::keyClick(dc->campo(), Qt::Key_Return);
        ed = editorAbierto();
        QVERIFY(ed);
        // The copy opens in the editor with a " (copy)" suffix on the name and the original's
        // category.
        QCOMPARE(ultimoAviso(ed), QStringLiteral("Copia creada. Ajusta nombre, precio y foto."));
        QCOMPARE(hijo<QLineEdit>(ed, QStringLiteral("campoNombre"))->text(),
                 kNombrePantallas + QStringLiteral(" (copia)"));
        QCOMPARE(hijo<QComboBox>(ed, QStringLiteral("campoCategoria"))->currentText(),
                 QStringLiteral("Dulces de la caja"));
        // El código del original no se repite en la copia
        hijo<QPushButton>(ed, QStringLiteral("botonCodigo"))->click();
        // Scanning the original's code into the copy opens the in-use dialog, which names the
        // original.
        escanearEnCaptura(QStringLiteral("Nuevo código del producto"), kCodigoPantallas);
        Dialogo* enUso = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((enUso = _nav->findChild<Dialogo*>(QStringLiteral("dialogoCodigoEnUso"))),
                                 15000);
        QVERIFY(etiquetasDe(enUso)
                    .join(QLatin1Char('\n'))
                    .contains(kNombrePantallas + QStringLiteral("\n\nNo se puede repetir")));
        hijo<QPushButton>(enUso, QStringLiteral("botonEntendido"))->click();
        // After acknowledging the dialog, the copy keeps no barcode.
        QCOMPARE(ed->codigo(), QString());
        ed->volver();
        QTRY_COMPARE(_nav->actual(), _p);
        // Back on the sale screen, the category now lists two products: the original and the copy.
        QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && _p->productos().size() == 2, 15000);

        // Archivar el original: el lector ya no lo encuentra
        tarin::lanzar(EntradasEditor::_editarPorEscaneo(_p, _odoo));
        escanearEnCaptura(QStringLiteral("Escanear producto a editar"), kCodigoPantallas);
        ed = editorAbierto();
        QVERIFY(ed);
        hijo<QPushButton>(ed, QStringLiteral("botonEliminar"))->click();
        Dialogo* confirma = nullptr;
        QTRY_VERIFY((confirma = _nav->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
        hijo<QPushButton>(confirma, QStringLiteral("botonSi"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(_nav->actual(), _p, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && _p->productos().size() == 1, 15000);
        // One product remains, and it is not the original, so it must be the copy.
        QVERIFY(_p->productos().first().id() != enVenta.id());
        QVERIFY(plantillaConCodigo(kCodigoPantallas).isEmpty());
        // Cart size before scanning the archived code. The scan must not change it.
        const double piezas = _p->carrito().piezas();
        _p->setFocus();
        lector::escanear(_p, _reloj, kCodigoPantallas);
        Dialogo* noRegistrado = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (noRegistrado = _nav->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))), 15000);
        // The archived code is no longer found, so the scan asks whether to register it.
        QCOMPARE(hijo<QLabel>(noRegistrado, QStringLiteral("tituloDialogo"))->text(),
                 QStringLiteral("Código no registrado"));
        // QPointer becomes null when the dialog is deleted. That marks the end of the scan
        // handling.
        QPointer<Dialogo> vivo(noRegistrado);
        hijo<QPushButton>(noRegistrado, QStringLiteral("botonNo"))->click();
        // El escaneo termina (y devuelve el foco a la venta) antes de que se cierre la prueba
        QTRY_VERIFY(!vivo);
        QTRY_VERIFY(_p->hasFocus());
        // Answering No adds nothing to the cart.
        QCOMPARE(_p->carrito().piezas(), piezas);
    }
};

// QTEST_MAIN creates the application object and runs the slots in order.
QTEST_MAIN(PruebaProductoTienda)
#include "prueba_producto_tienda.moc"
