// La búsqueda en el inventario y las entradas al editor de productos (buscar, escanear, pegar un código),
// manejadas como el dueño contra el servidor falso por HTTP real.

#include "app/inventory/buscar_en_inventario.h"
#include "app/inventory/entradas_editor.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/fila_lista.h"
#include "app/selling/foto_producto.h"
#include "app/selling/pantalla_escaner.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_progreso.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/productos_prueba.h"
#include "tests/support/tarea.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
using namespace ProductosPrueba;
// Registers Respuesta as a metatype so it can be used as a QTest data column and read back with
// QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// Method names that the fake server's canned answers and recorded calls are keyed by, together
// with the model names kProducto and kPlantilla.
const QString kLeer = QStringLiteral("read");
const QString kAsignar = QStringLiteral("asignar_barcode");
const QString kPorCodigo = QStringLiteral("buscar_por_codigo");

// La variante `id` es de la plantilla `plantilla`.
QJsonArray variante(int id, int plantilla)
{
    // Returns a single-record read result whose product_tmpl_id uses the [id, name] pair form. The
    // tests only look at the id: variante(2, 20) makes the editor read template 20.
    return QJsonArray{
        QJsonObject{{QStringLiteral("id"), id},
                    {QStringLiteral("product_tmpl_id"), QJsonArray{plantilla, QStringLiteral("P")}}}};
}

// Returns a single-record template read result; cerrarEditorDe checks the id that the editor asks
// for, not this name.
QJsonArray plantilla(int id, const QString& nombre)
{
    return QJsonArray{QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), nombre}}};
}

} // namespace

// Each test uses the fixture members _falso, _odoo, _host and _nav, which init builds through
// montar and cleanup removes through desmontar. Every test function and every data row therefore
// starts against a fresh fake server with no recorded calls.
class PruebaEntradasEditor : public MesaPrueba
{
    Q_OBJECT

    void esperarRespuestasHasta(int ms) { ProductosPrueba::esperarRespuestasHasta(*_falso, _odoo, ms); }
    // Returns null until a sheet exists under _host, which lets QTRY_VERIFY(hoja()) wait for it to
    // open.
    BuscarEnInventario* hoja() const { return _host->findChild<BuscarEnInventario*>(); }

    // Espera el editor abierto, mira que leyó la plantilla esperada y lo cierra guardado.
    void cerrarEditorDe(int plantillaEsperada)
    {
        // The editor is pushed only after the asynchronous variant and template reads finish, so
        // this has to poll.
        QTRY_VERIFY(qobject_cast<PantallaEditarProducto*>(_nav->actual()));
        const auto lecturas = _falso->llamadas(kPlantilla, kLeer);
        // Exactly one template read is allowed. A repeated read or a wrong variant-to-template
        // mapping fails here.
        QCOMPARE(lecturas.size(), 1);
        QCOMPARE(lecturas.at(0).args().at(0), QJsonValue(QJsonArray{plantillaEsperada}));
        _nav->sacar(_nav->actual(), true);
    }

private Q_SLOTS:
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // Buscar y editar: la hoja, sus filas, y el elegido abre el editor con su plantilla; si la
    // plantilla no se deja leer, el aviso rojo y ningún editor.
    void buscarYEditar_data()
    {
        // One row opens the editor; the other makes the template read fail.
        QTest::addColumn<bool>("lecturaFalla");
        QTest::newRow("abre el editor") << false;
        QTest::newRow("la lectura falla") << true;
    }
    void buscarYEditar()
    {
        QFETCH(bool, lecturaFalla);
        // The second product has no reference and 2.6 in stock, which the row shows as "sin
        // referencia · 3 en existencia" and "RD$ 85.50".
        _falso->responder(kProducto, kBuscar,
                          QJsonArray{producto(1, "[A-12] Arroz Selecto", 1275, "A-12", 48),
                                     producto(2, "Habichuelas", 85.5, false, 2.6)});
        _falso->responder(kProducto, kLeer, variante(2, 20));
        // The server message "Sin permiso" must come out as the tail of the red toast, after the
        // fixed prefix.
        if (lecturaFalla)
            _falso->fallar(kPlantilla, kLeer, QStringLiteral("odoo.exceptions.AccessError"),
                           QStringLiteral("Sin permiso"));
        else
            _falso->responder(kPlantilla, kLeer, plantilla(20, QStringLiteral("Habichuelas")));
        // The sheet must be visible as soon as the task starts, because the next check does not
        // wait.
        auto d = arrancar(EntradasEditor::_buscarProductoParaEditar(_host, _odoo));
        QVERIFY(hoja() && hoja()->isVisible());
        // Antes de cualquier respuesta: la línea de progreso corre.
        QVERIFY(visible<QWidget>(hoja(), QStringLiteral("lineaProgreso")));
        QCOMPARE(hijo<QLabel>(hoja(), "tituloHoja")->text(), QStringLiteral("Buscar producto"));
        QCOMPARE(hijo<QLabel>(hoja(), "subtituloHoja")->text(),
                 QStringLiteral("Toca el producto que quieres editar."));
        QCOMPARE(hoja()->campo()->placeholderText(), QStringLiteral("Nombre o referencia del producto"));
        QTRY_COMPARE(QApplication::focusWidget(), hoja()->campo());
        // "[A-12] Arroz Selecto" is listed as "Arroz Selecto", while the reference A-12 moves to
        // the detail line.
        QTRY_COMPARE(titulos(hoja()), (QStringList{"Arroz Selecto", "Habichuelas"}));
        QVERIFY(!visible<QWidget>(hoja(), QStringLiteral("lineaProgreso")));
        // Sheet height must be within 2 px of 85% of the host, using integer division. For
        // example, an 800 px host gives 680, so 678 to 682 passes.
        QVERIFY2(qAbs(hoja()->panel()->height() - _host->height() * 85 / 100) <= 2,
                 qPrintable(QStringLiteral("%1 de %2").arg(hoja()->panel()->height()).arg(_host->height())));
        // With empty text, the first search filters only on sale_ok = true and asks for at most 40
        // records.
        const auto primera = _falso->llamadas(kProducto, kBuscar).at(0);
        QCOMPARE(primera.args().at(0), QJsonValue(QJsonArray{QJsonArray{"sale_ok", "=", true}}));
        QCOMPARE(primera.kwargs().value(QStringLiteral("limit")), QJsonValue(40));
        const auto f = filas(hoja());
        QCOMPARE(f.at(0)->detalle(), QStringLiteral("A-12 · 48 en existencia"));
        QCOMPARE(f.at(0)->final(), QStringLiteral("RD$ 1275.00"));
        QCOMPARE(f.at(1)->detalle(), QStringLiteral("sin referencia · 3 en existencia"));
        QCOMPARE(f.at(1)->final(), QStringLiteral("RD$ 85.50"));
        auto* foto = f.at(1)->findChild<FotoProducto*>();
        QVERIFY(foto && foto->isVisible());
        QCOMPARE(foto->size(), QSize(42, 42));

        QTest::mouseClick(f.at(1), Qt::LeftButton);
        // Clicking the second row reads variant 2, not its template, so the template id comes from
        // product_tmpl_id.
        QTRY_COMPARE(_falso->llamadas(kProducto, kLeer).size(), 1);
        QCOMPARE(_falso->llamadas(kProducto, kLeer).at(0).args().at(0), QJsonValue(QJsonArray{2}));
        // On a failed read the task still ends, but nothing is pushed, and the navigator stays on
        // the host.
        if (lecturaFalla) {
            ESPERAR(d);
            Aviso::Tipo tipo;
            QCOMPARE(ultimoAviso(_host, &tipo), QStringLiteral("No se pudo abrir el producto. Sin permiso"));
            QCOMPARE(tipo, Aviso::Error);
            QCOMPARE(_nav->actual(), _host.data());
        } else {
            cerrarEditorDe(20);
            ESPERAR(d);
            QCOMPARE(_nav->actual(), _host.data());
        }
    }

    // Una respuesta lenta de una tecla anterior llega después de la de la última tecla: no pisa la lista.
    void respuestaViejaNoPisaLaNueva()
    {
        // The test relies on these three answers going to the three searches in turn: the initial
        // list, a 700 ms delayed answer for "a", and an immediate one for "ar".
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(1, "Inicial")});
        _falso->programar(kProducto, kBuscar,
                          Respuesta::resultado(QJsonArray{producto(2, "Vieja lenta")}).conDemora(700));
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(3, "Arroz"), producto(4, "Arepa")});
        auto d = arrancar(BuscarEnInventario::elegir(_host, _odoo));
        QTRY_COMPARE(titulos(hoja()), QStringList{"Inicial"});

        QTest::keyClick(hoja()->campo(), 'a');
        // Waiting for the second call before typing "r" makes sure the slow request is already in
        // flight, so its answer really arrives after the newer one.
        QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 2);
        QTest::keyClick(hoja()->campo(), 'r');
        QTRY_COMPARE(titulos(hoja()), (QStringList{"Arroz", "Arepa"}));
        // The busy flag clears even though the slow request is still pending, so it tracks only
        // the latest search.
        QVERIFY(!hoja()->buscando());

        // Waits past the 700 ms delay and then delivers the late answer. The list must stay as it
        // was, and the progress line must stay hidden.
        esperarRespuestasHasta(1000);
        QCoreApplication::processEvents();
        QCOMPARE(titulos(hoja()), (QStringList{"Arroz", "Arepa"}));
        QVERIFY(!hoja()->buscando());
        QVERIFY(!visible<QWidget>(hoja(), QStringLiteral("lineaProgreso")));
        // Escape closes the sheet, and elegir ends with an empty optional.
        QTest::keyClick(hoja(), Qt::Key_Escape);
        ESPERAR(d);
        QVERIFY(!d->valor->has_value());
    }

    // Sin filas, el texto dice si el inventario está vacío o si nada se llama así.
    void textosDeVacio_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso");
        // Empty text and text of only blanks both count as no filter and get the empty-inventory
        // message. "zz" gets the no-match message.
        QTest::newRow("sin texto") << QString() << BuscarEnInventario::kInventarioVacio;
        QTest::newRow("solo blancos") << QStringLiteral("  ") << BuscarEnInventario::kInventarioVacio;
        QTest::newRow("con texto") << QStringLiteral("zz") << BuscarEnInventario::kNingunoConEseNombre;
    }
    void textosDeVacio()
    {
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        _falso->responder(kProducto, kBuscar, QJsonArray{});
        auto* h = new BuscarEnInventario(_host, _odoo);
        h->abrir();
        QTest::keyClicks(h->campo(), texto);
        // One search runs on opening plus one per typed character, blanks included. "zz" or two
        // spaces expect 3 calls, and no text expects 1.
        QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 1 + int(texto.size()));
        QTRY_VERIFY(!h->buscando());
        QVERIFY(visible<QWidget>(h, QStringLiteral("sinResultados")));
        QCOMPARE(hijo<QLabel>(h, "sinResultados")->text(), aviso);
        QVERIFY(titulos(h).isEmpty());
    }

    // Una búsqueda fallida deja las filas de antes, sin texto de vacío.
    void fallaDejaLasFilas_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // Covers both an Odoo exception and a dropped connection.
        QTest::newRow("error de Odoo") << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso");
        QTest::newRow("sin red") << Respuesta::cortar();
    }
    void fallaDejaLasFilas()
    {
        QFETCH(Respuesta, respuesta);
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(1, "Arroz"), producto(2, "Azúcar")});
        // The opening search gets the two products; the search for "z" gets the failure.
        _falso->programar(kProducto, kBuscar, respuesta);
        auto* h = new BuscarEnInventario(_host, _odoo);
        h->abrir();
        QTRY_COMPARE(titulos(h), (QStringList{"Arroz", "Azúcar"}));
        QTest::keyClick(h->campo(), 'z');
        QTRY_VERIFY(_falso->llamadas(kProducto, kBuscar).size() >= 2);
        QTRY_VERIFY(!h->buscando());
        // The failure leaves the previous rows in place, shows no empty text, and hides the
        // progress line.
        QCOMPARE(titulos(h), (QStringList{"Arroz", "Azúcar"}));
        QVERIFY(!visible<QWidget>(h, QStringLiteral("sinResultados")));
        QVERIFY(!visible<QWidget>(h, QStringLiteral("lineaProgreso")));
    }

    // Con el teclado solo: flecha abajo del campo a las filas, entre ellas, y Enter elige.
    void tecladoEligeUnaFila()
    {
        _falso->responder(kProducto, kBuscar,
                          QJsonArray{producto(1, "Arroz"), producto(2, "Azúcar"), producto(3, "Café")});
        auto d = arrancar(BuscarEnInventario::elegir(_host, _odoo));
        QTRY_COMPARE(titulos(hoja()).size(), 3);
        QTRY_COMPARE(QApplication::focusWidget(), hoja()->campo());
        // Down moves focus from the field to the first row, and Down again to the second. Return
        // then picks the focused row, so the result is product 2.
        QTest::keyClick(hoja()->campo(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), filas(hoja()).at(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), filas(hoja()).at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ESPERAR(d);
        QVERIFY(d->valor->has_value());
        QCOMPARE((*d->valor)->id(), 2);
    }

    // Pegar un código a un producto del inventario: guardado, rechazado o fallido.
    void pegarCodigo_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<bool>("verde");
        // ok true gives a green toast naming the product without its reference. ok false shows the
        // server's error text unchanged in red. An exception gets the "No se pudo guardar el
        // código." prefix, also in red.
        QTest::newRow("guardado") << Respuesta::resultado(QJsonObject{{"ok", true}})
                                  << QStringLiteral("Código guardado en Arroz Selecto") << true;
        QTest::newRow("rechazado") << Respuesta::resultado(QJsonObject{
                                          {"ok", false}, {"error", "Ese código ya es de Leche entera."}})
                                   << QStringLiteral("Ese código ya es de Leche entera.") << false;
        QTest::newRow("falla") << Respuesta::errorOdoo("odoo.exceptions.UserError", "Servidor ocupado")
                               << QStringLiteral("No se pudo guardar el código. Servidor ocupado") << false;
    }
    void pegarCodigo()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, aviso);
        QFETCH(bool, verde);
        // Product 7 belongs to template 70, per the variant read below.
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(7, "[A-12] Arroz Selecto", 1275, "A-12")});
        _falso->responder(kProducto, kLeer, variante(7, 70));
        _falso->programar(kPlantilla, kAsignar, respuesta);
        auto d = arrancar(EntradasEditor::_pegarCodigoAProductoDelInventario(
            _host, _odoo, QStringLiteral("7460123456789")));
        QCOMPARE(hijo<QLabel>(hoja(), "tituloHoja")->text(), QStringLiteral("Ese código no está registrado"));
        QCOMPARE(hijo<QLabel>(hoja(), "subtituloHoja")->text(),
                 QStringLiteral("Busca el producto y le pegamos el código 7460123456789."));
        QTRY_COMPARE(titulos(hoja()), QStringList{"Arroz Selecto"});
        QTest::mouseClick(filas(hoja()).at(0), Qt::LeftButton);
        ESPERAR(d);
        // The code is attached to template 70, not to variant 7, and the call is made once per
        // pick.
        QCOMPARE(_falso->llamadas(kPlantilla, kAsignar).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, kAsignar).at(0).args(),
                 (QJsonArray{70, QStringLiteral("7460123456789")}));
        Aviso::Tipo tipo;
        QCOMPARE(ultimoAviso(_host, &tipo), aviso);
        QCOMPARE(tipo, verde ? Aviso::Exito : Aviso::Error);
        // The task yields the template id (70) only when the code was saved; otherwise it yields
        // nullopt.
        QCOMPARE(*d->valor, verde ? std::optional<int>(70) : std::nullopt);
    }

    // Escanear para editar: un código conocido abre su producto; uno desconocido se pega al que se elija
    // y se abre ese.
    void escanearYEditar_data()
    {
        QTest::addColumn<bool>("conocido");
        QTest::newRow("código conocido") << true;
        QTest::newRow("código desconocido") << false;
    }
    void escanearYEditar()
    {
        QFETCH(bool, conocido);
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(8, "Leche entera", 80)});
        // A known code makes buscar_por_codigo return product 5, whose template is 50. An unknown
        // code gets an empty object, which leads to the sheet listing product 8, whose template is
        // 80.
        _falso->responder(kPlantilla, kPorCodigo,
                          conocido ? QJsonValue(producto(5, "Café Santo Domingo", 150))
                                   : QJsonValue(QJsonObject{}));
        _falso->responder(kProducto, kLeer, conocido ? variante(5, 50) : variante(8, 80));
        _falso->responder(kPlantilla, kAsignar, QJsonObject{{"ok", true}});
        _falso->responder(kPlantilla, kLeer, plantilla(conocido ? 50 : 80, QStringLiteral("P")));
        auto d = arrancar(EntradasEditor::_editarPorEscaneo(_host, _odoo));
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* escaner = qobject_cast<PantallaEscaner*>(_nav->actual());
        QCOMPARE(hijo<QLabel>(escaner, "tituloBarra")->text(), QStringLiteral("Escanear producto a editar"));
        QTRY_COMPARE(QApplication::focusWidget(), escaner->campo());
        // Typing the code and pressing Return feeds the scanner field the way keyboard input
        // would.
        QTest::keyClicks(escaner->campo(), QStringLiteral("7501234567890"));
        QTest::keyClick(escaner->campo(), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, kPorCodigo).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, kPorCodigo).at(0).args(),
                 QJsonArray{QStringLiteral("7501234567890")});
        // Only the unknown code goes through the sheet and asignar_barcode before the editor
        // opens.
        if (!conocido) {
            QTRY_VERIFY(hoja());
            QCOMPARE(hijo<QLabel>(hoja(), "subtituloHoja")->text(),
                     QStringLiteral("Busca el producto y le pegamos el código 7501234567890."));
            QTRY_COMPARE(titulos(hoja()), QStringList{"Leche entera"});
            QTest::mouseClick(filas(hoja()).at(0), Qt::LeftButton);
            QTRY_COMPARE(_falso->llamadas(kPlantilla, kAsignar).size(), 1);
            QCOMPARE(_falso->llamadas(kPlantilla, kAsignar).at(0).args(),
                     (QJsonArray{80, QStringLiteral("7501234567890")}));
        }
        cerrarEditorDe(conocido ? 50 : 80);
        ESPERAR(d);
        // A known code must never trigger an assignment; an unknown code triggers exactly one.
        QCOMPARE(_falso->llamadas(kPlantilla, kAsignar).size(), conocido ? 0 : 1);
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because this Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(PruebaEntradasEditor)
#include "prueba_entradas_editor.moc"
