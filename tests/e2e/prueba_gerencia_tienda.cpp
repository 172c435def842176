// Las cifras del dueño contra lo guardado en tarin-tienda: una venta en efectivo que deja un producto casi
// agotado, una fiada, otra devuelta entera y un abono. El tablero, el corte del día, la caja de la tienda,
// los ingresos del mes, lo que se está acabando y las cuentas de crédito cuentan lo mismo.

#include "app/register/pantalla_corte.h"
#include "app/shell/navegador.h"
#include "app/shell/tab_inicio.h"
#include "core/checkout/resultado_venta.h"
#include "core/credit/credito_info.h"
#include "core/register/corte_dia.h"
#include "core/register/estado_caja.h"
#include "core/selling/articulo.h"
#include "core/selling/mapa_carrito.h"
#include "core/shell/resumen_gerencial.h"
#include "core/shell/tarin.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

#include <QLabel>
#include <QVBoxLayout>

#include <ctime>

using namespace e2e;

namespace {
const QString kClave = QStringLiteral("clave-prueba-1");
} // namespace

class PruebaGerenciaTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;

    double montoDe(const QString& venta)
    {
        const QJsonArray r = filas(_odoo, QStringLiteral("pos.order"),
                                   {QJsonArray{QStringLiteral("name"), QStringLiteral("="), venta}},
                                   {QStringLiteral("amount_total")});
        return r.at(0).toObject().value(QStringLiteral("amount_total")).toDouble();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // La caja está en Santo Domingo como la tienda: con el reloj de la máquina en UTC, entre las 00:00
        // y las 04:00 el día del equipo no sería el de la tienda (vencimientos, mes).
        qputenv("TZ", "America/Santo_Domingo");
        tzset();
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(!_tienda->crearDemo(kClave).isEmpty(), qPrintable(_tienda->ultimoError()));
        QVERIFY2(_tienda->iniciar(), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
    }
    void cleanupTestCase()
    {
        _odoo.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void cifrasCuadran()
    {
        const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        const double ingresosAntes = esperar(_odoo->corteMensual(mes))->valor->value(QStringLiteral("ingresos")).toDouble();
        const ResumenGerencial antes = *esperar(_odoo->resumenGerencial())->valor;
        QCOMPARE(antes.ventasHoy, 0); // la demostración no vende hoy

        // Un producto con entre 6 y 9 unidades: la venta lo deja en 3.
        const QJsonArray candidatos = filas(
            _odoo, QStringLiteral("product.product"),
            {QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
             QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("product")},
             QJsonArray{QStringLiteral("qty_available"), QStringLiteral(">="), 6},
             QJsonArray{QStringLiteral("qty_available"), QStringLiteral("<="), 9}},
            {QStringLiteral("id"), QStringLiteral("qty_available"), QStringLiteral("uom_id")});
        int escaso = 0;
        double quedan = 0;
        for (const QJsonValue& v : candidatos) {
            const double q = v.toObject().value(QStringLiteral("qty_available")).toDouble();
            if (q == std::floor(q)) {
                escaso = v.toObject().value(QStringLiteral("id")).toInt();
                quedan = q;
                break;
            }
        }
        QVERIFY2(escaso, "la demostración no tiene un producto con 6 a 9 unidades enteras");
        QList<Articulo> otros = *esperar(_odoo->buscarArticulos(QString(), std::nullopt, 10))->valor;
        otros.removeIf([escaso](const Articulo& a) { return a.id() == escaso; });
        QVERIFY(otros.size() >= 2);

        esperar(_odoo->abrirCaja(500.0));
        const EstadoCaja cajaAntes = *esperar(_odoo->estadoCaja())->valor;
        QVERIFY(cajaAntes.abierta);

        const QString efectivo = vender(_odoo, escaso, quedan - 3, QStringLiteral("efectivo"));
        const QString fiada =
            vender(_odoo, otros.at(0).id(), 2, QStringLiteral("credito"),
                   QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Ramona Pérez")},
                               {QStringLiteral("whatsapp"), QStringLiteral("809-555-0101")},
                               {QStringLiteral("plazo_dias"), 7}});
        const QString devuelta = vender(_odoo, otros.at(1).id(), 1, QStringLiteral("efectivo"));
        QVERIFY(!efectivo.isEmpty() && !fiada.isEmpty() && !devuelta.isEmpty());
        MapaCarrito todo;
        todo.fijar(otros.at(1).id(), 1);
        auto devolucion = esperar(_odoo->registrarDevolucion(todo, devuelta));
        QVERIFY2(devolucion->valor, qPrintable(devolucion->textoError()));

        const double mEfectivo = montoDe(efectivo), mFiada = montoDe(fiada), mDevuelta = montoDe(devuelta);
        QVERIFY(mEfectivo > 0 && mFiada > 0 && mDevuelta > 0);
        QCOMPARE(montoDe(devolucion->valor->name), -mDevuelta);

        QList<CreditoInfo> cuentas = *esperar(_odoo->creditosPendientes())->valor;
        auto cuenta = std::find_if(cuentas.begin(), cuentas.end(),
                                   [](const CreditoInfo& c) { return c.cliente == QStringLiteral("Ramona Pérez"); });
        QVERIFY(cuenta != cuentas.end());
        QCOMPARE(cuenta->saldo, mFiada);
        auto abono = esperar(_odoo->creditoAbonar(cuenta->id, 100));
        QVERIFY2(abono->valor, qPrintable(abono->textoError()));

        // Lo vendido hoy, neto: la devuelta entra y sale; sigue siendo una venta del día.
        const double neto = mEfectivo + mFiada;
        const ResumenGerencial hoy = *esperar(_odoo->resumenGerencial())->valor;
        QCOMPARE(hoy.totalHoy, neto);
        QCOMPARE(hoy.ventasHoy, 3);

        const CorteDia corte = *esperar(_odoo->corteDelDia())->valor;
        QCOMPARE(corte.total, neto);
        QCOMPARE(corte.cantidad, hoy.ventasHoy);
        // La devolución se ve en la lista (en el mismo segundo el orden entre ellas no está dicho).
        QCOMPARE(corte.ventas.size(), 4);
        QVERIFY(std::any_of(corte.ventas.begin(), corte.ventas.end(),
                            [&](const VentaDia& v) { return v.nombre == devolucion->valor->name && v.monto < 0; }));

        // La caja: lo fiado aparte; el abono entra a la gaveta; la devolución sale de ella.
        const EstadoCaja caja = *esperar(_odoo->estadoCaja())->valor;
        QCOMPARE(caja.credito, cajaAntes.credito + mFiada);
        QCOMPARE(caja.efectivoEsperado, cajaAntes.efectivoEsperado + mEfectivo + 100);
        QCOMPARE(caja.total, cajaAntes.total + neto);

        const double ingresos = esperar(_odoo->corteMensual(mes))->valor->value(QStringLiteral("ingresos")).toDouble();
        QCOMPARE(ingresos - ingresosAntes, neto);

        const QList<Articulo> bajos = *esperar(_odoo->productosBajos())->valor;
        auto bajo = std::find_if(bajos.begin(), bajos.end(), [escaso](const Articulo& a) { return a.id() == escaso; });
        QVERIFY(bajo != bajos.end());
        QCOMPARE(bajo->existencia(), 3.0);
        QCOMPARE(hoy.bajoInventario, int(bajos.size()));

        cuentas = *esperar(_odoo->creditosPendientes())->valor;
        cuenta = std::find_if(cuentas.begin(), cuentas.end(),
                              [](const CreditoInfo& c) { return c.cliente == QStringLiteral("Ramona Pérez"); });
        QVERIFY(cuenta != cuentas.end());
        QCOMPARE(cuenta->saldo, mFiada - 100);
        QCOMPARE(cuenta->diasVencido, -7);
        QCOMPARE(cuenta->vence, QDate::currentDate().addDays(7).toString(QStringLiteral("dd/MM/yyyy")));

        // Y en pantalla: el tablero y el corte del día dicen lo mismo.
        QWidget ventana;
        ventana.resize(1024, 768);
        auto* caja2 = new QVBoxLayout(&ventana);
        auto* nav = new Navegador(&ventana);
        caja2->addWidget(nav);
        ventana.show();
        auto* inicio = new TabInicio(_odoo, QStringLiteral("Demo"));
        nav->mostrar(inicio);
        QTRY_VERIFY_WITH_TIMEOUT(!inicio->cargando(), 30000);
        QCOMPARE(hijo<QLabel>(inicio, "totalHoy")->text(), Tarin::pesos(neto));
        auto* corteP = new PantallaCorte(_odoo);
        nav->mostrar(corteP);
        QTRY_VERIFY_WITH_TIMEOUT(!corteP->cargando(), 30000);
        QCOMPARE(hijo<QLabel>(corteP, "totalHoy")->text(), Tarin::pesos(neto));
        QCOMPARE(hijo<QLabel>(corteP, "conteoHoy")->text(), QStringLiteral("3 ventas"));
    }
};

QTEST_MAIN(PruebaGerenciaTienda)
#include "prueba_gerencia_tienda.moc"
