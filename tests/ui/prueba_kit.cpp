/*
 * Exercises the app's touch widget kit with Qt Test: each slot builds widgets on a visible host or
 * a bare parent, drives them with simulated mouse, key and touch events, and checks state, emitted
 * signals and a minimum touch height of 40 px. Dialogs and sheets that return coroutine results
 * are started with guardarEn, which fills a Resultado that the slot then polls with QTRY_VERIFY.
 * Slots that depend on the current month install a RelojPrueba through instalarReloj, and cleanup
 * removes it after every slot. initTestCase applies the real stylesheet once, because the measured
 * heights depend on it.
 */
#include "app/shell/tarin_app.h"
#include "app/ui/adaptable.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_mes.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/insignia.h"
#include "app/ui/interruptor.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/pantalla_muestrario.h"
#include "app/ui/teclado_numerico.h"
#include "core/platform/reloj.h"
#include "tests/support/buscar.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Resultado de una tarea esperada en segundo plano; la prueba espera a `listo`.
template <typename T> struct Resultado
{
    // Set only after the awaited task hands back its value; until then valor holds its
    // value-initialized default, so tests must check listo before reading it.
    bool listo = false;
    T valor{};
};

// Callers drop the returned task and poll r->listo instead, so r must outlive the awaited task; a
// test that destroys the widget first keeps its Resultado outside that scope.
template <typename T> QCoro::Task<> guardarEn(QCoro::Task<T> tarea, Resultado<T>* r)
{
    // If tarea throws, the exception goes to the discarded task, listo stays false and the QTRY
    // wait on it times out.
    r->valor = co_await std::move(tarea);
    r->listo = true;
}

// Anfitrión visible donde se abren las capas.
struct Anfitrion : QWidget
{
    // Shown on construction so that layers opened on it are visible and can take focus, keys and
    // clicks.
    explicit Anfitrion(QSize tam = {800, 600})
    {
        resize(tam);
        show();
    }
};

// Arrastre vertical con el botón izquierdo, como lo manda un ratón o una pantalla táctil simple.
// Con `msPorPaso` los eventos llevan su momento (para la inercia); sin él, todos el instante 0.
void arrastrar(QWidget* w, QPoint desde, int dy, int msPorPaso = 0, int pausaAlSoltar = 0)
{
    // With timing the clock starts at 1000 and moves forward; for example msPorPaso 10 and
    // pausaAlSoltar 5 give a press at 1000, moves at 1010, 1020, 1030 and 1040, and a release at
    // 1045.
    quint64 t = msPorPaso > 0 ? 1000 : 0;
    // t is captured by reference so each event carries the time reached so far.
    auto enviar = [w, &t](QEvent::Type tipo, QPoint p, Qt::MouseButtons botones) {
        // The global position is mapped from w so handlers that read either coordinate see the
        // same point.
        QMouseEvent e(tipo, p, w->mapToGlobal(p), Qt::LeftButton, botones, Qt::NoModifier);
        e.setTimestamp(t);
        // sendEvent delivers synchronously, so the whole drag has been handled when arrastrar
        // returns.
        QApplication::sendEvent(w, &e);
    };
    enviar(QEvent::MouseButtonPress, desde, Qt::LeftButton);
    // Four equal moves by integer division: dy of -120 gives offsets -30, -60, -90 and -120.
    for (int paso = 1; paso <= 4; ++paso) {
        t += msPorPaso;
        enviar(QEvent::MouseMove, desde + QPoint(0, dy * paso / 4), Qt::LeftButton);
    }
    // A long pause before the release makes the final movement look stale, which the inertia test
    // uses to expect no flick.
    t += pausaAlSoltar;
    enviar(QEvent::MouseButtonRelease, desde + QPoint(0, dy), Qt::NoButton);
}

void instalarReloj(const QDateTime& ahora)
{
    // Any previous clock is replaced; cleanup installs nullptr so no fixed time leaks into the
    // next slot.
    Reloj::instalar(std::make_unique<RelojPrueba>(ahora));
}

} // namespace

class PruebaKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Con la hoja de estilo real: los altos de toque dependen de ella.
        aplicarApariencia();
    }

    // Runs after every slot, including those that never installed a clock.
    void cleanup() { Reloj::instalar(nullptr); }

    // Visibility follows the text: hidden while empty, shown once text is set, hidden again when
    // cleared.
    void avisoErrorSeMuestraSoloConTexto()
    {
        QWidget padre;
        auto* aviso = new AvisoError(&padre);
        QVERIFY(aviso->isHidden());
        aviso->fijarTexto(QStringLiteral("Clave incorrecta."));
        QVERIFY(!aviso->isHidden());
        QCOMPARE(hijo<QLabel>(aviso, QStringLiteral("textoAvisoError"))->text(),
                 QStringLiteral("Clave incorrecta."));
        aviso->fijarTexto({});
        QVERIFY(aviso->isHidden());
    }

    // Five ways to close the dialog: two accept the typed text, three cancel and yield nullopt.
    void dialogoTexto_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("acepta");
        QTest::newRow("botón aceptar") << "botonAceptar" << true;
        QTest::newRow("Enter en el campo") << "enter" << true;
        QTest::newRow("botón cancelar") << "botonCancelar" << false;
        QTest::newRow("Escape en el campo") << "escape" << false;
        QTest::newRow("tocar el velo") << "velo" << false;
    }
    void dialogoTexto()
    {
        QFETCH(QString, accion);
        QFETCH(bool, acepta);
        Anfitrion host;
        OpcionesTexto o;
        o.titulo = QStringLiteral("Nota");
        o.etiqueta = QStringLiteral("Nota de la venta");
        o.pista = QStringLiteral("Escribe aquí");
        o.inicial = QStringLiteral("vieja");
        Resultado<std::optional<QString>> r;
        // The dialog is looked up afterwards as a child of host named dialogoTexto, so the call
        // opens it before returning.
        guardarEn(pedirTexto(&host, o), &r);

        auto* d = hijo<DialogoTexto>(&host, QStringLiteral("dialogoTexto"));
        QVERIFY(d && d->isVisible());
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("tituloDialogo"))->text(), QStringLiteral("Nota"));
        QCOMPARE(hijo<QLabel>(d, QStringLiteral("etiquetaTexto"))->text(),
                 QStringLiteral("Nota de la venta"));
        auto* campo = hijo<QLineEdit>(d, QStringLiteral("campoTexto"));
        QCOMPARE(campo->placeholderText(), QStringLiteral("Escribe aquí"));
        // Se abre listo para escribir.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Focus arrives only after the host window is active, hence the polling compare.
        QTRY_COMPARE(QApplication::focusWidget(), campo);
        // El texto inicial queda seleccionado: lo que se escribe lo sustituye.
        QCOMPARE(campo->text(), QStringLiteral("vieja"));
        // The initial "vieja" is selected, so these keystrokes replace it instead of appending.
        QTest::keyClicks(campo, QStringLiteral("Sin cebolla"));
        QCOMPARE(campo->text(), QStringLiteral("Sin cebolla"));

        // "enter" and "escape" are keys on the field, "velo" clicks the dialog at (5, 5) outside
        // its panel, and any other value is the objectName of a button to click.
        if (accion == QLatin1String("enter"))
            QTest::keyClick(campo, Qt::Key_Return);
        else if (accion == QLatin1String("escape"))
            QTest::keyClick(campo, Qt::Key_Escape);
        else if (accion == QLatin1String("velo"))
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(hijo<QPushButton>(d, accion), Qt::LeftButton);

        // Cancelling also completes the task, with an empty optional, so listo is reached in every
        // row.
        QTRY_VERIFY(r.listo);
        QCOMPARE(r.valor.has_value(), acepta);
        if (acepta) QCOMPARE(*r.valor, QStringLiteral("Sin cebolla"));
        // The dialog is removed after the result is delivered, not necessarily at once, hence
        // QTRY.
        QTRY_VERIFY(!host.findChild<DialogoTexto*>());
    }

    void dialogoTextoSoloAceptaTextoValido()
    {
        Anfitrion host;
        OpcionesTexto o;
        o.titulo = QStringLiteral("PIN");
        // Entero restricts input to digits, clave turns on password echo, obligatorio forbids
        // accepting empty text, and tecladoEnPantalla adds the on-screen keypad.
        o.tipo = TipoTexto::Entero;
        o.clave = true;
        o.obligatorio = true;
        o.tecladoEnPantalla = true;
        Resultado<std::optional<QString>> r;
        guardarEn(pedirTexto(&host, o), &r);
        auto* d = hijo<DialogoTexto>(&host, QStringLiteral("dialogoTexto"));
        auto* campo = hijo<QLineEdit>(d, QStringLiteral("campoTexto"));
        auto* aceptar = hijo<QPushButton>(d, QStringLiteral("botonAceptar"));
        QCOMPARE(campo->echoMode(), QLineEdit::Password);

        // Vacío no se puede aceptar, ni con el botón ni con Enter.
        QVERIFY(!aceptar->isEnabled());
        // Return on an empty mandatory field must neither finish the task nor close the dialog.
        QTest::keyClick(campo, Qt::Key_Return);
        // Lets any queued close or result run before the negative checks, so they are not
        // trivially true.
        QCoreApplication::processEvents();
        QVERIFY(!r.listo);
        QVERIFY(d->isVisible());

        // Solo dígitos, también desde el teclado en pantalla, que no tiene punto.
        QTest::keyClicks(campo, QStringLiteral("1a2"));
        // The letter is rejected on the way in, leaving only the digits "12".
        QCOMPARE(campo->text(), QStringLiteral("12"));
        QVERIFY(!d->findChild<QPushButton*>(QStringLiteral("teclaPunto")));
        QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("tecla7")), Qt::LeftButton);
        QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("tecla0")), Qt::LeftButton);
        // Traced: "12" plus 7 is "127", plus 0 is "1270", and Borrar removes the last digit back
        // to "127".
        QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("teclaBorrar")), Qt::LeftButton);
        QCOMPARE(campo->text(), QStringLiteral("127"));
        QVERIFY(aceptar->isEnabled());
        // The keypad Enter key also accepts, not only Return.
        QTest::keyClick(campo, Qt::Key_Enter);
        QTRY_VERIFY(r.listo);
        QCOMPARE(r.valor, std::optional<QString>(QStringLiteral("127")));
    }

    void dialogoTextoConValidadorPropio()
    {
        Anfitrion host;
        auto* d = new DialogoTexto(&host, OpcionesTexto{});
        // With the range 1 to 50, "60" leaves the dialog unacceptable while "25" enables the
        // accept button.
        d->fijarValidador(new QIntValidator(1, 50));
        d->abrir();
        QTest::keyClicks(d->campo(), QStringLiteral("60"));
        QVERIFY(!d->aceptable());
        QVERIFY(!hijo<QPushButton>(d, QStringLiteral("botonAceptar"))->isEnabled());
        // setText bypasses typing, yet the button state is still re-evaluated.
        d->campo()->setText(QStringLiteral("25"));
        QVERIFY(hijo<QPushButton>(d, QStringLiteral("botonAceptar"))->isEnabled());
        Resultado<std::optional<QString>> r;
        // The result is awaited only after the dialog is open; Return then completes it with the
        // field text.
        guardarEn(d->valor(), &r);
        QTest::keyClick(d->campo(), Qt::Key_Return);
        QTRY_VERIFY(r.listo);
        QCOMPARE(r.valor, std::optional<QString>(QStringLiteral("25")));
    }

    void dialogoTextoDestruidoEsCancelado()
    {
        // Declared outside the block so it survives the host and dialog being destroyed while the
        // task is pending.
        Resultado<std::optional<QString>> r;
        {
            Anfitrion host;
            guardarEn(pedirTexto(&host, OpcionesTexto{}), &r);
            QVERIFY(host.findChild<DialogoTexto*>());
        }
        // Destroying the dialog completes the task as a cancellation, an empty optional, rather
        // than leaving it hanging.
        QTRY_VERIFY(r.listo);
        QVERIFY(!r.valor.has_value());
    }

    void hojaDeOpciones_data()
    {
        QTest::addColumn<QString>("accion");
        // value_or(-1) below maps a dismissed sheet to this -1.
        QTest::addColumn<int>("esperado"); // -1: descartada
        QTest::newRow("elige la segunda") << "opcion1" << 1;
        QTest::newRow("elige la última") << "opcion2" << 2;
        QTest::newRow("Escape") << "escape" << -1;
        QTest::newRow("tocar el velo") << "velo" << -1;
    }
    void hojaDeOpciones()
    {
        QFETCH(QString, accion);
        QFETCH(int, esperado);
        Anfitrion host;
        Resultado<std::optional<int>> r;
        guardarEn(elegirOpcion(&host, QStringLiteral("Método de pago"),
                               {{QStringLiteral("Efectivo")},
                                {QStringLiteral("Tarjeta")},
                                {QStringLiteral("Anular"), {}, true}}),
                  &r);
        // The sheet is a child of host named hojaOpciones; its option buttons are named opcion
        // plus their index, so opcion1 is the second option.
        auto* hoja = hijo<HojaInferior>(&host, QStringLiteral("hojaOpciones"));
        QVERIFY(hoja && hoja->isVisible());
        QCOMPARE(hijo<QLabel>(hoja, QStringLiteral("tituloHoja"))->text(), QStringLiteral("Método de pago"));
        QCOMPARE(hijo<QPushButton>(hoja, QStringLiteral("opcion1"))->text(), QStringLiteral("Tarjeta"));

        // Un toque dentro del panel, fuera de las opciones, no la cierra.
        QTest::mouseClick(hijo<QLabel>(hoja, QStringLiteral("tituloHoja")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!r.listo);

        // "velo" clicks the sheet at (10, 10), outside the panel that rises from the bottom.
        if (accion == QLatin1String("escape"))
            QTest::keyClick(hoja, Qt::Key_Escape);
        else if (accion == QLatin1String("velo"))
            QTest::mouseClick(hoja, Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::mouseClick(hijo<QPushButton>(hoja, accion), Qt::LeftButton);
        QTRY_VERIFY(r.listo);
        QCOMPARE(r.valor.value_or(-1), esperado);
        // The sheet leaves host only after the result is delivered, hence QTRY.
        QTRY_VERIFY(!host.findChild<HojaInferior*>());
    }

    // Width rule: at 500 the panel spans the host at x 0; at 1200 it is 640 wide and centred at x
    // (1200 - 640) / 2 = 280.
    void hojaInferiorAlPieYCentrada_data()
    {
        QTest::addColumn<int>("anchoAnfitrion");
        QTest::addColumn<int>("anchoPanel");
        QTest::newRow("estrecha: todo el ancho") << 500 << 500;
        QTest::newRow("ancha: 640 centrada") << 1200 << 640;
    }
    void hojaInferiorAlPieYCentrada()
    {
        QFETCH(int, anchoAnfitrion);
        QFETCH(int, anchoPanel);
        Anfitrion host({anchoAnfitrion, 700});
        auto* hoja = new HojaInferior(&host, QStringLiteral("Opciones"));
        hoja->cuerpo()->addWidget(new QLabel(QStringLiteral("Contenido"), hoja->panel()));
        Resultado<std::optional<QVariant>> r;
        guardarEn(hoja->resultado(), &r);
        hoja->abrir();
        // Termina de subir pegada al pie.
        QTRY_COMPARE(hoja->panel()->geometry().bottom(), host.height() - 1);
        QCOMPARE(hoja->panel()->width(), anchoPanel);
        QCOMPARE(hoja->panel()->x(), (anchoAnfitrion - anchoPanel) / 2);
        // terminar hands its value to the awaited resultado, which is then compared.
        hoja->terminar(QStringLiteral("listo"));
        QTRY_VERIFY(r.listo);
        QCOMPARE(r.valor, std::optional<QVariant>(QStringLiteral("listo")));
    }

    void chips_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QList<int>>("toques");
        QTest::addColumn<bool>("conEspacio");
        QTest::addColumn<QList<int>>("seleccion");
        QTest::addColumn<int>("avisos");
        // Modo values stored as int so they fit a test column; cast back with Chips::Modo below.
        const int u = Chips::Unica, m = Chips::Multiple;
        // Single mode, taps on 0 then 2: each tap changes the selection, so two notices and only
        // {2} remains.
        QTest::newRow("única: el último manda") << u << QList<int>{0, 2} << false << QList<int>{2} << 2;
        // Tapping the chosen chip again keeps it and sends no second notice: one notice in total.
        QTest::newRow("única: tocar el elegido no lo quita")
            << u << QList<int>{1, 1} << false << QList<int>{1} << 1;
        QTest::newRow("única con Espacio") << u << QList<int>{2, 0} << true << QList<int>{0} << 2;
        QTest::newRow("múltiple: se suman") << m << QList<int>{0, 2} << false << QList<int>{0, 2} << 2;
        // Multiple mode, tapping 1 twice toggles it on and off: two notices, empty selection.
        QTest::newRow("múltiple: tocar de nuevo lo quita")
            << m << QList<int>{1, 1} << false << QList<int>{} << 2;
        // Taps on 2 then 1 are reported in index order as {1, 2}.
        QTest::newRow("múltiple con Espacio") << m << QList<int>{2, 1} << true << QList<int>{1, 2} << 2;
    }
    void chips()
    {
        QFETCH(int, modo);
        QFETCH(QList<int>, toques);
        QFETCH(bool, conEspacio);
        QFETCH(QList<int>, seleccion);
        QFETCH(int, avisos);
        Anfitrion host;
        auto* c = new Chips(Chips::Modo(modo), &host);
        // Each chip's value is its lowercased label, which the value check at the end relies on.
        for (const char* t : {"Hoy", "Semana", "Mes"})
            c->agregar(QString::fromLatin1(t), QString::fromLatin1(t).toLower());
        c->show();
        // With nothing chosen elegido reports -1.
        QCOMPARE(c->elegido(), -1);
        QSignalSpy cambios(c, &Chips::seleccionCambiada);
        QSignalSpy tocados(c, &Chips::tocado);
        for (int i : toques) {
            if (conEspacio)
                QTest::keyClick(c->chip(i), Qt::Key_Space);
            else
                QTest::mouseClick(c->chip(i), Qt::LeftButton);
        }
        QCOMPARE(c->seleccion(), seleccion);
        QCOMPARE(cambios.size(), avisos);
        // Cada toque se oye, también el del chip ya elegido (pone otra vez su valor en un campo)
        QCOMPARE(tocados.size(), toques.size());
        // tocado carries the tapped index, so the last signal names the last tap.
        QCOMPARE(tocados.last().at(0).toInt(), toques.last());
        if (avisos > 0) QCOMPARE(cambios.last().at(0).value<QList<int>>(), seleccion);
        // elegido is the first selected index, or -1 when the selection is empty.
        QCOMPARE(c->elegido(), seleccion.isEmpty() ? -1 : seleccion.first());
        if (!seleccion.isEmpty())
            QCOMPARE(c->valor(seleccion.first()), QVariant(c->chip(seleccion.first())->text().toLower()));
        // Every chip must be reachable with Tab and at least 40 px tall.
        for (int i = 0; i < c->cantidad(); ++i) {
            QVERIFY(c->chip(i)->focusPolicy() & Qt::TabFocus);
            QVERIFY(c->chip(i)->height() >= 40);
        }
    }

    void chipsConFlechas()
    {
        Anfitrion host;
        auto* c = new Chips(Chips::Unica, &host);
        for (const char* t : {"Hoy", "Semana", "Mes"})
            c->agregar(QString::fromLatin1(t));
        c->show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QSignalSpy cambios(c, &Chips::seleccionCambiada);
        // Focus is given with a Tab reason, as keyboard navigation would give it.
        c->chip(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c->chip(0), Qt::Key_Space);
        // In single mode Right moves both focus and selection: Space chose 0 (first notice), Right
        // chooses 1 (second notice).
        QTest::keyClick(c->chip(0), Qt::Key_Right);
        QCOMPARE(c->seleccion(), QList<int>{1});
        QVERIFY(c->chip(1)->hasFocus());
        QCOMPARE(cambios.size(), 2);
    }

    void chipsFijarSeleccionNoAvisa()
    {
        QWidget padre;
        Chips unica(Chips::Unica, &padre);
        Chips multiple(Chips::Multiple, &padre);
        for (Chips* c : {&unica, &multiple})
            for (const char* t : {"a", "b", "c"})
                c->agregar(QString::fromLatin1(t));
        QSignalSpy a(&unica, &Chips::seleccionCambiada);
        QSignalSpy b(&multiple, &Chips::seleccionCambiada);
        // From {2, 0} the single-mode chips keep only {2}; the multiple-mode chips keep both,
        // reported as {0, 2}.
        unica.fijarSeleccion({2, 0});
        multiple.fijarSeleccion({2, 0});
        QCOMPARE(unica.seleccion(), QList<int>{2});
        QCOMPARE(multiple.seleccion(), (QList<int>{0, 2}));
        // Setting the selection from code sends no notice in either mode.
        QCOMPARE(a.size() + b.size(), 0);
        // Tras fijarla, la única sigue siendo exclusiva.
        QTest::mouseClick(unica.chip(1), Qt::LeftButton);
        QCOMPARE(unica.seleccion(), QList<int>{1});
    }

    void interruptor()
    {
        Anfitrion host;
        auto* i = new Interruptor(&host);
        i->show();
        // Touch size check while enabled.
        QVERIFY(i->height() >= 40);
        QSignalSpy cambios(i, &QAbstractButton::toggled);
        QTest::mouseClick(i, Qt::LeftButton);
        QVERIFY(i->isChecked());
        QTest::keyClick(i, Qt::Key_Space);
        QVERIFY(!i->isChecked());
        // Click turns it on, Space turns it off: two toggles carrying true then false.
        QCOMPARE(cambios.size(), 2);
        QCOMPARE(cambios.at(0).at(0).toBool(), true);
        QCOMPARE(cambios.at(1).at(0).toBool(), false);
        // La perilla termina en su sitio.
        QTRY_COMPARE(i->posicion(), 0.0);

        // While disabled neither click nor Space toggles it, so the count stays 2.
        i->setEnabled(false);
        QTest::mouseClick(i, Qt::LeftButton);
        QTest::keyClick(i, Qt::Key_Space);
        QVERIFY(!i->isChecked());
        QCOMPARE(cambios.size(), 2);

        // Cambiarlo desde el programa también mueve la perilla.
        i->setChecked(true);
        // Polled because the knob animates towards 1.0 after the programmatic change.
        QTRY_COMPARE(i->posicion(), 1.0);
    }

    // A tope of 0 means no cap; counts above the cap show the cap followed by "+".
    void insignia_data()
    {
        QTest::addColumn<int>("tope");
        QTest::addColumn<int>("conteo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cero se oculta") << 9 << 0 << QString();
        QTest::newRow("negativo se oculta") << 0 << -2 << QString();
        QTest::newRow("sin tope") << 0 << 12 << "12";
        QTest::newRow("tope 9, en 9") << 9 << 9 << "9";
        QTest::newRow("tope 9, en 10") << 9 << 10 << "9+";
        QTest::newRow("tope 99, en 150") << 99 << 150 << "99+";
    }
    void insignia()
    {
        QFETCH(int, tope);
        QFETCH(int, conteo);
        QFETCH(QString, texto);
        QWidget padre;
        Insignia ins(&padre, tope);
        // Starts from a visible count of 5 so the rows with zero and negative counts check hiding
        // as a change, not the initial state.
        ins.fijarConteo(5);
        ins.fijarConteo(conteo);
        QCOMPARE(ins.isHidden(), texto.isEmpty());
        if (!texto.isEmpty()) QCOMPARE(ins.text(), texto);
    }

    void insigniaSinPadreEsperaAlPadre()
    {
        auto* ins = new Insignia;
        ins->fijarConteo(4);
        // A parentless badge with a count must not open as a top-level window.
        QVERIFY(!ins->isVisible()); // no abre una ventana suelta
        QWidget padre;
        ins->setParent(&padre);
        padre.show();
        // Once parented and the parent is shown, the badge with a count appears.
        QVERIFY(ins->isVisible());
    }

    // visible is the label shown to the user; texto is the year-month form, with a zero-padded
    // month.
    void barraMes_data()
    {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("flecha");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("texto");
        QTest::newRow("diciembre") << QDate(2026, 12, 15) << ""
                                   << "diciembre 2026"
                                   << "2026-12";
        QTest::newRow("septiembre, último día") << QDate(2026, 9, 30) << ""
                                                << "septiembre 2026"
                                                << "2026-09";
        QTest::newRow("enero") << QDate(2027, 1, 1) << ""
                               << "enero 2027"
                               << "2027-01";
        // From the last day of December, the next arrow reaches January of the following year.
        QTest::newRow("de diciembre a enero") << QDate(2026, 12, 31) << "flechaSiguiente"
                                              << "enero 2027"
                                              << "2027-01";
        QTest::newRow("de enero a diciembre") << QDate(2027, 1, 20) << "flechaAnterior"
                                              << "diciembre 2026"
                                              << "2026-12";
        // From the 31st of March, the previous arrow lands on February; mes() always reports day
        // 1.
        QTest::newRow("de marzo a febrero") << QDate(2028, 3, 31) << "flechaAnterior"
                                            << "febrero 2028"
                                            << "2028-02";
    }
    void barraMes()
    {
        QFETCH(QDate, dia);
        QFETCH(QString, flecha);
        QFETCH(QString, visible);
        QFETCH(QString, texto);
        // The clock is later than every row's month, and this bar allows future months anyway, so
        // no arrow is disabled here.
        instalarReloj(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
        BarraMes barra(true);
        barra.fijarMes(dia);
        // Spy created after fijarMes, so only the arrow click can be counted.
        QSignalSpy cambios(&barra, &BarraMes::mesCambiado);
        if (!flecha.isEmpty()) QTest::mouseClick(hijo<QPushButton>(&barra, flecha), Qt::LeftButton);
        QCOMPARE(barra.mes().day(), 1);
        QCOMPARE(barra.mesVisible(), visible);
        QCOMPARE(hijo<QLabel>(&barra, QStringLiteral("textoMes"))->text(), visible);
        QCOMPARE(barra.mesTexto(), texto);
        QCOMPARE(cambios.size(), flecha.isEmpty() ? 0 : 1);
        if (!flecha.isEmpty()) QCOMPARE(cambios.at(0).at(0).toDate(), barra.mes());
    }

    void barraMesSinMesesFuturos()
    {
        // The fake clock sets May as the current month, the latest month this bar may show.
        instalarReloj(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        Anfitrion host;
        auto* barra = new BarraMes(false, &host);
        barra->show();
        auto* siguiente = hijo<QPushButton>(barra, QStringLiteral("flechaSiguiente"));
        auto* anterior = hijo<QPushButton>(barra, QStringLiteral("flechaAnterior"));
        QVERIFY(siguiente->height() >= 40 && anterior->height() >= 40);
        // Starts at the first day of the current month, with the next arrow off.
        QCOMPARE(barra->mes(), QDate(2026, 5, 1));
        QVERIFY(!siguiente->isEnabled());

        QTest::mouseClick(anterior, Qt::LeftButton);
        QCOMPARE(barra->mesTexto(), QStringLiteral("2026-04"));
        QVERIFY(siguiente->isEnabled());
        QTest::mouseClick(siguiente, Qt::LeftButton);
        QCOMPARE(barra->mesTexto(), QStringLiteral("2026-05"));
        QVERIFY(!siguiente->isEnabled());

        // Ni desde el programa se pasa del mes en curso.
        QSignalSpy cambios(barra, &BarraMes::mesCambiado);
        // Neither siguiente nor a later fijarMes moves past the current month: it stays at May and
        // sends nothing.
        barra->siguiente();
        barra->fijarMes(QDate(2026, 8, 3));
        QCOMPARE(barra->mes(), QDate(2026, 5, 1));
        QCOMPARE(cambios.size(), 0);

        // Al volver a verse en otro mes, la flecha se habilita.
        static_cast<RelojPrueba&>(Reloj::de()).fijar(QDateTime(QDate(2026, 6, 1), QTime(0, 1)));
        barra->hide();
        barra->show();
        QVERIFY(siguiente->isEnabled());

        // Con meses futuros permitidos la flecha nunca se apaga.
        BarraMes libre(true);
        // This bar starts at the clock's month, now June, so siguiente reaches July.
        QVERIFY(hijo<QPushButton>(&libre, QStringLiteral("flechaSiguiente"))->isEnabled());
        libre.siguiente();
        QCOMPARE(libre.mesTexto(), QStringLiteral("2026-07"));
    }

    void teclado_data()
    {
        QTest::addColumn<QStringList>("filaInferior");
        // "c:objeto" toca una tecla; "k:texto" escribe con el teclado físico; "b" retroceso; "e" Enter.
        QTest::addColumn<QStringList>("pasos");
        QTest::addColumn<QStringList>("emitido");
        // Borrar and Aceptar are the keypad's special key names; a bottom row holding Aceptar gets
        // an accept key.
        const QString B = TecladoNumerico::Borrar, A = TecladoNumerico::Aceptar;
        QTest::newRow("toques con punto")
            << QStringList{".", "0", B}
            << QStringList{"c:tecla1", "c:tecla5", "c:teclaPunto", "c:tecla0", "c:teclaBorrar"}
            << QStringList{"1", "5", ".", "0", B};
        // Typed "12.5" sends four keys and Backspace sends Borrar; Enter sends nothing because
        // this row has no Aceptar.
        QTest::newRow("teclado físico") << QStringList{".", "0", B} << QStringList{"k:12.5", "b", "e"}
                                        << QStringList{"1", "2", ".", "5", B};
        // A typed comma is sent as ".".
        QTest::newRow("la coma vale como punto")
            << QStringList{".", "0", B} << QStringList{"k:3,5"} << QStringList{"3", ".", "5"};
        // An empty first slot drops the point: from "4.2x" only 4 and 2 get through, then the
        // tapped 9.
        QTest::newRow("PIN: sin punto")
            << QStringList{"", "0", B} << QStringList{"k:4.2x", "c:tecla9"} << QStringList{"4", "2", "9"};
        // The "00" key sends "00" as one key, separate from "0".
        QTest::newRow("doble cero") << QStringList{"00", "0", B} << QStringList{"c:tecla00", "c:tecla0"}
                                    << QStringList{"00", "0"};
        // Enter sends Aceptar when the row has it, and Backspace still sends Borrar even though
        // this row has no Borrar key.
        QTest::newRow("aceptar con tecla y con Enter")
            << QStringList{B, "0", A} << QStringList{"c:teclaAceptar", "k:7", "e", "b"}
            << QStringList{A, "7", A, B};
    }
    void teclado()
    {
        QFETCH(QStringList, filaInferior);
        QFETCH(QStringList, pasos);
        QFETCH(QStringList, emitido);
        Anfitrion host;
        auto* t = new TecladoNumerico(filaInferior, &host);
        t->show();
        QStringList recibido;
        // recibido is a local captured by reference; t is destroyed with host in this same scope,
        // so the lambdas never outlive it.
        connect(t, &TecladoNumerico::tecla, t, [&](const QString& k) { recibido << k; });
        connect(t, &TecladoNumerico::borrar, t, [&] { recibido << TecladoNumerico::Borrar; });
        connect(t, &TecladoNumerico::aceptar, t, [&] { recibido << TecladoNumerico::Aceptar; });
        for (const QString& paso : pasos) {
            // "c:" clicks the button with that objectName, "k:" types the rest as keys, "b" is
            // Backspace and anything else is Return.
            if (paso.startsWith(QLatin1String("c:")))
                QTest::mouseClick(hijo<QPushButton>(t, paso.mid(2)), Qt::LeftButton);
            else if (paso.startsWith(QLatin1String("k:")))
                QTest::keyClicks(t, paso.mid(2));
            else
                QTest::keyClick(t, paso == QLatin1String("b") ? Qt::Key_Backspace : Qt::Key_Return);
        }
        QCOMPARE(recibido, emitido);
        // Teclas grandes que no roban el foco (el lector de códigos escribe en otro campo).
        for (auto* b : t->findChildren<QPushButton*>()) {
            // Each key is at least 40 px tall and never takes focus, so the field that has focus
            // keeps it.
            QVERIFY(b->height() >= 40);
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
    }

    void listaRefrescaConF5()
    {
        Anfitrion host;
        auto* lista = new ListaRefrescable(&host);
        lista->resize(300, 300);
        lista->show();
        // The spinner is a child named cargando; it is hidden until a refresh starts.
        auto* giro = hijo<Cargando>(lista, QStringLiteral("cargando"));
        QVERIFY(giro->isHidden());
        QSignalSpy pedidos(lista, &ListaRefrescable::refrescar);
        QTest::keyClick(lista, Qt::Key_F5);
        QCOMPARE(pedidos.size(), 1);
        QVERIFY(lista->refrescando());
        QVERIFY(giro->isVisible() && giro->activo());
        // Mientras refresca no se pide otra vez.
        QTest::keyClick(lista, Qt::Key_F5);
        // Neither F5 nor a pull from the top asks again while a refresh is pending.
        arrastrar(lista->viewport(), {50, 20}, 200);
        QCOMPARE(pedidos.size(), 1);
        // The owner must call terminarRefresco before another refresh can be asked for.
        lista->terminarRefresco();
        QVERIFY(!lista->refrescando());
        QVERIFY(giro->isHidden());
        QTest::keyClick(lista, Qt::Key_F5);
        QCOMPARE(pedidos.size(), 2);
    }

    void listaRefrescaAlTirar_data()
    {
        QTest::addColumn<int>("desplazada");
        QTest::addColumn<int>("tiron");
        QTest::addColumn<bool>("sobreFila");
        QTest::addColumn<bool>("refresca");
        QTest::addColumn<int>("desplazadaDespues");
        // A pull of twice umbral from the top refreshes, whether it starts on empty viewport or on
        // a row.
        QTest::newRow("tirón largo arriba") << 0 << 2 * ListaRefrescable::umbral << false << true << 0;
        QTest::newRow("tirón largo sobre una fila") << 0 << 2 * ListaRefrescable::umbral << true << true << 0;
        QTest::newRow("tirón corto") << 0 << ListaRefrescable::umbral / 2 << false << false << 0;
        // Scrolled to 300, pulling down 120 only scrolls back to 180 and asks for nothing.
        QTest::newRow("bajada: solo desplaza") << 300 << 120 << false << false << 180;
        // From the top, dragging up 100 scrolls to 100 instead of refreshing.
        QTest::newRow("arrastre hacia arriba desplaza") << 0 << -100 << false << false << 100;
    }
    void listaRefrescaAlTirar()
    {
        QFETCH(int, desplazada);
        QFETCH(int, tiron);
        QFETCH(bool, sobreFila);
        QFETCH(bool, refresca);
        QFETCH(int, desplazadaDespues);
        Anfitrion host;
        auto* lista = new ListaRefrescable(&host);
        lista->resize(300, 300);
        QLabel* primera = nullptr;
        // 30 rows of 40 px give 1200 px of content in a 300 px list, room to scroll 300.
        for (int i = 0; i < 30; ++i) {
            auto* fila = new QLabel(QStringLiteral("Fila %1").arg(i));
            fila->setFixedHeight(40);
            if (!primera) primera = fila;
            lista->agregar(fila);
        }
        lista->show();
        // Lets the layout settle so the scroll bar has its range before setValue.
        QCoreApplication::processEvents();
        lista->verticalScrollBar()->setValue(desplazada);
        QSignalSpy pedidos(lista, &ListaRefrescable::refrescar);
        // Starting on the first row checks that a drag beginning on a child label still reaches
        // the list.
        if (sobreFila)
            arrastrar(primera, {20, 10}, tiron);
        else
            arrastrar(lista->viewport(), {50, 150}, tiron);
        QCOMPARE(pedidos.size(), refresca ? 1 : 0);
        QCOMPARE(lista->refrescando(), refresca);
        QCOMPARE(lista->verticalScrollBar()->value(), desplazadaDespues);
        // The pull indicator keeps a height only while a refresh is pending.
        const int altoIndicador = hijo<QWidget>(lista, QStringLiteral("indicadorRefresco"))->height();
        QCOMPARE(altoIndicador > 0, refresca);
    }

    void listaSigueConInercia_data()
    {
        QTest::addColumn<int>("msPorPaso");
        QTest::addColumn<int>("pausaAlSoltar");
        QTest::addColumn<bool>("sigue");
        // Moves 10 ms apart and a release 5 ms later count as a flick that keeps scrolling past
        // 300; 200 ms steps or a 300 ms pause before release do not.
        QTest::newRow("lanzada rápida") << 10 << 5 << true;
        QTest::newRow("lenta") << 200 << 5 << false;
        QTest::newRow("se detuvo antes de soltar") << 10 << 300 << false;
    }
    void listaSigueConInercia()
    {
        QFETCH(int, msPorPaso);
        QFETCH(int, pausaAlSoltar);
        QFETCH(bool, sigue);
        Anfitrion host;
        auto* lista = new ListaRefrescable(&host);
        lista->resize(300, 300);
        // 60 rows of 40 px, 2400 px, leave room for the flick to run on.
        for (int i = 0; i < 60; ++i) {
            auto* fila = new QLabel(QStringLiteral("Fila %1").arg(i));
            fila->setFixedHeight(40);
            lista->agregar(fila);
        }
        lista->show();
        QCoreApplication::processEvents();
        QScrollBar* barra = lista->verticalScrollBar();
        arrastrar(lista->viewport(), {50, 250}, -120, msPorPaso, pausaAlSoltar);
        // The drag itself scrolls exactly its 120 px before any inertia.
        QCOMPARE(barra->value(), 120);
        if (sigue) {
            QTRY_VERIFY(barra->value() > 300);
        } else {
            // Waits long enough that a flick would have moved the list, then expects the same
            // value.
            QTest::qWait(150);
            QCOMPARE(barra->value(), 120);
        }
        // Un toque detiene la inercia.
        arrastrar(lista->viewport(), {50, 250}, -120, 10, 5);
        arrastrar(lista->viewport(), {50, 100}, 0);
        const int detenida = barra->value();
        QTest::qWait(150);
        QCOMPARE(barra->value(), detenida);
    }

    void listaConElDedo()
    {
        Anfitrion host({400, 400});
        auto* lista = new ListaRefrescable(&host);
        lista->resize(300, 300);
        for (int i = 0; i < 30; ++i) {
            auto* fila = new QLabel(QStringLiteral("Fila %1").arg(i));
            fila->setFixedHeight(40);
            lista->agregar(fila);
        }
        lista->show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy pedidos(lista, &ListaRefrescable::refrescar);
        // QTest la registra pero no la libera.
        const std::unique_ptr<QPointingDevice> dedo(QTest::createTouchDevice());
        QWidget* vista = lista->viewport();
        // Press, then moves of 10 px every 16 ms, then release; y1 - y0 must be a multiple of 10
        // or the loop never reaches y1.
        auto deslizar = [&](int y0, int y1) {
            QTest::touchEvent(vista, dedo.get()).press(0, QPoint(50, y0), vista);
            const int paso = y1 > y0 ? 10 : -10;
            for (int y = y0; y != y1; y += paso) {
                QTest::qWait(16);
                QTest::touchEvent(vista, dedo.get()).move(0, QPoint(50, y + paso), vista);
            }
            QTest::touchEvent(vista, dedo.get()).release(0, QPoint(50, y1), vista);
        };
        // Hacia arriba desplaza la lista, sin pedir refresco.
        deslizar(250, 50);
        // A 200 px upward swipe scrolls the list, polled because touch scrolling may settle after
        // the release.
        QTRY_VERIFY(lista->verticalScrollBar()->value() > 0);
        QCOMPARE(pedidos.size(), 0);
        // Back to the top so the next swipe starts as a pull.
        lista->verticalScrollBar()->setValue(0);
        // Tirar hacia abajo pasada la parte de arriba pide refrescar.
        deslizar(30, 270);
        // A 240 px downward pull from the top asks for exactly one refresh.
        QTRY_COMPARE(pedidos.size(), 1);
        QVERIFY(lista->refrescando());
    }

    void adaptable_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("ancha");
        QTest::newRow("600 estrecha") << 600 << false;
        QTest::newRow("899 estrecha") << 899 << false;
        // 900 px is the first wide width; 899 is still narrow.
        QTest::newRow("900 ancha") << 900 << true;
        QTest::newRow("1280 ancha") << 1280 << true;
    }
    void adaptable()
    {
        QFETCH(int, ancho);
        QFETCH(bool, ancha);
        // The static check and an Adaptable attached to a widget of that width must agree.
        QCOMPARE(Adaptable::esAncha(ancho), ancha);
        QWidget w;
        w.resize(ancho, 400);
        QCOMPARE(Adaptable(&w).ancha(), ancha);
    }

    void adaptableAvisaAlCruzar()
    {
        QWidget w;
        w.resize(800, 400);
        w.show();
        auto* a = new Adaptable(&w);
        QSignalSpy cambios(a, &Adaptable::formaCambiada);
        // From 800 the widths cross the 900 line only twice: 899 to 900 (wide, true) and 900 to
        // 899 (narrow, false); the other steps stay on one side and send nothing.
        for (int ancho : {899, 900, 1200, 900, 899, 500}) {
            w.resize(ancho, 400);
            // Delivers the pending resize so each width is observed on its own.
            QCoreApplication::processEvents();
        }
        QCOMPARE(cambios.size(), 2);
        QCOMPARE(cambios.at(0).at(0).toBool(), true);
        QCOMPARE(cambios.at(1).at(0).toBool(), false);
        QVERIFY(!a->ancha());
    }

    void muestrarioTodoSeTocaConElDedo_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::newRow("ancha") << QSize(1280, 800);
        QTest::newRow("estrecha") << QSize(600, 900);
    }
    void muestrarioTodoSeTocaConElDedo()
    {
        QFETCH(QSize, tam);
        PantallaMuestrario p;
        p.resize(tam);
        p.show();
        QCoreApplication::processEvents();
        // The textoForma label starts with "Ancha" exactly when the width counts as wide.
        QCOMPARE(hijo<QLabel>(&p, QStringLiteral("textoForma"))->text().startsWith(QStringLiteral("Ancha")),
                 Adaptable::esAncha(tam.width()));
        int vistos = 0;
        for (auto* b : p.findChildren<QAbstractButton*>()) {
            // Hidden buttons are skipped; only those a finger can reach need the touch height.
            if (!b->isVisible()) continue;
            ++vistos;
            QVERIFY2(b->height() >= 40, qPrintable(b->objectName() + u' ' + b->text()));
        }
        // More than 20 visible buttons, so the height check cannot pass on a nearly empty screen.
        QVERIFY(vistos > 20);
    }
};

QTEST_MAIN(PruebaKit)
#include "prueba_kit.moc"
