// Diálogos de abrir y cerrar caja, arqueo y auditoría de cajas, manejados como un usuario contra el
// servidor falso (HTTP real en 127.0.0.1).

#include "app/register/dialogos_caja.h"
#include "app/register/pantalla_arqueo.h"
#include "app/register/pantalla_cajas_cajeros.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QApplication>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
// Registering Respuesta as a metatype lets sinCajas_data put a programmed reply in a QTest data
// column and lets QFETCH read it back; without it that column would not compile.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// Model and method names used both to program the fake server's replies and to look up the calls
// it recorded; the same constant on both sides keeps the two in step.
const QString kPedido = QStringLiteral("pos.order");
const QString kAbrir = QStringLiteral("abrir_caja_app");
const QString kCerrar = QStringLiteral("cerrar_caja_app");

// Parses a JSON literal into the expected call arguments. Input that is not a JSON array yields an
// empty QJsonArray, so a mistyped literal makes the comparison run against [] instead of failing
// here.
QJsonArray arreglo(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

// Builds an open register with 12 sales and total 4500; the close-dialog rows derive the prefilled
// count from esperado, e.g. 1234.56 shows "1235" and 99.5 shows "100", and efectivo false is what
// removes the counted-cash field.
EstadoCaja estadoAbierto(double esperado, bool efectivo = true)
{
    EstadoCaja e;
    e.abierta = true;
    e.ventas = 12;
    e.total = 4500;
    e.efectivoEsperado = esperado;
    e.manejaEfectivo = efectivo;
    e.fechaApertura = QStringLiteral("08/03/2026");
    return e;
}

// Builds one entry of the cajas_estado_app reply. The opening date is day 9 minus dias, so dias 3
// gives "06/03/2026", dias 1 gives "08/03/2026" and dias 0 gives "09/03/2026"; the "0%1" pattern
// only yields a two-digit day for dias 1 through 9.
QJsonObject caja(int id, const char* cajero, bool abierta, bool deHoy, int dias, double credito = 0)
{
    return QJsonObject{{QStringLiteral("cajero_id"), id},
                       {QStringLiteral("cajero"), QString::fromUtf8(cajero)},
                       {QStringLiteral("caja"), QStringLiteral("Caja")},
                       {QStringLiteral("abierta"), abierta},
                       {QStringLiteral("de_hoy"), deHoy},
                       {QStringLiteral("dias_abierta"), dias},
                       {QStringLiteral("fecha_apertura"), QStringLiteral("0%1/03/2026").arg(9 - dias)},
                       {QStringLiteral("ventas"), 4},
                       {QStringLiteral("total"), 1200.5},
                       {QStringLiteral("efectivo_esperado"), 2200.4},
                       {QStringLiteral("credito"), credito},
                       {QStringLiteral("maneja_efectivo"), true}};
}

} // namespace

class PruebaCajaPantallas : public MesaPrueba
{
    Q_OBJECT


    QJsonArray argsDe(const QString& metodo) const
    {
        // Arguments of the most recent recorded call to the given pos.order method, or an empty
        // array when none was recorded, so a missing call fails the comparison instead of calling
        // last() on an empty list.
        const auto ll = _falso->llamadas(kPedido, metodo);
        return ll.isEmpty() ? QJsonArray{} : ll.last().args();
    }

    Dialogo* dialogo(const char* nombre) const
    {
        // Dialogs are found by object name under the host; a missing one logs a warning and
        // returns null, leaving the caller's QVERIFY to fail the test.
        auto* d = _host->findChild<Dialogo*>(QString::fromLatin1(nombre));
        if (!d) qWarning("falta %s", nombre);
        return d;
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }

    void init()
    {
        // QtTest calls init before every test function and before every data row, so each row
        // mounts its own fixture and reply setup.
        montar();
    }
    void cleanup() { desmontar(); }

    // ---- Abrir caja ----

    void abrirCaja_data()
    {
        // Columns: whether the dialog is the start-of-shift variant, the text typed into the fund
        // field, whether to submit with Enter instead of the button, the expected abrir_caja_app
        // arguments and the expected success notice.
        QTest::addColumn<bool>("inicioDeTurno");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("conEnter");
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<QString>("aviso");
        // The rows fix the argument rule: the first element is the fund, null when the field is
        // empty or holds only commas (",,"), 0 when "0" is typed; the second is 5 for
        // inicioDeTurno(5) and null for corteDelDia. A fund of 0 gets the same notice as no fund,
        // and "1,500" is sent as 1500.
        QTest::newRow("turno, vacío")
            << true << "" << false << arreglo("[null, 5]") << "Caja abierta. Ya puedes cobrar.";
        QTest::newRow("turno, con coma de miles y Enter")
            << true << "1,500" << true << arreglo("[1500, 5]")
            << "Caja abierta con RD$1,500.00 de fondo. Ya puedes cobrar.";
        QTest::newRow("turno, cero") << true << "0" << false << arreglo("[0, 5]")
                                     << "Caja abierta. Ya puedes cobrar.";
        QTest::newRow("corte, vacío") << false << "" << false << arreglo("[null, null]") << "Caja abierta.";
        QTest::newRow("corte, con centavos") << false << "2500.75" << true << arreglo("[2500.75, null]")
                                             << "Caja abierta con RD$2,500.75 de fondo.";
        QTest::newRow("solo comas: sin fondo")
            << false << ",," << false << arreglo("[null, null]") << "Caja abierta.";
    }
    void abrirCaja()
    {
        QFETCH(bool, inicioDeTurno);
        QFETCH(QString, tecleado);
        QFETCH(bool, conEnter);
        QFETCH(QJsonArray, args);
        QFETCH(QString, aviso);
        // An ok reply is what makes the dialog resolve to true below.
        _falso->responder(kPedido, kAbrir, QJsonObject{{"ok", true}});
        const OpcionesAbrirCaja o =
            inicioDeTurno ? OpcionesAbrirCaja::inicioDeTurno(5) : OpcionesAbrirCaja::corteDelDia();
        // arrancar starts the dialog's asynchronous task; the returned handle's listo, valor and
        // error fields are read after ESPERAR waits for it to finish.
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, o));
        Dialogo* dlg = dialogo("dialogoAbrirCaja");
        QVERIFY(dlg);
        QCOMPARE(hijo<QLabel>(dlg, "tituloDialogo")->text(),
                 inicioDeTurno ? QStringLiteral("Abrir caja del día") : QStringLiteral("Abrir caja"));
        const QStringList textos = etiquetasDe(dlg);
        QVERIFY(textos.contains(QStringLiteral(
            "¿Cuánto efectivo hay en la caja para empezar? Se guarda como fondo para cuadrar al cierre.")));
        QVERIFY(textos.contains(QStringLiteral("Efectivo en caja")));
        QVERIFY(textos.contains(QStringLiteral("RD$ ")));
        QVERIFY(textos.contains(QStringLiteral("Si arranca en cero, déjalo vacío.")));
        QCOMPARE(hijo<QPushButton>(dlg, "botonCancelarCaja")->text(), QStringLiteral("Ahora no"));
        auto* campo = hijo<QLineEdit>(dlg, "campoFondo");
        // QTRY waits for focus to arrive after the dialog is shown; the fund field must hold focus
        // so typed keys and Return reach it.
        QTRY_COMPARE(QApplication::focusWidget(), campo);
        // The failure message joins whatever botonesBajos returns, so any offending widget is
        // named in the log.
        QVERIFY2(botonesBajos(dlg).isEmpty(), qPrintable(botonesBajos(dlg).join(u", ")));
        // Rows with empty text submit the untouched field, which is how the null-fund case is
        // exercised.
        if (!tecleado.isEmpty()) QTest::keyClicks(campo, tecleado);
        if (conEnter)
            QTest::keyClick(campo, Qt::Key_Return);
        else
            hijo<QPushButton>(dlg, "botonAbrirCaja")->click();
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QVERIFY(*d->valor);
        QCOMPARE(argsDe(kAbrir), args);
        // tipo starts as Info so the later comparison with Exito proves ultimoAviso actually
        // filled it in.
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), aviso);
        QCOMPARE(tipo, Aviso::Exito);
    }

    void abrirCajaRechazada()
    {
        // An error reply makes the dialog resolve to false and shows the server's message verbatim
        // as an Error notice.
        _falso->responder(kPedido, kAbrir, QJsonObject{{"error", "Ya hay una caja abierta"}});
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::inicioDeTurno(5)));
        hijo<QPushButton>(dialogo("dialogoAbrirCaja"), "botonAbrirCaja")->click();
        ESPERAR(d);
        QVERIFY(!*d->valor);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), QStringLiteral("Ya hay una caja abierta"));
        QCOMPARE(tipo, Aviso::Error);
    }

    void abrirCajaSinAbrir_data()
    {
        QTest::addColumn<QString>("como");
        // Three ways of leaving without opening: the "Ahora no" button, a click near the dialog's
        // top-left corner, and Escape in the fund field.
        QTest::newRow("Ahora no") << "botonCancelarCaja";
        QTest::newRow("tocar fuera") << "velo";
        QTest::newRow("Escape") << "escape";
    }
    void abrirCajaSinAbrir()
    {
        QFETCH(QString, como);
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::inicioDeTurno(5)));
        Dialogo* dlg = dialogo("dialogoAbrirCaja");
        if (como == u"velo")
            QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(3, 3));
        else if (como == u"escape")
            QTest::keyClick(hijo<QLineEdit>(dlg, "campoFondo"), Qt::Key_Escape);
        else
            hijo<QPushButton>(dlg, "botonCancelarCaja")->click();
        ESPERAR(d);
        QVERIFY(!*d->valor);
        // The short wait gives any stray request time to reach the fake server before asserting
        // that none was recorded and no notice was posted.
        QTest::qWait(50);
        QVERIFY(_falso->llamadas().isEmpty());
        QVERIFY(ultimoAviso(_host).isEmpty());
    }

    void abrirCajaConFalloDeRedSeLanzaSinAviso()
    {
        // cortar makes the request fail at the network level; the dialog's handle then carries a
        // network-type error and no notice is shown, so reporting is left to whoever awaits the
        // dialog.
        _falso->programar(kPedido, kAbrir, Respuesta::cortar());
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::inicioDeTurno(5)));
        hijo<QPushButton>(dialogo("dialogoAbrirCaja"), "botonAbrirCaja")->click();
        ESPERAR(d);
        QVERIFY(d->tipoRed());
        QVERIFY(ultimoAviso(_host).isEmpty());
    }

    void anfitrionQueSeVaNoRecibeAvisos()
    {
        // The 200 ms delay keeps the request in flight while the host is removed.
        _falso->programar(kPedido, kAbrir, Respuesta::resultado(QJsonObject{{"ok", true}}).conDemora(200));
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::corteDelDia()));
        hijo<QPushButton>(dialogo("dialogoAbrirCaja"), "botonAbrirCaja")->click();
        // Waiting for the recorded call guarantees the host is removed mid-request, not before the
        // click is processed.
        QTRY_COMPARE(_falso->llamadas(kPedido, kAbrir).size(), 1);
        _nav->sacar(_host);
        // _host becomes null once the host is gone; the dialog must still resolve to true
        // afterwards, and the test would crash if the notice were sent to the removed host.
        QTRY_VERIFY(!_host);
        ESPERAR(d);
        QVERIFY(*d->valor);
    }

    // ---- Cerrar caja ----

    void cerrarCaja_data()
    {
        // Columns: which close options to build, expected cash and whether the register handles
        // cash, the field's prefilled text, the text typed over it, the expected cerrar_caja_app
        // arguments, the title and the success notice.
        QTest::addColumn<QString>("variante");
        QTest::addColumn<double>("esperado");
        QTest::addColumn<bool>("efectivo");
        QTest::addColumn<QString>("prellenado"); // "-": sin campo
        QTest::addColumn<QString>("tecleado");   // "=": sin tocar el campo
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("aviso");
        const QString vencida = QStringLiteral("Cerrar caja del 08/03/2026");
        const QString corte = QStringLiteral("Cerrar caja");
        const QString auditoria = QStringLiteral("Cerrar caja de Ana");
        const QString cerrada = QStringLiteral("Caja cerrada. Corte asentado.");
        // Expected cash is prefilled rounded to whole units (1234.56 becomes "1235") and sent as
        // 1235 if untouched; the second argument is 7 from cajaVencida(e, 7), 3 from the audited
        // cashier's id and null for corteDelDia. An emptied field sends null.
        QTest::newRow("prellenado redondeado") << "vencida" << 1234.56 << true << "1235"
                                               << "=" << arreglo("[1235, 7]") << vencida << cerrada;
        QTest::newRow("con coma de miles") << "vencida" << 1234.56 << true << "1235"
                                           << "1,500" << arreglo("[1500, 7]") << vencida << cerrada;
        QTest::newRow("vacío manda null") << "corte" << 800.0 << true << "800"
                                          << "" << arreglo("[null, null]") << corte << cerrada;
        // With manejaEfectivo false the plain daily close shows no field and sends null, but
        // corteDelDia(false) still shows one, prefilled "0" because esperado is 0, and sends the
        // typed 950.5.
        QTest::newRow("sin efectivo no hay campo") << "corte" << 800.0 << false << "-"
                                                   << "=" << arreglo("[null, null]") << corte << cerrada;
        QTest::newRow("corte sin estado pide conteo")
            << "corteSinEstado" << 0.0 << false << "0"
            << "950.5" << arreglo("[950.5, null]") << corte << cerrada;
        QTest::newRow("auditoría") << "auditoria" << 99.5 << true << "100"
                                   << "=" << arreglo("[100, 3]") << auditoria
                                   << "Caja de Ana cerrada. Corte asentado.";
    }
    void cerrarCaja()
    {
        QFETCH(QString, variante);
        QFETCH(double, esperado);
        QFETCH(bool, efectivo);
        QFETCH(QString, prellenado);
        QFETCH(QString, tecleado);
        QFETCH(QJsonArray, args);
        QFETCH(QString, titulo);
        QFETCH(QString, aviso);
        _falso->responder(kPedido, kCerrar, QJsonObject{{"ok", true}});
        const EstadoCaja e = estadoAbierto(esperado, efectivo);
        OpcionesCerrarCaja o;
        // Separate ifs pick the options; a variant name matching none of them would leave a
        // default-constructed OpcionesCerrarCaja.
        if (variante == u"vencida") o = OpcionesCerrarCaja::cajaVencida(e, 7);
        if (variante == u"corte") o = OpcionesCerrarCaja::corteDelDia();
        if (variante == u"corteSinEstado") o = OpcionesCerrarCaja::corteDelDia(false);
        if (variante == u"auditoria")
            o = OpcionesCerrarCaja::auditoria(CajaCajero{3, QStringLiteral("Ana"), e});
        auto d = arrancar(dialogoCerrarCaja(_host, _odoo, e, o));
        Dialogo* dlg = dialogo("dialogoCerrarCaja");
        QVERIFY(dlg);
        QCOMPARE(hijo<QLabel>(dlg, "tituloDialogo")->text(), titulo);
        // Only the overdue-register variant labels its cancel button "Ahora no"; the others say
        // "Cancelar".
        QCOMPARE(hijo<QPushButton>(dlg, "botonCancelarCaja")->text(),
                 variante == u"vencida" ? QStringLiteral("Ahora no") : QStringLiteral("Cancelar"));
        QVERIFY(etiquetasDe(dlg).contains(
            QStringLiteral("Se cierra la sesión del POS y se asienta el corte en contabilidad.")));
        auto* campo = dlg->findChild<QLineEdit*>(QStringLiteral("campoContado"));
        if (prellenado == u"-") {
            QVERIFY(!campo);
            QVERIFY(!etiquetasDe(dlg).contains(QStringLiteral("Efectivo contado (opcional)")));
        } else {
            QVERIFY(campo);
            QVERIFY(etiquetasDe(dlg).contains(QStringLiteral("Efectivo contado (opcional)")));
            QCOMPARE(campo->text(), prellenado);
            // teclear replaces the field's content: "1,500" over a prefilled "1235" is sent as
            // 1500, and typing "" over "800" sends null.
            if (tecleado != u"=") teclear(campo, tecleado);
        }
        QVERIFY2(botonesBajos(dlg).isEmpty(), qPrintable(botonesBajos(dlg).join(u", ")));
        hijo<QPushButton>(dlg, "botonCerrarCaja")->click();
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QVERIFY(*d->valor);
        QCOMPARE(argsDe(kCerrar), args);
        QCOMPARE(ultimoAviso(_host), aviso);
    }

    void filasDelCierre_data()
    {
        QTest::addColumn<double>("tarjeta");
        QTest::addColumn<double>("credito");
        QTest::addColumn<QStringList>("filas");
        // The card and credit rows exist only when their amounts are above zero; the three base
        // rows are always present.
        QTest::newRow("sin tarjeta ni crédito")
            << 0.0 << 0.0 << QStringList{"valorVentas", "valorTotal", "valorEsperado"};
        QTest::newRow("con ambos") << 150.0 << 75.25
                                   << QStringList{"valorVentas", "valorTotal", "valorEsperado",
                                                  "valorTarjeta", "valorCredito"};
    }
    void filasDelCierre()
    {
        QFETCH(double, tarjeta);
        QFETCH(double, credito);
        QFETCH(QStringList, filas);
        EstadoCaja e = estadoAbierto(1234.5);
        e.tarjeta = tarjeta;
        e.credito = credito;
        auto d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::corteDelDia()));
        Dialogo* dlg = dialogo("dialogoCerrarCaja");
        QStringList hay;
        // Names are collected in a fixed order, so the comparison checks which value labels exist,
        // not where they are laid out.
        for (const char* n : {"valorVentas", "valorTotal", "valorEsperado", "valorTarjeta", "valorCredito"})
            if (dlg->findChild<QLabel*>(QString::fromLatin1(n))) hay << QString::fromLatin1(n);
        QCOMPARE(hay, filas);
        QCOMPARE(hijo<QLabel>(dlg, "valorVentas")->text(), QStringLiteral("12"));
        QCOMPARE(hijo<QLabel>(dlg, "valorTotal")->text(), QStringLiteral("RD$4,500.00"));
        // 1234.5 is shown with a thousands comma and two decimals, the same currency format used
        // throughout these screens.
        QCOMPARE(hijo<QLabel>(dlg, "valorEsperado")->text(), QStringLiteral("RD$1,234.50"));
        if (credito > 0) QCOMPARE(hijo<QLabel>(dlg, "valorCredito")->text(), QStringLiteral("RD$75.25"));
        const QStringList textos = etiquetasDe(dlg);
        QCOMPARE(textos.contains(QStringLiteral("Tarjeta/transf.")), tarjeta > 0);
        QCOMPARE(textos.contains(QStringLiteral("A crédito (fiado)")), credito > 0);
        // Cancelling resolves to false and sends no close request.
        hijo<QPushButton>(dlg, "botonCancelarCaja")->click();
        ESPERAR(d);
        QVERIFY(!*d->valor);
    }

    void cajaVencidaNoSeDescarta()
    {
        const EstadoCaja e = estadoAbierto(500);
        auto d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::cajaVencida(e, 7)));
        Dialogo* dlg = dialogo("dialogoCerrarCaja");
        // Neither a click near the corner nor Escape dismisses an overdue register: listo stays
        // false and the same dialog is still found. Only the explicit cancel button closes it, and
        // no request is sent.
        QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dlg, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!d->listo);
        QCOMPARE(dialogo("dialogoCerrarCaja"), dlg);
        hijo<QPushButton>(dlg, "botonCancelarCaja")->click();
        ESPERAR(d);
        QVERIFY(!*d->valor);
        QVERIFY(_falso->llamadas().isEmpty());
    }

    void auditoriaDeOtroDiaAvisaArriba()
    {
        EstadoCaja e = estadoAbierto(500);
        // An audit of a register opened on another day adds a line with its opening date in the
        // error tone; unlike an overdue register, this dialog is dismissed by a click near the
        // corner.
        e.deHoy = false;
        const CajaCajero c{3, QStringLiteral("Ana"), e};
        auto d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::auditoria(c)));
        Dialogo* dlg = dialogo("dialogoCerrarCaja");
        auto* extra = hijo<QLabel>(dlg, "lineaExtraCaja");
        QCOMPARE(extra->text(), QStringLiteral("Abierta desde el 08/03/2026"));
        QCOMPARE(extra->property("tono").toString(), QStringLiteral("error"));
        QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(3, 3)); // se descarta tocando fuera
        ESPERAR(d);
        QVERIFY(!*d->valor);
        // De hoy no lleva esa línea.
        e.deHoy = true;
        auto d2 = arrancar(
            dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::auditoria({3, QStringLiteral("Ana"), e})));
        QVERIFY(!dialogo("dialogoCerrarCaja")->findChild<QLabel*>(QStringLiteral("lineaExtraCaja")));
        hijo<QPushButton>(dialogo("dialogoCerrarCaja"), "botonCancelarCaja")->click();
        ESPERAR(d2);
    }

    void cerrarRechazado()
    {
        _falso->responder(kPedido, kCerrar, QJsonObject{{"error", "La caja ya está cerrada"}});
        const EstadoCaja e = estadoAbierto(500);
        auto d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::corteDelDia()));
        hijo<QPushButton>(dialogo("dialogoCerrarCaja"), "botonCerrarCaja")->click();
        ESPERAR(d);
        QVERIFY(!*d->valor);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), QStringLiteral("La caja ya está cerrada"));
        QCOMPARE(tipo, Aviso::Error);
    }

    // ---- Arqueo ----

    void arqueo_data()
    {
        // Columns: the por_cajero value placed in the reply (a null value leaves the key out),
        // whether the per-cashier section is expected to be visible, and the sesion_abierta flag.
        QTest::addColumn<QJsonValue>("porCajero");
        QTest::addColumn<bool>("seccion");
        QTest::addColumn<bool>("sesion");
        // The per-cashier section appears only with two or more cashiers; a one-entry list and a
        // missing list both hide it. An open session hides the no-session note.
        QTest::newRow("un cajero: sin sección")
            << valor(R"([{"nombre": "Ana", "efectivo": 1500, "total": 2000, "cantidad": 3}])") << false
            << true;
        QTest::newRow("dos cajeros")
            << valor(R"([{"nombre": "Ana", "efectivo": 1000, "total": 1400, "cantidad": 1},
                                                  {"nombre": "Luis", "efectivo": 500, "total": 600, "cantidad": 2}])")
            << true << false;
        QTest::newRow("sin lista") << QJsonValue() << false << true;
    }
    void arqueo()
    {
        QFETCH(QJsonValue, porCajero);
        QFETCH(bool, seccion);
        QFETCH(bool, sesion);
        // The reply is self-consistent, fondo 2000 plus efectivo 1500 equals efectivo_esperado
        // 3500, so the headline and the breakdown line checked below agree.
        QJsonObject r{{"efectivo", 1500},          {"no_efectivo", 500}, {"fondo", 2000},
                      {"efectivo_esperado", 3500}, {"total", 2000},      {"cantidad", 3},
                      {"sesion_abierta", sesion}};
        if (!porCajero.isNull()) r.insert(QStringLiteral("por_cajero"), porCajero);
        _falso->responder(kPedido, QStringLiteral("arqueo_dia"), r);
        auto* p = new PantallaArqueo(_odoo);
        _nav->mostrar(p);
        // The figures arrive asynchronously; QTRY waits until the screen reports a loaded arqueo
        // before reading any label.
        QTRY_VERIFY(p->arqueo());
        QCOMPARE(hijo<QLabel>(p, "efectivoEsperado")->text(), QStringLiteral("RD$3,500.00"));
        QCOMPARE(hijo<QLabel>(p, "desgloseEsperado")->text(),
                 QStringLiteral("Fondo RD$2,000.00  +  ventas efectivo RD$1,500.00"));
        QCOMPARE(hijo<QLabel>(p, "valorVentasDia")->text(), QStringLiteral("RD$2,000.00"));
        QCOMPARE(hijo<QLabel>(p, "valorEnEfectivo")->text(), QStringLiteral("RD$1,500.00"));
        QCOMPARE(hijo<QLabel>(p, "valorNoEfectivo")->text(), QStringLiteral("RD$500.00"));
        QCOMPARE(hijo<QLabel>(p, "valorFondo")->text(), QStringLiteral("RD$2,000.00"));
        QCOMPARE(hijo<QLabel>(p, "valorCantidad")->text(), QStringLiteral("3"));
        QCOMPARE(hijo<QLabel>(p, "notaSinSesion")->isVisible(), !sesion);
        auto* seccionW = hijo<QWidget>(p, "seccionPorCajero");
        QCOMPARE(seccionW->isVisible(), seccion);
        if (seccion) {
            QStringList lineas;
            // Each cashier line shows cash and sale count, with "venta" for 1 and "ventas" for 2;
            // the per-cashier total RD$1,400.00 is a separate label in the section.
            for (const QLabel* l : seccionW->findChildren<QLabel*>(QStringLiteral("lineaPorCajero")))
                lineas << l->text();
            QCOMPARE(lineas,
                     (QStringList{"Efectivo RD$1,000.00  ·  1 venta", "Efectivo RD$500.00  ·  2 ventas"}));
            QVERIFY(etiquetasDe(seccionW).contains(QStringLiteral("RD$1,400.00")));
        }
        // The reconciliation box stays hidden until a count is typed.
        QVERIFY(hijo<QWidget>(p, "cuadre")->isHidden());
    }

    void cuadre_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("palabra"); // vacío: sin resultado
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("tono");
        // Expected cash is 1000. A difference under one cent counts as balanced (1000.004 shows
        // RD$0.00, tone exito); 999.99 is short by RD$0.01 and "1,000.50" is over by RD$0.50, both
        // in the error tone; 250 is short by RD$750.00; an empty field hides the box.
        QTest::newRow("cuadra por menos de un centavo") << "1000.004"
                                                        << "Caja cuadrada"
                                                        << "RD$0.00"
                                                        << "exito";
        QTest::newRow("falta un centavo") << "999.99"
                                          << "Faltante"
                                          << "RD$0.01"
                                          << "error";
        QTest::newRow("sobra con coma de miles") << "1,000.50"
                                                 << "Sobrante"
                                                 << "RD$0.50"
                                                 << "error";
        QTest::newRow("falta mucho") << "250"
                                     << "Faltante"
                                     << "RD$750.00"
                                     << "error";
        QTest::newRow("vacío") << ""
                               << ""
                               << ""
                               << "";
    }
    void cuadre()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, palabra);
        QFETCH(QString, monto);
        QFETCH(QString, tono);
        _falso->responder(kPedido, QStringLiteral("arqueo_dia"),
                          valor(R"({"efectivo_esperado": 1000, "fondo": 1000})"));
        auto* p = new PantallaArqueo(_odoo);
        _nav->mostrar(p);
        QTRY_VERIFY(p->arqueo());
        auto* campo = hijo<QLineEdit>(p, "campoContado");
        // Typing "5" first puts a result in the box, so the empty row proves that clearing the
        // field hides it again.
        teclear(campo, QStringLiteral("5"));
        teclear(campo, tecleado);
        auto* cuadro = hijo<QFrame>(p, "cuadre");
        if (palabra.isEmpty()) {
            QVERIFY(cuadro->isHidden());
        } else {
            QVERIFY(cuadro->isVisible());
            QCOMPARE(hijo<QLabel>(p, "palabraCuadre")->text(), palabra);
            QCOMPARE(hijo<QLabel>(p, "montoCuadre")->text(), monto);
            QCOMPARE(cuadro->property("tono").toString(), tono);
        }
        // Lo contado aquí no va al servidor.
        QTest::qWait(50);
        // Every recorded call must be arqueo_dia: the counted amount stays on this screen and is
        // never sent.
        for (const auto& l : _falso->llamadas())
            QCOMPARE(l.metodo(), QStringLiteral("arqueo_dia"));
    }

    void arqueoFallidoSeReintenta()
    {
        // The two replies are used in order: first a server-side UserError whose message fills
        // errorArqueo, then a success delayed 200 ms so the loading state can be observed after
        // the retry.
        _falso->programar(kPedido, QStringLiteral("arqueo_dia"),
                          Respuesta::errorOdoo("odoo.exceptions.UserError", "No hay datos de hoy"));
        _falso->programar(kPedido, QStringLiteral("arqueo_dia"),
                          Respuesta::resultado(valor(R"({"efectivo_esperado": 10})")).conDemora(200));
        auto* p = new PantallaArqueo(_odoo);
        _nav->mostrar(p);
        auto* error = hijo<QLabel>(p, "errorArqueo");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("No hay datos de hoy"));
        QCOMPARE(error->property("tono").toString(), QStringLiteral("error"));
        auto* refrescar = hijo<QToolButton>(p, "botonActualizar");
        QVERIFY(refrescar->isEnabled());
        refrescar->click();
        // Checked right after the click, with no event processing in between, so the refresh
        // button must be disabled and cargando set synchronously.
        QVERIFY(!refrescar->isEnabled());
        QVERIFY(p->cargando());
        QTRY_VERIFY(p->arqueo());
        QVERIFY(refrescar->isEnabled());
        QVERIFY(!error->isVisible());
        QCOMPARE(hijo<QLabel>(p, "efectivoEsperado")->text(), QStringLiteral("RD$10.00"));
    }

    // ---- Cajas por cajero ----

    void auditoria()
    {
        // Five registers in scrambled order. The expected order puts open registers from earlier
        // days first, the longest open first (Luis 3 days, Carmen 1), then Ana open today, then
        // the closed ones, the older before today's.
        _falso->responder(kPedido, QStringLiteral("cajas_estado_app"),
                          QJsonArray{caja(1, "Cerrada Hoy", false, true, 0),
                                     caja(2, "Ana", true, true, 0, 300), caja(3, "Luis", true, false, 3),
                                     caja(4, "Carmen", true, false, 1),
                                     caja(5, "Cerrada Vieja", false, false, 2)});
        auto* p = new PantallaCajasCajeros(_odoo);
        _nav->mostrar(p);
        QTRY_COMPARE(p->cajas().size(), 5);
        QVERIFY(!p->cargando());
        const auto tarjetas = p->findChildren<QWidget*>(QStringLiteral("tarjetaCaja"));
        QStringList orden, estados, avisos;
        for (QWidget* t : tarjetas) {
            orden << hijo<QLabel>(t, "nombreCaja")->text();
            estados << hijo<QLabel>(t, "estadoCaja")->text() + u'/' +
                           hijo<QLabel>(t, "estadoCaja")->property("tono").toString();
            auto* a = t->findChild<QLabel*>(QStringLiteral("avisoCaja"));
            avisos << (a ? a->text() : QString());
        }
        QCOMPARE(orden, (QStringList{"Luis", "Carmen", "Ana", "Cerrada Vieja", "Cerrada Hoy"}));
        // State labels and tones: open 3 days reads "Abierta (3 días)" and open 1 day "Abierta
        // (ayer)", both in error tone; open today "Abierta" in exito; closed "Cerrada" in gris.
        // Only the 3-day card gets the advice to close it.
        QCOMPARE(estados, (QStringList{"Abierta (3 días)/error", "Abierta (ayer)/error", "Abierta/exito",
                                       "Cerrada/gris", "Cerrada/gris"}));
        QCOMPARE(avisos, (QStringList{"Lleva 3 días abierta (desde el 06/03/2026) · conviene cerrarla",
                                      "Abierta desde el 08/03/2026", "", "", ""}));
        // Filas y botón solo en las abiertas; "A crédito" solo con crédito.
        QCOMPARE(tarjetas.at(2)->findChildren<QPushButton*>(QStringLiteral("botonCerrarCaja")).size(), 1);
        // Card 2 is Ana (open, credit 300) and card 3 a closed register, which has neither a close
        // button nor value rows.
        QCOMPARE(tarjetas.at(3)->findChildren<QPushButton*>(QStringLiteral("botonCerrarCaja")).size(), 0);
        QVERIFY(!tarjetas.at(3)->findChild<QLabel*>(QStringLiteral("valorTotal")));
        QCOMPARE(hijo<QLabel>(tarjetas.at(2), "valorCredito")->text(), QStringLiteral("RD$300.00"));
        QVERIFY(!tarjetas.at(0)->findChild<QLabel*>(QStringLiteral("valorCredito")));
        // Card 0 is Luis, with no credit, so no credit row; 1200.5 and 2200.4 are shown as
        // RD$1,200.50 and RD$2,200.40.
        QCOMPARE(hijo<QLabel>(tarjetas.at(0), "valorTotal")->text(), QStringLiteral("RD$1,200.50"));
        QCOMPARE(hijo<QLabel>(tarjetas.at(0), "valorEsperado")->text(), QStringLiteral("RD$2,200.40"));
        QVERIFY(hijo<QLabel>(p, "textoSinCajas")->isHidden());
        QVERIFY2(botonesBajos(p).isEmpty(), qPrintable(botonesBajos(p).join(u", ")));
    }

    void sinCajas_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // An empty list and an access error both end in the same empty-state text, and the failure
        // posts no notice.
        QTest::newRow("lista vacía") << Respuesta::resultado(QJsonArray{});
        QTest::newRow("fallo") << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso");
    }
    void sinCajas()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kPedido, QStringLiteral("cajas_estado_app"), respuesta);
        auto* p = new PantallaCajasCajeros(_odoo);
        _nav->mostrar(p);
        auto* vacio = hijo<QLabel>(p, "textoSinCajas");
        QTRY_VERIFY(vacio->isVisible());
        QCOMPARE(vacio->text(), QStringLiteral("Sin cajas registradas"));
        QVERIFY(ultimoAviso(p).isEmpty());
    }

    void cerrarDesdeLaAuditoria_data()
    {
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("cargas");
        // A successful close posts the notice and reloads the list, so two cajas_estado_app calls
        // are recorded; a rejection shows the server's text and does not reload, leaving one.
        QTest::newRow("cerrada") << valor(R"({"ok": true})") << "Caja de Luis cerrada. Corte asentado." << 2;
        QTest::newRow("rechazada") << valor(R"({"error": "No se pudo asentar el corte"})")
                                   << "No se pudo asentar el corte" << 1;
    }
    void cerrarDesdeLaAuditoria()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, aviso);
        QFETCH(int, cargas);
        _falso->responder(kPedido, QStringLiteral("cajas_estado_app"),
                          QJsonArray{caja(2, "Ana", true, true, 0), caja(3, "Luis", true, false, 3)});
        _falso->responder(kPedido, kCerrar, respuesta);
        auto* p = new PantallaCajasCajeros(_odoo);
        _nav->mostrar(p);
        QTRY_COMPARE(p->cajas().size(), 2);
        const auto botones = p->findChildren<QPushButton*>(QStringLiteral("botonCerrarCaja"));
        QCOMPARE(botones.size(), 2);
        // Luis's card sorts first because his register is open from an earlier day, so its button
        // is at index 0.
        botones.at(0)->click(); // Luis va primero: abierta desde otro día
        auto* dlg = p->findChild<Dialogo*>(QStringLiteral("dialogoCerrarCaja"));
        QVERIFY(dlg);
        QCOMPARE(hijo<QLabel>(dlg, "tituloDialogo")->text(), QStringLiteral("Cerrar caja de Luis"));
        QCOMPARE(hijo<QLabel>(dlg, "lineaExtraCaja")->text(), QStringLiteral("Abierta desde el 06/03/2026"));
        // Mientras hay un cierre en curso, ningún otro empieza.
        QVERIFY(p->cerrando());
        QVERIFY(!botones.at(1)->isEnabled());
        auto* campo = hijo<QLineEdit>(dlg, "campoContado");
        // The field is prefilled with Luis's expected cash 2200.4 rounded to "2200".
        QCOMPARE(campo->text(), QStringLiteral("2200"));
        teclear(campo, QStringLiteral("1,500"));
        hijo<QPushButton>(dlg, "botonCerrarCaja")->click();
        QTRY_VERIFY(!p->cerrando());
        // The typed "1,500" is sent as 1500, followed by Luis's cajero_id 3.
        QCOMPARE(argsDe(kCerrar), arreglo("[1500, 3]"));
        QCOMPARE(ultimoAviso(p), aviso);
        // The reload after a successful close is asynchronous, hence QTRY on the call count and on
        // cargando.
        QTRY_COMPARE(_falso->llamadas(kPedido, QStringLiteral("cajas_estado_app")).size(), cargas);
        QTRY_VERIFY(!p->cargando());
        // Once the close and any reload finish, every close button is enabled again.
        for (auto* b : p->findChildren<QPushButton*>(QStringLiteral("botonCerrarCaja")))
            QVERIFY(b->isEnabled());
    }

    void cierreConFalloDeRedAvisa()
    {
        _falso->responder(kPedido, QStringLiteral("cajas_estado_app"),
                          QJsonArray{caja(2, "Ana", true, true, 0)});
        // A cut connection on close: unlike the standalone open dialog, which posts no notice on a
        // network failure, the audit screen shows "Sin conexión con el servidor" as an Error
        // notice.
        _falso->programar(kPedido, kCerrar, Respuesta::cortar());
        auto* p = new PantallaCajasCajeros(_odoo);
        _nav->mostrar(p);
        QTRY_COMPARE(p->cajas().size(), 1);
        hijo<QPushButton>(p, "botonCerrarCaja")->click();
        hijo<QPushButton>(p->findChild<Dialogo*>(QStringLiteral("dialogoCerrarCaja")), "botonCerrarCaja")
            ->click();
        QTRY_VERIFY(!p->cerrando());
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("Sin conexión con el servidor"));
        QCOMPARE(tipo, Aviso::Error);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn; the .moc include is
// required because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(PruebaCajaPantallas)
#include "prueba_caja_pantallas.moc"
