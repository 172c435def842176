// Conciliación bancaria manejada como un usuario contra el servidor falso (HTTP real en 127.0.0.1): las
// filas de lo pendiente, marcar con el ratón y con el teclado, confirmar en una cuenta, los rechazos y
// las recargas. Reloj fijo en marzo de 2026.

#include "app/accounting/pantalla_conciliacion.h"
#include "app/ui/hoja_inferior.h"
#include "core/accounting/conciliacion.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_mensual.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The model name and the two remote method names that the fake server is scripted with and queried
// by. Each responder, programar and llamadas call in this file pairs kPedido with either the
// summary method or the reconciliation method.
const QString kPedido = QStringLiteral("pos.order");
const QString kResumen = QStringLiteral("conciliacion_resumen_app");
const QString kConciliar = QStringLiteral("conciliar_lineas_app");

// Tres pendientes: uno con fecha y hora, uno negativo sin cuenta, uno sin fecha.
const char* const kPendientes = R"({
    "pendientes": [
        {"id": 11, "monto": 1500, "fecha": "2026-03-05 14:10:00", "descripcion": "Venta 0412 · tarjeta",
         "cuenta": "Cobros por conciliar"},
        {"id": 12, "monto": -200, "fecha": "2026-03-06", "descripcion": "Comisión del banco", "cuenta": ""},
        {"id": 13, "monto": 2500.5, "descripcion": "Transferencia de Ana", "cuenta": "Cobros por conciliar"}],
    "destinos": [{"id": 7, "nombre": "Banco Popular"}, {"id": 1, "nombre": "Caja"}],
    "total_pendiente": 3800.5})";

// This is the summary served on the reload after a successful confirmation. Only movement 12 is
// left, so total_pendiente equals its -200. Unlike in kPendientes, the entry carries no "cuenta"
// key.
const char* const kDespues = R"({
    "pendientes": [{"id": 12, "monto": -200, "fecha": "2026-03-06", "descripcion": "Comisión del banco"}],
    "destinos": [{"id": 7, "nombre": "Banco Popular"}, {"id": 1, "nombre": "Caja"}],
    "total_pendiente": -200})";

// Collects the screen's _FilaConciliacion children that are not hidden, in findChildren order. The
// tests address rows by index 0, 1, 2 and compare ordered text lists, so this order has to match
// kPendientes (ids 11, 12, 13). Each helper below calls this again, so it always sees the current
// rows.
QList<_FilaConciliacion*> filas(const QWidget* p)
{
    QList<_FilaConciliacion*> l;
    for (auto* f : p->findChildren<_FilaConciliacion*>())
        if (!f->isHidden()) l << f;
    return l;
}

// Gives one entry per label named `nombre` inside each visible row. For "montoMovimiento" the
// label's "tono" property is appended after a space, so one comparison checks both the formatted
// amount and its tone. For example, the -200 movement yields "RD$-200.00 error".
QStringList textos(const QWidget* p, const QString& nombre)
{
    QStringList l;
    for (const _FilaConciliacion* f : filas(p))
        for (const QLabel* e : f->findChildren<QLabel*>(nombre))
            l << (nombre == u"montoMovimiento" ? e->text() + u' ' + e->property("tono").toString()
                                               : e->text());
    return l;
}

// Gives the checkbox state of each visible row, in row order. For example, {true, false, false}
// means only the first row (id 11) is marked.
QList<bool> marcadas(const QWidget* p)
{
    QList<bool> l;
    for (const _FilaConciliacion* f : filas(p))
        l << f->casilla()->isChecked();
    return l;
}

// Texto del botón de confirmar; vacío si su barra no se ve.
QString confirmar(const QWidget* p)
{
    // The button text is read only when its bar is visible. The tests therefore use an empty
    // result to assert that nothing is marked, or that marks were dropped.
    auto* barra = hijo<QWidget>(p, QStringLiteral("barraConfirmar"));
    return barra->isVisible() ? hijo<QPushButton>(p, QStringLiteral("botonConfirmar"))->text() : QString();
}

// Returns the first argument of each recorded summary call, in call order. For example, one step
// forward and two back from March produce {"2026-03", "2026-04", "2026-03", "2026-02"}.
QStringList mesesPedidos(const ServidorFalso& falso)
{
    QStringList l;
    for (const auto& c : falso.llamadas(kPedido, kResumen))
        l << c.args().at(0).toString();
    return l;
}

} // namespace

// Each test is set up by init and torn down by cleanup. A test scripts the fake server's answers
// before it creates the screen, then asserts both on the widgets and on the calls the server
// recorded.
class PruebaConciliacion : public MesaMensual
{
    Q_OBJECT

    PantallaConciliacion* abrir(const char* resumen = kPendientes)
    {
        // The summary answer is queued before the screen is built, so the request the screen makes
        // while loading finds it.
        _falso->responder(kPedido, kResumen, valor(resumen));
        return mostrarCargada(new PantallaConciliacion(_odoo));
    }

    // Marca las filas `indices`, con Espacio sobre la fila enfocada o con un clic en ella.
    void tocar(PantallaConciliacion* p, const QList<int>& indices, bool conTeclado)
    {
        // Each index is looked up in a fresh filas() list, so every touch works on the rows as
        // they are at that moment.
        for (int i : indices) {
            _FilaConciliacion* f = filas(p).at(i);
            if (conTeclado) {
                // The keyboard path gives the row Tab focus and presses Space. The mouse path
                // clicks the middle of the row widget itself, not its checkbox child.
                f->setFocus(Qt::TabFocusReason);
                QTest::keyClick(f, Qt::Key_Space);
            } else {
                QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() / 2, f->height() / 2));
            }
        }
    }

    // Abre la hoja de cuentas desde el botón de confirmar.
    HojaInferior* pedirCuenta(PantallaConciliacion* p)
    {
        // Clicks confirm, then polls for a visible HojaInferior named "hojaOpciones". On timeout
        // it only warns and returns nullptr, so callers that need the sheet QVERIFY the result.
        hijo<QPushButton>(p, QStringLiteral("botonConfirmar"))->click();
        HojaInferior* hoja = nullptr;
        // The lambda assigns inside the condition, so when the wait succeeds `hoja` already holds
        // the sheet it found.
        if (!QTest::qWaitFor(
                [&] { return (hoja = visible<HojaInferior>(p, QStringLiteral("hojaOpciones"))); }))
            qWarning("no se abrió la hoja de cuentas");
        return hoja;
    }

private Q_SLOTS:
    // The look is applied once for the whole run. Mounting and unmounting happen around every
    // test.
    void initTestCase() { aplicarApariencia(); }

    // Every test starts on a screen mounted under the March 2026 clock, which is why the first
    // summary request carries "2026-03". cleanup unmounts it together with the clock.
    void init() { montarEnMarzo(); }
    void cleanup() { desmontarConReloj(); }

    // Expected detail strings. A full date keeps only "DD/MM" and drops the time. Date and account
    // are joined by "  ·  " (two spaces each side). A date not in the full form, such as
    // "2026-3-5", passes through unchanged. A missing part is left out along with the separator,
    // so both empty gives "".
    void detalleDeLaFila_data()
    {
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("detalle");
        QTest::newRow("fecha con hora y cuenta") << "2026-03-05 14:10:00"
                                                 << "Cobros"
                                                 << "05/03  ·  Cobros";
        QTest::newRow("solo la fecha") << "2026-12-31"
                                       << ""
                                       << "31/12";
        QTest::newRow("sin fecha") << ""
                                   << "Banco"
                                   << "Banco";
        QTest::newRow("fecha corta, tal cual") << "2026-3-5"
                                               << "Banco"
                                               << "2026-3-5  ·  Banco";
        QTest::newRow("nada") << ""
                              << ""
                              << "";
    }
    // Tests MovimientoPendiente::detalle() directly, with no screen and no server call.
    void detalleDeLaFila()
    {
        QFETCH(QString, fecha);
        QFETCH(QString, cuenta);
        QFETCH(QString, detalle);
        MovimientoPendiente m;
        m.fecha = fecha;
        m.cuenta = cuenta;
        QCOMPARE(m.detalle(), detalle);
    }

    // Asserts the first load against kPendientes. The total is 1500 - 200 + 2500.5 = 3800.5, shown
    // as "RD$3,800.50". Row 2 shows only "06/03" because its account is empty. Row 3 shows only
    // its account because it has no date. Positive amounts carry tone "exito" and the negative one
    // "error". With nothing marked, the confirm bar stays hidden.
    void filasYResumen()
    {
        auto* p = abrir();
        // The only argument of the summary request is the current month, taken from the fixed
        // March clock.
        QCOMPARE(_falso->llamadas(kPedido, kResumen).first().args(), valor(R"(["2026-03"])").toArray());
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("totalPendiente"))->text(), QStringLiteral("RD$3,800.50"));
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("conteoPendientes"))->text(),
                 QStringLiteral("3 movimiento(s) por conciliar"));
        QCOMPARE(textos(p, QStringLiteral("descripcionMovimiento")),
                 (QStringList{"Venta 0412 · tarjeta", "Comisión del banco", "Transferencia de Ana"}));
        QCOMPARE(textos(p, QStringLiteral("detalleMovimiento")),
                 (QStringList{"05/03  ·  Cobros por conciliar", "06/03", "Cobros por conciliar"}));
        QCOMPARE(textos(p, QStringLiteral("montoMovimiento")),
                 (QStringList{"RD$1,500.00 exito", "RD$-200.00 error", "RD$2,500.50 exito"}));
        QVERIFY(!hijo<QWidget>(p, QStringLiteral("todoConciliado"))->isVisible());
        QCOMPARE(hijo<QToolButton>(p, QStringLiteral("botonTodos"))->text(), QStringLiteral("Todos"));
        QVERIFY(hijo<QToolButton>(p, QStringLiteral("botonTodos"))->isVisible());
        QCOMPARE(confirmar(p), QString());
    }

    void todoConciliado()
    {
        auto* p = abrir(R"({"pendientes": [], "destinos": [{"id": 7, "nombre": "Banco Popular"}]})");
        QCOMPARE(etiquetasDe(hijo<QWidget>(p, QStringLiteral("todoConciliado"))),
                 (QStringList{"Todo conciliado.",
                              "No hay movimientos pendientes de confirmar contra el banco este mes."}));
        QVERIFY(hijo<QWidget>(p, QStringLiteral("todoConciliado"))->isVisible());
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("totalPendiente"))->text(), QStringLiteral("RD$0.00"));
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("conteoPendientes"))->text(),
                 QStringLiteral("0 movimiento(s) por conciliar"));
        QVERIFY(!hijo<QToolButton>(p, QStringLiteral("botonTodos"))->isVisible());
    }

    // Every scenario is generated twice, once with clicks and once with Space, and the row name is
    // prefixed with how the touch was made. Touching row 1 twice, as in {1, 2, 1}, unmarks it
    // again, leaving only 2500.50. Touching {0, 1} sums 1500 + (-200) = 1300. Marking all three
    // switches the toggle label to "Ninguno".
    void marcar_data()
    {
        QTest::addColumn<QList<int>>("toques");
        QTest::addColumn<bool>("conTeclado");
        QTest::addColumn<QList<bool>>("marcas");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("todos");
        for (const bool teclado : {false, true}) {
            const char* como = teclado ? "espacio" : "clic";
            // The confirm text has the form "Confirmar <count> en banco  ·  <sum of marked
            // amounts>".
            QTest::addRow("%s: una", como) << QList<int>{0} << teclado << QList<bool>{true, false, false}
                                           << "Confirmar 1 en banco  ·  RD$1,500.00"
                                           << "Todos";
            QTest::addRow("%s: la negativa resta", como)
                << QList<int>{0, 1} << teclado << QList<bool>{true, true, false}
                << "Confirmar 2 en banco  ·  RD$1,300.00"
                << "Todos";
            QTest::addRow("%s: todas", como)
                << QList<int>{2, 0, 1} << teclado << QList<bool>{true, true, true}
                << "Confirmar 3 en banco  ·  RD$3,800.50"
                << "Ninguno";
            QTest::addRow("%s: marcar y desmarcar", como)
                << QList<int>{1, 2, 1} << teclado << QList<bool>{false, false, true}
                << "Confirmar 1 en banco  ·  RD$2,500.50"
                << "Todos";
            // Touching the same row twice clears it, so the expected confirm text is empty: the
            // bar hides when no row is marked.
            QTest::addRow("%s: ninguna al final", como)
                << QList<int>{0, 0} << teclado << QList<bool>{false, false, false} << ""
                << "Todos";
        }
    }
    // Applies the touches, then checks three results together: the per-row marks, the confirm
    // text, and the label of the all/none toggle.
    void marcar()
    {
        QFETCH(QList<int>, toques);
        QFETCH(bool, conTeclado);
        QFETCH(QList<bool>, marcas);
        QFETCH(QString, boton);
        QFETCH(QString, todos);
        auto* p = abrir();
        tocar(p, toques, conTeclado);
        QCOMPARE(marcadas(p), marcas);
        QCOMPARE(confirmar(p), boton);
        QCOMPARE(hijo<QToolButton>(p, QStringLiteral("botonTodos"))->text(), todos);
    }

    // Down twice from row 0 moves focus to row 2, and Space marks it. Up then moves to row 1. Keys
    // after the first go to QApplication::focusWidget(), so the test follows wherever focus
    // actually landed rather than targeting a row.
    void flechasEntreFilas()
    {
        auto* p = abrir();
        filas(p).at(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(filas(p).at(0), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(marcadas(p), (QList<bool>{false, false, true}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(marcadas(p), (QList<bool>{false, true, true}));
    }

    void todosYNinguno()
    {
        auto* p = abrir();
        tocar(p, {1}, false);
        auto* todos = hijo<QToolButton>(p, QStringLiteral("botonTodos"));
        todos->click();
        QCOMPARE(marcadas(p), (QList<bool>{true, true, true}));
        QCOMPARE(todos->text(), QStringLiteral("Ninguno"));
        QCOMPARE(confirmar(p), QStringLiteral("Confirmar 3 en banco  ·  RD$3,800.50"));
        todos->click();
        QCOMPARE(marcadas(p), (QList<bool>{false, false, false}));
        QCOMPARE(todos->text(), QStringLiteral("Todos"));
        QCOMPARE(confirmar(p), QString());
        // Ctrl+A hace lo mismo desde el teclado.
        QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(marcadas(p), (QList<bool>{true, true, true}));
        QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(marcadas(p), (QList<bool>{false, false, false}));
    }

    // Two summary answers are queued in order: kPendientes for the first load and kDespues for the
    // reload after confirming. A single `{"ok": true}` answers the reconciliation call.
    void confirmarYRecargar()
    {
        _falso->responder(kPedido, kResumen, valor(kPendientes));
        _falso->responder(kPedido, kResumen, valor(kDespues));
        _falso->responder(kPedido, kConciliar, valor(R"({"ok": true})"));
        auto* p = mostrarCargada(new PantallaConciliacion(_odoo));
        // Marks rows 2 and 0 (ids 13 and 11). Their sum, 2500.50 + 1500 = 4000.50, is the amount
        // in the success notice.
        tocar(p, {2, 0}, false);
        HojaInferior* hoja = pedirCuenta(p);
        QVERIFY(hoja);
        QCOMPARE(hijo<QLabel>(hoja, QStringLiteral("tituloHoja"))->text(),
                 QStringLiteral("¿En qué banco/caja está este dinero?"));
        QCOMPARE(hijo<QPushButton>(hoja, QStringLiteral("opcion0"))->text(), QStringLiteral("Banco Popular"));
        // "opcion1" is the second destination, id 1, named "Caja". That gives the 1 in the call
        // arguments and "en Caja" in the notice, while "opcion0" holds the first destination (id
        // 7).
        hijo<QPushButton>(hoja, QStringLiteral("opcion1"))->click();

        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("Conciliado RD$4,000.50 en Caja."));
        const auto llamadas = _falso->llamadas(kPedido, kConciliar);
        QCOMPARE(llamadas.size(), 1);
        // Los ids en el orden de la lista, la cuenta elegida y un nulo al final.
        QCOMPARE(llamadas.first().args(), valor("[[11, 13], 1, null]").toArray());
        // Y se recarga el mismo mes: lo nuevo, sin nada marcado.
        QTRY_COMPARE(textos(p, QStringLiteral("descripcionMovimiento")), QStringList{"Comisión del banco"});
        // The test waits for the reload to finish before counting month requests. Both loads asked
        // for the same "2026-03".
        QTRY_VERIFY(!p->cargando());
        QCOMPARE(mesesPedidos(*_falso), (QStringList{"2026-03", "2026-03"}));
        QCOMPARE(marcadas(p), QList<bool>{false});
        QCOMPARE(confirmar(p), QString());
        // The negative total_pendiente from kDespues is shown with its sign, as "RD$-200.00".
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("totalPendiente"))->text(), QStringLiteral("RD$-200.00"));
    }

    // These are the two failure shapes. A result carrying an "error" key is shown verbatim. A
    // raised server error is shown after the prefix "No se pudo conciliar: ".
    void rechazoOFalla_data()
    {
        QTest::addColumn<bool>("rechazo");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("rechazo del servidor") << true << "El movimiento 11 ya está conciliado.";
        QTest::newRow("falla de la llamada") << false << "No se pudo conciliar: No tienes permiso.";
    }
    void rechazoOFalla()
    {
        QFETCH(bool, rechazo);
        QFETCH(QString, aviso);
        // The 300 ms delay keeps the request pending long enough for the test to see the confirm
        // button disabled.
        if (rechazo)
            _falso->programar(kPedido, kConciliar,
                              ServidorFalso::Respuesta::resultado(
                                  valor(R"({"error": "El movimiento 11 ya está conciliado."})"))
                                  .conDemora(300));
        else
            _falso->programar(
                kPedido, kConciliar,
                ServidorFalso::Respuesta::errorOdoo(QStringLiteral("odoo.exceptions.AccessError"),
                                                    QStringLiteral("No tienes permiso."))
                    .conDemora(300));
        auto* p = abrir();
        // Space marks rows 0 and 1 (ids 11 and 12). "opcion0" picks destination id 7, which gives
        // the arguments [[11, 12], 7, null].
        tocar(p, {0, 1}, true);
        // The label ("Confirmar 2 en banco  ·  RD$1,300.00") is kept so the test can check it
        // comes back unchanged after the failure.
        const QString antes = confirmar(p);
        hijo<QPushButton>(pedirCuenta(p), QStringLiteral("opcion0"))->click();
        // Ocupada mientras espera al servidor.
        auto* boton = hijo<QPushButton>(p, QStringLiteral("botonConfirmar"));
        QTRY_VERIFY(!boton->isEnabled());
        QTRY_COMPARE(ultimoAviso(p), aviso);
        // Once the notice is up, the button is enabled again, so the user can retry with the same
        // selection.
        QVERIFY(boton->isEnabled());
        QCOMPARE(_falso->llamadas(kPedido, kConciliar).first().args(),
                 valor("[[11, 12], 7, null]").toArray());
        // La lista y lo marcado quedan como estaban, sin recargar.
        QCOMPARE(_falso->llamadas(kPedido, kResumen).size(), 1);
        QCOMPARE(marcadas(p), (QList<bool>{true, true, false}));
        QCOMPARE(confirmar(p), antes);
    }

    // Escape on the account sheet closes it without calling the server. The marked row stays
    // marked and confirm remains usable.
    void hojaCerradaSinElegir()
    {
        auto* p = abrir();
        tocar(p, {1}, false);
        HojaInferior* hoja = pedirCuenta(p);
        QVERIFY(hoja);
        QTest::keyClick(hoja, Qt::Key_Escape);
        QTRY_VERIFY(!visible<HojaInferior>(p, QStringLiteral("hojaOpciones")));
        QVERIFY(_falso->llamadas(kPedido, kConciliar).isEmpty());
        QCOMPARE(marcadas(p), (QList<bool>{false, true, false}));
        QVERIFY(hijo<QPushButton>(p, QStringLiteral("botonConfirmar"))->isEnabled());
    }

    // With an empty destinos list, confirming shows a notice instead of opening the sheet, and no
    // reconciliation call is made.
    void sinCuentas()
    {
        auto* p =
            abrir(R"({"pendientes": [{"id": 5, "monto": 10, "descripcion": "Venta"}], "destinos": []})");
        tocar(p, {0}, false);
        hijo<QPushButton>(p, QStringLiteral("botonConfirmar"))->click();
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("No hay cuenta de banco/caja configurada."));
        QVERIFY(!visible<HojaInferior>(p, QStringLiteral("hojaOpciones")));
        QVERIFY(_falso->llamadas(kPedido, kConciliar).isEmpty());
    }

    // Moving to the next month must drop the marks immediately, so the confirm check runs before
    // the load finishes. The month label reads "abril 2026". Two steps back then go April → March
    // → February, each waiting for its load, which records four requests in order.
    void cambioDeMes()
    {
        auto* p = abrir();
        tocar(p, {0, 2}, false);
        hijo<QPushButton>(p, QStringLiteral("flechaSiguiente"))->click();
        // Cambiar de mes suelta lo marcado en cuanto empieza a cargar.
        QCOMPARE(confirmar(p), QString());
        QTRY_VERIFY(!p->cargando());
        QCOMPARE(marcadas(p), (QList<bool>{false, false, false}));
        QCOMPARE(hijo<QLabel>(p, QStringLiteral("textoMes"))->text(), QStringLiteral("abril 2026"));
        for (int i = 0; i < 2; ++i) {
            hijo<QPushButton>(p, QStringLiteral("flechaAnterior"))->click();
            QTRY_VERIFY(!p->cargando());
        }
        QCOMPARE(mesesPedidos(*_falso), (QStringList{"2026-03", "2026-04", "2026-03", "2026-02"}));
    }

    void fallaDeCargaYRecarga()
    {
        _falso->fallar(kPedido, kResumen, QStringLiteral("odoo.exceptions.AccessError"),
                       QStringLiteral("No puedes ver el banco"));
        _falso->responder(kPedido, kResumen, valor(kPendientes));
        auto* p = mostrarCargada(new PantallaConciliacion(_odoo));
        auto* error = hijo<QLabel>(p, QStringLiteral("errorConciliacion"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("No se pudo cargar.\nNo puedes ver el banco"));
        QVERIFY(filas(p).isEmpty());
        QVERIFY(!hijo<QToolButton>(p, QStringLiteral("botonTodos"))->isVisible());
        // F5 vuelve a pedir el mismo mes.
        QTest::keyClick(p, Qt::Key_F5);
        QTRY_COMPARE(filas(p).size(), 3);
        QTRY_VERIFY(!p->cargando());
        QVERIFY(!error->isVisible());
        QCOMPARE(mesesPedidos(*_falso), (QStringList{"2026-03", "2026-03"}));
    }

    // The "tam" column comes from tamanosDeCaja(). cabe() reads it with QFETCH.
    void cabe_data() { tamanosDeCaja(); }
    void cabe()
    {
        // The navigator is resized before the screen opens, so layout happens at the target size.
        // The named controls must all fit, which means noCabe must report an empty list.
        QFETCH(QSize, tam);
        _nav->resize(tam);
        auto* p = abrir();
        // Con todo marcado, para que se vea también la barra de confirmar.
        hijo<QToolButton>(p, QStringLiteral("botonTodos"))->click();
        QCOMPARE(noCabe(p, tam, {"botonTodos", "flechaAnterior", "flechaSiguiente", "botonConfirmar"}),
                 QStringList{});
    }
};

// QTEST_MAIN supplies main() for this class. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(PruebaConciliacion)
#include "prueba_conciliacion.moc"
