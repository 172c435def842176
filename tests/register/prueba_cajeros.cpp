// Selector de cajero con PIN y administración de cajeros, manejados como un usuario contra el servidor
// falso (HTTP real en 127.0.0.1).

#include "app/register/dialogo_cajero.h"
#include "app/register/pantalla_cajeros.h"
#include "app/register/pantalla_cajeros_admin.h"
#include "app/register/piezas_caja.h"
#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/interruptor.h"
#include "core/register/entrada_pin.h"
#include "tests/support/buscar.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
// Registering the type lets QTest::addColumn<Respuesta> and QFETCH store whole fake-server replies
// in the data tables of rechazado, sinCajeros and archivar.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

// Model names used as keys when programming replies on the fake server and when counting the calls
// it received; PIN checks read kEmpleado, and every admin operation is a method on kPedido.
const QString kPedido = QStringLiteral("pos.order");
const QString kEmpleado = QStringLiteral("hr.employee");

// Wraps the text in brackets so that any JSON value, scalar or not, parses as a one-element array,
// then takes element 0; for example valor("5") parses "[5]" and returns 5. Malformed text gives an
// empty array, and at(0) then yields an undefined value.
QJsonValue valor(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

Cajero cajero(int id, const QString& nombre, bool admin = false)
{
    // Only id, name and admin flag are set; every other field keeps its default, so the pin of
    // these cashiers stays empty.
    Cajero c;
    c.id = id;
    c.nombre = nombre;
    c.esAdmin = admin;
    return c;
}

QList<Cajero> tresCajeros()
{
    // The third cashier has an empty name on purpose; the list test expects its initial to show as
    // "?".
    return {cajero(1, QStringLiteral("Ana"), true), cajero(2, QStringLiteral("Luis")), cajero(3, QString())};
}

// PIN guardado en el servidor para la lectura de hr.employee.
Respuesta pinGuardado(const char* pin, int demora = 0)
{
    // The reply always carries id 1, whatever cashier was chosen, so tests that use it pick row 0
    // (Ana, id 1); the delay defaults to zero.
    Respuesta r = Respuesta::resultado(QJsonArray{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("pin"), QString::fromLatin1(pin)}}});
    return r.conDemora(demora);
}

QString etapa(PantallaCajeros* p)
{
    // Reports which page of the stacked widget is current by its object name, "etapaLista" or
    // "etapaPin", so tests compare stages by name.
    return hijo<QStackedWidget>(p, "etapasCajeros")->currentWidget()->objectName();
}

void pulsar(PantallaCajeros* p, const QString& teclas)
{
    for (QChar t : teclas) {
        // Each on-screen key is found by name, so "1" looks for "tecla1" and "C" for "teclaC". A
        // failed QVERIFY2 returns only from this helper, so the calling test keeps running after
        // the failure is recorded.
        auto* b = p->findChild<QPushButton*>(QStringLiteral("tecla") + t);
        QVERIFY2(b, qPrintable(QStringLiteral("falta la tecla ") + t));
        b->click();
    }
}

QJsonObject cajeroAdmin(int id, const char* nombre, const char* pin, bool admin, bool contable)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("nombre"), QString::fromUtf8(nombre)},
        {QStringLiteral("pin"), pin ? QJsonValue(QString::fromLatin1(pin)) : QJsonValue(false)},
        {QStringLiteral("es_admin"), admin},
        {QStringLiteral("es_contable"), contable}};
}

// Ana (admin, con PIN), Luis (sin PIN), Carmen (contable, con PIN).
QJsonArray cajerosDeLaTienda()
{
    // The ids 1 to 3 and the PINs 4821 and 9090 are relied on later: cards are looked up by id,
    // and listaAdmin checks that neither PIN shows up in any text.
    return QJsonArray{cajeroAdmin(1, "Ana", "4821", true, false),
                      cajeroAdmin(2, "Luis", nullptr, false, false),
                      cajeroAdmin(3, "Carmen", "9090", false, true)};
}

QWidget* tarjetaDe(QWidget* p, int id)
{
    // Cards are matched by object name and by their "cajeroId" property. When none matches, the
    // helper returns nullptr, so QTRY_VERIFY(tarjetaDe(...)) keeps polling until the list has
    // loaded.
    for (QWidget* t : p->findChildren<QWidget*>(QStringLiteral("tarjetaCajero")))
        if (t->property("cajeroId").toInt() == id) return t;
    // No card with that id exists yet, or it was never built.
    return nullptr;
}

} // namespace

// Each test slot uses the members _odoo, _nav, _falso and _entorno, which come from MesaPrueba.
// montar and desmontar bracket every test.
class PruebaCajeros : public MesaPrueba
{
    Q_OBJECT


    // El selector empujado sobre una pantalla de fondo, como lo abre la pantalla principal.
    std::pair<PantallaCajeros*, std::shared_ptr<Desenlace<QVariant>>>
    abrirSelector(const QList<Cajero>& cajeros = tresCajeros(),
                  const QString& empresa = QStringLiteral("Colmado La Esquina"))
    {
        // The screen is created with the shared connection, the company name and the given
        // cashiers.
        auto* p = new PantallaCajeros(_odoo, empresa, cajeros);
        // Pushing returns an outcome that the test later waits on with ESPERAR. Its valor holds
        // the chosen Cajero, or an invalid QVariant when the selector ends without one.
        auto d = arrancar(_nav->empujar(p));
        return {p, d};
    }

    void elegir(PantallaCajeros* p, int fila)
    {
        // Rows are taken in the order findChildren returns them. The index must be in range, and
        // after a real mouse click the screen has to switch to the PIN stage.
        const auto filas = p->findChildren<QPushButton*>(QStringLiteral("filaCajero"));
        QVERIFY(fila < filas.size());
        QTest::mouseClick(filas.at(fila), Qt::LeftButton);
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
    }

    PantallaCajerosAdmin* abrirAdmin()
    {
        // The admin screen is shown with mostrar instead of being pushed, so no outcome is
        // returned. Tests observe it only through its widgets, its ids() and the fake server's
        // call log.
        auto* p = new PantallaCajerosAdmin(_odoo);
        _nav->mostrar(p);
        return p;
    }

private Q_SLOTS:
    // Applied once for the whole case, before any test row runs.
    void initTestCase() { aplicarApariencia(); }

    void init()
    {
        // Each test, and each data row, starts from whatever montar builds; cleanup tears it down
        // again.
        montar();
    }
    void cleanup() { desmontar(); }

    // ---- Lista ----

    void lista_data()
    {
        // An empty company name must fall back to the generic title instead of leaving a blank
        // after "en".
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("con nombre") << "Colmado La Esquina"
                                    << "Iniciar sesión en Colmado La Esquina";
        QTest::newRow("sin nombre") << ""
                                    << "Iniciar sesión en la tienda";
    }
    void lista()
    {
        QFETCH(QString, empresa);
        QFETCH(QString, titulo);
        // Uses tresCajeros, so the initials are expected as A, L and "?", the last one for the
        // nameless cashier.
        auto [p, d] = abrirSelector(tresCajeros(), empresa);
        QCOMPARE(etapa(p), QStringLiteral("etapaLista"));
        QCOMPARE(hijo<QLabel>(p, "tituloCajeros")->text(), titulo);
        const auto filas = p->findChildren<QPushButton*>(QStringLiteral("filaCajero"));
        QCOMPARE(filas.size(), 3);
        QStringList iniciales;
        for (auto* f : filas)
            iniciales << hijo<QLabel>(f, "inicialCajero")->text();
        QCOMPARE(iniciales, (QStringList{"A", "L", "?"}));
        // The selector is expected to have no bottom-bar buttons; on failure the names that were
        // found are printed.
        QVERIFY2(botonesBajos(p).isEmpty(), qPrintable(botonesBajos(p).join(u", ")));
        // The selector cannot be backed out of, so a cashier has to be chosen or the store
        // changed.
        QVERIFY(!p->puedeVolver());
    }

    void listaLargaSeDesplaza()
    {
        QList<Cajero> muchos;
        // Twelve rows are more than the list shows at once; its height is expected to stay fixed
        // at 360, so the extra rows have to be scrolled to.
        for (int i = 1; i <= 12; ++i)
            muchos << cajero(i, QStringLiteral("Cajero %1").arg(i));
        auto [p, d] = abrirSelector(muchos);
        QCOMPARE(hijo<QWidget>(p, "listaCajeros")->height(), 360);
    }

    void teclasEnLaListaNoHacenNada()
    {
        auto [p, d] = abrirSelector();
        // Digits and Return typed while the list is showing must not start a PIN check. The 50 ms
        // wait gives any stray request time to reach the fake server before the call log is
        // checked.
        QTest::keyClicks(p, QStringLiteral("1234"));
        QTest::keyClick(p, Qt::Key_Return);
        QCOMPARE(etapa(p), QStringLiteral("etapaLista"));
        QTest::qWait(50);
        QVERIFY(_falso->llamadas().isEmpty());
    }

    // ---- PIN ----

    void elegirLlevaElFocoAlPin()
    {
        auto [p, d] = abrirSelector();
        // Row 1 is Luis, which the greeting confirms.
        elegir(p, 1);
        QCOMPARE(hijo<QLabel>(p, "saludoPin")->text(), QStringLiteral("Hola, Luis"));
        // Focus moves to the screen itself, which is why later key events are sent to
        // QApplication::focusWidget().
        QTRY_COMPARE(QApplication::focusWidget(), p);
        // Teclas físicas a donde está el foco: llegan al PIN.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("48"));
        QCOMPARE(p->entrada().pin(), QStringLiteral("48"));
        auto* puntos = hijo<PuntosPin>(p, "puntosPin");
        // With two digits typed the test expects three dots, two of them filled.
        QCOMPARE(puntos->total(), 3);
        QCOMPARE(puntos->llenos(), 2);
        QVERIFY2(botonesBajos(p).isEmpty(), qPrintable(botonesBajos(p).join(u", ")));
    }

    void novenoDigitoIgnorado_data()
    {
        QTest::addColumn<bool>("fisico");
        QTest::newRow("teclado en pantalla") << false;
        QTest::newRow("teclado físico") << true;
    }
    void novenoDigitoIgnorado()
    {
        QFETCH(bool, fisico);
        // The stored PIN has eight digits, so the only way this check succeeds is if the ninth
        // typed digit was dropped.
        _falso->programar(kEmpleado, QStringLiteral("read"), pinGuardado("12345678"));
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        if (fisico)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123456789"));
        else
            pulsar(p, QStringLiteral("123456789"));
        // Eight of nine dots are filled: the ninth key press is ignored on both the on-screen and
        // the physical keyboard.
        QCOMPARE(hijo<PuntosPin>(p, "puntosPin")->llenos(), 8);
        QCOMPARE(hijo<PuntosPin>(p, "puntosPin")->total(), 9);
        // Con el noveno dígito el PIN no coincidiría.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        ESPERAR(d);
        // A match resolves the outcome with Ana (id 1), and the navigator depth drops back to 1.
        QCOMPARE(d->valor->value<Cajero>().id, 1);
        QCOMPARE(_nav->profundidad(), 1);
    }

    void teclasDelTeclado()
    {
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        pulsar(p, QStringLiteral("123"));
        // The on-screen delete key removes only the last digit: "123" becomes "12".
        hijo<QPushButton>(p, "teclaBorrar")->click();
        QCOMPARE(p->entrada().pin(), QStringLiteral("12"));
        pulsar(p, QStringLiteral("C"));
        QVERIFY(p->entrada().pin().isEmpty());
        // After typing three digits and clearing with "C", four dots remain with none filled.
        QCOMPARE(hijo<PuntosPin>(p, "puntosPin")->total(), 4);
        QCOMPARE(hijo<PuntosPin>(p, "puntosPin")->llenos(), 0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("56"));
        // The physical Backspace key behaves like the on-screen delete key: "56" becomes "5".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(p->entrada().pin(), QStringLiteral("5"));
    }

    void escapeConservaAlCajero()
    {
        auto [p, d] = abrirSelector();
        elegir(p, 1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        // Escape clears the typed digits but keeps the chosen cashier, the PIN stage and the
        // screen itself on the navigator.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
        QVERIFY(p->entrada().pin().isEmpty());
        QCOMPARE(hijo<QLabel>(p, "saludoPin")->text(), QStringLiteral("Hola, Luis"));
        QCOMPARE(_nav->actual(), p);
    }

    void volverALaLista()
    {
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        pulsar(p, QStringLiteral("77"));
        // Going back to the list drops both the chosen cashier and any typed digits.
        hijo<QToolButton>(p, "botonVolverLista")->click();
        QCOMPARE(etapa(p), QStringLiteral("etapaLista"));
        QVERIFY(!p->entrada().cajero());
        QVERIFY(p->entrada().pin().isEmpty());
    }

    void sinPinEntraConPinVacio()
    {
        // The read reply marks Luis (id 2) as having no PIN, with "pin" set to false.
        _falso->responder(kEmpleado, QStringLiteral("read"), valor(R"([{"id": 2, "pin": false}])"));
        auto [p, d] = abrirSelector();
        elegir(p, 1);
        // Entering with nothing typed still checks against the server. Exactly one read is made,
        // and the outcome carries Luis with an empty pin.
        hijo<QPushButton>(p, "botonEntrarPin")->click();
        ESPERAR(d);
        const Cajero c = d->valor->value<Cajero>();
        QCOMPARE(c.id, 2);
        QCOMPARE(c.nombre, QStringLiteral("Luis"));
        QVERIFY(c.pin.isEmpty());
        QCOMPARE(_falso->llamadas(kEmpleado, QStringLiteral("read")).size(), 1);
    }

    void enterDuranteLaVerificacionNoEmpiezaOtra()
    {
        // The 400 ms delay keeps the check in flight long enough to try to start a second one.
        _falso->programar(kEmpleado, QStringLiteral("read"), pinGuardado("1234", 400));
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // While the check runs, the Enter button is disabled and hidden and the spinner is shown.
        QVERIFY(p->entrada().ocupado());
        auto* entrar = hijo<QPushButton>(p, "botonEntrarPin");
        QVERIFY(!entrar->isEnabled());
        QVERIFY(!entrar->isVisible());
        QVERIFY(hijo<QWidget>(p, "cargandoPin")->isVisible());
        // Return, Enter and a direct click on the hidden button are all tried during the check.
        // The read count must still be 1 once the outcome resolves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        entrar->click();
        ESPERAR(d);
        QCOMPARE(d->valor->value<Cajero>().id, 1);
        QCOMPARE(_falso->llamadas(kEmpleado, QStringLiteral("read")).size(), 1);
    }

    void rechazado_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // A different stored PIN, a server error and a dropped connection must all show the same
        // message, so nothing tells them apart on screen.
        QTest::newRow("PIN distinto") << pinGuardado("9999");
        QTest::newRow("lectura con error")
            << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso");
        QTest::newRow("conexión cortada") << Respuesta::cortar();
    }
    void rechazado()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kEmpleado, QStringLiteral("read"), respuesta);
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        pulsar(p, QStringLiteral("1234"));
        hijo<QPushButton>(p, "botonEntrarPin")->click();
        auto* error = hijo<QLabel>(p, "errorPin");
        QTRY_COMPARE(error->text(), QStringLiteral("PIN incorrecto"));
        QVERIFY(error->isVisible());
        // After a rejection the outcome stays unresolved. The cashier stays chosen, the typed
        // digits are cleared and Enter is usable again.
        QVERIFY(!d->listo);
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
        QCOMPARE(p->entrada().cajero()->id, 1);
        QVERIFY(p->entrada().pin().isEmpty());
        QVERIFY(hijo<QPushButton>(p, "botonEntrarPin")->isEnabled());
        // Typing the next digit hides the rejection message.
        pulsar(p, QStringLiteral("5"));
        QVERIFY(error->isHidden());
    }

    void elPinNuncaSeMuestra()
    {
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        // Ana's PIN is typed and must not appear in any label or button text; only the dots stand
        // for it.
        pulsar(p, QStringLiteral("4821"));
        for (const QLabel* l : p->findChildren<QLabel*>())
            QVERIFY(!l->text().contains(QStringLiteral("4821")));
        for (const QPushButton* b : p->findChildren<QPushButton*>())
            QVERIFY(!b->text().contains(QStringLiteral("4821")));
    }

    void verificacionTardiaTrasVolverSeDescarta()
    {
        // The reply arrives 300 ms after the check starts, by which time the user has already gone
        // back to the list.
        _falso->programar(kEmpleado, QStringLiteral("read"), pinGuardado("1234", 300));
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        pulsar(p, QStringLiteral("1234"));
        hijo<QPushButton>(p, "botonEntrarPin")->click();
        hijo<QToolButton>(p, "botonVolverLista")->click();
        // First wait until the read was really sent. The further 500 ms is longer than the 300 ms
        // delay, so the reply has arrived before the assertions run.
        QTRY_COMPARE(_falso->llamadas(kEmpleado, QStringLiteral("read")).size(), 1);
        QTest::qWait(500);
        // The late match is dropped: the outcome stays unresolved, the list stays showing and no
        // error is set.
        QVERIFY(!d->listo);
        QCOMPARE(_nav->actual(), p);
        QCOMPARE(etapa(p), QStringLiteral("etapaLista"));
        QVERIFY(p->entrada().error().isEmpty());
    }

    void cambiarDeTienda()
    {
        // A remembered key is planted so the test can check that changing store removes it.
        _entorno->credenciales().datos.insert(Recordado::kUltimaClave, QStringLiteral("clave"));
        // Una verificación de otro cajero sigue en camino mientras se cambia de tienda.
        _falso->programar(kEmpleado, QStringLiteral("read"), pinGuardado("1234", 300));
        auto [p, d] = abrirSelector();
        elegir(p, 0);
        pulsar(p, QStringLiteral("1234"));
        hijo<QPushButton>(p, "botonEntrarPin")->click();
        hijo<QToolButton>(p, "botonVolverLista")->click();
        // Changing store replaces everything on the navigator with the login screen, leaving depth
        // 1.
        hijo<QPushButton>(p, "botonCambiarTienda")->click();
        QTRY_VERIFY(qobject_cast<PantallaEntrar*>(_nav->actual()));
        QCOMPARE(_nav->profundidad(), 1);
        QVERIFY(!_entorno->credenciales().datos.contains(Recordado::kUltimaClave));
        // Quien esperaba al selector no recibe cajero.
        ESPERAR(d);
        // The selector's outcome resolves with an invalid value, so whoever opened it receives no
        // cashier.
        QVERIFY(!d->valor->isValid());
        // Waiting 400 ms, past the 300 ms delay, shows that the late reply does not take the app
        // back off the login screen.
        QTest::qWait(400);
        QVERIFY(qobject_cast<PantallaEntrar*>(_nav->actual()));
    }

    // ---- Administración ----

    void listaAdmin()
    {
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        auto* p = abrirAdmin();
        // Cards appear in the order the server sent them: 1, 2, 3.
        QTRY_COMPARE(p->ids(), (QList<int>{1, 2, 3}));
        QVERIFY(!p->cargando());
        QVERIFY(hijo<QLabel>(p, "textoSinCajeros")->isHidden());
        QWidget* ana = tarjetaDe(p, 1);
        QWidget* luis = tarjetaDe(p, 2);
        QWidget* carmen = tarjetaDe(p, 3);
        QVERIFY(ana && luis && carmen);
        // Ana, the administrator, is the card expected to be highlighted through the "destacada"
        // property; Luis's card is not.
        QVERIFY(ana->property("destacada").toBool());
        QVERIFY(!luis->property("destacada").toBool());
        QCOMPARE(hijo<QLabel>(ana, "papelesCajero")->text(),
                 QStringLiteral("Administrador · su PIN abre configuración"));
        QCOMPARE(hijo<QLabel>(carmen, "papelesCajero")->text(),
                 QStringLiteral("Contable · su PIN entra a Contabilidad"));
        // Luis has no role, so his roles label is hidden instead of left empty.
        QVERIFY(hijo<QLabel>(luis, "papelesCajero")->isHidden());
        QVERIFY(hijo<Interruptor>(ana, "interruptorAdmin")->isChecked());
        QVERIFY(!hijo<Interruptor>(ana, "interruptorContable")->isChecked());
        QVERIFY(hijo<Interruptor>(carmen, "interruptorContable")->isChecked());
        // El PIN recibido no aparece en ningún texto.
        for (const QLabel* l : p->findChildren<QLabel*>()) {
            QVERIFY(!l->text().contains(QStringLiteral("4821")));
            QVERIFY(!l->text().contains(QStringLiteral("9090")));
        }
        QVERIFY2(botonesBajos(p).isEmpty(), qPrintable(botonesBajos(p).join(u", ")));
    }

    void sinCajeros_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // An empty list and a failed load are expected to give the same empty-state text and no
        // ids.
        QTest::newRow("lista vacía") << Respuesta::resultado(QJsonArray{});
        QTest::newRow("carga fallida") << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso");
    }
    void sinCajeros()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kPedido, QStringLiteral("cajeros_admin_app"), respuesta);
        auto* p = abrirAdmin();
        auto* vacio = hijo<QLabel>(p, "textoSinCajeros");
        QTRY_VERIFY(vacio->isVisible());
        QCOMPARE(vacio->text(), QStringLiteral("Aún no hay cajeros. Toca \"Nuevo cajero\"."));
        QVERIFY(p->ids().isEmpty());
    }

    void crearCajero()
    {
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), QJsonArray{});
        // The create method replies with the new id, 8.
        _falso->responder(kPedido, QStringLiteral("crear_cajero_app"), 8);
        auto* p = abrirAdmin();
        QTRY_VERIFY(!p->cargando());
        hijo<QPushButton>(p, "botonNuevoCajero")->click();
        auto* d = p->findChild<DialogoCajero*>();
        QVERIFY(d);
        QCOMPARE(hijo<QLabel>(d, "tituloDialogo")->text(), QStringLiteral("Nuevo cajero"));
        auto* nombre = hijo<QLineEdit>(d, "campoNombreCajero");
        auto* pin = hijo<QLineEdit>(d, "campoPinCajero");
        QTRY_COMPARE(QApplication::focusWidget(), nombre);
        // The new PIN field hides its characters.
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        auto* guardar = hijo<QPushButton>(d, "botonGuardarCajero");
        auto* errorNombre = hijo<QLabel>(d, "errorNombreCajero");
        auto* errorPin = hijo<QLabel>(d, "errorPinCajero");

        // Saving with an empty name shows the name error and sends nothing.
        guardar->click();
        QCOMPARE(errorNombre->text(), QStringLiteral("Escribe el nombre"));
        QVERIFY(errorNombre->isVisible());
        // teclear replaces the field's text; the later "123456789" becoming "12345678" only holds
        // if the earlier "123" was cleared first.
        teclear(nombre, QStringLiteral("  Marta "));
        teclear(pin, QStringLiteral("123"));
        guardar->click();
        QVERIFY(errorNombre->isHidden());
        // Once the name is given its error hides. Three digits fall below the four-digit minimum.
        QCOMPARE(errorPin->text(), QStringLiteral("El PIN debe tener al menos 4 dígitos"));
        // Un noveno dígito no entra.
        teclear(pin, QStringLiteral("123456789"));
        QCOMPARE(pin->text(), QStringLiteral("12345678"));
        teclear(pin, QStringLiteral("2468"));
        // Return in the PIN field saves, just like the save button.
        QTest::keyClick(pin, Qt::Key_Return);
        QTRY_VERIFY(!p->findChild<DialogoCajero*>());
        const auto creadas = _falso->llamadas(kPedido, QStringLiteral("crear_cajero_app"));
        QCOMPARE(creadas.size(), 1);
        // The name is sent trimmed, "  Marta " becoming "Marta", followed by the PIN.
        QCOMPARE(creadas.at(0).args(), (QJsonArray{QStringLiteral("Marta"), QStringLiteral("2468")}));
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("Cajero creado."));
        QCOMPARE(tipo, Aviso::Exito);
        // A successful create reloads the list, making two list calls in all.
        QTRY_COMPARE(_falso->llamadas(kPedido, QStringLiteral("cajeros_admin_app")).size(), 2);
    }

    void editarCajero_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("ocultaPin"); // el servidor manda "pin" vacío y "tiene_pin"
        QTest::addColumn<QString>("pinTecleado");
        QTest::addColumn<bool>("guarda");
        QTest::addColumn<QString>("pinEnviado");
        // With a readable PIN and nothing typed, Ana's current 4821 is sent back unchanged.
        QTest::newRow("con PIN, sin teclear uno: conserva el actual") << 1 << false << "" << true << "4821";
        QTest::newRow("con PIN, teclea otro") << 1 << false << "5555" << true << "5555";
        // Luis has no PIN, so leaving the field empty is a validation error instead of a save.
        QTest::newRow("sin PIN, sin teclear: lo pide") << 2 << false << "" << false << "";
        QTest::newRow("sin PIN, teclea uno") << 2 << false << "13579" << true << "13579";
        // El vacío es «conservar» para ese servidor: el PIN no pasa por la caja.
        QTest::newRow("PIN oculto, sin teclear: manda vacío") << 1 << true << "" << true << "";
        QTest::newRow("PIN oculto, teclea otro") << 1 << true << "5555" << true << "5555";
        QTest::newRow("sin PIN oculto, sin teclear: lo pide") << 2 << true << "" << false << "";
    }
    void editarCajero()
    {
        QFETCH(int, id);
        QFETCH(bool, ocultaPin);
        QFETCH(QString, pinTecleado);
        QFETCH(bool, guarda);
        QFETCH(QString, pinEnviado);
        // In hidden mode, tiene_pin becomes true for Ana and Carmen (string PINs) and false for
        // Luis (PIN false), then every pin is blanked. Assigning o back through the QJsonValueRef
        // writes it into lista.
        QJsonArray lista = cajerosDeLaTienda();
        if (ocultaPin)
            for (QJsonValueRef v : lista) {
                QJsonObject o = v.toObject();
                o.insert(QStringLiteral("tiene_pin"), o.value(QStringLiteral("pin")).isString());
                o.insert(QStringLiteral("pin"), QString());
                v = o;
            }
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), lista);
        _falso->responder(kPedido, QStringLiteral("editar_cajero_app"), QJsonObject{{"ok", true}});
        auto* p = abrirAdmin();
        // The cards only exist once the list load has answered.
        QTRY_VERIFY(tarjetaDe(p, id));
        hijo<QPushButton>(tarjetaDe(p, id), "botonEditar")->click();
        auto* d = p->findChild<DialogoCajero*>();
        QVERIFY(d);
        QCOMPARE(hijo<QLabel>(d, "tituloDialogo")->text(), QStringLiteral("Editar cajero"));
        auto* nombre = hijo<QLineEdit>(d, "campoNombreCajero");
        auto* pin = hijo<QLineEdit>(d, "campoPinCajero");
        // The name field is prefilled with the current name, while the PIN field always starts
        // empty.
        QCOMPARE(nombre->text(), id == 1 ? QStringLiteral("Ana") : QStringLiteral("Luis"));
        QVERIFY(pin->text().isEmpty()); // el PIN guardado nunca se muestra
        teclear(nombre, QStringLiteral("Nuevo Nombre"));
        if (!pinTecleado.isEmpty()) teclear(pin, pinTecleado);
        hijo<QPushButton>(d, "botonGuardarCajero")->click();
        // A rejected save must not reach the server; the 50 ms wait lets any stray call arrive
        // before the log is checked.
        if (!guarda) {
            QCOMPARE(hijo<QLabel>(d, "errorPinCajero")->text(),
                     QStringLiteral("El PIN debe tener al menos 4 dígitos"));
            QTest::qWait(50);
            QVERIFY(_falso->llamadas(kPedido, QStringLiteral("editar_cajero_app")).isEmpty());
            return;
        }
        QTRY_VERIFY(!p->findChild<DialogoCajero*>());
        // Arguments are the id, the new name and the PIN chosen by the data row: kept, newly
        // typed, or empty in hidden mode.
        QCOMPARE(_falso->llamadas(kPedido, QStringLiteral("editar_cajero_app")).at(0).args(),
                 (QJsonArray{id, QStringLiteral("Nuevo Nombre"), pinEnviado}));
        QCOMPARE(ultimoAviso(p), QStringLiteral("Cambios guardados."));
        // A successful edit reloads the list once.
        QTRY_COMPARE(_falso->llamadas(kPedido, QStringLiteral("cajeros_admin_app")).size(), 2);
    }

    void guardarFallidoDejaElDialogoAbierto()
    {
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        // The connection is cut after 150 ms, so the saving state lasts long enough to be checked.
        _falso->programar(kPedido, QStringLiteral("editar_cajero_app"), Respuesta::cortar().conDemora(150));
        auto* p = abrirAdmin();
        QTRY_VERIFY(tarjetaDe(p, 1));
        hijo<QPushButton>(tarjetaDe(p, 1), "botonEditar")->click();
        auto* d = p->findChild<DialogoCajero*>();
        teclear(hijo<QLineEdit>(d, "campoNombreCajero"), QStringLiteral("Ana María"));
        auto* cancelar = hijo<QPushButton>(d, "botonCancelarCajero");
        hijo<QPushButton>(d, "botonGuardarCajero")->click();
        // Guardando: no se cancela ni se descarta tocando fuera.
        QVERIFY(!cancelar->isEnabled());
        QVERIFY(hijo<QWidget>(d, "cargandoCajero")->isVisible());
        // A click at (3, 3), the dialog's corner, stands in for touching outside the card while it
        // saves; the dialog must stay.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(p->findChild<DialogoCajero*>(), d);
        // A failed save shows its message in the PIN error label and keeps what was typed, so the
        // user can retry or cancel.
        QTRY_COMPARE(hijo<QLabel>(d, "errorPinCajero")->text(),
                     QStringLiteral("No se pudo guardar. Revisa la conexión."));
        QCOMPARE(p->findChild<DialogoCajero*>(), d);
        QCOMPARE(hijo<QLineEdit>(d, "campoNombreCajero")->text(), QStringLiteral("Ana María"));
        QVERIFY(cancelar->isEnabled());
        cancelar->click();
        QTRY_VERIFY(!p->findChild<DialogoCajero*>());
    }

    void papelQueFallaVuelve_data()
    {
        QTest::addColumn<QString>("interruptor");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<bool>("antes");
        QTest::newRow("quitar administrador") << "interruptorAdmin"
                                              << "fijar_cajero_admin_app" << true;
        QTest::newRow("poner contable") << "interruptorContable"
                                        << "fijar_cajero_contable_app" << false;
    }
    void papelQueFallaVuelve()
    {
        QFETCH(QString, interruptor);
        QFETCH(QString, metodo);
        QFETCH(bool, antes);
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        // The role call fails after 150 ms, leaving a window in which the switch shows its new
        // position.
        _falso->programar(kPedido, metodo,
                          Respuesta::errorOdoo("odoo.exceptions.AccessError", "No").conDemora(150));
        auto* p = abrirAdmin();
        QTRY_VERIFY(tarjetaDe(p, 1));
        auto* sw = tarjetaDe(p, 1)->findChild<Interruptor*>(interruptor);
        QCOMPARE(sw->isChecked(), antes);
        QTest::mouseClick(sw, Qt::LeftButton);
        // La tarjeta muestra el valor nuevo al momento…
        QCOMPARE(sw->isChecked(), !antes);
        QTRY_COMPARE(ultimoAviso(p), QStringLiteral("No se pudo guardar. Revisa la conexión."));
        // …y vuelve al anterior cuando el servidor no lo guarda.
        QCOMPARE(sw->isChecked(), antes);
        QVERIFY(sw->isEnabled());
        // The request carries Ana's id (1) and the new value, the opposite of antes.
        QCOMPARE(_falso->llamadas(kPedido, metodo).at(0).args(), (QJsonArray{1, !antes}));
        // After the revert Ana is still an administrator, so her card stays highlighted.
        QCOMPARE(tarjetaDe(p, 1)->property("destacada").toBool(), true);
    }

    void papelSinPinAvisa_data()
    {
        QTest::addColumn<QString>("interruptor");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("papeles");
        QTest::newRow("administrador") << "interruptorAdmin"
                                       << "fijar_cajero_admin_app"
                                       << "Luis es admin, pero necesita un PIN. Edítalo y ponle uno."
                                       << "Administrador · su PIN abre configuración";
        QTest::newRow("contable") << "interruptorContable"
                                  << "fijar_cajero_contable_app"
                                  << "Luis es contable, pero necesita un PIN. Edítalo y ponle uno."
                                  << "Contable · su PIN entra a Contabilidad";
    }
    void papelSinPinAvisa()
    {
        QFETCH(QString, interruptor);
        QFETCH(QString, metodo);
        QFETCH(QString, aviso);
        QFETCH(QString, papeles);
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        // The server accepts the change, yet Luis has no PIN, so an error-type notice warns that
        // the role cannot be used.
        _falso->responder(kPedido, metodo, QJsonObject{{"ok", true}});
        auto* p = abrirAdmin();
        QTRY_VERIFY(tarjetaDe(p, 2));
        auto* sw = tarjetaDe(p, 2)->findChild<Interruptor*>(interruptor);
        QTest::mouseClick(sw, Qt::LeftButton);
        Aviso::Tipo tipo = Aviso::Info;
        QTRY_COMPARE(ultimoAviso(p, &tipo), aviso);
        QCOMPARE(tipo, Aviso::Error);
        // El aviso no deshace el cambio.
        QVERIFY(sw->isChecked());
        // The request carries Luis's id (2) and true. His roles label then shows the new role's
        // line.
        QCOMPARE(_falso->llamadas(kPedido, metodo).at(0).args(), (QJsonArray{2, true}));
        QCOMPARE(hijo<QLabel>(tarjetaDe(p, 2), "papelesCajero")->text(), papeles);
    }

    void ambosPapelesALaVez()
    {
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        // Only the accountant call is answered, since Ana is already an administrator.
        _falso->responder(kPedido, QStringLiteral("fijar_cajero_contable_app"), QJsonObject{{"ok", true}});
        auto* p = abrirAdmin();
        QTRY_VERIFY(tarjetaDe(p, 1));
        QTest::mouseClick(tarjetaDe(p, 1)->findChild<Interruptor*>(QStringLiteral("interruptorContable")),
                          Qt::LeftButton);
        // With both roles the label joins the two lines with a newline, administrator first.
        QTRY_COMPARE(
            hijo<QLabel>(tarjetaDe(p, 1), "papelesCajero")->text(),
            QStringLiteral(
                "Administrador · su PIN abre configuración\nContable · su PIN entra a Contabilidad"));
        QVERIFY(ultimoAviso(p).isEmpty()); // tiene PIN: sin aviso
    }

    void archivar_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QString>("aviso");
        // "falla" is a normal reply carrying an "error" key, not a transport failure, and it must
        // still count as a failed archive.
        QTest::newRow("archivado") << true << Respuesta::resultado(QJsonObject{{"ok", true}})
                                   << "Luis archivado.";
        QTest::newRow("falla") << true << Respuesta::resultado(QJsonObject{{"error", "No se puede"}})
                               << "No se pudo archivar.";
        QTest::newRow("cancelado") << false << Respuesta::resultado(QJsonObject{{"ok", true}}) << "";
    }
    void archivar()
    {
        QFETCH(bool, confirma);
        QFETCH(Respuesta, respuesta);
        QFETCH(QString, aviso);
        _falso->responder(kPedido, QStringLiteral("cajeros_admin_app"), cajerosDeLaTienda());
        _falso->programar(kPedido, QStringLiteral("archivar_cajero_app"), respuesta);
        auto* p = abrirAdmin();
        QTRY_VERIFY(tarjetaDe(p, 2));
        hijo<QPushButton>(tarjetaDe(p, 2), "botonArchivar")->click();
        auto* pregunta = p->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"));
        QVERIFY(pregunta);
        QCOMPARE(hijo<QLabel>(pregunta, "tituloDialogo")->text(), QStringLiteral("Archivar cajero"));
        QCOMPARE(hijo<QLabel>(pregunta, "textoDialogo")->text(),
                 QStringLiteral(
                     "¿Archivar a Luis? Dejará de aparecer en la caja. No se borra su historial de ventas y "
                     "se puede restaurar desde Odoo."));
        QCOMPARE(hijo<QPushButton>(pregunta, "botonNo")->text(), QStringLiteral("Cancelar"));
        QCOMPARE(hijo<QPushButton>(pregunta, "botonSi")->text(), QStringLiteral("Archivar"));
        // Answering no must not call the server; the 100 ms wait lets a stray call show up in the
        // log.
        hijo<QPushButton>(pregunta, confirma ? "botonSi" : "botonNo")->click();
        if (!confirma) {
            QTest::qWait(100);
            QVERIFY(_falso->llamadas(kPedido, QStringLiteral("archivar_cajero_app")).isEmpty());
            return;
        }
        QTRY_COMPARE(ultimoAviso(p), aviso);
        // Archiving sends only the cashier's id.
        QCOMPARE(_falso->llamadas(kPedido, QStringLiteral("archivar_cajero_app")).at(0).args(),
                 QJsonArray{2});
        // Only a successful archive reloads the list, giving two loads; a failed one leaves the
        // single initial load.
        const int cargas = aviso == u"Luis archivado." ? 2 : 1;
        QTRY_COMPARE(_falso->llamadas(kPedido, QStringLiteral("cajeros_admin_app")).size(), cargas);
    }
};

// The Q_OBJECT class is declared in this source file, so its moc output is included right below
// for the slots to be registered.
QTEST_MAIN(PruebaCajeros)
#include "prueba_cajeros.moc"
