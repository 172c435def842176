// La contabilidad de punta a punta contra tarin-tienda: un día de ventas (efectivo, tarjeta y fiado) con
// una devolución, la caja cerrada, un gasto con la foto de su comprobante entrado con la pantalla, una
// cuenta por pagar saldada en dos abonos y el cobro con tarjeta conciliado al banco. Los estados del mes
// cambian justo lo que da la cuenta a mano, el balance cuadra y el flujo termina en caja + banco + lo que
// sigue por conciliar.

#include "app/accounting/pantalla_estados_financieros.h"
#include "app/accounting/pantalla_nuevo_movimiento.h"
#include "app/platform/selector_imagen.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "core/accounting/conciliacion.h"
#include "core/accounting/estados.h"
#include "core/accounting/movimiento.h"
#include "core/checkout/resultado_venta.h"
#include "core/register/estado_caja.h"
#include "core/selling/articulo.h"
#include "core/selling/mapa_carrito.h"
#include "core/shell/tarin.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/servidor_tienda.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ctime>

using namespace e2e;

namespace {
// Demo key passed both to start the demo server and to log in, so the session opens on the data
// that server just created.
const QString kClave = QStringLiteral("clave-prueba-1");

// Adds the amounts of the lines whose account name starts with `prefijo`, so sub-accounts under
// one prefix count together; an empty list gives 0. With lines Caja 100, Caja chica 50 and Banco
// 200, the prefix "Caja" gives 150.
double suma(const QList<LineaCuenta>& lineas, const QString& prefijo)
{
    double s = 0;
    for (const LineaCuenta& l : lineas)
        if (l.cuenta.startsWith(prefijo)) s += l.monto;
    return s;
}
} // namespace

// A single slot walks through the whole day. The fields hold the server, the session and the
// month, and the slot and both helpers share them.
class PruebaContabilidadTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;
    // Current month as "yyyy-MM", computed after the time zone is set; every monthly query here
    // uses it.
    QString _mes;

    // Ingreso sin ITBIS y costo de lo vendido de una venta o devolución, de lo guardado.
    std::pair<double, double> ingresoYCosto(const QString& venta)
    {
        // Looks up the order by its name and keeps its id and untaxed amount; `at(0)` assumes the
        // name matched an order.
        const QJsonArray o = filas(_odoo, QStringLiteral("pos.order"),
                                   {QJsonArray{QStringLiteral("name"), QStringLiteral("="), venta}},
                                   {QStringLiteral("id"), QStringLiteral("amount_untaxed")});
        const QJsonObject orden = o.at(0).toObject();
        double costo = 0;
        // Cost is the sum of qty × tarin_costo over the order's lines. A return's lines carry a
        // negative qty, so one unit at cost 40 gives −40.
        const QJsonArray ls =
            filas(_odoo, QStringLiteral("pos.order.line"),
                  {QJsonArray{QStringLiteral("order_id"), QStringLiteral("="), orden.value(QStringLiteral("id")).toInt()}},
                  {QStringLiteral("qty"), QStringLiteral("tarin_costo")});
        for (const QJsonValue& l : ls)
            costo += l.toObject().value(QStringLiteral("qty")).toDouble() *
                     l.toObject().value(QStringLiteral("tarin_costo")).toDouble();
        return {orden.value(QStringLiteral("amount_untaxed")).toDouble(), costo};
    }

    EstadosFinancieros estados()
    {
        // On failure it logs the error and returns a default-built value, so the test fails on the
        // comparisons instead of dereferencing an empty optional.
        auto e = esperar(_odoo->contabEstadosFinancieros(_mes));
        if (!e->valor) qWarning("estados: %s", qPrintable(e->textoError()));
        return e->valor.value_or(EstadosFinancieros{});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // El mes de la tienda es el de Santo Domingo.
        qputenv("TZ", "America/Santo_Domingo");
        // tzset makes the C library read the new TZ before QDate::currentDate() computes `_mes`.
        tzset();
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
        // The server address has to be in the environment before entrarDemo so the login reaches
        // this server.
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
        aplicarApariencia();
        _mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    }
    void cleanupTestCase()
    {
        // The fixed image selector is uninstalled first. The rest is released in reverse order of
        // creation: session, then server, then environment.
        SelectorImagen::instalar(nullptr);
        _odoo.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void unDiaDeLaTienda()
    {
        // Baseline snapshot. Every later check compares differences against it, so whatever the
        // demo already holds does not matter.
        const EstadosFinancieros antes = estados();
        QVERIFY(antes.balance.cuadra);

        QList<Articulo> articulos = *esperar(_odoo->buscarArticulos(QString(), std::nullopt, 10))->valor;
        QVERIFY(articulos.size() >= 3);
        auto abrir = esperar(_odoo->abrirCaja(500.0));
        // An empty inner optional means the server reported no problem. The same check is used for
        // closing and reconciling.
        QVERIFY2(abrir->valor && !abrir->valor->has_value(), qPrintable(abrir->textoError()));
        const QString efectivo = vender(_odoo, articulos.at(0).id(), 3, QStringLiteral("efectivo"));
        const QString tarjeta = vender(_odoo, articulos.at(1).id(), 2, QStringLiteral("tarjeta"));
        // The credit sale also needs customer data and a term in days.
        const QString fiada = vender(_odoo, articulos.at(2).id(), 1, QStringLiteral("credito"),
                                     QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Ramona Pérez")},
                                                 {QStringLiteral("whatsapp"), QStringLiteral("809-555-0101")},
                                                 {QStringLiteral("plazo_dias"), 7}});
        QVERIFY(!efectivo.isEmpty() && !tarjeta.isEmpty() && !fiada.isEmpty());
        // Returns one unit of the first article sold for cash.
        MapaCarrito uno;
        uno.fijar(articulos.at(0).id(), 1);
        auto devolucion = esperar(_odoo->registrarDevolucion(uno, efectivo));
        QVERIFY2(devolucion->valor, qPrintable(devolucion->textoError()));

        // Con la caja abierta sus ventas aún no están en los estados; la devolución sí, al momento.
        const EstadosFinancieros abierta = estados();
        QCOMPARE(abierta.cajasAbiertas, antes.cajasAbiertas + 1);
        const auto [devuelto, costoDevuelto] = ingresoYCosto(devolucion->valor->name);
        QVERIFY(devuelto < 0 && costoDevuelto < 0);
        // Both sides are compared in whole cents through qRound64 to absorb floating noise:
        // 99.999999 × 100 rounds to 10000, the same as 100.00.
        QCOMPARE(qRound64((abierta.resultados.totalIngresos - antes.resultados.totalIngresos) * 100),
                 qRound64(devuelto * 100));

        const EstadoCaja caja = *esperar(_odoo->estadoCaja())->valor;
        // Closing with exactly the expected cash leaves no difference. After the close the
        // register's sales enter the statements.
        auto cerrar = esperar(_odoo->cerrarCaja(caja.efectivoEsperado));
        QVERIFY2(cerrar->valor && !cerrar->valor->has_value(), qPrintable(cerrar->textoError()));

        double ingresos = 0, costo = 0;
        // The return is included, so its negative income and cost make these totals net of it.
        for (const QString& v : {efectivo, tarjeta, fiada, devolucion->valor->name}) {
            const auto [i, c] = ingresoYCosto(v);
            ingresos += i;
            costo += c;
        }
        QVERIFY(ingresos > 0 && costo > 0);

        // El gasto, con la foto de su comprobante, entrado con la pantalla.
        const CatalogosContables cat = *esperar(_odoo->contabCatalogos())->valor;
        const QString servicios = QStringLiteral("Servicios (luz, agua, teléfono, internet)");
        QVERIFY(cat.categorias.contains(servicios));
        // The fixed selector stands in for the camera and returns a 640×480 JPEG. It stays
        // installed until cleanupTestCase.
        auto selector = std::make_unique<SelectorImagenFijo>();
        selector->conCamara = true;
        selector->foto = SelectorImagenFijo::imagen({640, 480}, Qt::darkGreen, "JPEG");
        SelectorImagen::instalar(std::move(selector));
        {
            // The navigator lives only in this block and is destroyed once the expense is saved.
            Navegador nav;
            nav.resize(1024, 728);
            nav.show();
            auto* p = new PantallaNuevoMovimiento(_odoo, PantallaNuevoMovimiento::kGasto);
            nav.mostrar(p);
            auto* categoria = hijo<QComboBox>(p, QStringLiteral("campoCategoria"));
            // Categories arrive asynchronously, so the test waits up to 15 s for the option to
            // appear.
            QTRY_VERIFY_WITH_TIMEOUT(categoria->findText(servicios) >= 0, 15000);
            categoria->setCurrentIndex(categoria->findText(servicios));
            // The amount is typed with a thousands separator; it must come back as 1475.5.
            hijo<QLineEdit>(p, QStringLiteral("campoMonto"))->insert(QStringLiteral("1,475.50"));
            hijo<QLineEdit>(p, QStringLiteral("campoDescripcion"))->insert(QStringLiteral("Luz de diciembre"));
            hijo<QLineEdit>(p, QStringLiteral("campoSuplidor"))->insert(QStringLiteral("Edesur"));
            auto* metodo = hijo<QComboBox>(p, QStringLiteral("campoMetodo"));
            metodo->setCurrentIndex(metodo->findText(QStringLiteral("Transferencia")));
            hijo<QPushButton>(p, QStringLiteral("botonFoto"))->click();
            // The button text changes once the photo is attached.
            QTRY_COMPARE(hijo<QPushButton>(p, QStringLiteral("botonFoto"))->text(), QStringLiteral("Soporte adjuntado"));
            // Return in the supplier field submits the form. The screen is deleted after saving,
            // so a null QPointer signals that saving finished.
            QPointer vivo(p);
            QTest::keyClick(hijo<QLineEdit>(p, QStringLiteral("campoSuplidor")), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!vivo, 15000);
        }
        const MovimientosMes delMes = *esperar(_odoo->contabMovimientos(_mes))->valor;
        auto gasto = std::find_if(delMes.items.begin(), delMes.items.end(),
                                  [](const Movimiento& m) { return m.descripcion == QStringLiteral("Luz de diciembre"); });
        QVERIFY(gasto != delMes.items.end());
        QCOMPARE(gasto->monto, 1475.5);
        // La foto queda como soporte del gasto.
        const QJsonArray adjuntos =
            filas(_odoo, QStringLiteral("ir.attachment"),
                  {QJsonArray{QStringLiteral("res_model"), QStringLiteral("="), QStringLiteral("tarin.movimiento")},
                   QJsonArray{QStringLiteral("res_id"), QStringLiteral("="), gasto->id}},
                  {QStringLiteral("mimetype"), QStringLiteral("datas")});
        QCOMPARE(adjuntos.size(), 1);
        QCOMPARE(adjuntos.first().toObject().value(QStringLiteral("mimetype")).toString(), QStringLiteral("image/jpeg"));
        QVERIFY(!QImage::fromData(QByteArray::fromBase64(
                                      adjuntos.first().toObject().value(QStringLiteral("datas")).toString().toLatin1()))
                     .isNull());

        // La cuenta por pagar del suplidor, saldada en dos abonos por banco.
        const QString alquiler = QStringLiteral("Alquiler");
        // Uses the exact "Alquiler" category, or else the first one that contains it. value(0)
        // gives an empty string when none does, and the next check catches that.
        const QString categoriaPagar =
            cat.categorias.contains(alquiler) ? alquiler : cat.categorias.filter(QStringLiteral("Alquiler")).value(0);
        QVERIFY(!categoriaPagar.isEmpty());
        auto cuenta = esperar(_odoo->contabRegistrar(PantallaNuevoMovimiento::kPorPagar, 12000, categoriaPagar,
                                                     QStringLiteral("Alquiler del local"), QStringLiteral("Inmobiliaria Duarte"),
                                                     QStringLiteral("Transferencia"), QDate::currentDate().addDays(10),
                                                     QStringLiteral("A-0091"), std::nullopt, std::nullopt));
        QVERIFY2(cuenta->valor, qPrintable(cuenta->textoError()));
        auto primero = esperar(_odoo->abonarCuenta(cuenta->valor->id, QStringLiteral("Transferencia"), 5000));
        QVERIFY2(primero->valor, qPrintable(primero->textoError()));
        // 12000 − 5000 leaves 7000 owed.
        QCOMPARE(primero->valor->saldo, 7000.0);
        // Más de lo que se debe no se acepta.
        auto deMas = esperar(_odoo->abonarCuenta(cuenta->valor->id, QStringLiteral("Transferencia"), 7000.01));
        // 7000.01 is more than the 7000 still owed, so it is rejected without touching the
        // balance, and the next 7000 pays off the account.
        QVERIFY(!deMas->valor);
        auto segundo = esperar(_odoo->abonarCuenta(cuenta->valor->id, QStringLiteral("Transferencia"), 7000));
        QVERIFY2(segundo->valor, qPrintable(segundo->textoError()));
        QVERIFY(!segundo->valor->pendiente());
        // Only the two accepted payments are recorded.
        QCOMPARE(esperar(_odoo->abonosDeCuenta(cuenta->valor->id))->valor->size(), 2);

        // El cobro con tarjeta se concilia al banco.
        const ResumenConciliacion conc = *esperar(_odoo->conciliacionResumen(_mes))->valor;
        // The pending item is found by the card sale's name inside its description.
        auto cobro = std::find_if(conc.pendientes.begin(), conc.pendientes.end(),
                                  [&](const MovimientoPendiente& m) { return m.descripcion.contains(tarjeta); });
        QVERIFY(cobro != conc.pendientes.end());
        // The first destination whose name starts with "Banco".
        auto banco = std::find_if(conc.destinos.begin(), conc.destinos.end(),
                                  [](const CuentaDestino& d) { return d.nombre.startsWith(QStringLiteral("Banco")); });
        QVERIFY(banco != conc.destinos.end());
        auto conciliado = esperar(_odoo->conciliarLineas({cobro->id}, banco->id));
        QVERIFY2(conciliado->valor && !conciliado->valor->has_value(), qPrintable(conciliado->textoError()));
        // Otra vez el mismo: ya no está pendiente.
        auto otraVez = esperar(_odoo->conciliarLineas({cobro->id}, banco->id));
        // A line that is no longer pending makes the call return a message (inner value present).
        QVERIFY(otraVez->valor && otraVez->valor->has_value());

        const EstadosFinancieros despues = estados();
        const EstadoResultados& r0 = antes.resultados;
        const EstadoResultados& r1 = despues.resultados;
        QCOMPARE(qRound64((r1.totalIngresos - r0.totalIngresos) * 100), qRound64(ingresos * 100));
        QCOMPARE(qRound64((r1.totalCosto - r0.totalCosto) * 100), qRound64(costo * 100));
        // Both the expense and the payable count as expenses of the month: 1475.5 + 12000 =
        // 13475.5, even though the payable was paid later.
        QCOMPARE(qRound64((r1.totalGastos - r0.totalGastos) * 100), qRound64((1475.5 + 12000) * 100));
        QCOMPARE(qRound64((r1.utilidadNeta - r0.utilidadNeta) * 100),
                 qRound64((ingresos - costo - 1475.5 - 12000) * 100));
        QVERIFY(despues.balance.cuadra);
        QCOMPARE(despues.balance.descuadre, 0.0);
        // The register was closed, so the count of open registers returns to the baseline.
        QCOMPARE(despues.cajasAbiertas, antes.cajasAbiertas);
        const auto& activos = despues.balance.activosCorrientes;
        // The final cash-flow balance must equal cash plus bank plus collections not yet
        // reconciled.
        const double dinero = suma(activos, QStringLiteral("Caja")) + suma(activos, QStringLiteral("Banco")) +
                              suma(activos, QStringLiteral("Cobros por conciliar"));
        QCOMPARE(qRound64(despues.flujo.saldoFinal * 100), qRound64(dinero * 100));

        // Y en pantalla, la utilidad neta del mes es la del servidor.
        Navegador nav;
        nav.resize(1024, 728);
        nav.show();
        auto* p = new PantallaEstadosFinancieros(_odoo);
        nav.mostrar(p);
        // The screen loads asynchronously; the test waits until one of its labels shows the net
        // profit in the same peso format.
        QTRY_VERIFY_WITH_TIMEOUT(etiquetasDe(p).contains(Tarin::pesos(r1.utilidadNeta)), 15000);
    }
};

QTEST_MAIN(PruebaContabilidadTienda)
#include "prueba_contabilidad_tienda.moc"
