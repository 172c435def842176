// Hoja de opciones de un producto manejada como un usuario: chips, campos tecleados, reglas que se
// agregan y se quitan, "Guardar opciones", descartar, teclado y tamaño en las pantallas de las cajas.

#include "app/selling/opciones_dialogo.h"
#include "app/shell/tarin_app.h"
#include "app/ui/chips.h"
#include "app/ui/hoja_inferior.h"
#include "tests/support/buscar.h"
#include "tests/support/foco.h"
#include "tests/support/tarea.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

using Salida = std::optional<OpcionesProducto>;

// Anfitrión visible donde sube la hoja.
struct Anfitrion : QWidget
{
    // Defaults to 800×600 and shows itself on construction, so the sheet opens over a visible
    // window.
    explicit Anfitrion(QSize tam = {800, 600})
    {
        resize(tam);
        show();
    }
};

// "5→95, 10→90": las reglas en una forma que se lee cuando la prueba falla.
QString textoReglas(const QList<ReglaPrecio>& reglas)
{
    // Each rule is printed as desde→precio with QString::number, so 1250.5 appears without
    // trailing zeros and an empty list gives "".
    QStringList l;
    for (const ReglaPrecio& r : reglas)
        l << QString::number(r.desde) + u'→' + QString::number(r.precio);
    return l.join(QStringLiteral(", "));
}

// Inverse of textoReglas for the data columns. SkipEmptyParts turns "" into no rules, and every
// piece must contain '→' for p.at(1) to exist.
QList<ReglaPrecio> reglasDe(const QString& texto)
{
    QList<ReglaPrecio> l;
    for (const QString& r : texto.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList p = r.split(u'→');
        l.append({p.at(0).toDouble(), p.at(1).toDouble()});
    }
    return l;
}

} // namespace

class PruebaOpcionesDialogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<Anfitrion> _host;
    // Held in a shared_ptr so cleanup can still wait on the task after the host, and with it the
    // sheet, is gone.
    std::shared_ptr<Desenlace<Salida>> _salida;
    // Non-owning pointer into the host's children, cleared in cleanup before the host is
    // destroyed.
    HojaInferior* _hoja = nullptr;

    // Abre la hoja sobre un anfitrión nuevo y espera a que esté a la vista.
    void abrir(const OpcionesProducto& o, bool editarBase, QSize tam = {800, 600})
    {
        // Each test gets a new host of the requested size, and cleanup releases the one before.
        _host = std::make_unique<Anfitrion>(tam);
        _host->activateWindow();
        // The window must be active before keys and focus checks will reach the sheet's widgets.
        QVERIFY(QTest::qWaitForWindowActive(_host.get()));
        // The task from mostrarOpcionesProducto is started here, and its outcome arrives in
        // _salida.
        _salida = arrancar(
            mostrarOpcionesProducto(_host.get(), o, QStringLiteral("Arroz selecto 5 lb"), editarBase));
        _hoja = hijo<HojaInferior>(_host.get(), QStringLiteral("hojaOpcionesProducto"));
        // A failed QVERIFY only returns from abrir, so every caller checks
        // QTest::currentTestFailed() afterwards.
        QVERIFY(_hoja && _hoja->isVisible());
        QCOMPARE(hijo<QLabel>(_hoja, QStringLiteral("tituloHoja"))->text(),
                 QStringLiteral("Arroz selecto 5 lb"));
    }

    // Looks up a named widget inside the sheet through visible. Tests compare the result with null
    // to check that a widget is not shown.
    template <typename T> T* en(const QString& nombre) { return visible<T>(_hoja, nombre); }

    void tocar(const QString& nombre)
    {
        auto* b = en<QAbstractButton>(nombre);
        // The widget name goes into the failure message, so a missing button is named in the
        // output.
        QVERIFY2(b, qPrintable(nombre));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void tocarChip(const QString& chips, int i)
    {
        auto* c = en<Chips>(chips);
        QVERIFY2(c, qPrintable(chips));
        // Clicks chip i of the named group. The index is its position in the group, as used by the
        // chips data rows.
        QTest::mouseClick(c->chip(i), Qt::LeftButton);
    }

    // "Guardar opciones" y lo que dio.
    void guardar(OpcionesProducto& s)
    {
        tocar(QStringLiteral("botonGuardarOpciones"));
        // valor has two layers: the outer one means the task produced a result, and the inner one
        // means options were saved rather than discarded.
        ESPERAR(_salida);
        QVERIFY(!_salida->error);
        QVERIFY(_salida->valor && *_salida->valor);
        s = **_salida->valor;
        // After saving, the sheet must be removed from the host, so QTRY waits until no
        // HojaInferior is left.
        QTRY_VERIFY(!_host->findChild<HojaInferior*>());
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void cleanup()
    {
        _hoja = nullptr;
        // Resetting the host destroys the sheet, and the loop waits until the task reports listo.
        _host.reset();
        // Con el anfitrión muere la hoja: la tarea termina sin opciones y no queda nada vivo.
        if (_salida) QTRY_VERIFY(_salida->listo);
        _salida.reset();
    }

    void reglas_data()
    {
        QTest::addColumn<QString>("iniciales");
        // Each entry is one press of "Agregar". The part before '|' goes into the threshold and
        // the part after into the price, and an empty part is not typed.
        QTest::addColumn<QStringList>("tecleadas"); // "N|c/u" por cada "Agregar"
        QTest::addColumn<int>("quitar");            // índice de la regla que se quita; -1 ninguna
        QTest::addColumn<QString>("esperadas");
        // Saved rules come out sorted by threshold, and a rule with threshold 0 is dropped.
        QTest::newRow("de menor a mayor, sin las de umbral 0")
            << "" << QStringList{"10|90", "0|50", "5|95"} << -1 << "5→95, 10→90";
        QTest::newRow("precio vacío queda en 0") << "" << QStringList{"3|"} << -1 << "3→0";
        QTest::newRow("comas de miles") << "" << QStringList{"1,000|1,250.50"} << -1 << "1000→1250.5";
        // "." reads as 0, so ".|40" has threshold 0 and is dropped, while "4|." keeps threshold 4
        // with price 0.
        QTest::newRow("lo que no se lee guarda 0") << "" << QStringList{".|40", "4|."} << -1 << "4→0";
        // A row added and left with both fields empty is not saved.
        QTest::newRow("agregada sin llenar se suelta") << "2→80" << QStringList{"|"} << -1 << "2→80";
        QTest::newRow("quitar una de las que traía") << "2→80, 6→70" << QStringList{} << 0 << "6→70";
        // Index 1 is the row just added after the one existing rule, so only 2→80 remains.
        QTest::newRow("quitar la recién agregada") << "2→80" << QStringList{"12|60"} << 1 << "2→80";
        QTest::newRow("quitarlas todas") << "2→80" << QStringList{} << 0 << "";
    }
    void reglas()
    {
        QFETCH(QString, iniciales);
        QFETCH(QStringList, tecleadas);
        QFETCH(int, quitar);
        QFETCH(QString, esperadas);
        OpcionesProducto o;
        o.base = 200;
        o.reglas = reglasDe(iniciales);
        abrir(o, false);
        if (QTest::currentTestFailed()) return;
        // The "sinReglas" label is present exactly when the sheet opens with no rules.
        QCOMPARE(bool(en<QLabel>(QStringLiteral("sinReglas"))), o.reglas.isEmpty());

        // New rows are numbered after the existing ones, so n is the index the next "Agregar"
        // creates.
        int n = int(o.reglas.size());
        for (const QString& t : tecleadas) {
            tocar(QStringLiteral("botonAgregarRegla"));
            auto* desde = en<QLineEdit>(QStringLiteral("campoDesde%1").arg(n));
            auto* precio = en<QLineEdit>(QStringLiteral("campoPrecio%1").arg(n));
            QVERIFY(desde && precio);
            // La fila nueva llega vacía y con el foco en su umbral.
            QCOMPARE(desde->text(), QString());
            QCOMPARE(desde->placeholderText(), QStringLiteral("N"));
            QCOMPARE(precio->placeholderText(), QStringLiteral("c/u"));
            QCOMPARE(enfocado(), desde->objectName());
            QVERIFY(!en<QLabel>(QStringLiteral("sinReglas")));
            const QStringList p = t.split(u'|');
            if (!p.at(0).isEmpty()) teclear(desde, p.at(0));
            if (!p.at(1).isEmpty()) teclear(precio, p.at(1));
            // Enter en un campo no guarda ni cierra.
            QTest::keyClick(precio, Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY(_hoja->isVisible());
            QVERIFY(!_salida->listo);
            ++n;
        }
        if (quitar >= 0) {
            tocar(QStringLiteral("quitarRegla%1").arg(quitar));
            // After a removal the rows are numbered without gaps, so the old last index no longer
            // exists.
            --n;
            QVERIFY(!en<QWidget>(QStringLiteral("filaRegla%1").arg(n)));
            // The empty-list label comes back only once every rule has been removed.
            QCOMPARE(bool(en<QLabel>(QStringLiteral("sinReglas"))), n == 0);
        }
        OpcionesProducto s;
        guardar(s);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(textoReglas(s.reglas), esperadas);
    }

    void reglasQueTraeSeMuestran()
    {
        OpcionesProducto o;
        // The {0, 0} rule checks that zeros are shown as empty fields rather than "0".
        o.reglas = {{6, 1200}, {12.5, 1150.25}, {0, 0}};
        abrir(o, false);
        if (QTest::currentTestFailed()) return;
        // Values are shown in their shortest form: 1200 and not 1200.00, 12.5 and not 12.50.
        const QStringList esperado = {"6", "1200", "12.5", "1150.25", "", ""};
        QStringList visto;
        for (int i = 0; i < 3; ++i)
            visto << en<QLineEdit>(QStringLiteral("campoDesde%1").arg(i))->text()
                  << en<QLineEdit>(QStringLiteral("campoPrecio%1").arg(i))->text();
        QCOMPARE(visto, esperado);
        QVERIFY(!en<QLabel>(QStringLiteral("sinReglas")));
        QVERIFY(
            etiquetasDe(_hoja).contains(QStringLiteral("Rebaja por volumen o precio por paquete: \"a partir "
                                                       "de N, RD$ P c/u\". Se aplica solo al vender.")));
    }

    void base_data()
    {
        QTest::addColumn<bool>("editarBase");
        QTest::addColumn<double>("entrada");
        QTest::addColumn<QString>("mostrado");
        // A null QString means the field is not touched, while a non-null empty string still goes
        // through teclear, as in the "vaciado" row.
        QTest::addColumn<QString>("tecleado"); // nulo: no se toca
        QTest::addColumn<double>("esperada");
        // Without editarBase there is no base field or price labels, and the base comes back
        // unchanged.
        QTest::newRow("sin editarla vuelve igual") << false << 1250.5 << QString() << QString() << 1250.5;
        QTest::newRow("entero sin decimales") << true << 150.0 << "150" << QString() << 150.0;
        QTest::newRow("decimal corto") << true << 99.95 << "99.95" << QString() << 99.95;
        QTest::newRow("cero: vacío") << true << 0.0 << "" << QString() << 0.0;
        QTest::newRow("con comas de miles") << true << 150.0 << "150"
                                            << "1,250.50" << 1250.5;
        // An unreadable entry keeps the incoming base of 150 instead of saving 0, unlike the rule
        // fields.
        QTest::newRow("lo que no se lee deja la de entrada") << true << 150.0 << "150"
                                                             << "." << 150.0;
        QTest::newRow("vaciado deja la de entrada") << true << 150.0 << "150"
                                                    << "" << 150.0;
    }
    void base()
    {
        QFETCH(bool, editarBase);
        QFETCH(double, entrada);
        QFETCH(QString, mostrado);
        QFETCH(QString, tecleado);
        QFETCH(double, esperada);
        OpcionesProducto o;
        o.base = entrada;
        // The cost is set only to check that saving carries it through untouched.
        o.costo = 77;
        abrir(o, editarBase);
        if (QTest::currentTestFailed()) return;
        auto* campo = en<QLineEdit>(QStringLiteral("campoBase"));
        QCOMPARE(bool(campo), editarBase);
        QCOMPARE(etiquetasDe(_hoja).contains(QStringLiteral("Precio por unidad")), editarBase);
        QCOMPARE(etiquetasDe(_hoja).contains(QStringLiteral("RD$ ")), editarBase);
        if (campo) {
            QCOMPARE(campo->text(), mostrado);
            if (!tecleado.isNull()) teclear(campo, tecleado);
            // Enter in the base field does not finish the task.
            QTest::keyClick(campo, Qt::Key_Enter);
            QCoreApplication::processEvents();
            QVERIFY(!_salida->listo);
        }
        OpcionesProducto s;
        guardar(s);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(s.base, esperada);
        QCOMPARE(s.costo, 77.0);
    }

    void chips_data()
    {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("ventaPor");
        QTest::addColumn<bool>("gravado");
        // toques holds, per group in the order clase, ITBIS, unidad, the chip index to click, with
        // -1 for none. elegidos holds the expected selected index, where -1 means no chip is
        // selected.
        QTest::addColumn<QList<int>>("toques"); // clase, ITBIS, unidad; -1 sin tocar
        QTest::addColumn<QList<int>>("elegidos");
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<bool>("lineaLibra");
        QTest::addColumn<QString>("resultado");
        const QString almacenable = QStringLiteral("Lleva inventario (se cuenta la existencia).");
        const QString servicio = QStringLiteral("No lleva inventario (mano de obra, servicio).");
        const QString consumible = QStringLiteral("No lleva inventario (no se cuenta existencia).");
        const QString gravado = QStringLiteral("Cobra 18% de ITBIS; en la factura sale gravado.");
        const QString exento = QStringLiteral(
            "Exento (ej.: medicamentos): en la factura sale sin ITBIS. El precio al cliente no cambia.");
        QTest::newRow("por defecto, sin tocar")
            << "almacenable"
            << "unidad" << true << QList<int>{-1, -1, -1} << QList<int>{0, 0, 0}
            << QStringList{almacenable, gravado} << false << "almacenable unidad gravado";
        QTest::newRow("servicio exento por libra")
            << "almacenable"
            << "unidad" << true << QList<int>{2, 1, 1} << QList<int>{2, 1, 1} << QStringList{servicio, exento}
            << true << "servicio libra exento";
        QTest::newRow("lo que trae, sin tocar")
            << "consumible"
            << "libra" << false << QList<int>{-1, -1, -1} << QList<int>{1, 1, 1}
            << QStringList{consumible, exento} << true << "consumible libra exento";
        QTest::newRow("de libra a paquete, gravado")
            << "consumible"
            << "libra" << false << QList<int>{0, 0, 2} << QList<int>{0, 0, 2}
            << QStringList{almacenable, gravado} << false << "almacenable paquete gravado";
        // An unknown class selects no class chip and shows the "consumible" line, yet is saved
        // back unchanged as "kit".
        QTest::newRow("clase desconocida sin tocar sigue igual")
            << "kit"
            << "caja" << true << QList<int>{-1, -1, -1} << QList<int>{-1, 0, -1}
            << QStringList{consumible, gravado} << false << "kit caja gravado";
    }
    void chips()
    {
        QFETCH(QString, clase);
        QFETCH(QString, ventaPor);
        QFETCH(bool, gravado);
        QFETCH(QList<int>, toques);
        QFETCH(QList<int>, elegidos);
        QFETCH(QStringList, lineas);
        QFETCH(bool, lineaLibra);
        QFETCH(QString, resultado);
        OpcionesProducto o;
        o.clasificacion = clase;
        o.ventaPor = ventaPor;
        o.gravado = gravado;
        o.base = 45;
        abrir(o, false);
        if (QTest::currentTestFailed()) return;
        const QStringList grupos = {"chipsClasificacion", "chipsItbis", "chipsVentaPor"};
        // These checks pin the indexes the rows rely on: class chip 2 is Servicio, ITBIS chip 0 is
        // the 18% one, and sale-unit chip 1 is Libra.
        QCOMPARE(en<Chips>(grupos.at(0))->chip(2)->text(), QStringLiteral("Servicio"));
        QCOMPARE(en<Chips>(grupos.at(1))->chip(0)->text(), QStringLiteral("18% ITBIS"));
        QCOMPARE(en<Chips>(grupos.at(2))->chip(1)->text(), QStringLiteral("Libra (peso)"));
        for (int g = 0; g < 3; ++g)
            if (toques.at(g) >= 0) tocarChip(grupos.at(g), toques.at(g));
        QList<int> vistos;
        for (const QString& g : grupos)
            vistos << en<Chips>(g)->elegido();
        QCOMPARE(vistos, elegidos);
        QCOMPARE(en<QLabel>(QStringLiteral("textoClasificacion"))->text(), lineas.at(0));
        QCOMPARE(en<QLabel>(QStringLiteral("textoItbis"))->text(), lineas.at(1));
        auto* libra = en<QLabel>(QStringLiteral("textoLibra"));
        // The line about selling by the pound appears only when the pound unit is selected.
        QCOMPARE(bool(libra), lineaLibra);
        if (libra)
            QCOMPARE(libra->text(),
                     QStringLiteral("Permite vender media libra, cuarto, etc. (cantidad con decimales)."));
        OpcionesProducto s;
        guardar(s);
        if (QTest::currentTestFailed()) return;
        // The result joins class, sale unit and "gravado" or "exento" with spaces, for a readable
        // comparison with the row.
        QCOMPARE(s.clasificacion + u' ' + s.ventaPor + u' ' + (s.gravado ? "gravado" : "exento"), resultado);
        // Changing chips must not touch the base price of 45.
        QCOMPARE(s.base, 45.0);
    }

    void descartar_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Escape desde un campo") << "escape";
        QTest::newRow("tocar el velo") << "velo";
    }
    void descartar()
    {
        QFETCH(QString, como);
        OpcionesProducto o;
        o.base = 10;
        abrir(o, true);
        if (QTest::currentTestFailed()) return;
        // An unsaved rule and a class change are made first, so discarding has edits to throw
        // away.
        tocar(QStringLiteral("botonAgregarRegla"));
        teclear(en<QLineEdit>(QStringLiteral("campoDesde0")), QStringLiteral("3"));
        tocarChip(QStringLiteral("chipsClasificacion"), 2);
        // Escape goes to the rule field. Otherwise the click lands at point (10, 10) of the sheet,
        // outside its panel, as the "velo" row.
        if (como == QLatin1String("escape"))
            QTest::keyClick(en<QLineEdit>(QStringLiteral("campoDesde0")), Qt::Key_Escape);
        else
            QTest::mouseClick(_hoja, Qt::LeftButton, {}, QPoint(10, 10));
        ESPERAR(_salida);
        QVERIFY(!_salida->error);
        // Discarding finishes the task without error and with an empty inner value, so none of the
        // edits come back.
        QVERIFY(_salida->valor && !*_salida->valor);
        QTRY_VERIFY(!_host->findChild<HojaInferior*>());
    }

    // A los tamaños de las cajas, con el teclado solo y tocando: todo se alcanza con Tab, se ve al
    // enfocarse, se toca con el dedo, y "Guardar opciones" nunca queda fuera.
    void tecladoYTamano_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<int>("reglas");
        QTest::addColumn<bool>("desplaza");
        // desplaza says whether the options area must show its vertical scrollbar. Twelve rules
        // need it at these heights, and two do not.
        QTest::newRow("1024×768, dos reglas") << QSize(1024, 768) << 2 << false;
        QTest::newRow("1366×728, dos reglas") << QSize(1366, 728) << 2 << false;
        QTest::newRow("1366×728, doce reglas") << QSize(1366, 728) << 12 << true;
        QTest::newRow("estrecha, doce reglas") << QSize(600, 900) << 12 << true;
    }
    void tecladoYTamano()
    {
        QFETCH(QSize, tam);
        QFETCH(int, reglas);
        QFETCH(bool, desplaza);
        OpcionesProducto o;
        o.base = 100;
        for (int i = 1; i <= reglas; ++i)
            o.reglas.append({double(i * 5), double(100 - i)});
        abrir(o, true, tam);
        if (QTest::currentTestFailed()) return;
        auto* panel = _hoja->panel();
        auto* guardar = en<QPushButton>(QStringLiteral("botonGuardarOpciones"));
        auto* area = en<QScrollArea>(QStringLiteral("areaOpciones"));
        // The panel's bottom edge sits on the host's last pixel row. QTRY waits for the layout to
        // settle.
        QTRY_COMPARE(panel->geometry().bottom(), tam.height() - 1);
        // Integer cap at 90 % of the height: 768 × 9 / 10 = 691 pixels.
        QVERIFY(panel->height() <= tam.height() * 9 / 10);
        // The save button lies within the panel's rectangle at every tested size.
        QVERIFY(panel->rect().contains(guardar->geometry()));
        QTRY_COMPARE(area->verticalScrollBar()->isVisible(), desplaza);
        // The helper's list must be empty, and on failure the offending button names are printed.
        QVERIFY2(botonesBajos(_hoja).isEmpty(), qPrintable(botonesBajos(_hoja).join(u", ")));

        // Tab da la vuelta entera: cada grupo de chips (su elegido; las flechas pasan entre ellos), el
        // precio, "Agregar", cada regla con su quitar, y "Guardar opciones".
        QStringList esperado = {"chipsClasificacion", "chipsItbis", "chipsVentaPor", "campoBase",
                                "botonAgregarRegla"};
        for (int i = 0; i < reglas; ++i)
            esperado << QStringLiteral("campoDesde%1").arg(i) << QStringLiteral("campoPrecio%1").arg(i)
                     << QStringLiteral("quitarRegla%1").arg(i);
        esperado << "botonGuardarOpciones";
        // Starting from the save button, the first Tab must wrap around to the class chips.
        guardar->setFocus(Qt::TabFocusReason);
        QStringList recorrido;
        for (qsizetype i = 0; i < esperado.size(); ++i) {
            teclaAlFoco(Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            // When focus is on a chip, the Chips parent's name is recorded, so each group counts
            // as a single stop.
            recorrido << (qobject_cast<Chips*>(w->parentWidget()) ? w->parentWidget() : w)->objectName();
            // Lo enfocado dentro del área queda entero a la vista, no cortado bajo el borde.
            if (area->widget()->isAncestorOf(w)) {
                // The widget's top-left corner is mapped into viewport coordinates and paired with
                // its size, so containment is checked in the viewport's own frame.
                const QRect enArea(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
                QVERIFY2(area->viewport()->rect().contains(enArea), qPrintable(w->objectName()));
            }
        }
        QCOMPARE(recorrido, esperado);
        QStringList sinMarca;
        // The helper walks the sheet by Tab and fills sinMarca with what it flags. The list must
        // come back empty and is printed on failure.
        recorrerConTab(_hoja, &sinMarca, 100);
        QVERIFY2(sinMarca.isEmpty(), qPrintable(sinMarca.join(u", ")));

        // Una regla más agranda la hoja o se desplaza, sin pasar del 90 % ni tapar el botón.
        tocar(QStringLiteral("botonAgregarRegla"));
        QTRY_COMPARE(panel->geometry().bottom(), tam.height() - 1);
        QVERIFY(panel->height() <= tam.height() * 9 / 10);
        QVERIFY(panel->rect().contains(guardar->geometry()));
        // La fila nueva sigue en el orden de Tab antes de "Guardar opciones", y su campo se ve.
        auto* nuevo = en<QLineEdit>(QStringLiteral("campoDesde%1").arg(reglas));
        // "Agregar" moves focus to the new row's threshold field, which the following QTRY then
        // requires to be fully inside the viewport.
        QCOMPARE(enfocado(), nuevo->objectName());
        QTRY_VERIFY(area->viewport()->rect().contains(
            QRect(nuevo->mapTo(area->viewport(), QPoint(0, 0)), nuevo->size())));
        QStringList siguientes;
        // Three Tabs from the new threshold must go to its price, its remove button and then save,
        // so the row is placed before "Guardar opciones".
        for (int i = 0; i < 3; ++i) {
            teclaAlFoco(Qt::Key_Tab);
            siguientes << enfocado();
        }
        QCOMPARE(siguientes, (QStringList{QStringLiteral("campoPrecio%1").arg(reglas),
                                          QStringLiteral("quitarRegla%1").arg(reglas),
                                          QStringLiteral("botonGuardarOpciones")}));
    }
};

QTEST_MAIN(PruebaOpcionesDialogo)
#include "prueba_opciones_dialogo.moc"
