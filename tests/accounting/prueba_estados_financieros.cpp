// Estados financieros manejados como un usuario contra el servidor falso (HTTP real en 127.0.0.1): cómo
// se disponen las cifras del servidor, la barra de mes y las fallas de carga. Reloj fijo en marzo de 2026.

#include "app/accounting/pantalla_estados_financieros.h"
#include "app/ui/chips.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_mensual.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Every stub, queued reply, failure and recorded-call lookup in this suite is keyed by this same
// pair of names, so a test sees only the calls the statements screen makes under it.
const QString kPedido = QStringLiteral("pos.order");
const QString kEstados = QStringLiteral("contab_estados_financieros_app");

// Un mes con pérdida, costo de ventas, un pasivo no corriente, un balance que no cuadra, salidas mayores
// que las entradas y dos cajas abiertas.
const char* const kDescuadre = R"({
    "resultados": {
        "ingresos": [{"cuenta": "Ventas", "monto": 1000}],
        "costo_ventas": [{"cuenta": "Costo de mercancía", "monto": 700}],
        "gastos": [{"cuenta": "Alquiler", "monto": 500}, "basura"],
        "total_ingresos": 1000, "total_costo": 700, "utilidad_bruta": 300, "total_gastos": 500,
        "utilidad_neta": -200},
    "balance": {
        "activos_corrientes": [{"cuenta": "Caja", "monto": 900}],
        "activos_no_corrientes": [],
        "pasivos_corrientes": [],
        "pasivos_no_corrientes": [{"cuenta": "Préstamo", "monto": 400}],
        "patrimonio": [{"cuenta": "Capital", "monto": 600}, {"cuenta": "Resultado del mes", "monto": -200}],
        "total_activo": 900, "total_pasivo": 400, "total_patrimonio": 400, "total_pas_patr": 800,
        "cuadra": false, "descuadre": 100},
    "flujo": {"saldo_inicial": 1200, "entradas": 1000, "salidas": 5000, "neto": -4000, "saldo_final": -2800},
    "cajas_abiertas": 2})";

// Tono de cada monto del panel ("" el normal), en el orden en que se ven.
QStringList tonosDe(const QWidget* panel)
{
    // Only labels with these object names count, so titles and account names never add to the
    // list. A label without a "tono" property gives an invalid QVariant, whose string is empty,
    // which is why the neutral tone reads as "".
    static const QStringList montos{QStringLiteral("montoLinea"), QStringLiteral("montoSubtotal"),
                                    QStringLiteral("montoTotal"), QStringLiteral("textoInsignia")};
    QStringList l;
    // findChildren searches recursively and ignores visibility, so a hidden amount label inside
    // the panel still adds an entry.
    for (const QLabel* e : panel->findChildren<QLabel*>())
        if (montos.contains(e->objectName())) l << e->property("tono").toString();
    return l;
}

} // namespace

// Each test stubs the fake server's answer to the statements call first and only then opens the
// screen. The screen's first load reads that stub, so the order matters.
class PruebaEstadosFinancieros : public MesaMensual
{
    Q_OBJECT

    PantallaEstadosFinancieros* abrir() { return mostrarCargada(new PantallaEstadosFinancieros(_odoo)); }

private Q_SLOTS:
    // Runs once for the whole run, before any test, so widget sizes and styles match the real
    // application.
    void initTestCase() { aplicarApariencia(); }

    // Runs before each test, so every screen starts in March 2026. The cleanup below undoes the
    // setup and restores the clock after each test.
    void init() { montarEnMarzo(); }
    void cleanup() { desmontarConReloj(); }

    // Each row pairs one panel's object name with the label texts and amount tones it must show.
    // Amounts are formatted with thousands separators and two decimals, so 1000 reads
    // "RD$1,000.00" and -200 reads "RD$-200.00".
    void disposicion_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("textos"); // vacío: el panel no está
        QTest::addColumn<QStringList>("tonos");
        // Parsed once and shared by every row that uses the unbalanced month.
        const QJsonValue d = valor(kDescuadre);
        // Net profit of -200 turns the badge into "Pérdida" with the error tone, and that badge is
        // the header's only toned label.
        QTest::newRow("pérdida") << d << "encabezadoResultados"
                                 << QStringList{"Utilidad neta del mes", "RD$-200.00", "Pérdida"}
                                 << QStringList{"error"};
        // Income lines and their total both take the success tone.
        QTest::newRow("ingresos") << d << "panelIngresos"
                                  << QStringList{"Ingresos", "Ventas", "RD$1,000.00", "Total ingresos",
                                                 "RD$1,000.00"}
                                  << QStringList{"exito", "exito"};
        // Cost lines and their total take the error tone. Gross profit, 1000 - 700 = 300, stays
        // neutral.
        QTest::newRow("costo y utilidad bruta")
            << d << "panelCostoVentas"
            << QStringList{"Costo de ventas", "Costo de mercancía", "RD$700.00", "Total costo de ventas",
                           "RD$700.00",       "Utilidad bruta",     "RD$300.00"}
            << QStringList{"error", "error", ""};
        // The "basura" entry in the expenses array is not an object, so only the "Alquiler" line
        // is drawn.
        QTest::newRow("gastos; lo que no es línea no se ve")
            << d << "panelGastos"
            << QStringList{"Gastos operativos", "Alquiler", "RD$500.00", "Total gastos", "RD$500.00"}
            << QStringList{"error", "error"};
        // An empty tone list means no label in this header uses one of the four amount object
        // names.
        QTest::newRow("cabeza del balance")
            << d << "encabezadoBalance" << QStringList{"Total activos", "RD$900.00"} << QStringList{};
        // Non-current assets is an empty array, so its "NO CORRIENTES" heading is left out
        // entirely.
        QTest::newRow("activos: solo las secciones con líneas")
            << d << "panelActivos"
            << QStringList{"Activos", "CORRIENTES", "Caja", "RD$900.00", "Total activos", "RD$900.00"}
            << QStringList{"", ""};
        // Only the non-current section has lines here. The line takes the error tone, while the
        // total stays neutral.
        QTest::newRow("pasivos no corrientes")
            << d << "panelPasivos"
            << QStringList{"Pasivos", "NO CORRIENTES", "Préstamo", "RD$400.00", "Total pasivos", "RD$400.00"}
            << QStringList{"error", ""};
        // The negative "Resultado del mes" line keeps the neutral tone. The total is 600 + (-200)
        // = 400.
        QTest::newRow("patrimonio con una línea negativa")
            << d << "panelPatrimonio"
            << QStringList{"Patrimonio", "Capital",          "RD$600.00", "Resultado del mes",
                           "RD$-200.00", "Total patrimonio", "RD$400.00"}
            << QStringList{"", "", ""};
        // The box shows the server's "descuadre" figure of 100. It does not recompute 900 - 800.
        QTest::newRow("descuadre") << d << "cuadreBalance"
                                   << QStringList{"Descuadre de RD$100.00. Revisa asientos sin postear."}
                                   << QStringList{};
        // The closing balance is the server's figure, which equals 1200 + (-4000) = -2800.
        QTest::newRow("cabeza del flujo")
            << d << "encabezadoFlujo" << QStringList{"Saldo final de efectivo", "RD$-2,800.00"}
            << QStringList{};
        // Outflows of 5000 are shown as a subtraction, "RD$-5,000.00", in the error tone. The
        // negative net flow also takes the error tone.
        QTest::newRow("salidas restando y flujo neto negativo")
            << d << "panelMovimientoMes"
            << QStringList{"Movimiento del mes",   "Saldo inicial",      "RD$1,200.00",
                           "Entradas de efectivo", "RD$1,000.00",        "Salidas de efectivo",
                           "RD$-5,000.00",         "Flujo neto del mes", "RD$-4,000.00"}
            << QStringList{"", "exito", "error", "error"};

        // Un mes sin datos, y una respuesta que no es un mapa, se ven igual.
        for (const char* vacio : {"{}", "[1, 2]"}) {
            // Both inputs become a month with no figures, so every total falls back to zero.
            const QJsonValue v = valor(vacio);
            // A net profit of exactly zero still reads "Ganancia", in the success tone.
            QTest::addRow("%s: ganancia en cero", vacio)
                << v << "encabezadoResultados" << QStringList{"Utilidad neta del mes", "RD$0.00", "Ganancia"}
                << QStringList{"exito"};
            QTest::addRow("%s: sin ingresos", vacio)
                << v << "panelIngresos"
                << QStringList{"Ingresos", "Sin ingresos este mes.", "Total ingresos", "RD$0.00"}
                << QStringList{"exito"};
            // An empty text list asserts that the cost-of-sales panel is not visible at all when
            // there are no cost lines.
            QTest::addRow("%s: sin costo de ventas", vacio)
                << v << "panelCostoVentas" << QStringList{} << QStringList{};
            // The empty-expenses placeholder replaces the lines, while the total keeps its error
            // tone.
            QTest::addRow("%s: sin gastos", vacio)
                << v << "panelGastos"
                << QStringList{"Gastos operativos", "Sin gastos registrados este mes.", "Total gastos",
                               "RD$0.00"}
                << QStringList{"error"};
            // With no liabilities there is a single placeholder line and no section headings.
            QTest::addRow("%s: sin pasivos", vacio)
                << v << "panelPasivos"
                << QStringList{"Pasivos", "Sin pasivos registrados.", "Total pasivos", "RD$0.00"}
                << QStringList{""};
            // A zero net flow is neutral, unlike the -4000 case. The outflow label still carries
            // the error tone.
            QTest::addRow("%s: salidas en cero", vacio) << v << "panelMovimientoMes"
                                                        << QStringList{"Movimiento del mes",
                                                                       "Saldo inicial",
                                                                       "RD$0.00",
                                                                       "Entradas de efectivo",
                                                                       "RD$0.00",
                                                                       "Salidas de efectivo",
                                                                       "RD$0.00",
                                                                       "Flujo neto del mes",
                                                                       "RD$0.00"}
                                                        << QStringList{"", "exito", "error", ""};
        }
    }
    // `visible` yields null when the panel is absent or hidden, which is what an empty text list
    // checks for.
    void disposicion()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, panel);
        QFETCH(QStringList, textos);
        QFETCH(QStringList, tonos);
        _falso->responder(kPedido, kEstados, respuesta);
        auto* p = abrir();
        QWidget* w = visible<QWidget>(p, panel);
        // Returns early so the text and tone comparisons never dereference a null panel.
        if (textos.isEmpty()) {
            QVERIFY(!w);
            return;
        }
        QVERIFY(w);
        QCOMPARE(etiquetasDe(w), textos);
        QCOMPARE(tonosDe(w), tonos);
    }

    // The sentence for a balanced sheet quotes "total_pas_patr" (800). The sentence for an
    // unbalanced one quotes "descuadre" (100).
    void cuadre_data()
    {
        QTest::addColumn<QJsonValue>("cuadra");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("tono");
        QTest::newRow("cuadra") << QJsonValue(true)
                                << "El balance cuadra: activos = pasivos + patrimonio (RD$800.00)."
                                << "exito";
        QTest::newRow("no cuadra") << QJsonValue(false)
                                   << "Descuadre de RD$100.00. Revisa asientos sin postear."
                                   << "error";
        // Only a JSON boolean true counts as balanced. The string "true" falls into the unbalanced
        // message.
        QTest::newRow("solo true cuadra")
            << QJsonValue(QStringLiteral("true")) << "Descuadre de RD$100.00. Revisa asientos sin postear."
            << "error";
    }
    void cuadre()
    {
        QFETCH(QJsonValue, cuadra);
        QFETCH(QString, texto);
        QFETCH(QString, tono);
        // toObject returns copies, so the edited balance must be inserted back into r. Every other
        // field, including descuadre 100 and total 800, stays as in the fixture.
        QJsonObject r = valor(kDescuadre).toObject();
        QJsonObject balance = r.value(QStringLiteral("balance")).toObject();
        balance.insert(QStringLiteral("cuadra"), cuadra);
        r.insert(QStringLiteral("balance"), balance);
        _falso->responder(kPedido, kEstados, r);
        auto* p = abrir();
        auto* caja = visible<QWidget>(p, QStringLiteral("cuadreBalance"));
        QVERIFY(caja);
        QCOMPARE(etiquetasDe(caja), QStringList{texto});
        // The tone is read from the box itself, not from its label.
        QCOMPARE(caja->property("tono").toString(), tono);
    }

    // With zero open tills no note may appear. Otherwise the count is written into the note text
    // as given.
    void cajasAbiertas_data()
    {
        QTest::addColumn<int>("cajas");
        QTest::addColumn<QString>("nota");
        QTest::newRow("ninguna") << 0 << "";
        QTest::newRow("una")
            << 1 << "Hay 1 caja(s) abierta(s). Sus ventas entran a los estados cuando cierres la caja.";
        QTest::newRow("dos")
            << 2 << "Hay 2 caja(s) abierta(s). Sus ventas entran a los estados cuando cierres la caja.";
    }
    void cajasAbiertas()
    {
        QFETCH(int, cajas);
        QFETCH(QString, nota);
        QJsonObject r = valor(kDescuadre).toObject();
        // Overrides the fixture's value of 2.
        r.insert(QStringLiteral("cajas_abiertas"), cajas);
        _falso->responder(kPedido, kEstados, r);
        auto* p = abrir();
        // Una nota bajo la cabeza de cada pestaña, o ninguna.
        QStringList notas;
        // isHidden checks only the label's own flag, not its parents, so notes on tab pages that
        // are not current still count.
        for (const QLabel* l : p->findChildren<QLabel*>(QStringLiteral("notaCajasAbiertas")))
            if (!l->isHidden()) notas << l->text();
        // One note is expected under each of the three tab headers.
        QCOMPARE(notas, nota.isEmpty() ? QStringList() : QStringList(3, nota));
    }

    // Chip titles must come in this order, and clicking chip i must leave only page i visible.
    void pestanas()
    {
        _falso->responder(kPedido, kEstados, valor(kDescuadre));
        auto* p = abrir();
        auto* chips = hijo<Chips>(p, QStringLiteral("pestanasEstados"));
        QStringList titulos;
        for (int i = 0; i < chips->cantidad(); ++i)
            titulos << chips->chip(i)->text();
        QCOMPARE(titulos, (QStringList{"Estado de resultados", "Estado general", "Flujo de efectivo"}));
        const QStringList paginas{"paginaResultados", "paginaBalance", "paginaFlujo"};
        // Clicking in reverse order makes every click, starting with the last chip, switch away
        // from the page shown before it.
        for (int i : {2, 1, 0}) {
            chips->chip(i)->click();
            for (int j = 0; j < paginas.size(); ++j)
                QCOMPARE(hijo<QWidget>(p, paginas.at(j))->isVisible(), i == j);
        }
    }

    // A single stubbed empty month answers every request here, so only the month labels and
    // request arguments matter.
    void barraDeMes()
    {
        _falso->responder(kPedido, kEstados, valor("{}"));
        auto* p = abrir();
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("textoMes"))->text(), QStringLiteral("marzo 2026"));
        // Los meses futuros también se piden.
        hijo<QPushButton>(p, QStringLiteral("flechaSiguiente"))->click();
        // Waits for each load to finish before the next click, so every click produces exactly one
        // request.
        QTRY_VERIFY(!p->cargando());
        hijo<QPushButton>(p, QStringLiteral("flechaSiguiente"))->click();
        QTRY_VERIFY(!p->cargando());
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("textoMes"))->text(), QStringLiteral("mayo 2026"));
        // Six steps back from May pass through April, March, February, January and December,
        // ending on November 2025.
        for (int i = 0; i < 6; ++i) {
            hijo<QPushButton>(p, QStringLiteral("flechaAnterior"))->click();
            QTRY_VERIFY(!p->cargando());
        }
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("textoMes"))->text(), QStringLiteral("noviembre 2025"));
        // The opening load plus eight clicks gives nine requests, each sending the month as
        // "YYYY-MM".
        QStringList meses;
        for (const auto& l : _falso->llamadas(kPedido, kEstados))
            meses << l.args().at(0).toString();
        QCOMPARE(meses, (QStringList{"2026-03", "2026-04", "2026-05", "2026-04", "2026-03", "2026-02",
                                     "2026-01", "2025-12", "2025-11"}));
        for (const auto& l : _falso->llamadas(kPedido, kEstados))
            QCOMPARE(l.args().size(), 1);
    }

    // Two replies are queued in call order. March arrives after 600 ms and April after 1500 ms.
    void elMesViejoNoPisaAlNuevo()
    {
        // Marzo contesta tarde, pero antes que abril: lo de marzo ya no se muestra.
        _falso->programar(kPedido, kEstados,
                          ServidorFalso::Respuesta::resultado(valor(kDescuadre)).conDemora(600));
        _falso->programar(kPedido, kEstados,
                          ServidorFalso::Respuesta::resultado(valor("{}")).conDemora(1500));
        // The screen is opened without waiting for its load, so the click below asks for April
        // while March is still pending.
        auto* p = new PantallaEstadosFinancieros(_odoo);
        _nav->mostrar(p);
        hijo<QPushButton>(p, QStringLiteral("flechaSiguiente"))->click();
        // The longer timeout covers April's 1500 ms delay.
        QTRY_VERIFY_WITH_TIMEOUT(!p->cargando(), 10000);
        // Exactly two requests prove the click did not repeat or drop the March request.
        QCOMPARE(_falso->llamadas(kPedido, kEstados).size(), 2);
        // April's empty month is on screen even though March's loss arrived first.
        QCOMPARE(etiquetasDe(hijo<QWidget>(p, QStringLiteral("encabezadoResultados"))),
                 (QStringList{"Utilidad neta del mes", "RD$0.00", "Ganancia"}));
    }

    // True makes the server answer with an error; false cuts the connection without an answer.
    void fallaDeCarga_data()
    {
        QTest::addColumn<bool>("rechazo");
        QTest::newRow("error del servidor") << true;
        QTest::newRow("conexión cortada") << false;
    }
    // On failure the error label replaces the tab pages, and the refresh button recovers once the
    // server answers again.
    void fallaDeCarga()
    {
        QFETCH(bool, rechazo);
        if (rechazo)
            _falso->fallar(kPedido, kEstados, QStringLiteral("odoo.exceptions.AccessError"),
                           QStringLiteral("No puedes ver la contabilidad"));
        else
            _falso->programar(kPedido, kEstados, ServidorFalso::Respuesta::cortar());
        auto* p = abrir();
        auto* error = hijo<QLabel>(p, QStringLiteral("errorEstados"));
        QVERIFY(error->isVisible());
        QVERIFY(!hijo<QWidget>(p, QStringLiteral("paginasEstados"))->isVisible());
        // The message is a fixed heading plus one detail line. Only the server's error carries
        // known detail text.
        const QStringList lineas = error->text().split(u'\n');
        QCOMPARE(lineas.size(), 2);
        QCOMPARE(lineas.first(), QStringLiteral("No se pudo cargar."));
        if (rechazo)
            QCOMPARE(lineas.last(), QStringLiteral("No puedes ver la contabilidad"));
        else
            QVERIFY(!lineas.last().isEmpty());

        // Actualizar, apagado mientras carga, vuelve a pedir y muestra las pestañas.
        _falso->olvidarCola(kPedido, kEstados);
        // The 300 ms delay leaves time to see the refresh button disabled before the reply lands.
        _falso->programar(kPedido, kEstados,
                          ServidorFalso::Respuesta::resultado(valor(kDescuadre)).conDemora(300));
        auto* actualizar = hijo<QToolButton>(p, QStringLiteral("botonActualizarEstados"));
        actualizar->click();
        QVERIFY(!actualizar->isEnabled());
        // Waits until loading ends and the button is enabled again.
        QTRY_VERIFY(actualizar->isEnabled());
        QVERIFY(!error->isVisible());
        QVERIFY(hijo<QWidget>(p, QStringLiteral("paginasEstados"))->isVisible());
        // The loss figures show that the refreshed data replaced the error.
        QCOMPARE(etiquetasDe(hijo<QWidget>(p, QStringLiteral("encabezadoResultados"))),
                 (QStringList{"Utilidad neta del mes", "RD$-200.00", "Pérdida"}));
    }

    // Window sizes come from the shared fixture.
    void cabe_data() { tamanosDeCaja(); }
    // The window is resized before the screen opens. For each tab, noCabe lists the named controls
    // that do not fit the size, and an empty list means all of them fit.
    void cabe()
    {
        QFETCH(QSize, tam);
        _falso->responder(kPedido, kEstados, valor(kDescuadre));
        _nav->resize(tam);
        auto* p = abrir();
        for (int i : {0, 1, 2}) {
            hijo<Chips>(p, QStringLiteral("pestanasEstados"))->chip(i)->click();
            QCOMPARE(noCabe(p, tam,
                            {"botonActualizarEstados", "flechaAnterior", "flechaSiguiente", "chip0", "chip1",
                             "chip2"}),
                     QStringList{});
        }
    }
};

// Defines main for this test class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(PruebaEstadosFinancieros)
#include "prueba_estados_financieros.moc"
