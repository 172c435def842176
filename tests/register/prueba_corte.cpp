// Corte del día y corte del mes manejados como un usuario contra el servidor falso (HTTP real en
// 127.0.0.1), con la hora de Santo Domingo y un reloj fijo.

#include "app/register/pantalla_arqueo.h"
#include "app/register/pantalla_cajas_cajeros.h"
#include "app/register/pantalla_corte.h"
#include "app/register/pantalla_corte_mensual.h"
#include "app/ui/barra_mes.h"
#include "app/ui/dialogo.h"
#include "core/platform/reloj.h"
#include "core/register/corte_dia.h"
#include "core/shell/tarin.h"
#include "tests/support/buscar.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <ctime>

namespace {

// Drives the daily cut screen (PantallaCorte) and the monthly cut screen (PantallaCorteMensual)
// the way a user would, against the fixture's fake server `_falso`, with a test clock pinned to
// 2026-03-10 21:45 local time. Each test queues replies or failures for (model, method) pairs on
// `_falso` before opening a screen, because opening it loads its data at once. The test then
// checks labels by object name and the recorded calls' args and kwargs. `init` and `cleanup`
// install and remove the clock around `montar`/`desmontar`, so every test starts on the same day.
// `initTestCase` fixes the time zone at UTC−4, which makes the UTC bounds of "today" predictable.
const QString kPedido = QStringLiteral("pos.order");
const QString kVentas = QStringLiteral("search_read");
const QString kEstado = QStringLiteral("estado_caja_app");
const QString kMensual = QStringLiteral("corte_mensual_app");

// Returns the text of every QLabel under `raiz` with that object name, in `findChildren` order, or
// an empty list when there are none; tests use it to compare whole columns of row labels such as
// sale names or times.
QStringList textosDe(const QWidget* raiz, const QString& nombre)
{
    QStringList l;
    for (const QLabel* e : raiz->findChildren<QLabel*>(nombre))
        l << e->text();
    return l;
}

// Open-register reply reused by several tests; `tarjetaDeCaja` expects its numbers formatted as
// shown on the card, for example 4500 → "RD$4,500.00" and 250.5 → "RD$250.50".
const char* const kAbierta =
    R"({"abierta": true, "sesion": "POS/0007", "ventas": 3, "total": 4500, "tarjeta": 1000,
        "credito": 250.5, "efectivo_esperado": 5500, "maneja_efectivo": true})";

} // namespace

class PruebaCorte : public MesaPrueba
{
    Q_OBJECT

    RelojPrueba* _reloj = nullptr;

    // Moves the installed test clock to another day, keeping 21:45 unless told otherwise;
    // `eneroLlevaADiciembre` calls it before `abrir` so the monthly screen starts in January.
    void fijarHoy(const QDate& dia, const QTime& hora = QTime(21, 45))
    {
        _reloj->fijar(QDateTime(dia, hora));
    }

    // Forwards to `mostrarCargada` but keeps the concrete screen type, so tests can call
    // `cargando()`, `mes()` or `enAccion()` on the result.
    template <typename P> P* abrir(P* p) { return mostrarCargada(p); }

private Q_SLOTS:
    void initTestCase()
    {
        // Santo Domingo: UTC−4 todo el año. Las ventas después de las 20:00 ya son del día siguiente en UTC.
        qputenv("TZ", "America/Santo_Domingo");
        // `tzset` makes the C runtime reread TZ after `qputenv`; without it, local/UTC conversions
        // could keep using the zone the process started with.
        tzset();
        aplicarApariencia();
    }

    void init()
    {
        // 21:45 on the 10th here is 01:45 UTC on the 11th, so "today" spans two UTC dates, which
        // is the case `llamadaDelDia` checks.
        auto reloj = std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 10), QTime(21, 45)));
        // Keeps a raw pointer before ownership moves into `Reloj::instalar`; it is only valid
        // until `cleanup` installs nullptr.
        _reloj = reloj.get();
        Reloj::instalar(std::move(reloj));
        montar();
    }
    void cleanup()
    {
        // Undoes `init` in reverse: unmount the screens first, then drop the clock and clear the
        // raw pointer that would otherwise dangle.
        desmontar();
        Reloj::instalar(nullptr);
        _reloj = nullptr;
    }

    // ---- Corte del día ----

    void llamadaDelDia()
    {
        // 01:30 UTC on the 11th is 21:30 on the 10th in Santo Domingo, so this sale belongs to the
        // local "today".
        _falso->responder(
            kPedido, kVentas,
            valor(R"([{"name": "Venta 0042", "amount_total": 350, "date_order": "2026-03-11 01:30:00"}])"));
        _falso->responder(kPedido, kEstado, valor(kAbierta));
        auto* p = abrir(new PantallaCorte(_odoo));
        const auto llamadas = _falso->llamadas(kPedido, kVentas);
        // Opening the screen makes exactly one sales query.
        QCOMPARE(llamadas.size(), 1);
        // El día local de hoy en UTC, como guarda el servidor "date_order".
        QCOMPARE(llamadas.first().args(), valor(R"([
            [["state", "in", ["paid", "done", "invoiced"]],
             ["date_order", ">=", "2026-03-10 04:00:00"],
             ["date_order", "<=", "2026-03-11 03:59:59"]],
            ["name", "amount_total", "date_order"]])")
                                              .toArray());
        QCOMPARE(llamadas.first().kwargs(),
                 valor(R"({"order": "date_order desc", "limit": 300})").toObject());
        // La venta de las 21:30 de aquí (01:30 UTC de mañana) cae dentro y se ve con su hora local.
        QCOMPARE(textosDe(p, QStringLiteral("horaVenta")), QStringList{QStringLiteral("21:30")});
        // The register state is requested with a single null argument.
        QCOMPARE(_falso->llamadas(kPedido, kEstado).first().args(), valor("[null]").toArray());
    }

    // Each row pairs a UTC "date_order" with the local HH:mm that `VentaDia::hora` should give:
    // 16:05:59 UTC → 12:05, with seconds dropped and not required, while strings too short to hold
    // a full hh:mm give an empty time.
    void horaDeLaVenta_data()
    {
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("hora");
        QTest::newRow("mañana UTC, noche aquí") << "2026-03-11 01:30:00"
                                                << "21:30";
        QTest::newRow("mediodía") << "2026-03-10 16:05:59"
                                  << "12:05";
        QTest::newRow("sin segundos") << "2026-03-10 16:05"
                                      << "12:05";
        QTest::newRow("corta: sin hora") << "2026-03-10 16:0"
                                         << "";
        QTest::newRow("solo la fecha") << "2026-03-10"
                                       << "";
        QTest::newRow("vacía") << ""
                               << "";
    }
    void horaDeLaVenta()
    {
        QFETCH(QString, fecha);
        QFETCH(QString, hora);
        // Name "V" and amount 1 are filler; only the time derived from `fecha` is checked.
        QCOMPARE((VentaDia{QStringLiteral("V"), 1, fecha}.hora()), hora);
    }

    // Rows give the sales reply and the expected header total, sale count and per-row names and
    // amounts; the count uses singular and plural ("1 venta", "0 ventas").
    void encabezadoYVentas_data()
    {
        QTest::addColumn<QJsonValue>("ventas");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("conteo");
        QTest::addColumn<QStringList>("nombres");
        QTest::addColumn<QStringList>("montos");
        QTest::newRow("ninguna") << valor("[]") << "RD$0.00"
                                 << "0 ventas" << QStringList{} << QStringList{};
        QTest::newRow("una") << valor(R"([{"name": "Venta 0001", "amount_total": 1234.5,
                                           "date_order": "2026-03-10 13:00:00"}])")
                             << "RD$1,234.50"
                             << "1 venta" << QStringList{"Venta 0001"} << QStringList{"RD$1,234.50"};
        // The string "basura" produces no row at all, while the null amount becomes 0 and still
        // counts as a sale: 2000 + 0 + 10.25 = RD$2,010.25 over 3 ventas.
        QTest::newRow("varias, en el orden del servidor; monto nulo es 0")
            << valor(R"([{"name": "Venta 0003", "amount_total": 2000, "date_order": "2026-03-10 15:00:00"},
                         {"name": "Venta 0002", "amount_total": null, "date_order": "2026-03-10"},
                         "basura",
                         {"name": "Venta 0001", "amount_total": 10.25, "date_order": "2026-03-10 13:00:00"}])")
            << "RD$2,010.25"
            << "3 ventas" << QStringList{"Venta 0003", "Venta 0002", "Venta 0001"}
            << QStringList{"RD$2,000.00", "RD$0.00", "RD$10.25"};
        // Como el tablero: la devolución resta del total y se ve, pero no es una venta más.
        QTest::newRow("una devolución")
            << valor(R"([{"name": "Devolución 0002", "amount_total": -250, "date_order": "2026-03-10 15:00:00"},
                         {"name": "Venta 0001", "amount_total": 1000, "date_order": "2026-03-10 13:00:00"}])")
            << "RD$750.00"
            << "1 venta" << QStringList{"Devolución 0002", "Venta 0001"}
            << QStringList{Tarin::pesos(-250), "RD$1,000.00"};
    }
    void encabezadoYVentas()
    {
        QFETCH(QJsonValue, ventas);
        QFETCH(QString, total);
        QFETCH(QString, conteo);
        QFETCH(QStringList, nombres);
        QFETCH(QStringList, montos);
        _falso->responder(kPedido, kVentas, ventas);
        // A closed register keeps the card simple; this test only looks at the header and the sale
        // rows.
        _falso->responder(kPedido, kEstado, valor(R"({"abierta": false})"));
        auto* p = abrir(new PantallaCorte(_odoo));
        QCOMPARE(hijo<QLabel>(p, "totalHoy")->text(), total);
        QCOMPARE(hijo<QLabel>(p, "conteoHoy")->text(), conteo);
        QCOMPARE(textosDe(p, QStringLiteral("nombreVenta")), nombres);
        QCOMPARE(textosDe(p, QStringLiteral("montoVenta")), montos);
        auto* sinVentas = p->findChild<QLabel*>(QStringLiteral("textoSinVentas"));
        // The empty-state label exists only when no rows were built.
        QCOMPARE(sinVentas != nullptr, nombres.isEmpty());
        if (sinVentas) QCOMPARE(sinVentas->text(), QStringLiteral("Todavía no hay ventas hoy"));
        // Una fecha sin hora deja la línea de la hora fuera de la fila.
        for (const QLabel* h : p->findChildren<QLabel*>(QStringLiteral("horaVenta")))
            QCOMPARE(h->isVisibleTo(p), !h->text().isEmpty());
    }

    // Rows give the register reply, the card's label texts in order, and the one button it should
    // carry. Fields that are missing drop their rows. A closed register shows only "Caja cerrada"
    // even when it carries a session and a total, and a non-object reply counts as closed.
    void tarjetaDeCaja_data()
    {
        QTest::addColumn<QJsonValue>("estado");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("boton");
        QTest::newRow("abierta, con todo")
            << valor(kAbierta)
            << QStringList{"Caja abierta",      "POS/0007",    "Ventas de esta caja",     "RD$4,500.00",
                           "Efectivo esperado", "RD$5,500.00", "Tarjeta / transferencia", "RD$1,000.00",
                           "A crédito (fiado)", "RD$250.50"}
            << "botonCerrarCaja";
        QTest::newRow("abierta, solo efectivo y sin nombre")
            << valor(R"({"abierta": true, "total": 800, "efectivo_esperado": 2800})")
            << QStringList{"Caja abierta", "Ventas de esta caja", "RD$800.00", "Efectivo esperado",
                           "RD$2,800.00"}
            << "botonCerrarCaja";
        QTest::newRow("cerrada") << valor(R"({"abierta": false, "sesion": "POS/0006", "total": 99})")
                                 << QStringList{"Caja cerrada"} << "botonAbrirCaja";
        QTest::newRow("respuesta rara: cerrada")
            << valor("[1, 2]") << QStringList{"Caja cerrada"} << "botonAbrirCaja";
    }
    void tarjetaDeCaja()
    {
        QFETCH(QJsonValue, estado);
        QFETCH(QStringList, textos);
        QFETCH(QString, boton);
        _falso->responder(kPedido, kVentas, valor("[]"));
        _falso->responder(kPedido, kEstado, estado);
        auto* p = abrir(new PantallaCorte(_odoo));
        auto* tarjeta = hijo<QWidget>(p, "tarjetaCaja");
        QVERIFY(tarjeta);
        QCOMPARE(etiquetasDe(tarjeta), textos);
        const auto botones = tarjeta->findChildren<QPushButton*>();
        // The card holds exactly one button, whose name and text follow the register state.
        QCOMPARE(botones.size(), 1);
        QCOMPARE(botones.first()->objectName(), boton);
        QCOMPARE(botones.first()->text(),
                 boton == u"botonCerrarCaja" ? QStringLiteral("Cerrar caja") : QStringLiteral("Abrir caja"));
    }

    void fallas_data()
    {
        QTest::addColumn<bool>("fallanVentas");
        QTest::addColumn<bool>("fallaEstado");
        QTest::newRow("ventas") << true << false;
        QTest::newRow("estado") << false << true;
    }
    // Each row makes one of the two initial calls fail; the refresh at the end must recover from
    // either.
    void fallas()
    {
        QFETCH(bool, fallanVentas);
        QFETCH(bool, fallaEstado);
        // The failure is queued ahead of the normal reply, so the first load fails and the refresh
        // below gets the sales.
        if (fallanVentas)
            _falso->fallar(kPedido, kVentas, QStringLiteral("odoo.exceptions.AccessError"),
                           QStringLiteral("No puedes ver las ventas"));
        _falso->responder(kPedido, kVentas, valor(R"([{"name": "Venta 0001", "amount_total": 50}])"));
        if (fallaEstado)
            _falso->fallar(kPedido, kEstado, QStringLiteral("odoo.exceptions.UserError"),
                           QStringLiteral("Sin caja"));
        _falso->responder(kPedido, kEstado, valor(kAbierta));
        auto* p = abrir(new PantallaCorte(_odoo));
        auto* error = hijo<QLabel>(p, "errorCorte");
        QCOMPARE(error->isVisibleTo(p), fallanVentas);
        QCOMPARE(p->findChild<QWidget*>(QStringLiteral("contenidoCorte")) != nullptr, !fallanVentas);
        // Either failure leaves no register card. A sales failure also removes `contenidoCorte`
        // and shows the server message, while a state failure keeps the sales and shows no error.
        QVERIFY(!p->findChild<QWidget*>(QStringLiteral("tarjetaCaja")));
        if (fallanVentas) {
            QCOMPARE(error->text(), QStringLiteral("No puedes ver las ventas"));
            QCOMPARE(error->property("tono").toString(), QStringLiteral("error"));
            QCOMPARE(error->alignment(), Qt::AlignCenter);
        } else {
            QCOMPARE(hijo<QLabel>(p, "conteoHoy")->text(), QStringLiteral("1 venta"));
        }
        // Actualizar (deshabilitado mientras carga) lo intenta todo otra vez.
        auto* refrescar = hijo<QToolButton>(p, "botonActualizar");
        // During the refresh the button is disabled and `cargando()` is true; both return to
        // normal once loading ends.
        QVERIFY(refrescar->isEnabled());
        refrescar->click();
        QVERIFY(!refrescar->isEnabled());
        QVERIFY(p->cargando());
        QTRY_VERIFY(!p->cargando());
        QVERIFY(refrescar->isEnabled());
        // A successful reload hides the earlier error and brings back both the sales and the card.
        QVERIFY(!error->isVisibleTo(p));
        QCOMPARE(hijo<QLabel>(p, "conteoHoy")->text(), QStringLiteral("1 venta"));
        QVERIFY(visible<QWidget>(p, QStringLiteral("tarjetaCaja")));
    }

    // Rows give the current state, what the user types in the dialog, the server's reply, the args
    // expected on the open/close call, the notice shown and whether the screen reloads. "5,400"
    // reaches the server as 5400, an empty field as null, and the second argument is null in every
    // row.
    void abrirOCerrarCaja_data()
    {
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QJsonValue>("args");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<bool>("recarga");
        QTest::newRow("cerrar") << true << "5,400" << valor(R"({"ok": true})") << valor("[5400, null]")
                                << "Caja cerrada. Corte asentado." << true;
        QTest::newRow("abrir con fondo")
            << false << "1500" << valor(R"({"ok": true})") << valor("[1500, null]")
            << "Caja abierta con RD$1,500.00 de fondo." << true;
        QTest::newRow("abrir sin fondo")
            << false << "" << valor(R"({"ok": true})") << valor("[null, null]") << "Caja abierta." << true;
        // A reply carrying "error" shows that text as the notice and triggers no reload, so the
        // state stays as it was.
        QTest::newRow("abrir rechazado") << false << "" << valor(R"({"error": "Ya hay una caja abierta"})")
                                         << valor("[null, null]") << "Ya hay una caja abierta" << false;
    }
    void abrirOCerrarCaja()
    {
        QFETCH(bool, abierta);
        QFETCH(QString, tecleado);
        QFETCH(QJsonValue, respuesta);
        QFETCH(QJsonValue, args);
        QFETCH(QString, aviso);
        QFETCH(bool, recarga);
        const QString metodo = abierta ? QStringLiteral("cerrar_caja_app") : QStringLiteral("abrir_caja_app");
        const QJsonValue antes = abierta ? valor(kAbierta) : valor(R"({"abierta": false})");
        const QJsonValue despues = abierta ? valor(R"({"abierta": false})") : valor(kAbierta);
        _falso->responder(kPedido, kVentas, valor("[]"));
        // Cerrar vuelve a mirar la caja antes de cerrarla: debe seguir siendo la misma sesión.
        _falso->responder(kPedido, kEstado, antes);
        if (abierta) _falso->responder(kPedido, kEstado, antes);
        _falso->responder(kPedido, kEstado, recarga ? despues : antes);
        _falso->responder(kPedido, metodo, respuesta);
        auto* p = abrir(new PantallaCorte(_odoo));

        auto* boton = hijo<QPushButton>(p, abierta ? "botonCerrarCaja" : "botonAbrirCaja");
        // Clicking opens the dialog and marks the screen busy, with the button disabled until the
        // action ends.
        boton->click();
        QVERIFY(p->enAccion());
        QVERIFY(!boton->isEnabled());
        auto* dlg = p->findChild<Dialogo*>(abierta ? QStringLiteral("dialogoCerrarCaja")
                                                   : QStringLiteral("dialogoAbrirCaja"));
        QVERIFY(dlg);
        QCOMPARE(hijo<QLabel>(dlg, "tituloDialogo")->text(),
                 abierta ? QStringLiteral("Cerrar caja") : QStringLiteral("Abrir caja"));
        teclear(hijo<QLineEdit>(dlg, abierta ? "campoContado" : "campoFondo"), tecleado);
        hijo<QPushButton>(dlg, abierta ? "botonCerrarCaja" : "botonAbrirCaja")->click();
        QTRY_VERIFY(!p->enAccion());
        // Checks the last call to the open or close method, so its args reflect the typed amount
        // after parsing.
        QCOMPARE(_falso->llamadas(kPedido, metodo).last().args(), args.toArray());
        QCOMPARE(ultimoAviso(p), aviso);
        QTRY_VERIFY(!p->cargando());
        // A reload shows up as a second sales query; a rejected action leaves only the first.
        QCOMPARE(_falso->llamadas(kPedido, kVentas).size(), recarga ? 2 : 1);
        const bool ahoraAbierta = recarga ? !abierta : abierta;
        QCOMPARE(hijo<QLabel>(p, "estadoCaja")->text(),
                 ahoraAbierta ? QStringLiteral("Caja abierta") : QStringLiteral("Caja cerrada"));
        QVERIFY(hijo<QPushButton>(p, ahoraAbierta ? "botonCerrarCaja" : "botonAbrirCaja")->isEnabled());
    }

    void arqueoYAuditoria_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("pantalla");
        QTest::newRow("arqueo") << "botonArqueo"
                                << "pantallaArqueo";
        QTest::newRow("auditoría") << "botonCajasCajeros"
                                   << "pantallaCajasCajeros";
    }
    // Each button pushes its own screen on `_nav`; replies for both screens are queued so
    // whichever one opens can load.
    void arqueoYAuditoria()
    {
        QFETCH(QString, boton);
        QFETCH(QString, pantalla);
        _falso->responder(kPedido, kVentas, valor("[]"));
        _falso->responder(kPedido, kEstado, valor(R"({"abierta": false})"));
        _falso->responder(kPedido, QStringLiteral("arqueo_dia"), valor("{}"));
        _falso->responder(kPedido, QStringLiteral("cajas_estado_app"), valor("[]"));
        auto* p = abrir(new PantallaCorte(_odoo));
        hijo<QPushButton>(p, boton)->click();
        QCOMPARE(_nav->actual()->objectName(), pantalla);
        // La pantalla de arriba termina su carga antes de que la prueba la suelte.
        QTRY_VERIFY(_falso->llamadas(kPedido, QStringLiteral("arqueo_dia")).size() +
                        _falso->llamadas(kPedido, QStringLiteral("cajas_estado_app")).size() ==
                    1);
        // Waits for whichever screen is on top to stop loading, so teardown does not cut off a
        // request in progress.
        if (auto* a = qobject_cast<PantallaArqueo*>(_nav->actual())) QTRY_VERIFY(!a->cargando());
        if (auto* c = qobject_cast<PantallaCajasCajeros*>(_nav->actual())) QTRY_VERIFY(!c->cargando());
    }

    // ---- Corte del mes ----

    void resultadoDelMes_data()
    {
        // Rows give the monthly reply and the expected cash result with its color, the operating
        // profit with its tone, and the category label texts. Negative values turn the result
        // light red and the profit tone "error"; zero counts as success. Non-numeric fields such
        // as "inversion": "mucho" and non-object replies produce no error.
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QColor>("colorResultado");
        QTest::addColumn<QString>("beneficio");
        QTest::addColumn<QString>("tonoBeneficio");
        QTest::addColumn<QStringList>("categorias");
        QTest::newRow("positivo con categorías")
            << valor(R"({"ingresos": 150000, "operativos": 42000.5, "inversion": 8000,
                         "beneficio_operativo": 107999.5, "resultado_caja": 99999.5, "comprometido": 12500,
                         "por_categoria": [{"categoria": "Luz", "monto": 4500},
                                           {"categoria": "Alquiler", "monto": 25000}]})")
            << "RD$99,999.50" << Colores::blanco << "RD$107,999.50"
            << "exito" << QStringList{"Luz", "RD$4,500.00", "Alquiler", "RD$25,000.00"};
        QTest::newRow("negativo, sin por_categoria")
            << valor(R"({"ingresos": 1000, "operativos": 3000, "beneficio_operativo": -2000,
                         "resultado_caja": -2500.75, "inversion": "mucho"})")
            << "RD$-2,500.75" << Colores::rojoClaro << "RD$-2,000.00"
            << "error" << QStringList{};
        QTest::newRow("cero, categorías vacías") << valor(R"({"resultado_caja": 0, "por_categoria": []})")
                                                 << "RD$0.00" << Colores::blanco << "RD$0.00"
                                                 << "exito" << QStringList{};
        // A reply that is not an object is shown as all zeros with no categories.
        QTest::newRow("no es un objeto") << valor("[1]") << "RD$0.00" << Colores::blanco << "RD$0.00"
                                         << "exito" << QStringList{};
    }
    void resultadoDelMes()
    {
        QFETCH(QJsonValue, respuesta);
        QFETCH(QString, resultado);
        QFETCH(QColor, colorResultado);
        QFETCH(QString, beneficio);
        QFETCH(QString, tonoBeneficio);
        QFETCH(QStringList, categorias);
        _falso->responder(kPedido, kMensual, respuesta);
        auto* p = abrir(new PantallaCorteMensual(_odoo));
        // The month is sent as "YYYY-MM" of the clock's current month.
        QCOMPARE(_falso->llamadas(kPedido, kMensual).first().args(), valor(R"(["2026-03"])").toArray());
        auto* r = hijo<QLabel>(p, "resultadoCaja");
        QCOMPARE(r->text(), resultado);
        // The color is read from the palette of the label's own foreground role, not from a style
        // sheet.
        QCOMPARE(r->palette().color(r->foregroundRole()), colorResultado);
        auto* b = hijo<QLabel>(p, "valorBeneficio");
        QCOMPARE(b->text(), beneficio);
        QCOMPARE(b->property("tono").toString(), tonoBeneficio);
        QCOMPARE(b->palette().color(b->foregroundRole()),
                 tonoBeneficio == u"exito" ? Colores::verde : Colores::rojo);
        auto* seccion = hijo<QWidget>(p, "seccionCategorias");
        QCOMPARE(seccion->isVisibleTo(p), !categorias.isEmpty());
        // `mid(1)` skips the section's first label, leaving category/amount pairs in server order.
        if (!categorias.isEmpty()) QCOMPARE(etiquetasDe(seccion).mid(1), categorias);
        QCOMPARE(
            hijo<QLabel>(p, "pieCorteMensual")->text(),
            QStringLiteral("El corte va del 1 al último día del mes. El anticipo (préstamo) no cuenta como "
                           "gasto; los materiales cuentan como inversión."));
    }

    // The current month is the upper limit: the next arrow is disabled, and calling
    // `BarraMes::siguiente` directly must not move past it either.
    void mesEnCursoNoAvanza()
    {
        _falso->responder(kPedido, kMensual, valor("{}"));
        auto* p = abrir(new PantallaCorteMensual(_odoo));
        QCOMPARE(p->mes(), QDate(2026, 3, 1));
        QCOMPARE(hijo<QLabel>(p, "textoMes")->text(), QStringLiteral("marzo 2026"));
        auto* siguiente = hijo<QPushButton>(p, "flechaSiguiente");
        QVERIFY(!siguiente->isEnabled());
        // Ni aunque alguien lo pida por otro camino.
        hijo<BarraMes>(p, "barraMes")->siguiente();
        // F5 reloads the same month, so the second call still asks for "2026-03".
        QTest::keyClick(p, Qt::Key_F5);
        QTRY_COMPARE(_falso->llamadas(kPedido, kMensual).size(), 2);
        QTRY_VERIFY(!p->cargando());
        QCOMPARE(p->mes(), QDate(2026, 3, 1));
        QCOMPARE(_falso->llamadas(kPedido, kMensual).last().args(), valor(R"(["2026-03"])").toArray());
    }

    void eneroLlevaADiciembre()
    {
        // Starting on 2026-01-20, stepping back must cross the year to "2025-12", and the next
        // arrow comes back because December is not the current month.
        fijarHoy(QDate(2026, 1, 20));
        _falso->responder(kPedido, kMensual, valor("{}"));
        auto* p = abrir(new PantallaCorteMensual(_odoo));
        QCOMPARE(p->mes(), QDate(2026, 1, 1));
        hijo<QPushButton>(p, "flechaAnterior")->click();
        QTRY_COMPARE(_falso->llamadas(kPedido, kMensual).size(), 2);
        QTRY_VERIFY(!p->cargando());
        QCOMPARE(p->mes(), QDate(2025, 12, 1));
        QCOMPARE(hijo<QLabel>(p, "textoMes")->text(), QStringLiteral("diciembre 2025"));
        QCOMPARE(_falso->llamadas(kPedido, kMensual).last().args(), valor(R"(["2025-12"])").toArray());
        QVERIFY(hijo<QPushButton>(p, "flechaSiguiente")->isEnabled());
    }

    // The first load for March succeeds; the second, for February, fails.
    void falloDelMesEsSilencioso()
    {
        _falso->responder(kPedido, kMensual, valor(R"({"ingresos": 700, "resultado_caja": 300,
                                                       "por_categoria": [{"categoria": "Luz", "monto": 400}]})"));
        _falso->fallar(kPedido, kMensual, QStringLiteral("odoo.exceptions.UserError"),
                       QStringLiteral("Mes cerrado"));
        auto* p = abrir(new PantallaCorteMensual(_odoo));
        hijo<QPushButton>(p, "flechaAnterior")->click();
        QTRY_COMPARE(_falso->llamadas(kPedido, kMensual).size(), 2);
        QTRY_VERIFY(!p->cargando());
        // The screen still moves to February but keeps March's figures and categories on display.
        QCOMPARE(p->mes(), QDate(2026, 2, 1));
        QCOMPARE(hijo<QLabel>(p, "resultadoCaja")->text(), QStringLiteral("RD$300.00"));
        QCOMPARE(hijo<QLabel>(p, "valorIngresos")->text(), QStringLiteral("RD$700.00"));
        QVERIFY(hijo<QWidget>(p, "seccionCategorias")->isVisibleTo(p));
        // The failure raises no notice at all.
        QVERIFY(avisos(_nav.get()).isEmpty());
    }
};

// `QTEST_MAIN` builds the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PruebaCorte)
#include "prueba_corte.moc"
