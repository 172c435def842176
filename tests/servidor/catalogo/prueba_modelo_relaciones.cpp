// Capa de modelos de tarin-tienda sobre un SQLite real: many2many, campos relacionados, delegación,
// imágenes reducidas, borrado y nombre visible con prefijo. Un registro propio, pequeño, hace de catálogo.

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace TarinTienda;

namespace {

// Runs the model layer against a real SQLite file in a temporary folder, using a small registry of
// its own: tags in a tree, cards with tags and a photo, items that delegate to their card through
// ficha_id, and uses with an optional tag link. init rebuilds the folder, database, registry and
// environment before every test function and every data row, then seeds five tags and six items,
// so no test sees another's writes. _etiqueta and _item record the new ids by name in two hashes
// that the tests read back. Data-driven rows write JSON with tag names in quotes, and these are
// swapped for the seeded ids before parsing.
const QString etiquetas = QStringLiteral("x.etiqueta");
// Model names. The migration steps show each table named after its model with the dot turned into
// an underscore, for example x.ficha gives x_ficha and its many2many pair table
// x_ficha_etiqueta_ids_rel.
const QString fichas = QStringLiteral("x.ficha");
const QString items = QStringLiteral("x.item");
const QString usos = QStringLiteral("x.uso");

// Un catálogo en miniatura: etiquetas en árbol, fichas (plantillas) con etiquetas y foto, ítems (variantes)
// que delegan en su ficha, y usos que apuntan a una etiqueta sin obligación.
Registro registroDePrueba()
{
    // cerrar is called once every model is declared. registroResuelveRelacionados and
    // registroMalDeclarado show that it is the step where delegated fields appear on the item and
    // where bad declarations throw.
    Registro r;
    // Tags sort by name by default, which is why many2many reads in comandosMuchos come back
    // alphabetical: replacing with Limpieza then Bebidas reads back as Bebidas, Limpieza.
    Modelo& e = r.modelo(etiquetas).ordenPorDefecto(QStringLiteral("name"));
    e.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    // parent_id points at the same model and builds the tree that child_of walks in the domain
    // tests.
    e.relacion(QStringLiteral("parent_id"), etiquetas);
    Modelo& f =
        r.modelo(fichas).ordenPorDefecto(QStringLiteral("name")).prefijoNombre(QStringLiteral("code"));
    f.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    f.campo(QStringLiteral("code"), TipoCampo::Caracter);
    f.campo(QStringLiteral("precio"), TipoCampo::Decimal);
    f.muchos(QStringLiteral("etiqueta_ids"), etiquetas);
    f.campo(QStringLiteral("foto"), TipoCampo::Binario);
    // foto_64 is derived from foto and bounded by 64 pixels. It is read-only, yet the migration
    // stores it as a real column of x_ficha.
    f.imagenReducida(QStringLiteral("foto_64"), QStringLiteral("foto"), 64);
    // Cards default to active. An archived card and its item are left out of searches unless the
    // domain names active itself.
    f.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);
    Modelo& i =
        r.modelo(items).ordenPorDefecto(QStringLiteral("name, id")).prefijoNombre(QStringLiteral("code"));
    i.relacion(QStringLiteral("ficha_id"), fichas);
    // precio_venta shows the card's precio under another name. Writing it on the item changes the
    // card's precio, as escrituraAtravesDeLaDelegacion checks with 250.
    i.relacionado(QStringLiteral("precio_venta"), QStringLiteral("ficha_id.precio"));
    i.campo(QStringLiteral("nota"), TipoCampo::Caracter);
    // Delegating on ficha_id copies every card field onto the item as a related field, non-stored
    // and non-required, and makes ficha_id itself required.
    i.delegaEn(QStringLiteral("ficha_id"));
    // A use's tag link is optional, so deleting the tag clears the link to false and keeps the
    // use.
    r.modelo(usos).relacion(QStringLiteral("etiqueta_id"), etiquetas);
    r.cerrar();
    return r;
}

// Returns the encoded bytes of a two-colour image of the given size in the given Qt format name
// ("PNG", "JPEG"). The reduced-image tests feed these bytes in.
QByteArray imagen(int ancho, int alto, const char* formato)
{
    QImage i(ancho, alto, QImage::Format_RGB32);
    i.fill(QColor(0x20, 0x80, 0xc0));
    {
        QPainter p(&i);
        p.fillRect(QRect(0, 0, ancho / 2, alto / 2), Qt::yellow);
    }
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    i.save(&b, formato);
    return r;
}

// Binary fields are sent and read as base64 text. Latin-1 is enough because base64 output is
// ASCII.
QString base64(const QByteArray& b)
{
    return QString::fromLatin1(b.toBase64());
}

} // namespace

// Every slot uses the same seeded catalogue. Members hold the fixture objects and the name-to-id
// maps filled by init.
class PruebaModeloRelaciones : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, and cleanup after it, so
    // every row starts from a fresh database with the same seed.
    void init();
    void cleanup();

    void registroResuelveRelacionados();
    void registroMalDeclarado_data();
    void registroMalDeclarado();
    void migracionCreaTablaDePares();

    void comandosMuchos_data();
    void comandosMuchos();
    void dominiosAtravesDeRelaciones_data();
    void dominiosAtravesDeRelaciones();
    void ordenPorRelacionados_data();
    void ordenPorRelacionados();
    void lecturaConFormaDeOdoo();
    void escrituraAtravesDeLaDelegacion();
    void imagenReducida_data();
    void imagenReducida();
    void borrarQuitaParesYReferencias();

private:
    qint64 _etiqueta(const QString& nombre, qint64 padre = 0);
    qint64 _item(const QString& nombre, const QString& codigo, double precio,
                 const QList<qint64>& etiquetasIds, bool activo = true);
    QStringList _nombres(const QJsonArray& dominio, const QString& orden = {});

    // Ownership of the fixture. The environment is built on references to the base and the
    // registry, and the base's file lives in the temporary folder, which is why cleanup releases
    // them in reverse order.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<BaseTienda> _base;
    std::unique_ptr<Registro> _registro;
    std::unique_ptr<Entorno> _env;
    // Tag ids keyed by tag name. The data-driven tests also iterate over it to replace quoted
    // names with ids.
    QHash<QString, qint64> _etiquetas; // por nombre
    QHash<QString, qint64> _ids;       // ítems por nombre; sus fichas como "ficha " + nombre
};

void PruebaModeloRelaciones::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    // The test registry is moved into a unique_ptr so that the base migration and the environment
    // can refer to one stable object.
    _registro = std::make_unique<Registro>(registroDePrueba());
    _base = std::make_unique<BaseTienda>(_dir->filePath(QStringLiteral("rel.sqlite")), QStringLiteral("rel"));
    // The migration must run before the environment is created so the tables, the pair table and
    // the foto_64 column exist for the seed inserts.
    _base->migrar(*_registro);
    _env = std::make_unique<Entorno>(*_base, *_registro, 0, true);
    // The maps are cleared because init refills them on every run, and ids from a previous
    // database would not match the new file.
    _ids.clear();
    _etiquetas.clear();

    // Comida > Bebidas > Refrescos; Comida > Granos; Limpieza
    const qint64 comida = _etiqueta(QStringLiteral("Comida"));
    // Parents are created before their children because a child's parent_id needs the parent's id.
    const qint64 bebidas = _etiqueta(QStringLiteral("Bebidas"), comida);
    _etiqueta(QStringLiteral("Refrescos"), bebidas);
    _etiqueta(QStringLiteral("Granos"), comida);
    _etiqueta(QStringLiteral("Limpieza"));

    // Seed: Café (CAF-1, 230, Comida), Refresco rojo (REF-1, 35, Refrescos), Arroz (no code, 40,
    // Granos and Limpieza), Cloro (CLO-1, 60, Limpieza), Suelto (no code, 0, no tags) and the
    // archived Malta vieja (MAL-9, 30, Bebidas).
    _item(QStringLiteral("Café molido"), QStringLiteral("CAF-1"), 230,
          {_etiquetas[QStringLiteral("Comida")]});
    _item(QStringLiteral("Refresco rojo"), QStringLiteral("REF-1"), 35,
          {_etiquetas[QStringLiteral("Refrescos")]});
    _item(QStringLiteral("Arroz"), {}, 40,
          {_etiquetas[QStringLiteral("Granos")], _etiquetas[QStringLiteral("Limpieza")]});
    _item(QStringLiteral("Cloro"), QStringLiteral("CLO-1"), 60, {_etiquetas[QStringLiteral("Limpieza")]});
    _item(QStringLiteral("Suelto"), {}, 0, {});
    // Malta vieja is the only archived card. The domain tests expect it to be missing everywhere
    // except when active is named.
    _item(QStringLiteral("Malta vieja"), QStringLiteral("MAL-9"), 30, {_etiquetas[QStringLiteral("Bebidas")]},
          false);
}

void PruebaModeloRelaciones::cleanup()
{
    // The environment goes first, then the base that closes the SQLite file, then the registry the
    // base was migrated from, and last the folder that holds the file.
    _env.reset();
    _base.reset();
    _registro.reset();
    _dir.reset();
}

qint64 PruebaModeloRelaciones::_etiqueta(const QString& nombre, qint64 padre)
{
    QJsonObject v{{QStringLiteral("name"), nombre}};
    // A parent of 0 means a root tag, so parent_id is left out of the values.
    if (padre) v.insert(QStringLiteral("parent_id"), padre);
    const qint64 id = _env->crear(etiquetas, v);
    _etiquetas.insert(nombre, id);
    return id;
}

qint64 PruebaModeloRelaciones::_item(const QString& nombre, const QString& codigo, double precio,
                                     const QList<qint64>& etiquetasIds, bool activo)
{
    QJsonArray lista;
    for (qint64 e : etiquetasIds)
        lista.append(e);
    QJsonObject v{{QStringLiteral("name"), nombre},
                  {QStringLiteral("precio"), precio},
                  {QStringLiteral("active"), activo},
                  {QStringLiteral("etiqueta_ids"), QJsonArray{QJsonArray{6, 0, lista}}}};
    // An empty code is left out rather than written, so reads return false and display_name has no
    // brackets.
    if (!codigo.isEmpty()) v.insert(QStringLiteral("code"), codigo);
    const qint64 ficha = _env->crear(fichas, v);
    // The item is created with nothing but ficha_id. Its name, code, price and tags are all read
    // through the card.
    const qint64 id = _env->crear(items, QJsonObject{{QStringLiteral("ficha_id"), ficha}});
    _ids.insert(nombre, id);
    _ids.insert(QStringLiteral("ficha ") + nombre, ficha);
    return id;
}

QStringList PruebaModeloRelaciones::_nombres(const QJsonArray& dominio, const QString& orden)
{
    QStringList r;
    // Offset 0 with limit -1 returns every match, so the empty domain yields all five active
    // items. The order argument is passed through, and an empty one means the model's default.
    const QList<qint64> ids = _env->buscar(items, dominio, 0, -1, orden);
    // Names are collected in the order leer returns rows. ordenPorRelacionados relies on that
    // order following the searched ids.
    for (const QJsonValue& v : _env->leer(items, ids, {QStringLiteral("name")}))
        r << v.toObject().value(QStringLiteral("name")).toString();
    return r;
}

void PruebaModeloRelaciones::registroResuelveRelacionados()
{
    const Modelo* item = _registro->buscar(items);
    QVERIFY(item);
    // Cada campo de la ficha está en el ítem a través de ficha_id, con su tipo; los de auditoría, no.
    const Campo* nombre = item->buscar(QStringLiteral("name"));
    QVERIFY(nombre);
    // The item's name is the card's name reached through ficha_id. It is not required on the item
    // even though it is required on the card, and it is not stored on the item.
    QCOMPARE(nombre->relacionado, QStringLiteral("ficha_id.name"));
    QCOMPARE(nombre->tipo, TipoCampo::Caracter);
    QVERIFY(!nombre->requerido);
    QVERIFY(!nombre->almacenado());
    QCOMPARE(item->buscar(QStringLiteral("etiqueta_ids"))->tipo, TipoCampo::Muchos);
    QCOMPARE(item->buscar(QStringLiteral("etiqueta_ids"))->comodelo, etiquetas);
    QVERIFY(item->buscar(QStringLiteral("foto_64"))->soloLectura);
    QCOMPARE(item->buscar(QStringLiteral("precio_venta"))->tipo, TipoCampo::Decimal);
    // Audit fields such as create_date stay the item's own and are not turned into related fields.
    QCOMPARE(item->buscar(QStringLiteral("create_date"))->relacionado, QString());
    // ficha_id was declared as a plain relation, but delegation makes it required.
    QVERIFY(item->buscar(QStringLiteral("ficha_id"))->requerido);
    QVERIFY(item->buscar(QStringLiteral("nota"))->almacenado());
}

void PruebaModeloRelaciones::registroMalDeclarado_data()
{
    // Each row fills a fresh Registro with one faulty declaration. The calls made by the declaring
    // function must not throw, because only cerrar is inside the exception check.
    QTest::addColumn<std::function<void(Registro&)>>("declarar");
    QTest::newRow("relacionado sin relación") << std::function<void(Registro&)>([](Registro& r) {
        Modelo& m = r.modelo(QStringLiteral("x.a"));
        m.campo(QStringLiteral("name"), TipoCampo::Caracter);
        m.relacionado(QStringLiteral("otro"), QStringLiteral("name.algo"));
    });
    QTest::newRow("relacionado a un campo que no existe") << std::function<void(Registro&)>([](Registro& r) {
        r.modelo(QStringLiteral("x.b")).campo(QStringLiteral("name"), TipoCampo::Caracter);
        Modelo& m = r.modelo(QStringLiteral("x.a"));
        m.relacion(QStringLiteral("b_id"), QStringLiteral("x.b"));
        m.relacionado(QStringLiteral("otro"), QStringLiteral("b_id.nada"));
    });
    QTest::newRow("delegación sin many2one") << std::function<void(Registro&)>([](Registro& r) {
        Modelo& m = r.modelo(QStringLiteral("x.a"));
        m.campo(QStringLiteral("b_id"), TipoCampo::Entero);
        m.delegaEn(QStringLiteral("b_id"));
    });
    QTest::newRow("delegación circular") << std::function<void(Registro&)>([](Registro& r) {
        Modelo& a = r.modelo(QStringLiteral("x.a"));
        a.relacion(QStringLiteral("b_id"), QStringLiteral("x.b"));
        a.delegaEn(QStringLiteral("b_id"));
        Modelo& b = r.modelo(QStringLiteral("x.b"));
        b.relacion(QStringLiteral("a_id"), QStringLiteral("x.a"));
        b.delegaEn(QStringLiteral("a_id"));
    });
    QTest::newRow("many2many a un modelo desconocido") << std::function<void(Registro&)>([](Registro& r) {
        r.modelo(QStringLiteral("x.a")).muchos(QStringLiteral("b_ids"), QStringLiteral("x.nada"));
    });
    QTest::newRow("imagen reducida sin origen") << std::function<void(Registro&)>([](Registro& r) {
        r.modelo(QStringLiteral("x.a")).imagenReducida(QStringLiteral("foto_64"), QStringLiteral("foto"), 64);
    });
}

void PruebaModeloRelaciones::registroMalDeclarado()
{
    QFETCH(std::function<void(Registro&)>, declarar);
    Registro r;
    declarar(r);
    // cerrar is expected to throw std::logic_error for a related path through a non-relation, a
    // related field that does not exist, delegation on an Entero field, circular delegation, a
    // many2many to an unknown model, and a reduced image without its source.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, r.cerrar());
}

void PruebaModeloRelaciones::migracionCreaTablaDePares()
{
    // migraciones lists the names of the steps applied to this database, in the form "tabla …",
    // "indice …" and "columna …".
    const QStringList pasos = _base->migraciones();
    QVERIFY(pasos.contains(QStringLiteral("tabla x_ficha_etiqueta_ids_rel")));
    QVERIFY(pasos.contains(QStringLiteral("indice x_ficha_etiqueta_ids_rel.destino_id")));
    // Los relacionados y los many2many no son columnas.
    QVERIFY(!pasos.contains(QStringLiteral("columna x_ficha.etiqueta_ids")));
    QVERIFY(!pasos.contains(QStringLiteral("columna x_item.name")));
    QVERIFY(!pasos.contains(QStringLiteral("columna x_item.precio_venta")));
    QVERIFY(pasos.contains(QStringLiteral("columna x_ficha.foto_64")));

    // Abrir otra vez no repite nada.
    _base->migrar(*_registro);
    QCOMPARE(_base->migraciones(), pasos);
}

void PruebaModeloRelaciones::comandosMuchos_data()
{
    QTest::addColumn<QByteArray>("valor"); // JSON; los nombres de etiqueta entre comillas son sus ids
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<bool>("error");

    // Cada fila parte de la ficha de "Suelto" con la etiqueta Granos.
    QTest::newRow("reemplazar") << QByteArray(R"([[6, 0, ["Limpieza", "Bebidas"]]])")
                                << QStringList{QStringLiteral("Bebidas"), QStringLiteral("Limpieza")}
                                << false;
    // Command numbers follow the row names: 6 replaces the set, 4 links one id, 3 unlinks one, 5
    // clears and 0 creates inside. Linking an id that is already there leaves a single Granos.
    QTest::newRow("enlazar") << QByteArray(R"([[4, "Limpieza", 0]])")
                             << QStringList{QStringLiteral("Granos"), QStringLiteral("Limpieza")} << false;
    QTest::newRow("enlazar lo que ya está")
        << QByteArray(R"([[4, "Granos", 0]])") << QStringList{QStringLiteral("Granos")} << false;
    QTest::newRow("desenlazar") << QByteArray(R"([[3, "Granos", 0]])") << QStringList{} << false;
    QTest::newRow("vaciar") << QByteArray(R"([[5, 0, 0]])") << QStringList{} << false;
    QTest::newRow("vaciar y enlazar")
        << QByteArray(R"([[5, 0, 0], [4, "Comida", 0]])") << QStringList{QStringLiteral("Comida")} << false;
    // A plain list of ids replaces the set and false clears it, but an empty list leaves the set
    // as it is.
    QTest::newRow("lista de ids") << QByteArray(R"(["Refrescos"])")
                                  << QStringList{QStringLiteral("Refrescos")} << false;
    QTest::newRow("false vacía") << QByteArray("false") << QStringList{} << false;
    QTest::newRow("lista vacía no cambia")
        << QByteArray("[]") << QStringList{QStringLiteral("Granos")} << false;
    // Error rows expect the tags to stay as Granos, which shows the failed write did not leave
    // half its changes behind.
    QTest::newRow("crear dentro no se admite")
        << QByteArray(R"([[0, 0, {"name": "Nueva"}]])") << QStringList{QStringLiteral("Granos")} << true;
    QTest::newRow("id inexistente") << QByteArray(R"([[4, 9999, 0]])")
                                    << QStringList{QStringLiteral("Granos")} << true;
    QTest::newRow("texto suelto") << QByteArray(R"("Granos")") << QStringList{QStringLiteral("Granos")}
                                  << true;
}

void PruebaModeloRelaciones::comandosMuchos()
{
    QFETCH(QByteArray, valor);
    QFETCH(QStringList, esperadas);
    QFETCH(bool, error);

    // Suelto's card is seeded with no tags. It is first set to Granos with the plain id-list form,
    // so every row starts from one known tag.
    const qint64 ficha = _ids[QStringLiteral("ficha Suelto")];
    _env->escribir(fichas, {ficha},
                   {{QStringLiteral("etiqueta_ids"), QJsonArray{_etiquetas[QStringLiteral("Granos")]}}});
    // Only quoted tokens are replaced, so a tag name can never match inside a longer string. For
    // example, "Limpieza" becomes its id before parsing.
    for (auto it = _etiquetas.constBegin(); it != _etiquetas.constEnd(); ++it)
        valor.replace("\"" + it.key().toUtf8() + "\"", QByteArray::number(it.value()));
    // The value is wrapped in brackets and element 0 is taken, so a bare false or a scalar parses
    // as well as an array does.
    const QJsonValue v = QJsonDocument::fromJson("[" + valor + "]").array().at(0);
    bool fallo = false;
    try {
        // The write runs in a transaction so a rejected command is rolled back, and the read below
        // then sees the starting Granos.
        _base->enTransaccion([&] { _env->escribir(fichas, {ficha}, {{QStringLiteral("etiqueta_ids"), v}}); });
    } catch (const ErrorOdoo& e) {
        fallo = true;
        // A rejection must also carry a message that is not empty.
        QVERIFY(!e.mensaje().isEmpty());
    }
    QCOMPARE(fallo, error);

    QStringList leidas;
    const QJsonArray ids = _env->leer(fichas, {ficha}, {QStringLiteral("etiqueta_ids")})
                               .at(0)
                               .toObject()
                               .value(QStringLiteral("etiqueta_ids"))
                               .toArray();
    for (const QJsonValue& e : ids)
        leidas << _etiquetas.key(e.toInteger());
    // En el orden del modelo destino (por nombre).
    QCOMPARE(leidas, esperadas);
}

void PruebaModeloRelaciones::dominiosAtravesDeRelaciones_data()
{
    QTest::addColumn<QByteArray>("dominio");
    QTest::addColumn<QStringList>("esperados");

    const QString cafe = QStringLiteral("Café molido");
    const QString refresco = QStringLiteral("Refresco rojo");
    const QString arroz = QStringLiteral("Arroz");
    const QString cloro = QStringLiteral("Cloro");
    const QString suelto = QStringLiteral("Suelto");
    const QString malta = QStringLiteral("Malta vieja");

    // The empty domain returns the five active items. Malta vieja is left out because its card is
    // archived.
    QTest::newRow("vacío: sin la ficha archivada")
        << QByteArray("[]") << QStringList{arroz, cafe, cloro, refresco, suelto};
    // ilike ignores case, so "CAFÉ" finds "Café molido". code = false matches the two cards saved
    // without a code.
    QTest::newRow("delegado ilike") << QByteArray(R"([["name", "ilike", "CAFÉ"]])") << QStringList{cafe};
    QTest::newRow("delegado igual a false")
        << QByteArray(R"([["code", "=", false]])") << QStringList{arroz, suelto};
    // precio_venta <= 40 gives Suelto 0, Refresco 35 and Arroz 40. Malta at 30 is left out as
    // archived.
    QTest::newRow("relacionado con otro nombre")
        << QByteArray(R"([["precio_venta", "<=", 40]])") << QStringList{arroz, refresco, suelto};
    QTest::newRow("o de tres sobre delegados")
        << QByteArray(R"(["|", "|", ["name", "ilike", "cloro"], ["code", "ilike", "ref"],
                         ["code", "ilike", "zzz"]])")
        << QStringList{cloro, refresco};
    // child_of Comida expands to Comida, Bebidas, Refrescos and Granos, which gives Café, Refresco
    // rojo and Arroz. A leaf expands only to itself.
    QTest::newRow("child_of por many2many")
        << QByteArray(R"([["etiqueta_ids", "child_of", "Comida"]])") << QStringList{arroz, cafe, refresco};
    QTest::newRow("child_of de una hoja")
        << QByteArray(R"([["etiqueta_ids", "child_of", ["Refrescos"]]])") << QStringList{refresco};
    // "=" with an id and "in" match items where any of the tags is among the given ones. "= false"
    // matches items with no tags at all.
    QTest::newRow("many2many igual a un id")
        << QByteArray(R"([["etiqueta_ids", "=", "Limpieza"]])") << QStringList{arroz, cloro};
    QTest::newRow("many2many in") << QByteArray(R"([["etiqueta_ids", "in", ["Comida", "Granos"]]])")
                                  << QStringList{arroz, cafe};
    QTest::newRow("many2many sin ninguno")
        << QByteArray(R"([["etiqueta_ids", "=", false]])") << QStringList{suelto};
    QTest::newRow("many2many con alguno")
        << QByteArray(R"([["etiqueta_ids", "!=", false]])") << QStringList{arroz, cafe, cloro, refresco};
    // Negations act on the whole set of tags. Arroz has Granos too, but it is dropped because one
    // of its tags is Limpieza, while Suelto, which has no tags, is kept.
    QTest::newRow("many2many not in")
        << QByteArray(R"([["etiqueta_ids", "not in", ["Limpieza"]]])") << QStringList{cafe, refresco, suelto};
    QTest::newRow("many2many por nombre")
        << QByteArray(R"([["etiqueta_ids", "ilike", "fresc"]])") << QStringList{refresco};
    QTest::newRow("many2many por nombre negado")
        << QByteArray(R"([["etiqueta_ids", "not ilike", "limp"]])") << QStringList{cafe, refresco, suelto};
    // Tags AND an OR of two leaves, the way the program's search box builds it. Only Refresco rojo
    // is under Comida and has "rojo" in its name.
    QTest::newRow("categoría y texto como la caja")
        << QByteArray(R"([["etiqueta_ids", "child_of", "Comida"], "|", ["name", "ilike", "rojo"],
                         ["code", "ilike", "rojo"]])")
        << QStringList{refresco};
    // Naming active in the domain turns off the default active filter, so only the archived Malta
    // vieja matches.
    QTest::newRow("archivados al nombrar active")
        << QByteArray(R"([["active", "=", false]])") << QStringList{malta};
    // A name search through ficha_id still applies the active filter to the cards, so the archived
    // "Malta" card matches nothing.
    QTest::newRow("relación por nombre sigue el filtro de activos")
        << QByteArray(R"([["ficha_id", "ilike", "malta"]])") << QStringList{};
}

void PruebaModeloRelaciones::dominiosAtravesDeRelaciones()
{
    QFETCH(QByteArray, dominio);
    QFETCH(QStringList, esperados);
    // Same quoted-name replacement as in comandosMuchos, applied to the domain text before it is
    // parsed.
    for (auto it = _etiquetas.constBegin(); it != _etiquetas.constEnd(); ++it)
        dominio.replace("\"" + it.key().toUtf8() + "\"", QByteArray::number(it.value()));
    const QJsonArray d = QJsonDocument::fromJson(dominio).array();
    QStringList hallados = _nombres(d);
    // Both lists are sorted because these rows check membership, not order.
    hallados.sort();
    esperados.sort();
    QCOMPARE(hallados, esperados);
    // contar must agree with the search for the same domain.
    QCOMPARE(_env->contar(items, d), qint64(esperados.size()));
}

void PruebaModeloRelaciones::ordenPorRelacionados_data()
{
    QTest::addColumn<QString>("orden");
    QTest::addColumn<QStringList>("esperados");
    // The default order is the delegated name, then id. "name desc" reverses it to Suelto through
    // Arroz.
    QTest::newRow("por defecto, nombre delegado")
        << QString()
        << QStringList{QStringLiteral("Arroz"), QStringLiteral("Café molido"), QStringLiteral("Cloro"),
                       QStringLiteral("Refresco rojo"), QStringLiteral("Suelto")};
    QTest::newRow("nombre bajando") << QStringLiteral("name desc")
                                    << QStringList{QStringLiteral("Suelto"), QStringLiteral("Refresco rojo"),
                                                   QStringLiteral("Cloro"), QStringLiteral("Café molido"),
                                                   QStringLiteral("Arroz")};
    // By price ascending: Suelto 0, Refresco rojo 35, Arroz 40, Cloro 60, Café molido 230, with
    // name as the tiebreak.
    QTest::newRow("relacionado con otro nombre y desempate")
        << QStringLiteral("precio_venta asc, name")
        << QStringList{QStringLiteral("Suelto"), QStringLiteral("Refresco rojo"), QStringLiteral("Arroz"),
                       QStringLiteral("Cloro"), QStringLiteral("Café molido")};
    // Empty codes sort last when ascending: CAF-1, CLO-1, REF-1, then Arroz and Suelto, which have
    // no code, in name order.
    QTest::newRow("vacíos al final subiendo")
        << QStringLiteral("code asc")
        << QStringList{QStringLiteral("Café molido"), QStringLiteral("Cloro"),
                       QStringLiteral("Refresco rojo"), QStringLiteral("Arroz"), QStringLiteral("Suelto")};
}

void PruebaModeloRelaciones::ordenPorRelacionados()
{
    QFETCH(QString, orden);
    QFETCH(QStringList, esperados);
    QCOMPARE(_nombres({}, orden), esperados);
    // No se ordena por un many2many.
    QVERIFY_THROWS_EXCEPTION(ErrorOdoo, _env->buscar(items, {}, 0, -1, QStringLiteral("etiqueta_ids")));
}

void PruebaModeloRelaciones::lecturaConFormaDeOdoo()
{
    const qint64 cafe = _ids[QStringLiteral("Café molido")];
    const qint64 arroz = _ids[QStringLiteral("Arroz")];
    const QJsonArray leidos =
        _env->leer(items, {cafe, arroz},
                   {QStringLiteral("display_name"), QStringLiteral("name"), QStringLiteral("code"),
                    QStringLiteral("precio_venta"), QStringLiteral("etiqueta_ids"),
                    QStringLiteral("ficha_id"), QStringLiteral("foto_64"), QStringLiteral("nota")});
    const QJsonObject c = leidos.at(0).toObject();
    // display_name is built as "[code] name" from the card's code and name.
    QCOMPARE(c.value(QStringLiteral("display_name")).toString(), QStringLiteral("[CAF-1] Café molido"));
    QCOMPARE(c.value(QStringLiteral("precio_venta")).toDouble(), 230.0);
    QCOMPARE(c.value(QStringLiteral("etiqueta_ids")),
             QJsonValue(QJsonArray{_etiquetas[QStringLiteral("Comida")]}));
    // A many2one reads as a pair [id, display_name], here the card's id with its bracketed name.
    QCOMPARE(c.value(QStringLiteral("ficha_id")),
             QJsonValue(QJsonArray{_ids[QStringLiteral("ficha Café molido")],
                                   QStringLiteral("[CAF-1] Café molido")}));
    // An unset binary and an unset text both read as false, not as an empty string.
    QCOMPARE(c.value(QStringLiteral("foto_64")), QJsonValue(false));
    QCOMPARE(c.value(QStringLiteral("nota")), QJsonValue(false));
    // Sin código no hay corchetes; un texto vacío es false.
    const QJsonObject a = leidos.at(1).toObject();
    QCOMPARE(a.value(QStringLiteral("display_name")).toString(), QStringLiteral("Arroz"));
    QCOMPARE(a.value(QStringLiteral("code")), QJsonValue(false));

    // Sin lista de campos salen también los delegados.
    const QJsonObject todo = _env->leer(items, {cafe}).at(0).toObject();
    for (const QString& k : {QStringLiteral("name"), QStringLiteral("precio"), QStringLiteral("etiqueta_ids"),
                             QStringLiteral("active"), QStringLiteral("ficha_id")})
        QVERIFY2(todo.contains(k), qPrintable(k));
}

void PruebaModeloRelaciones::escrituraAtravesDeLaDelegacion()
{
    const qint64 cafe = _ids[QStringLiteral("Café molido")];
    const qint64 ficha = _ids[QStringLiteral("ficha Café molido")];
    // One write on the item: name, precio_venta and etiqueta_ids go to the card through the
    // delegation, while nota stays on the item.
    _env->escribir(items, {cafe},
                   {{QStringLiteral("name"), QStringLiteral("Café tostado")},
                    {QStringLiteral("precio_venta"), 250},
                    {QStringLiteral("nota"), QStringLiteral("propia")},
                    {QStringLiteral("etiqueta_ids"),
                     QJsonArray{QJsonArray{4, _etiquetas[QStringLiteral("Granos")], 0}}}});
    const QJsonObject f = _env->leer(fichas, {ficha}).at(0).toObject();
    QCOMPARE(f.value(QStringLiteral("name")).toString(), QStringLiteral("Café tostado"));
    QCOMPARE(f.value(QStringLiteral("precio")).toDouble(), 250.0);
    // Café started with Comida, and link command 4 adds Granos, so the card now has 2 tags.
    QCOMPARE(f.value(QStringLiteral("etiqueta_ids")).toArray().size(), 2);
    QCOMPARE(_env->leer(items, {cafe}, {QStringLiteral("nota")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("nota"))
                 .toString(),
             QStringLiteral("propia"));

    // Crear con valores de la ficha los escribe en ella.
    const qint64 nueva = _env->crear(fichas, {{QStringLiteral("name"), QStringLiteral("Borrador")}});
    // A code given when creating the item is written into the existing card, so display_name
    // becomes "[B-1] Borrador".
    const qint64 item = _env->crear(
        items, {{QStringLiteral("ficha_id"), nueva}, {QStringLiteral("code"), QStringLiteral("B-1")}});
    QCOMPARE(_env->leer(items, {item}, {QStringLiteral("display_name")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("display_name"))
                 .toString(),
             QStringLiteral("[B-1] Borrador"));

    // Sin su ficha no hay ítem; la imagen reducida no se escribe a mano.
    QVERIFY_THROWS_EXCEPTION(ErrorOdoo,
                             _env->crear(items, {{QStringLiteral("name"), QStringLiteral("Huérfano")}}));
    // Writing foto_64 directly is rejected because the reduced image is read-only.
    QVERIFY_THROWS_EXCEPTION(ErrorOdoo,
                             _env->escribir(items, {cafe}, {{QStringLiteral("foto_64"), base64("x")}}));
}

void PruebaModeloRelaciones::imagenReducida_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QSize>("tamano"); // vacío: la reducida es el mismo archivo
    QTest::addColumn<QByteArray>("formato");

    // The longer side is brought down to 64 and the aspect ratio kept: 200x100 gives 64x32,
    // 300x300 gives 64x64, 90x180 gives 32x64. The encoding stays as it was.
    QTest::newRow("PNG ancho") << imagen(200, 100, "PNG") << QSize(64, 32) << QByteArray("png");
    QTest::newRow("JPEG cuadrado") << imagen(300, 300, "JPEG") << QSize(64, 64) << QByteArray("jpeg");
    QTest::newRow("alto") << imagen(90, 180, "PNG") << QSize(32, 64) << QByteArray("png");
    // An image already within 64 pixels is not enlarged, and the stored bytes are the original
    // ones.
    QTest::newRow("chica no se agranda") << imagen(40, 30, "PNG") << QSize() << QByteArray("png");
}

void PruebaModeloRelaciones::imagenReducida()
{
    QFETCH(QByteArray, original);
    QFETCH(QSize, tamano);
    QFETCH(QByteArray, formato);

    const qint64 ficha = _ids[QStringLiteral("ficha Cloro")];
    // The photo is written on the card and the reduced copy read through the item, which covers
    // derivation and delegation in one step.
    _env->escribir(fichas, {ficha}, {{QStringLiteral("foto"), base64(original)}});
    // Se lee también por el ítem, que la delega.
    const QByteArray chica =
        QByteArray::fromBase64(_env->leer(items, {_ids[QStringLiteral("Cloro")]}, {QStringLiteral("foto_64")})
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("foto_64"))
                                   .toString()
                                   .toLatin1());
    if (tamano.isEmpty()) {
        QCOMPARE(chica, original);
    } else {
        QBuffer b;
        b.setData(chica);
        QImageReader lector(&b);
        // QImageReader::format reports the detected format as a lowercase name such as "png",
        // which is why the column holds lowercase names.
        QCOMPARE(lector.format(), formato);
        QCOMPARE(lector.size(), tamano);
    }

    // Quitar la foto quita la reducida; algo que no es imagen se rechaza sin tocar nada.
    _env->escribir(fichas, {ficha}, {{QStringLiteral("foto"), false}});
    QCOMPARE(_env->leer(fichas, {ficha}, {QStringLiteral("foto_64")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("foto_64")),
             QJsonValue(false));
    // Bytes that are not an image are rejected with ErrorOdoo.
    QVERIFY_THROWS_EXCEPTION(
        ErrorOdoo, _env->escribir(fichas, {ficha}, {{QStringLiteral("foto"), base64("no soy una imagen")}}));
}

void PruebaModeloRelaciones::borrarQuitaParesYReferencias()
{
    const qint64 limpieza = _etiquetas[QStringLiteral("Limpieza")];
    // The use points at Limpieza, the tag deleted below, so its optional link is expected to
    // become false.
    const qint64 uso = _env->crear(usos, {{QStringLiteral("etiqueta_id"), limpieza}});
    const QString viejo = QStringLiteral("2020-01-01 00:00:00");
    // Direct SQL sets every write_date to an old fixed value without going through the model.
    // After that, only rows touched by the deletion can be newer than that value.
    for (const QString& tabla : {QStringLiteral("x_ficha"), QStringLiteral("x_item"), QStringLiteral("x_uso")})
        _base->ejecutar(QStringLiteral("UPDATE %1 SET write_date = ?").arg(tabla), {viejo});
    _env->borrar(etiquetas, {limpieza});

    // Perder un enlace es un cambio del registro (y de lo que delega en él): un refresco por write_date
    // lo ve. Lo que no tenía la etiqueta queda igual.
    const auto cambiados = [&](const QString& modelo) {
        QJsonArray dominio;
        dominio.append(QJsonArray{QStringLiteral("write_date"), QStringLiteral(">"), viejo});
        // Changed rows are those written after the old value, returned in id order.
        return _env->buscar(modelo, dominio, 0, -1, QStringLiteral("id"), false);
    };
    // Arroz and Cloro are the only cards that had Limpieza. Ficha Arroz was created before ficha
    // Cloro, so it comes first in id order.
    QCOMPARE(cambiados(fichas), (QList<qint64>{_ids[QStringLiteral("ficha Arroz")],
                                                _ids[QStringLiteral("ficha Cloro")]}));
    QCOMPARE(cambiados(items), (QList<qint64>{_ids[QStringLiteral("Arroz")], _ids[QStringLiteral("Cloro")]}));
    // Clearing the use's link counts as a change, so the use's write_date moves too.
    QCOMPARE(cambiados(usos), QList<qint64>{uso});

    // Los productos siguen, sin esa etiqueta; quien apuntaba a ella queda vacío.
    QCOMPARE(_env->leer(items, {_ids[QStringLiteral("Cloro")]}, {QStringLiteral("etiqueta_ids")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("etiqueta_ids")),
             QJsonValue(QJsonArray{}));
    QCOMPARE(_env->leer(items, {_ids[QStringLiteral("Arroz")]}, {QStringLiteral("etiqueta_ids")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("etiqueta_ids")),
             QJsonValue(QJsonArray{_etiquetas[QStringLiteral("Granos")]}));
    QCOMPARE(_env->leer(usos, {uso}, {QStringLiteral("etiqueta_id")})
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("etiqueta_id")),
             QJsonValue(false));
    // Reading the deleted tag now throws instead of returning an empty row.
    QVERIFY_THROWS_EXCEPTION(ErrorOdoo, _env->leer(etiquetas, {limpieza}));

    // Un ítem no vive sin su ficha (many2one obligatorio): se borra con ella.
    const qint64 ficha = _ids[QStringLiteral("ficha Cloro")];
    // Deleting Cloro's card removes its item as well, because the item's required ficha_id would
    // otherwise point at nothing.
    _env->borrar(fichas, {ficha});
    QVERIFY_THROWS_EXCEPTION(ErrorOdoo, _env->leer(items, {_ids[QStringLiteral("Cloro")]}));
    // Six seeded items minus Cloro's leaves five, and without the archived Malta vieja contar
    // counts 4.
    QCOMPARE(_env->contar(items, {}), qint64(4));
}

QTEST_GUILESS_MAIN(PruebaModeloRelaciones)
#include "prueba_modelo_relaciones.moc"
