// La pantalla "Editar producto" y la hoja "Nuevo producto" manejadas como un usuario contra el servidor
// falso: lo que muestran al abrir, lo que mandan al guardar, el código, las opciones y el archivo.

#include "app/inventory/editor_foto_texto.h"
#include "app/inventory/form_producto.h"
#include "app/inventory/pantalla_editar_producto.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/aviso_error.h"
#include "app/ui/dialogo.h"
#include "core/platform/reloj.h"
#include "core/selling/contador_catalogo.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/tarea.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kPlantilla = QStringLiteral("product.template");
const QString kEscribir = QStringLiteral("write");
const QString kExistencia = QStringLiteral("fijar_existencia_app");

// Baseline product shared by most tests: id 7 must come back as the first argument of every write,
// costo 180 is expected to show as "180.00", and categoriaId 3 matches "Granos" in the category
// list that abrir programs.
ProductoEdit arroz()
{
    ProductoEdit p;
    p.id = 7;
    p.nombre = QStringLiteral("Arroz Selecto 5 lb");
    p.costo = 180;
    p.precio = 250;
    p.barcode = QStringLiteral("7460001000017");
    p.codigoInterno = QStringLiteral("ARZ-5");
    p.existencia = 10;
    p.categoriaId = 3;
    return p;
}

// Returns the marker "(no está)" instead of null when the label is absent or hidden, so a QCOMPARE
// fails showing readable text rather than dereferencing a null pointer.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

// Callers use the result directly with no null check, so a wrong object name crashes the test at
// that point.
QLineEdit* campo(const QWidget* raiz, const char* nombre)
{
    return hijo<QLineEdit>(raiz, QString::fromLatin1(nombre));
}

// Clearing first makes the typed text replace the current value; keyClicks sends real key events,
// so the widget's own editing and change handling runs as it would for a user.
void escribir(const QWidget* raiz, const char* nombre, const QString& t)
{
    QLineEdit* c = campo(raiz, nombre);
    c->clear();
    QTest::keyClicks(c, t);
}

// The button must exist, be visible and be enabled, or the check fails with the object name as its
// message. QVERIFY2 inside this helper only leaves the helper; the failure is still recorded for
// the running test.
void tocar(const QWidget* raiz, const char* nombre)
{
    auto* b = hijo<QAbstractButton>(raiz, QString::fromLatin1(nombre));
    QVERIFY2(b && b->isVisible() && b->isEnabled(), nombre);
    QTest::mouseClick(b, Qt::LeftButton);
}

// El diálogo a la vista sobre `raiz`; nulo si no hay.
Dialogo* dialogo(const QWidget* raiz)
{
    // Only a visible Dialogo counts, so a dialog that was closed but not yet destroyed is reported
    // as absent.
    for (Dialogo* d : raiz->findChildren<Dialogo*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// Los valores del único "write" del producto.
QJsonObject escrito(const ServidorFalso& falso)
{
    // The write call's arguments are [ids, values], so at(1) is the values object. When there is
    // not exactly one write, an object {"llamadas": n} is returned so the comparison fails and
    // shows the count.
    const auto w = falso.llamadas(kPlantilla, kEscribir);
    return w.size() == 1 ? w.first().args().at(1).toObject() : QJsonObject{{"llamadas", int(w.size())}};
}

} // namespace

// Each test gets a fresh fixture from init and loses it in cleanup. _falso, _odoo, _nav and _host
// come from MesaPrueba and are used here as the fake server, the client, the navigator and the
// host widget.
class PruebaEditarProducto : public MesaPrueba
{
    Q_OBJECT

    // La pantalla empujada sobre la de fondo, con categorías y giro ya cargados; `cierre` da su resultado.
    PantallaEditarProducto* abrir(const ProductoEdit& p, const QString& giro = QStringLiteral("minimarket"))
    {
        // Granos (3) is listed before Bebidas (5), so llenado can check that the combo reorders
        // the categories by name. The giro reply decides whether the expiry field is shown:
        // "farmacia" shows it, while the "minimarket" default does not.
        _falso->responder(QStringLiteral("pos.category"), QStringLiteral("search_read"),
                          valor(R"([{"id": 3, "name": "Granos", "parent_id": false},
                                    {"id": 5, "name": "Bebidas", "parent_id": false}])"));
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), QJsonObject{{"giro", giro}});
        // Write and stock replies default to success; a test that needs a failure has to replace
        // them after calling abrir.
        _falso->responder(kPlantilla, kEscribir, true);
        _falso->responder(kPlantilla, kExistencia, true);
        auto* pantalla = new PantallaEditarProducto(_odoo, p);
        // The push result is kept in _cierre so tests can see when the screen closes itself and
        // with which value.
        _cierre = arrancar(_nav->empujar(pantalla));
        // On timeout this only warns, so the test goes on and fails at its first assertion on the
        // unloaded screen.
        if (!QTest::qWaitFor([pantalla] { return pantalla->cargada(); }, 10000)) qWarning("no cargó");
        return pantalla;
    }

    // Result of the pushed screen. listo turns true when the screen closes; valor holds its
    // QVariant, which is true after a successful save or delete.
    std::shared_ptr<Desenlace<QVariant>> _cierre;

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init() { montar(); }
    // fotoNueva installs a global image selector, so it is removed here to keep it out of later
    // tests. _cierre is released before the fixture is torn down.
    void cleanup()
    {
        SelectorImagen::instalar(nullptr);
        _cierre.reset();
        desmontar();
    }

    // Row one: 250 shows as "250.00" and stock 10 as "10". Row two: price 0 leaves the price field
    // empty, stock 2.5 keeps its fraction as "2.5", and category 99 is not in the served list, so
    // the combo falls back to "Sin categoría".
    void llenado_data()
    {
        QTest::addColumn<double>("precio");
        QTest::addColumn<double>("existencia");
        QTest::addColumn<int>("categoria");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("textoCategoria");
        QTest::newRow("con categoría") << 250.0 << 10.0 << 3 << "250.00"
                                       << "10"
                                       << "Granos";
        QTest::newRow("precio 0, cantidad con fracción, categoría que no está") << 0.0 << 2.5 << 99 << ""
                                                                                << "2.5"
                                                                                << "Sin categoría";
    }
    void llenado()
    {
        QFETCH(double, precio);
        QFETCH(double, existencia);
        QFETCH(int, categoria);
        ProductoEdit p = arroz();
        p.precio = precio;
        p.existencia = existencia;
        p.categoriaId = categoria;
        auto* pantalla = abrir(p);
        QCOMPARE(texto(pantalla, "tituloBarra"), QStringLiteral("Editar producto"));
        QCOMPARE(campo(pantalla, "campoNombre")->text(), p.nombre);
        QCOMPARE(campo(pantalla, "campoCosto")->text(), QStringLiteral("180.00"));
        QTEST(campo(pantalla, "campoVenta")->text(), "venta");
        QTEST(campo(pantalla, "campoExistencia")->text(), "cantidad");
        auto* cat = hijo<QComboBox>(pantalla, "campoCategoria");
        QTEST(cat->currentText(), "textoCategoria");
        // "Sin categoría" primero y después por nombre.
        QCOMPARE(cat->itemText(0), QStringLiteral("Sin categoría"));
        QCOMPARE(cat->itemText(1), QStringLiteral("Bebidas"));
        // The internal code is read-only text with a fixed prefix, while the barcode is shown on
        // the scan button itself.
        QCOMPARE(texto(pantalla, "codigoInterno"), QStringLiteral("Código interno: ARZ-5"));
        QCOMPARE(texto(pantalla, "ayudaFoto"), QStringLiteral("Toca la foto para cambiarla"));
        QCOMPARE(hijo<QPushButton>(pantalla, "botonCodigo")->text(), QStringLiteral("Código: 7460001000017"));
        // The photo tile on this screen is 72×72; the new-product sheet uses 64×64, as
        // formularioCrea checks.
        QCOMPARE(hijo<QToolButton>(pantalla, "teselaFoto")->size(), QSize(72, 72));
        // With giro "minimarket" the expiry field must not be visible at all.
        QVERIFY(!visible<QWidget>(pantalla, "campoVencimiento"));
    }

    // Lo escrito llega en un solo "write"; la existencia se fija solo si cambió de verdad.
    void guardarManda_data()
    {
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("existencia");
        QTest::addColumn<bool>("quitarCodigo");
        QTest::addColumn<bool>("sinCategoria");
        QTest::addColumn<QJsonValue>("esperado");
        QTest::addColumn<double>("fijada"); // -1: sin "fijar_existencia_app"
        // "1,250.50" drops the thousands comma and becomes 1250.5. Stock 10.0005 against the
        // stored 10 counts as unchanged, so no stock call is made (-1). standard_price stays 180
        // because the cost field is not edited.
        QTest::newRow("precio con comas, existencia casi igual")
            << "1,250.50"
            << "10.0005" << false << false
            << valor(R"({"name": "Arroz Premium", "standard_price": 180, "list_price": 1250.5,
                         "barcode": "7460001000017", "pos_categ_ids": [[6, 0, [3]]]})")
            << -1.0;
        // Clearing the code sends barcode false. "Sin categoría" sends the Odoo clear command [[5,
        // 0, 0]] instead of replacing with ids. Stock 9.9 differs from 10, so fijar_existencia_app
        // is called once with [7, 9.9].
        QTest::newRow("código borrado, sin categoría, existencia baja")
            << "300"
            << "9.9" << true << true
            << valor(R"({"name": "Arroz Premium", "standard_price": 180, "list_price": 300,
                         "barcode": false, "pos_categ_ids": [[5, 0, 0]]})")
            << 9.9;
        // An empty stock field is not read as zero: no stock call is made, and the write carries
        // the unchanged barcode and category [[6, 0, [3]]].
        QTest::newRow("existencia vacía no la toca")
            << "300"
            << "" << false << false << valor(R"({"name": "Arroz Premium", "standard_price": 180,
                                                                   "list_price": 300, "barcode": "7460001000017",
                                                                   "pos_categ_ids": [[6, 0, [3]]]})")
            << -1.0;
    }
    void guardarManda()
    {
        QFETCH(QString, precio);
        QFETCH(QString, existencia);
        QFETCH(QJsonValue, esperado);
        QFETCH(double, fijada);
        auto* pantalla = abrir(arroz());
        // Snapshot of the catalog change counter. A successful save must raise it, so other views
        // know the catalog changed.
        const int catalogo = catalogoDirty().valor();
        // The surrounding spaces must be trimmed: every expected object has "Arroz Premium".
        escribir(pantalla, "campoNombre", QStringLiteral("  Arroz Premium "));
        escribir(pantalla, "campoVenta", precio);
        escribir(pantalla, "campoExistencia", existencia);
        QFETCH(bool, quitarCodigo);
        if (quitarCodigo) {
            tocar(pantalla, "quitarCodigo");
            QCOMPARE(hijo<QPushButton>(pantalla, "botonCodigo")->text(),
                     QStringLiteral("Escanear código de barra / QR"));
        }
        QFETCH(bool, sinCategoria);
        if (sinCategoria) {
            auto* cat = hijo<QComboBox>(pantalla, "campoCategoria");
            // setCurrentIndex does not emit activated, and the screen is driven by activated, so
            // the signal is emitted by hand to match a user's choice.
            cat->setCurrentIndex(0);
            Q_EMIT cat->activated(0);
        }
        tocar(pantalla, "botonGuardar");
        QTRY_COMPARE(texto(pantalla, "exitoEditar"), QStringLiteral("Producto actualizado."));
        // After success the save button stays disabled until the screen closes, which blocks a
        // second write.
        QVERIFY(!hijo<QPushButton>(pantalla, "botonGuardar")->isEnabled());
        // The whole values object is compared, so any extra key (image, expiry) that the screen
        // sent without a change would fail this.
        QCOMPARE(escrito(*_falso), esperado.toObject());
        QCOMPARE(_falso->llamadas(kPlantilla, kEscribir).first().args().at(0), QJsonValue(QJsonArray{7}));
        const auto fijas = _falso->llamadas(kPlantilla, kExistencia);
        if (fijada < 0)
            QVERIFY(fijas.isEmpty());
        else
            QCOMPARE(fijas.size() == 1 ? fijas.first().args() : QJsonArray{}, (QJsonArray{7, fijada}));
        QVERIFY(catalogoDirty().valor() > catalogo);
        // Se cierra sola un momento después, con true.
        QTRY_VERIFY(_cierre->listo);
        QCOMPARE(_cierre->valor->toBool(), true);
    }

    void validacionNoManda_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("precio");
        // A name of only spaces, a zero price and a non-numeric price are all refused with the
        // same message.
        QTest::newRow("sin nombre") << "   "
                                    << "50";
        QTest::newRow("precio 0") << "Arroz"
                                  << "0";
        QTest::newRow("precio que no es número") << "Arroz"
                                                 << "cincuenta";
    }
    void validacionNoManda()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, precio);
        auto* pantalla = abrir(arroz());
        escribir(pantalla, "campoNombre", nombre);
        escribir(pantalla, "campoVenta", precio);
        tocar(pantalla, "botonGuardar");
        // Compared without waiting: validation happens before any server call, so the message is
        // already set when the click returns.
        QCOMPARE(hijo<AvisoError>(pantalla, "errorEditar")->texto(),
                 QStringLiteral("Pon al menos el nombre y el precio de venta."));
        // Lets any queued request go out before checking that none was sent.
        QCoreApplication::processEvents();
        QVERIFY(_falso->llamadas(kPlantilla, kEscribir).isEmpty());
        QVERIFY(hijo<QPushButton>(pantalla, "botonGuardar")->isEnabled());
        QCOMPARE(_nav->actual(), pantalla);
    }

    void fallaDelServidorSeQueda()
    {
        auto* pantalla = abrir(arroz());
        // Drops the success reply that abrir programmed for write, so the failure set next is what
        // the save meets.
        _falso->olvidarCola(kPlantilla, kEscribir);
        _falso->fallar(kPlantilla, kEscribir, QStringLiteral("odoo.exceptions.UserError"),
                       QStringLiteral("Código de barras repetido"));
        escribir(pantalla, "campoNombre", QStringLiteral("Arroz nuevo"));
        tocar(pantalla, "botonGuardar");
        // The server's message is shown after the fixed prefix "No se pudo guardar: ".
        QTRY_COMPARE(hijo<AvisoError>(pantalla, "errorEditar")->texto(),
                     QStringLiteral("No se pudo guardar: Código de barras repetido"));
        QVERIFY(hijo<QPushButton>(pantalla, "botonGuardar")->isEnabled());
        // After a failure the typed edits are kept, no stock call follows the failed write, and
        // the screen neither closes nor leaves the navigator.
        QCOMPARE(campo(pantalla, "campoNombre")->text(), QStringLiteral("Arroz nuevo"));
        QVERIFY(_falso->llamadas(kPlantilla, kExistencia).isEmpty());
        QCOMPARE(_nav->actual(), pantalla);
        QVERIFY(!_cierre->listo);
    }

    // El código propio (el servidor no lo cuenta) se toma; el de otro producto se rechaza con su diálogo.
    void codigoEscaneado_data()
    {
        QTest::addColumn<QJsonValue>("enUso");
        QTest::addColumn<QString>("boton");
        QTest::newRow("el propio") << valor(R"({"en_uso": false})") << "Código: 7460001000017";
        QTest::newRow("de otro") << valor(R"({"en_uso": true, "nombre": "Habichuelas rojas"})")
                                 << "Escanear código de barra / QR";
        // An undefined value selects the case where the check itself fails; the scanned code is
        // still taken.
        QTest::newRow("no se pudo mirar") << QJsonValue() << "Código: 7460001000017";
    }
    void codigoEscaneado()
    {
        QFETCH(QJsonValue, enUso);
        auto* pantalla = abrir(arroz());
        ProductoEdit p = arroz();
        // QJsonValue() is undefined, which marks the row where barcode_en_uso must fail instead of
        // answering.
        if (enUso.isUndefined())
            _falso->fallar(kPlantilla, QStringLiteral("barcode_en_uso"), QStringLiteral("x"),
                           QStringLiteral("caído"));
        else
            _falso->responder(kPlantilla, QStringLiteral("barcode_en_uso"), enUso);
        // Sin código: así se ve si el leído se toma.
        tocar(pantalla, "quitarCodigo");
        // The scan button pushes a scanner screen whose title says it is the product's new code.
        tocar(pantalla, "botonCodigo");
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* escaner = qobject_cast<PantallaEscaner*>(_nav->actual());
        QCOMPARE(texto(escaner, "tituloBarra"), QStringLiteral("Nuevo código del producto"));
        // Typing into the scanner's field and pressing Return stands in for a hardware scan.
        QTest::keyClicks(escaner->campo(), p.barcode);
        QTest::keyClick(escaner->campo(), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("barcode_en_uso")).size(), 1);
        // The check receives [code, 7]; the product's own id lets its current code be reported as
        // not in use.
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("barcode_en_uso")).first().args(),
                 (QJsonArray{p.barcode, 7}));
        // For the undefined row, toObject gives an empty object, so en_uso reads false and it
        // follows the accepted branch.
        if (enUso.toObject().value("en_uso").toBool()) {
            QTRY_VERIFY(dialogo(pantalla));
            Dialogo* d = dialogo(pantalla);
            QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Código ya en uso"));
            QCOMPARE(texto(d, "textoDialogo"),
                     QStringLiteral(
                         "El código \"7460001000017\" ya está asignado a:\n\nHabichuelas rojas\n\n"
                         "No se puede repetir en dos productos. Usa otro código o edita ese producto."));
            // After the notice is acknowledged, the rejected code is not kept and the button
            // returns to the scan prompt.
            tocar(d, "botonEntendido");
            QTRY_VERIFY(!dialogo(pantalla));
            QCOMPARE(pantalla->codigo(), QString());
        } else {
            QTRY_COMPARE(pantalla->codigo(), p.barcode);
        }
        QTEST(hijo<QPushButton>(pantalla, "botonCodigo")->text(), "boton");
    }

    void eliminarArchiva()
    {
        ProductoEdit p = arroz();
        // Stock 12.6 is expected to appear rounded as "(13)" in the confirmation text.
        p.existencia = 12.6;
        auto* pantalla = abrir(p);
        tocar(pantalla, "botonEliminar");
        QTRY_VERIFY(dialogo(pantalla));
        Dialogo* d = dialogo(pantalla);
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Eliminar producto"));
        QCOMPARE(
            texto(d, "textoDialogo"),
            QStringLiteral("\"Arroz Selecto 5 lb\" dejará de aparecer en la tienda y no se podrá vender.\n\n"
                           "• NO se borra su historial de ventas (las ventas viejas quedan).\n"
                           "• Si tiene existencia (13), esa cantidad ya no contará.\n"
                           "• Se puede restaurar desde Odoo si te arrepientes.\n\n"
                           "Esto es solo para el administrador. ¿Eliminarlo?"));
        QCOMPARE(hijo<QPushButton>(d, "botonNo")->text(), QStringLiteral("Cancelar"));
        QCOMPARE(hijo<QPushButton>(d, "botonSi")->text(), QStringLiteral("Eliminar"));
        // Confirming archives rather than deletes: a single write of {"active": false} for [7],
        // then the screen closes with true and posts the notice "Producto eliminado." on the
        // navigator.
        tocar(d, "botonSi");
        QTRY_VERIFY(_cierre->listo);
        QCOMPARE(_cierre->valor->toBool(), true);
        QCOMPARE(_falso->llamadas(kPlantilla, kEscribir).first().args(),
                 valor(R"([[7], {"active": false}])").toArray());
        QCOMPARE(avisos(_nav.get()), QStringList{QStringLiteral("Producto eliminado.")});
    }

    // En las cajas de verdad, los tres botones de abajo quedan a la vista aun con el vencimiento, y todo
    // lo que se toca mide al menos 40 px.
    void cabeEnLaCaja_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x728") << QSize(1366, 728);
    }
    void cabeEnLaCaja()
    {
        QFETCH(QSize, tam);
        // The navigator is resized before the screen is pushed, so the screen is laid out at that
        // size from the start.
        _nav->resize(tam);
        // Giro "farmacia" adds the expiry field, the tallest layout, which is the case the three
        // bottom buttons must still fit.
        auto* pantalla = abrir(arroz(), QStringLiteral("farmacia"));
        QTRY_VERIFY(visible<QWidget>(pantalla, "campoVencimiento"));
        // Waits until the layout has reached the navigator's size before measuring.
        QTRY_COMPARE(pantalla->size(), tam);
        for (const char* nombre : {"botonOpciones", "botonGuardar", "botonEliminar"}) {
            auto* b = hijo<QPushButton>(pantalla, QString::fromLatin1(nombre));
            // The button's rectangle is mapped to screen coordinates and has to lie fully inside
            // the screen, not just be visible.
            const QRect donde(b->mapTo(pantalla, QPoint(0, 0)), b->size());
            QVERIFY2(b->isVisible() && pantalla->rect().contains(donde), nombre);
        }
        // botonesBajos must return an empty list for each size.
        QCOMPARE(botonesBajos(pantalla), QStringList());
    }

    // Enter en un campo no abre la pregunta de eliminar, y Tab llega a los tres botones de abajo.
    void tecladoNoElimina()
    {
        auto* pantalla = abrir(arroz());
        QLineEdit* nombre = campo(pantalla, "campoNombre");
        nombre->setFocus();
        // Return in the name field and in the stock field must trigger neither the delete dialog
        // nor a save.
        QTest::keyClick(nombre, Qt::Key_Return);
        QTest::keyClick(campo(pantalla, "campoExistencia"), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!dialogo(pantalla));
        QVERIFY(_falso->llamadas(kPlantilla, kEscribir).isEmpty());
        QStringList alcanzados;
        // Focus starts on the name field. Thirty Tab presses is a bound large enough to cycle past
        // the bottom buttons; each press records the newly focused object's name.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            alcanzados << QApplication::focusWidget()->objectName();
        }
        for (const char* b : {"botonOpciones", "botonGuardar", "botonEliminar"})
            QVERIFY2(alcanzados.contains(QString::fromLatin1(b)), b);
    }

    // "+": el departamento nuevo se crea, la lista se vuelve a leer y queda elegido; la falla se dice.
    void nuevaCategoria_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::newRow("creada") << false;
        QTest::newRow("rechazada") << true;
    }
    void nuevaCategoria()
    {
        QFETCH(bool, falla);
        auto* pantalla = abrir(arroz());
        // Method on product.template that creates a category; its reply carries the new id and
        // name.
        const QString crear = QStringLiteral("crear_departamento_app");
        if (falla)
            _falso->fallar(kPlantilla, crear, QStringLiteral("x"), QStringLiteral("Ya existe"));
        else
            _falso->responder(kPlantilla, crear, valor(R"({"id": 9, "nombre": "Lacteos"})"));
        // The category list that the screen reads again after creating one now includes Lacteos
        // with id 9.
        _falso->fijar(QStringLiteral("pos.category"), QStringLiteral("search_read"),
                      valor(R"([{"id": 3, "name": "Granos", "parent_id": false},
                                {"id": 9, "name": "Lacteos", "parent_id": false}])"));
        auto* boton = hijo<QToolButton>(pantalla, "botonNuevaCategoria");
        QCOMPARE(boton->toolTip(), QStringLiteral("Nueva categoría"));
        tocar(pantalla, "botonNuevaCategoria");
        QTRY_VERIFY(dialogo(pantalla));
        Dialogo* d = dialogo(pantalla);
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Nueva categoría"));
        QCOMPARE(texto(d, "etiquetaTexto"), QStringLiteral("Nombre"));
        // The name dialog must open with keyboard focus already in its text field.
        QCOMPARE(QApplication::focusWidget(), campo(d, "campoTexto"));
        // The surrounding spaces are trimmed before sending: the call arguments are ["Lacteos",
        // null].
        QTest::keyClicks(campo(d, "campoTexto"), QStringLiteral("  Lacteos "));
        QCOMPARE(hijo<QPushButton>(d, "botonAceptar")->text(), QStringLiteral("Crear"));
        // Return in the text field accepts the dialog, the same as pressing "Crear".
        QTest::keyClick(campo(d, "campoTexto"), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, crear).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, crear).first().args(), valor(R"(["Lacteos", null])").toArray());
        if (falla) {
            QTRY_COMPARE(hijo<AvisoError>(pantalla, "errorEditar")->texto(),
                         QStringLiteral("No se pudo crear la categoría: Ya existe"));
            // When creation is rejected, the previous selection Granos stays in place.
            QCOMPARE(hijo<QComboBox>(pantalla, "campoCategoria")->currentText(), QStringLiteral("Granos"));
        } else {
            QTRY_COMPARE(hijo<QComboBox>(pantalla, "campoCategoria")->currentText(),
                         QStringLiteral("Lacteos"));
            tocar(pantalla, "botonGuardar");
            QTRY_COMPARE(_falso->llamadas(kPlantilla, kEscribir).size(), 1);
            // The new id 9 must be what the next save sends, as a replace command [[6, 0, [9]]].
            QCOMPARE(escrito(*_falso).value("pos_categ_ids"), valor("[[6, 0, [9]]]"));
        }
    }

    // La foto elegida pasa por el editor; dejarlo sin cambios usa la elegida, que se manda al guardar.
    void fotoNueva()
    {
        // The installed selector returns a fixed 120×90 image instead of opening a file chooser;
        // cleanup removes it.
        auto selector = std::make_unique<SelectorImagenFijo>();
        selector->archivo = SelectorImagenFijo::imagen({120, 90}, Qt::darkGreen);
        SelectorImagen::instalar(std::move(selector));
        auto* pantalla = abrir(arroz());
        // The conFoto property on the tile reflects whether a photo is set; arroz starts with
        // none.
        QCOMPARE(hijo<QToolButton>(pantalla, "teselaFoto")->property("conFoto"), QVariant(false));
        tocar(pantalla, "teselaFoto");
        QWidget* hoja = nullptr;
        QTRY_VERIFY((hoja = visible<QWidget>(pantalla, "hojaOpciones")));
        // opcion1 is the sheet entry that, with this selector, yields the fixed image and opens
        // the photo editor.
        tocar(hoja, "opcion1");
        QTRY_VERIFY(qobject_cast<EditorFotoTexto*>(_nav->actual()));
        // Pressing "botonListo" with no edits returns to the screen with the chosen image
        // unchanged.
        tocar(_nav->actual(), "botonListo");
        QTRY_COMPARE(_nav->actual(), pantalla);
        QTRY_COMPARE(hijo<QToolButton>(pantalla, "teselaFoto")->property("conFoto"), QVariant(true));
        tocar(pantalla, "botonGuardar");
        QTRY_COMPARE(_falso->llamadas(kPlantilla, kEscribir).size(), 1);
        // image_1920 holds the image as base64. Decoding it back at 120×90 shows it was sent at
        // its chosen size.
        const QImage enviada = QImage::fromData(
            QByteArray::fromBase64(escrito(*_falso).value("image_1920").toString().toLatin1()));
        QCOMPARE(enviada.size(), QSize(120, 90));
    }

    void farmaciaVencimiento()
    {
        ProductoEdit p = arroz();
        p.vencimiento = QStringLiteral("2027-03-15");
        auto* pantalla = abrir(p, QStringLiteral("farmacia"));
        QTRY_VERIFY(visible<QWidget>(pantalla, "campoVencimiento"));
        // A stored expiry date is shown on the button exactly as its ISO text.
        QCOMPARE(hijo<QPushButton>(pantalla, "botonVencimiento")->text(), QStringLiteral("2027-03-15"));
        // Clearing the date puts the button back to its prompt text.
        tocar(pantalla, "quitarVencimiento");
        QCOMPARE(hijo<QPushButton>(pantalla, "botonVencimiento")->text(),
                 QStringLiteral("Tocar para elegir"));
        tocar(pantalla, "botonVencimiento");
        QTRY_VERIFY(dialogo(pantalla));
        auto* cal = hijo<QCalendarWidget>(dialogo(pantalla), "calendarioVencimiento");
        const QDate hoy = Reloj::de().ahora().date();
        // With no date set, the calendar proposes 365 days after the clock's today. Its range runs
        // from January 1 of the previous year to January 1 fifteen years ahead.
        QCOMPARE(cal->selectedDate(), hoy.addDays(365));
        QCOMPARE(cal->minimumDate(), QDate(hoy.year() - 1, 1, 1));
        QCOMPARE(cal->maximumDate(), QDate(hoy.year() + 15, 1, 1));
        cal->setSelectedDate(QDate(2028, 2, 9));
        // botonSi accepts the calendar dialog, and the button then shows the picked day as ISO
        // text.
        tocar(dialogo(pantalla), "botonSi");
        QTRY_COMPARE(hijo<QPushButton>(pantalla, "botonVencimiento")->text(), QStringLiteral("2028-02-09"));
        tocar(pantalla, "botonGuardar");
        QTRY_COMPARE(_falso->llamadas(kPlantilla, kEscribir).size(), 1);
        // The expiry is sent as the tarin_vencimiento field, in the same ISO form shown on the
        // button.
        QCOMPARE(escrito(*_falso).value("tarin_vencimiento"), QJsonValue(QStringLiteral("2028-02-09")));
    }

    // Tras elegir opciones: se guardan en orden, el precio toma la base y el resumen sale bajo el botón.
    void opcionesGuardadas_data()
    {
        QTest::addColumn<QJsonValue>("clasificacion");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("exito");
        // A true reply gives the full success message. An {"error": ...} reply still saves the
        // other three parts and appends the error after "Clasificación: ". The base price then
        // shows as "99.50" and "120", respectively.
        QTest::newRow("todo bien") << valor("true") << 99.5 << "99.50"
                                   << "Opciones guardadas.";
        QTest::newRow("clasificación rechazada")
            << valor(R"({"error": "Tiene movimientos"})") << 120.0 << "120"
            << "Precios y unidad guardados. Clasificación: Tiene movimientos";
    }
    void opcionesGuardadas()
    {
        QFETCH(QJsonValue, clasificacion);
        QFETCH(double, base);
        auto* pantalla = abrir(arroz());
        // The three other option methods answer true, so only the classification reply varies
        // between rows.
        for (const char* m : {"fijar_venta_por_app", "guardar_precios_app", "fijar_itbis_app"})
            _falso->responder(kPlantilla, QString::fromLatin1(m), true);
        _falso->responder(kPlantilla, QStringLiteral("fijar_clasificacion_app"), clasificacion);
        OpcionesProducto o;
        o.clasificacion = QStringLiteral("servicio");
        o.ventaPor = QStringLiteral("libra");
        o.base = base;
        o.gravado = false;
        o.reglas = {{6, 90}};
        // Clears the calls recorded while opening, so the order check sees only the calls made by
        // _guardarOpciones.
        _falso->olvidarLlamadas();
        // The save routine is called directly with these options, skipping the options sheet.
        auto d = arrancar(pantalla->_guardarOpciones(o));
        ESPERAR(d);
        QStringList orden;
        for (const auto& l : _falso->llamadas())
            orden << l.metodo();
        QCOMPARE(orden, (QStringList{"fijar_clasificacion_app", "fijar_venta_por_app", "guardar_precios_app",
                                     "fijar_itbis_app"}));
        // The last call, fijar_itbis_app, gets [7, false] from gravado false.
        QCOMPARE(_falso->llamadas().last().args(), (QJsonArray{7, false}));
        QTEST(campo(pantalla, "campoVenta")->text(), "venta");
        QTEST(texto(pantalla, "exitoEditar"), "exito");
        QCOMPARE(texto(pantalla, "resumenOpciones"), resumenOpcEditar(o));
        // After options are saved the save button stays enabled, and the screen keeps the exact
        // options it saved.
        QVERIFY(hijo<QPushButton>(pantalla, "botonGuardar")->isEnabled());
        QCOMPARE(pantalla->opciones(), std::optional(o));
    }

    void masOpcionesCargaLasGuardadas()
    {
        auto* pantalla = abrir(arroz());
        _falso->responder(kPlantilla, QStringLiteral("precios_producto_app"),
                          valor(R"({"ok": true, "base": 250})"));
        // Opening the options asks precios_producto_app for product 7, so the sheet starts from
        // the saved prices.
        tocar(pantalla, "botonOpciones");
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("precios_producto_app")).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("precios_producto_app")).first().args().at(0),
                 QJsonValue(7));
    }

    // La hoja: con cantidad 0 crea sin existencia; si la existencia falla, avisa en rojo y da lo creado.
    void formularioCrea_data()
    {
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<bool>("sinAlmacen");
        // Quantity 0 must skip the variant lookup entirely. Quantity 5 finds variant 90 but no
        // stock location, so it warns and still returns the product.
        QTest::newRow("cantidad 0") << "0" << false;
        QTest::newRow("sin almacén") << "5" << true;
    }
    void formularioCrea()
    {
        QFETCH(QString, cantidad);
        QFETCH(bool, sinAlmacen);
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), QJsonObject{{"giro", "colmado"}});
        // create answers with the new id 41.
        _falso->responder(kPlantilla, QStringLiteral("create"), 41);
        _falso->responder(QStringLiteral("product.product"), QStringLiteral("search_read"),
                          valor(R"([{"id": 90}])"));
        _falso->responder(QStringLiteral("stock.location"), QStringLiteral("search_read"), valor("[]"));
        auto d = arrancar(abrirFormProducto(_host, _odoo));
        QTRY_VERIFY(visible<QWidget>(_host, "hojaNuevoProducto"));
        auto* hoja = visible<QWidget>(_host, "hojaNuevoProducto");
        // The sheet's photo tile is 64×64, and with giro "colmado" the sheet has no expiry field.
        QCOMPARE(hijo<QToolButton>(hoja, "teselaFoto")->size(), QSize(64, 64));
        QVERIFY(!visible<QWidget>(hoja, "campoVencimiento"));
        QCOMPARE(campo(hoja, "campoCantidad")->placeholderText(), QStringLiteral("0"));
        escribir(hoja, "campoNombre", QStringLiteral("Jugo de chinola"));
        escribir(hoja, "campoCosto", QStringLiteral("35"));
        // "1,050" is read as 1050, the same as the edit screen's thousands handling.
        escribir(hoja, "campoVenta", QStringLiteral("1,050"));
        escribir(hoja, "campoCantidad", cantidad);
        tocar(hoja, "botonGuardar");
        ESPERAR(d);
        // The sheet's result carries the name and the sale price; the third member is empty here.
        QCOMPARE(*d->valor, std::optional(ProdNuevo{QStringLiteral("Jugo de chinola"), 1050, std::nullopt}));
        const QJsonObject creado =
            _falso->llamadas(kPlantilla, QStringLiteral("create")).first().args().at(0).toObject();
        QCOMPARE(creado.value("list_price"), QJsonValue(1050));
        QCOMPARE(creado.value("standard_price"), QJsonValue(35));
        // With giro "colmado", create carries no taxes_id; the "farmacia" sheet in
        // formularioFallaSeQueda sends an empty tax set instead.
        QVERIFY(!creado.contains("taxes_id"));
        // The product.product lookup happens only when there is a quantity to set.
        QCOMPARE(_falso->llamadas(QStringLiteral("product.product"), QStringLiteral("search_read")).size(),
                 sinAlmacen ? 1 : 0);
        if (sinAlmacen)
            QCOMPARE(
                avisos(_nav.get()),
                QStringList{QStringLiteral(
                    "El producto se guardó, pero no se le pudo poner la cantidad. Ajústala desde el "
                    "inventario. (El producto se creó, pero la tienda no tiene almacén para guardarle la "
                    "cantidad.)")});
        else
            QVERIFY(avisos(_nav.get()).isEmpty());
    }

    // En la hoja el código se mira sin producto propio y el rechazo termina distinto.
    void formularioCodigoEnUso()
    {
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), QJsonObject{{"giro", "colmado"}});
        // en_uso true with no nombre makes the dialog fall back to "otro producto".
        _falso->responder(kPlantilla, QStringLiteral("barcode_en_uso"), valor(R"({"en_uso": true})"));
        auto d = arrancar(abrirFormProducto(_host, _odoo));
        QTRY_VERIFY(visible<QWidget>(_host, "hojaNuevoProducto"));
        auto* hoja = visible<QWidget>(_host, "hojaNuevoProducto");
        tocar(hoja, "botonCodigo");
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* escaner = qobject_cast<PantallaEscaner*>(_nav->actual());
        QCOMPARE(texto(escaner, "tituloBarra"), QStringLiteral("Código del producto"));
        QTest::keyClicks(escaner->campo(), QStringLiteral("123"));
        QTest::keyClick(escaner->campo(), Qt::Key_Return);
        QTRY_VERIFY(dialogo(hoja));
        // The sheet has no product of its own yet, so the second argument is null.
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("barcode_en_uso")).first().args(),
                 valor(R"(["123", null])").toArray());
        // The sheet's message omits the "edit that product" advice that the edit screen adds.
        QCOMPARE(texto(dialogo(hoja), "textoDialogo"),
                 QStringLiteral("El código \"123\" ya está asignado a:\n\notro producto\n\n"
                                "No se puede repetir en dos productos."));
        tocar(dialogo(hoja), "botonEntendido");
        QTRY_VERIFY(!dialogo(hoja));
        QCOMPARE(hijo<QPushButton>(hoja, "botonCodigo")->text(),
                 QStringLiteral("Escanear código de barra / QR"));
        // Escape dismisses the sheet, and the task ends with an empty optional.
        QTest::keyClick(hoja, Qt::Key_Escape);
        ESPERAR(d);
        QCOMPARE(*d->valor, std::optional<ProdNuevo>());
    }

    void formularioFallaSeQueda()
    {
        // Giro "farmacia" makes the sheet show the expiry field, and create is set to fail with
        // "Sin permiso".
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), QJsonObject{{"giro", "farmacia"}});
        _falso->fallar(kPlantilla, QStringLiteral("create"), QStringLiteral("x"),
                       QStringLiteral("Sin permiso"));
        auto d = arrancar(abrirFormProducto(_host, _odoo));
        QTRY_VERIFY(visible<QWidget>(_host, "hojaNuevoProducto"));
        auto* hoja = visible<QWidget>(_host, "hojaNuevoProducto");
        QVERIFY(visible<QWidget>(hoja, "campoVencimiento"));
        // The first save with empty fields is stopped by validation before any create call.
        tocar(hoja, "botonGuardar");
        QCOMPARE(hijo<AvisoError>(hoja, "errorNuevo")->texto(),
                 QStringLiteral("Pon al menos el nombre y el precio de venta."));
        escribir(hoja, "campoNombre", QStringLiteral("Acetaminofen 500"));
        escribir(hoja, "campoVenta", QStringLiteral("45"));
        tocar(hoja, "botonGuardar");
        QTRY_COMPARE(hijo<AvisoError>(hoja, "errorNuevo")->texto(),
                     QStringLiteral("No se pudo guardar: Sin permiso"));
        // After the server failure the sheet stays open and the task is not finished.
        QVERIFY(!d->listo);
        // In the "farmacia" sheet, create carries an explicit empty tax set [[6, 0, []]].
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("create"))
                     .first()
                     .args()
                     .at(0)
                     .toObject()
                     .value("taxes_id"),
                 valor("[[6, 0, []]]"));
        // Escape la descarta: la tarea termina sin nada antes de que muera el fixture.
        QTest::keyClick(hoja, Qt::Key_Escape);
        QTRY_VERIFY(d->listo);
        // After Escape the result may be absent or an empty optional; either one means nothing was
        // created.
        QVERIFY(!d->valor || !*d->valor);
    }
};

// Generates main(), which creates the application and runs every private slot of the class as a
// test.
QTEST_MAIN(PruebaEditarProducto)
#include "prueba_editar_producto.moc"
