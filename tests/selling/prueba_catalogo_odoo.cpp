// Llamadas del catálogo y de los clientes contra el servidor falso: petición exacta y lectura de la
// respuesta. También la caché de fotos pequeñas.

#include "core/selling/articulo.h"
#include "core/selling/cache_fotos.h"
#include "core/selling/categoria.h"
#include "core/selling/cliente_busca.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/sesion_falsa.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
// Registering Respuesta as a metatype lets it be a QTest::addColumn type, which the imagenGrande
// and giro tables below rely on.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// These model names are used both to program the answers on _falso and to look up the calls it
// recorded, so each test programs and checks under the same string.
const QString kProducto = QStringLiteral("product.product");
const QString kPlantilla = QStringLiteral("product.template");
const QString kRegistro = QStringLiteral("dgii.rnc.registry");

// Un valor JSON cualquiera escrito como texto.
QJsonValue json(const char* texto)
{
    // Wrapping the text in brackets makes a one-element array, so scalars such as false, null, 77
    // or a quoted string parse as well as objects and lists. at(0) then takes that element. If the
    // text does not parse, the array is empty and at(0) gives an Undefined value.
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// Builds a solid 8×8 image, encodes it as PNG in memory and returns the base64 text. The photo
// tests then tell which image came back by the colour of the pixel at (2, 2).
QString pngBase64(const QColor& color)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

// QtTest calls init before each test function and cleanup after it, and also around every data
// row. montar and desmontar therefore bracket each row on its own.
class PruebaCatalogoOdoo : public QObject, protected SesionFalsa
{
    Q_OBJECT

private Q_SLOTS:
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // ---- buscarArticulos ----

    void buscarArticulosPide_data()
    {
        // texto goes to buscarArticulos as given, so the rows can check that it is trimmed and
        // that a blank text adds no filter.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("categoria"); // 0: sin categoría
        QTest::addColumn<int>("limite");
        QTest::addColumn<QByteArray>("dominio");
        // With empty text and no category, the domain keeps only the sale_ok filter.
        QTest::newRow("todo") << "" << 0 << 60 << QByteArray(R"([["sale_ok", "=", true]])");
        // "   " trims to empty, so no ilike terms are added. Category 7 still adds the child_of
        // term after sale_ok.
        QTest::newRow("solo espacios no filtra por texto")
            << "   " << 7 << 60
            << QByteArray(R"([["sale_ok", "=", true], ["pos_categ_ids", "child_of", 7]])");
        // The two leading "|" are prefix ORs in the domain. Together they join the three ilike
        // terms, so name, default_code and barcode are alternatives that are ANDed with sale_ok.
        QTest::newRow("texto recortado, sin categoría, 40")
            << "  arroz " << 0 << 40
            << QByteArray(R"([["sale_ok", "=", true], "|", "|", ["name", "ilike", "arroz"],
                             ["default_code", "ilike", "arroz"], ["barcode", "ilike", "arroz"]])");
        // The text passes through literally, with no escaping of accents or &. The category term
        // comes before the OR group.
        QTest::newRow("texto y categoría")
            << "Jabón & Cía" << 3 << 60
            << QByteArray(R"([["sale_ok", "=", true], ["pos_categ_ids", "child_of", 3], "|", "|",
                             ["name", "ilike", "Jabón & Cía"], ["default_code", "ilike", "Jabón & Cía"],
                             ["barcode", "ilike", "Jabón & Cía"]])");
    }
    void buscarArticulosPide()
    {
        QFETCH(QString, texto);
        QFETCH(int, categoria);
        QFETCH(int, limite);
        QFETCH(QByteArray, dominio);
        _falso->responder(kProducto, QStringLiteral("search_read"), QJsonArray{});
        // 0 in the table stands for "no category" and becomes nullopt.
        const std::optional<int> cat = categoria ? std::optional<int>(categoria) : std::nullopt;
        // The 60 rows use the overload without a limit. Because the kwargs check below expects
        // limit 60, this also pins the default limit of buscarArticulos to 60.
        auto d = limite == 60 ? arrancar(_odoo->buscarArticulos(texto, cat))
                              : arrancar(_odoo->buscarArticulos(texto, cat, limite));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const auto l = unica(kProducto, QStringLiteral("search_read"));
        // Exactly two positional arguments are sent: the domain, then the field list.
        QCOMPARE(l.args().size(), 2);
        QCOMPARE(l.args().at(0), json(dominio.constData()));
        // QJsonArray comparison is ordered, so the field list must also keep this order.
        QCOMPARE(l.args().at(1), json(R"(["id", "display_name", "default_code", "lst_price", "qty_available",
                                         "uom_id", "image_128"])"));
        // QJsonObject equality means no kwargs beyond limit and order are allowed.
        QCOMPARE(l.kwargs(), (QJsonObject{{QStringLiteral("limit"), limite},
                                          {QStringLiteral("order"), QStringLiteral("name asc")}}));
    }

    // The result keeps the server's order, here id 9 before 3. A false default_code, uom_id or
    // image_128 becomes an empty string. The uom_id pair yields its name "Unidades". display_name,
    // including the bracketed code, is kept as sent.
    void buscarArticulosLeeEnOrden()
    {
        _falso->responder(kProducto, QStringLiteral("search_read"), json(R"([
            {"id": 9, "display_name": "[B-1] Zumo", "default_code": "B-1", "lst_price": 35, "qty_available": 4,
             "uom_id": [1, "Unidades"], "image_128": false},
            {"id": 3, "display_name": "Arroz", "default_code": false, "lst_price": 27.5, "qty_available": 2.5,
             "uom_id": false, "image_128": "aGVsbG8="}])"));
        auto d = arrancar(_odoo->buscarArticulos(QStringLiteral("a")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, (QList<Articulo>{Articulo(9, "[B-1] Zumo", "B-1", 35, 4, "Unidades", "", 0),
                                             Articulo(3, "Arroz", "", 27.5, 2.5, "", "aGVsbG8=", 0)}));
    }

    // Un número que llega como texto, o una respuesta que no es lista, falla la llamada entera.
    void buscarArticulosMalFormado_data()
    {
        // Each row must turn the whole call into RespuestaInvalida. That includes a list whose
        // first record is valid but whose second has lst_price as text.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::newRow("precio texto")
            << QByteArray(R"([{"id": 1, "lst_price": 5}, {"id": 2, "lst_price": "5"}])");
        // A record with no id is enough to reject the answer.
        QTest::newRow("registro sin id") << QByteArray(R"([{"display_name": "X"}])");
        QTest::newRow("no es lista") << QByteArray(R"({"id": 1})");
    }
    void buscarArticulosMalFormado()
    {
        QFETCH(QByteArray, respuesta);
        _falso->responder(kProducto, QStringLiteral("search_read"), json(respuesta.constData()));
        auto d = arrancar(_odoo->buscarArticulos(QString()));
        ESPERAR(d);
        // These malformed answers are reported as a network-kind error (tipoRed), not as an Odoo
        // error.
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::RespuestaInvalida));
    }

    void buscarArticulosPasaElErrorDelServidor()
    {
        // fallar programs an Odoo exception for the call. Its message must come back unchanged as
        // textoError, with esOdooError set.
        _falso->fallar(kProducto, QStringLiteral("search_read"), "odoo.exceptions.AccessError",
                       "Sin permiso");
        auto d = arrancar(_odoo->buscarArticulos(QString()));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), QStringLiteral("Sin permiso"));
    }

    // ---- buscarPorCodigo ----

    void buscarPorCodigo_data()
    {
        // respuesta is what buscar_por_codigo returns, hay says whether a product should be found,
        // and costo is the expected standard_price.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("hay");
        QTest::addColumn<double>("costo");
        QTest::newRow("con costo") << QByteArray(R"({"id": 5, "display_name": "Leche", "lst_price": 80,
                                                    "standard_price": 61.5})")
                                   << true << 61.5;
        // When standard_price is missing, costo reads as 0.0.
        QTest::newRow("sin costo") << QByteArray(R"({"id": 5, "display_name": "Leche"})") << true << 0.0;
        // An empty map, false, null or an empty list all mean "not found": a successful call with
        // nullopt, not an error.
        QTest::newRow("mapa vacío") << QByteArray("{}") << false << 0.0;
        QTest::newRow("false") << QByteArray("false") << false << 0.0;
        QTest::newRow("null") << QByteArray("null") << false << 0.0;
        QTest::newRow("lista vacía") << QByteArray("[]") << false << 0.0;
    }
    void buscarPorCodigo()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, hay);
        QFETCH(double, costo);
        _falso->responder(kPlantilla, QStringLiteral("buscar_por_codigo"), json(respuesta.constData()));
        auto d = arrancar(_odoo->buscarPorCodigo(QStringLiteral(" 7501234567890 ")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // The result is an optional inside the task value, so the checks dereference twice.
        QCOMPARE(d->valor->has_value(), hay);
        if (hay) {
            QCOMPARE((*d->valor)->id(), 5);
            QCOMPARE((*d->valor)->costo(), costo);
        }
        const auto l = unica(kPlantilla, QStringLiteral("buscar_por_codigo"));
        // El código va sin recortar y sin kwargs.
        QCOMPARE(l.args(), QJsonArray{QStringLiteral(" 7501234567890 ")});
        QCOMPARE(l.kwargs(), QJsonObject{});
    }

    void buscarPorCodigoRechazado()
    {
        // A map carrying an "error" key is not read as a product. It becomes an Odoo error whose
        // text is that value.
        _falso->responder(kPlantilla, QStringLiteral("buscar_por_codigo"),
                          json(R"({"error": "Código ilegible"})"));
        auto d = arrancar(_odoo->buscarPorCodigo(QStringLiteral("x")));
        ESPERAR(d);
        QVERIFY(d->esOdooError());
        QCOMPARE(d->textoError(), QStringLiteral("Código ilegible"));
    }

    // ---- categorias ----

    void categorias()
    {
        // parent_id can be false, an empty list or an [id, name] pair. A name of false must read
        // as an empty string.
        _falso->responder(QStringLiteral("pos.category"), QStringLiteral("search_read"), json(R"([
            {"id": 1, "name": "Bebidas", "parent_id": false},
            {"id": 4, "name": "Refrescos", "parent_id": [1, "Bebidas"]},
            {"id": 6, "name": false, "parent_id": []}])"));
        auto d = arrancar(_odoo->categorias());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, (QList<Categoria>{
                                {1, "Bebidas", std::nullopt}, {4, "Refrescos", 1}, {6, "", std::nullopt}}));
        const auto l = unica(QStringLiteral("pos.category"), QStringLiteral("search_read"));
        // The empty domain [] asks for every category, with the fields id, name and parent_id in
        // that order.
        QCOMPARE(l.args(), json(R"([[], ["id", "name", "parent_id"]])").toArray());
        // Sin límite: el árbol entero.
        QCOMPARE(l.kwargs(), (QJsonObject{{QStringLiteral("order"), QStringLiteral("sequence, name")}}));
    }

    // ---- imagenGrande: nunca lanza ----

    void imagenGrande_data()
    {
        // respuesta is a full Respuesta rather than JSON, so rows can also program Odoo errors,
        // cut connections and raw bodies.
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("esperada"); // vacía: ninguna
        // The image_1024 text is returned as sent, with no decoding.
        QTest::newRow("con foto") << Respuesta::resultado(json(R"([{"id": 7, "image_1024": "QUJD"}])"))
                                  << "QUJD";
        // The failure rows only check that value_or gives an empty string. The test does not tell
        // nullopt apart from an empty string.
        QTest::newRow("false") << Respuesta::resultado(json(R"([{"id": 7, "image_1024": false}])")) << "";
        QTest::newRow("texto vacío") << Respuesta::resultado(json(R"([{"id": 7, "image_1024": ""}])")) << "";
        QTest::newRow("sin registros") << Respuesta::resultado(json("[]")) << "";
        QTest::newRow("no es lista") << Respuesta::resultado(json(R"({"image_1024": "QUJD"})")) << "";
        // Even an Odoo exception, a cut connection or an HTML body must end as a successful call
        // with no image (see the !d->error check below).
        QTest::newRow("error de Odoo")
            << Respuesta::errorOdoo("odoo.exceptions.MissingError", "No existe") << "";
        QTest::newRow("conexión cortada") << Respuesta::cortar() << "";
        QTest::newRow("cuerpo roto") << Respuesta::crudo("<html>", "text/html") << "";
    }
    void imagenGrande()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, esperada);
        // programar takes a Respuesta, while responder takes a plain JSON result, so the error and
        // cut-connection rows need programar.
        _falso->programar(kProducto, QStringLiteral("read"), respuesta);
        auto d = arrancar(_odoo->imagenGrande(7));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(d->valor->value_or(QString()), esperada);
        // Only the first recorded read is checked, so this check does not depend on how many reads
        // were recorded.
        const auto l = _falso->llamadas(kProducto, QStringLiteral("read")).first();
        QCOMPARE(l.args(), json(R"([[7], ["image_1024"]])").toArray());
        QCOMPARE(l.kwargs(), QJsonObject{});
    }

    // ---- giro: una sola pregunta por sesión ----

    void giro_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("esperado");
        // The "giro" value is used only when it is a non-empty string. Empty, false, a non-map
        // answer, an Odoo error and no network all fall back to "minimarket".
        QTest::newRow("farmacia") << Respuesta::resultado(json(R"({"giro": "farmacia"})")) << "farmacia";
        QTest::newRow("vacío") << Respuesta::resultado(json(R"({"giro": ""})")) << "minimarket";
        QTest::newRow("false") << Respuesta::resultado(json(R"({"giro": false})")) << "minimarket";
        QTest::newRow("no es mapa") << Respuesta::resultado(json(R"("ferreteria")")) << "minimarket";
        QTest::newRow("error de Odoo")
            << Respuesta::errorOdoo("odoo.exceptions.UserError", "x") << "minimarket";
        QTest::newRow("sin red") << Respuesta::cortar() << "minimarket";
    }
    void giro()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, esperado);
        _falso->programar(kPlantilla, QStringLiteral("giro_app"), respuesta);
        auto d = arrancar(_odoo->giro());
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, esperado);
        // giroCache is filled even when the fallback was used, so a failed first ask is not
        // repeated.
        QVERIFY(_odoo->giroCache.has_value());
        QCOMPARE(*_odoo->giroCache, esperado);
        // The first ask may record more than one call (the check only needs at least one). The
        // second ask below must add none.
        const int pedidas = int(_falso->llamadas(kPlantilla, QStringLiteral("giro_app")).size());
        QVERIFY(pedidas >= 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("giro_app")).first().args(), QJsonArray{});

        // La segunda vez no pregunta, aunque ahora el servidor diría otra cosa.
        _falso->olvidarGuiones();
        // The server now has a different answer. The cached value must still win, and the call
        // count must stay at pedidas.
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), json(R"({"giro": "ferreteria"})"));
        auto d2 = arrancar(_odoo->giro());
        ESPERAR(d2);
        QCOMPARE(*d2->valor, esperado);
        QCOMPARE(int(_falso->llamadas(kPlantilla, QStringLiteral("giro_app")).size()), pedidas);
    }

    // ---- plantillaDeProducto ----

    void plantillaDeProducto_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<int>("esperada");
        // The product_tmpl_id pair yields its first element, the template id 55.
        QTest::newRow("par") << QByteArray(R"([{"id": 8, "product_tmpl_id": [55, "Arroz"]}])") << 55;
        // With no record or a false pair, the method returns the variant id it was given (8)
        // instead of failing.
        QTest::newRow("sin registro: la variante") << QByteArray("[]") << 8;
        QTest::newRow("par false: la variante")
            << QByteArray(R"([{"id": 8, "product_tmpl_id": false}])") << 8;
    }
    void plantillaDeProducto()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(int, esperada);
        _falso->responder(kProducto, QStringLiteral("read"), json(respuesta.constData()));
        auto d = arrancar(_odoo->plantillaDeProducto(8));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, esperada);
        QCOMPARE(unica(kProducto, QStringLiteral("read")).args(),
                 json(R"([[8], ["product_tmpl_id"]])").toArray());
    }

    // ---- asignarBarcode: el rechazo vuelve como mensaje ----

    void asignarBarcode_data()
    {
        // The result is an optional string: nullopt means the code was saved, and a value is the
        // message to show.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<QString>("mensaje"); // vacío: guardado
        const QString porDefecto = QStringLiteral("No se pudo guardar el código.");
        // Only {"ok": true} with a JSON boolean counts as saved.
        QTest::newRow("ok") << QByteArray(R"({"ok": true})") << "";
        QTest::newRow("rechazo con texto")
            << QByteArray(R"({"ok": false, "error": "El código ya es de Arroz Selecto"})")
            << "El código ya es de Arroz Selecto";
        // An "error" string is used even when "ok" is absent.
        QTest::newRow("error sin ok") << QByteArray(R"({"error": "Código inválido"})") << "Código inválido";
        // Every row whose answer lacks both a true "ok" and an "error" string gets porDefecto.
        // That includes "ok" as the text "true", "error": null and a non-map answer.
        QTest::newRow("ni ok ni error") << QByteArray("{}") << porDefecto;
        QTest::newRow("error null") << QByteArray(R"({"ok": false, "error": null})") << porDefecto;
        QTest::newRow("ok texto no cuenta") << QByteArray(R"({"ok": "true"})") << porDefecto;
        QTest::newRow("no es mapa") << QByteArray("true") << porDefecto;
    }
    void asignarBarcode()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(QString, mensaje);
        _falso->responder(kPlantilla, QStringLiteral("asignar_barcode"), json(respuesta.constData()));
        auto d = arrancar(_odoo->asignarBarcode(55, QStringLiteral("7501234567890")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // Together with the next check, this requires nullopt exactly when saved, never an empty
        // message.
        QCOMPARE(d->valor->value_or(QString()), mensaje);
        QCOMPARE(d->valor->has_value(), !mensaje.isEmpty());
        // The arguments are the template id first, then the code as given.
        QCOMPARE(unica(kPlantilla, QStringLiteral("asignar_barcode")).args(),
                 json(R"([55, "7501234567890"])").toArray());
    }

    // A rejection comes back as a message, but a cut connection fails the task with
    // ErrorRed::Conexion.
    void asignarBarcodeSinRedLanza()
    {
        _falso->programar(kPlantilla, QStringLiteral("asignar_barcode"), Respuesta::cortar());
        auto d = arrancar(_odoo->asignarBarcode(55, QStringLiteral("1")));
        ESPERAR(d);
        QCOMPARE(d->tipoRed(), std::optional(ErrorRed::Conexion));
    }

    // ---- borrarCategoria ----

    void borrarCategoria_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<int>("borradas"); // -1: lanza
        QTest::addColumn<QString>("mensaje");
        const QString porDefecto = QStringLiteral("No se pudo borrar la categoría.");
        // The "borradas" count is returned. With "ok": true and no count the result is 0.
        QTest::newRow("varias") << QByteArray(R"({"ok": true, "borradas": 3})") << 3 << "";
        QTest::newRow("sin conteo") << QByteArray(R"({"ok": true})") << 0 << "";
        // "ok": false with an error text becomes an Odoo error carrying that text.
        QTest::newRow("rechazo") << QByteArray(R"({"ok": false, "error": "No tienes permiso"})") << -1
                                 << "No tienes permiso";
        // An empty map, a list or null also fail the task, but with porDefecto as the text.
        QTest::newRow("mapa vacío") << QByteArray("{}") << -1 << porDefecto;
        QTest::newRow("no es mapa") << QByteArray("[1]") << -1 << porDefecto;
        QTest::newRow("null") << QByteArray("null") << -1 << porDefecto;
    }
    void borrarCategoria()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(int, borradas);
        QFETCH(QString, mensaje);
        _falso->responder(kPlantilla, QStringLiteral("borrar_categoria_app"), json(respuesta.constData()));
        auto d = arrancar(_odoo->borrarCategoria(12));
        ESPERAR(d);
        // The request is checked before branching, so every row also checks the single argument
        // 12.
        QCOMPARE(unica(kPlantilla, QStringLiteral("borrar_categoria_app")).args(), QJsonArray{12});
        if (borradas < 0) {
            QVERIFY(d->esOdooError());
            QCOMPARE(d->textoError(), mensaje);
        } else {
            QVERIFY2(!d->error, qPrintable(d->textoError()));
            QCOMPARE(*d->valor, borradas);
        }
    }

    // ---- Clientes ----

    void buscarClientesPide_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("dominio");
        // An empty or blank text searches only customer_rank > 0.
        QTest::newRow("vacío: los que compraron") << "" << QByteArray(R"([["customer_rank", ">", 0]])");
        QTest::newRow("espacios") << "   " << QByteArray(R"([["customer_rank", ">", 0]])");
        // Text is trimmed and searched with ilike on name, vat and phone, joined by two "|". The
        // customer_rank filter is then dropped, and mobile is not searched.
        QTest::newRow("texto recortado")
            << " 809 " << QByteArray(R"(["|", "|", ["name", "ilike", "809"], ["vat", "ilike", "809"],
                                        ["phone", "ilike", "809"]])");
    }
    void buscarClientesPide()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, dominio);
        _falso->responder(QStringLiteral("res.partner"), QStringLiteral("search_read"), QJsonArray{});
        auto d = arrancar(_odoo->buscarClientes(texto));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        const auto l = unica(QStringLiteral("res.partner"), QStringLiteral("search_read"));
        // mobile is read even though it is not searched, because the result's phone field can come
        // from it.
        QCOMPARE(l.args(),
                 (QJsonArray{json(dominio.constData()), json(R"(["name", "vat", "phone", "mobile"])")}));
        // Results are ordered by name and capped at 30.
        QCOMPARE(l.kwargs(), (QJsonObject{{QStringLiteral("order"), QStringLiteral("name")},
                                          {QStringLiteral("limit"), 30}}));
    }

    // The fourth ClienteBusca field takes mobile when it is non-empty and phone otherwise. Row 2
    // has both and keeps 829-2. Row 1 has mobile "" and keeps 809-555-0101. Every false becomes
    // "".
    void buscarClientesLee()
    {
        _falso->responder(QStringLiteral("res.partner"), QStringLiteral("search_read"), json(R"([
            {"id": 1, "name": "Ana", "vat": false, "phone": "809-555-0101", "mobile": ""},
            {"id": 2, "name": "Colmado", "vat": "131245678", "phone": "809-1", "mobile": "829-2"},
            {"id": 3, "name": false, "vat": false, "phone": false, "mobile": false}])"));
        auto d = arrancar(_odoo->buscarClientes(QString()));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor,
                 (QList<ClienteBusca>{
                     {1, "Ana", "", "809-555-0101"}, {2, "Colmado", "131245678", "829-2"}, {3, "", "", ""}}));
    }

    void buscarRnc_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        // RncInfo holds found, name and message, in that order in these rows.
        QTest::addColumn<RncInfo>("esperado");
        const QString no = RncInfo::kNoAparece;
        // A "record" object means found. Its "name" is used, or "" when it is missing.
        QTest::newRow("encontrado") << QByteArray(
                                           R"({"ok": true, "record": {"name": "FERRETERIA EL CLAVO SRL"}})")
                                    << RncInfo{true, "FERRETERIA EL CLAVO SRL", ""};
        QTest::newRow("encontrado sin nombre")
            << QByteArray(R"({"ok": true, "record": {}})") << RncInfo{true, "", ""};
        // Without a usable record (missing, false, or a non-map answer), the result is not found,
        // with the message RncInfo::kNoAparece.
        QTest::newRow("ok sin record") << QByteArray(R"({"ok": true})") << RncInfo{false, "", no};
        QTest::newRow("record false")
            << QByteArray(R"({"ok": true, "record": false})") << RncInfo{false, "", no};
        // A negative answer carries the server's "message" in place of kNoAparece.
        QTest::newRow("negativa con mensaje")
            << QByteArray(R"({"ok": false, "message": "Documento inválido"})")
            << RncInfo{false, "", "Documento inválido"};
        QTest::newRow("no es mapa") << QByteArray("false") << RncInfo{false, "", no};
    }
    void buscarRnc()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(RncInfo, esperado);
        _falso->responder(kRegistro, QStringLiteral("lookup_document"), json(respuesta.constData()));
        auto d = arrancar(_odoo->buscarRnc(QStringLiteral(" 131245678 ")));
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QCOMPARE(*d->valor, esperado);
        // Unlike buscarPorCodigo, this call trims the document: " 131245678 " is sent as
        // "131245678".
        QCOMPARE(unica(kRegistro, QStringLiteral("lookup_document")).args(),
                 QJsonArray{QStringLiteral("131245678")});
    }

    void partnerDeDocumento_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<int>("esperado"); // 0: lanza
        QTest::addColumn<QString>("mensaje");
        const QString general = QStringLiteral("No se pudo registrar el RNC/cédula.");
        // Only an integer partner_id succeeds. A missing id, false or the text "77" all fail with
        // the general message.
        QTest::newRow("id") << QByteArray(R"({"partner_id": 77})") << 77 << QString();
        QTest::newRow("sin id") << QByteArray("{}") << 0 << general;
        QTest::newRow("id false") << QByteArray(R"({"partner_id": false})") << 0 << general;
        QTest::newRow("id texto") << QByteArray(R"({"partner_id": "77"})") << 0 << general;
        // An "error" string replaces the general message. "error": false does not.
        QTest::newRow("rechazo con texto") << QByteArray(R"({"error": "RNC suspendido"})") << 0
                                           << QStringLiteral("RNC suspendido");
        QTest::newRow("rechazo en false") << QByteArray(R"({"error": false})") << 0 << general;
        QTest::newRow("no es mapa") << QByteArray("77") << 0 << general;
    }
    void partnerDeDocumento()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(int, esperado);
        QFETCH(QString, mensaje);
        _falso->responder(kRegistro, QStringLiteral("create_or_update_partner_from_document"),
                          json(respuesta.constData()));
        auto d = arrancar(_odoo->partnerDeDocumento(QStringLiteral("00112345678")));
        ESPERAR(d);
        // The document is sent as given, checked before branching so the failure rows check it
        // too.
        QCOMPARE(unica(kRegistro, QStringLiteral("create_or_update_partner_from_document")).args(),
                 QJsonArray{QStringLiteral("00112345678")});
        if (esperado) {
            QVERIFY2(!d->error, qPrintable(d->textoError()));
            QCOMPARE(*d->valor, esperado);
        } else {
            QVERIFY(d->esOdooError());
            QCOMPARE(d->textoError(), mensaje);
        }
    }

    // ---- Caché de fotos ----

    void fotoSeDecodificaUnaVez()
    {
        // The cache is emptied first, so the first lookup below has to decode rather than hit an
        // entry left by an earlier test.
        CacheFotos::vaciar();
        // The seventh constructor argument is the base64 photo that CacheFotos::imagen(a) decodes.
        const Articulo a(1, "Arroz", {}, 0, 0, {}, pngBase64(Qt::red));
        const QImage primera = CacheFotos::imagen(a);
        QVERIFY(!primera.isNull());
        QCOMPARE(primera.pixelColor(2, 2), QColor(Qt::red));
        // La misma imagen compartida: no se decodificó de nuevo.
        QCOMPARE(CacheFotos::imagen(a).cacheKey(), primera.cacheKey());
        // Otros datos para el mismo producto: foto nueva.
        const QImage nueva = CacheFotos::imagen(1, pngBase64(Qt::blue));
        QCOMPARE(nueva.pixelColor(2, 2), QColor(Qt::blue));
        // A different cacheKey shows that a new QImage was decoded rather than the cached red one
        // being returned.
        QVERIFY(nueva.cacheKey() != primera.cacheKey());
    }

    void fotoQueNoSeDecodifica_data()
    {
        QTest::addColumn<QString>("datos");
        // Empty text, invalid base64 and valid base64 of something that is not an image must all
        // give a null QImage.
        QTest::newRow("vacía") << "";
        QTest::newRow("base64 inválido") << "%%%no-es-base64%%%";
        QTest::newRow("base64 de algo que no es imagen")
            << QString::fromLatin1(QByteArray("hola mundo").toBase64());
    }
    void fotoQueNoSeDecodifica()
    {
        QFETCH(QString, datos);
        // The second call checks that a failed decode still gives a null image on a repeat lookup
        // for the same id and data.
        QVERIFY(CacheFotos::imagen(3, datos).isNull());
        QVERIFY(CacheFotos::imagen(3, datos).isNull());
        // decodificar is also checked directly, apart from the cache.
        QVERIFY(CacheFotos::decodificar(datos).isNull());
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests create no widgets.
QTEST_GUILESS_MAIN(PruebaCatalogoOdoo)
#include "prueba_catalogo_odoo.moc"
