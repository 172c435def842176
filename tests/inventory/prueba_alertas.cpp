// Alertas y lo que se está acabando: lectura de cada alerta, las llamadas al servidor y las dos
// pantallas manejadas como un usuario contra el servidor falso.

#include "app/credit/pantalla_recordatorios_credito.h"
#include "app/inventory/pantalla_alertas.h"
#include "app/inventory/pantalla_bajo_stock.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "core/inventory/alerta.h"
#include "core/shell/tarin.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/tarea.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// Each fake-server key pairs a model with a method: alerts come from `alertas_app` on `pos.order`,
// and the low-stock list from `search_read` on `product.product`. `responder`, `fijar`,
// `programar`, `fallar` and `llamadas` all take that pair.
const QString kPedido = QStringLiteral("pos.order");
const QString kAlertas = QStringLiteral("alertas_app");
const QString kProducto = QStringLiteral("product.product");
const QString kLeer = QStringLiteral("search_read");

// Wrapping the text in brackets lets a bare object, array or scalar parse as element 0 of an
// array. Text that fails to parse leaves the array empty, so `at(0)` returns an undefined value.
QJsonValue json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// When the label is absent or hidden, this returns the placeholder "(no está)". A missing widget
// then shows up as a readable QCOMPARE/QTEST mismatch instead of a null dereference.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

// Builds one row the way `search_read` would return it. An empty `codigo` becomes JSON `false`, as
// Odoo sends for unset fields, so the screens' no-reference path is exercised.
QJsonObject producto(int id, const char* nombre, double cantidad, double costo = 0, const char* codigo = "")
{
    return {{"id", id},
            {"display_name", QString::fromUtf8(nombre)},
            {"default_code", *codigo ? QJsonValue(QString::fromUtf8(codigo)) : QJsonValue(false)},
            {"qty_available", cantidad},
            {"standard_price", costo}};
}

} // namespace

// `abrir` builds the screen on the fixture's `_odoo` and hands it to `mostrarCargada`, which
// returns the same pointer for the test to inspect.
class PruebaAlertas : public MesaPrueba
{
    Q_OBJECT

    template <typename P> P* abrir() { return mostrarCargada(new P(_odoo)); }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    // `montar` runs before every test and `desmontar` after it. Canned responses and recorded
    // calls therefore never carry over from one test to the next.
    void init() { montar(); }
    void cleanup() { desmontar(); }

    void lectura_data()
    {
        QTest::addColumn<QJsonValue>("objeto");
        QTest::addColumn<QString>("severidad");
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<double>("monto");
        // Empty object: severity falls back to "info" and both numbers to 0. 2.7 becomes 2 because
        // it is truncated, not rounded. Numeric strings like "3" and "40" are not converted, and a
        // null severity is treated as missing.
        QTest::newRow("vacío") << json("{}") << "info" << 0 << 0.0;
        QTest::newRow("cantidad truncada") << json(R"({"severidad": "alta", "cantidad": 2.7, "monto": 10.5})")
                                           << "alta" << 2 << 10.5;
        QTest::newRow("textos donde van números")
            << json(R"({"severidad": null, "cantidad": "3", "monto": "40"})") << "info" << 0 << 0.0;
    }
    void lectura()
    {
        QFETCH(QJsonValue, objeto);
        const Alerta a = Alerta::desde(objeto.toObject());
        QTEST(a.severidad, "severidad");
        QTEST(a.cantidad, "cantidad");
        QTEST(a.monto, "monto");
    }

    void alertasSaltaLoQueNoEsObjeto()
    {
        // Non-object entries (3, null) are dropped and the order is kept, so the second surviving
        // alert is "b". A reply that is a single object rather than an array gives an empty list.
        _falso->responder(kPedido, kAlertas, json(R"([{"titulo": "a"}, 3, null, {"titulo": "b"}])"));
        auto d = arrancar(_odoo->alertas());
        ESPERAR(d);
        QCOMPARE(d->valor->size(), 2);
        QCOMPARE(d->valor->at(1).titulo, QStringLiteral("b"));
        _falso->fijar(kPedido, kAlertas, json(R"({"titulo": "a"})"));
        auto otra = arrancar(_odoo->alertas());
        ESPERAR(otra);
        QVERIFY(otra->valor->isEmpty());
    }

    // Dominio, campos, límite y orden exactos: el servidor recorta a 300, los más vacíos primero.
    void productosBajosPideLoJusto()
    {
        _falso->responder(kProducto, kLeer, QJsonArray{producto(1, "Leche", 0)});
        auto d = arrancar(_odoo->productosBajos());
        ESPERAR(d);
        QCOMPARE(d->valor->size(), 1);
        // The domain and field list travel as positional args, while limit and order go in kwargs.
        // Comparing both whole catches any extra or reordered field.
        const auto llamada = _falso->llamadas(kProducto, kLeer).first();
        QCOMPARE(llamada.args(),
                 json(R"([[["sale_ok", "=", true], ["type", "=", "product"], ["qty_available", "<=", 5]],
                          ["id", "display_name", "default_code", "lst_price", "qty_available", "uom_id",
                           "image_128", "standard_price"]])")
                     .toArray());
        QCOMPARE(llamada.kwargs(), json(R"({"limit": 300, "order": "qty_available asc, name asc"})").toObject());
    }

    void fallaNoEsVacia_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("falla") << true << "No se pudieron cargar las alertas" << "Revisa tu conexión y vuelve a intentar.";
        QTest::newRow("vacía") << false << "Todo en orden" << "No hay nada que atender por ahora.";
    }
    void fallaNoEsVacia()
    {
        QFETCH(bool, falla);
        // A cut connection and an empty array must lead to different messages. In both cases no
        // alert card is shown and the refresh button stays enabled, so the user can retry.
        if (falla)
            _falso->programar(kPedido, kAlertas, ServidorFalso::Respuesta::cortar());
        else
            _falso->responder(kPedido, kAlertas, QJsonArray{});
        auto* p = abrir<PantallaAlertas>();
        QTEST(texto(p, "tituloEstado"), "titulo");
        QTEST(texto(p, "textoEstado"), "texto");
        QVERIFY(!visible<QWidget>(p, QStringLiteral("tarjetaAlerta")));
        QVERIFY(hijo<QToolButton>(p, QStringLiteral("botonActualizar"))->isEnabled());
    }

    // Color por severidad, insignia desde 1, monto si es positivo y chevrón solo en las de crédito.
    void tarjetas()
    {
        // The third alert has no severity, so it gets the info colour (cyan). Count 0 on the
        // second and amount 0 on the third hide those labels, and only the `credito_vencido` card
        // carries a chevron.
        _falso->responder(kPedido, kAlertas, json(R"([
            {"tipo": "credito_vencido", "severidad": "alta", "titulo": "Vencidos", "cantidad": 3, "monto": 1200},
            {"tipo": "bajo_inventario", "severidad": "media", "titulo": "Poco", "cantidad": 0},
            {"tipo": "alto_flujo", "titulo": "Flujo", "monto": 0}])"));
        auto* p = abrir<PantallaAlertas>();
        const auto tarjetas = p->findChildren<QFrame*>(QStringLiteral("tarjetaAlerta"));
        QCOMPARE(tarjetas.size(), 3);
        QCOMPARE(tarjetas.at(0)->property("color").value<QColor>(), Colores::rojo);
        QCOMPARE(tarjetas.at(1)->property("color").value<QColor>(), Colores::naranja);
        QCOMPARE(tarjetas.at(2)->property("color").value<QColor>(), Colores::cyan);
        QCOMPARE(texto(tarjetas.at(0), "conteoAlerta"), QStringLiteral("3"));
        // 1200 is expected as "RD$1,200.00": thousands separator and two decimals.
        QCOMPARE(texto(tarjetas.at(0), "montoAlerta"), QStringLiteral("RD$1,200.00"));
        QVERIFY(visible<QLabel>(tarjetas.at(0), QStringLiteral("chevronAlerta")));
        for (QFrame* t : {tarjetas.at(1), tarjetas.at(2)}) {
            QVERIFY(!visible<QLabel>(t, QStringLiteral("conteoAlerta")));
            QVERIFY(!visible<QLabel>(t, QStringLiteral("chevronAlerta")));
        }
        QVERIFY(!visible<QLabel>(tarjetas.at(2), QStringLiteral("montoAlerta")));
        QVERIFY(PantallaAlertas::iconoDe(QStringLiteral("credito_por_vencer")) == Icono::factura);
        QVERIFY(PantallaAlertas::iconoDe(QStringLiteral("otra_cosa")) == Icono::campana);

        // Tocar la de inventario no hace nada; la de crédito abre los recordatorios de las vencidas.
        QTest::mouseClick(tarjetas.at(1), Qt::LeftButton);
        // Tapping the inventory card must leave the navigator on this same screen.
        QVERIFY(_nav->actual() == p);
        QTest::mouseClick(tarjetas.at(0), Qt::LeftButton);
        PantallaRecordatoriosCredito* recordatorios = nullptr;
        QTRY_VERIFY((recordatorios = qobject_cast<PantallaRecordatoriosCredito*>(_nav->actual())));
        QVERIFY(recordatorios->soloVencidos());
        QTRY_VERIFY(!recordatorios->cargando());
        // The credit card must open the reminders with only the overdue query, called exactly
        // once, and never the pending one.
        QCOMPARE(_falso->llamadas(QStringLiteral("tarin.credito"), QStringLiteral("creditos_vencidos")).size(), 1);
        QVERIFY(_falso->llamadas(QStringLiteral("tarin.credito"), QStringLiteral("creditos_pendientes")).isEmpty());
        Alerta porVencer;
        porVencer.tipo = QStringLiteral("credito_por_vencer");
        // `_accionDe` is checked directly for `credito_por_vencer`, expecting an engaged optional
        // holding false, without opening any screen.
        QVERIFY(PantallaAlertas::_accionDe(porVencer) == std::optional<bool>(false));
    }

    // -2 y 2.4: uno sin nada en tienda ("agotado") y otro del que quedan 2, en filas y en el pedido copiado.
    void bajoStockYPedido()
    {
        // Leche at -2 shows "agotado" and is the one counted as having nothing in store. Café at
        // 2.4 shows "quedan 2". Pan at 4 is still listed. The detail line shows the cost when it
        // is positive, otherwise the reference, otherwise "sin referencia".
        _falso->responder(kProducto, kLeer,
                          QJsonArray{producto(1, "Leche", -2, 58.5), producto(2, "Café", 2.4, 0, "CF-1"),
                                     producto(3, "Pan", 4, 0)});
        auto* p = abrir<PantallaBajoStock>();
        QCOMPARE(texto(p, "encabezadoBajoStock"), QStringLiteral("3 productos por pedir · 1 sin nada en tienda"));
        const auto filas = p->findChildren<QFrame*>(QStringLiteral("filaBajoStock"));
        QCOMPARE(filas.size(), 3);
        QCOMPARE(texto(filas.at(0), "estadoBajoStock"), QStringLiteral("agotado"));
        QCOMPARE(texto(filas.at(1), "estadoBajoStock"), QStringLiteral("quedan 2"));
        QCOMPARE(filas.at(0)->findChild<EtiquetaRecortada*>(QStringLiteral("detalleBajoStock"))->textoCompleto(),
                 QStringLiteral("Te cuesta RD$58.50"));
        QCOMPARE(filas.at(1)->findChild<EtiquetaRecortada*>(QStringLiteral("detalleBajoStock"))->textoCompleto(),
                 QStringLiteral("CF-1"));
        QCOMPARE(filas.at(2)->findChild<EtiquetaRecortada*>(QStringLiteral("detalleBajoStock"))->textoCompleto(),
                 QStringLiteral("sin referencia"));

        auto* copiar = visible<QToolButton>(p, QStringLiteral("botonCopiarPedido"));
        QVERIFY(copiar);
        QCOMPARE(copiar->toolTip(), QStringLiteral("Copiar la lista para el suplidor"));
        QTest::mouseClick(copiar, Qt::LeftButton);
        // The copied order prints the raw quantity, so Leche shows "quedan -2" even though its row
        // says "agotado". Each line ends with a newline.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Pedido:\n· Leche — quedan -2\n· Café — quedan 2\n· Pan — quedan 4\n"));
        Aviso::Tipo tipo = Aviso::Info;
        // `tipo` starts as Info so the following check proves that `ultimoAviso` wrote Exito into
        // it.
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("Lista copiada (3 productos). Pégala en el chat de tu suplidor."));
        QCOMPARE(tipo, Aviso::Exito);
    }

    void bajoStockSinNadaOConFalla_data()
    {
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("nada por pedir") << false << "Nada por pedir: todo tiene existencia.";
        QTest::newRow("falla") << true << "No se pudo leer el inventario. Sin permiso";
    }
    void bajoStockSinNadaOConFalla()
    {
        QFETCH(bool, falla);
        // The server error's message text, "Sin permiso", is appended to the screen's own
        // sentence.
        if (falla)
            _falso->fallar(kProducto, kLeer, QStringLiteral("odoo.exceptions.AccessError"), QStringLiteral("Sin permiso"));
        else
            _falso->responder(kProducto, kLeer, QJsonArray{});
        auto* p = abrir<PantallaBajoStock>();
        QTEST(texto(p, "mensajeBajoStock"), "mensaje");
        // In both the empty and the failed case there is no header and no copy button, so nothing
        // empty can be copied.
        QVERIFY(!visible<QLabel>(p, QStringLiteral("encabezadoBajoStock")));
        QVERIFY(!visible<QToolButton>(p, QStringLiteral("botonCopiarPedido")));
    }
};

// Runs each private slot in declaration order, calling `init` and `cleanup` around each one and
// once per data row for the `_data` tests.
QTEST_MAIN(PruebaAlertas)
#include "prueba_alertas.moc"
