// Pantalla principal e inicio del turno contra el servidor falso: caras, franjas, primer PIN, cajero,
// caja del día, caja vencida, cambio de día y avisos.

#include "app/accounting/pantalla_contabilidad_hub.h"
#include "app/inventory/pantalla_alertas.h"
#include "app/platform/notificaciones.h"
#include "app/register/pantalla_cajeros.h"
#include "app/register/pantalla_corte.h"
#include "app/shell/navegador.h"
#include "app/selling/pantalla_vender.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/tab_inicio.h"
#include "app/shell/tab_mas.h"
#include "app/ui/aviso.h"
#include "app/ui/dialogo.h"
#include "app/ui/insignia.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/reloj.h"
#include "core/shell/modo_caja.h"
#include "tests/support/buscar.h"
#include "tests/support/caja_prueba.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Records each notification as "title|text" in a static list so tests can compare exactly what was
// notified; init clears the list for every test.
class NotificacionesAnotadas : public Notificaciones
{
public:
    void iniciar(const QString&) override {}
    void mostrar(const QString& titulo, const QString& texto) override { avisos.append(titulo + u'|' + texto); }
    static inline QStringList avisos;
};

// One cashier entry in the shape the cajeros_login_app reply uses; every cashier built here has a
// PIN.
QJsonObject cajero(int id, const QString& nombre, bool admin = false, bool contable = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("nombre"), nombre},
            {QStringLiteral("es_admin"), admin},
            {QStringLiteral("es_contable"), contable},
            {QStringLiteral("tiene_pin"), true}};
}

// Register state reply: open or not, whether it was opened today, and the opening date only when
// one is given.
QJsonObject estado(bool abierta, bool deHoy = true, const QString& fecha = {})
{
    QJsonObject o{{QStringLiteral("abierta"), abierta}, {QStringLiteral("de_hoy"), deHoy}};
    if (!fecha.isEmpty()) o.insert(QStringLiteral("fecha_apertura"), fecha);
    return o;
}

template <typename T>
T* buscar(QWidget* raiz, const QString& nombre)
{
    return raiz->findChild<T*>(nombre);
}

} // namespace

// Every slot gets a fresh settings environment, a test clock set to ten in the morning, recorded
// notifications, a fake server with default replies for each startup call, and a shown navigator.
class PruebaPrincipal : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    std::unique_ptr<Navegador> _nav;
    // Non-owning pointer to the clock after ownership passes to Reloj::instalar, kept so tests can
    // move time.
    RelojPrueba* _reloj = nullptr;

    // Session against the fake server's base address; the admin password given here is the one the
    // admin-unlock dialog accepts in modoCajaBloquearVuelveASoloVender.
    OdooPtr sesion()
    {
        return Odoo::crear(_falso->base(), QStringLiteral("tienda_x"), 2, QStringLiteral("session_id=a"),
                           QStringLiteral("admin"), QStringLiteral("clave-admin"));
    }

    // Showing the new PantallaPrincipal starts its startup chain against the fake server.
    PantallaPrincipal* abrir()
    {
        auto* p = new PantallaPrincipal(sesion(), QStringLiteral("Colmado"));
        _nav->mostrar(p);
        return p;
    }

    // QTRY_VERIFY returns from the enclosing function on failure, which a function returning a
    // pointer cannot do, so it runs inside a void lambda; on timeout c stays null and qFatal
    // aborts with the current screen name and call count.
    PantallaCajeros* esperarCajeros()
    {
        PantallaCajeros* c = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((c = qobject_cast<PantallaCajeros*>(_nav->actual())), 5000); }();
        if (!c) qFatal("no apareció la pantalla de cajeros: %s, llamadas %d", _nav->actual() ? qPrintable(_nav->actual()->objectName()) : "-", int(_falso->llamadas().size()));
        return c;
    }

    // Same lambda wrapping; the dialog must exist under the navigator and be visible within it,
    // and on timeout null is returned for the caller's QVERIFY to catch.
    Dialogo* esperarDialogo(const QString& nombre)
    {
        Dialogo* d = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((d = _nav->findChild<Dialogo*>(nombre)) && d->isVisibleTo(_nav.get()), 5000); }();
        return d;
    }

private Q_SLOTS:
    // Defaults make startup finish with no cashiers, an open register from today, no alerts and no
    // features; the onboarding flag is set so the first-PIN dialog appears only in tests that
    // remove it.
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        auto reloj = std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        // The raw pointer is taken before the unique_ptr is moved into Reloj.
        _reloj = reloj.get();
        Reloj::instalar(std::move(reloj));
        Notificaciones::instalar(std::make_unique<NotificacionesAnotadas>());
        // avisos is static, so without clearing it would carry notifications over from earlier
        // tests.
        NotificacionesAnotadas::avisos.clear();
        _falso = std::make_unique<ServidorFalso>();
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("config_caja_app"),
                          QJsonObject{{QStringLiteral("modo_caja"), false}});
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("alertas_app"), QJsonArray{});
        _falso->responder(QStringLiteral("product.template"), QStringLiteral("features"), QJsonObject{});
        _falso->responder(QStringLiteral("product.template"), QStringLiteral("search_count"), 10);
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"), QJsonArray{});
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), estado(true));
        _falso->responder(QStringLiteral("res.users"), QStringLiteral("read"),
                          QJsonArray{QJsonObject{{QStringLiteral("company_id"), QJsonArray{1, QStringLiteral("C")}}}});
        _falso->responder(QStringLiteral("res.company"), QStringLiteral("read"),
                          QJsonArray{QJsonObject{{QStringLiteral("logo"), false}}});
        _entorno->ajustes().fijar(QStringLiteral("tarin_onboarding_pin"), true);
        _nav = std::make_unique<Navegador>();
        _nav->resize(1280, 800);
        _nav->show();
    }

    // The navigator and its screens go first, before the fake server, clock and notification
    // service they use.
    void cleanup()
    {
        _nav.reset();
        _falso.reset();
        Reloj::instalar(nullptr);
        Notificaciones::instalar(nullptr);
        _entorno.reset();
    }

    // Ventas guardadas sin conexión: franja con el conteo al abrir, pasada silenciosa al arrancar y
    // "Sincronizar ahora" con su aviso verde cuando registra alguna.
    void franjaDeVentasSinSincronizar()
    {
        // One offline sale in the stored format; saving it twice puts two entries in the queue.
        const QJsonObject venta{{"ts", 1}, {"items", QJsonObject{{"5", 1}}}, {"partnerId", 3}, {"metodoPago", "Efectivo"}};
        ColaOffline::de()._guardar({venta, venta});
        // Al abrir el servidor no contesta: la franja queda con las dos
        _falso->programar(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app"),
                          ServidorFalso::Respuesta::cortar());
        PantallaPrincipal* p = abrir();
        auto* franja = buscar<QWidget>(p, QStringLiteral("franjaCola"));
        QTRY_VERIFY(franja->isVisible());
        QCOMPARE(buscar<QLabel>(p, QStringLiteral("franjaColaTexto"))->text(), QStringLiteral("2 ventas sin sincronizar"));
        // The silent startup pass must have tried and ended; the cut connection leaves both sales
        // queued.
        QTRY_VERIFY(!_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app")).isEmpty());
        QTRY_VERIFY(!ColaOffline::de().enCurso());
        QCOMPARE(ColaOffline::de().conteo(), 2);
        // Vuelve la red: la primera entra y la segunda la rechaza el servidor
        _falso->olvidarCola(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app"));
        // Two replies in order: the first accepts a sale, the second returns an error object, so
        // exactly one sale leaves the queue.
        _falso->responder(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app"), QJsonObject{{"name", "V1"}})
            .responder(QStringLiteral("pos.order"), QStringLiteral("crear_venta_app"), QJsonObject{{"error", "No"}});
        buscar<QPushButton>(p, QStringLiteral("botonSincronizar"))->click();
        QTRY_COMPARE(ColaOffline::de().conteo(), 1);
        QCOMPARE(buscar<QLabel>(p, QStringLiteral("franjaColaTexto"))->text(), QStringLiteral("1 venta sin sincronizar"));
        Aviso* aviso = nullptr;
        QTRY_VERIFY((aviso = _nav->findChild<Aviso*>()));
        QCOMPARE(aviso->texto(), QStringLiteral("1 venta sincronizada."));
        QCOMPARE(aviso->tipo(), Aviso::Exito);
        // Emptying the queue directly hides the strip at once, with no sync pass.
        ColaOffline::de()._guardar({});
        QVERIFY(!franja->isVisible());
    }

    // With no cashiers there is no selection screen: startup ends on the tabs face at index 1 with
    // admin unlocked, and the current date comes from the test clock.
    void sinCajerosAbreEnLaPestanaDeVenta()
    {
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        QVERIFY(fin.wait(5000));
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
        QCOMPARE(p->pestana(), 1);
        QCOMPARE(p->fechaActual(), QStringLiteral("2026-12-15"));
        QVERIFY(AdminDesbloqueado::valor());
    }

    // Without the onboarding flag the first-PIN dialog appears; "botonAhoraNo" still sets the flag
    // and creates no cashier.
    void primerPinEnTiendaNueva()
    {
        _entorno->ajustes().borrar(QStringLiteral("tarin_onboarding_pin"));
        PantallaPrincipal* p = abrir();
        Dialogo* d = esperarDialogo(QStringLiteral("dialogoPrimerPin"));
        QVERIFY(d);
        buscar<QPushButton>(d, QStringLiteral("botonAhoraNo"))->click();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        QVERIFY(fin.wait(5000));
        QVERIFY(_entorno->ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
        QVERIFY(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("crear_cajero_app")).isEmpty());

        // Nunca más en este equipo
        _nav->reemplazarTodo(new PantallaPrincipal(sesion(), QString()));
        // A fixed wait, because the check is that the dialog never appears.
        QTest::qWait(300);
        QVERIFY(!_nav->findChild<Dialogo*>(QStringLiteral("dialogoPrimerPin")));
    }

    // Checks run in order on "Crear": empty name first, then fewer than 3 digits, then non-digit
    // text; no cashier is created until all pass.
    void primerPinValidaYCrea()
    {
        _entorno->ajustes().borrar(QStringLiteral("tarin_onboarding_pin"));
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("crear_cajero_app"), 7);
        abrir();
        Dialogo* d = esperarDialogo(QStringLiteral("dialogoPrimerPin"));
        auto* crear = buscar<QPushButton>(d, QStringLiteral("botonCrear"));
        auto* error = buscar<QLabel>(d, QStringLiteral("errorCampo"));
        crear->click();
        QCOMPARE(error->text(), QStringLiteral("Escribe el nombre"));
        buscar<QLineEdit>(d, QStringLiteral("campoNombre"))->setText(QStringLiteral(" Ana "));
        buscar<QLineEdit>(d, QStringLiteral("campoPin"))->setText(QStringLiteral("12"));
        crear->click();
        QCOMPARE(error->text(), QStringLiteral("El PIN debe tener al menos 3 dígitos"));
        // Tecleado: solo entran dígitos y no más de 8
        auto* pin = buscar<QLineEdit>(d, QStringLiteral("campoPin"));
        pin->clear();
        QTest::keyClicks(pin, QStringLiteral("12a-3 4567890"));
        // Typed input is filtered to digits and capped at 8, so "12a-3 4567890" becomes
        // "12345678".
        QCOMPARE(pin->text(), QStringLiteral("12345678"));
        // Puesto sin teclear, lo revisa "Crear"
        pin->setText(QStringLiteral("12ab"));
        crear->click();
        QCOMPARE(error->text(), QStringLiteral("El PIN lleva de 3 a 8 dígitos, solo números"));
        QVERIFY(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("crear_cajero_app")).isEmpty());
        buscar<QLineEdit>(d, QStringLiteral("campoPin"))->setText(QStringLiteral("1234"));
        // Return in the PIN field submits like "Crear".
        QTest::keyClick(buscar<QLineEdit>(d, QStringLiteral("campoPin")), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("crear_cajero_app")).size(), 1);
        const QJsonArray args = _falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("crear_cajero_app")).first().args();
        // The name was entered with spaces around it and is sent trimmed.
        QCOMPARE(args.at(0).toString(), QStringLiteral("Ana"));
        QTRY_VERIFY(_entorno->ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
    }

    // When cashiers exist, startup goes to cashier selection and marks onboarding done without
    // showing the PIN dialog.
    void conCajerosNoPreguntaElPin()
    {
        _entorno->ajustes().borrar(QStringLiteral("tarin_onboarding_pin"));
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                          QJsonArray{cajero(1, QStringLiteral("Ana"))});
        abrir();
        PantallaCajeros* c = esperarCajeros();
        QVERIFY(_entorno->ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
        QVERIFY(!_nav->findChild<Dialogo*>(QStringLiteral("dialogoPrimerPin")));
        // Closing with no value dismisses the selection screen so the test ends without a cashier.
        c->cerrar();
    }

    // Cajero descartado: no hay revisión en ese paso, pero la de la cadena sí corre.
    void cajeroDescartadoSigueLaCadena()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                          QJsonArray{cajero(1, QStringLiteral("Ana"))});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        // Closing without a value leaves no cashier, yet startup still ends with exactly one
        // register check and one product count, both from the chain.
        esperarCajeros()->cerrar();
        QVERIFY(fin.wait(5000));
        QVERIFY(!p->cajero());
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app")).size(), 1);
        QCOMPARE(_falso->llamadas(QStringLiteral("product.template"), QStringLiteral("search_count")).size(), 1);
    }

    // Con cajero y caja sin abrir: "Ahora no" hace que la revisión de la cadena pregunte otra vez.
    void cajaCerradaPreguntaDosVeces()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                          QJsonArray{cajero(1, QStringLiteral("Ana"))});
        // The register reply says not open, so choosing a cashier leads to the open-register
        // dialog.
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), estado(false));
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        Cajero ana = Cajero::desde(cajero(1, QStringLiteral("Ana")));
        // Closing with a Cajero value selects Ana.
        esperarCajeros()->cerrar(QVariant::fromValue(ana));
        for (int vez = 0; vez < 2; ++vez) {
            Dialogo* d = esperarDialogo(QStringLiteral("dialogoAbrirCaja"));
            QVERIFY(d);
            buscar<QPushButton>(d, QStringLiteral("botonCancelarCaja"))->click();
            // The dismissed dialog may be deleted or only hidden; either counts before the next
            // round.
            QTRY_VERIFY(!_nav->findChild<Dialogo*>(QStringLiteral("dialogoAbrirCaja")) ||
                        !_nav->findChild<Dialogo*>(QStringLiteral("dialogoAbrirCaja"))->isVisible());
        }
        QVERIFY(fin.wait(5000));
        QCOMPARE(p->cajero()->nombre, QStringLiteral("Ana"));
        // A cashier without admin rights lands on SoloVender, and since both dialogs were
        // cancelled the open-register call was never made.
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::SoloVender);
        QVERIFY(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("abrir_caja_app")).isEmpty());
        // Franja del cajero
        QCOMPARE(buscar<QLabel>(p, QStringLiteral("franjaCajeroTexto"))->text(), QStringLiteral("Cajero: Ana"));
    }

    // An open register not from today blocks startup on the CajaVencida face, which shows its
    // opening date; closing it goes straight to the open-today dialog on the tabs face.
    void cajaDeAyerBloquea()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"),
                          estado(true, false, QStringLiteral("2026-12-14")));
        PantallaPrincipal* p = abrir();
        QTRY_COMPARE_WITH_TIMEOUT(p->cara(), PantallaPrincipal::Cara::CajaVencida, 5000);
        QVERIFY(buscar<QLabel>(p, QStringLiteral("textoCajaVencida"))->text().contains(QStringLiteral("2026-12-14")));
        // Cerrarla lleva directo al diálogo de abrir la de hoy
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cerrar_caja_app"), QJsonObject{{QStringLiteral("ok"), true}});
        buscar<QPushButton>(p, QStringLiteral("botonCerrarVencida"))->click();
        Dialogo* cerrar = esperarDialogo(QStringLiteral("dialogoCerrarCaja"));
        buscar<QPushButton>(cerrar, QStringLiteral("botonCerrarCaja"))->click();
        QVERIFY(esperarDialogo(QStringLiteral("dialogoAbrirCaja")));
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
    }

    // A "does not exist" error is treated as a server without this call: one attempt, startup
    // continues, and no toast is shown.
    void servidorSinEstadoDeCajaSeSaltaCallado()
    {
        _falso->olvidarCola(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"));
        _falso->fallar(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), QStringLiteral("x"),
                       QStringLiteral("The method estado_caja_app does not exist"));
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        QVERIFY(fin.wait(5000));
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app")).size(), 1);
        QVERIFY(!p->findChild<Aviso*>());
    }

    // Any other error is tried twice in all and then shown as an error toast with duration 5000
    // and the slow-connection text.
    void servidorLentoAvisaEnRojo()
    {
        _falso->olvidarCola(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"));
        _falso->fallar(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"), QStringLiteral("x"),
                       QStringLiteral("ocupado"));
        PantallaPrincipal* p = abrir();
        Aviso* a = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((a = p->findChild<Aviso*>()), 6000);
        QCOMPARE(a->tipo(), Aviso::Error);
        QCOMPARE(a->duracion(), 5000);
        QVERIFY(a->texto().startsWith(QStringLiteral("No se pudo verificar la caja (conexión lenta).")));
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app")).size(), 2);
    }

    // The clock starts two minutes before midnight, so the five-minute jump below crosses into the
    // next day.
    void cambioDeDiaSacaAlCajero()
    {
        _reloj->fijar(QDateTime(QDate(2026, 12, 15), QTime(23, 58)));
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                          QJsonArray{cajero(1, QStringLiteral("Ana"))});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        esperarCajeros()->cerrar(QVariant::fromValue(Cajero::desde(cajero(1, QStringLiteral("Ana")))));
        QVERIFY(fin.wait(5000));
        QCOMPARE(p->fechaActual(), QStringLiteral("2026-12-15"));

        // Mismo día: nada
        tarin::lanzar(p->_revisarCambioDeDia());
        // Same day: the check keeps the cashier.
        QTest::qWait(100);
        QVERIFY(p->cajero());

        // 5 × 60 × 1000 ms is five minutes; the day changes, so the cashier is cleared and cashier
        // selection opens again.
        _reloj->avanzar(5 * 60 * 1000);
        tarin::lanzar(p->_revisarCambioDeDia());
        // Un segundo tic mientras espera al cajero no se solapa
        tarin::lanzar(p->_revisarCambioDeDia());
        QVERIFY(!p->cajero());
        PantallaCajeros* c = esperarCajeros();
        // A short wait gives an overlapping tick time to issue its own call before counting: two
        // in all, startup plus this one.
        QTest::qWait(100);
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app")).size(), 2);
        c->cerrar(QVariant::fromValue(Cajero::desde(cajero(1, QStringLiteral("Ana")))));
        // After choosing a cashier the current date moves to the next day.
        QTRY_COMPARE(p->fechaActual(), QStringLiteral("2026-12-16"));
    }

    // Forma estrecha: la hoja del carrito vive sobre la pantalla principal. Si la cara se rehace debajo
    // (el cambio de día saca al cajero), la hoja se va con su carrito y un toque no llega a memoria
    // liberada (lo vigila la compilación con sanitizadores).
    void hojaDelCarritoSeVaConLaCara()
    {
        // A narrow window selects the layout where the cart opens as a sheet over the main screen.
        _nav->resize(600, 900);
        _nav->show();
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                      QJsonArray{cajero(1, QStringLiteral("Ana"))});
        _falso->responder(QStringLiteral("product.product"), QStringLiteral("search_read"), caja::catalogo());
        _falso->responder(QStringLiteral("pos.category"), QStringLiteral("search_read"), QJsonArray{});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        esperarCajeros()->cerrar(QVariant::fromValue(Cajero::desde(cajero(1, QStringLiteral("Ana")))));
        QVERIFY(fin.wait(5000));
        PantallaVender* v = nullptr;
        QTRY_VERIFY((v = p->findChild<PantallaVender*>()) && !v->productos().isEmpty());
        QWidget* tarjeta = nullptr;
        // Tapping a catalog card adds it to the cart, which shows the cart bar; tapping the bar
        // opens the sheet.
        QTRY_VERIFY((tarjeta = visible<QWidget>(v, QStringLiteral("tarjeta_2"))) && tarjeta->isVisible());
        QTest::mouseClick(tarjeta, Qt::LeftButton);
        QWidget* barra = nullptr;
        QTRY_VERIFY((barra = visible<QWidget>(v, QStringLiteral("barraCarrito"))) && barra->isVisible());
        QTest::mouseClick(barra, Qt::LeftButton);
        // QPointer for the sheet and its button because both may be destroyed when the face is
        // rebuilt.
        QPointer<QWidget> hoja;
        QTRY_VERIFY((hoja = visible<QWidget>(p, QStringLiteral("hojaCarrito"))));
        QPointer<QWidget> vaciar = hijo<QWidget>(hoja, QStringLiteral("botonVaciarHoja"));

        // A full day forward forces the day change while the sheet is open.
        _reloj->avanzar(24 * 3600 * 1000);
        tarin::lanzar(p->_revisarCambioDeDia());
        QVERIFY(!p->cajero());
        // The sales screen is either gone or replaced by a new instance.
        QTRY_VERIFY(!p->findChild<PantallaVender*>() || p->findChild<PantallaVender*>() != v);
        // El toque que antes tocaba el carrito muerto
        if (vaciar && vaciar->isVisible()) QTest::mouseClick(vaciar, Qt::LeftButton);
        QTRY_VERIFY(!hoja || !hoja->isVisible());
        esperarCajeros()->cerrar(QVariant::fromValue(Cajero::desde(cajero(1, QStringLiteral("Ana")))));
        QTRY_COMPARE(p->fechaActual(), QStringLiteral("2026-12-16"));
    }

    // A cashier who is both admin and accountant lands on the Contabilidad face, and the "credito"
    // feature enables credit.
    void contableConAdminVaAContabilidad()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                          QJsonArray{cajero(3, QStringLiteral("Luz"), true, true)});
        _falso->fijar(QStringLiteral("product.template"), QStringLiteral("features"),
                          QJsonObject{{QStringLiteral("credito"), true}});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        esperarCajeros()->cerrar(QVariant::fromValue(Cajero::desde(cajero(3, QStringLiteral("Luz"), true, true))));
        QVERIFY(fin.wait(5000));
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::Contabilidad);
        QVERIFY(p->creditoHabilitado());
        // Sin revisión de caja en el paso del cajero; la de la cadena sí
        QCOMPARE(_falso->llamadas(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app")).size(), 1);
    }

    // El contable ve el centro de contabilidad con su nombre y sin flecha; la tarjeta de crédito llega
    // con la función de la tienda, y "Salir" vuelve a elegir cajero.
    void contableVeElCentroYSale()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"),
                      QJsonArray{cajero(4, QStringLiteral("Marisol"), false, true)});
        _falso->fijar(QStringLiteral("product.template"), QStringLiteral("features"),
                      QJsonObject{{QStringLiteral("credito"), true}});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        esperarCajeros()->cerrar(QVariant::fromValue(Cajero::desde(cajero(4, QStringLiteral("Marisol"), false, true))));
        QVERIFY(fin.wait(5000));
        PantallaContabilidadHub* hub = nullptr;
        // The credit card depends on features that load later, so the hub and card are polled
        // together.
        QTRY_VERIFY((hub = visible<PantallaContabilidadHub>(p, QStringLiteral("pantallaContabilidadHub"))) &&
                    visible<QWidget>(hub, QStringLiteral("tarjetaCredito")));
        QCOMPARE(hijo<QLabel>(hub, QStringLiteral("bannerContable"))->text(), QStringLiteral("Contable: Marisol"));
        QVERIFY(!visible<QToolButton>(hub, QStringLiteral("botonAtras")));
        // "Salir" leaves the hub and returns to cashier selection.
        hijo<QToolButton>(hub, QStringLiteral("botonSalirContabilidad"))->click();
        QVERIFY(esperarCajeros());
    }

    // Desde "Más", el mismo centro es una pantalla con flecha, sin cartel, y con crédito si la tienda lo usa.
    void masAbreElCentroConFlecha()
    {
        _falso->fijar(QStringLiteral("product.template"), QStringLiteral("features"),
                      QJsonObject{{QStringLiteral("credito"), true}});
        PantallaPrincipal* p = abrir();
        QSignalSpy fin(p, &PantallaPrincipal::arranqueTerminado);
        QVERIFY(fin.wait(5000));
        // Index 3 holds the "Más" tab, as the lookup of TabMas below shows.
        p->seleccionarPestana(3);
        auto* mas = visible<TabMas>(p, QStringLiteral("tabMas"));
        QVERIFY(mas);
        // Features must have loaded before the entry is tapped, or the hub would open without
        // credit.
        QTRY_VERIFY(mas->funciones().value(QStringLiteral("credito")));
        QTest::mouseClick(hijo<QWidget>(mas, QStringLiteral("entradaContabilidad")), Qt::LeftButton);
        PantallaContabilidadHub* hub = nullptr;
        QTRY_VERIFY((hub = qobject_cast<PantallaContabilidadHub*>(_nav->actual())));
        QVERIFY(visible<QToolButton>(hub, QStringLiteral("botonAtras")));
        QVERIFY(!visible<QLabel>(hub, QStringLiteral("bannerContable")));
        QVERIFY(!visible<QToolButton>(hub, QStringLiteral("botonSalirContabilidad")));
        QVERIFY(visible<QWidget>(hub, QStringLiteral("tarjetaCredito")));
    }

    // With modo_caja on, startup lands locked on SoloVender; the strip button asks for the admin
    // password, a wrong one shows an error and the session password switches to tabs.
    void modoCajaBloquearVuelveASoloVender()
    {
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("config_caja_app"),
                          QJsonObject{{QStringLiteral("modo_caja"), true}});
        PantallaPrincipal* p = abrir();
        QTRY_COMPARE(p->cara(), PantallaPrincipal::Cara::SoloVender);
        QVERIFY(!AdminDesbloqueado::valor());
        QVERIFY(ModoCaja::activo());
        QCOMPARE(buscar<QLabel>(p, QStringLiteral("franjaCajaTexto"))->text(), QStringLiteral("Modo caja · Ventas"));
        buscar<QPushButton>(p, QStringLiteral("botonFranjaCaja"))->click();
        Dialogo* d = esperarDialogo(QStringLiteral("dialogoClaveAdmin"));
        buscar<QLineEdit>(d, QStringLiteral("campoClaveAdmin"))->setText(QStringLiteral("mala"));
        buscar<QPushButton>(d, QStringLiteral("botonEntrar"))->click();
        QTRY_COMPARE(buscar<QLabel>(d, QStringLiteral("errorCampo"))->text(), QStringLiteral("Contraseña incorrecta"));
        buscar<QLineEdit>(d, QStringLiteral("campoClaveAdmin"))->setText(QStringLiteral("clave-admin"));
        buscar<QPushButton>(d, QStringLiteral("botonEntrar"))->click();
        QTRY_COMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
        QVERIFY(AdminDesbloqueado::valor());
        QCOMPARE(buscar<QLabel>(p, QStringLiteral("franjaCajaTexto"))->text(), QStringLiteral("Administrador"));
        p->seleccionarPestana(3);
        // Pressing the strip button while unlocked locks again at once, without a dialog,
        // returning to SoloVender on tab 1.
        buscar<QPushButton>(p, QStringLiteral("botonFranjaCaja"))->click();
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::SoloVender);
        QCOMPARE(p->pestana(), 1);
        QVERIFY(!AdminDesbloqueado::valor());
    }

    // Twelve alerts: the badge caps its text at "9+" and one notification states the full count.
    void insigniaYNotificacionDeAvisos()
    {
        QJsonArray doce;
        for (int i = 0; i < 12; ++i) doce.append(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("x")}});
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("alertas_app"), doce);
        PantallaPrincipal* p = abrir();
        QTRY_COMPARE(p->conteoAlertas(), 12);
        auto* insignia = buscar<Insignia>(p, QStringLiteral("insigniaAlertas"));
        QVERIFY(insignia);
        QCOMPARE(insignia->text(), QStringLiteral("9+"));
        QCOMPARE(NotificacionesAnotadas::avisos,
                 QStringList{QStringLiteral("Tarin · alertas|Tienes 12 avisos pendientes. Toca la campana.")});
        // Igual o menos: sin notificación
        _falso->fijar(QStringLiteral("pos.order"), QStringLiteral("alertas_app"), QJsonArray{});
        // lanzar starts the reload without awaiting it; with zero alerts the badge hides and no
        // new notification is added.
        tarin::lanzar(p->_cargarAlertas());
        QTRY_COMPARE(p->conteoAlertas(), 0);
        QVERIFY(!insignia->isVisibleTo(p));
        QCOMPARE(NotificacionesAnotadas::avisos.size(), 1);
    }

    // Sin servidor de alertas la insignia queda en nada y sin notificación; la pantalla de alertas sí
    // dice la falla, y al volver de ella se piden otra vez. El inicio de las pestañas es el tablero y la
    // de ventas, el corte del día.
    void alertasQueFallan()
    {
        // Alerts fail at startup: the count stays 0 with no notification, while the tabs hold the
        // board at index 0 and the daily cut at index 2.
        const QString pedido = QStringLiteral("pos.order");
        const QString metodo = QStringLiteral("alertas_app");
        _falso->olvidarCola(pedido, metodo);
        _falso->fallar(pedido, metodo, QStringLiteral("x"), QStringLiteral("caído"));
        PantallaPrincipal* p = abrir();
        QTRY_VERIFY(!p->fechaActual().isEmpty());
        auto* pestanas = buscar<QStackedWidget>(p, QStringLiteral("pestanas"));
        QVERIFY(qobject_cast<TabInicio*>(pestanas->widget(0)));
        QVERIFY(qobject_cast<PantallaCorte*>(pestanas->widget(2)));
        QTRY_VERIFY(!_falso->llamadas(pedido, metodo).isEmpty());
        QCOMPARE(p->conteoAlertas(), 0);
        QVERIFY(NotificacionesAnotadas::avisos.isEmpty());

        buscar<QToolButton>(p, QStringLiteral("pestanaAlertas"))->click();
        PantallaAlertas* alertas = nullptr;
        QTRY_VERIFY((alertas = qobject_cast<PantallaAlertas*>(_nav->actual())));
        QTRY_VERIFY(alertas->fallo());
        // The count before going back, so the refetch on return shows as a larger number.
        const qsizetype antes = _falso->llamadas(pedido, metodo).size();
        alertas->volver();
        QTRY_VERIFY(_nav->actual() == p);
        QTRY_VERIFY(_falso->llamadas(pedido, metodo).size() > antes);
    }
};

QTEST_MAIN(PruebaPrincipal)
#include "prueba_principal.moc"
