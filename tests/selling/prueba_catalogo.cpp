/*
 * Tests how catalog records from the server are turned into Articulo and Categoria values, the
 * displayed name with a leading reference removed, and the program-wide catalog change counter.
 * Records are written as JSON literals in the server's shape and parsed with the local json
 * helper. Rows that are valid but have missing or false fields must give empty or zero values. A
 * wrong numeric type, or a missing or false id, must instead throw ErrorRed of type
 * RespuestaInvalida.
 */
#include "core/selling/articulo.h"
#include "core/selling/categoria.h"
#include "core/selling/contador_catalogo.h"
#include "core/server/errores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Returns an empty object when the literal fails to parse or is not an object. The callers check
// for that so that a typo in a row does not pass silently.
QJsonObject json(const char* texto)
{
    return QJsonDocument::fromJson(texto).object();
}
} // namespace

class PruebaCatalogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Registros con la forma que manda Odoo: false en lo vacío, many2one como [id, "nombre"].
    void articuloDesde_data()
    {
        QTest::addColumn<QString>("registro");
        // The expected Articulo takes id, name, code, price, stock, unit, image and cost, as the
        // "completo" row shows.
        QTest::addColumn<Articulo>("esperado");
        QTest::newRow("completo")
            << R"({"id": 7, "display_name": "[A-12] Arroz Selecto", "default_code": "A-12",
            "lst_price": 55.5, "qty_available": 2.5, "uom_id": [12, "kg"], "image_128": "iVBORw0",
            "standard_price": 40})"
            << Articulo(7, "[A-12] Arroz Selecto", "A-12", 55.5, 2.5, "kg", "iVBORw0", 40);
        // false in a text field, or a many2one set to false, becomes an empty string.
        QTest::newRow("false en código, foto y unidad")
            << R"({"id": 8, "display_name": "Pan", "default_code": false, "lst_price": 10, "qty_available": 0,
                   "uom_id": false, "image_128": false})"
            << Articulo(8, "Pan", "", 10, 0, "", "", 0);
        QTest::newRow("faltan todos menos el id") << R"({"id": 9})" << Articulo(9, "", "", 0, 0, "", "", 0);
        QTest::newRow("false y null en números cuentan 0")
            << R"({"id": 10, "display_name": "X", "lst_price": false, "qty_available": null, "standard_price": false})"
            << Articulo(10, "X", "", 0, 0, "", "", 0);
        QTest::newRow("existencia negativa y enteros")
            << R"({"id": 11, "lst_price": 100, "qty_available": -3})"
            << Articulo(11, "", "", 100, -3, "", "", 0);
        // A many2one with no name element gives an empty unit.
        QTest::newRow("unidad con un solo elemento")
            << R"({"id": 12, "uom_id": [1]})" << Articulo(12, "", "", 0, 0, "", "", 0);
        // A numeric code is not a string, so it is dropped, while a numeric display name below is
        // turned into text.
        QTest::newRow("código numérico no es texto")
            << R"({"id": 13, "default_code": 12345})" << Articulo(13, "", "", 0, 0, "", "", 0);
        QTest::newRow("nombre numérico se vuelve texto")
            << R"({"id": 14, "display_name": 7501})" << Articulo(14, "7501", "", 0, 0, "", "", 0);
        QTest::newRow("display_name false")
            << R"({"id": 15, "display_name": false})" << Articulo(15, "", "", 0, 0, "", "", 0);
    }
    void articuloDesde()
    {
        QFETCH(QString, registro);
        QFETCH(Articulo, esperado);
        const QJsonObject o = json(registro.toUtf8().constData());
        // Guards against a row whose JSON did not parse.
        QVERIFY(!o.isEmpty());
        QCOMPARE(Articulo::desde(o), esperado);
    }

    // Un número con otro tipo hace fallar la llamada entera, con el texto de respuesta no válida.
    void articuloMalFormado_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::newRow("precio en texto") << R"({"id": 1, "lst_price": "55.50"})";
        // Only a JSON number (or false/null) is accepted for the numeric fields. A string, list or
        // true throws.
        QTest::newRow("existencia lista") << R"({"id": 1, "qty_available": [1]})";
        QTest::newRow("costo true") << R"({"id": 1, "standard_price": true})";
        QTest::newRow("sin id") << R"({"display_name": "X"})";
        QTest::newRow("id false") << R"({"id": false})";
    }
    void articuloMalFormado()
    {
        QFETCH(QString, registro);
        // If desde returns without throwing, the row fails.
        try {
            Articulo::desde(json(registro.toUtf8().constData()));
            QFAIL("debía fallar");
        } catch (const ErrorRed& e) {
            QCOMPARE(e.tipo(), ErrorRed::RespuestaInvalida);
            QCOMPARE(textoDeError(e), QStringLiteral("Respuesta no válida del servidor"));
        }
    }

    void nombreMostrar_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("mostrar");
        // A leading "[ref] " is removed only when non-blank text follows the first closing
        // bracket. Leading blanks before the bracket are allowed.
        QTest::newRow("referencia y nombre") << "[A-12] Arroz Selecto"
                                             << "Arroz Selecto";
        QTest::newRow("solo referencia") << "[A-12]"
                                         << "[A-12]";
        QTest::newRow("referencia y blancos") << "[A-12]   "
                                              << "[A-12]   ";
        QTest::newRow("corchete sin cerrar") << "[A-12 Arroz"
                                             << "[A-12 Arroz";
        QTest::newRow("blancos delante sin corchete") << "   Arroz"
                                                      << "   Arroz";
        QTest::newRow("blancos delante y referencia") << "  [7] Leche "
                                                      << "Leche";
        // The cut is made at the first "]", so the rest keeps its own brackets.
        QTest::newRow("corta en el primer cierre") << "[A] B] C"
                                                   << "B] C";
        QTest::newRow("corchete en medio no cuenta") << "Arroz [5 lb]"
                                                     << "Arroz [5 lb]";
        QTest::newRow("vacío") << ""
                               << "";
    }
    void nombreMostrar()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, mostrar);
        QCOMPARE(Articulo(1, nombre).nombreMostrar(), mostrar);
    }

    void tieneFoto()
    {
        QVERIFY(Articulo(1, "a", "", 0, 0, "", "AAAA").tieneFoto());
        // false in image_128 gives no photo.
        QVERIFY(!Articulo::desde(json(R"({"id": 1, "image_128": false})")).tieneFoto());
    }

    void categoriaDesde_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<Categoria>("esperada");
        // The parent id is the first element of the many2one. false or an empty list gives no
        // parent.
        QTest::newRow("con padre") << R"({"id": 4, "name": "Lácteos", "parent_id": [2, "Comestibles"]})"
                                   << Categoria{4, "Lácteos", 2};
        QTest::newRow("padre false") << R"({"id": 2, "name": "Comestibles", "parent_id": false})"
                                     << Categoria{2, "Comestibles", std::nullopt};
        QTest::newRow("padre lista vacía")
            << R"({"id": 3, "name": "X", "parent_id": []})" << Categoria{3, "X", std::nullopt};
        QTest::newRow("sin nombre") << R"({"id": 5, "name": false})" << Categoria{5, "", std::nullopt};
    }
    void categoriaDesde()
    {
        QFETCH(QString, registro);
        QFETCH(Categoria, esperada);
        QCOMPARE(Categoria::desde(json(registro.toUtf8().constData())), esperada);
    }

    // Quien escucha se entera en el acto, con el valor nuevo, que también devuelve el aviso.
    void contadorCatalogo()
    {
        // A single shared instance, so the test works from its current value instead of assuming
        // 0.
        ContadorCatalogo& c = catalogoDirty();
        QCOMPARE(&c, &catalogoDirty());
        const int antes = c.valor();
        QList<int> oidos;
        // El contador es de todo el programa: la conexión muere con la prueba aunque esta falle a medias.
        QObject contexto;
        // The lambda appends each value as soon as the signal is emitted, so the list can be
        // checked right after each increment.
        connect(&c, &ContadorCatalogo::cambio, &contexto, [&](int v) { oidos.append(v); });
        // Each call returns the new value and sends it to listeners before returning.
        QCOMPARE(marcarCatalogoSucio(), antes + 1);
        QCOMPARE(oidos, QList<int>{antes + 1});
        QCOMPARE(marcarCatalogoSucio(), antes + 2);
        QCOMPARE(oidos, (QList<int>{antes + 1, antes + 2}));
        QCOMPARE(c.valor(), antes + 2);
    }
};

// No GUI is needed for these tests.
QTEST_GUILESS_MAIN(PruebaCatalogo)
#include "prueba_catalogo.moc"
