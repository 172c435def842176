// Contabilidad manejada como un usuario contra el servidor falso: el centro (dueño y contable, con y sin
// crédito), la lista del mes con sus filtros y el formulario de un gasto o una cuenta por pagar.

#include "app/accounting/pantalla_contabilidad.h"
#include "app/accounting/pantalla_contabilidad_hub.h"
#include "app/accounting/pantalla_movimiento.h"
#include "app/accounting/pantalla_nuevo_movimiento.h"
#include "app/shell/entrada_herramienta.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/ui/barra_mes.h"
#include "app/ui/chips.h"
#include "app/ui/dialogo.h"
#include "core/platform/reloj.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/tarea.h"
#include "tests/support/ventana_caja.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The model and the four remote methods this file scripts: movements of the month, payables across
// months, form catalogs, and registering a movement.
const QString kPedido = QStringLiteral("pos.order");
const QString kMes = QStringLiteral("contab_movimientos_app");
const QString kPorPagar = QStringLiteral("cuentas_por_pagar_app");
const QString kCatalogos = QStringLiteral("contab_catalogos_app");
const QString kRegistrar = QStringLiteral("contab_registrar_app");

// Del mes: 1 pendiente y vencida, 2 con saldo de 0.004 (saldada), 3 pagada, 4 pendiente con un abono.
const char* const kDelMes = R"({"resumen": {"gastos": 5400.5}, "items": [
    {"id": 1, "suplidor": "Distribuidora Caribe", "descripcion": "Mercancía", "monto": 1000, "pagado": 0,
     "saldo": 1000, "fecha": "2026-12-02", "vencimiento": "2026-12-10", "vencida": true, "tipo": "cuenta_por_pagar"},
    {"id": 2, "suplidor": "EDESUR", "descripcion": null, "monto": 4350.25, "pagado": 4350.246, "saldo": 0.004,
     "fecha": "2026-12-05", "vencida": "true"},
    {"id": 3, "suplidor": "", "descripcion": "Combustible", "monto": 1050, "pagado": 1050, "saldo": 0, "fecha": ""},
    {"id": 4, "suplidor": "Agua Planeta Azul", "descripcion": "Botellones", "monto": 2400, "pagado": 400,
     "saldo": 2000, "fecha": "2026-12-12", "vencimiento": "2026-12-30", "vencida": false}]})";
// De todos los meses: la vencida de noviembre primero.
const char* const kCuentas = R"({"total_pendiente": 4500, "items": [
    {"id": 9, "suplidor": "Ferretería Oriental", "descripcion": "", "monto": 1500, "pagado": 0, "saldo": 1500,
     "fecha": "2026-11-20", "vencimiento": "2026-11-30", "vencida": true},
    {"id": 1, "suplidor": "Distribuidora Caribe", "descripcion": "Mercancía", "monto": 1000, "pagado": 0,
     "saldo": 1000, "fecha": "2026-12-02", "vencimiento": "2026-12-10", "vencida": true},
    {"id": 4, "suplidor": "Agua Planeta Azul", "descripcion": "Botellones", "monto": 2400, "pagado": 400,
     "saldo": 2000, "fecha": "2026-12-12", "vencimiento": "2026-12-30", "vencida": false}]})";

// Collects the "movimiento" id of each non-hidden "filaMovimiento", in findChildren order. The
// filter tests compare this against ordered lists such as {9, 1, 4}.
QList<int> filasVisibles(const QWidget* p)
{
    QList<int> ids;
    for (const QWidget* f : p->findChildren<QWidget*>(QStringLiteral("filaMovimiento")))
        if (!f->isHidden()) ids << f->property("movimiento").toInt();
    return ids;
}

// Returns the visible row with that id, or nullptr when the current filter hides it. filtros()
// branches on that null.
QWidget* fila(const QWidget* p, int id)
{
    for (QWidget* f : p->findChildren<QWidget*>(QStringLiteral("filaMovimiento")))
        if (!f->isHidden() && f->property("movimiento").toInt() == id) return f;
    return nullptr;
}

// Returns "(no está)" for a missing or hidden label. A failed comparison then shows the label's
// absence instead of dereferencing null.
QString texto(const QWidget* raiz, const char* nombre)
{
    const auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

} // namespace

// _selector points at the image picker installed in init(). SelectorImagen owns it, and the test
// keeps this pointer only to set the photo and read how often the camera was asked for.
class PruebaContabilidad : public MesaPrueba
{
    Q_OBJECT

    SelectorImagenFijo* _selector = nullptr;

    PantallaContabilidad* abrirMes()
    {
        // Both month and payables answers are queued before the screen is created. The test then
        // also waits for at least one visible row, and only warns if none shows.
        _falso->responder(kPedido, kMes, valor(kDelMes));
        _falso->responder(kPedido, kPorPagar, valor(kCuentas));
        auto* p = mostrarCargada(new PantallaContabilidad(_odoo));
        if (!QTest::qWaitFor([p] { return !filasVisibles(p).isEmpty(); })) qWarning("no aparecieron las filas");
        return p;
    }

    // El formulario empujado sobre la mesa, con su resultado guardado al cerrarse.
    std::pair<PantallaNuevoMovimiento*, std::shared_ptr<Desenlace<QVariant>>> abrirFormulario(const QString& tipo)
    {
        // arrancar() turns the push result into a shared Desenlace whose `valor` holds the form's
        // closing value. The tests expect that value to be true after a successful save.
        auto* p = new PantallaNuevoMovimiento(_odoo, tipo);
        auto cierre = arrancar(_nav->empujar(p));
        // The catalog request proves the form began loading. Its answer was queued in init().
        if (!QTest::qWaitFor([this] { return !_falso->llamadas(kPedido, kCatalogos).isEmpty(); }))
            qWarning("no se pidió el catálogo");
        return {p, cierre};
    }

    void escribir(QWidget* p, const char* campo, const QString& t)
    {
        // The field is cleared before inserting, so the value replaces whatever it held. insert()
        // goes through the field's validator, unlike setText() in montos().
        auto* c = hijo<QLineEdit>(p, QString::fromLatin1(campo));
        c->setFocus();
        c->clear();
        // Como si se tecleara (el validador del campo cuenta), también con tildes.
        c->insert(t);
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init()
    {
        // The clock is fixed at 20 Dec 2026 10:00. Month requests therefore carry "2026-12", and
        // the due-date dialog opens at 20 Dec + 15 days = 4 Jan 2027.
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 12, 20), QTime(10, 0))));
        montar();
        // The unique_ptr is moved into SelectorImagen::instalar, and _selector keeps a non-owning
        // pointer. cleanup() unmounts first, then uninstalls the picker and the clock.
        auto selector = std::make_unique<SelectorImagenFijo>();
        _selector = selector.get();
        SelectorImagen::instalar(std::move(selector));
        // The catalog has two categories and no payment methods, so the form falls back to its
        // four built-in methods, starting with "Efectivo".
        _falso->responder(kPedido, kCatalogos,
                          valor(R"({"categorias": ["Servicios", "Mercancía"], "metodos": []})"));
    }
    void cleanup()
    {
        desmontar();
        SelectorImagen::instalar(nullptr);
        Reloj::instalar(nullptr);
    }

    // Grupos y tarjetas en su orden: el de crédito solo con la función encendida; el contable no tiene
    // flecha, lleva su nombre arriba y sale con "Salir".
    void centro_data()
    {
        // Covers all four combinations of the credit feature and an accountant name. An empty name
        // means the owner's view.
        QTest::addColumn<bool>("credito");
        QTest::addColumn<QString>("contable");
        QTest::newRow("dueño sin crédito") << false << "";
        QTest::newRow("dueño con crédito") << true << "";
        QTest::newRow("contable sin crédito") << false << "Marisol";
        QTest::newRow("contable con crédito") << true << "Marisol";
    }
    // exit() only counts calls, so the test can assert that "Salir" triggers it exactly once. The
    // expected label list is built in display order: the accountant line is second only when a
    // name is given, and the credit group appears only with credit on.
    void centro()
    {
        QFETCH(bool, credito);
        QFETCH(QString, contable);
        int salidas = 0;
        auto* hub = new PantallaContabilidadHub(_odoo, credito, contable, [&salidas] { ++salidas; });
        _nav->mostrar(hub);

        QStringList esperado{QStringLiteral("Contabilidad")};
        if (!contable.isEmpty()) esperado << QStringLiteral("Contable: ") + contable;
        esperado << "RESUMEN" << "Estados financieros" << "Ingresos, gastos, utilidad y dinero disponible"
                 << "Corte del mes" << "Ventas, egresos y resultado de caja del mes"
                 << "Corte / caja del día" << "Efectivo esperado y arqueo del día"
                 << "Conciliación bancaria" << "Confirma contra el banco lo que está por conciliar";
        if (credito)
            esperado << "CUENTAS POR COBRAR" << "Crédito / Fiado" << "Lo que te deben y recordatorios por WhatsApp";
        esperado << "EGRESOS" << "Gastos y cuentas por pagar" << "Gastos, pago de servicios y suplidores"
                 << "Nómina y préstamos" << "Salario por quincena, dieta y préstamos a empleados"
                 << "FISCAL" << "Comprobantes (e-CF)" << "Estado ante la DGII y notas de crédito"
                 << "Soportes del mes" << "Facturas y 606/607 para el contable";
        QCOMPARE(etiquetasDe(hub), esperado);

        auto* atras = visible<QToolButton>(hub, QStringLiteral("botonAtras"));
        auto* salir = visible<QToolButton>(hub, QStringLiteral("botonSalirContabilidad"));
        // Exactly one of back and exit is visible, chosen by whether the accountant name is empty.
        QCOMPARE(atras != nullptr, contable.isEmpty());
        QCOMPARE(salir != nullptr, !contable.isEmpty());
        if (salir) {
            // Escape no saca al contable de su área de trabajo.
            QTest::keyClick(hub, Qt::Key_Escape);
            QCOMPARE(_nav->actual(), hub);
            salir->click();
            QCOMPARE(salidas, 1);
        } else {
            atras->click();
            // For the owner, back returns to the host screen beneath the hub.
            QTRY_COMPARE(_nav->actual(), _host.data());
        }
    }

    // Cada tarjeta abre su pantalla encima; las que aún no existen, el lugar provisional con su título.
    void tarjetasAbren_data()
    {
        // Each row names a card, the objectName of the screen it must open, and that screen's bar
        // title. Nómina and Soportes lead to the provisional screen.
        QTest::addColumn<QString>("tarjeta");
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("gastos") << "tarjetaGastos" << "pantallaContabilidad" << "Contabilidad";
        QTest::newRow("corte del mes") << "tarjetaCorteMes" << "pantallaCorteMensual" << "Corte del mes";
        QTest::newRow("crédito") << "tarjetaCredito" << "pantallaCredito" << "Crédito / Fiado";
        QTest::newRow("nómina") << "tarjetaNomina" << "pantallaProximamente" << "Nómina y préstamos";
        QTest::newRow("soportes") << "tarjetaSoportes" << "pantallaProximamente" << "Soportes del mes";
    }
    // The hub is built with credit on so "tarjetaCredito" exists. QTEST compares directly against
    // the data columns without a QFETCH.
    void tarjetasAbren()
    {
        QFETCH(QString, tarjeta);
        auto* hub = new PantallaContabilidadHub(_odoo, true);
        _nav->mostrar(hub);
        auto* t = visible<EntradaHerramienta>(hub, tarjeta);
        QVERIFY(t);
        // Con el teclado, como en una caja sin ratón.
        t->setFocus();
        QTest::keyClick(t, Qt::Key_Return);
        QTRY_VERIFY(_nav->actual() != hub);
        QTEST(_nav->actual()->objectName(), "pantalla");
        QTEST(texto(_nav->actual(), "tituloBarra"), "titulo");
    }

    // A los tamaños de las cajas (1024 × 768, y 1366 × 728: 768 con barra de tareas) la ventana no pide
    // más que eso y lo que se toca de cada pantalla queda entero a la vista, sin desplazarse.
    void cabe_data()
    {
        // Every screen is tried at both window sizes. The row name gets a "WIDTHxHEIGHT" suffix
        // such as "1024x768".
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<QStringList>("controles");
        for (const QSize tam : {QSize(1024, 768), QSize(1366, 728)}) {
            const QByteArray t = QStringLiteral("%1x%2").arg(tam.width()).arg(tam.height()).toLatin1();
            QTest::addRow("centro del contable %s", t.constData())
                << "centro" << tam
                << QStringList{"botonSalirContabilidad", "bannerContable", "tarjetaEstados", "tarjetaGastos"};
            QTest::addRow("mes %s", t.constData())
                << "mes" << tam
                << QStringList{"accionEstados", "accionComprobantes", "accionCorteMes", "botonActualizar", "barraMes",
                               "filtroContabilidad", "cifraPorPagar", "botonRegistrar"};
            QTest::addRow("cuenta nueva %s", t.constData())
                << "formulario" << tam
                << QStringList{"campoMonto",   "campoCategoria",   "campoDescripcion", "campoSuplidor", "campoMetodo",
                               "campoFactura", "botonVencimiento", "botonFoto",        "botonGuardar"};
            QTest::addRow("detalle %s", t.constData())
                << "detalle" << tam << QStringList{"valorSaldo", "valorFecha", "botonRegistrarAbono"};
        }
    }
    // The month, payables and "abonos_de_cuenta_app" answers are all queued, covering whichever
    // screen the row builds. The detail screen is built from the first payable in kCuentas (id 9).
    // pideDeMas() must be empty and the window keep the requested size. Each control is retried
    // until fully in view, with dondeEsta() as the failure message.
    void cabe()
    {
        QFETCH(QString, pantalla);
        QFETCH(QSize, tam);
        QFETCH(QStringList, controles);
        _falso->responder(kPedido, kMes, valor(kDelMes));
        _falso->responder(kPedido, kPorPagar, valor(kCuentas));
        _falso->responder(kPedido, QStringLiteral("abonos_de_cuenta_app"), valor("[]"));
        VentanaCaja ventana(tam);
        Navegador* nav = ventana.nav;
        if (pantalla == QLatin1String("centro"))
            nav->mostrar(new PantallaContabilidadHub(_odoo, true, QStringLiteral("Marisol Peña"), [] {}));
        else if (pantalla == QLatin1String("mes"))
            nav->mostrar(new PantallaContabilidad(_odoo));
        else if (pantalla == QLatin1String("formulario"))
            nav->mostrar(new PantallaNuevoMovimiento(_odoo, PantallaNuevoMovimiento::kPorPagar));
        else
            nav->mostrar(new PantallaMovimiento(_odoo, Movimiento::desde(valor(kCuentas)[QStringLiteral("items")][0])));
        QVERIFY2(ventana.pideDeMas().isEmpty(), qPrintable(ventana.pideDeMas()));
        QCOMPARE(ventana.size(), tam);
        for (const QString& c : controles)
            QTRY_VERIFY2(enteroALaVista(visible<QWidget>(&ventana, c)), qPrintable(dondeEsta(visible<QWidget>(&ventana, c))));
    }

    // Los filtros: "Gastos" deja los del mes ya saldados (0.004 cuenta como saldado y muestra su monto
    // con "pagado"); "Por pagar" muestra las cuentas de todos los meses bajo su cabecera.
    void filtros_data()
    {
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("Todos") << 0 << QList<int>{1, 2, 3, 4};
        QTest::newRow("Gastos") << 1 << QList<int>{2, 3};
        QTest::newRow("Por pagar") << 2 << QList<int>{9, 1, 4};
    }
    // The first month request carries "2026-12" from the fixed clock. The expenses figure comes
    // from resumen.gastos and the payable figure from kCuentas' total_pendiente.
    void filtros()
    {
        QFETCH(int, filtro);
        QFETCH(QList<int>, ids);
        auto* p = abrirMes();
        QCOMPARE(_falso->llamadas(kPedido, kMes).first().args(), valor(R"(["2026-12"])").toArray());
        QCOMPARE(texto(p, "cifraGastos"), QStringLiteral("RD$5,400.50"));
        QCOMPARE(texto(p, "cifraPorPagar"), QStringLiteral("RD$4,500.00"));
        hijo<Chips>(p, "filtroContabilidad")->chip(filtro)->click();
        QTRY_COMPARE(filasVisibles(p), ids);
        QCOMPARE(visible<QLabel>(p, QStringLiteral("cabeceraPorPagar")) != nullptr, filtro == 2);

        QWidget* saldada = fila(p, 2);
        if (saldada) {
            QCOMPARE(texto(saldada, "tituloMovimiento"), QStringLiteral("EDESUR"));
            // The settled row shows its full amount, 4350.25, not its 0.004 saldo, and has an
            // empty tone.
            QCOMPARE(texto(saldada, "montoMovimiento"), QStringLiteral("RD$4,350.25"));
            QCOMPARE(texto(saldada, "estadoMovimiento"), QStringLiteral("pagado"));
            QCOMPARE(visible<QLabel>(saldada, QStringLiteral("montoMovimiento"))->property("tono").toString(),
                     QString());
            // "vencida" que no es true no cuenta.
            QVERIFY(!visible<QLabel>(saldada, QStringLiteral("venceMovimiento")));
        }
        QWidget* vencida = fila(p, 1);
        // The overdue payable is absent only under "Gastos", since its saldo is 1000.
        QVERIFY(vencida || filtro == 1);
        if (vencida) {
            // The detail joins supplier and date with " · ". The amount shown is the saldo, and
            // the due line quotes vencimiento.
            QCOMPARE(texto(vencida, "detalleMovimiento"), QStringLiteral("Distribuidora Caribe · 2026-12-02"));
            QCOMPARE(texto(vencida, "montoMovimiento"), QStringLiteral("RD$1,000.00"));
            QCOMPARE(texto(vencida, "estadoMovimiento"), QStringLiteral("por pagar"));
            QCOMPARE(texto(vencida, "venceMovimiento"), QStringLiteral("Vencida el 2026-12-10"));
            QCOMPARE(visible<QLabel>(vencida, QStringLiteral("montoMovimiento"))->property("tono").toString(),
                     QStringLiteral("vencida"));
        }
        if (QWidget* abonada = fila(p, 4)) {
            // The amount is the saldo, 2400 - 400 = 2000. The status names the 400 already paid,
            // and the tone is "pendiente".
            QCOMPARE(texto(abonada, "montoMovimiento"), QStringLiteral("RD$2,000.00"));
            QCOMPARE(texto(abonada, "estadoMovimiento"), QStringLiteral("abonado RD$400.00"));
            QCOMPARE(visible<QLabel>(abonada, QStringLiteral("montoMovimiento"))->property("tono").toString(),
                     QStringLiteral("pendiente"));
        }
    }

    // Un mes sin nada dice lo suyo según el filtro; una carga que falla deja lo que ya se veía, sin aviso.
    void vacioYCargaFallida()
    {
        // Empty answers are set for both methods, then the month moves back, so the request
        // carries "2026-11". The empty message depends on the filter: "Sin movimientos este mes"
        // or "Nada por pagar".
        auto* p = abrirMes();
        _falso->fijar(kPedido, kMes, valor(R"({"resumen": {}, "items": []})"));
        _falso->fijar(kPedido, kPorPagar, valor(R"({"items": []})"));
        hijo<BarraMes>(p, "barraMes")->anterior();
        QTRY_COMPARE(texto(p, "vacioContabilidad"), QStringLiteral("Sin movimientos este mes"));
        QCOMPARE(_falso->llamadas(kPedido, kMes).last().args(), valor(R"(["2026-11"])").toArray());
        QCOMPARE(texto(p, "cifraGastos"), QStringLiteral("RD$0.00"));
        hijo<Chips>(p, "filtroContabilidad")->chip(2)->click();
        QTRY_COMPARE(texto(p, "vacioContabilidad"), QStringLiteral("Nada por pagar"));

        _falso->fijar(kPedido, kMes, valor(kDelMes));
        // Only the payables call is made to fail, while the month call would return kDelMes again.
        // The wait counts three payables calls: the first load, the month change and this refresh.
        _falso->olvidarCola(kPedido, kPorPagar);
        _falso->fallar(kPedido, kPorPagar, QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("caído"));
        hijo<QToolButton>(p, "botonActualizar")->click();
        QTRY_VERIFY(!p->cargando() && _falso->llamadas(kPedido, kPorPagar).size() == 3);
        // La mitad que llegó no se muestra sola: las dos se cambian juntas.
        QCOMPARE(texto(p, "cifraGastos"), QStringLiteral("RD$0.00"));
        QCOMPARE(texto(p, "vacioContabilidad"), QStringLiteral("Nada por pagar"));
        QCOMPARE(ultimoAviso(p), QString());
    }

    // Lo que viaja en "contab_registrar_app", en su orden de once: un gasto nunca manda vencimiento ni
    // factura; una cuenta por pagar los manda cuando se dan. La foto va en base64 con su nombre.
    void registrar_data()
    {
        // Going by the expected rows, the eleven arguments run: type, amount, category,
        // description, supplier, null, method, due date, invoice, photo, photo name. Text values
        // arrive trimmed, so "  Luz del local " becomes "Luz del local" and the invoice "
        // B0100004512 " loses its spaces. The chosen method (index 1) is "Transferencia".
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("conFecha");
        QTest::addColumn<bool>("conFoto");
        QTest::addColumn<QString>("factura");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("gasto")
            << "gasto" << false << false << ""
            << R"(["gasto", 1250.5, "Servicios", "Luz del local", "EDESUR", null, "Transferencia", null, "", null, null])"
            << "Gasto registrado.";
        QTest::newRow("gasto con foto")
            << "gasto" << false << true << ""
            << R"(["gasto", 1250.5, "Servicios", "Luz del local", "EDESUR", null, "Transferencia", null, "", "F", "N"])"
            << "Gasto registrado.";
        QTest::newRow("cuenta con vencimiento y factura")
            << "cuenta_por_pagar" << true << false << "  B0100004512 "
            << R"(["cuenta_por_pagar", 1250.5, "Servicios", "Luz del local", "EDESUR", null, "Transferencia",
                   "2027-01-04", "B0100004512", null, null])"
            << "Cuenta por pagar registrada.";
        QTest::newRow("cuenta sin vencimiento, con foto")
            << "cuenta_por_pagar" << false << true << ""
            << R"(["cuenta_por_pagar", 1250.5, "Servicios", "Luz del local", "EDESUR", null, "Transferencia",
                   null, "", "F", "N"])"
            << "Cuenta por pagar registrada.";
    }
    // The picker has a camera available and returns a 120 × 90 image. The amount typed as
    // "1,250.50" is sent as 1250.5, and category index 0 is "Servicios".
    void registrar()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, conFecha);
        QFETCH(bool, conFoto);
        QFETCH(QString, factura);
        QFETCH(QString, aviso);
        _falso->responder(kPedido, kRegistrar, valor(R"({"id": 31, "monto": 1250.5, "saldo": 0})"));
        _selector->conCamara = true;
        _selector->foto = SelectorImagenFijo::imagen({120, 90}, Qt::darkGreen);
        auto [p, cierre] = abrirFormulario(tipo);
        const bool porPagar = tipo == PantallaNuevoMovimiento::kPorPagar;
        QCOMPARE(texto(p, "tituloBarra"), porPagar ? QStringLiteral("Nueva cuenta por pagar") : QStringLiteral("Nuevo gasto"));
        // Un gasto no tiene factura ni vencimiento.
        QCOMPARE(visible<QLineEdit>(p, QStringLiteral("campoFactura")) != nullptr, porPagar);
        QCOMPARE(visible<QPushButton>(p, QStringLiteral("botonVencimiento")) != nullptr, porPagar);
        QTRY_COMPARE(hijo<QComboBox>(p, "campoCategoria")->count(), 2);
        // Even with two categories loaded, none is preselected, so index -1 is expected.
        QCOMPARE(hijo<QComboBox>(p, "campoCategoria")->currentIndex(), -1);
        // Sin métodos del servidor quedan los de siempre.
        QCOMPARE(hijo<QComboBox>(p, "campoMetodo")->count(), 4);
        QCOMPARE(p->metodo(), QStringLiteral("Efectivo"));

        escribir(p, "campoMonto", QStringLiteral("1,250.50"));
        hijo<QComboBox>(p, "campoCategoria")->setCurrentIndex(0);
        escribir(p, "campoDescripcion", QStringLiteral("  Luz del local "));
        escribir(p, "campoSuplidor", QStringLiteral("EDESUR  "));
        hijo<QComboBox>(p, "campoMetodo")->setCurrentIndex(1);
        if (porPagar) escribir(p, "campoFactura", factura);
        if (conFecha) {
            hijo<QPushButton>(p, "botonVencimiento")->click();
            Dialogo* d = nullptr;
            QTRY_VERIFY((d = visible<Dialogo>(p, QStringLiteral("dialogoVencimiento"))));
            auto* cal = hijo<QCalendarWidget>(d, "calendarioVencimiento");
            // Abre a 15 días de hoy, entre 2020 y 2100.
            QCOMPARE(cal->selectedDate(), QDate(2027, 1, 4));
            QCOMPARE(cal->minimumDate(), QDate(2020, 1, 1));
            QCOMPARE(cal->maximumDate(), QDate(2100, 1, 1));
            hijo<QPushButton>(d, "botonSi")->click();
            QTRY_COMPARE(hijo<QPushButton>(p, "botonVencimiento")->text(), QStringLiteral("Vence: 4/1/2027"));
        }
        if (conFoto) {
            hijo<QPushButton>(p, "botonFoto")->click();
            QTRY_COMPARE(hijo<QPushButton>(p, "botonFoto")->text(), QStringLiteral("Soporte adjuntado"));
            // Adding the photo went through the camera exactly once.
            QCOMPARE(_selector->pedidasCamara, 1);
        }
        // Enter en un campo guarda.
        QTest::keyClick(hijo<QLineEdit>(p, "campoSuplidor"), Qt::Key_Return);
        // ESPERAR waits for the form to close. A true value means it saved, and the notice then
        // appears on the host, since the form is gone.
        ESPERAR(cierre);
        QCOMPARE(cierre->valor, std::optional<QVariant>(true));
        QTRY_COMPARE(ultimoAviso(_host), aviso);

        QJsonArray args = _falso->llamadas(kPedido, kRegistrar).last().args();
        QCOMPARE(args.size(), 11);
        if (conFoto) {
            // El JPEG recodificado no se escribe a mano: se mira que sea la foto y se deja una marca.
            const QImage img = QImage::fromData(QByteArray::fromBase64(args.at(9).toString().toLatin1()), "JPEG");
            QCOMPARE(img.size(), QSize(120, 90));
            QVERIFY(args.at(10).toString().endsWith(QStringLiteral(".jpg")));
            // After the decoded photo and its name have been checked, both are swapped for
            // placeholders so the whole array can be compared against the expected row.
            args[9] = QStringLiteral("F");
            args[10] = QStringLiteral("N");
        }
        QFETCH(QString, esperado);
        QCOMPARE(args, valor(esperado.toUtf8().constData()).toArray());
    }

    // Montos: se quitan las comas; lo que no es un número mayor que 0 no se manda.
    void montos_data()
    {
        // Commas are stripped and spaces trimmed, so " 12,500.75 " is sent as 12500.75. Zero,
        // negatives, letters and empty text all count as invalid.
        QTest::addColumn<QString>("monto");
        QTest::addColumn<double>("enviado");
        QTest::newRow("coma de miles") << " 12,500.75 " << 12500.75;
        QTest::newRow("cero") << "0" << 0.0;
        QTest::newRow("negativo") << "-5" << 0.0;
        QTest::newRow("letras") << "abc" << 0.0;
        QTest::newRow("vacío") << "" << 0.0;
    }
    void montos()
    {
        QFETCH(QString, monto);
        QFETCH(double, enviado);
        _falso->responder(kPedido, kRegistrar, valor(R"({"id": 5})"));
        auto [p, cierre] = abrirFormulario(PantallaNuevoMovimiento::kGasto);
        // Como si se pegara: el campo solo deja escribir cifras, así se prueba lo que lee el formulario.
        hijo<QLineEdit>(p, "campoMonto")->setText(monto);
        // A valid amount closes the form, and the test checks the second argument that was sent.
        // An invalid one shows the notice and keeps the form open.
        hijo<QPushButton>(p, "botonGuardar")->click();
        if (enviado > 0) {
            ESPERAR(cierre);
            QCOMPARE(_falso->llamadas(kPedido, kRegistrar).last().args().at(1).toDouble(), enviado);
            return;
        }
        QCOMPARE(ultimoAviso(p), QStringLiteral("Escribe un monto válido."));
        // The short wait gives any stray request time to be recorded before the test asserts that
        // none was.
        QTest::qWait(50);
        QVERIFY(_falso->llamadas(kPedido, kRegistrar).isEmpty());
        QCOMPARE(_nav->actual(), p);
    }

    // Guardar que falla: el texto del servidor, el formulario intacto y se puede volver a intentar.
    void guardarFallidoConserva()
    {
        // The server's answer carries an "error" key and is delayed 300 ms. The saving state
        // ("Guardando…", button disabled) can therefore be observed before the error arrives.
        _falso->programar(kPedido, kRegistrar,
                          ServidorFalso::Respuesta::resultado(valor(R"({"error": "La fecha no se entiende"})"))
                              .conDemora(300));
        auto [p, cierre] = abrirFormulario(PantallaNuevoMovimiento::kPorPagar);
        escribir(p, "campoMonto", QStringLiteral("800"));
        escribir(p, "campoSuplidor", QStringLiteral("Ferretería Oriental"));
        escribir(p, "campoFactura", QStringLiteral("A-77"));
        p->fijarVencimiento(QDate(2027, 2, 1));
        auto* guardar = hijo<QPushButton>(p, "botonGuardar");
        guardar->click();
        QCOMPARE(guardar->text(), QStringLiteral("Guardando…"));
        QVERIFY(!guardar->isEnabled());
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("La fecha no se entiende"));
        // After the error, the button is restored, the form stays current, and every field plus
        // the due date keep their values.
        QCOMPARE(guardar->text(), QStringLiteral("Guardar"));
        QVERIFY(guardar->isEnabled());
        QCOMPARE(_nav->actual(), p);
        QCOMPARE(hijo<QLineEdit>(p, "campoMonto")->text(), QStringLiteral("800"));
        QCOMPARE(hijo<QLineEdit>(p, "campoSuplidor")->text(), QStringLiteral("Ferretería Oriental"));
        QCOMPARE(hijo<QLineEdit>(p, "campoFactura")->text(), QStringLiteral("A-77"));
        QCOMPARE(p->vencimiento(), std::optional<QDate>(QDate(2027, 2, 1)));

        // A successful answer is then set and the same button is clicked again. Both recorded
        // calls must have identical arguments, so a retry resends exactly what the form held.
        _falso->fijar(kPedido, kRegistrar, valor(R"({"id": 40})"));
        guardar->click();
        ESPERAR(cierre);
        QCOMPARE(cierre->valor, std::optional<QVariant>(true));
        const auto llamadas = _falso->llamadas(kPedido, kRegistrar);
        QCOMPARE(llamadas.size(), 2);
        QCOMPARE(llamadas.at(1).args(), llamadas.at(0).args());
    }

    // "Registrar" abre la hoja con las dos opciones; lo registrado recarga la lista.
    void registrarDesdeLaLista()
    {
        // The number of month requests is taken before registering. Saving a payable from the
        // sheet's "opcionPorPagar" must return to the list and trigger exactly one more month
        // request, with the notice shown on the list.
        auto* p = abrirMes();
        const qsizetype antes = _falso->llamadas(kPedido, kMes).size();
        hijo<QPushButton>(p, "botonRegistrar")->click();
        EntradaHerramienta* opcion = nullptr;
        QTRY_VERIFY((opcion = visible<EntradaHerramienta>(p, QStringLiteral("opcionPorPagar"))));
        QVERIFY(visible<EntradaHerramienta>(p, QStringLiteral("opcionGasto")));
        QTest::mouseClick(opcion, Qt::LeftButton);
        PantallaNuevoMovimiento* f = nullptr;
        QTRY_VERIFY((f = qobject_cast<PantallaNuevoMovimiento*>(_nav->actual())));
        QVERIFY(f->esPorPagar());
        _falso->responder(kPedido, kRegistrar, valor(R"({"id": 41})"));
        escribir(f, "campoMonto", QStringLiteral("300"));
        hijo<QPushButton>(f, "botonGuardar")->click();
        QTRY_COMPARE(_nav->actual(), p);
        QTRY_COMPARE(_falso->llamadas(kPedido, kMes).size(), antes + 1);
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("Cuenta por pagar registrada."));
    }
};

// QTEST_MAIN supplies main() for this class. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(PruebaContabilidad)
#include "prueba_contabilidad.moc"
