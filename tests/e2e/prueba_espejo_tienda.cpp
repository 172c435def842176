// Vender sin el servidor con el espejo del catálogo, de punta a punta contra tarin-tienda: tras una carga
// del espejo se para el servidor y se escanea un producto que esta caja nunca vio y la etiqueta de peso
// de otro; los dos entran con sus precios guardados, el cobro queda en la cola y, al volver el servidor,
// se registra una sola venta con esas líneas a esos precios. Con el servidor en pie manda su precio.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/selling/pantalla_vender.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/reloj.h"
#include "core/selling/balanza.h"
#include "core/selling/catalogo_sin_red.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/lector.h"
#include "tests/support/servidor_tienda.h"

#include <QPushButton>

using namespace e2e;

namespace {

// Model name used for every product query in this file.
const QString kProducto = QStringLiteral("product.product");

using lector::conControl;

} // namespace

// The slots share one server, one environment, a test clock and a session. Qt Test runs slots in
// declaration order, so servidorEnPieManda runs while the server is up, before
// sinServidorSeVendeConElEspejo stops it.
class PruebaEspejoTienda : public QObject
{
    Q_OBJECT

    ServidorTienda _tienda;
    // Admin password returned by crearDemo; each login to the demo database uses it.
    QString _clave;
    std::unique_ptr<EntornoPrueba> _entorno;
    // Non-owning pointer to the clock that Reloj owns after installation. The scanner helper uses
    // it.
    RelojPrueba* _reloj = nullptr;
    OdooPtr _odoo;
    std::unique_ptr<Navegador> _nav;
    PantallaVender* _p = nullptr;

    void escanear(const QString& codigo) { lector::escanear(_p, _reloj, codigo); }

    // Returns the first product matching one domain term, or an empty object when none matches.
    // product_tmpl_id is fetched because the price is written on the template.
    QJsonObject producto(const QJsonArray& termino)
    {
        const QJsonArray r = filas(_odoo, kProducto, {termino},
                                   {QStringLiteral("name"), QStringLiteral("barcode"), QStringLiteral("default_code"),
                                    QStringLiteral("lst_price"), QStringLiteral("product_tmpl_id")});
        return r.isEmpty() ? QJsonObject{} : r.first().toObject();
    }

    void abrirVenta()
    {
        // Replacing _nav destroys any previous navigator together with its sale screen, so each
        // call starts a fresh sale.
        _nav = std::make_unique<Navegador>();
        _nav->resize(1280, 800);
        _p = new PantallaVender(_odoo, QStringLiteral("Colmado La Esquina"), std::nullopt);
        _nav->mostrar(_p);
        _nav->show();
        QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        aplicarApariencia();
        _clave = _tienda.crearDemo(QStringLiteral("clave-del-espejo"));
        QVERIFY2(!_clave.isEmpty(), qPrintable(_tienda.ultimoError()));
        QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda.base().toUtf8());
        _entorno = std::make_unique<EntornoPrueba>();
        // The scale setup uses prefix "2", which the weight label built in the offline test starts
        // with.
        QVERIFY(Balanza::guardar({true, QStringLiteral("2"), BalanzaConfig::kPeso}));
        auto reloj = std::make_unique<RelojPrueba>(QDateTime::currentDateTime());
        _reloj = reloj.get();
        Reloj::instalar(std::move(reloj));
        // esperar blocks until the login task ends. Its value is checked before it is
        // dereferenced.
        auto entrada = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), _clave));
        QVERIFY2(entrada->valor, qPrintable(entrada->textoError()));
        _odoo = *entrada->valor;
        // Ties the offline queue to this server and database, so the queued sale is later sent
        // there.
        ColaOffline::de().usarTienda(_odoo->servidor, _odoo->base);
        // Lo que hace la pantalla principal al abrirse.
        esperar(CatalogoSinRed::de().refrescar(_odoo), 60000);
        EspejoCatalogo* espejo = CatalogoSinRed::de().espejo(*_odoo);
        QVERIFY(espejo && espejo->cargado());
        // The mirror must hold more than 20 products before the server is ever stopped.
        QVERIFY(espejo->cantidad() > 20);
    }
    void cleanupTestCase()
    {
        _nav.reset();
        _odoo.reset();
        Reloj::instalar(nullptr);
        _entorno.reset();
    }

    // Con el servidor en pie, un precio cambiado después del refresco se vende al precio del servidor.
    void servidorEnPieManda()
    {
        // Takes any product that has a barcode, so it can be scanned.
        const QJsonObject ron = producto(QJsonArray{QStringLiteral("barcode"), QStringLiteral("!="), false});
        QVERIFY(!ron.isEmpty());
        // The price is raised by 7 after the mirror was loaded, so the mirror and the server
        // disagree on this product.
        const double nuevo = ron.value(QStringLiteral("lst_price")).toDouble() + 7;
        QVERIFY(consultar(_odoo, QStringLiteral("product.template"), QStringLiteral("write"),
                          QJsonArray{QJsonArray{ron.value(QStringLiteral("product_tmpl_id")).toArray().at(0)},
                                     QJsonObject{{QStringLiteral("list_price"), nuevo}}})
                    .toBool());
        abrirVenta();
        escanear(ron.value(QStringLiteral("barcode")).toString());
        const int id = ron.value(QStringLiteral("id")).toInt();
        QTRY_COMPARE_WITH_TIMEOUT(_p->carrito().items().valor(id), 1.0, 10000);
        // The cart line carries the server's new price. delEspejo being false and sinServidor
        // being false show that the server answered the scan.
        QCOMPARE(_p->carrito().precioBase(id), nuevo);
        QVERIFY(!CatalogoSinRed::de().delEspejo(id));
        QVERIFY(!CatalogoSinRed::de().sinServidor());
        _nav.reset();
    }

    void sinServidorSeVendeConElEspejo()
    {
        const QJsonObject escaneado = producto(QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"),
                                                          QStringLiteral("Refresco de cola")});
        const QJsonObject pesado =
            producto(QJsonArray{QStringLiteral("default_code"), QStringLiteral("="), QStringLiteral("1001")});
        QVERIFY(!escaneado.isEmpty() && !pesado.isEmpty());
        const int idEscaneado = escaneado.value(QStringLiteral("id")).toInt();
        const int idPesado = pesado.value(QStringLiteral("id")).toInt();
        const double precioEscaneado = escaneado.value(QStringLiteral("lst_price")).toDouble();
        const double precioPesado = pesado.value(QStringLiteral("lst_price")).toDouble();
        // The order count is taken before the sale, so exactly one more order is expected after
        // the sync.
        const int ventasAntes = consultar(_odoo, QStringLiteral("pos.order"), QStringLiteral("search_count"),
                                          QJsonArray{QJsonArray{}})
                                    .toInt();

        // The server is stopped only after the mirror is loaded, so the scans below can rely on
        // the mirror alone.
        _tienda.detener();
        abrirVenta();
        escanear(escaneado.value(QStringLiteral("barcode")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(_p->carrito().items().valor(idEscaneado), 1.0, 15000);
        QCOMPARE(_p->carrito().precioBase(idEscaneado), precioEscaneado);
        // The label is built as prefix "2", then the default_code 1001 padded to six digits
        // ("001001"), then "01250". The cart reads this as a quantity of 1.25.
        escanear(conControl(QStringLiteral("2") + QStringLiteral("1001").rightJustified(6, u'0') +
                            QStringLiteral("01250")));
        QTRY_COMPARE_WITH_TIMEOUT(_p->carrito().items().valor(idPesado), 1.25, 15000);
        QVERIFY(CatalogoSinRed::de().sinServidor());
        // Un código que el espejo no conoce: solo el aviso, sin ofrecer enlazarlo.
        escanear(QStringLiteral("7460000000000"));
        QTRY_VERIFY_WITH_TIMEOUT(
            avisos(_nav.get()).contains(QStringLiteral("Sin conexión: el código 7460000000000 no está en el catálogo guardado.")),
            15000);
        // The unknown code leaves the cart unchanged.
        QCOMPARE(_p->carrito().items().valor(idEscaneado), 1.0);

        auto* cobro = new PantallaCobrar(_odoo, _p->carrito().contenido(), DatosVenta{}, std::nullopt,
                                         QStringLiteral("Colmado La Esquina"));
        _nav->empujar(cobro);
        hijo<QPushButton>(cobro, "botonCobrar")->click();
        PantallaHecho* h = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((h = qobject_cast<PantallaHecho*>(_nav->actual())), 30000);
        // The sale ends as an offline sale, with exactly one entry waiting in the queue.
        QVERIFY(h->sinConexion());
        QCOMPARE(ColaOffline::de().conteo(), 1);

        // Vuelve el servidor: otra sesión (la de antes murió con él) vacía la cola una vez.
        QVERIFY(_tienda.reiniciar());
        auto otra = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), _clave));
        QVERIFY2(otra->valor, qPrintable(otra->textoError()));
        _odoo = *otra->valor;
        // The first sync empties the queue. The second must add nothing, which the single new
        // order checked below proves.
        esperar(ColaOffline::de().sincronizar(_odoo));
        QCOMPARE(ColaOffline::de().conteo(), 0);
        esperar(ColaOffline::de().sincronizar(_odoo));
        // Sorting by id descending puts the newest order first, and its lines are the ones
        // checked.
        const QJsonArray ventas = filas(_odoo, QStringLiteral("pos.order"), {},
                                        {QStringLiteral("id")}, QStringLiteral("id desc"));
        QCOMPARE(ventas.size(), ventasAntes + 1);
        const QJsonArray lineas =
            filas(_odoo, QStringLiteral("pos.order.line"),
                  {QJsonArray{QStringLiteral("order_id"), QStringLiteral("="), ventas.first()[QStringLiteral("id")]}},
                  {QStringLiteral("product_id"), QStringLiteral("qty"), QStringLiteral("price_unit")});
        QCOMPARE(lineas.size(), 2);
        for (const QJsonValue& l : lineas) {
            const int id = l[QStringLiteral("product_id")][0].toInt();
            // Each line keeps the price stored in the mirror, with quantity 1.25 for the weighed
            // product and 1 for the scanned one.
            QCOMPARE(l[QStringLiteral("price_unit")].toDouble(), id == idPesado ? precioPesado : precioEscaneado);
            QCOMPARE(l[QStringLiteral("qty")].toDouble(), id == idPesado ? 1.25 : 1.0);
        }
        _nav.reset();
    }
};

QTEST_MAIN(PruebaEspejoTienda)
#include "prueba_espejo_tienda.moc"
