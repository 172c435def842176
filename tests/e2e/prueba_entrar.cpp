// Entrada a la tienda de punta a punta contra tarin-tienda: pantallas reales, HTTP real, ajustes en archivo.

#include "app/platform/credenciales_llavero.h"
#include "app/platform/gestor_ventana.h"
#include "app/server/pantalla_cambiar_clave.h"
#include "app/server/pantalla_crear_cuenta.h"
#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/tarin_app.h"
#include "app/ui/aviso_error.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Clears the line edit found under raiz by object name, then puts the text in through insert(), so
// the field gets the whole string, accents included, the way typing would.
void escribir(QWidget* raiz, const char* campo, const QString& texto)
{
    auto* c = hijo<QLineEdit>(raiz, campo);
    c->clear();
    c->insert(texto); // como al escribir; keyClicks no sabe de tildes
}

QString avisoDe(QWidget* w)
{
    // Looks only at the first AvisoError under w. It yields an empty string when there is none or
    // when it is hidden relative to w, so a test can compare against an exact message or expect no
    // message at all.
    auto* a = w->findChild<AvisoError*>();
    return a && a->isVisibleTo(w) ? a->texto() : QString();
}

} // namespace

// Each slot drives real screens and real HTTP against one ServidorTienda that is started once for
// the whole run. Most slots build their own EntornoPrueba, so remembered settings and credentials
// start empty unless the slot seeds them.
class PruebaEntrar : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServidorTienda> _tienda;

private Q_SLOTS:
    void initTestCase()
    {
        _tienda = std::make_unique<ServidorTienda>();
        // Two shops share the user ana but have different passwords, so the password only works
        // when the matching shop is chosen. The third shop is created with the extra true flag,
        // and claveTemporalObligaACambiarla relies on that flag to force a password change.
        QVERIFY(_tienda->crearTienda(QStringLiteral("mitienda"), QStringLiteral("ana"), QStringLiteral("secreta1")));
        QVERIFY(_tienda->crearTienda(QStringLiteral("otra"), QStringLiteral("ana"), QStringLiteral("secreta2")));
        QVERIFY(_tienda->crearTienda(QStringLiteral("nueva"), QStringLiteral("luis"), QStringLiteral("temporal1"),
                                     true));
        // If the server fails to start, its last error becomes the failure message, and no slot
        // can run against it.
        QVERIFY2(_tienda->iniciar(), qPrintable(_tienda->ultimoError()));
        // Both variables point at the same local base, so login and the shop-request service both
        // hit this server. Slots that repoint one of them set it back to this base before they
        // return.
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        qputenv("TARIN_SERVICIO", _tienda->base().toUtf8());
    }

    void entraYRecuerda()
    {
        EntornoPrueba entorno;
        Navegador nav;
        auto* p = new PantallaEntrar;
        nav.mostrar(p);
        // Sin tiendas recordadas: campo de texto, no lista
        QVERIFY(p->modoNueva());
        QVERIFY(hijo<QLineEdit>(p, "campoTienda")->isVisibleTo(p));
        QVERIFY(!hijo<QComboBox>(p, "comboTiendas")->isVisibleTo(p));

        // The shop and user are typed with padding and mixed case. The checks below show they are
        // stored trimmed and lowercased: "  MiTienda " becomes "mitienda" and " ana " becomes
        // "ana".
        escribir(p, "campoTienda", QStringLiteral("  MiTienda "));
        escribir(p, "campoUsuario", QStringLiteral(" ana "));
        escribir(p, "campoClave", QStringLiteral("secreta1"));
        // Return in the password field submits the form just as the button does.
        QTest::keyClick(hijo<QLineEdit>(p, "campoClave"), Qt::Key_Return);
        // QTRY is needed because the login finishes asynchronously over HTTP, after the key press
        // returns.
        QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));
        auto* principal = qobject_cast<PantallaPrincipal*>(nav.actual());
        QCOMPARE(nav.profundidad(), 1);
        QVERIFY(!principal->empresa().isEmpty());

        QCOMPARE(entorno.ajustes().texto(Recordado::kUltimaTienda), QStringLiteral("mitienda"));
        QCOMPARE(entorno.ajustes().texto(Recordado::kUltimoUsuario), QStringLiteral("ana"));
        QCOMPARE(entorno.ajustes().lista(Recordado::kTiendas), QStringList{QStringLiteral("mitienda")});
        // The password is read back from the credentials store, not from the settings.
        QCOMPARE(entorno.credenciales().datos.value(Recordado::kUltimaClave), QStringLiteral("secreta1"));
        // La contraseña nunca va al archivo de ajustes
        QFile ini(entorno.ajustes().ruta());
        // The raw ini file is read so that the password text is proven absent anywhere in it, not
        // merely under the expected keys.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("secreta1"));
    }

    void sinRecordarBorraLaClave()
    {
        EntornoPrueba entorno;
        // A stale password ("vieja") is seeded first, so the test proves that logging in with the
        // remember box unchecked deletes it rather than just not writing a new one.
        entorno.credenciales().datos.insert(Recordado::kUltimaClave, QStringLiteral("vieja"));
        Navegador nav;
        auto* p = new PantallaEntrar;
        nav.mostrar(p);
        escribir(p, "campoTienda", QStringLiteral("mitienda"));
        escribir(p, "campoUsuario", QStringLiteral("ana"));
        escribir(p, "campoClave", QStringLiteral("secreta1"));
        hijo<QCheckBox>(p, "recordarClave")->setChecked(false);
        hijo<QPushButton>(p, "botonEntrar")->click();
        QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));
        QVERIFY(!entorno.credenciales().datos.contains(Recordado::kUltimaClave));
    }

    // El arranque que corren los usuarios pone el llavero del sistema: la clave recordada sobrevive a un
    // reinicio y el segundo arranque entra solo.
    void recordadaSobreviveAlReinicio()
    {
        QTemporaryDir dir;
        // The settings go to an ini file inside a temporary directory, which is removed when dir
        // leaves scope, so the user's real settings stay untouched.
        Ajustes::instalar(std::make_unique<AjustesIni>(dir.filePath(QStringLiteral("tarin.ini"))));
        // With no credentials store installed, arrancarTarin picks its own; the dynamic_cast check
        // after the first start shows that this is CredencialesLlavero.
        Credenciales::instalar(nullptr);
        // Mimics a user launch: it clears the window manager, boots the app into a new 1024x768
        // top-level widget and shows it. It returns both the widget and the app so the caller can
        // delete the window afterwards.
        const auto arrancar1 = [] {
            GestorVentana::instalar(nullptr);
            auto* v = new QWidget;
            v->resize(1024, 768);
            TarinApp* raiz = arrancarTarin(v, {});
            v->show();
            return std::pair{v, raiz};
        };

        auto [v1, raiz1] = arrancar1();
        QVERIFY(dynamic_cast<CredencialesLlavero*>(&Credenciales::de()));
        auto* p = qobject_cast<PantallaEntrar*>(raiz1->navegador()->actual());
        QVERIFY(p);
        escribir(p, "campoTienda", QStringLiteral("mitienda"));
        escribir(p, "campoUsuario", QStringLiteral("ana"));
        escribir(p, "campoClave", QStringLiteral("secreta1"));
        // On this launch path the remember box starts checked, so a successful login should write
        // the password to the system keychain.
        QVERIFY(hijo<QCheckBox>(p, "recordarClave")->isChecked());
        hijo<QPushButton>(p, "botonEntrar")->click();
        // The 15 s timeout covers a real keychain write plus a real HTTP login.
        QTRY_VERIFY_WITH_TIMEOUT(raiz1->findChild<PantallaPrincipal*>(), 15000);
        // Un llavero que funciona no da el aviso.
        QVERIFY(!avisos(v1).contains(QStringLiteral("No se pudo guardar la contraseña en este equipo.")));
        // Deleting the window tears down the first app instance before the persistence checks and
        // the second launch.
        delete v1;

        // Otro proceso: nada del primero queda en memoria.
        Credenciales::instalar(nullptr);
        CredencialesLlavero otro;
        // A brand-new CredencialesLlavero, with the global store uninstalled, can only find the
        // password through the system keychain, not through anything the first instance kept in
        // memory.
        auto leida = arrancar(otro.leer(Recordado::kUltimaClave));
        ESPERAR(leida);
        QCOMPARE(*leida->valor, QStringLiteral("secreta1"));
        QFile ini(dir.filePath(QStringLiteral("tarin.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("secreta1"));

        // The second launch reuses the same ini file and keychain, and it must reach the main
        // screen without any typing.
        auto [v2, raiz2] = arrancar1();
        QTRY_VERIFY_WITH_TIMEOUT(raiz2->findChild<PantallaPrincipal*>(), 15000);
        delete v2;

        // Deletes the test password from the real keychain, then uninstalls the global settings,
        // credentials and window manager so that later slots start from their own environment.
        auto borrada = arrancar(otro.borrar(Recordado::kUltimaClave));
        ESPERAR(borrada);
        Credenciales::instalar(nullptr);
        Ajustes::instalar(nullptr);
        GestorVentana::instalar(nullptr);
    }

    // Sin almacén del sistema se entra igual y se dice una sola vez que la clave no quedó guardada.
    void almacenRotoSeDiceUnaVez()
    {
        const QString texto = QStringLiteral("No se pudo guardar la contraseña en este equipo.");
        // Each round builds a new EntornoPrueba whose store fails. The warning must appear only in
        // the first round, so whatever records that it was already shown outlives a single
        // EntornoPrueba.
        for (int vez = 0; vez < 2; ++vez) {
            EntornoPrueba entorno;
            entorno.credenciales().fallar = true;
            Navegador nav;
            nav.resize(1024, 768);
            nav.show();
            auto* p = new PantallaEntrar;
            nav.mostrar(p);
            escribir(p, "campoTienda", QStringLiteral("mitienda"));
            escribir(p, "campoUsuario", QStringLiteral("ana"));
            escribir(p, "campoClave", QStringLiteral("secreta1"));
            hijo<QPushButton>(p, "botonEntrar")->click();
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PantallaPrincipal*>(nav.actual()), 15000);
            QCOMPARE(avisos(&nav).contains(texto), vez == 0);
        }
    }

    // Each row gives the shop text, the password and the exact warning expected; the user is
    // always ana.
    void errores_data()
    {
        QTest::addColumn<QString>("tienda");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("clave equivocada") << "mitienda" << "mala" << "Usuario o contraseña incorrectos";
        // A shop made only of spaces trims to empty and gets the "write the name" prompt. An inner
        // space ("mi tienda") gets the longer message with an example instead.
        QTest::newRow("tienda vacía") << "  " << "x"
                                      << "Escribe el nombre corto de tu tienda. Lo encuentras en tu correo de acceso.";
        QTest::newRow("con espacios") << "mi tienda" << "x"
                                      << "El nombre corto de tu tienda va sin espacios ni símbolos — por ejemplo "
                                         "\"bodeguita\", no \"Internet Bodeguita\". Está en tu "
                                         "correo de acceso.";
    }
    // After any failure the screen must stay current, idle and enabled, and it must not record a
    // last shop.
    void errores()
    {
        QFETCH(QString, tienda);
        QFETCH(QString, clave);
        QFETCH(QString, mensaje);
        EntornoPrueba entorno;
        Navegador nav;
        auto* p = new PantallaEntrar;
        nav.mostrar(p);
        escribir(p, "campoTienda", tienda);
        escribir(p, "campoUsuario", QStringLiteral("ana"));
        escribir(p, "campoClave", clave);
        hijo<QPushButton>(p, "botonEntrar")->click();
        // Waiting until the screen is no longer busy first ensures the warning is read after the
        // request has ended, not while it is still in flight.
        QTRY_VERIFY(!p->ocupado());
        QTRY_COMPARE(avisoDe(p), mensaje);
        QCOMPARE(nav.actual(), p);
        QVERIFY(hijo<QPushButton>(p, "botonEntrar")->isEnabled());
        QVERIFY(entorno.ajustes().texto(Recordado::kUltimaTienda).isEmpty());
    }

    void claveTemporalObligaACambiarla()
    {
        EntornoPrueba entorno;
        Navegador nav;
        auto* p = new PantallaEntrar;
        nav.mostrar(p);
        // The shop "nueva" was created with the flag, so a correct login lands on
        // PantallaCambiarClave instead of the main screen.
        escribir(p, "campoTienda", QStringLiteral("nueva"));
        escribir(p, "campoUsuario", QStringLiteral("luis"));
        escribir(p, "campoClave", QStringLiteral("temporal1"));
        hijo<QPushButton>(p, "botonEntrar")->click();
        QTRY_VERIFY(qobject_cast<PantallaCambiarClave*>(nav.actual()));
        auto* c = nav.actual();
        c->volver(); // "atrás" no la deja
        QCOMPARE(nav.actual(), c);

        // First five characters are tried, below the six-character minimum, then two passwords
        // that differ. Only the third attempt, with matching passwords submitted with Return, goes
        // through.
        escribir(c, "campoNueva", QStringLiteral("12345"));
        escribir(c, "campoRepetida", QStringLiteral("12345"));
        hijo<QPushButton>(c, "botonGuardar")->click();
        QTRY_COMPARE(avisoDe(c), QStringLiteral("La contraseña debe tener al menos 6 caracteres."));
        escribir(c, "campoNueva", QStringLiteral("123456"));
        escribir(c, "campoRepetida", QStringLiteral("123457"));
        hijo<QPushButton>(c, "botonGuardar")->click();
        QTRY_COMPARE(avisoDe(c), QStringLiteral("Las dos contraseñas no coinciden."));
        escribir(c, "campoRepetida", QStringLiteral("123456"));
        QTest::keyClick(hijo<QLineEdit>(c, "campoRepetida"), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));
        // El cambio de clave no toca lo recordado: la clave recordada sigue siendo la temporal
        QCOMPARE(entorno.credenciales().datos.value(Recordado::kUltimaClave), QStringLiteral("temporal1"));

        // Lo recordado sigue con la clave temporal: la entrada automática falla y se escribe la nueva,
        // que sirve y ya no pide cambiarla.
        auto* otra = new PantallaEntrar;
        // Replacing the whole stack with a new login screen makes it try the remembered shop, user
        // and password on its own. That attempt fails because the stored password is still
        // temporal1.
        nav.reemplazarTodo(otra);
        QTRY_COMPARE(avisoDe(otra), QStringLiteral("Usuario o contraseña incorrectos"));
        escribir(otra, "campoClave", QStringLiteral("123456"));
        // After the failed automatic attempt the remembered shop is still selected, so only the
        // password has to be retyped.
        QCOMPARE(otra->tienda(), QStringLiteral("nueva"));
        hijo<QPushButton>(otra, "botonEntrar")->click();
        QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));
    }

    // Con tienda, usuario y clave recordados entra sola; tras cerrar sesión ya no.
    void entradaAutomaticaUnaVez()
    {
        EntornoPrueba entorno;
        // Seeds the last shop, the last user and the stored password, which is everything the
        // screen needs to log in unattended.
        entorno.ajustes().fijar(Recordado::kUltimaTienda, QStringLiteral("mitienda"));
        entorno.ajustes().fijar(Recordado::kUltimoUsuario, QStringLiteral("ana"));
        entorno.credenciales().datos.insert(Recordado::kUltimaClave, QStringLiteral("secreta1"));
        entorno.ajustes().fijar(QStringLiteral("tarin_onboarding_pin"), true);
        Navegador nav;
        nav.mostrar(new PantallaEntrar);
        // Nothing is typed: the screen logs in by itself.
        QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));

        // Se sale desde la pestaña "Más"
        auto* salir = nav.actual()->findChild<QWidget*>(QStringLiteral("entradaCerrarSesion"));
        QVERIFY(salir);
        // Logging out returns to a single login screen and erases the stored password, but it
        // keeps the user and the shop filled in.
        QTest::mouseClick(salir, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PantallaEntrar*>(nav.actual()));
        auto* p = qobject_cast<PantallaEntrar*>(nav.actual());
        QCOMPARE(nav.profundidad(), 1);
        QVERIFY(!entorno.credenciales().datos.contains(Recordado::kUltimaClave));
        QTRY_COMPARE(hijo<QLineEdit>(p, "campoUsuario")->text(), QStringLiteral("ana"));
        QCOMPARE(p->tienda(), QStringLiteral("mitienda"));
        // Waits 300 ms to show that no second automatic attempt starts: the screen stays current
        // and idle, and the password field stays empty.
        QTest::qWait(300);
        QCOMPARE(nav.actual(), p);
        QVERIFY(!p->ocupado());
        QVERIFY(hijo<QLineEdit>(p, "campoClave")->text().isEmpty());
    }

    void ordenDeTiendasRecordadas()
    {
        EntornoPrueba entorno;
        // Seeding one remembered shop makes the screen open in dropdown mode, which the wait
        // inside entrar checks.
        entorno.ajustes().fijar(Recordado::kTiendas, QStringList{QStringLiteral("mitienda")});
        auto entrar = [&](const QString& tienda, const QString& clave) {
            // The stored password is cleared on every round, so the screen never logs in by itself
            // and each round goes through the form.
            entorno.credenciales().datos.clear(); // sin entrada automática
            Navegador nav;
            auto* p = new PantallaEntrar;
            nav.mostrar(p);
            QTRY_VERIFY(!p->modoNueva());
            auto* combo = hijo<QComboBox>(p, "comboTiendas");
            const int i = combo->findText(tienda);
            if (i >= 0) {
                // setCurrentIndex does not emit activated, which Qt sends only for user choices,
                // so it is emitted by hand to run the screen's handling of a user pick.
                combo->setCurrentIndex(i);
                Q_EMIT combo->activated(i);
            }
            escribir(p, "campoUsuario", QStringLiteral("ana"));
            escribir(p, "campoClave", clave);
            // If the wanted shop is not in the list, the selection did not change it. In that case
            // the last entry, kAgregar, switches the screen to new-shop mode with an empty field.
            if (tienda != p->tienda()) {
                // "Agregar nueva sucursal" es la última opción del desplegable
                QCOMPARE(combo->itemText(combo->count() - 1), PantallaEntrar::kAgregar);
                combo->setCurrentIndex(combo->count() - 1);
                Q_EMIT combo->activated(combo->count() - 1);
                QVERIFY(p->modoNueva());
                QVERIFY(hijo<QLineEdit>(p, "campoTienda")->text().isEmpty());
                escribir(p, "campoTienda", tienda);
            }
            hijo<QPushButton>(p, "botonEntrar")->click();
            QTRY_VERIFY(qobject_cast<PantallaPrincipal*>(nav.actual()));
        };
        // The list starts as ["mitienda"]. Logging into "otra" adds it at the front, giving
        // ["otra", "mitienda"].
        entrar(QStringLiteral("otra"), QStringLiteral("secreta2"));
        QCOMPARE(entorno.ajustes().lista(Recordado::kTiendas), (QStringList{"otra", "mitienda"}));
        // Logging back into "mitienda", which is already listed, leaves the list order unchanged;
        // only the last shop becomes "mitienda".
        entrar(QStringLiteral("mitienda"), QStringLiteral("secreta1"));
        QCOMPARE(entorno.ajustes().lista(Recordado::kTiendas), (QStringList{"otra", "mitienda"}));
        QCOMPARE(entorno.ajustes().texto(Recordado::kUltimaTienda), QStringLiteral("mitienda"));
    }

    void sesionVencidaSeRenuevaSola()
    {
        ServidorTienda corta;
        QVERIFY(corta.crearTienda(QStringLiteral("corta"), QStringLiteral("ana"), QStringLiteral("secreta1")));
        // This separate server gets duracionSesion(1), and the 1600 ms pause below is meant to
        // outlast that session.
        corta.duracionSesion(1);
        QVERIFY(corta.iniciar());
        // Only the login server is repointed here; it is set back to the main server at the end of
        // the slot.
        qputenv("TARIN_SERVIDOR", corta.base().toUtf8());
        // Lo que la corrutina escribe vive con ella: si la prueba se rinde antes, no toca memoria muerta.
        auto d = arrancar([]() -> QCoro::Task<QStringList> {
            const OdooPtr o = co_await Odoo::entrar(QStringLiteral("corta"), QStringLiteral("ana"), QStringLiteral("secreta1"));
            const QString e1 = co_await o->nombreEmpresa();
            co_await tarin::pausa(std::chrono::milliseconds(1600));
            const QString e2 = co_await o->nombreEmpresa();
            co_return QStringList{e1, e2};
        }());
        // arrancar returns a handle that is polled through listo, error and valor until the task
        // has finished.
        QTRY_VERIFY_WITH_TIMEOUT(d->listo, 15000);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        QVERIFY(!d->valor->at(0).isEmpty());
        // The second call returns the same company name after the pause, so it succeeded even
        // though the first session should have expired by then.
        QCOMPARE(d->valor->at(1), d->valor->at(0));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
    }

    void solicitudDeTienda()
    {
        EntornoPrueba entorno;
        Navegador nav;
        auto* p = new PantallaCrearCuenta;
        nav.mostrar(p);
        // An empty submit names the required fields and sends nothing.
        hijo<QPushButton>(p, "botonEnviar")->click();
        QTRY_COMPARE(avisoDe(p), QStringLiteral("Completa negocio, tu nombre, el usuario, WhatsApp y correo."));

        escribir(p, "campoNegocio", QStringLiteral("Colmado Doña Rosa"));
        escribir(p, "campoDueno", QStringLiteral("Rosa Pérez"));
        escribir(p, "campoUsuarioDeseado", QStringLiteral("rosa"));
        escribir(p, "campoWhatsapp", QStringLiteral("809 555 0101"));
        escribir(p, "campoCorreo", QStringLiteral("rosa@example.com"));
        // Index 1 of the business-type combo arrives at the server as "supermercado", and the
        // checked credit option becomes the one entry in "features".
        hijo<QComboBox>(p, "comboGiro")->setCurrentIndex(1);
        hijo<QCheckBox>(p, "opcionCredito")->setChecked(true);
        hijo<QPushButton>(p, "botonEnviar")->click();
        QTRY_VERIFY(hijo<QWidget>(p, "vistaConfirmacion")->isVisibleTo(p));
        // The server must hold exactly one request, which shows the earlier empty submit was never
        // sent.
        const QJsonArray s = _tienda->solicitudes();
        QCOMPARE(s.size(), 1);
        const QJsonObject o = s.first().toObject();
        QCOMPARE(o.value(QStringLiteral("negocio")).toString(), QStringLiteral("Colmado Doña Rosa"));
        QCOMPARE(o.value(QStringLiteral("giro")).toString(), QStringLiteral("supermercado"));
        QCOMPARE(o.value(QStringLiteral("features")).toArray(), QJsonArray{QStringLiteral("credito")});
        hijo<QPushButton>(p, "botonVolver")->click();
        // Going back from the confirmation view leaves the navigator at depth 0.
        QTRY_COMPARE(nav.profundidad(), 0);
    }

    void solicitudSinRedCopiaElTexto()
    {
        EntornoPrueba entorno;
        // Un puerto cerrado de este equipo
        QTcpServer cerrado;
        // Listening and then closing yields a local port where nothing is listening, so the
        // request to the service fails.
        QVERIFY(cerrado.listen(QHostAddress::LocalHost));
        const quint16 puerto = cerrado.serverPort();
        cerrado.close();
        qputenv("TARIN_SERVICIO", QStringLiteral("http://127.0.0.1:%1").arg(puerto).toUtf8());
        Navegador nav;
        auto* p = new PantallaCrearCuenta;
        nav.mostrar(p);
        escribir(p, "campoNegocio", QStringLiteral("Ferretería Lucas"));
        escribir(p, "campoDueno", QStringLiteral("Lucas"));
        escribir(p, "campoUsuarioDeseado", QStringLiteral("lucas"));
        escribir(p, "campoWhatsapp", QStringLiteral("8095550000"));
        escribir(p, "campoCorreo", QStringLiteral("l@example.com"));
        hijo<QPushButton>(p, "botonEnviar")->click();
        QTRY_COMPARE(avisoDe(p), QStringLiteral("No pudimos enviar ahora (revisa tu conexión). Copiamos tu "
                                                "solicitud; intenta de nuevo."));
        // On failure the request is formatted as plain text and copied to the clipboard, one line
        // per field, with a heading line and a blank line first.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Solicitud de tienda Tarín\n\nNegocio: Ferretería Lucas\nDueño: Lucas\n"
                                "Usuario deseado: lucas\nWhatsApp: 8095550000\n"
                                "Correo (validar suscripción): l@example.com\n"));
        // Lo escrito se conserva
        QCOMPARE(hijo<QLineEdit>(p, "campoNegocio")->text(), QStringLiteral("Ferretería Lucas"));
        // Points the service back at the main server so the slots after this one reach it.
        qputenv("TARIN_SERVICIO", _tienda->base().toUtf8());
    }

    // Tears down the shared server after all slots have run.
    void cleanupTestCase() { _tienda.reset(); }
};

QTEST_MAIN(PruebaEntrar)
#include "prueba_entrar.moc"
