// El editor de productos contra tarin-tienda por HTTP real en 127.0.0.1, con las llamadas del programa:
// crear (foto, código, existencia por conteo de inventario, farmacia exenta), categoría, código repetido,
// archivar, duplicar, existencia a mano, clasificación y reglas de precio frente a lo que cobra la venta.

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace RpcTienda;

namespace {

// Model names used in the calls below: product templates, their variants and point-of-sale orders.
const QString plantillas = QStringLiteral("product.template");
const QString variantes = QStringLiteral("product.product");
const QString venta = QStringLiteral("pos.order");

// Lo que lee el editor al abrir un producto.
const QStringList camposEditor{
    QStringLiteral("name"),          QStringLiteral("standard_price"), QStringLiteral("list_price"),
    QStringLiteral("barcode"),       QStringLiteral("default_code"),   QStringLiteral("image_256"),
    QStringLiteral("qty_available"), QStringLiteral("pos_categ_ids"),  QStringLiteral("tarin_vencimiento")};

// Builds a PNG of the given size in one flat color and returns it as a base64 Latin-1 string, the
// form in which image fields are sent to the server.
QString foto(int ancho, int alto)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(QColor(0x2e, 0x7d, 0x32));
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return QString::fromLatin1(r.toBase64());
}

// Decodes a base64 image field and returns its pixel size. The size checks compare against this
// instead of the raw bytes.
QSize tamano(const QJsonValue& base64)
{
    QImage i;
    i.loadFromData(QByteArray::fromBase64(base64.toString().toLatin1()));
    return i.size();
}

// Keyword arguments that carry inventory_mode in the context. Both creating and applying a
// stock.quant count in _crear pass them, and existenciaAMano shows a count created without them is
// refused.
QJsonObject contextoInventario()
{
    return {{QStringLiteral("context"), QJsonObject{{QStringLiteral("inventory_mode"), true}}}};
}

// One sale line for _vender. reglasGuardadasYLaVentaCobraLoGuardado adds a "price" key to it for a
// price written at the till.
QJsonObject pieza(qint64 producto, double qty)
{
    return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
}

// A price rule: from the quantity "desde" onward, the unit price is "precio".
QJsonObject regla(double desde, double precio)
{
    return QJsonObject{{QStringLiteral("desde"), desde}, {QStringLiteral("precio"), precio}};
}

// Reads the "error" text that app methods return inside their result. It is empty when the call
// succeeded or the result is not an object.
QString error(const QJsonValue& v)
{
    return v.toObject().value(QStringLiteral("error")).toString();
}

} // namespace

// All slots share one store, so counters such as low-stock alerts and product totals are compared
// before and after each step, never as absolute values.
class PruebaServidorProductos : public QObject
{
    Q_OBJECT

private slots:
    // Starts the server, creates the "productos" store and logs in to "tienda_productos" with the
    // same password. If any of these checks fails, QtTest skips every other slot.
    void initTestCase();

    void crearComoElFormulario_data();
    void crearComoElFormulario();
    void categoriaNingunaOUna();
    void codigoEnUsoNoEscribeNada_data();
    void codigoEnUsoNoEscribeNada();
    void archivadoSaleDelCatalogoYSusVentasQuedan();
    void duplicar();
    void existenciaAMano();
    void servicioFueraDeBajoInventario();
    void reglasGuardadasYLaVentaCobraLoGuardado();
    // Reinicia el servidor: va al final.
    void baseViejaRecibeSusImpuestos();

private:
    // La creación del formulario: create y, con cantidad, variante, almacén, conteo y aplicarlo.
    qint64 _crear(QJsonObject valores, double cantidad = 0);
    // Returns the first variant id of a template, or 0 when the search returns nothing, because
    // at(0) on an empty array is undefined.
    qint64 _variante(qint64 plantilla);
    // Reads the same fields the product editor reads when it opens a product.
    QJsonObject _editor(qint64 plantilla);
    // Sells the lines with payment "efectivo" through crear_venta_app and returns its result
    // object.
    QJsonObject _vender(const QJsonArray& lineas);
    // Returns the count carried by the "bajo_inventario" alert.
    qint64 _bajos();

    // Declared before the Conexion member, so it is destroyed after it. Its address is passed to
    // that Conexion in initTestCase.
    QNetworkAccessManager _red;
    ServidorTienda _s;
    std::unique_ptr<Conexion> _c;
};

// The database name is the store name with the "tienda_" prefix, and the password is the one the
// store was created with.
void PruebaServidorProductos::initTestCase()
{
    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    const QString clave = QStringLiteral("clave-productos");
    QVERIFY2(_s.crearTienda(QStringLiteral("productos"), QStringLiteral("admin"), clave),
             qPrintable(_s.ultimoError()));
    _c = std::make_unique<Conexion>(&_red, _s.base());
    QVERIFY(_c->entrar(QStringLiteral("tienda_productos"), clave));
}

// Takes values by copy so the four fixed fields can be added without touching the caller's object.
qint64 PruebaServidorProductos::_crear(QJsonObject valores, double cantidad)
{
    // Every test product is stockable, buyable, sellable and shown in the point of sale, whatever
    // the caller passed.
    valores.insert(QStringLiteral("type"), QStringLiteral("product"));
    valores.insert(QStringLiteral("sale_ok"), true);
    valores.insert(QStringLiteral("purchase_ok"), true);
    valores.insert(QStringLiteral("available_in_pos"), true);
    const qint64 id = _c->llamar(plantillas, QStringLiteral("create"), lista(valores)).toInteger();
    // With no quantity, or when create failed, the create result is returned as is; only a
    // positive quantity goes on to the stock count.
    if (id <= 0 || cantidad <= 0) return id;
    // Takes the template's first variant, because stock counts are kept per variant.
    const QJsonArray variante =
        _c->llamar(variantes, QStringLiteral("search_read"),
                   lista(dominio(QStringLiteral("product_tmpl_id"), id).at(0), lista(QStringLiteral("id"))),
                   {{QStringLiteral("limit"), 1}})
            .toArray();
    // The lowest-id internal location is used as the warehouse for the count.
    const QJsonArray almacen =
        _c->llamar(
              QStringLiteral("stock.location"), QStringLiteral("search_read"),
              lista(lista(lista(QStringLiteral("usage"), QStringLiteral("="), QStringLiteral("internal"))),
                    lista(QStringLiteral("id"))),
              {{QStringLiteral("limit"), 1}, {QStringLiteral("order"), QStringLiteral("id asc")}})
            .toArray();
    // Returns -1 when the variant or the location is missing, so the callers' checks for a
    // positive id fail.
    if (variante.isEmpty() || almacen.isEmpty()) return -1;
    // Creating the quant only records the counted quantity. qty_available changes only after the
    // apply call below.
    const QJsonValue conteo =
        _c->llamar(QStringLiteral("stock.quant"), QStringLiteral("create"),
                   lista(QJsonObject{{QStringLiteral("product_id"), variante.at(0)[QStringLiteral("id")]},
                                     {QStringLiteral("location_id"), almacen.at(0)[QStringLiteral("id")]},
                                     {QStringLiteral("inventory_quantity"), cantidad}}),
                   contextoInventario());
    // A failed count also returns -1, even though the template already exists.
    if (conteo.toInteger() <= 0) return -1;
    // Applies the count in inventory mode. Its result is not checked; callers confirm the stock
    // through qty_available or existencia.
    _c->llamar(QStringLiteral("stock.quant"), QStringLiteral("action_apply_inventory"), lista(lista(conteo)),
               contextoInventario());
    return id;
}

qint64 PruebaServidorProductos::_variante(qint64 plantilla)
{
    return _c
        ->llamar(variantes, QStringLiteral("search"), dominio(QStringLiteral("product_tmpl_id"), plantilla))
        .toArray()
        .at(0)
        .toInteger();
}

QJsonObject PruebaServidorProductos::_editor(qint64 plantilla)
{
    return _c->leerUno(plantillas, plantilla, camposEditor);
}

QJsonObject PruebaServidorProductos::_vender(const QJsonArray& lineas)
{
    return _c->llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, QStringLiteral("efectivo")))
        .toObject();
}

// Scans alertas_app and returns the count of the first "bajo_inventario" entry, or 0 when there is
// no such alert.
qint64 PruebaServidorProductos::_bajos()
{
    for (const QJsonValue& a : _c->llamar(venta, QStringLiteral("alertas_app")).toArray())
        if (a[QStringLiteral("tipo")] == QStringLiteral("bajo_inventario"))
            return a[QStringLiteral("cantidad")].toInteger();
    return 0;
}

void PruebaServidorProductos::crearComoElFormulario_data()
{
    QTest::addColumn<QJsonObject>("valores");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<bool>("gravado");
    QTest::addColumn<QSize>("foto256");

    // Prices shared by every row: cost 60 and list price 118.
    const QJsonObject base{{QStringLiteral("standard_price"), 60}, {QStringLiteral("list_price"), 118}};
    QJsonObject completo = base;
    completo.insert(QStringLiteral("image_1920"), foto(600, 400));
    // The barcode is sent with spaces on both sides; the test then expects it back trimmed.
    completo.insert(QStringLiteral("barcode"), QStringLiteral("  7460000000011 "));
    QJsonObject farmacia = base;
    // The (6, 0, ids) command replaces the set of taxes with the given ids. Here the list is
    // empty, so the product is created with no tax.
    farmacia.insert(QStringLiteral("taxes_id"), json("[[6, 0, []]]"));
    farmacia.insert(QStringLiteral("tarin_vencimiento"), QStringLiteral("2031-05-09"));

    // An invalid QSize means no photo was sent, so image_256 must read back as false.
    QTest::newRow("solo nombre y precio") << base << 0.0 << true << QSize();
    // The 600×400 photo keeps its ratio when scaled to 256 wide: 400×256/600 = 170.67, which gives
    // 256×170.
    QTest::newRow("foto, código y existencia") << completo << 12.5 << true << QSize(256, 170);
    QTest::newRow("farmacia sin impuesto") << farmacia << 3.0 << false << QSize();
}

// Lo que el formulario crea es lo que el editor lee después, y la venta cobra el ITBIS que dice taxes_id.
void PruebaServidorProductos::crearComoElFormulario()
{
    QFETCH(QJsonObject, valores);
    QFETCH(double, cantidad);
    QFETCH(bool, gravado);
    QFETCH(QSize, foto256);

    // Using the row's data tag as the product name gives each row its own product in the shared
    // store.
    const QString nombre = QString::fromUtf8(QTest::currentDataTag());
    valores.insert(QStringLiteral("name"), nombre);
    const qint64 id = _crear(valores, cantidad);
    QVERIFY(id > 0);

    const QJsonObject leido = _editor(id);
    QCOMPARE(leido[QStringLiteral("name")].toString(), nombre);
    QCOMPARE(leido[QStringLiteral("list_price")].toDouble(), 118.0);
    QCOMPARE(leido[QStringLiteral("standard_price")].toDouble(), 60.0);
    // With a quantity of 0, _crear skips the count, so qty_available reads 0.
    QCOMPARE(leido[QStringLiteral("qty_available")].toDouble(), cantidad);
    QCOMPARE(leido[QStringLiteral("pos_categ_ids")].toArray(), QJsonArray{});
    const QJsonValue codigo = valores.value(QStringLiteral("barcode"));
    // An unsent barcode reads back as false; a sent one reads back without its surrounding spaces.
    QCOMPARE(leido[QStringLiteral("barcode")],
             codigo.isUndefined() ? QJsonValue(false) : QJsonValue(codigo.toString().trimmed()));
    QCOMPARE(leido[QStringLiteral("tarin_vencimiento")],
             valores.value(QStringLiteral("tarin_vencimiento")).isUndefined()
                 ? QJsonValue(false)
                 : valores.value(QStringLiteral("tarin_vencimiento")));
    if (foto256.isValid()) {
        QCOMPARE(tamano(leido[QStringLiteral("image_256")]), foto256);
        // image_128 is scaled the same way: 400×128/600 = 85.33, which gives 128×85.
        QCOMPARE(
            tamano(_c->leerUno(plantillas, id, {QStringLiteral("image_128")})[QStringLiteral("image_128")]),
            QSize(128, 85));
    } else {
        QCOMPARE(leido[QStringLiteral("image_256")], QJsonValue(false));
    }

    // El impuesto que lee el espejo del catálogo (por la variante) y el que cobra la venta dicen lo mismo.
    const qint64 variante = _variante(id);
    // The taxes are read through the variant, as the catalog mirror reads them, not through the
    // template.
    const QJsonArray impuestos =
        _c->leerUno(variantes, variante, {QStringLiteral("taxes_id")})[QStringLiteral("taxes_id")].toArray();
    // A taxed product carries exactly one tax and an exempt one carries none.
    QCOMPARE(impuestos.size(), gravado ? 1 : 0);
    if (gravado) {
        const QJsonObject itbis = _c->leerUno(QStringLiteral("account.tax"), impuestos.at(0).toInteger(),
                                              {QStringLiteral("amount"), QStringLiteral("type_tax_use")});
        QCOMPARE(itbis[QStringLiteral("amount")].toDouble(), 18.0);
    }
    // A taxed unit at list price 118 charges 118 with 18 of ITBIS inside it (118/1.18 = 100). The
    // exempt row also charges 118 but with 0 ITBIS.
    const QJsonObject v = _vender(lista(pieza(variante, 1)));
    QCOMPARE(v[QStringLiteral("total")].toDouble(), 118.0);
    QCOMPARE(v[QStringLiteral("itbis")].toDouble(), gravado ? 18.0 : 0.0);
    // The sale takes one unit from stock. The row without a quantity therefore expects -1, so the
    // sale is not refused for lack of stock.
    QCOMPARE(existencia(*_c, variante), cantidad - 1);
}

void PruebaServidorProductos::categoriaNingunaOUna()
{
    // A null parent creates a top-level department, and the name comes back trimmed.
    const QJsonObject bebidas = _c->llamar(plantillas, QStringLiteral("crear_departamento_app"),
                                           lista(QStringLiteral(" Bebidas "), QJsonValue::Null))
                                    .toObject();
    const qint64 padre = bebidas[QStringLiteral("id")].toInteger();
    QVERIFY(padre > 0);
    QCOMPARE(bebidas[QStringLiteral("nombre")].toString(), QStringLiteral("Bebidas"));
    // Passing the parent id nests Jugos under Bebidas.
    const QJsonObject jugos = _c->llamar(plantillas, QStringLiteral("crear_departamento_app"),
                                         lista(QStringLiteral("Jugos"), padre))
                                  .toObject();
    const qint64 hija = jugos[QStringLiteral("id")].toInteger();
    // El mismo nombre en el mismo lugar es el mismo departamento.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("crear_departamento_app"),
                        lista(QStringLiteral("JUGOS"), padre))
                 .toObject()[QStringLiteral("id")]
                 .toInteger(),
             hija);
    // parent_id reads as an array whose first element is the parent's id.
    QCOMPARE(_c->leerUno(QStringLiteral("pos.category"), hija,
                         {QStringLiteral("parent_id")})[QStringLiteral("parent_id")]
                 .toArray()
                 .at(0)
                 .toInteger(),
             padre);
    // A name made only of spaces is refused with an error inside the result.
    QVERIFY(!error(_c->llamar(plantillas, QStringLiteral("crear_departamento_app"),
                              lista(QStringLiteral("   "), QJsonValue::Null)))
                 .isEmpty());

    const qint64 id = _crear(
        {{QStringLiteral("name"), QStringLiteral("Jugo de china")}, {QStringLiteral("list_price"), 45}});
    // Writes one category command to the product and requires write to return true.
    const auto escribirCategoria = [&](const char* comando) {
        QCOMPARE(_c->llamar(plantillas, QStringLiteral("write"),
                            lista(lista(id), QJsonObject{{QStringLiteral("pos_categ_ids"), json(comando)}})),
                 QJsonValue(true));
    };
    // Replaces the product's categories with just the child department.
    escribirCategoria(qPrintable(QStringLiteral("[[6, 0, [%1]]]").arg(hija)));
    QCOMPARE(_editor(id)[QStringLiteral("pos_categ_ids")].toArray(), QJsonArray{hija});
    // La pantalla de venta la halla desde la categoría de arriba.
    const QJsonArray enBebidas =
        _c->llamar(variantes, QStringLiteral("search"),
                   lista(lista(lista(QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), padre))))
            .toArray();
    // In the whole store, only this product's variant is found under Bebidas.
    QCOMPARE(enBebidas, QJsonArray{_variante(id)});
    // The (5, 0, 0) command clears every category, leaving an empty list.
    escribirCategoria("[[5, 0, 0]]");
    QCOMPARE(_editor(id)[QStringLiteral("pos_categ_ids")].toArray(), QJsonArray{});
}

void PruebaServidorProductos::codigoEnUsoNoEscribeNada_data()
{
    QTest::addColumn<QString>("camino");
    QTest::newRow("create") << QStringLiteral("create");
    QTest::newRow("write") << QStringLiteral("write");
    QTest::newRow("asignar_barcode") << QStringLiteral("asignar_barcode");
}

// Un código que ya tiene otro producto se rechaza por los tres caminos, nombrando al otro, sin escribir nada.
void PruebaServidorProductos::codigoEnUsoNoEscribeNada()
{
    QFETCH(QString, camino);
    // Each row gets its own code from the length of its path name: "create" ends in 6, "write" in
    // 5 and "asignar_barcode" in 15. The rows therefore never clash in the shared store.
    const QString codigo = QStringLiteral("746100000%1").arg(camino.size());
    const qint64 dueno = _crear({{QStringLiteral("name"), QStringLiteral("Café molido")},
                                 {QStringLiteral("default_code"), QStringLiteral("CAF-%1").arg(camino)},
                                 {QStringLiteral("list_price"), 150},
                                 {QStringLiteral("barcode"), codigo}});
    QVERIFY(dueno > 0);
    // A product's name as the error messages show it: the internal code in brackets, then the
    // name.
    const QString otro = QStringLiteral("[CAF-%1] Café molido").arg(camino);
    const qint64 otroProducto =
        _crear({{QStringLiteral("name"), QStringLiteral("Té verde")}, {QStringLiteral("list_price"), 80}});
    // Counted before the attempt, to prove afterwards that a refused create left no new product.
    const qint64 productosAntes = _c->contar(plantillas);

    QString mensaje;
    if (camino == u"create") {
        // sobre returns the whole envelope, so the error's class name and message can be read from
        // it.
        const QJsonObject s =
            _c->sobre(plantillas, camino,
                      lista(QJsonObject{{QStringLiteral("name"), QStringLiteral("Copia pirata")},
                                        {QStringLiteral("barcode"), codigo}}));
        QCOMPARE(datoDeError(s, QStringLiteral("name")), QStringLiteral("odoo.exceptions.ValidationError"));
        mensaje = datoDeError(s, QStringLiteral("message"));
    } else if (camino == u"write") {
        // El nombre va en la misma escritura: todo o nada.
        const QJsonObject s = _c->sobre(
            plantillas, camino,
            lista(lista(otroProducto), QJsonObject{{QStringLiteral("name"), QStringLiteral("Té negro")},
                                                   {QStringLiteral("barcode"), codigo}}));
        QCOMPARE(datoDeError(s, QStringLiteral("name")), QStringLiteral("odoo.exceptions.ValidationError"));
        mensaje = datoDeError(s, QStringLiteral("message"));
    } else {
        // asignar_barcode reports the clash as an error inside its result, not as a raised
        // exception.
        mensaje = error(_c->llamar(plantillas, camino, lista(otroProducto, codigo)));
    }
    // On every path the message names the product that already holds the code.
    QVERIFY2(mensaje.contains(otro), qPrintable(mensaje));
    QCOMPARE(_c->contar(plantillas), productosAntes);
    const QJsonObject intacto = _editor(otroProducto);
    QCOMPARE(intacto[QStringLiteral("name")].toString(), QStringLiteral("Té verde"));
    QCOMPARE(intacto[QStringLiteral("barcode")], QJsonValue(false));

    // La pregunta del editor antes de tomar un código: el del dueño no cuenta para sí mismo.
    const QJsonObject enUso =
        _c->llamar(plantillas, QStringLiteral("barcode_en_uso"), lista(codigo, QJsonValue::Null)).toObject();
    QCOMPARE(enUso[QStringLiteral("en_uso")], QJsonValue(true));
    QCOMPARE(enUso[QStringLiteral("nombre")].toString(), otro);
    // Passing the owner's own id excludes it, so its own code is not reported as in use.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("barcode_en_uso"), lista(codigo, dueno))
                 .toObject()[QStringLiteral("en_uso")],
             QJsonValue(false));

    // Archivado, el dueño suelta el código: ya no está en uso y otro lo toma por el mismo camino.
    QVERIFY(_c->llamar(plantillas, QStringLiteral("write"),
                       lista(lista(dueno), QJsonObject{{QStringLiteral("active"), false}}))
                .toBool());
    // Once the owner is archived, the code is free for any product.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("barcode_en_uso"), lista(codigo, QJsonValue::Null))
                 .toObject()[QStringLiteral("en_uso")],
             QJsonValue(false));
    // The freed code is taken again through the same path the row refused before.
    if (camino == u"create") {
        QVERIFY(_crear({{QStringLiteral("name"), QStringLiteral("Café nuevo")},
                        {QStringLiteral("barcode"), codigo}}) > 0);
    } else if (camino == u"write") {
        QVERIFY(_c->llamar(plantillas, camino,
                           lista(lista(otroProducto), QJsonObject{{QStringLiteral("barcode"), codigo}}))
                    .toBool());
    } else {
        QCOMPARE(_c->llamar(plantillas, camino, lista(otroProducto, codigo)).toObject()[QStringLiteral("ok")],
                 QJsonValue(true));
    }
    // At the end, the archived owner no longer carries the code.
    QCOMPARE(_c->leerUno(plantillas, dueno, {QStringLiteral("barcode")})[QStringLiteral("barcode")],
             QJsonValue(false));
}

void PruebaServidorProductos::archivadoSaleDelCatalogoYSusVentasQuedan()
{
    // Ten units in stock, so the sale of two below goes through.
    const qint64 id = _crear({{QStringLiteral("name"), QStringLiteral("Galletas de avena")},
                              {QStringLiteral("default_code"), QStringLiteral("GAL-1")},
                              {QStringLiteral("barcode"), QStringLiteral("7462000000019")},
                              {QStringLiteral("list_price"), 35}},
                             10);
    const qint64 variante = _variante(id);
    // The order's name is kept to find this sale again in the history later.
    const QString vendida = _vender(lista(pieza(variante, 2)))[QStringLiteral("name")].toString();
    QVERIFY(!vendida.isEmpty());
    // The variant's write_date before archiving. It is the lower bound later used to fetch changed
    // records, the way the offline mirror does.
    const QString marca =
        _c->leerUno(variantes, variante, {QStringLiteral("write_date")})[QStringLiteral("write_date")]
            .toString();

    // Archives the whole template by writing active = false.
    QVERIFY(_c->llamar(plantillas, QStringLiteral("write"),
                       lista(lista(id), QJsonObject{{QStringLiteral("active"), false}}))
                .toBool());

    // La búsqueda de la pantalla de venta, por nombre y por código, y el escaneo.
    for (const QString& texto :
         {QStringLiteral("avena"), QStringLiteral("GAL-1"), QStringLiteral("7462000000019")}) {
        // In prefix notation: sale_ok AND (name OR internal code OR barcode), each compared with
        // ilike against the same text.
        const QJsonArray dominio =
            lista(lista(QStringLiteral("sale_ok"), QStringLiteral("="), true), QStringLiteral("|"),
                  QStringLiteral("|"), lista(QStringLiteral("name"), QStringLiteral("ilike"), texto),
                  lista(QStringLiteral("default_code"), QStringLiteral("ilike"), texto),
                  lista(QStringLiteral("barcode"), QStringLiteral("ilike"), texto));
        // Without active_test in the context, the default search leaves out archived records, so
        // none of the three texts finds the product.
        QCOMPARE(
            _c->llamar(variantes, QStringLiteral("search_read"), lista(dominio, lista(QStringLiteral("id"))))
                .toArray(),
            QJsonArray{});
        // Lookup by code finds nothing and returns an empty object.
        QCOMPARE(_c->llamar(plantillas, QStringLiteral("buscar_por_codigo"), lista(texto)).toObject(),
                 QJsonObject{});
    }
    // El espejo sin red pide lo cambiado desde su marca con archivados: lo ve llegar como archivado y lo
    // quita.
    const QJsonArray cambiados =
        _c->llamar(variantes, QStringLiteral("search_read"),
                   lista(lista(lista(QStringLiteral("write_date"), QStringLiteral(">="), marca)),
                         lista(QStringLiteral("id"), QStringLiteral("active"), QStringLiteral("sale_ok"))),
                   {{QStringLiteral("context"), QJsonObject{{QStringLiteral("active_test"), false}}}})
            .toArray();
    const auto suyo = std::find_if(cambiados.begin(), cambiados.end(), [&](const QJsonValue& v) {
        return v[QStringLiteral("id")].toInteger() == variante;
    });
    QVERIFY(suyo != cambiados.end());
    // The mirror sees the variant arrive with active false, which tells it to drop the product.
    QCOMPARE((*suyo)[QStringLiteral("active")], QJsonValue(false));
    // Selling an archived variant is refused with an error in the result.
    QVERIFY(!error(_vender(lista(pieza(variante, 1)))).isEmpty());

    // Su historial queda: la venta y su línea siguen con el producto.
    bool hallada = false;
    // The earlier sale is still listed, and its first line still points at the archived variant.
    for (const QJsonValue& v : _c->llamar(venta, QStringLiteral("ventas_recientes")).toArray())
        if (v[QStringLiteral("name")] == vendida) {
            hallada = true;
            QCOMPARE(v[QStringLiteral("lineas")].toArray().at(0)[QStringLiteral("product_id")].toInteger(),
                     variante);
        }
    QVERIFY(hallada);
}

void PruebaServidorProductos::duplicar()
{
    // A fresh department whose id the copy must keep.
    const qint64 categoria = _c->llamar(plantillas, QStringLiteral("crear_departamento_app"),
                                        lista(QStringLiteral("Jarabes"), QJsonValue::Null))
                                 .toObject()[QStringLiteral("id")]
                                 .toInteger();
    // The original has both codes, both prices, a 64×64 photo, no tax, one category and a stock of
    // 7.
    const qint64 id = _crear({{QStringLiteral("name"), QStringLiteral("Jarabe para la tos")},
                              {QStringLiteral("default_code"), QStringLiteral("JAR-1")},
                              {QStringLiteral("barcode"), QStringLiteral("7463000000017")},
                              {QStringLiteral("list_price"), 250},
                              {QStringLiteral("standard_price"), 180},
                              {QStringLiteral("image_1920"), foto(64, 64)},
                              {QStringLiteral("taxes_id"), json("[[6, 0, []]]")},
                              {QStringLiteral("pos_categ_ids"), lista(lista(6, 0, lista(categoria)))}},
                             7);
    // Sets base price 250 and one rule (from 3 units at 230), so the rules can be checked on the
    // copy.
    QCOMPARE(
        _c->llamar(plantillas, QStringLiteral("guardar_precios_app"), lista(id, 250, lista(regla(3, 230))))
            .toObject()[QStringLiteral("ok")],
        QJsonValue(true));

    const QJsonObject r =
        _c->llamar(plantillas, QStringLiteral("duplicar_producto_app"), lista(id)).toObject();
    QCOMPARE(r[QStringLiteral("ok")], QJsonValue(true));
    const qint64 copia = r[QStringLiteral("id")].toInteger();
    // The copy is a new template, not the original's id.
    QVERIFY(copia > 0 && copia != id);

    const QJsonObject leida = _editor(copia);
    QCOMPARE(leida[QStringLiteral("name")].toString(), QStringLiteral("Jarabe para la tos (copia)"));
    // The barcode and internal code are cleared on the copy, since both identify a product. The
    // stock is not copied either.
    QCOMPARE(leida[QStringLiteral("barcode")], QJsonValue(false));
    QCOMPARE(leida[QStringLiteral("default_code")], QJsonValue(false));
    QCOMPARE(leida[QStringLiteral("qty_available")].toDouble(), 0.0);
    QCOMPARE(leida[QStringLiteral("list_price")].toDouble(), 250.0);
    QCOMPARE(leida[QStringLiteral("standard_price")].toDouble(), 180.0);
    QCOMPARE(leida[QStringLiteral("pos_categ_ids")].toArray(), QJsonArray{categoria});
    // A 64×64 photo stays 64×64 in image_256; the image is not enlarged.
    QCOMPARE(tamano(leida[QStringLiteral("image_256")]), QSize(64, 64));
    const QJsonObject opciones =
        _c->llamar(plantillas, QStringLiteral("precios_producto_app"), lista(copia)).toObject();
    // The copy keeps the original's lack of tax and its price rules.
    QCOMPARE(opciones[QStringLiteral("gravado")], QJsonValue(false));
    QCOMPARE(opciones[QStringLiteral("reglas")].toArray(), lista(regla(3, 230)));
    // El original no cambia y se vende como antes.
    QCOMPARE(_editor(id)[QStringLiteral("qty_available")].toDouble(), 7.0);
    QCOMPARE(_editor(id)[QStringLiteral("barcode")].toString(), QStringLiteral("7463000000017"));
}

void PruebaServidorProductos::existenciaAMano()
{
    const qint64 id = _crear(
        {{QStringLiteral("name"), QStringLiteral("Aceite 1 L")}, {QStringLiteral("list_price"), 210}}, 10);
    // The stock is replaced by a value that need not be whole: 10 becomes 9.9.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("fijar_existencia_app"), lista(id, 9.9))
                 .toObject()[QStringLiteral("ok")],
             QJsonValue(true));
    QCOMPARE(_editor(id)[QStringLiteral("qty_available")].toDouble(), 9.9);
    // A negative stock is refused with an error inside the result.
    QVERIFY(!error(_c->llamar(plantillas, QStringLiteral("fijar_existencia_app"), lista(id, -3))).isEmpty());
    // A string instead of a number raises a ValidationError instead of returning an error, so
    // sobre is used to read the envelope.
    QCOMPARE(datoDeError(_c->sobre(plantillas, QStringLiteral("fijar_existencia_app"),
                                   lista(id, QStringLiteral("9"))),
                         QStringLiteral("name")),
             QStringLiteral("odoo.exceptions.ValidationError"));
    // Neither refusal changed the stock.
    QCOMPARE(_editor(id)[QStringLiteral("qty_available")].toDouble(), 9.9);
    // Un conteo fuera del modo inventario no se acepta.
    QCOMPARE(datoDeError(_c->sobre(QStringLiteral("stock.quant"), QStringLiteral("create"),
                                   lista(QJsonObject{{QStringLiteral("product_id"), _variante(id)},
                                                     {QStringLiteral("location_id"), 1},
                                                     {QStringLiteral("inventory_quantity"), 1}})),
                         QStringLiteral("name")),
             QStringLiteral("odoo.exceptions.ValidationError"));
    QCOMPARE(_editor(id)[QStringLiteral("qty_available")].toDouble(), 9.9);
}

void PruebaServidorProductos::servicioFueraDeBajoInventario()
{
    // Two units, so the checks below can see whether this product stops counting toward low stock.
    const qint64 id = _crear(
        {{QStringLiteral("name"), QStringLiteral("Recarga de gas")}, {QStringLiteral("list_price"), 500}}, 2);
    const qint64 variante = _variante(id);
    // The count depends on the whole shared store, so only the change after reclassifying is
    // compared.
    const qint64 bajos = _bajos();
    QVERIFY(bajos >= 1);
    // The managers' summary keeps its own low-stock count, which must also drop by one.
    const qint64 resumen = _c->llamar(venta, QStringLiteral("resumen_gerencial"))
                               .toObject()[QStringLiteral("bajo_inventario")]
                               .toInteger();

    QCOMPARE(_c->llamar(plantillas, QStringLiteral("fijar_clasificacion_app"),
                        lista(id, QStringLiteral("servicio")))
                 .toObject()[QStringLiteral("ok")],
             QJsonValue(true));
    // As a service the product leaves both counts, which proves it was counted before.
    QCOMPARE(_bajos(), bajos - 1);
    QCOMPARE(_c->llamar(venta, QStringLiteral("resumen_gerencial"))
                 .toObject()[QStringLiteral("bajo_inventario")]
                 .toInteger(),
             resumen - 1);
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("precios_producto_app"), lista(id))
                 .toObject()[QStringLiteral("clasificacion")]
                 .toString(),
             QStringLiteral("servicio"));

    // Ni la venta, ni la existencia a mano, ni un conteo le mueven existencias.
    QVERIFY(!_vender(lista(pieza(variante, 3))).contains(QStringLiteral("error")));
    // The variant then reads 0: neither the 2 counted before nor 2 − 3.
    QCOMPARE(existencia(*_c, variante), 0.0);
    // Setting stock by hand is refused for a service.
    QVERIFY(!error(_c->llamar(plantillas, QStringLiteral("fijar_existencia_app"), lista(id, 4))).isEmpty());
    // A count inside inventory mode is also refused, but this time as UserError, unlike the
    // ValidationError raised without the context.
    QCOMPARE(datoDeError(_c->sobre(QStringLiteral("stock.quant"), QStringLiteral("create"),
                                   lista(QJsonObject{{QStringLiteral("product_id"), variante},
                                                     {QStringLiteral("location_id"), 1},
                                                     {QStringLiteral("inventory_quantity"), 4}}),
                                   contextoInventario()),
                         QStringLiteral("name")),
             QStringLiteral("odoo.exceptions.UserError"));
    QCOMPARE(existencia(*_c, variante), 0.0);
    // A classification name the server doesn't accept is refused.
    QVERIFY(!error(_c->llamar(plantillas, QStringLiteral("fijar_clasificacion_app"),
                              lista(id, QStringLiteral("mueble"))))
                 .isEmpty());
}

// Las reglas se guardan y se devuelven; la venta cobra lo que manda la caja (precio de lista o uno escrito
// para la venta), que es lo que el cajero vio y cobró, y el servidor guarda ese mismo total.
void PruebaServidorProductos::reglasGuardadasYLaVentaCobraLoGuardado()
{
    // List price 95 and 100 units in stock.
    const qint64 id = _crear(
        {{QStringLiteral("name"), QStringLiteral("Refresco 2 L")}, {QStringLiteral("list_price"), 95}}, 100);
    const qint64 variante = _variante(id);
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("fijar_clasificacion_app"),
                        lista(id, QStringLiteral("almacenable")))
                 .toObject()[QStringLiteral("ok")],
             QJsonValue(true));
    QCOMPARE(
        _c->llamar(plantillas, QStringLiteral("fijar_venta_por_app"), lista(id, QStringLiteral("paquete")))
            .toObject()[QStringLiteral("ok")],
        QJsonValue(true));
    // Saves base price 100 and two rules, sent out of order: from 12 at 85 and from 6 at 90.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("guardar_precios_app"),
                        lista(id, 100, lista(regla(12, 85), regla(6, 90))))
                 .toObject()[QStringLiteral("ok")],
             QJsonValue(true));
    // Turns ITBIS off, so the variant ends with no tax.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("fijar_itbis_app"), lista(id, false))
                 .toObject()[QStringLiteral("ok")],
             QJsonValue(true));

    // Reads back everything set above in one call.
    const QJsonObject opciones =
        _c->llamar(plantillas, QStringLiteral("precios_producto_app"), lista(id)).toObject();
    QCOMPARE(opciones[QStringLiteral("ok")], QJsonValue(true));
    QCOMPARE(opciones[QStringLiteral("clasificacion")].toString(), QStringLiteral("almacenable"));
    QCOMPARE(opciones[QStringLiteral("venta_por")].toString(), QStringLiteral("paquete"));
    QCOMPARE(opciones[QStringLiteral("base")].toDouble(), 100.0);
    QCOMPARE(opciones[QStringLiteral("gravado")], QJsonValue(false));
    // The rules come back ordered by quantity: (6, 90) then (12, 85).
    QCOMPARE(opciones[QStringLiteral("reglas")].toArray(), lista(regla(6, 90), regla(12, 85)));
    QCOMPARE(
        _c->leerUno(variantes, variante, {QStringLiteral("taxes_id")})[QStringLiteral("taxes_id")].toArray(),
        QJsonArray{});

    // Dos rebajas desde la misma cantidad: negativa, y lo guardado sigue igual.
    QVERIFY(!error(_c->llamar(plantillas, QStringLiteral("guardar_precios_app"),
                              lista(id, 120, lista(regla(5, 80), regla(5, 70)))))
                 .isEmpty());
    // The whole stored set, base price included, stays exactly as read before the refused save.
    QCOMPARE(_c->llamar(plantillas, QStringLiteral("precios_producto_app"), lista(id)).toObject(), opciones);

    // 12 a precio de lista (lo que muestra el carrito) y 6 con el precio escrito para la venta.
    QJsonObject escrito = pieza(variante, 6);
    escrito.insert(QStringLiteral("price"), 90);
    const QJsonObject v = _vender(lista(pieza(variante, 12), escrito));
    // 12 × 100 + 6 × 90 = 1200 + 540 = 1740.
    const double cobrado = 12 * 100.0 + 6 * 90.0;
    QCOMPARE(v[QStringLiteral("total")].toDouble(), cobrado);
    // No tax is charged because ITBIS was turned off above.
    QCOMPARE(v[QStringLiteral("itbis")].toDouble(), 0.0);
    // The stored order keeps the same total and tax as the sale's answer.
    const QJsonObject guardada = _c->leerUno(venta, v[QStringLiteral("id")].toInteger(),
                                             {QStringLiteral("amount_total"), QStringLiteral("amount_tax")});
    QCOMPARE(guardada[QStringLiteral("amount_total")].toDouble(), cobrado);
    QCOMPARE(guardada[QStringLiteral("amount_tax")].toDouble(), 0.0);
    // Both lines take stock: 100 − 12 − 6 = 82.
    QCOMPARE(existencia(*_c, variante), 100.0 - 18);
}

// Una base de antes de taxes_id (sin la tabla de impuestos ni la de sus enlaces) los recibe al abrirse: cada
// producto con ITBIS lo enlaza, el exento queda sin impuesto y cambia su write_date para que el espejo del
// catálogo, que lo había guardado gravado, lo vuelva a leer.
void PruebaServidorProductos::baseViejaRecibeSusImpuestos()
{
    // Without taxes_id, this product gets the default tax.
    const qint64 gravado = _variante(_crear(
        {{QStringLiteral("name"), QStringLiteral("Arroz de antes")}, {QStringLiteral("list_price"), 60}}));
    const qint64 exento = _variante(_crear({{QStringLiteral("name"), QStringLiteral("Aspirina de antes")},
                                            {QStringLiteral("list_price"), 40},
                                            {QStringLiteral("taxes_id"), json("[[6, 0, []]]")}}));
    // The SQLite file is edited only while the server is stopped.
    _s.detener();
    const QString viejo = QStringLiteral("2020-01-01 00:00:00");
    const QString conexion = QStringLiteral("base-vieja");
    {
        // A named connection, so it can be removed after the block without touching the default
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        // The store's file sits under tiendas/ in the server's data folder, named after the
        // database.
        db.setDatabaseName(
            QDir(_s.carpetaDatos()).filePath(QStringLiteral("tiendas/tienda_productos.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Drops the tax table and its link table and forgets the migration steps that create them,
        // so reopening runs those steps again. Setting every write_date to one old value lets the
        // test see which products were touched.
        for (const QString& sql :
             {QStringLiteral("DROP TABLE product_template_taxes_id_rel"),
              QStringLiteral("DROP TABLE account_tax"),
              QStringLiteral("DELETE FROM tarin_migracion WHERE paso LIKE '%account_tax%' OR paso LIKE "
                             "'%taxes_id%' OR paso LIKE 'datos impuestos%'"),
              QStringLiteral("UPDATE product_template SET write_date = '%1'").arg(viejo),
              QStringLiteral("UPDATE product_product SET write_date = '%1'").arg(viejo)})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // Called after the block ends, when db and q no longer exist; Qt warns about removing a
    // connection that is still in use.
    QSqlDatabase::removeDatabase(conexion);
    // Restarting opens the edited database and runs the forgotten steps.
    QVERIFY2(_s.reiniciar(), qPrintable(_s.ultimoError()));
    QVERIFY(_c->entrar(QStringLiteral("tienda_productos"), QStringLiteral("clave-productos")));

    const QStringList campos{QStringLiteral("taxes_id"), QStringLiteral("write_date")};
    const QJsonObject a = _c->leerUno(variantes, gravado, campos);
    const QJsonObject b = _c->leerUno(variantes, exento, campos);
    // The product that had ITBIS is linked again to one tax of 18.
    QCOMPARE(a[QStringLiteral("taxes_id")].toArray().size(), 1);
    QCOMPARE(_c->leerUno(QStringLiteral("account.tax"),
                         a[QStringLiteral("taxes_id")].toArray().at(0).toInteger(),
                         {QStringLiteral("amount")})[QStringLiteral("amount")]
                 .toDouble(),
             18.0);
    // Linking the tax leaves this product's write_date at the old value.
    QCOMPARE(a[QStringLiteral("write_date")].toString(), viejo);
    QCOMPARE(b[QStringLiteral("taxes_id")].toArray(), QJsonArray{});
    // The exempt product's write_date moves forward. Text comparison works here because the dates
    // are written year first.
    QVERIFY(b[QStringLiteral("write_date")].toString() > viejo);
    // Los productos nuevos siguen con el mismo ITBIS.
    const qint64 nuevo = _variante(_crear(
        {{QStringLiteral("name"), QStringLiteral("Arroz de ahora")}, {QStringLiteral("list_price"), 60}}));
    // A product created after the migration gets the same tax ids as the migrated one.
    QCOMPARE(_c->leerUno(variantes, nuevo, campos)[QStringLiteral("taxes_id")],
             a[QStringLiteral("taxes_id")]);
}

// Runs under QCoreApplication: the images here are only filled and encoded, never shown.
QTEST_GUILESS_MAIN(PruebaServidorProductos)
#include "prueba_servidor_productos.moc"
