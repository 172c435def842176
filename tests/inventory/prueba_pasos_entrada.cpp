// Los pasos "propuesta" y "hecho" de la entrada de mercancía manejados como un usuario contra el servidor
// falso: lo que cada toque cambia en la decisión de una línea, lo que se manda al aplicar, la factura
// repetida, y la categoría, el código y el vencimiento de cada producto después.

#include "app/inventory/elegir_con_busqueda.h"
#include "app/inventory/paso_hecho.h"
#include "app/inventory/paso_propuesta.h"
#include "app/inventory/tarjeta_propuesta.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/aviso_error.h"
#include "app/ui/dialogo.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/tarjeta.h"
#include "core/platform/reloj.h"
#include "core/selling/contador_catalogo.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/productos_prueba.h"
#include "tests/support/tarea.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using ProductosPrueba::kBuscar;
using ProductosPrueba::kProducto;
using ProductosPrueba::producto;

namespace {

const QString kPlantilla = QStringLiteral("product.template");
const QString kAplicar = QStringLiteral("aplicar_entrada_mercancia");
const QString kYaEntrada = QStringLiteral("factura_ya_entrada_app");

// Gets the text of the visible QLabel with that object name under raiz, or the marker "(no está)"
// when none is visible. Tests can then compare absence and content in one QTEST column instead of
// checking for null first.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

// Same as texto but for any visible button, QPushButton or QToolButton, returning "(no está)" when
// it is hidden or absent.
QString textoBoton(const QWidget* raiz, const char* nombre)
{
    auto* b = visible<QAbstractButton>(raiz, QString::fromLatin1(nombre));
    return b ? b->text() : QStringLiteral("(no está)");
}

// Clicks the visible button with that name, but only if it exists and is enabled. QVERIFY2 only
// returns from this helper, so a failure marks the test failed while the caller keeps running; the
// object name is the failure message.
void tocar(const QWidget* raiz, const QString& nombre)
{
    auto* b = visible<QAbstractButton>(raiz, nombre);
    QVERIFY2(b && b->isEnabled(), qPrintable(nombre));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the whole text of a visible line edit by selecting all and then typing key by key. Each
// keystroke goes through the widget's edit signals, so the card's decision is updated as a user
// would update it, not by a single setText.
void escribir(const QWidget* raiz, const QString& nombre, const QString& t)
{
    auto* c = visible<QLineEdit>(raiz, nombre);
    QVERIFY2(c, qPrintable(nombre));
    c->selectAll();
    QTest::keyClicks(c, t);
}

// Lo que está a la vista de una lista de nombres.
QStringList aLaVista(const QWidget* raiz, const QStringList& nombres)
{
    // Keeps the caller's order and drops names with no visible widget. The result can be compared
    // directly with a row's expected list.
    QStringList r;
    for (const QString& n : nombres)
        if (visible<QWidget>(raiz, n)) r << n;
    return r;
}

// Returns the first visible Dialogo among raiz's descendants, or nullptr. Tests poll this with
// QTRY_VERIFY because the dialog opens asynchronously after a touch.
Dialogo* dialogo(const QWidget* raiz)
{
    for (Dialogo* d : raiz->findChildren<Dialogo*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// The picker sheet opened by elegirConBusqueda, which is used for departments and for categories;
// null while it is not shown.
HojaInferior* hojaElegir(const QWidget* raiz)
{
    return visible<HojaInferior>(raiz, QStringLiteral("hojaElegir"));
}

// Los títulos de las entradas a la vista de la hoja, en su orden.
QStringList entradasVisibles(HojaInferior* hoja)
{
    // Uses isHidden rather than isVisible, so a row that the search hid is left out even when the
    // sheet itself is not yet painted. findChildren returns rows in creation order, which is the
    // order shown.
    QStringList r;
    for (FilaLista* f : hoja->findChildren<FilaLista*>())
        if (!f->isHidden()) r << f->titulo();
    return r;
}

// Builds a proposal from the given lines and departments with a fixed summary of 1, 2 and 3. The
// "conteos" label therefore reads "1 para sumar · 2 por confirmar · 3 nuevos" whatever lines are
// passed.
PropuestaEntrada propuesta(const QJsonArray& lineas, const QJsonArray& departamentos = {})
{
    return PropuestaEntrada::desde(
        QJsonObject{{"lineas", lineas},
                    {"departamentos", departamentos},
                    {"resumen", QJsonObject{{"sumar", 1}, {"confirmar", 2}, {"crear", 3}}}});
}

// A line matched to product 7 that adds stock. With the defaults the local total is 10 × 118 =
// 1180; sumar(10, 100) gives 1000, the figure most payment tests compare against.
QJsonObject sumar(double cantidad = 10, double costo = 118)
{
    return QJsonObject{{"linea", "ARROZ 5LB"}, {"cantidad", cantidad}, {"costo_factura", costo},
                       {"accion", "SUMAR"},    {"producto_id", 7},     {"producto", "Arroz 5 lb"},
                       {"venta_actual", 150}};
}

// A line with no product_id that would create a product: 24 units at 40. The tests show it starts
// unapproved, so it only counts once its checkbox is touched.
QJsonObject crear()
{
    return QJsonObject{
        {"linea", "GALLETAS 6PQ"}, {"cantidad", 24}, {"costo_factura", 40}, {"accion", "CREAR"}};
}

} // namespace

// Each test builds a step widget inside a fresh Pantalla on the navigator set up by montar(),
// answers the fake server's calls by model and method, and then checks both the widgets and the
// calls the step sent.
class PruebaPasosEntrada : public MesaPrueba
{
    Q_OBJECT

    // La pantalla de la entrada con el paso dentro, a la vista.
    Pantalla* pantallaCon(QWidget* paso)
    {
        // Zero margins make the step fill the screen exactly, which cabe relies on when it
        // compares paso->size() with _pantalla->size().
        auto* p = new Pantalla;
        auto* caja = new QVBoxLayout(p);
        caja->setContentsMargins(0, 0, 0, 0);
        caja->addWidget(paso);
        _nav->mostrar(p);
        return p;
    }

    PasoPropuesta* abrirPropuesta(const PropuestaEntrada& p, const FacturaEnCurso& f = {})
    {
        // The step gets the fake server connection, the invoice header and the proposal; every
        // card and decision is built from the proposal's lines in order.
        auto* paso = new PasoPropuesta(_odoo, f, p);
        _pantalla = pantallaCon(paso);
        return paso;
    }

    PasoHecho* abrirHecho(const QString& giro = QStringLiteral("colmado"),
                          const QString& modo = QStringLiteral("credito"), double total = 1180)
    {
        // Fixed result with one created product (id 21, category "Otros") and one added product
        // (id 7, "Granos"). Tests index the rows as 0 for the created product and 1 for the added
        // one.
        const ResultadoEntrada r = ResultadoEntrada::desde(valor(R"({
            "aplicadas": 2,
            "creados": [{"id": 21, "nombre": "Galletas Club 6 pq", "categoria": "Otros"}],
            "sumados": [{"id": 7, "nombre": "Arroz 5 lb", "categoria": "Granos"}]})"));
        // Two options share the name "Galletas" under different parents. This lets categoria check
        // which option is sent when two have the same name.
        const QList<CategoriaOpcion> categorias{{QStringLiteral("Galletas"), QStringLiteral("Dulces")},
                                                {QStringLiteral("Granos"), std::nullopt},
                                                {QStringLiteral("Galletas"), QStringLiteral("Otra madre")}};
        // giro decides which extra controls the rows show; "farmacia" adds the expiry button. modo
        // and total drive the money summary.
        auto* paso = new PasoHecho(_odoo, r, categorias, total, modo, giro);
        _pantalla = pantallaCon(paso);
        return paso;
    }

    // Aplica desde el botón de abajo.
    void aplicar(PasoPropuesta* paso) { tocar(paso, QStringLiteral("botonAplicar")); }

    // QPointer, so it becomes null if the screen is destroyed; it always points at the last screen
    // opened by abrirPropuesta or abrirHecho.
    QPointer<Pantalla> _pantalla;

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init()
    {
        // montar() rebuilds the navigator and the fake server for each test. The 1024 × 768 size
        // is the default window, and only cabe changes it.
        montar();
        _nav->resize(1024, 768);
    }
    // desmontar() tears everything down so that no fake responses or calls carry over into the
    // next test.
    void cleanup() { desmontar(); }

    // ---- La tarjeta de una línea ----

    void tarjeta_data()
    {
        // The line as the server sends it, built into a one-line proposal.
        QTest::addColumn<QJsonValue>("linea");
        QTest::addColumn<QString>("toque"); // botón que se toca; vacío: ninguno
        QTest::addColumn<QString>("campo"); // campo donde se escribe; vacío: ninguno
        QTest::addColumn<QString>("escrito");
        // The columns from insignia to vistas are what the card shows after the touch; "decision"
        // is what the step stores for the line.
        QTest::addColumn<QString>("insignia");
        QTest::addColumn<QString>("emparejado");
        QTest::addColumn<QString>("enlace");
        QTest::addColumn<QStringList>("vistas");
        QTest::addColumn<QJsonValue>("decision"); // aprobada, esNuevo, cambiarPrecio, venta, crea

        // A learned match with a "subir" recommendation. Tapping "Ajustar" takes the suggested 165
        // as the new price and sets cambiarPrecio, and the learned badge and the note become
        // visible.
        QTest::newRow("sumar aprendido, ajustar al sugerido")
            << valor(R"({"linea": "ARROZ 5LB", "accion": "SUMAR", "producto_id": 7, "producto": "Arroz 5 lb",
                         "aprendido": true, "venta_actual": 150, "venta_sugerida": 165, "recomendacion": "subir",
                         "precio_referido": 170, "nota": "Subió el costo"})")
            << "chipAjustar"
            << ""
            << ""
            << "SUMAR"
            << "Arroz 5 lb"
            << "No es este · buscar otro" << QStringList{"insigniaAprendido", "precios",   "eleccionPrecio",
                                                         "campoNuevoPrecio",  "textoFoto", "nota"}
            << valor(
                   R"({"aprobada": true, "esNuevo": false, "cambiarPrecio": true, "venta": 165, "crea": false})");
        // Because campo is campoNuevoPrecio, tarjeta() first taps "Ajustar", types 999 and then
        // taps "Mantener". The final decision goes back to venta_actual 150 with no price change,
        // so the typed value is discarded.
        QTest::newRow("sumar: mantener después de ajustar vuelve al precio actual")
            << valor(R"({"linea": "ARROZ 5LB", "accion": "SUMAR", "producto_id": 7, "producto": "Arroz 5 lb",
                         "confianza": 0.874, "venta_actual": 150, "venta_sugerida": 165, "recomendacion": "revisar"})")
            << "chipMantener"
            << "campoNuevoPrecio"
            << "999"
            << "SUMAR"
            << "Arroz 5 lb"
            << "No es este · buscar otro"
            << QStringList{"confianza", "precios", "eleccionPrecio", "textoFoto"}
            << valor(
                   R"({"aprobada": true, "esNuevo": false, "cambiarPrecio": false, "venta": 150, "crea": false})");
        // With an "ok" recommendation, typing the sale price directly marks a price change.
        // "1,300.5" is read with its comma dropped, giving 1300.5.
        QTest::newRow("sumar sin recomendación: teclear la venta la cambia")
            << valor(R"({"linea": "ARROZ 5LB", "accion": "SUMAR", "producto_id": 7, "producto": "Arroz 5 lb",
                         "confianza": 0.5, "venta_actual": 150, "venta_sugerida": 165, "recomendacion": "ok"})")
            << ""
            << "campoVenta"
            << "1,300.5"
            << "SUMAR"
            << "Arroz 5 lb"
            << "No es este · buscar otro"
            << QStringList{"confianza", "precios", "puedesMantener", "textoFoto"}
            << valor(
                   R"({"aprobada": true, "esNuevo": false, "cambiarPrecio": true, "venta": 1300.5, "crea": false})");
        // A CONFIRMAR line that the user says is new: esNuevo and crea become true, the product
        // line switches to the new-product text, and the name and department fields appear.
        QTest::newRow("confirmar: es nuevo")
            << valor(
                   R"({"linea": "ACEITE 1/2", "accion": "CONFIRMAR", "producto_id": 9, "producto": "Aceite 1 gal",
                         "confianza": 0.6, "venta_actual": 400})")
            << "chipEsNuevo"
            << ""
            << ""
            << "CONFIRMAR"
            << "Producto nuevo en tu tienda"
            << "Ya existe" << QStringList{"eleccionConfirmar", "campoNombre", "botonDepartamento"}
            << valor(
                   R"({"aprobada": true, "esNuevo": true, "cambiarPrecio": false, "venta": 400, "crea": true})");
        // Confirming the match keeps it as an existing product at its current price 400, with no
        // creation.
        QTest::newRow("confirmar: es este")
            << valor(
                   R"({"linea": "ACEITE 1/2", "accion": "CONFIRMAR", "producto_id": 9, "producto": "Aceite 1 gal",
                         "confianza": 0.6, "venta_actual": 400})")
            << "chipEsEste"
            << ""
            << ""
            << "CONFIRMAR"
            << "Aceite 1 gal"
            << "No es este · buscar otro"
            << QStringList{"confianza", "eleccionConfirmar", "precios", "puedesMantener", "textoFoto"}
            << valor(
                   R"({"aprobada": true, "esNuevo": false, "cambiarPrecio": false, "venta": 400, "crea": false})");
        // A new product starts unapproved, and touching the box approves it. Typing 60 as its
        // price only sets venta; cambiarPrecio stays false because there is no existing price to
        // change.
        QTest::newRow("crear: aprobar y teclear la venta no pide cambiar precio")
            << valor(
                   R"({"linea": "GALLETAS 6PQ", "accion": "CREAR", "venta_sugerida": 55, "producto": "Galletas"})")
            << "casillaAprobada"
            << "campoVenta"
            << "60"
            << "NUEVO"
            << "Producto nuevo en tu tienda"
            << "Ya existe" << QStringList{"campoNombre", "botonDepartamento"}
            << valor(
                   R"({"aprobada": true, "esNuevo": true, "cambiarPrecio": false, "venta": 60, "crea": true})");
        // A SUMAR line with no product name is shown as new. SUMAR lines start approved, so
        // touching the box here leaves aprobada false.
        QTest::newRow("sumar sin nombre del servidor se lee como nuevo")
            << valor(R"({"linea": "COSA", "accion": "SUMAR", "venta_actual": 20})") << "casillaAprobada"
            << ""
            << ""
            << "SUMAR"
            << "Producto nuevo en tu tienda"
            << "Ya existe" << QStringList{"textoFoto"}
            << valor(
                   R"({"aprobada": false, "esNuevo": false, "cambiarPrecio": false, "venta": 20, "crea": false})");
    }
    void tarjeta()
    {
        QFETCH(QJsonValue, linea);
        QFETCH(QString, toque);
        QFETCH(QString, campo);
        QFETCH(QString, escrito);
        QFETCH(QJsonValue, decision);
        auto* paso = abrirPropuesta(
            propuesta(QJsonArray{linea}, QJsonArray{QJsonObject{{"id", 4}, {"nombre", "Galletas"}}}));
        _TarjetaPropuesta* t = paso->tarjetas().at(0);
        // The new-price field only exists after "Ajustar", so it is opened before typing into it.
        if (!campo.isEmpty() && campo == u"campoNuevoPrecio") tocar(t, QStringLiteral("chipAjustar"));
        // Typing happens before the touch, so a chip touched afterwards, as in the "mantener" row,
        // has the last word.
        if (!campo.isEmpty()) escribir(t, campo, escrito);
        if (!toque.isEmpty()) tocar(t, toque);
        QTEST(texto(t, "insigniaAccion"), "insignia");
        QTEST(texto(t, "lineaProducto"), "emparejado");
        QTEST(textoBoton(t, "botonEnlace"), "enlace");
        QTEST(aLaVista(t, {"insigniaAprendido", "confianza", "eleccionConfirmar", "precios", "eleccionPrecio",
                           "campoNuevoPrecio", "puedesMantener", "textoFoto", "campoNombre",
                           "botonDepartamento", "nota"}),
              "vistas");
        // Lo que ve la tarjeta es lo que guarda el paso.
        const _Decision& d = paso->decisiones().at(0);
        const QJsonObject e = decision.toObject();
        QCOMPARE(d.aprobada, e.value("aprobada").toBool());
        QCOMPARE(d.esNuevo, e.value("esNuevo").toBool());
        QCOMPARE(d.cambiarPrecio, e.value("cambiarPrecio").toBool());
        QCOMPARE(d.venta, e.value("venta").toDouble());
        QCOMPARE(d.crea(), e.value("crea").toBool());
        // The checkbox and the card's "destacada" style property both follow the stored aprobada
        // flag, whichever way it was set.
        QCOMPARE(visible<QCheckBox>(t, "casillaAprobada")->isChecked(), d.aprobada);
        QCOMPARE(t->property("destacada").toBool(), d.aprobada);
        // When the new-price field is shown, its text is the stored venta formatted by
        // textoNumeroTarjeta. For the "ajustar" row that is 165.
        if (visible<QLineEdit>(t, "campoNuevoPrecio"))
            QCOMPARE(visible<QLineEdit>(t, "campoNuevoPrecio")->text(), textoNumeroTarjeta(d.venta));
    }

    // Cantidades y costos: comas fuera, lo que no es número vale 0, y el total los sigue al momento.
    void camposNumericos()
    {
        // A declared total of 1020 against 2.5 × 400 = 1000 is expected to match at first.
        FacturaEnCurso f;
        f.totalDeclarado = 1020;
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar(2.5, 400)}), f);
        _TarjetaPropuesta* t = paso->tarjetas().at(0);
        QCOMPARE(visible<QLineEdit>(t, "campoCantidad")->text(), QStringLiteral("2.5"));
        QCOMPARE(visible<QLineEdit>(t, "campoCosto")->text(), QStringLiteral("400"));
        QCOMPARE(texto(paso, "totalPago"), QStringLiteral("Total RD$1,000.00"));
        QCOMPARE(texto(paso, "cuadrePago"), QStringLiteral("Cuadra con la factura ✓"));
        // After these two edits the line is 1 × 1050 = 1050. The typed "1,050" is stored as
        // 1050.0, and 1050 no longer matches 1020, so the label shows the invoice total instead.
        escribir(t, QStringLiteral("campoCosto"), QStringLiteral("1,050"));
        escribir(t, QStringLiteral("campoCantidad"), QStringLiteral("1"));
        QCOMPARE(paso->decisiones().at(0).costo, 1050.0);
        QCOMPARE(texto(paso, "cuadrePago"), QStringLiteral("La factura dice RD$1,020.00"));
        // Text that is not a number is stored as quantity 0. The total then drops to 0 and its
        // label is hidden rather than showing RD$0.00.
        escribir(t, QStringLiteral("campoCantidad"), QStringLiteral("dos"));
        QCOMPARE(paso->decisiones().at(0).cantidad, 0.0);
        QVERIFY(!visible<QLabel>(paso, "totalPago"));
    }

    // ---- El selector de pago ----

    void selectorPago_data()
    {
        QTest::addColumn<double>("declarado"); // 0: la factura no trae total
        QTest::addColumn<double>("itbis");
        QTest::addColumn<bool>("conSoporte");
        QTest::addColumn<QString>("cuadre");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("soporte");
        // The row name gives the tolerance as 2 % plus one peso; against a local total of 1000
        // that is 1021. 1020 falls inside, and an attached support flips the button text to
        // "change it".
        QTest::newRow("cuadra dentro del 2 % más un peso")
            << 1020.0 << 18.0 << true << "Cuadra con la factura ✓"
            << "Costos ajustados con ITBIS (+18%) según el total de la factura."
            << "Soporte adjunto (toca para cambiarlo)";
        // 1030 is outside the tolerance, so the declared total is shown. With a zero ITBIS there
        // is no ITBIS note.
        QTest::newRow("no cuadra") << 1030.0 << 0.0 << false << "La factura dice RD$1,030.00"
                                   << "(no está)"
                                   << "Adjuntar soporte (foto o PDF de la factura)";
        // With no declared total the match line is absent, but the ITBIS note still shows, with
        // 16.4 printed as 16%.
        QTest::newRow("sin total declarado")
            << 0.0 << 16.4 << false << "(no está)"
            << "Costos ajustados con ITBIS (+16%) según el total de la factura."
            << "Adjuntar soporte (foto o PDF de la factura)";
    }
    void selectorPago()
    {
        QFETCH(double, declarado);
        QFETCH(double, itbis);
        QFETCH(bool, conSoporte);
        FacturaEnCurso f;
        // A declared total of 0 in the row means the field stays unset, not set to zero.
        if (declarado > 0) f.totalDeclarado = declarado;
        f.itbisPct = itbis;
        // The support is only ever compared as an opaque string; the tests never read its content.
        if (conSoporte) f.soporteB64 = QStringLiteral("JVBERg==");
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar(10, 100)}), f);
        QCOMPARE(visible<Tarjeta>(paso, "selectorPago")->titulo(),
                 QStringLiteral("¿Cómo pagas esta factura?"));
        QCOMPARE(texto(paso, "totalPago"), QStringLiteral("Total RD$1,000.00"));
        QTEST(texto(paso, "cuadrePago"), "cuadre");
        QTEST(texto(paso, "notaItbis"), "nota");
        QTEST(textoBoton(paso, "botonSoporte"), "soporte");

        // Crédito de entrada; el soporte solo va y viene a crédito.
        const auto elegidos = [paso] {
            return QList<bool>{visible<QPushButton>(paso, "botonCredito")->isChecked(),
                               visible<QPushButton>(paso, "botonContado")->isChecked()};
        };
        QCOMPARE(elegidos(), (QList<bool>{true, false}));
        QCOMPARE(textoBoton(paso, "botonAplicar"), QStringLiteral("Aplicar y registrar cuenta por pagar"));
        // Credit and cash are exclusive toggles, and the apply button's text follows the chosen
        // mode.
        tocar(paso, QStringLiteral("botonContado"));
        QCOMPARE(elegidos(), (QList<bool>{false, true}));
        QCOMPARE(textoBoton(paso, "botonAplicar"), QStringLiteral("Aplicar y pagar (contado)"));
        QCOMPARE(textoBoton(paso, "botonSoloSoporte"), QStringLiteral("Solo guardar soporte"));
        // Support-only is a toggle of its own: it unchecks both payment buttons and sets modo() to
        // "soporte". Touching it again restores "credito", not the mode that was active before.
        tocar(paso, QStringLiteral("botonSoloSoporte"));
        QCOMPARE(paso->modo(), QStringLiteral("soporte"));
        QCOMPARE(elegidos(), (QList<bool>{false, false}));
        QCOMPARE(textoBoton(paso, "botonSoloSoporte"),
                 QStringLiteral("✓ Solo guardar soporte (no toca dinero)"));
        QCOMPARE(textoBoton(paso, "botonAplicar"), QStringLiteral("Aplicar y guardar soporte"));
        tocar(paso, QStringLiteral("botonSoloSoporte"));
        QCOMPARE(paso->modo(), QStringLiteral("credito"));
    }

    // ---- Aplicar ----

    void aplicarManda_data()
    {
        // Header fields copied into FacturaEnCurso only when present, so an absent key leaves the
        // optional unset.
        QTest::addColumn<QJsonValue>("factura"); // suplidor, numero, fecha, itbis, soporte
        QTest::addColumn<QString>("modo");       // botón que se toca antes; vacío: crédito
        // The exact keyword arguments expected on the apply call; keys whose values are absent or
        // empty are left out.
        QTest::addColumn<QJsonValue>("kwargs");
        QTest::addColumn<bool>("consulta"); // se pregunta si la factura ya entró
        QTest::addColumn<double>("totalAplicado");
        // The supplier " Casa X " is sent trimmed, and the support file name is built from the
        // supplier and the date. A number is present, so the duplicate check runs first; the
        // server's total of 1300 wins over the local 1180.
        QTest::newRow("crédito con todo")
            << valor(R"({"suplidor": " Casa X ", "numero": "F-12", "fecha": "2024-05-14", "itbis": 18,
                         "soporte": "JVBERg=="})")
            << "" << valor(R"({"itbis": 180, "proveedor": "Casa X", "soporte_pdf_b64": "JVBERg==",
                         "soporte_nombre": "Entrada Casa X 2024-05-14.pdf", "modo": "credito",
                         "fecha": "2024-05-14", "num_factura": "F-12"})")
            << true << 1300.0;
        // With no number, no duplicate check is made, and the file name drops the date part.
        QTest::newRow("contado sin número ni fecha: no se pregunta")
            << valor(R"({"suplidor": "Casa X", "soporte": "JVBERg=="})") << "botonContado"
            << valor(R"({"proveedor": "Casa X", "soporte_pdf_b64": "JVBERg==",
                         "soporte_nombre": "Entrada Casa X.pdf", "modo": "contado"})")
            << false << 1300.0;
        // A number made only of spaces is still sent as num_factura, but it does not trigger the
        // duplicate check. With neither supplier nor date the file name is just "Entrada.pdf".
        QTest::newRow("solo soporte, número en blanco, sin suplidor")
            << valor(R"({"numero": "  ", "soporte": "JVBERg=="})") << "botonSoloSoporte"
            << valor(R"({"soporte_pdf_b64": "JVBERg==", "soporte_nombre": "Entrada.pdf", "modo": "soporte",
                         "num_factura": "  "})")
            << false << 1300.0;
        // When the server's reply has no total, the step reports its own: 10 × 100 + 4.5 × 40 =
        // 1180.
        QTest::newRow("sin soporte ni total del servidor: el total es el local")
            << valor(R"({"numero": "F-9"})") << "" << valor(R"({"modo": "credito", "num_factura": "F-9"})")
            << true << 1180.0;
    }
    void aplicarManda()
    {
        QFETCH(QJsonValue, factura);
        QFETCH(QString, modo);
        QFETCH(QJsonValue, kwargs);
        QFETCH(bool, consulta);
        const QJsonObject fo = factura.toObject();
        FacturaEnCurso f;
        if (fo.contains("suplidor")) f.suplidor = fo.value("suplidor").toString();
        if (fo.contains("numero")) f.numero = fo.value("numero").toString();
        if (fo.contains("fecha")) f.fecha = fo.value("fecha").toString();
        if (fo.contains("soporte")) f.soporteB64 = fo.value("soporte").toString();
        f.itbisPct = fo.value("itbis").toDouble();
        // Only replies to invoices with support carry a "total", so the two branches of
        // totalAplicado can both be reached.
        const bool conTotal = fo.contains("soporte");
        _falso->responder(kPlantilla, kYaEntrada, QJsonObject{{"ya", false}});
        _falso->responder(kPlantilla, kAplicar,
                          conTotal ? valor(R"({"aplicadas": 2, "creados": ["Galletas"], "total": 1300})")
                                   : valor(R"({"aplicadas": 2})"));
        // The apply step fetches the available categories after a successful apply and passes them
        // on with the aplicada signal.
        _falso->responder(
            kPlantilla, QStringLiteral("categorias_disponibles"),
            valor(R"([{"nombre": "Granos", "madre": false}, {"nombre": "Galletas", "madre": "Dulces"}])"));
        // Una línea que suma, una nueva aprobada a mano y otra nueva sin aprobar, que no va.
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar(10, 100), crear(), crear()}), f);
        // Approves the second line, the first crear(); the third stays unapproved and must not
        // appear in the sent lines.
        tocar(paso->tarjetas().at(1), QStringLiteral("casillaAprobada"));
        escribir(paso->tarjetas().at(1), QStringLiteral("campoCantidad"), QStringLiteral("4.5"));
        // A name of only spaces falls back to the line text: the created product is sent as
        // "GALLETAS 6PQ".
        escribir(paso->tarjetas().at(1), QStringLiteral("campoNombre"), QStringLiteral("  "));
        if (!modo.isEmpty()) tocar(paso, modo);
        QSignalSpy ocupado(paso, &PasoPropuesta::ocupadoCambio);
        QSignalSpy aplicada(paso, &PasoPropuesta::aplicada);
        // Recorded before applying so that the check after it shows exactly one bump of the
        // catalog's dirty counter.
        const int catalogo = catalogoDirty().valor();
        aplicar(paso);
        // The apply runs asynchronously, so the test waits on the signal rather than on the call.
        QTRY_COMPARE(aplicada.size(), 1);

        const auto llamadas = _falso->llamadas(kPlantilla, kAplicar);
        QCOMPARE(llamadas.size(), 1);
        QCOMPARE(QJsonValue(llamadas.first().kwargs()), kwargs);
        // The sent lines carry the edited 4.5 quantity. A SUMAR line sends producto_id, a CREAR
        // line sends nombre, and both send descripcion.
        QCOMPARE(llamadas.first().args(), QJsonArray{valor(R"([
                     {"accion": "SUMAR", "producto_id": 7, "descripcion": "ARROZ 5LB", "cantidad": 10, "costo": 100},
                     {"accion": "CREAR", "nombre": "GALLETAS 6PQ", "descripcion": "GALLETAS 6PQ", "cantidad": 4.5,
                      "costo": 40}])")});
        QCOMPARE(_falso->llamadas(kPlantilla, kYaEntrada).size(), consulta ? 1 : 0);
        if (consulta)
            QCOMPARE(_falso->llamadas(kPlantilla, kYaEntrada).first().args(),
                     (QJsonArray{f.suplidor ? QJsonValue(*f.suplidor) : QJsonValue(), *f.numero}));
        QCOMPARE(catalogoDirty().valor(), catalogo + 1);
        // ocupadoCambio fires exactly twice, true when the apply starts and false when it ends, so
        // the UI is locked only during the call.
        QCOMPARE(ocupado.size(), 2);
        QCOMPARE(ocupado.at(0).at(0).toBool(), true);
        QCOMPARE(ocupado.at(1).at(0).toBool(), false);
        const auto args = aplicada.first();
        QCOMPARE(args.at(0).value<ResultadoEntrada>().aplicadas, 2);
        // Categories come from the server's list in its order. A "madre" of false becomes no
        // parent, and a string becomes the parent name.
        QCOMPARE(args.at(1).value<QList<CategoriaOpcion>>(),
                 (QList<CategoriaOpcion>{{QStringLiteral("Granos"), std::nullopt},
                                         {QStringLiteral("Galletas"), QStringLiteral("Dulces")}}));
        QTEST(args.at(2).toDouble(), "totalAplicado");
        // The fourth signal argument is the mode in force at apply time.
        QCOMPARE(args.at(3).toString(), paso->modo());
    }

    // La factura ya entró: cancelar deja todo; "Entrar de todos modos" aplica; una consulta que falla aplica.
    void duplicado_data()
    {
        QTest::addColumn<QString>("respuesta"); // "ya", "falla"
        QTest::addColumn<QString>("boton");     // en el diálogo; vacío si no hay diálogo
        QTest::addColumn<bool>("aplica");
        QTest::newRow("cancelar no aplica") << "ya"
                                            << "botonNo" << false;
        QTest::newRow("entrar de todos modos aplica") << "ya"
                                                      << "botonSi" << true;
        QTest::newRow("la consulta falla: aplica sin preguntar") << "falla"
                                                                 << "" << true;
    }
    void duplicado()
    {
        QFETCH(QString, respuesta);
        QFETCH(QString, boton);
        QFETCH(bool, aplica);
        // "ya" answers that the invoice was already entered, with a date and total for the dialog;
        // "falla" makes the check raise a server error.
        if (respuesta == u"ya")
            _falso->responder(kPlantilla, kYaEntrada,
                              valor(R"({"ya": true, "fecha": "2024-05-01", "total": 1180})"));
        else
            _falso->fallar(kPlantilla, kYaEntrada, QStringLiteral("odoo.exceptions.UserError"),
                           QStringLiteral("x"));
        _falso->responder(kPlantilla, kAplicar, valor(R"({"aplicadas": 1})"));
        _falso->responder(kPlantilla, QStringLiteral("categorias_disponibles"), QJsonArray{});
        FacturaEnCurso f;
        f.suplidor = QStringLiteral("Casa X");
        f.numero = QStringLiteral("F-12");
        // Supplier and number are both set, so applying always asks about a duplicate first.
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar()}), f);
        QSignalSpy aplicada(paso, &PasoPropuesta::aplicada);
        aplicar(paso);
        if (!boton.isEmpty()) {
            Dialogo* d = nullptr;
            QTRY_VERIFY((d = dialogo(_pantalla)));
            QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Factura ya registrada"));
            // The message names the number, the supplier, the date and the earlier total formatted
            // as RD$1,180.00.
            QCOMPARE(
                texto(d, "textoDialogo"),
                QStringLiteral("La factura F-12 de Casa X ya se registró el 2024-05-01 (RD$1,180.00).\n\n"
                               "Si la entras otra vez, se DUPLICA el inventario y la cuenta por pagar. "
                               "¿Entrarla de todos modos?"));
            QCOMPARE(textoBoton(d, "botonNo"), QStringLiteral("Cancelar"));
            QCOMPARE(textoBoton(d, "botonSi"), QStringLiteral("Entrar de todos modos"));
            // Pedirlo otra vez mientras pregunta no abre otra pregunta.
            auto otra = arrancar(paso->aplicar());
            ESPERAR(otra);
            QCOMPARE(_falso->llamadas(kPlantilla, kYaEntrada).size(), 1);
            tocar(d, boton);
        }
        if (aplica) {
            QTRY_COMPARE(aplicada.size(), 1);
        } else {
            // Cancelling closes the dialog and leaves the step idle with its decisions and apply
            // button unchanged, so the user can try again.
            QTRY_VERIFY(!dialogo(_pantalla));
            QVERIFY(!paso->ocupado());
            QVERIFY(paso->decisiones().at(0).aprobada);
            QVERIFY(visible<QPushButton>(paso, "botonAplicar")->isEnabled());
        }
        // The apply call happens once after confirming, and also once when the check itself
        // failed; it never happens after cancelling.
        QCOMPARE(_falso->llamadas(kPlantilla, kAplicar).size(), aplica ? 1 : 0);
    }

    void textoDuplicado_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("suplidor");
        QTest::addColumn<QString>("esperado");
        // The supplier in the server's answer replaces the local one. A total of 0 leaves out the
        // amount in parentheses.
        QTest::newRow("suplidor de la respuesta, sin total")
            << valor(R"({"ya": true, "suplidor": "Casa Y", "fecha": "2024-05-01", "total": 0})") << "Casa X"
            << "La factura F-12 de Casa Y ya se registró el 2024-05-01.";
        // With no supplier anywhere the text says "este suplidor". Only the first line of the
        // message is compared, since the warning paragraph after it does not change.
        QTest::newRow("sin suplidor ni fecha") << valor(R"({"ya": true})") << ""
                                               << "La factura F-12 de este suplidor ya se registró el .";
    }
    void textoDuplicado()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, suplidor);
        QFETCH(QString, esperado);
        _falso->responder(kPlantilla, kYaEntrada, respuesta);
        FacturaEnCurso f;
        if (!suplidor.isEmpty()) f.suplidor = suplidor;
        f.numero = QStringLiteral("F-12");
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar()}), f);
        aplicar(paso);
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = dialogo(_pantalla)));
        QCOMPARE(texto(d, "textoDialogo").section(u'\n', 0, 0), esperado);
        tocar(d, QStringLiteral("botonNo"));
        QTRY_VERIFY(!dialogo(_pantalla));
    }

    void sinAprobadas()
    {
        // Two unapproved new lines: nothing is approved, so the apply button is disabled and says
        // why.
        auto* paso = abrirPropuesta(propuesta(QJsonArray{crear(), crear()}));
        QCOMPARE(texto(paso, "conteos"), QStringLiteral("1 para sumar · 2 por confirmar · 3 nuevos"));
        auto* boton = visible<QPushButton>(paso, "botonAplicar");
        QCOMPARE(boton->text(), QStringLiteral("Aprueba al menos una línea"));
        QVERIFY(!boton->isEnabled());
        // Calling aplicar() directly gets past the disabled button. It still refuses, shows the
        // error, and sends no call to the server at all.
        auto d = arrancar(paso->aplicar());
        ESPERAR(d);
        QCOMPARE(hijo<AvisoError>(paso, "errorPropuesta")->texto(),
                 QStringLiteral("No hay ninguna línea aprobada para aplicar."));
        QVERIFY(_falso->llamadas().isEmpty());
    }

    void aplicarFalla()
    {
        // The server error's message is shown as is in the step's error banner.
        _falso->fallar(kPlantilla, kAplicar, QStringLiteral("odoo.exceptions.UserError"),
                       QStringLiteral("El producto 7 ya no existe."));
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar()}));
        QSignalSpy aplicada(paso, &PasoPropuesta::aplicada);
        // The edited cost must survive the failure so the user does not have to retype it.
        escribir(paso->tarjetas().at(0), QStringLiteral("campoCosto"), QStringLiteral("99"));
        aplicar(paso);
        QTRY_COMPARE(hijo<AvisoError>(paso, "errorPropuesta")->texto(),
                     QStringLiteral("El producto 7 ya no existe."));
        QTRY_VERIFY(!paso->ocupado());
        QVERIFY(visible<QPushButton>(paso, "botonAplicar")->isEnabled());
        QCOMPARE(paso->decisiones().at(0).costo, 99.0);
        QCOMPARE(aplicada.size(), 0);
        // Categories are only fetched after a successful apply.
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("categorias_disponibles")).size(), 0);
    }

    // ---- Enlazar a mano y departamentos ----

    void enlazar_data()
    {
        QTest::addColumn<bool>("plantillaFalla");
        QTest::newRow("la línea nueva pasa a sumar a la plantilla elegida") << false;
        QTest::newRow("sin plantilla no se enlaza") << true;
    }
    void enlazar()
    {
        QFETCH(bool, plantillaFalla);
        // Searching for products returns one match, 52, priced at 65. The template read then
        // either returns template 31 or is refused.
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(52, QStringLiteral("Galletas Club"), 65)});
        if (plantillaFalla)
            _falso->fallar(kProducto, QStringLiteral("read"), QStringLiteral("odoo.exceptions.AccessError"),
                           QStringLiteral("Sin acceso"));
        else
            _falso->responder(kProducto, QStringLiteral("read"),
                              valor(R"([{"id": 52, "product_tmpl_id": [31, "Galletas Club"]}])"));
        auto* paso = abrirPropuesta(propuesta(QJsonArray{crear()}));
        _TarjetaPropuesta* t = paso->tarjetas().at(0);
        tocar(t, QStringLiteral("botonEnlace"));
        QPushButton* fila = nullptr;
        QTRY_VERIFY((fila = visible<QPushButton>(_pantalla, "filaProducto0")));
        // The search's last domain term matches the barcode against the line's text.
        QCOMPARE(_falso->llamadas(kProducto, kBuscar).first().args().at(0).toArray().last(),
                 valor(R"(["barcode", "ilike", "GALLETAS 6PQ"])"));
        fila->click();
        if (plantillaFalla) {
            QTRY_COMPARE(ultimoAviso(_pantalla), QStringLiteral("No se pudo enlazar: Sin acceso"));
            // If the template cannot be read, a toast shows the error and the line stays unlinked.
            QVERIFY(!paso->decisiones().at(0).enlazadoId);
            return;
        }
        QTRY_COMPARE(texto(t, "lineaProducto"), QStringLiteral("Suma a: Galletas Club"));
        QCOMPARE(textoBoton(t, "botonEnlace"), QStringLiteral("Deshacer"));
        const _Decision d = paso->decisiones().at(0);
        // Linking turns the new line into an approved SUMAR on the template, using the matched
        // product's 65 as venta with no price change. The sent producto_id is the template id 31,
        // not the product id 52.
        QVERIFY(d.aprobada && !d.crea() && !d.cambiarPrecio);
        QCOMPARE(d.venta, 65.0);
        QCOMPARE(d.aJson().value("producto_id").toInt(), 31);
        QCOMPARE(d.aJson().value("accion").toString(), QStringLiteral("SUMAR"));
        // The link button now reads "Deshacer", and touching it returns the line to creating a new
        // product.
        tocar(t, QStringLiteral("botonEnlace"));
        QCOMPARE(texto(t, "lineaProducto"), QStringLiteral("Producto nuevo en tu tienda"));
        QVERIFY(paso->decisiones().at(0).crea());
    }

    void nuevoDepartamento_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::newRow("creado dentro de otro") << false;
        QTest::newRow("falla: aviso rojo sin el tipo delante") << true;
    }
    void nuevoDepartamento()
    {
        QFETCH(bool, falla);
        if (falla)
            _falso->fallar(kPlantilla, QStringLiteral("crear_departamento_app"),
                           QStringLiteral("odoo.exceptions.UserError"),
                           QStringLiteral("Ya existe ese departamento."));
        else
            _falso->responder(kPlantilla, QStringLiteral("crear_departamento_app"),
                              valor(R"({"id": 9, "nombre": "Galletas Saladas"})"));
        // Two new lines share the same department list, so a department created from one card must
        // show up in the other.
        auto* paso = abrirPropuesta(propuesta(
            QJsonArray{crear(), crear()},
            valor(R"([{"id": 4, "nombre": "Galletas"}, {"id": 5, "nombre": "Dulces"}])").toArray()));
        _TarjetaPropuesta* t = paso->tarjetas().at(0);
        QCOMPARE(textoBoton(t, "botonDepartamento"), QStringLiteral("Elegir…"));
        tocar(t, QStringLiteral("botonDepartamento"));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = hojaElegir(_pantalla)));
        QCOMPARE(texto(hoja, "tituloHoja"), QStringLiteral("Elegir departamento"));
        // The first entry always creates a new department; the existing ones follow in the
        // proposal's order.
        QCOMPARE(entradasVisibles(hoja), (QStringList{"＋ Nuevo departamento…", "Galletas", "Dulces"}));
        tocar(hoja, QStringLiteral("filaElegir0"));
        Dialogo* d = nullptr;
        QTRY_VERIFY((d = dialogo(_pantalla)));
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Nuevo departamento"));
        auto* nombre = visible<QLineEdit>(d, "campoNombreDepartamento");
        QTRY_COMPARE(QApplication::focusWidget(), nombre);
        // The name field capitalizes each word as it is typed, giving "Galletas Saladas ". The
        // trailing space is trimmed only when the name is sent.
        QTest::keyClicks(nombre, QStringLiteral("galletas saladas "));
        QCOMPARE(nombre->text(), QStringLiteral("Galletas Saladas "));
        // Index 0 means no parent; index 1 is "Galletas", so id 4 is sent as the parent.
        auto* madre = visible<QComboBox>(d, "campoMadre");
        QCOMPARE(madre->itemText(0), QStringLiteral("— Categoría principal —"));
        madre->setCurrentIndex(1);
        // Return in the name field accepts the dialog just like its confirm button.
        QTest::keyClick(nombre, Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("crear_departamento_app")).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("crear_departamento_app")).first().args(),
                 (QJsonArray{QStringLiteral("Galletas Saladas"), 4}));
        if (falla) {
            // On failure the server's message is shown without the exception type, and the card
            // keeps "Elegir…".
            QTRY_COMPARE(ultimoAviso(_pantalla), QStringLiteral("Ya existe ese departamento."));
            QCOMPARE(textoBoton(t, "botonDepartamento"), QStringLiteral("Elegir…"));
            return;
        }
        QTRY_COMPARE(textoBoton(t, "botonDepartamento"), QStringLiteral("Galletas Saladas"));
        QCOMPARE(paso->decisiones().at(0).departamentoId, std::optional<int>(9));
        // La otra tarjeta ya lo ofrece.
        tocar(paso->tarjetas().at(1), QStringLiteral("botonDepartamento"));
        QTRY_VERIFY((hoja = hojaElegir(_pantalla)));
        QCOMPARE(entradasVisibles(hoja).last(), QStringLiteral("Galletas Saladas"));
        tocar(hoja, QStringLiteral("filaElegir2"));
        QTRY_COMPARE(textoBoton(paso->tarjetas().at(1), "botonDepartamento"), QStringLiteral("Dulces"));
        QCOMPARE(paso->decisiones().at(1).departamentoId, std::optional<int>(5));
    }

    // Las opciones parten de las guardadas del producto (si las hay y se leen) o de unas nuevas con la venta.
    void opciones_data()
    {
        QTest::addColumn<QJsonValue>("linea");
        QTest::addColumn<QJsonValue>("guardadas"); // lo que contesta el servidor; null: falla
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<double>("base");
        QTest::addColumn<QJsonValue>("enviadas"); // las claves de opciones al aplicar
        // An existing product priced at 150, used by the first two rows.
        const QJsonValue arroz =
            valor(R"({"linea": "ARROZ 5LB", "cantidad": 1, "accion": "SUMAR", "producto_id": 7,
                                           "producto": "Arroz 5 lb", "venta_actual": 150})");
        // Saved options are read from the server. Their base of 160 replaces the card's 150, and
        // their classification, unit and rules are sent on apply.
        QTest::newRow("producto existente: las guardadas")
            << arroz
            << valor(R"({"ok": true, "clasificacion": "consumible", "venta_por": "libra", "base": 160,
                         "reglas": [{"desde": 5, "precio": 140}]})")
            << "Arroz 5 lb" << 160.0
            << valor(
                   R"({"clasificacion": "consumible", "venta_por": "libra", "reglas": [{"desde": 5, "precio": 140}]})");
        // When the read fails, the options are built from the defaults with the card's price of
        // 150 as base.
        QTest::newRow("no se leen: nuevas con la venta")
            << arroz << QJsonValue() << "Arroz 5 lb" << 150.0
            << valor(R"({"clasificacion": "almacenable", "venta_por": "unidad", "reglas": []})");
        // A CREAR line never asks the server, even with a producto_id. Its title is the line text
        // and its base is venta_sugerida 55, so the reply's 999 is ignored.
        QTest::newRow("producto nuevo: sin preguntar, con su nombre")
            << valor(R"({"linea": "GALLETAS 6PQ", "cantidad": 1, "accion": "CREAR", "producto_id": 7,
                         "venta_sugerida": 55})")
            << valor(R"({"ok": true, "base": 999})") << "GALLETAS 6PQ" << 55.0
            << valor(R"({"clasificacion": "almacenable", "venta_por": "unidad", "reglas": []})");
    }
    void opciones()
    {
        QFETCH(QJsonValue, linea);
        QFETCH(QJsonValue, guardadas);
        QFETCH(QJsonValue, enviadas);
        if (guardadas.isNull())
            _falso->fallar(kPlantilla, QStringLiteral("precios_producto_app"),
                           QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("No"));
        else
            _falso->responder(kPlantilla, QStringLiteral("precios_producto_app"), guardadas);
        auto* paso = abrirPropuesta(propuesta(QJsonArray{linea}));
        _TarjetaPropuesta* t = paso->tarjetas().at(0);
        // The summary of options appears only after they have been saved in the sheet.
        QVERIFY(!visible<QLabel>(t, "resumenOpciones"));
        tocar(t, QStringLiteral("botonOpciones"));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = visible<HojaInferior>(_pantalla, "hojaOpcionesProducto")));
        QTEST(texto(hoja, "tituloHoja"), "titulo");
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("precios_producto_app")).size(),
                 linea.toObject().value("accion").toString() == u"CREAR" ? 0 : 1);
        tocar(hoja, QStringLiteral("botonGuardarOpciones"));
        QTRY_VERIFY(visible<QLabel>(t, "resumenOpciones"));
        const _Decision d = paso->decisiones().at(0);
        QVERIFY(d.opcionesPuestas);
        QTEST(d.opciones->base, "base");
        // Each option key is taken out of the decision's JSON and compared with the expected
        // value, so a missing key compares as undefined on both sides.
        QJsonObject esperado = d.aJson();
        for (const char* k : {"clasificacion", "venta_por", "reglas"})
            QCOMPARE(esperado.take(QLatin1String(k)), enviadas.toObject().value(QLatin1String(k)));
        // After options are set, the options button loses its "rol" style property.
        QCOMPARE(visible<QPushButton>(t, "botonOpciones")->property("rol").toString(), QString());
    }

    // ---- La lista con búsqueda ----

    void elegirFiltra_data()
    {
        QTest::addColumn<QString>("buscado");
        QTest::addColumn<QStringList>("quedan");
        // The entries as given: with no text all three stay in order, and each filter below keeps
        // the order.
        QTest::newRow("sin texto, todas") << "" << QStringList{"Bebidas", "Dulces › Galletas", "Granos"};
        // The search is trimmed and case-insensitive, so "  GA " matches "Galletas" inside "Dulces
        // › Galletas".
        QTest::newRow("sin importar mayúsculas ni espacios") << "  GA " << QStringList{"Dulces › Galletas"};
        // A match may sit inside a word: "ra" finds "Granos" only.
        QTest::newRow("dentro de la palabra") << "ra" << QStringList{"Granos"};
        QTest::newRow("ninguna") << "zz" << QStringList{};
    }
    void elegirFiltra()
    {
        QFETCH(QString, buscado);
        QFETCH(QStringList, quedan);
        const QList<EntradaLista> entradas{{QStringLiteral("Bebidas"), QStringLiteral("b")},
                                           {QStringLiteral("Dulces › Galletas"), QStringLiteral("g")},
                                           {QStringLiteral("Granos"), QStringLiteral("r")}};
        // The chooser runs as a task, and d->valor holds the chosen entry's value or an empty
        // optional when it is dismissed.
        auto d = arrancar(elegirConBusqueda(_host, QStringLiteral("Elegir categoría"), entradas));
        HojaInferior* hoja = hojaElegir(_host);
        QVERIFY(hoja);
        auto* campo = visible<QLineEdit>(hoja, "campoBuscar");
        QCOMPARE(campo->placeholderText(), QStringLiteral("Escribe para buscar"));
        QTRY_COMPARE(QApplication::focusWidget(), campo);
        QTest::keyClicks(campo, buscado);
        QCOMPARE(entradasVisibles(hoja), quedan);
        QCOMPARE(texto(hoja, "sinCoincidencias"),
                 quedan.isEmpty() ? QStringLiteral("Sin coincidencias.") : QStringLiteral("(no está)"));
        // The sheet's panel never takes more than 80 % of the host's height; with an 800-pixel
        // host that is 640 pixels.
        QVERIFY(hoja->panel()->height() <= _host->height() * 8 / 10);
        if (quedan.isEmpty()) {
            // Escape closes the sheet with an empty choice.
            QTest::keyClick(campo, Qt::Key_Escape);
            ESPERAR(d);
            QVERIFY(!*d->valor);
            return;
        }
        // Flecha abajo y Enter: la primera que queda.
        QTest::keyClick(campo, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ESPERAR(d);
        const QString primera = quedan.first();
        // The first visible row decides which entry's value Down and Return should return.
        QCOMPARE(**d->valor, entradas.at(primera == u"Bebidas" ? 0 : primera == u"Granos" ? 2 : 1).valor);
    }

    // ---- El último paso ----

    void resumen_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("suplidor");
        QTest::addColumn<QStringList>("dinero");
        // Credit shows the amount owed to the named supplier.
        QTest::newRow("crédito con suplidor")
            << "credito" << 1180.0 << "Casa X"
            << QStringList{"Cuenta por pagar", "Quedas debiendo a Casa X", "RD$1,180.00"};
        // Cash with no supplier drops the supplier part from the second label.
        QTest::newRow("contado sin suplidor")
            << "contado" << 1180.0 << "" << QStringList{"Pagado al contado", "Salió de caja", "RD$1,180.00"};
        QTest::newRow("contado con suplidor")
            << "contado" << 50.0 << "Casa X"
            << QStringList{"Pagado al contado", "Salió de caja · Casa X", "RD$50.00"};
        // Support-only mode records no money, whatever the total.
        QTest::newRow("solo soporte")
            << "soporte" << 1180.0 << "Casa X" << QStringList{"Soporte guardado. No se registró dinero."};
        // A zero total shows the same no-money message even in credit mode.
        QTest::newRow("total cero") << "credito" << 0.0 << "Casa X"
                                    << QStringList{"Soporte guardado. No se registró dinero."};
    }
    void resumen()
    {
        QFETCH(QString, modo);
        QFETCH(double, total);
        QFETCH(QString, suplidor);
        auto* paso = abrirHecho(QStringLiteral("colmado"), modo, total);
        // The supplier is set after construction and is read when the money summary is built.
        paso->fijarSuplidor(suplidor);
        QCOMPARE(texto(paso, "tituloHecho"), QStringLiteral("Entrada aplicada"));
        QCOMPARE(texto(paso, "resumenAplicadas"),
                 QStringLiteral("2 productos al inventario. Revisa la categoría y cámbiala si hace falta."));
        QTEST(etiquetasDe(visible<QWidget>(paso, "resumenDinero")), "dinero");
        // Primero los creados, luego los sumados; sin vencimiento fuera de la farmacia.
        QStringList nombres;
        for (auto* f : paso->findChildren<QLabel*>(QStringLiteral("nombreItem")))
            nombres << f->text();
        QCOMPARE(nombres, (QStringList{"Galletas Club 6 pq", "Arroz 5 lb"}));
        // The expiry button only appears for the "farmacia" giro, and this screen is "colmado".
        QVERIFY(!visible<QPushButton>(paso, "botonVence"));
        QSignalSpy listo(paso, &PasoHecho::listo);
        tocar(paso, QStringLiteral("botonListo"));
        QCOMPARE(listo.size(), 1);
    }

    void unProducto()
    {
        // An added product given as a bare name, with no category options and no giro.
        auto* paso =
            new PasoHecho(_odoo, ResultadoEntrada::desde(valor(R"({"aplicadas": 1, "sumados": ["Arroz"]})")),
                          {}, 10, QStringLiteral("credito"), {});
        pantallaCon(paso);
        QCOMPARE(texto(paso, "resumenAplicadas"),
                 QStringLiteral("1 producto al inventario. Revisa la categoría y cámbiala si hace falta."));
        // A product with no category in the result shows "Otros".
        QCOMPARE(textoBoton(paso, "botonCategoria"), QStringLiteral("Otros"));
    }

    void categoria_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::newRow("queda la nueva") << false;
        QTest::newRow("vuelve la de antes sin mensaje") << true;
    }
    void categoria()
    {
        QFETCH(bool, falla);
        // Builds a success or error reply and delays it by one second below, so the test can see
        // the interim state.
        ServidorFalso::Respuesta r =
            falla ? ServidorFalso::Respuesta::errorOdoo(QStringLiteral("odoo.exceptions.UserError"),
                                                        QStringLiteral("No"))
                  : ServidorFalso::Respuesta::resultado(QJsonObject{{"aplicadas", 1}});
        // La respuesta tarda: da tiempo de ver la categoría nueva antes de que conteste.
        _falso->programar(kPlantilla, QStringLiteral("aplicar_departamentos"), r.conDemora(1000));
        auto* paso = abrirHecho();
        // Row 1 is "Arroz 5 lb", product id 7, currently in "Granos".
        auto* fila = paso->findChildren<QFrame*>(QStringLiteral("filaItem")).at(1);
        QCOMPARE(textoBoton(fila, "botonCategoria"), QStringLiteral("Granos"));
        tocar(fila, QStringLiteral("botonCategoria"));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = hojaElegir(_pantalla)));
        QCOMPARE(texto(hoja, "tituloHoja"), QStringLiteral("Elegir categoría"));
        // Parents are shown before the name with "›", in the order of the options passed in.
        QCOMPARE(entradasVisibles(hoja),
                 (QStringList{"Dulces › Galletas", "Granos", "Otra madre › Galletas"}));
        // Picks "Otra madre › Galletas", the third entry.
        tocar(hoja, QStringLiteral("filaElegir2"));
        // Se ve al momento, antes de que conteste el servidor; mientras se guarda no se cambia otra vez.
        auto* boton = visible<QPushButton>(fila, "botonCategoria");
        // The new name is shown right away, and the button stays disabled until the server
        // answers; the long timeout covers the one-second delay.
        QTRY_COMPARE(boton->text(), QStringLiteral("Galletas"));
        QVERIFY(!boton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(boton->isEnabled(), 10000);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("aplicar_departamentos")).size(), 1);
        // La primera categoría con ese nombre.
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("aplicar_departamentos")).first().args(),
                 QJsonArray{valor(R"([{"id": 7, "categoria": "Galletas", "madre": "Dulces"}])")});
        const QString queda = falla ? QStringLiteral("Granos") : QStringLiteral("Galletas");
        QCOMPARE(boton->text(), queda);
        QCOMPARE(paso->items().at(1).categoria, queda);
        // On failure the old category comes back silently: no toast in either case.
        QVERIFY(ultimoAviso(_pantalla).isEmpty());
    }

    void escanear_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("aviso"); // vacío: quedó pegado
        // Success is {"ok": true}; a false "ok" shows the server's error; anything that is not an
        // object shows a generic message.
        QTest::newRow("pegado") << valor(R"({"ok": true})") << "";
        QTest::newRow("el servidor lo rechaza")
            << valor(R"({"ok": false, "error": "Ese código ya es de Pan."})") << "Ese código ya es de Pan.";
        QTest::newRow("respuesta rara") << valor(R"([])") << "No se pudo guardar el código.";
    }
    void escanear()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, aviso);
        _falso->responder(kPlantilla, QStringLiteral("asignar_barcode"), respuesta);
        auto* paso = abrirHecho();
        // Row 0 is the created "Galletas Club 6 pq", id 21.
        auto* fila = paso->findChildren<QFrame*>(QStringLiteral("filaItem")).at(0);
        QCOMPARE(visible<QToolButton>(fila, "botonEscanearItem")->toolTip(),
                 QStringLiteral("Escanear código"));
        QVERIFY(!visible<QLabel>(fila, "codigoItem"));
        tocar(fila, QStringLiteral("botonEscanearItem"));
        PantallaEscaner* escaner = nullptr;
        // Scanning opens a separate scanner screen titled with the product name, with focus in its
        // input.
        QTRY_VERIFY((escaner = qobject_cast<PantallaEscaner*>(_nav->actual())));
        QCOMPARE(texto(escaner, "tituloBarra"), QStringLiteral("Galletas Club 6 pq"));
        QTRY_COMPARE(QApplication::focusWidget(), escaner->campo());
        QTest::keyClicks(escaner->campo(), QStringLiteral("7461234500017"));
        QTest::keyClick(escaner->campo(), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("asignar_barcode")).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("asignar_barcode")).first().args(),
                 (QJsonArray{21, QStringLiteral("7461234500017")}));
        if (aviso.isEmpty()) {
            QTRY_COMPARE(texto(fila, "codigoItem"), QStringLiteral("Código: 7461234500017"));
            QVERIFY(paso->items().at(0).confirmado);
            // On success the code is shown under the row, and the item and the row's "confirmado"
            // property are both set.
            QCOMPARE(fila->property("confirmado").toBool(), true);
        } else {
            QTRY_COMPARE(ultimoAviso(_pantalla), aviso);
            QVERIFY(!paso->items().at(0).confirmado);
            // On failure nothing is stored: no confirmation and no code.
            QVERIFY(!paso->items().at(0).codigo);
        }
    }

    void vencimiento_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::newRow("guardado") << false;
        QTest::newRow("falla: la fecha se queda y avisa") << true;
    }
    void vencimiento()
    {
        QFETCH(bool, falla);
        if (falla)
            _falso->fallar(kPlantilla, QStringLiteral("fijar_vencimiento_app"),
                           QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("No"));
        else
            _falso->responder(kPlantilla, QStringLiteral("fijar_vencimiento_app"), true);
        // Only "farmacia" shows the expiry button, styled with the "textoPeligro" role while no
        // date is set.
        auto* paso = abrirHecho(QStringLiteral("farmacia"));
        auto* fila = paso->findChildren<QFrame*>(QStringLiteral("filaItem")).at(1);
        QCOMPARE(textoBoton(fila, "botonVence"), QStringLiteral("Poner fecha de vencimiento"));
        QCOMPARE(visible<QPushButton>(fila, "botonVence")->property("rol").toString(),
                 QStringLiteral("textoPeligro"));
        const QDate hoy = Reloj::de().ahora().date();
        // Opens the date dialog, checks its start date and its range (1 January of last year to 1
        // January fifteen years ahead), picks a date and confirms.
        const auto elegir = [&](QDate inicio, QDate fecha) {
            tocar(fila, QStringLiteral("botonVence"));
            Dialogo* d = nullptr;
            QTRY_VERIFY((d = dialogo(_pantalla)));
            QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Vencimiento de Arroz 5 lb"));
            auto* cal = visible<QCalendarWidget>(d, "calendarioVencimiento");
            QCOMPARE(cal->selectedDate(), inicio);
            QCOMPARE(cal->minimumDate(), QDate(hoy.year() - 1, 1, 1));
            QCOMPARE(cal->maximumDate(), QDate(hoy.year() + 15, 1, 1));
            cal->setSelectedDate(fecha);
            tocar(d, QStringLiteral("botonSi"));
        };
        const QDate fecha(hoy.year() + 2, 3, 7);
        // The first time, the calendar opens one year from today.
        elegir(hoy.addDays(365), fecha);
        // Dates are written as yyyy-MM-dd, both on the button and in the call.
        const QString escrita = QStringLiteral("%1-03-07").arg(hoy.year() + 2);
        QTRY_COMPARE(textoBoton(fila, "botonVence"), QStringLiteral("Vence: ") + escrita);
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("fijar_vencimiento_app")).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("fijar_vencimiento_app")).first().args(),
                 (QJsonArray{7, escrita}));
        if (falla) {
            Aviso::Tipo tipo;
            // On failure the chosen date stays on the row and an error toast shows for 4000 ms.
            QTRY_COMPARE(ultimoAviso(_pantalla, &tipo), QStringLiteral("No se pudo guardar el vencimiento."));
            QCOMPARE(tipo, Aviso::Error);
            QCOMPARE(_pantalla->findChildren<Aviso*>().last()->duracion(), 4000);
        }
        QCOMPARE(paso->items().at(1).vencimiento, escrita);
        // La segunda vez abre en la fecha guardada.
        elegir(fecha, fecha.addDays(1));
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("fijar_vencimiento_app")).size(), 2);
    }

    // A 1024 × 768 y a 1366 × 728 el botón de abajo queda a la vista y todo lo que se toca mide 40 px o más.
    void cabe_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x728") << QSize(1366, 728);
    }
    void cabe()
    {
        QFETCH(QSize, tam);
        _nav->resize(tam);
        FacturaEnCurso f;
        f.totalDeclarado = 100;
        f.itbisPct = 18;
        // Four lines, a declared total and ITBIS make the proposal step as tall as it gets, to
        // check that it still fits.
        auto* paso = abrirPropuesta(propuesta(QJsonArray{sumar(), crear(), crear(), sumar()},
                                              valor(R"([{"id": 4, "nombre": "Galletas"}])").toArray()),
                                    f);
        QTRY_COMPARE(paso->size(), _pantalla->size());
        auto* boton = visible<QPushButton>(paso, "botonAplicar");
        QVERIFY(boton->isVisible());
        // The apply button's rectangle, mapped to screen coordinates, must lie wholly inside the
        // screen, so it is not scrolled away.
        const QRect enPantalla(boton->mapTo(_pantalla, QPoint(0, 0)), boton->size());
        QVERIFY(_pantalla->rect().contains(enPantalla));
        // botonesBajos is expected to return an empty list when every touch target measures at
        // least 40 px.
        QCOMPARE(botonesBajos(_pantalla), QStringList{});
        // The done step replaces the screen, and the "farmacia" giro adds the expiry buttons that
        // it must also fit.
        auto* hecho = abrirHecho(QStringLiteral("farmacia"));
        QTRY_COMPARE(hecho->size(), _pantalla->size());
        auto* listo = visible<QPushButton>(hecho, "botonListo");
        QVERIFY(_pantalla->rect().contains(QRect(listo->mapTo(_pantalla, QPoint(0, 0)), listo->size())));
        QCOMPARE(botonesBajos(_pantalla), QStringList{});
    }
};

// Creates the application object that the widget tests need and runs every private slot of the
// class, each data-driven one once per row.
QTEST_MAIN(PruebaPasosEntrada)
#include "prueba_pasos_entrada.moc"
