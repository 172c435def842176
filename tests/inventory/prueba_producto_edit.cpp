// Editor de productos sin pantallas contra el servidor falso: lo que se manda al crear y al actualizar,
// la existencia de un producto nuevo, la lectura para editar, las opciones y sus reglas de precio.

#include "core/inventory/producto_edit.h"
#include "core/selling/opciones_producto.h"
#include "core/server/odoo.h"
#include "tests/support/json_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/sesion_falsa.h"
#include "tests/support/tarea.h"

#include <QtTest>

namespace {

// Model and method names the fake server routes on; every responder, llamadas and unica call below
// is keyed by one model plus one method.
const QString kPlantilla = QStringLiteral("product.template");
const QString kVariante = QStringLiteral("product.product");
const QString kUbicacion = QStringLiteral("stock.location");
const QString kConteo = QStringLiteral("stock.quant");
const QString kBuscar = QStringLiteral("search_read");

// Keyword arguments expected on both the stock.quant create call and the action_apply_inventory
// call; crearManda compares kwargs against this object exactly.
const QJsonObject kModoInventario{{"context", QJsonObject{{"inventory_mode", true}}}};

// Builds a ReglaPrecio list from (desde, precio) pairs so data rows and expectations can be
// written inline; for example, reglas({{5, 95}}) gives one rule with desde 5 and precio 95.
QList<ReglaPrecio> reglas(std::initializer_list<std::pair<double, double>> pares)
{
    QList<ReglaPrecio> l;
    for (const auto& [desde, precio] : pares)
        l.append({desde, precio});
    return l;
}

// El mensaje de un OdooStockError; vacío si el error es de otro tipo.
QString mensajeStock(const std::exception_ptr& e)
{
    // Rethrowing is how the type held in the exception_ptr is tested; any other exception type
    // falls through the catch-all to the empty return, so the comparison fails instead of the test
    // aborting.
    try {
        std::rethrow_exception(e);
    } catch (const OdooStockError& s) {
        return s.mensaje();
    } catch (...) {
    }
    return {};
}

} // namespace

// Registers both types with QMetaType so QTest::addColumn and QFETCH can carry them through data
// rows.
Q_DECLARE_METATYPE(ProductoEdit)
Q_DECLARE_METATYPE(QList<ReglaPrecio>)

class PruebaProductoEdit : public QObject, protected SesionFalsa
{
    Q_OBJECT

    // Variante 31, ubicación 8 y conteo `quant`, como contesta una tienda con almacén.
    void programarExistencia(const QJsonValue& quant)
    {
        // Scripts the four replies of the stock step: the variant search, the internal-location
        // search, the quant create returning `quant`, and the apply.
        _falso->responder(kVariante, kBuscar, valor(R"([{"id": 31}])"));
        _falso->responder(kUbicacion, kBuscar, valor(R"([{"id": 8}])"));
        _falso->responder(kConteo, QStringLiteral("create"), quant);
        // Also scripted for rows whose quant reply is 0, so a test can assert that apply was never
        // called rather than see it fail.
        _falso->responder(kConteo, QStringLiteral("action_apply_inventory"), true);
    }

private Q_SLOTS:
    // Each test function and each data row gets a fresh fake server and session, so calls recorded
    // by one row never show up in the next.
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // ---- crear ----

    void crearManda_data()
    {
        QTest::addColumn<bool>("farmacia");
        QTest::addColumn<QString>("foto"); // "-": sin foto
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("vencimiento"); // "-": sin fecha
        QTest::addColumn<double>("cantidad");
        QTest::addColumn<QJsonValue>("quant"); // respuesta del conteo
        QTest::addColumn<QByteArray>("extra"); // valores además de los de siempre
        // With quantity 0 the blank barcode "  " is dropped and no variant, location or quant call
        // happens at all, which is checked after the create.
        QTest::newRow("tienda sin nada, cantidad 0: sin existencia")
            << false << "-"
            << "  "
            << "-" << 0.0 << valor("0") << QByteArray("{}");
        // Store row: the expiry date is passed but absent from the expected values, and the
        // barcode arrives trimmed from " 7460001 " to "7460001".
        QTest::newRow("la fecha no va fuera de farmacia")
            << false << "Rk9UTw=="
            << " 7460001 "
            << "2027-03-09" << 5.0 << valor("[77]")
            << QByteArray(R"({"image_1920": "Rk9UTw==", "barcode": "7460001"})");
        // Pharmacy rows add the taxes_id entry, and tarin_vencimiento when a date is given, on top
        // of the base fields.
        QTest::newRow("farmacia con foto, código y vencimiento")
            << true << "Rk9UTw=="
            << "7460001"
            << "2027-03-09" << 2.5 << valor("77")
            << QByteArray(R"({"taxes_id": [[6, 0, []]], "image_1920": "Rk9UTw==", "barcode": "7460001",
                              "tarin_vencimiento": "2027-03-09"})");
        // Here foto and vencimiento are "" rather than "-", so they reach crearProducto as engaged
        // but empty optionals; the expected values still omit image_1920 and tarin_vencimiento.
        // Quantity 3 with a quant reply of 0 expects a quant create but no apply.
        QTest::newRow("farmacia sin fecha ni foto, conteo 0: no se aplica")
            << true << ""
            << ""
            << "" << 3.0 << valor("0") << QByteArray(R"({"taxes_id": [[6, 0, []]]})");
    }
    void crearManda()
    {
        QFETCH(bool, farmacia);
        QFETCH(QString, foto);
        QFETCH(QString, codigo);
        QFETCH(QString, vencimiento);
        QFETCH(double, cantidad);
        QFETCH(QJsonValue, quant);
        QFETCH(QByteArray, extra);
        // Template create answers 12, which is both the id crearProducto must return and the
        // template id the variant search filters on.
        _falso->responder(kPlantilla, QStringLiteral("create"), 12);
        programarExistencia(quant);
        // Maps the "-" marker to std::nullopt; any other text, including "", becomes an engaged
        // optional.
        const auto opcional = [](const QString& t) { return t == "-" ? std::nullopt : std::optional(t); };
        auto d = arrancar(_odoo->crearProducto(QStringLiteral("Jarabe"), 40, 75.5, cantidad, codigo,
                                               opcional(foto), opcional(vencimiento), farmacia));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, 12);

        // Fields sent on every create; the row's extra object is merged on top, so its keys extend
        // or override these.
        QJsonObject esperado{{"name", "Jarabe"},    {"type", "product"},        {"sale_ok", true},
                             {"purchase_ok", true}, {"available_in_pos", true}, {"standard_price", 40},
                             {"list_price", 75.5}};
        const QJsonObject mas = valor(extra.constData()).toObject();
        for (auto it = mas.begin(); it != mas.end(); ++it)
            esperado.insert(it.key(), it.value());
        // The create args must be a one-element array holding the merged object; QJsonObject
        // equality ignores key order, so extra may list keys in any order.
        QCOMPARE(unica(kPlantilla, QStringLiteral("create")).args(), (QJsonArray{esperado}));

        // A quantity of zero or less skips the whole stock step, so neither the variant search nor
        // the quant create may appear.
        if (cantidad <= 0) {
            QVERIFY(_falso->llamadas(kVariante, kBuscar).isEmpty());
            QVERIFY(_falso->llamadas(kConteo, QStringLiteral("create")).isEmpty());
            return;
        }
        // Stock step trace: the first variant of template 12 (limit 1), then the lowest-id
        // internal location (order id asc, limit 1), then a quant for variant 31 at location 8
        // with the typed quantity, sent in inventory mode.
        const auto variante = unica(kVariante, kBuscar);
        QCOMPARE(variante.args(), valor(R"([[["product_tmpl_id", "=", 12]], ["id"]])").toArray());
        QCOMPARE(variante.kwargs(), valor(R"({"limit": 1})").toObject());
        const auto ubicacion = unica(kUbicacion, kBuscar);
        QCOMPARE(ubicacion.args(), valor(R"([[["usage", "=", "internal"]], ["id"]])").toArray());
        QCOMPARE(ubicacion.kwargs(), valor(R"({"limit": 1, "order": "id asc"})").toObject());
        const auto conteo = unica(kConteo, QStringLiteral("create"));
        QCOMPARE(conteo.args(),
                 (QJsonArray{
                     QJsonObject{{"product_id", 31}, {"location_id", 8}, {"inventory_quantity", cantidad}}}));
        QCOMPARE(conteo.kwargs(), kModoInventario);
        const auto aplicados = _falso->llamadas(kConteo, QStringLiteral("action_apply_inventory"));
        // A quant reply of 0 means nothing is applied; both the list reply [77] and the scalar 77
        // are expected to produce the same apply args [[77]].
        if (quant == valor("0")) {
            QVERIFY(aplicados.isEmpty());
        } else {
            QCOMPARE(aplicados.size(), 1);
            QCOMPARE(aplicados.first().args(), valor("[[77]]").toArray());
            QCOMPARE(aplicados.first().kwargs(), kModoInventario);
        }
    }

    // Three ways the stock step fails after the template already exists: no variant found, no
    // internal location, or the quant create rejected by the server.
    void existenciaQueFalla_data()
    {
        QTest::addColumn<QJsonValue>("variantes");
        QTest::addColumn<QJsonValue>("ubicaciones");
        QTest::addColumn<bool>("conteoFalla");
        QTest::addColumn<QString>("causa");
        // causa is the text expected inside the parentheses of the final message; in the rejection
        // row it is the server's own error text carried through.
        QTest::newRow("sin variante") << valor("[]") << valor(R"([{"id": 8}])") << false
                                      << "El producto se creó, pero no se pudo ponerle la cantidad.";
        QTest::newRow("sin ubicación interna")
            << valor(R"([{"id": 31}])") << valor("[]") << false
            << "El producto se creó, pero la tienda no tiene almacén para guardarle la cantidad.";
        QTest::newRow("el conteo rechazado")
            << valor(R"([{"id": 31}])") << valor(R"([{"id": 8}])") << true << "Cantidad fuera de rango";
    }
    void existenciaQueFalla()
    {
        QFETCH(QJsonValue, variantes);
        QFETCH(QJsonValue, ubicaciones);
        QFETCH(bool, conteoFalla);
        QFETCH(QString, causa);
        _falso->responder(kPlantilla, QStringLiteral("create"), 12);
        _falso->responder(kVariante, kBuscar, variantes);
        _falso->responder(kUbicacion, kBuscar, ubicaciones);
        // Only the rejection row makes the quant create fail; in the other rows it would succeed
        // with 77, so the failure must come from the empty search before it.
        if (conteoFalla)
            _falso->fallar(kConteo, QStringLiteral("create"),
                           QStringLiteral("odoo.exceptions.ValidationError"), causa);
        else
            _falso->responder(kConteo, QStringLiteral("create"), 77);
        // Quantity 5 is positive, so the stock step runs; the barcode, photo and date are all
        // empty.
        auto d = arrancar(_odoo->crearProducto(QStringLiteral("Arroz"), 0, 50, 5, {}, {}, {}, false));
        ESPERAR(d);
        // Every failure of the stock step surfaces as an OdooStockError whose message is a fixed
        // prefix followed by causa in parentheses.
        QCOMPARE(
            mensajeStock(d->error),
            "El producto se guardó, pero no se le pudo poner la cantidad. Ajústala desde el inventario. (" +
                causa + ")");
        // El producto quedó creado una sola vez y no se aplicó ningún conteo.
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("create")).size(), 1);
        // No apply after any failure, and when a search came back empty the quant create is never
        // reached.
        QVERIFY(_falso->llamadas(kConteo, QStringLiteral("action_apply_inventory")).isEmpty());
        if (!conteoFalla) QVERIFY(_falso->llamadas(kConteo, QStringLiteral("create")).isEmpty());
    }

    // ---- actualizar ----

    void actualizarEscribe_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("foto"); // "-": sin foto nueva
        QTest::addColumn<int>("categoria");
        QTest::addColumn<bool>("farmacia");
        QTest::addColumn<QString>("vencimiento");
        QTest::addColumn<QByteArray>("valores");
        // The name is trimmed to "Arroz selecto", the blank barcode is written as false, categoria
        // 0 gives the clearing entry, and the date is ignored because farmacia is false.
        QTest::newRow("sin categoría, código borrado, sin foto nueva")
            << "  Arroz selecto "
            << "   "
            << "-" << 0 << false << "2027-01-01"
            << QByteArray(
                   R"({"name": "Arroz selecto", "standard_price": 30, "list_price": 45.5, "barcode": false,
                              "pos_categ_ids": [[5, 0, 0]]})");
        // A positive categoria becomes an entry holding just that id, a new photo adds image_1920,
        // and the barcode is trimmed.
        QTest::newRow("con categoría, código y foto nueva")
            << "Arroz"
            << " 7460001 "
            << "Rk9UTw==" << 4 << false << ""
            << QByteArray(R"({"name": "Arroz", "standard_price": 30, "list_price": 45.5, "barcode": "7460001",
                              "image_1920": "Rk9UTw==", "pos_categ_ids": [[6, 0, [4]]]})");
        // A name of only spaces leaves name out of the write; in pharmacy mode an empty date
        // writes tarin_vencimiento false. categoria -1 gets the same clearing entry as 0.
        QTest::newRow("farmacia: fecha vacía la borra, nombre en blanco no se escribe")
            << "  "
            << ""
            << "-" << -1 << true << ""
            << QByteArray(R"({"tarin_vencimiento": false, "standard_price": 30, "list_price": 45.5,
                              "barcode": false, "pos_categ_ids": [[5, 0, 0]]})");
        QTest::newRow("farmacia con fecha")
            << "Jarabe"
            << ""
            << "-" << 2 << true << "2027-03-09"
            << QByteArray(R"({"tarin_vencimiento": "2027-03-09", "name": "Jarabe", "standard_price": 30,
                              "list_price": 45.5, "barcode": false, "pos_categ_ids": [[6, 0, [2]]]})");
    }
    void actualizarEscribe()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, codigo);
        QFETCH(QString, foto);
        QFETCH(int, categoria);
        QFETCH(bool, farmacia);
        QFETCH(QString, vencimiento);
        QFETCH(QByteArray, valores);
        // The expected write args are [[9], values]: the id list first, then the values object
        // built from the row.
        _falso->responder(kPlantilla, QStringLiteral("write"), true);
        // Prices are fixed at 30 and 45.5 in every row, so only the row's varying fields change
        // the expected values.
        auto d = arrancar(_odoo->actualizarProducto(9, nombre, 30, 45.5, codigo,
                                                    foto == "-" ? std::nullopt : std::optional(foto),
                                                    categoria, vencimiento, farmacia));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(unica(kPlantilla, QStringLiteral("write")).args(),
                 (QJsonArray{QJsonArray{9}, valor(valores.constData())}));
    }

    // ---- leer para editar ----

    void leerParaEditar_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<ProductoEdit>("esperado");
        // pos_categ_ids [4, 7] yields categoria 4, the first id in the list.
        QTest::newRow("completo")
            << valor(
                   R"([{"id": 9, "name": "Arroz", "standard_price": 30, "list_price": 45.5, "barcode": "746",
                          "default_code": "A-1", "image_256": "Rk9UTw==", "qty_available": 2.5,
                          "pos_categ_ids": [4, 7], "tarin_vencimiento": "2027-03-09"}])")
            << ProductoEdit{9, "Arroz", 30, 45.5, "746", "A-1", "Rk9UTw==", 2.5, 4, "2027-03-09"};
        // Odoo's false for an empty field maps to an empty string, and an empty category list maps
        // to 0.
        QTest::newRow("campos vacíos de Odoo")
            << valor(R"([{"id": 9, "name": false, "standard_price": 0, "list_price": 10, "barcode": false,
                          "default_code": false, "image_256": false, "qty_available": 0, "pos_categ_ids": [],
                          "tarin_vencimiento": false}])")
            << ProductoEdit{9, "", 0, 10, "", "", "", 0, 0, ""};
        // An empty read result is not an error: the ProductoEdit still carries the requested id 9,
        // with every other field empty or zero.
        QTest::newRow("sin registro") << valor("[]") << ProductoEdit{9, "", 0, 0, "", "", "", 0, 0, ""};
    }
    void leerParaEditar()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(ProductoEdit, esperado);
        _falso->responder(kPlantilla, QStringLiteral("read"), respuesta);
        auto d = arrancar(_odoo->productoEditable(9));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // The read must ask for exactly these nine fields, in this order, for id 9.
        QCOMPARE(
            unica(kPlantilla, QStringLiteral("read")).args(),
            valor(R"([[9], ["name", "standard_price", "list_price", "barcode", "default_code", "image_256",
                                "qty_available", "pos_categ_ids", "tarin_vencimiento"]])")
                .toArray());
        QVERIFY(*d->valor == esperado);
    }

    // ---- opciones ----

    void leerOpciones_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<bool>("gravado");
        QTest::addColumn<QString>("error"); // vacío: se lee
        // gravado absent or null both read as true; only an explicit false gives false.
        QTest::newRow("gravado ausente") << valor(R"({"ok": true, "base": 50})") << true << "";
        QTest::newRow("gravado null") << valor(R"({"ok": true, "base": 50, "gravado": null})") << true << "";
        QTest::newRow("gravado false")
            << valor(R"({"ok": true, "base": 50, "gravado": false})") << false << "";
        // Without ok, the server's error text becomes an Odoo error; a reply that is not an object
        // gets the generic "No se pudo leer.".
        QTest::newRow("sin ok, con error")
            << valor(R"({"error": "Ese producto ya no existe."})") << true << "Ese producto ya no existe.";
        QTest::newRow("no es un objeto") << valor("true") << true << "No se pudo leer.";
    }
    void leerOpciones()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(bool, gravado);
        QFETCH(QString, error);
        _falso->responder(kPlantilla, QStringLiteral("precios_producto_app"), respuesta);
        auto d = arrancar(_odoo->preciosProducto(9));
        ESPERAR(d);
        QCOMPARE(unica(kPlantilla, QStringLiteral("precios_producto_app")).args(), QJsonArray{9});
        // Error rows stop after checking the message; success rows go on to check the parsed
        // values.
        if (!error.isEmpty()) {
            QVERIFY(d->esOdooError());
            QCOMPARE(d->textoError(), error);
            return;
        }
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->gravado, gravado);
        QCOMPARE(d->valor->base, 50.0);
        // clasificacion and venta_por are absent from every reply here, so these are the defaults
        // desde fills in.
        QCOMPARE(d->valor->clasificacion, "almacenable");
        QCOMPARE(d->valor->ventaPor, "unidad");
    }

    void leerOpcionesCompletas()
    {
        // OpcionesProducto::desde parses a reply object directly, without the fake server.
        const OpcionesProducto o = OpcionesProducto::desde(
            valor(R"({"ok": true, "clasificacion": "servicio", "venta_por": "libra", "base": 95, "costo": 40,
                      "gravado": true, "reglas": [{"desde": 5, "precio": 90}, {"desde": 10}]})")
                .toObject());
        QCOMPARE(o.clasificacion, "servicio");
        QCOMPARE(o.ventaPor, "libra");
        QCOMPARE(o.costo, 40.0);
        // A rule without precio reads as 0, so {"desde": 10} becomes {10, 0}.
        QCOMPARE(o.reglas, reglas({{5, 90}, {10, 0}}));
        // Un precio que no es número hace fallar la lectura entera.
        QVERIFY_THROWS_EXCEPTION(
            ErrorRed, OpcionesProducto::desde(
                          valor(R"({"base": 1, "reglas": [{"desde": 5, "precio": "90"}]})").toObject()));
    }

    void guardarOpciones_data()
    {
        QTest::addColumn<QList<ReglaPrecio>>("tecleadas");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QList<ReglaPrecio>>("guardadas");
        QTest::addColumn<double>("baseGuardada");
        // Trace: from {10,90}, {0,50}, {5,95} the rule with desde 0 is dropped and the rest are
        // sorted by desde to {5,95}, {10,90}; " 1,250.50 " reads as 1250.5, with the comma taken
        // as grouping.
        QTest::newRow("umbral 0 fuera y ordenadas")
            << reglas({{10, 90}, {0, 50}, {5, 95}}) << " 1,250.50 " << reglas({{5, 95}, {10, 90}}) << 1250.5;
        // leerCampoNumero("") has no value, so the price becomes 0 and that rule is kept; "abc"
        // does not parse, so base stays at the input's 80.
        QTest::newRow("precio vacío queda en 0; base ilegible deja la de entrada")
            << reglas({{12, leerCampoNumero("").value_or(0)}}) << "abc" << reglas({{12, 0}}) << 80.0;
        // A negative price drops its rule, and an empty base also leaves 80.
        QTest::newRow("precio negativo fuera")
            << reglas({{3, -1}, {6, 70}}) << "" << reglas({{6, 70}}) << 80.0;
    }
    void guardarOpciones()
    {
        QFETCH(QList<ReglaPrecio>, tecleadas);
        QFETCH(QString, base);
        QFETCH(QList<ReglaPrecio>, guardadas);
        QFETCH(double, baseGuardada);
        // entrada supplies base 80 and costo 33; costo is expected to pass through unchanged
        // because no argument edits it.
        OpcionesProducto entrada;
        entrada.base = 80;
        entrada.costo = 33;
        // The remaining arguments are expected back as-is in clasificacion, ventaPor and gravado.
        const OpcionesProducto o = opcionesGuardadas(entrada, QStringLiteral("consumible"),
                                                     QStringLiteral("paquete"), false, base, tecleadas);
        QCOMPARE(o.reglas, guardadas);
        QCOMPARE(o.base, baseGuardada);
        QCOMPARE(o.costo, 33.0);
        QCOMPARE(o.clasificacion, "consumible");
        QCOMPARE(o.ventaPor, "paquete");
        QCOMPARE(o.gravado, false);
    }

    void campoNumero()
    {
        // An empty field reads as no value rather than as 0.
        QVERIFY(!leerCampoNumero(QStringLiteral("")));
        QCOMPARE(leerCampoNumero(QStringLiteral(" 1,250.50 ")).value_or(-1), 1250.5);
        // The reverse direction: 0 shows as an empty field, whole numbers show without decimals,
        // and fractions show as they are.
        QCOMPARE(textoCampoNumero(0), QString());
        QCOMPARE(textoCampoNumero(95), "95");
        QCOMPARE(textoCampoNumero(12.5), "12.5");
    }

    void resumen_data()
    {
        QTest::addColumn<QString>("clasificacion");
        QTest::addColumn<QString>("ventaPor");
        QTest::addColumn<QList<ReglaPrecio>>("reglas");
        QTest::addColumn<QString>("esperado");
        // Known classes are capitalized and the count says "rebaja" for one and "rebajas"
        // otherwise; an unlisted class such as "kit" stays as typed, and with no rules the count
        // part is left off.
        QTest::newRow("servicio con dos")
            << "servicio"
            << "unidad" << reglas({{5, 95}, {10, 90}}) << "Servicio · por unidad · 2 rebajas";
        QTest::newRow("una rebaja") << "almacenable"
                                    << "libra" << reglas({{5, 95}}) << "Almacenable · por libra · 1 rebaja";
        QTest::newRow("otra clase, sin reglas") << "kit"
                                                << "paquete" << QList<ReglaPrecio>{} << "kit · por paquete";
    }
    void resumen()
    {
        QFETCH(QString, clasificacion);
        QFETCH(QString, ventaPor);
        QFETCH(QList<ReglaPrecio>, reglas);
        OpcionesProducto o;
        o.clasificacion = clasificacion;
        o.ventaPor = ventaPor;
        o.reglas = reglas;
        // QTEST fetches the "esperado" column of the current row and compares it with the summary.
        QTEST(resumenOpcEditar(o), "esperado");
    }

    // ---- llamadas sueltas ----

    void guardarPreciosManda()
    {
        _falso->responder(kPlantilla, QStringLiteral("guardar_precios_app"), valor(R"({"ok": true})"));
        // Expected args are id, then base, then the rules as objects in the given order: [9, 100,
        // [...]].
        auto d = arrancar(_odoo->guardarPrecios(9, reglas({{5, 95}, {10, 90}}), 100));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(unica(kPlantilla, QStringLiteral("guardar_precios_app")).args(),
                 valor(R"([9, 100, [{"desde": 5, "precio": 95}, {"desde": 10, "precio": 90}]])").toArray());
    }

    void codigoEnUso_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("otro"); // vacío: libre
        // en_uso false gives no name; en_uso true returns nombre, or "otro producto" when nombre
        // is missing.
        QTest::newRow("libre") << valor(R"({"en_uso": false})") << "";
        QTest::newRow("con nombre") << valor(R"({"en_uso": true, "nombre": "[A-1] Arroz"})") << "[A-1] Arroz";
        QTest::newRow("sin nombre") << valor(R"({"en_uso": true})") << "otro producto";
    }
    void codigoEnUso()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, otro);
        _falso->responder(kPlantilla, QStringLiteral("barcode_en_uso"), respuesta);
        // The std::nullopt second argument is sent as JSON null, as the args check below shows.
        auto d = arrancar(_odoo->barcodeEnUso(QStringLiteral("746"), std::nullopt));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->value_or(QString()), otro);
        QCOMPARE(unica(kPlantilla, QStringLiteral("barcode_en_uso")).args(),
                 valor(R"(["746", null])").toArray());
    }

    void duplicarSinOk()
    {
        // ok false with no error text becomes an Odoo error carrying the generic "No se pudo
        // duplicar.".
        _falso->responder(kPlantilla, QStringLiteral("duplicar_producto_app"), valor(R"({"ok": false})"));
        auto d = arrancar(_odoo->duplicarProducto(9));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), "No se pudo duplicar.");
    }

    void clasificacionRechazada()
    {
        // Unlike duplicar, an error object here does not fail the task: the call succeeds and the
        // message comes back as the optional value.
        _falso->responder(kPlantilla, QStringLiteral("fijar_clasificacion_app"),
                          valor(R"({"error": "Clasificación desconocida."})"));
        auto d = arrancar(_odoo->fijarClasificacion(9, QStringLiteral("kit")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->value_or(QString()), "Clasificación desconocida.");
        QCOMPARE(unica(kPlantilla, QStringLiteral("fijar_clasificacion_app")).args(),
                 valor(R"([9, "kit"])").toArray());
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication rather than a QApplication, since none of these
// tests creates widgets.
QTEST_GUILESS_MAIN(PruebaProductoEdit)
#include "prueba_producto_edit.moc"
