// Detalle de un gasto o cuenta por pagar con sus abonos, y los movimientos de dinero del mes, manejados
// como un usuario contra el servidor falso; y la lectura de lo que manda el servidor.

#include "app/accounting/pantalla_movimiento.h"
#include "app/accounting/pantalla_movimientos_dinero.h"
#include "app/ui/dialogo.h"
#include "app/ui/lista_refrescable.h"
#include "core/accounting/dinero.h"
#include "core/accounting/movimiento.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/tarea.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Model and method names the fake server matches on; abonos, abonar and the money list are all
// called on pos.order.
const QString kPedido = QStringLiteral("pos.order");
const QString kAbonos = QStringLiteral("abonos_de_cuenta_app");
const QString kAbonar = QStringLiteral("abonar_cuenta_app");
const QString kDinero = QStringLiteral("contab_dinero_movimientos_app");

// A hidden or absent label yields a marker text, so a QCOMPARE fails with a readable value instead
// of crashing on null.
QString texto(const QWidget* raiz, const char* nombre)
{
    const auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

// The shared account: monto 500.5 split into pagado and saldo, so cuenta(150.5) has pagado 350 and
// saldo 150.5; vencida is true, which the pending case checks as the error tone on the due date.
Movimiento cuenta(double saldo)
{
    return Movimiento::desde(valor(QStringLiteral(R"({"id": 12, "suplidor": "Distribuidora Caribe",
        "descripcion": "", "monto": 500.5, "pagado": %1, "saldo": %2, "fecha": "2026-12-02",
        "vencimiento": "2026-12-10", "vencida": true, "num_factura": "B0100004512"})")
                                            .arg(500.5 - saldo)
                                            .arg(saldo)
                                            .toUtf8()
                                            .constData()));
}

} // namespace

// Drives the accounting screens through the _odoo client against the fake server _falso, both
// inherited from MesaPrueba.
class PruebaAbonos : public MesaPrueba
{
    Q_OBJECT

    PantallaMovimiento* abrir(const Movimiento& m)
    {
        auto* p = new PantallaMovimiento(_odoo, m);
        _nav->mostrar(p);
        return p;
    }

    Dialogo* abrirDialogo(PantallaMovimiento* p)
    {
        hijo<QPushButton>(p, "botonRegistrarAbono")->click();
        Dialogo* d = nullptr;
        // QTRY_VERIFY returns on failure, which only compiles in a void function, hence the
        // lambda; on failure the test is marked failed and d stays null.
        [&] { QTRY_VERIFY((d = visible<Dialogo>(p, QStringLiteral("dialogoAbono")))); }();
        return d;
    }

private Q_SLOTS:
    // aplicarApariencia runs once; montar and desmontar wrap every test function and every data
    // row.
    void initTestCase() { aplicarApariencia(); }
    void init() { montar(); }
    void cleanup() { desmontar(); }

    // Lo que falta o no es del tipo esperado cuenta como vacío, 0 o no; "tipo" y "estado" no importan.
    void lectura()
    {
        // Wrong JSON types read as empty: the string id "7" gives 0, the string monto "12" gives
        // 0.0, vencida 1 is a number rather than a boolean so it is false, while the numeric saldo
        // 3 survives.
        const Movimiento m = Movimiento::desde(
            valor(R"({"id": "7", "suplidor": null, "monto": "12", "saldo": 3, "vencida": 1, "num_factura": "F-1",
                     "tipo": "gasto", "estado": "abierto"})"));
        QCOMPARE(m.id, 0);
        QVERIFY(m.suplidor.isEmpty() && m.descripcion.isEmpty() && m.fecha.isEmpty());
        QCOMPARE(m.monto, 0.0);
        QCOMPARE(m.saldo, 3.0);
        QVERIFY(!m.vencida);
        QCOMPARE(m.numFactura, QStringLiteral("F-1"));
        // Lo que no es un objeto es un mes vacío; las filas que no son objetos se saltan.
        QVERIFY(MovimientosMes::desde(valor("[1, 2]")).items.isEmpty());
        // The row 3 is skipped and the object kept; the string "true" is not conciliado, and neto
        // is not summed from the rows: with no resumen it stays 0 despite the row of -5.
        const DineroMes d = DineroMes::desde(valor(R"({"filas": [3, {"monto": -5, "conciliado": "true"}]})"));
        QCOMPARE(d.filas.size(), 1);
        QVERIFY(!d.filas.first().conciliado);
        QCOMPARE(d.neto, 0.0);
    }

    // La fila de un movimiento de dinero: día/mes de la fecha larga, sin partes vacías entre separadores.
    void detalleDinero_data()
    {
        QTest::addColumn<QString>("fila");
        QTest::addColumn<QString>("detalle");
        // A long date is cut to dd/mm, a date that does not look long passes through as written,
        // an empty cuenta or absent fecha drops its part with its separator, and a missing
        // conciliado reads as por conciliar.
        QTest::newRow("fecha y hora") << R"({"fecha": "2026-12-01 18:40:00", "cuenta": "Caja", "conciliado": true})"
                                      << "01/12  ·  Caja  ·  conciliado";
        QTest::newRow("sin cuenta") << R"({"fecha": "2026-12-09", "cuenta": "", "conciliado": false})"
                                    << "09/12  ·  por conciliar";
        QTest::newRow("fecha corta") << R"({"fecha": "9/12", "cuenta": "Banco BHD"})"
                                     << "9/12  ·  Banco BHD  ·  por conciliar";
        QTest::newRow("sin fecha") << R"({"cuenta": "Banco BHD", "conciliado": true})" << "Banco BHD  ·  conciliado";
    }
    void detalleDinero()
    {
        QFETCH(QString, fila);
        // QTEST compares the result with the "detalle" column of the current row.
        QTEST(MovimientoDinero::desde(valor(fila.toUtf8().constData())).detalle(), "detalle");
    }

    // Pendiente o saldada (0.004 de saldo no es deuda): título, filas, botón de abono y abonos cargados.
    void detalle_data()
    {
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QStringList>("filas");
        // Pending with saldo 150.5: monto, abonado 350 (500.5 - 150.5), saldo, invoice, due date
        // and issue date; the state row is hidden.
        QTest::newRow("pendiente") << 150.5 << "Cuenta por pagar"
                                   << QStringList{"RD$500.50", "RD$350.00", "RD$150.50", "B0100004512",
                                                  "2026-12-10", "2026-12-02"};
        // Settled: the title turns to Gasto and only monto, the Pagado state and the date show.
        QTest::newRow("saldo 0.004") << 0.004 << "Gasto" << QStringList{"RD$500.50", "Pagado", "2026-12-02"};
    }
    void detalle()
    {
        QFETCH(double, saldo);
        QFETCH(QStringList, filas);
        // The reply mixes one good entry with the string "x"; the checks below read the good
        // entry, so a non-object entry must not break the load.
        _falso->responder(kPedido, kAbonos,
                          valor(R"([{"fecha": "2026-12-04", "metodo": "Transferencia", "monto": 1350.5}, "x"])"));
        auto* p = abrir(cuenta(saldo));
        QTEST(texto(p, "tituloBarra"), "titulo");
        // Sin descripción, el suplidor hace de título.
        QCOMPARE(texto(p, "tituloMovimiento"), QStringLiteral("Distribuidora Caribe"));
        QStringList valores;
        // Labels are read in this fixed order and only when visible, so each expected list encodes
        // both order and which rows that state hides.
        for (const char* n : {"valorMonto", "valorEstado", "valorAbonado", "valorSaldo", "valorFactura",
                              "valorVence", "valorFecha"})
            if (auto* l = visible<QLabel>(p, QString::fromLatin1(n))) valores << l->text();
        QCOMPARE(valores, filas);
        // More than half a cent is debt: 150.5 is pending, 0.004 is settled.
        const bool pendiente = saldo > 0.005;
        QCOMPARE(visible<QPushButton>(p, QStringLiteral("botonRegistrarAbono")) != nullptr, pendiente);
        // A settled account must not ask for abonos at all; the 100 ms wait gives a stray request
        // time to arrive before checking none was made.
        if (!pendiente) {
            QTest::qWait(100);
            QVERIFY(_falso->llamadas(kPedido, kAbonos).isEmpty());
            return;
        }
        QCOMPARE(visible<QLabel>(p, QStringLiteral("valorVence"))->property("tono").toString(), QStringLiteral("error"));
        QTRY_VERIFY(!p->cargandoAbonos());
        // The abonos request carries only the account id 12.
        QCOMPARE(_falso->llamadas(kPedido, kAbonos).first().args(), valor("[12]").toArray());
        QCOMPARE(texto(p, "textoAbono"), QStringLiteral("2026-12-04 · Transferencia"));
        QCOMPARE(texto(p, "montoAbono"), QStringLiteral("RD$1,350.50"));
        QVERIFY(!visible<QLabel>(p, QStringLiteral("sinAbonos")));
    }

    // El diálogo viene con el saldo en pesos enteros (150.50 → 151); "La mitad" da 75 y eso es lo que
    // viaja. El servidor rechaza un abono mayor que el saldo con su texto y nada cambia; uno bueno trae la
    // cuenta como quedó y los abonos se vuelven a cargar.
    void abonar()
    {
        // An empty list makes the screen show its sinAbonos text.
        _falso->responder(kPedido, kAbonos, valor("[]"));
        auto* p = abrir(cuenta(150.5));
        QTRY_COMPARE(texto(p, "sinAbonos"), QStringLiteral("Aún sin abonos"));

        Dialogo* d = abrirDialogo(p);
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Abonar a Distribuidora Caribe"));
        QCOMPARE(texto(d, "saldoAbono"), QStringLiteral("Saldo: RD$150.50"));
        auto* campo = hijo<QLineEdit>(d, "campoMontoAbono");
        QCOMPARE(campo->text(), QStringLiteral("151"));
        hijo<QPushButton>(d, "botonMitad")->click();
        QCOMPARE(campo->text(), QStringLiteral("75"));
        hijo<QPushButton>(d, "botonSaldarTodo")->click();
        QCOMPARE(campo->text(), QStringLiteral("151"));
        QCOMPARE(hijo<QComboBox>(d, "campoMetodoAbono")->currentText(), QStringLiteral("Efectivo"));
        _falso->responder(kPedido, kAbonar, valor(R"({"error": "El abono supera el saldo pendiente."})"));
        hijo<QPushButton>(d, "botonAbonar")->click();
        // The server's error text becomes the notice, and the saldo below stays 150.50 because
        // nothing was applied.
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("El abono supera el saldo pendiente."));
        // Arguments are id, amount in whole pesos, method and three trailing nulls; the method
        // defaults to Efectivo.
        QCOMPARE(_falso->llamadas(kPedido, kAbonar).first().args(),
                 valor(R"([12, 151, "Efectivo", null, null, null])").toArray());
        QCOMPARE(texto(p, "valorSaldo"), QStringLiteral("RD$150.50"));

        d = abrirDialogo(p);
        hijo<QPushButton>(d, "botonMitad")->click();
        // Index 3 of the method combo is Cheque, as the second call's arguments confirm.
        hijo<QComboBox>(d, "campoMetodoAbono")->setCurrentIndex(3);
        _falso->fijar(kPedido, kAbonar,
                      valor(R"({"id": 12, "suplidor": "Distribuidora Caribe", "monto": 500.5, "pagado": 425,
                               "saldo": 75.5, "fecha": "2026-12-02"})"));
        _falso->fijar(kPedido, kAbonos, valor(R"([{"fecha": "2026-12-20", "metodo": "Cheque", "monto": 75}])"));
        // Return in the amount field submits like botonAbonar.
        QTest::keyClick(hijo<QLineEdit>(d, "campoMontoAbono"), Qt::Key_Return);
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("Abono registrado."));
        QCOMPARE(_falso->llamadas(kPedido, kAbonar).last().args(),
                 valor(R"([12, 75, "Cheque", null, null, null])").toArray());
        // The screen shows the returned account's saldo 75.5 and pagado 425, and reloads abonos:
        // one call on opening, one after the abono.
        QCOMPARE(texto(p, "valorSaldo"), QStringLiteral("RD$75.50"));
        QCOMPARE(texto(p, "valorAbonado"), QStringLiteral("RD$425.00"));
        QTRY_COMPARE(texto(p, "textoAbono"), QStringLiteral("2026-12-20 · Cheque"));
        QCOMPARE(_falso->llamadas(kPedido, kAbonos).size(), 2);
    }

    // Un monto ilegible no se manda; cancelar tampoco.
    void abonoInvalido()
    {
        _falso->responder(kPedido, kAbonos, valor("[]"));
        auto* p = abrir(cuenta(150.5));
        Dialogo* d = abrirDialogo(p);
        // 0 is rejected on the client with Monto inválido and nothing is sent.
        hijo<QLineEdit>(d, "campoMontoAbono")->setText(QStringLiteral("0"));
        hijo<QPushButton>(d, "botonAbonar")->click();
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("Monto inválido."));
        d = abrirDialogo(p);
        hijo<QPushButton>(d, "botonCancelarAbono")->click();
        // Gives a stray abonar call time to arrive before checking that neither submitting 0 nor
        // cancelling sent one.
        QTest::qWait(100);
        QVERIFY(_falso->llamadas(kPedido, kAbonar).isEmpty());
    }

    // Cifras con sus colores, filas en el orden del servidor; sin filas, su texto.
    void dinero()
    {
        // Net -500.5 is 1000 - 1500.5; a negative net takes the error tone.
        _falso->responder(kPedido, kDinero, valor(R"({"resumen": {"entradas": 1000, "salidas": 1500.5, "neto": -500.5},
            "filas": [{"monto": 1000, "conciliado": true, "fecha": "2026-12-01 18:40:00",
                       "descripcion": "Ventas en efectivo", "cuenta": "Caja"},
                      {"monto": -1500.5, "conciliado": false, "fecha": "2026-12-09",
                       "descripcion": "Abono a Distribuidora Caribe", "cuenta": ""}]})"));
        auto* p = mostrarCargada(new PantallaMovimientosDinero(_odoo, QStringLiteral("2026-12")));
        // The month given to the constructor, "2026-12", travels as the only argument.
        QCOMPARE(_falso->llamadas(kPedido, kDinero).first().args(), valor(R"(["2026-12"])").toArray());
        QCOMPARE(texto(p, "tituloBarra"), QStringLiteral("Movimientos de dinero"));
        QCOMPARE(texto(p, "cifraEntradas"), QStringLiteral("RD$1,000.00"));
        QCOMPARE(texto(p, "cifraSalidas"), QStringLiteral("RD$1,500.50"));
        QCOMPARE(texto(p, "cifraNeto"), QStringLiteral("RD$-500.50"));
        QCOMPARE(visible<QLabel>(p, QStringLiteral("cifraNeto"))->property("tono").toString(), QStringLiteral("error"));
        QStringList filas;
        for (const QWidget* f : p->findChildren<QWidget*>(QStringLiteral("filaDinero"))) {
            // Hidden rows are skipped; each visible row is flattened to direction, detail, amount
            // and tone for one comparison.
            if (f->isHidden()) continue;
            const auto* monto = visible<QLabel>(f, QStringLiteral("montoDinero"));
            filas << (visible<QLabel>(f, QStringLiteral("flechaEntra")) ? QStringLiteral("entra ") : QStringLiteral("sale "))
                         + texto(f, "detalleDinero") + u' ' + monto->text() + u' ' + monto->property("tono").toString();
        }
        // Rows keep the server order; a positive monto shows the incoming arrow with the exito
        // tone, a negative one the error tone.
        QCOMPARE(filas, (QStringList{"entra 01/12  ·  Caja  ·  conciliado RD$1,000.00 exito",
                                     "sale 09/12  ·  por conciliar RD$-1,500.50 error"}));
        QVERIFY(!visible<QLabel>(p, QStringLiteral("mensajeDinero")));

        // A summary with no figures and no rows: the empty-month text appears and the missing net
        // reads as RD$0.00.
        _falso->fijar(kPedido, kDinero, valor(R"({"resumen": {}})"));
        // pedirRefresco stands in for the user's pull on the list.
        hijo<ListaRefrescable>(p, "listaDinero")->pedirRefresco();
        QTRY_COMPARE(texto(p, "mensajeDinero"), QStringLiteral("Sin movimientos este mes."));
        QCOMPARE(texto(p, "cifraNeto"), QStringLiteral("RD$0.00"));
    }

    // Si la carga falla lo dice con el texto del error, y tirar de la lista ya no vuelve a pedir.
    void dineroFallido()
    {
        _falso->fallar(kPedido, kDinero, QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("Sin permiso"));
        auto* p = mostrarCargada(new PantallaMovimientosDinero(_odoo, QStringLiteral("2026-11")));
        // Only the error's message reaches the screen, not the exception name.
        QCOMPARE(texto(p, "mensajeDinero"), QStringLiteral("No se pudo cargar.\nSin permiso"));
        // On failure the summary figures stay hidden.
        QVERIFY(!hijo<QLabel>(p, QStringLiteral("cifraEntradas"))->isVisibleTo(p));
        auto* lista = hijo<ListaRefrescable>(p, "listaDinero");
        lista->pedirRefresco();
        QTRY_VERIFY(!lista->refrescando());
        // The wait after the refresh ends lets a late request be counted, so the count of one
        // proves none was sent.
        QTest::qWait(100);
        QCOMPARE(_falso->llamadas(kPedido, kDinero).size(), 1);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PruebaAbonos)
#include "prueba_abonos.moc"
