/*
 * Tests Navegador's screen stack and the application's close guard. Screens are shown, pushed,
 * replaced or cleared on a Navegador, and a coroutine awaiting a push receives the value the
 * pushed screen closes with, or an invalid QVariant when that screen is replaced instead. The
 * close tests start the whole app with arrancarTarin inside an EntornoPrueba with a failing
 * Notificaciones installed, then check that kiosk mode turns a window close into a confirmation
 * dialog. The kiosk flag comes from settings, where an unreadable value reads as off.
 */
#include "app/platform/gestor_ventana.h"
#include "app/platform/notificaciones.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "core/shell/kiosco.h"
#include "tests/support/entorno_prueba.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Bare screen told apart only by its object name, which lets checks identify stack entries.
class PantallaX : public Pantalla
{
public:
    explicit PantallaX(const QString& nombre) { setObjectName(nombre); }
};

// Notificaciones que fallan al iniciar: el arranque no debe detenerse.
class NotificacionesRotas : public Notificaciones
{
public:
    void iniciar(const QString&) override { throw std::runtime_error("sin servicio"); }
    void mostrar(const QString&, const QString&) override {}
};

// Suspends at co_await until the pushed screen leaves the stack, then stores the result and raises
// the flag the test polls; the push itself has already happened when the caller regains control,
// as the next checks rely on.
QCoro::Task<> empujarYGuardar(Navegador* nav, Pantalla* p, QVariant* destino, bool* listo)
{
    *destino = co_await nav->empujar(p);
    *listo = true;
}

template <typename T>
T* buscar(QWidget* raiz, const QString& nombre)
{
    return raiz->findChild<T*>(nombre);
}

} // namespace

class PruebaNavegador : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void empujarYEsperarResultado()
    {
        Navegador nav;
        nav.mostrar(new PantallaX(QStringLiteral("a")));
        auto* b = new PantallaX(QStringLiteral("b"));
        QVariant resultado;
        bool listo = false;
        // The returned task is not kept; the coroutine resumes on its own when b closes and writes
        // into these locals.
        empujarYGuardar(&nav, b, &resultado, &listo);
        QCOMPARE(nav.actual(), b);
        QCOMPARE(nav.profundidad(), 2);
        // cerrar(42) pops b and resumes the waiting coroutine with 42; QTRY_VERIFY spins the event
        // loop in case resumption is delayed.
        b->cerrar(42);
        QTRY_VERIFY(listo);
        QCOMPARE(resultado.toInt(), 42);
        QCOMPARE(nav.actual()->objectName(), QStringLiteral("a"));
    }

    void reemplazarYReemplazarTodo()
    {
        Navegador nav;
        nav.mostrar(new PantallaX(QStringLiteral("a")));
        auto* b = new PantallaX(QStringLiteral("b"));
        QVariant resultado = QStringLiteral("sin tocar");
        bool listo = false;
        empujarYGuardar(&nav, b, &resultado, &listo);
        // Quien esperaba a la reemplazada recibe un resultado nulo, sin colgarse.
        nav.reemplazar(new PantallaX(QStringLiteral("c")));
        QCOMPARE(nav.profundidad(), 2);
        QCOMPARE(nav.actual()->objectName(), QStringLiteral("c"));
        QTRY_VERIFY(listo);
        QVERIFY(!resultado.isValid());

        // A QPointer on screen "a" shows whether reemplazarTodo destroys the old screens; QTRY
        // allows that destruction to be deferred.
        QPointer<Pantalla> a = nav.findChild<Pantalla*>(QStringLiteral("a"));
        nav.reemplazarTodo(new PantallaX(QStringLiteral("d")));
        QCOMPARE(nav.profundidad(), 1);
        QCOMPARE(nav.actual()->objectName(), QStringLiteral("d"));
        QTRY_VERIFY(a.isNull());
    }

    void volverRespetaPuedeVolver()
    {
        // A screen that refuses back navigation; volver() must leave it on top of the stack.
        struct Fija : Pantalla
        {
            bool puedeVolver() const override { return false; }
        };
        Navegador nav;
        nav.mostrar(new PantallaX(QStringLiteral("a")));
        auto* f = new Fija;
        nav.mostrar(f);
        f->volver();
        QCOMPARE(nav.actual(), f);
    }

    // Without kiosk mode the window closes without asking; in kiosk mode a dialog asks, and only
    // "botonSi" lets it close, while "botonNo" or Escape (empty button name) keep it open.
    void guardaDeCierre_data()
    {
        QTest::addColumn<bool>("kiosco");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<bool>("cierra");
        QTest::newRow("sin quiosco cierra sin preguntar") << false << QString() << true;
        QTest::newRow("quiosco: seguir vendiendo") << true << "botonNo" << false;
        QTest::newRow("quiosco: cerrar Tarín") << true << "botonSi" << true;
        QTest::newRow("quiosco: descartar el diálogo") << true << "" << false;
    }
    void guardaDeCierre()
    {
        QFETCH(bool, kiosco);
        QFETCH(QString, boton);
        QFETCH(bool, cierra);

        EntornoPrueba entorno;
        Kiosco::fijar(kiosco);
        Notificaciones::instalar(std::make_unique<NotificacionesRotas>());

        auto* ventana = new QWidget;
        ventana->resize(800, 600);
        // Clearing the window manager first means the one read below comes from this row's startup
        // rather than a previous row.
        GestorVentana::instalar(nullptr);
        TarinApp* raiz = arrancarTarin(ventana, {});
        QVERIFY(raiz);
        ventana->show();
        // Kiosk mode switches three window traits together: close prevented, full screen and no
        // frame.
        QCOMPARE(GestorVentana::de()->cierrePrevenido(), kiosco);
        QCOMPARE(GestorVentana::de()->esPantallaCompleta(), kiosco);
        QCOMPARE(bool(ventana->windowFlags() & Qt::FramelessWindowHint), kiosco);

        QPointer<QWidget> vivo(ventana);
        // With WA_DeleteOnClose an accepted close deletes the window, so the QPointer going null
        // proves the close went through.
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->close();
        if (kiosco) {
            QVERIFY(vivo);
            QVERIFY(ventana->isVisible());
            Dialogo* d = nullptr;
            QTRY_VERIFY((d = raiz->findChild<Dialogo*>(QStringLiteral("dialogoPregunta"))));
            QCOMPARE(buscar<QLabel>(d, QStringLiteral("tituloDialogo"))->text(), QStringLiteral("¿Cerrar Tarín?"));
            QCOMPARE(buscar<QPushButton>(d, QStringLiteral("botonNo"))->text(), QStringLiteral("Seguir vendiendo"));
            QCOMPARE(buscar<QPushButton>(d, QStringLiteral("botonSi"))->text(), QStringLiteral("Cerrar Tarín"));
            // Un segundo intento mientras pregunta no abre otro diálogo
            ventana->close();
            // Events are processed so a second dialog, if one were opened, would exist before
            // counting.
            QCoreApplication::processEvents();
            QCOMPARE(raiz->findChildren<Dialogo*>(QStringLiteral("dialogoPregunta")).size(), 1);
            if (boton.isEmpty())
                QTest::keyClick(d, Qt::Key_Escape);
            else
                buscar<QPushButton>(d, boton)->click();
        }
        if (cierra) {
            QTRY_VERIFY(vivo.isNull());
        } else {
            // A refused close has no event to wait for, so a short fixed pause lets any late close
            // happen before checking the window survived.
            QTest::qWait(50);
            QVERIFY(vivo);
            QVERIFY(ventana->isVisible());
            // Se puede volver a pedir el cierre y la pregunta aparece otra vez.
            ventana->close();
            QTRY_VERIFY(raiz->findChild<Dialogo*>(QStringLiteral("dialogoPregunta")));
            // The window is deleted by hand because its close was refused.
            delete ventana;
        }
        // Clears the global notification service so the next row starts without the failing one.
        Notificaciones::instalar(nullptr);
    }

    // With an empty stack there is no screen to show the question on, so even in kiosk mode the
    // close goes through and the window is deleted.
    void cierreSinPantallaDestruyeDeInmediato()
    {
        EntornoPrueba entorno;
        Kiosco::fijar(true);
        auto* ventana = new QWidget;
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        GestorVentana::instalar(nullptr);
        Notificaciones::instalar(std::make_unique<NotificacionesRotas>());
        TarinApp* raiz = arrancarTarin(ventana, {});
        ventana->show();
        // Sin pantalla actual no hay a quién preguntar
        raiz->navegador()->sacar(raiz->navegador()->actual());
        // Removing the last screen is polled because it may complete after the event loop runs.
        QTRY_COMPARE(raiz->navegador()->profundidad(), 0);
        QPointer<QWidget> vivo(ventana);
        ventana->close();
        QTRY_VERIFY(vivo.isNull());
        Notificaciones::instalar(nullptr);
    }

    // A non-boolean "modo_kiosco" setting reads as off; Kiosco::fijar(true) then turns it on.
    void kioscoIlegibleEsApagado()
    {
        EntornoPrueba entorno;
        entorno.ajustes().fijar(QStringLiteral("modo_kiosco"), QStringLiteral("quizás"));
        QVERIFY(!Kiosco::activo());
        Kiosco::fijar(true);
        QVERIFY(Kiosco::activo());
    }
};

QTEST_MAIN(PruebaNavegador)
#include "prueba_navegador.moc"
