// Espejo local del catálogo contra el servidor falso (HTTP real): carga completa en páginas, refresco
// incremental que trae justo lo cambiado, búsquedas sin red, archivos dañados y refrescos que fallan o
// se cruzan.

#include "core/selling/espejo_catalogo.h"
#include "core/server/odoo.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/tarea.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;

namespace {

// Model and method names under which the fake server stores and records product, template and
// category search_read calls.
const QString kProducto = QStringLiteral("product.product");
const QString kPlantilla = QStringLiteral("product.template");
const QString kCategoria = QStringLiteral("pos.category");
const QString kLeer = QStringLiteral("search_read");

// One product as the tests describe it. By default it is active, saleable and taxed with tax 1; an
// empty impuestos array marks it as untaxed.
struct Datos
{
    // Also used to derive the template id: id + 5000.
    int id;
    QString nombre;
    double precio;
    // The write_date string that the server reports for this product.
    QString escrito;
    QString codigo = {};
    QString referencia = {};
    QJsonArray categorias = {};
    bool activo = true;
    bool vendible = true;
    QJsonValue impuestos = QJsonArray{1};
};

QJsonValue textoO(const QString& t)
{
    // The server sends false instead of an empty string for an unset text field, so empty
    // references and barcodes are sent the same way.
    return t.isEmpty() ? QJsonValue(false) : QJsonValue(t);
}

// Un registro de product.product como lo manda el servidor.
QJsonObject registro(const Datos& d)
{
    // Builds the display name as "[reference] name" when there is a reference, e.g. "[NV] Nuevo";
    // otherwise it is the bare name.
    const QString mostrar =
        d.referencia.isEmpty() ? d.nombre : QStringLiteral("[%1] %2").arg(d.referencia, d.nombre);
    // Every product has stock 3 and the unit "Unidades", which is why the expected Articulo values
    // below carry 3 and "Unidades".
    return QJsonObject{{QStringLiteral("id"), d.id},
                       {QStringLiteral("product_tmpl_id"), QJsonArray{d.id + 5000, mostrar}},
                       {QStringLiteral("display_name"), mostrar},
                       {QStringLiteral("name"), d.nombre},
                       {QStringLiteral("default_code"), textoO(d.referencia)},
                       {QStringLiteral("barcode"), textoO(d.codigo)},
                       {QStringLiteral("lst_price"), d.precio},
                       {QStringLiteral("uom_id"), QJsonArray{1, QStringLiteral("Unidades")}},
                       {QStringLiteral("pos_categ_ids"), d.categorias},
                       {QStringLiteral("qty_available"), 3},
                       {QStringLiteral("write_date"), d.escrito},
                       {QStringLiteral("active"), d.activo},
                       {QStringLiteral("sale_ok"), d.vendible},
                       {QStringLiteral("taxes_id"), d.impuestos}};
}

// Turns test products into the JSON array a search_read reply carries, keeping their order.
QJsonArray lista(const QList<Datos>& datos)
{
    QJsonArray r;
    for (const Datos& d : datos)
        r.append(registro(d));
    return r;
}

// Answers are listed in server order, not id order, and each parent_id is either false or an [id,
// name] pair.
QJsonArray categoriasServidor()
{
    // Bebidas (1) > Jugos (2) > Naturales (4); Limpieza (3).
    return QJsonArray{
        QJsonObject{{"id", 1}, {"name", "Bebidas"}, {"parent_id", false}},
        QJsonObject{{"id", 2}, {"name", "Jugos"}, {"parent_id", QJsonArray{1, "Bebidas"}}},
        QJsonObject{{"id", 4}, {"name", "Naturales"}, {"parent_id", QJsonArray{2, "Bebidas / Jugos"}}},
        QJsonObject{{"id", 3}, {"name", "Limpieza"}, {"parent_id", false}}};
}

// Un catálogo pequeño para las búsquedas.
QList<Datos> catalogoChico()
{
    // Each product is chosen for a search case. Product 4 has no barcode, but its reference equals
    // product 2's barcode. Product 3 is untaxed and has % in its name and _ in its reference.
    // Product 5 has an uppercase non-ASCII name and two categories.
    return {{1, QStringLiteral("Jabón de cuaba"), 45, QStringLiteral("2024-05-01 10:00:00"),
             QStringLiteral("7460001"), QStringLiteral("JC-1"), QJsonArray{3}},
            {2, QStringLiteral("Jugo de china"), 60, QStringLiteral("2024-05-01 10:00:00"),
             QStringLiteral("7460002"), QString(), QJsonArray{2}},
            {3, QStringLiteral("Agua 100% pura"), 25, QStringLiteral("2024-05-01 10:00:00"),
             QStringLiteral("7460003"), QStringLiteral("A_1"), QJsonArray{1}, true, true, QJsonArray{}},
            {4, QStringLiteral("Jugo de chinola"), 65, QStringLiteral("2024-05-01 10:00:00"), QString(),
             QStringLiteral("7460002"), QJsonArray{4}},
            {5, QStringLiteral("JABÓN líquido"), 120, QStringLiteral("2024-05-01 10:00:00"), QString(),
             QStringLiteral("JL"), QJsonArray{3, 1}}};
}

// Keeps the order of the list, so the tests can check result order.
QList<int> ids(const QList<Articulo>& l)
{
    QList<int> r;
    for (const Articulo& a : l)
        r.append(a.id());
    return r;
}

} // namespace

class PruebaEspejoCatalogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    // The fake HTTP server that the Odoo client in _odoo talks to; it records each call for the
    // checks.
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;

    // The SQLite file lives in the per-test temporary folder, so each test starts without a
    // catalogue file.
    QString ruta() const { return _entorno->carpeta() + QStringLiteral("/catalogo/prueba.sqlite"); }

    // Refresca y espera; falla la prueba si el refresco lanza.
    EspejoCatalogo::Refresco refrescar(EspejoCatalogo& espejo)
    {
        // arrancar starts the refresh task. qWaitFor keeps the event loop running until the task
        // finishes or 15 s pass. qFatal aborts the whole test run, not just the current test.
        auto d = arrancar(espejo.refrescar(_odoo));
        if (!QTest::qWaitFor([&] { return d->listo; }, 15000)) qFatal("el refresco no terminó");
        if (d->error) qFatal("el refresco falló: %s", qPrintable(d->textoError()));
        return *d->valor;
    }

    // Todo lo que hay en el espejo, por id.
    static QMap<int, ProductoEspejo> volcado(const EspejoCatalogo& espejo)
    {
        // An empty text, no category and a limit of one million list every product; each listed id
        // is then read back in full with producto.
        QMap<int, ProductoEspejo> r;
        for (const Articulo& a : espejo.buscar(QString(), std::nullopt, 1000000))
            r.insert(a.id(), *espejo.producto(a.id()));
        return r;
    }

    void cargarChico(EspejoCatalogo& espejo)
    {
        // The product search replies with the small catalogue of five products, and the refresh
        // must report that it ran.
        _falso->fijar(kProducto, kLeer, lista(catalogoChico()));
        QVERIFY(refrescar(espejo).hecho);
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh folder, server and client. Categories are answered from
        // categoriasServidor, and the template search returns nothing unless a test sets it.
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2,
                            QStringLiteral("session_id=x"), QStringLiteral("admin"), QStringLiteral("clave"));
        _falso->responder(kCategoria, kLeer, categoriasServidor());
        _falso->responder(kPlantilla, kLeer, QJsonArray{});
    }
    void cleanup()
    {
        // Torn down in reverse order of creation: the client first, then the server it uses, then
        // the folder.
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // Carga completa en dos páginas y después un refresco que trae un precio nuevo (en la variante y en la
    // plantilla, que no toca el write_date de la variante), un producto nuevo, uno archivado, uno que dejó
    // de venderse y un código de barras nuevo: el espejo cambia exactamente en eso.
    void cargaCompletaYRefrescoIncremental()
    {
        // A new file opens but counts as not loaded until the first refresh completes.
        EspejoCatalogo espejo(ruta());
        QVERIFY(espejo.abierto());
        QVERIFY(!espejo.cargado());

        QList<Datos> pagina1;
        // Dates grow with the id (minute i / 100), so the last row of page 1 is the newest. The
        // barcode is 74600 followed by the 5-digit id, e.g. id 10 gives "7460000010". Categories
        // cycle through 1, 2 and 3. The totals below (1002 saved, id > 1000) mean kPagina is 1000
        // here.
        for (int i = 1; i <= EspejoCatalogo::kPagina; ++i)
            pagina1.append({i, QStringLiteral("Producto %1").arg(i, 4, 10, QLatin1Char('0')), double(i),
                            QStringLiteral("2024-05-01 08:%1:00").arg(i / 100, 2, 10, QLatin1Char('0')),
                            QStringLiteral("74600%1").arg(i, 5, 10, QLatin1Char('0')), QString(),
                            QJsonArray{1 + i % 3}});
        // Page 2 holds the newest write_date, 09:30, which becomes the stored marca. Its second
        // product has an empty tax list, so it is stored as not taxed.
        const QList<Datos> pagina2{
            {1001, QStringLiteral("Último"), 10, QStringLiteral("2024-05-01 09:30:00")},
            {1002, QStringLiteral("Sin ITBIS"), 12, QStringLiteral("2024-05-01 09:15:00"), QString(),
             QString(), QJsonArray{}, true, true, QJsonArray{}}};
        // Page 1 and page 2 are served for the two product calls of the full load.
        _falso->fijar(kProducto, kLeer, lista(pagina1)).responder(kProducto, kLeer, lista(pagina2));

        const EspejoCatalogo::Refresco completo = refrescar(espejo);
        QVERIFY(completo.hecho);
        QVERIFY(completo.completo);
        // 1002 = a full page of 1000 plus the 2 rows of page 2.
        QCOMPARE(completo.guardados, 1002);
        QCOMPARE(espejo.cantidad(), 1002);
        QVERIFY(espejo.cargado());
        QCOMPARE(espejo.marca(), QStringLiteral("2024-05-01 09:30:00"));
        QCOMPARE(espejo.categorias().size(), 4);

        // La primera página pide lo vendible; la segunda sigue tras el último (write_date, id) leído.
        const auto paginas = _falso->llamadas(kProducto, kLeer);
        QCOMPARE(paginas.size(), 2);
        // The full load asks only for saleable products and sends no context, so archived ones
        // stay out.
        QCOMPARE(paginas.at(0).args().at(0).toArray(), (QJsonArray{QJsonArray{"sale_ok", "=", true}}));
        QCOMPARE(paginas.at(0).kwargs().value("limit").toInt(), EspejoCatalogo::kPagina);
        QCOMPARE(paginas.at(0).kwargs().value("order").toString(), QStringLiteral("write_date asc, id asc"));
        QVERIFY(!paginas.at(0).kwargs().contains("context"));
        // Page 2 is keyed on the last row read, id 1000 at 08:10:00: rows written later, or
        // written at that same time with a greater id.
        QCOMPARE(
            paginas.at(1).args().at(0).toArray(),
            (QJsonArray{QJsonArray{"sale_ok", "=", true}, "|",
                        QJsonArray{"write_date", ">", "2024-05-01 08:10:00"}, "&",
                        QJsonArray{"write_date", "=", "2024-05-01 08:10:00"}, QJsonArray{"id", ">", 1000}}));
        QVERIFY(paginas.at(1).args().at(1).toArray().contains(QStringLiteral("taxes_id")));
        QCOMPARE(espejo.producto(1002)->gravado, false);
        // 5007 = 7 + 5000, the template id given by registro.
        QCOMPARE(espejo.producto(7)->plantillaId, 5007);

        const QMap<int, ProductoEspejo> antes = volcado(espejo);
        QCOMPARE(antes.size(), 1002);

        // Lo cambiado en el servidor; 3000 estaba archivado desde antes y nunca estuvo en el espejo.
        const QList<Datos> cambios{
            {10, QStringLiteral("Producto 0010"), 99.5, QStringLiteral("2024-05-02 11:00:00"),
             QStringLiteral("7460000010"), QString(), QJsonArray{2}},
            {2000, QStringLiteral("Nuevo"), 15, QStringLiteral("2024-05-02 11:00:01"), QStringLiteral("111"),
             QStringLiteral("NV"), QJsonArray{3}},
            {20, QStringLiteral("Producto 0020"), 20, QStringLiteral("2024-05-02 11:00:02"),
             QStringLiteral("7460000020"), QString(), QJsonArray{3}, false},
            {30, QStringLiteral("Producto 0030"), 30, QStringLiteral("2024-05-02 11:00:03"),
             QStringLiteral("7460000030"), QString(), QJsonArray{1}, true, false},
            {40, QStringLiteral("Producto 0040"), 40, QStringLiteral("2024-05-02 11:00:04"),
             QStringLiteral("999"), QString(), QJsonArray{2}},
            {3000, QStringLiteral("Viejo"), 1, QStringLiteral("2024-05-02 11:00:05"), QString(), QString(),
             QJsonArray{}, false}};
        // Clears the recorded calls so the checks below see only the incremental refresh.
        _falso->olvidarLlamadas();
        // The second product reply answers the template-driven query. It brings product 50 with an
        // old write_date but a new price, as if only its template changed.
        _falso->fijar(kProducto, kLeer, lista(cambios))
            .responder(
                kProducto, kLeer,
                lista({{50, QStringLiteral("Producto 0050"), 7.25, QStringLiteral("2024-05-01 08:00:00"),
                        QStringLiteral("7460000050"), QString(), QJsonArray{3}}}));
        // Template 5050 is newer than every variant, so its date becomes the new marca.
        _falso->fijar(kPlantilla, kLeer,
                      QJsonArray{QJsonObject{{"id", 5050}, {"write_date", "2024-05-02 11:00:06"}}});

        const EspejoCatalogo::Refresco inc = refrescar(espejo);
        QVERIFY(inc.hecho);
        QVERIFY(!inc.completo);
        // Saved 4 (10, 2000, 40, 50) and removed 2 (20, 30). 3000 is not counted because it was
        // never in the mirror.
        QCOMPARE(inc.guardados, 4);
        QCOMPARE(inc.quitados, 2);
        QCOMPARE(espejo.marca(), QStringLiteral("2024-05-02 11:00:06"));

        // Lo escrito desde la marca (con su solape), archivados incluidos; después, las variantes de las
        // plantillas escritas desde la misma hora.
        const auto llamadas = _falso->llamadas(kProducto, kLeer);
        QCOMPARE(llamadas.size(), 2);
        // The filter starts one minute before the marca (09:30 to 09:29), and active_test false
        // brings archived products too, so they can be removed.
        QCOMPARE(llamadas.at(0).args().at(0).toArray(),
                 (QJsonArray{QJsonArray{"write_date", ">", "2024-05-01 09:29:00"}}));
        QCOMPARE(llamadas.at(0).kwargs().value("context").toObject(), (QJsonObject{{"active_test", false}}));
        const auto plantillas = _falso->llamadas(kPlantilla, kLeer);
        QCOMPARE(plantillas.size(), 1);
        QCOMPARE(plantillas.at(0).args().at(0).toArray(),
                 (QJsonArray{QJsonArray{"write_date", ">", "2024-05-01 09:29:00"}}));
        QCOMPARE(plantillas.at(0).kwargs().value("context").toObject(),
                 (QJsonObject{{"active_test", false}}));
        // The second product call fetches the variants of the templates written since the same
        // time.
        QCOMPARE(llamadas.at(1).args().at(0).toArray(),
                 (QJsonArray{QJsonArray{"product_tmpl_id", "in", QJsonArray{5050}}}));

        QMap<int, ProductoEspejo> esperado = antes;
        // Articulo here is built from id, display name, reference, price, stock and unit. The
        // expected map is the old one with only the changed entries edited.
        esperado[10].articulo = Articulo(10, "Producto 0010", "", 99.5, 3, "Unidades");
        esperado[10].categorias = {2};
        esperado[50].articulo = Articulo(50, "Producto 0050", "", 7.25, 3, "Unidades");
        // ProductoEspejo holds the article, its template id, barcode, taxed flag and categories.
        esperado.insert(2000, ProductoEspejo{Articulo(2000, "[NV] Nuevo", "NV", 15, 3, "Unidades"),
                                             7000,
                                             QStringLiteral("111"),
                                             true,
                                             {3}});
        esperado.remove(20);
        esperado.remove(30);
        esperado[40].codigoBarras = QStringLiteral("999");
        QCOMPARE(volcado(espejo), esperado);

        // Lo mismo visto por las búsquedas sin red.
        QCOMPARE(espejo.porCodigo(QStringLiteral("999"))->id(), 40);
        // The old barcode of 40 no longer finds it, and the archived 20 is no longer found by its
        // barcode.
        QVERIFY(!espejo.porCodigo(QStringLiteral("7460000040")));
        QVERIFY(!espejo.porCodigo(QStringLiteral("7460000020")));
        QCOMPARE(espejo.porCodigo(QStringLiteral("111"))->precio(), 15.0);
        QCOMPARE(ids(espejo.buscar(QStringLiteral("nuevo"))), QList<int>{2000});
        QVERIFY(espejo.buscar(QStringLiteral("Producto 0030")).isEmpty());

        // El espejo sigue ahí al volver a abrir el archivo.
        EspejoCatalogo otra(ruta());
        QVERIFY(otra.cargado());
        QCOMPARE(otra.marca(), QStringLiteral("2024-05-02 11:00:06"));
        QCOMPARE(volcado(otra), esperado);
    }

    void buscar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("categoria"); // 0: sin categoría
        QTest::addColumn<int>("limite");
        QTest::addColumn<QList<int>>("esperados");
        // The expected order is the sort order of the names, with "JABÓN líquido" before "Jabón de
        // cuaba"; the limit of 2 keeps the first two.
        QTest::newRow("todo, por nombre") << "" << 0 << 60 << QList<int>{3, 5, 1, 2, 4};
        QTest::newRow("límite") << "" << 0 << 2 << QList<int>{3, 5};
        // "jabón" matches both "JABÓN" and "Jabón", so case folding covers non-ASCII letters.
        QTest::newRow("mayúsculas fuera de ASCII") << "jabón" << 0 << 60 << QList<int>{5, 1};
        QTest::newRow("espacios a los lados") << "  CHIN " << 0 << 60 << QList<int>{2, 4};
        QTest::newRow("por referencia") << "jl" << 0 << 60 << QList<int>{5};
        // "460002" matches product 2's barcode and product 4's reference, which is the same text.
        QTest::newRow("parte del código de barras") << "460002" << 0 << 60 << QList<int>{2, 4};
        // Only product 3 contains a literal "0%" and a literal "a_" (in its reference "A_1"), so %
        // and _ are matched as plain text.
        QTest::newRow("% es texto, no comodín") << "0%" << 0 << 60 << QList<int>{3};
        QTest::newRow("_ es texto, no comodín") << "a_" << 0 << 60 << QList<int>{3};
        // Category 1 includes products in categories 2 and 4 under it, and product 5 through its
        // second category.
        QTest::newRow("categoría y descendientes") << "" << 1 << 60 << QList<int>{3, 5, 2, 4};
        QTest::newRow("subcategoría") << "" << 2 << 60 << QList<int>{2, 4};
        QTest::newRow("hoja") << "" << 4 << 60 << QList<int>{4};
        QTest::newRow("texto y categoría") << "jabón" << 3 << 60 << QList<int>{5, 1};
        QTest::newRow("categoría sin productos") << "jugo" << 3 << 60 << QList<int>{};
        QTest::newRow("nada") << "xyz" << 0 << 60 << QList<int>{};
    }
    void buscar()
    {
        QFETCH(QString, texto);
        QFETCH(int, categoria);
        QFETCH(int, limite);
        QFETCH(QList<int>, esperados);
        EspejoCatalogo espejo(ruta());
        cargarChico(espejo);
        // Row value 0 means no category filter.
        const std::optional<int> cat = categoria ? std::optional<int>(categoria) : std::nullopt;
        QCOMPARE(ids(espejo.buscar(texto, cat, limite)), esperados);
    }

    void porCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("esperado"); // 0: ninguno
        // Surrounding whitespace is trimmed; an exact barcode wins over another product's equal
        // reference; references must match case exactly; partial codes and blank input find
        // nothing.
        QTest::newRow("código de barras") << "7460001" << 1;
        QTest::newRow("con espacios del lector") << " 7460003\n" << 3;
        QTest::newRow("el código gana a la referencia de otro") << "7460002" << 2;
        QTest::newRow("referencia") << "JL" << 5;
        QTest::newRow("referencia con mayúsculas distintas") << "jl" << 0;
        QTest::newRow("solo una parte") << "746000" << 0;
        QTest::newRow("vacío") << "  " << 0;
    }
    void porCodigo()
    {
        QFETCH(QString, codigo);
        QFETCH(int, esperado);
        EspejoCatalogo espejo(ruta());
        cargarChico(espejo);
        const std::optional<Articulo> a = espejo.porCodigo(codigo);
        QCOMPARE(a ? a->id() : 0, esperado);
    }

    void categoriasEnOrdenDelServidor()
    {
        EspejoCatalogo espejo(ruta());
        cargarChico(espejo);
        // Categories keep the order the server sent, with the parent as an optional id.
        QCOMPARE(espejo.categorias(), (QList<Categoria>{{1, "Bebidas", std::nullopt},
                                                        {2, "Jugos", 1},
                                                        {4, "Naturales", 2},
                                                        {3, "Limpieza", std::nullopt}}));
        // Una categoría borrada en el servidor desaparece en el próximo refresco.
        _falso->fijar(kCategoria, kLeer, QJsonArray{categoriasServidor().at(0)});
        _falso->fijar(kProducto, kLeer, QJsonArray{});
        QVERIFY(refrescar(espejo).hecho);
        QCOMPARE(espejo.categorias(), (QList<Categoria>{{1, "Bebidas", std::nullopt}}));
    }

    // Un archivo que no se puede creer se borra y se rehace: vacío, sin marca, y el próximo refresco
    // carga todo de nuevo.
    void archivoNoConfiable_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("bytes cualquiera") << "basura";
        QTest::newRow("cortado a la mitad") << "cortado";
        QTest::newRow("otra versión del esquema") << "version";
        QTest::newRow("base SQLite ajena") << "ajena";
    }
    void archivoNoConfiable()
    {
        QFETCH(QString, como);
        {
            // The block destroys the mirror so that the file is closed and fully written before it
            // is damaged.
            EspejoCatalogo espejo(ruta());
            cargarChico(espejo);
        }
        if (como == u"basura" || como == u"cortado") {
            QFile f(ruta());
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            // The loaded file must be larger than 4096 bytes before it is overwritten with x
            // characters or cut to half its size.
            QVERIFY(bytes.size() > 4096);
            f.resize(0);
            f.seek(0);
            f.write(como == u"basura" ? QByteArray(bytes.size(), 'x') : bytes.left(bytes.size() / 2));
        } else {
            QFile::remove(ruta());
            const QString nombre = QStringLiteral("ajena");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
                db.setDatabaseName(ruta());
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE producto (x)")));
                if (como == u"version") QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 99")));
                db.close();
            }
            QSqlDatabase::removeDatabase(nombre);
        }

        // In every case the damaged file is replaced: the mirror opens empty, is not loaded, has
        // no marca and finds no code.
        EspejoCatalogo espejo(ruta());
        QVERIFY(espejo.abierto());
        QVERIFY(!espejo.cargado());
        QCOMPARE(espejo.cantidad(), 0);
        QVERIFY(espejo.marca().isEmpty());
        QVERIFY(!espejo.porCodigo(QStringLiteral("7460001")));

        _falso->olvidarLlamadas();
        const EspejoCatalogo::Refresco r = refrescar(espejo);
        QVERIFY(r.completo);
        // With no marca the refresh is a full load again, starting with the saleable-only filter.
        QCOMPARE(_falso->llamadas(kProducto, kLeer).at(0).args().at(0).toArray(),
                 (QJsonArray{QJsonArray{"sale_ok", "=", true}}));
        QCOMPARE(espejo.cantidad(), 5);
    }

    // Un refresco que falla en la segunda página no escribe nada ni avanza la marca; mientras uno está en
    // curso, otro no hace nada.
    void refrescoAMediasOCruzado()
    {
        EspejoCatalogo espejo(ruta());
        cargarChico(espejo);
        const QMap<int, ProductoEspejo> antes = volcado(espejo);
        const QString marca = espejo.marca();

        // A full page forces a second page call. The first reply is delayed 200 ms so that the
        // refresh is still running when the second one starts, and the second page's connection is
        // cut.
        QList<Datos> muchos;
        for (int i = 1; i <= EspejoCatalogo::kPagina; ++i)
            muchos.append(
                {i, QStringLiteral("Cambiado %1").arg(i), 1, QStringLiteral("2024-06-01 10:00:00")});
        _falso->olvidarCola(kProducto, kLeer);
        _falso->programar(kProducto, kLeer, Respuesta::resultado(lista(muchos)).conDemora(200))
            .programar(kProducto, kLeer, Respuesta::cortar());

        auto primero = arrancar(espejo.refrescar(_odoo));
        QVERIFY(espejo.enCurso());
        // A refresh started while another is running finishes without error and reports hecho
        // false.
        auto segundo = arrancar(espejo.refrescar(_odoo));
        ESPERAR(segundo);
        QVERIFY(!segundo->error);
        QVERIFY(!segundo->valor->hecho);

        ESPERAR(primero);
        // The first refresh fails with a network error type, and the mirror keeps its previous
        // marca and contents.
        QVERIFY(primero->error);
        QVERIFY(primero->tipoRed().has_value());
        QVERIFY(!espejo.enCurso());
        QCOMPARE(espejo.marca(), marca);
        QCOMPARE(volcado(espejo), antes);
        // La carga, la página 1 y la 2 cortada (Qt puede reenviarla una vez).
        QVERIFY(_falso->llamadas(kProducto, kLeer).size() >= 3);
    }

    // Un servidor sin taxes_id (el de referencia) no deja al espejo sin cargar: se pide sin él y todo
    // queda gravado.
    void servidorSinImpuestos()
    {
        EspejoCatalogo espejo(ruta());
        // Removes taxes_id from every record, as a server without that field would send them.
        QJsonArray sinCampo = lista(catalogoChico());
        for (qsizetype i = 0; i < sinCampo.size(); ++i) {
            QJsonObject o = sinCampo.at(i).toObject();
            o.remove(QStringLiteral("taxes_id"));
            sinCampo[i] = o;
        }
        _falso->olvidarCola(kProducto, kLeer);
        // The first product call is rejected with a ValidationError about taxes_id, and the retry
        // gets the records without the field.
        _falso
            ->fallar(kProducto, kLeer, "odoo.exceptions.ValidationError",
                     QStringLiteral("Campo desconocido «taxes_id» en «product.product»."))
            .responder(kProducto, kLeer, sinCampo);
        QVERIFY(refrescar(espejo).hecho);
        QCOMPARE(espejo.cantidad(), 5);
        // Product 3 has no taxes in catalogoChico but is stored as taxed, because without the
        // field every product counts as taxed.
        QVERIFY(espejo.producto(3)->gravado);
        const auto ll = _falso->llamadas(kProducto, kLeer);
        // Two calls: the rejected one and the retry, which no longer asks for taxes_id.
        QCOMPARE(ll.size(), 2);
        QVERIFY(!ll.at(1).args().at(1).toArray().contains(QStringLiteral("taxes_id")));

        // Otro error del servidor sí se pasa a quien refresca.
        _falso->olvidarCola(kProducto, kLeer);
        // An AccessError is not retried; the refresh fails with an Odoo error.
        _falso->fallar(kProducto, kLeer, "odoo.exceptions.AccessError", QStringLiteral("Sin permiso"));
        auto d = arrancar(espejo.refrescar(_odoo));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
    }
};

// Runs the tests with a core application and no GUI, since nothing here needs windows or key
// events.
QTEST_GUILESS_MAIN(PruebaEspejoCatalogo)
#include "prueba_espejo_catalogo.moc"
