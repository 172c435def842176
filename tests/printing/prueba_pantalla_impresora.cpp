// Pantalla de la impresora: con qué forma abre, la regla del puerto, el estado con ediciones sin guardar,
// pruebas que no guardan, olvidar, la lista vacía del sistema, la gaveta y que todo cabe en las cajas.

#include "app/printing/impresora_usb.h"
#include "app/printing/pantalla_impresora.h"
#include "app/shell/tab_mas.h"
#include "app/shell/tarin_app.h"
#include "app/ui/chips.h"
#include "app/ui/interruptor.h"
#include "core/printing/impresora_red.h"
#include "core/printing/recibo_escpos.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/impresoras_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Modo = PantallaImpresora::Modo;
// Registers the screen's mode enum with the meta-type system so QFETCH can carry it as a data
// column in abreEn, pruebaNoGuarda and cabeEnLasCajas.
Q_DECLARE_METATYPE(Modo)

class PruebaPantallaImpresora : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImpresorasPrueba> _f;

    // The navigator is resized before the screen is shown, so the first layout already uses the
    // box size under test. The wait polls cargando() for up to five seconds and only warns on
    // timeout, which leaves the failure to the caller's own checks.
    PantallaImpresora* abrir(QSize tam = {1024, 768})
    {
        _f->nav.resize(tam);
        auto* p = new PantallaImpresora;
        _f->nav.mostrar(p);
        if (!QTest::qWaitFor([p] { return !p->cargando(); }, 5000))
            qWarning("la pantalla no terminó de abrir");
        return p;
    }

    // These three helpers find a child by object name with hijo, converting the C string from
    // Latin-1, so the names passed must stay ASCII.
    static void click(PantallaImpresora* p, const char* nombre)
    {
        hijo<QPushButton>(p, QString::fromLatin1(nombre))->click();
    }
    static QLineEdit* campo(PantallaImpresora* p, const char* nombre)
    {
        return hijo<QLineEdit>(p, QString::fromLatin1(nombre));
    }
    // Reads the text of a status label and is used for both the title and the line labels.
    static QString estado(PantallaImpresora* p, const char* nombre)
    {
        return hijo<QLabel>(p, QString::fromLatin1(nombre))->text();
    }

    // Espera a que la prueba en curso termine: el aviso deja de ser el de "Enviando…".
    static bool pruebaTerminada(PantallaImpresora* p)
    {
        // Any text other than the sending notice ends the wait, including an error message. If no
        // test was started, the wait ends at once. Returns false after 15 seconds so that QVERIFY
        // fails.
        return QTest::qWaitFor([p] { return !ultimoAviso(p).startsWith(QStringLiteral("Enviando prueba")); },
                               15000);
    }

private Q_SLOTS:
    // Applied once before any test function, so every widget built below uses the same look.
    void initTestCase() { aplicarApariencia(); }

    // A new fixture is built before each test function and each data row and dropped after it, so
    // no two rows share one.
    void init() { _f = std::make_unique<ImpresorasPrueba>(); }
    void cleanup() { _f.reset(); }

    // "Más → Impresora" abre esta pantalla.
    void abreDesdeMas()
    {
        // The fake server reports the comanda feature as on. The tab then shows its comandas
        // entry, which the wait below uses as the sign that loading has finished.
        ServidorFalso falso;
        falso.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                        QJsonObject{{QStringLiteral("comanda"), true}});
        auto* tab = new TabMas(Odoo::crear(falso.base(), QStringLiteral("tienda_x"), 2,
                                           QStringLiteral("session_id=a"), QStringLiteral("admin"),
                                           QStringLiteral("clave")),
                               QStringLiteral("Colmado"));
        _f->nav.resize(1024, 768);
        _f->nav.mostrar(tab);
        // La carga de funciones termina antes de que el servidor falso se vaya.
        QTRY_VERIFY(hijo<QWidget>(tab, "entradaComandas")->isVisible());
        auto* entrada = hijo<QWidget>(tab, "entradaImpresora");
        // Activates the entry from the keyboard rather than by a click. QTRY_VERIFY then polls
        // until the navigator's current screen is a PantallaImpresora.
        QTest::keyClick(entrada, Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<PantallaImpresora*>(_f->nav.actual()));
    }

    // Abre en USB solo con la del sistema guardada y ninguna de red; los campos traen lo guardado.
    void abreEn_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<bool>("red");
        QTest::addColumn<Modo>("modo");
        // Rule traced by the rows: the screen opens in red when a network printer is saved, and
        // also when nothing is saved. It opens in USB only when the USB printer is the only one
        // saved.
        QTest::newRow("nada") << false << false << Modo::Red;
        QTest::newRow("solo USB") << true << false << Modo::Usb;
        QTest::newRow("solo red") << false << true << Modo::Red;
        QTest::newRow("las dos") << true << true << Modo::Red;
    }
    void abreEn()
    {
        QFETCH(bool, usb);
        QFETCH(bool, red);
        QFETCH(Modo, modo);
        // Saved before the screen exists, so what it shows at open can only come from the stored
        // settings.
        if (usb) ImpresoraUsb::recordar(QStringLiteral("EPSON"), 58);
        if (red) ImpresoraRed::recordar(QStringLiteral("10.0.0.7"), 58, 9101);
        auto* p = abrir();
        QCOMPARE(p->modo(), modo);
        // Only the controls of the chosen mode are visible: the IP field for red and the system
        // list for USB.
        QCOMPARE(hijo<QWidget>(p, "campoIp")->isVisible(), modo == Modo::Red);
        QCOMPARE(hijo<QWidget>(p, "listaImpresoras")->isVisible(), modo == Modo::Usb);
        QCOMPARE(campo(p, "campoIp")->text(), red ? QStringLiteral("10.0.0.7") : QString());
        // With nothing saved, the port field starts at 9100 rather than empty.
        QCOMPARE(campo(p, "campoPuerto")->text(), red ? QStringLiteral("9101") : QStringLiteral("9100"));
        QCOMPARE(estado(p, "estadoRedLinea"),
                 red ? QStringLiteral("10.0.0.7:9101 · 58 mm") : QStringLiteral("Aún no la has configurado"));
        // La lista muestra la guardada o, sin ella, la primera del sistema.
        QCOMPARE(hijo<QComboBox>(p, "listaImpresoras")->currentText(),
                 usb ? QStringLiteral("EPSON") : QStringLiteral("POS-80"));
        // The USB status line follows what is saved, not what the list preselects. With nothing
        // saved it reads as unconfigured even though POS-80 is selected.
        QCOMPARE(estado(p, "estadoUsbLinea"),
                 usb ? QStringLiteral("Configurada · 58 mm") : QStringLiteral("Aún no la has configurado"));
    }

    // Un puerto que no es un número mayor que 0 se guarda y se usa como 9100.
    void puerto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("puerto");
        // Every row except the last falls back to 9100. The last row shows that surrounding spaces
        // are trimmed before parsing, so " 9101 " becomes 9101.
        QTest::newRow("cero") << "0" << 9100;
        QTest::newRow("letras") << "abc" << 9100;
        QTest::newRow("vacío") << "" << 9100;
        QTest::newRow("negativo") << "-5" << 9100;
        QTest::newRow("otro con espacios") << " 9101 " << 9101;
    }
    void puerto()
    {
        QFETCH(QString, texto);
        QFETCH(int, puerto);
        auto* p = abrir();
        campo(p, "campoIp")->setText(QStringLiteral(" 127.0.0.1 "));
        campo(p, "campoPuerto")->setText(texto);
        click(p, "botonGuardarRed");
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("Impresora de esta caja guardada."));
        QCOMPARE(tipo, Aviso::Exito);
        // Width 80 is saved although no width chip was touched, so 80 is the default width on the
        // red side.
        QCOMPARE(ImpresoraRed::guardada(),
                 std::optional(ImpresoraRed::Guardada{80, QStringLiteral("127.0.0.1"), puerto}));
        // The test notice shows the port actually used, so the 9100 fallback also applies to test
        // prints. pruebaTerminada keeps the fixture alive until the send ends.
        click(p, "botonPruebaRed");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Enviando prueba a 127.0.0.1:%1...").arg(puerto));
        QVERIFY(pruebaTerminada(p));
    }

    // Guardada una vez, la línea de estado sigue lo que se escribe aunque no se guarde.
    void estadoConEdicionesSinGuardar()
    {
        auto* p = abrir();
        QCOMPARE(estado(p, "estadoRedTitulo"), QStringLiteral("Sin impresora"));
        // The forget button stays hidden until a printer is saved.
        QVERIFY(!hijo<QPushButton>(p, "botonOlvidarRed")->isVisible());
        campo(p, "campoIp")->setText(QStringLiteral("192.168.1.50"));
        click(p, "botonGuardarRed");
        QCOMPARE(estado(p, "estadoRedTitulo"), QStringLiteral("Configurada"));
        campo(p, "campoIp")->setText(QStringLiteral("192.168.1.60 "));
        campo(p, "campoPuerto")->setText(QStringLiteral("abc"));
        hijo<Chips>(p, "chipsAnchoRed")->chip(0)->click();
        QCOMPARE(estado(p, "estadoRedLinea"), QStringLiteral("192.168.1.60:9100 · 58 mm"));
        QCOMPARE(ImpresoraRed::guardada()->ip, QStringLiteral("192.168.1.50"));
        QCOMPARE(ImpresoraRed::guardada()->anchoMm, 80);

        // Forgetting clears the stored printer and resets the fields to an empty IP and the
        // default port.
        click(p, "botonOlvidarRed");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Impresora olvidada."));
        QVERIFY(!ImpresoraRed::guardada());
        QCOMPARE(campo(p, "campoIp")->text(), QString());
        QCOMPARE(campo(p, "campoPuerto")->text(), QStringLiteral("9100"));
        QCOMPARE(estado(p, "estadoRedTitulo"), QStringLiteral("Sin impresora"));
    }

    // Las pruebas mandan su ticket con lo que hay en pantalla y nunca guardan.
    void pruebaNoGuarda_data()
    {
        QTest::addColumn<Modo>("modo");
        QTest::newRow("red") << Modo::Red;
        QTest::newRow("USB") << Modo::Usb;
    }
    void pruebaNoGuarda()
    {
        QFETCH(Modo, modo);
        auto* p = abrir();
        // The expected bytes come from the same generator and test-ticket builder the screen uses.
        // The second argument is false for red and true for USB.
        QByteArray esperado;
        if (modo == Modo::Red) {
            campo(p, "campoIp")->setText(QStringLiteral("127.0.0.1"));
            // Points at the fixture's virtual network printer, so the bytes sent can be captured
            // and compared.
            campo(p, "campoPuerto")->setText(QString::number(_f->red.puerto()));
            // Chip 0 sets 58 mm on the red side. The USB branch touches no width chip, so it keeps
            // 80, which is why the generators differ.
            hijo<Chips>(p, "chipsAnchoRed")->chip(0)->click();
            click(p, "botonPruebaRed");
            EscPos gen = _gen(58);
            esperado = construirTicketPrueba(gen, false);
        } else {
            // Chip 1 of chipsModo switches to USB. The test then goes to the list's preselected
            // first system printer, POS-80 as checked below.
            hijo<Chips>(p, "chipsModo")->chip(1)->click();
            click(p, "botonPruebaUsb");
            EscPos gen = _gen(80);
            esperado = construirTicketPrueba(gen, true);
        }
        QVERIFY(pruebaTerminada(p));
        // tipo starts as Info so the check can only pass if ultimoAviso wrote Exito into it.
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("Impresión de prueba enviada."));
        QCOMPARE(tipo, Aviso::Exito);
        if (modo == Modo::Red) {
            // Network bytes arrive asynchronously, so this check polls. The system job is already
            // recorded once the test has ended, so that check is a plain comparison.
            QTRY_COMPARE(_f->red.recibidos().size(), 1);
            QCOMPARE(_f->red.recibidos().first(), esperado);
        } else {
            QCOMPARE(_f->sistema.trabajos().size(), 1);
            QCOMPARE(_f->sistema.trabajos().first().nombre, QStringLiteral("POS-80"));
            QCOMPARE(_f->sistema.trabajos().first().bytes, esperado);
        }
        QVERIFY(!ImpresoraRed::guardada());
        QVERIFY(!ImpresoraUsb::guardada());
    }

    // Una prueba fallida muestra el mensaje del transporte, en el color de siempre.
    void pruebaUsbFalla()
    {
        // The fake system refuses to open the printer. tipo starts as Error, so the Info check
        // below proves ultimoAviso overwrote it: a transport failure is shown as Info, not Error.
        _f->sistema.responder(ImpresoraSistema::Resultado::NoAbre);
        auto* p = abrir();
        hijo<Chips>(p, "chipsModo")->chip(1)->click();
        click(p, "botonPruebaUsb");
        QVERIFY(pruebaTerminada(p));
        Aviso::Tipo tipo = Aviso::Error;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("No se pudo abrir la impresora \"POS-80\"."));
        QCOMPARE(tipo, Aviso::Info);
    }

    // Guardar la del sistema y olvidarla; la de red guardada antes sigue guardada.
    void guardarYOlvidarUsb()
    {
        // A network printer is saved first to show that saving and forgetting the USB printer
        // leave it untouched.
        ImpresoraRed::recordar(QStringLiteral("10.0.0.7"), 80);
        auto* p = abrir();
        hijo<Chips>(p, "chipsModo")->chip(1)->click();
        auto* lista = hijo<QComboBox>(p, "listaImpresoras");
        // The list needs focus for the Down key, which moves the selection from the first system
        // printer to the second, EPSON.
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Down);
        // Chip 0 of the USB width chips is 58 mm, as the stored width below confirms.
        hijo<Chips>(p, "chipsAnchoUsb")->chip(0)->click();
        click(p, "botonGuardarUsb");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Impresora USB de esta caja guardada."));
        QCOMPARE(ImpresoraUsb::guardada(), std::optional(QStringLiteral("EPSON")));
        QCOMPARE(ImpresoraUsb::anchoMm(), 58);
        // Once a USB printer is saved, the title shows its name instead of a generic label.
        QCOMPARE(estado(p, "estadoUsbTitulo"), QStringLiteral("EPSON"));
        QCOMPARE(estado(p, "estadoUsbLinea"), QStringLiteral("Configurada · 58 mm"));
        QVERIFY(ImpresoraRed::guardada());

        click(p, "botonOlvidarUsb");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Impresora USB olvidada."));
        QVERIFY(!ImpresoraUsb::guardada());
        QCOMPARE(estado(p, "estadoUsbTitulo"), QStringLiteral("Sin impresora"));
        // Forgetting clears only the stored setting and the status. The list keeps its current
        // selection.
        QCOMPARE(lista->currentText(), QStringLiteral("EPSON"));
    }

    // Sin impresoras en el sistema: la lista queda vacía, guardar pide elegir y actualizar lo dice.
    void sinImpresorasDelSistema()
    {
        // The fake system now lists no installed printers.
        _f->sistema.fijarInstaladas({});
        auto* p = abrir();
        hijo<Chips>(p, "chipsModo")->chip(1)->click();
        QCOMPARE(hijo<QComboBox>(p, "listaImpresoras")->count(), 0);
        // Save and test give different messages when the list is empty. Neither one stores
        // anything.
        click(p, "botonGuardarUsb");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Elige una impresora de la lista."));
        click(p, "botonPruebaUsb");
        QCOMPARE(ultimoAviso(p), QStringLiteral("Elige una impresora primero."));
        // The refresh result arrives later, so the notice is polled.
        click(p, "botonActualizarLista");
        QTRY_COMPARE(
            ultimoAviso(p),
            QStringLiteral("No se encontró ninguna impresora instalada en el sistema. Instálala primero "
                           "desde la configuración de impresoras del sistema."));
        QVERIFY(!ImpresoraUsb::guardada());
    }

    // El interruptor escribe la gaveta al momento.
    void gaveta()
    {
        auto* p = abrir();
        // With a fresh fixture the switch starts off. Each click writes the preference at once,
        // with no save step.
        auto* interruptor = hijo<Interruptor>(p, "interruptorGaveta");
        QVERIFY(!interruptor->isChecked());
        interruptor->click();
        QVERIFY(abreGavetaPref());
        interruptor->click();
        QVERIFY(!abreGavetaPref());
    }

    // En las dos cajas, cada control de las dos formas se ve entero sin desplazarse.
    void cabeEnLasCajas_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<Modo>("modo");
        // Two box sizes by two modes give four rows, named like "1024x768 red".
        for (const QSize tam : {QSize(1024, 768), QSize(1366, 728)})
            for (const Modo m : {Modo::Red, Modo::Usb})
                QTest::addRow("%dx%d %s", tam.width(), tam.height(), m == Modo::Red ? "red" : "USB")
                    << tam << m;
    }
    void cabeEnLasCajas()
    {
        QFETCH(QSize, tam);
        QFETCH(Modo, modo);
        // Both printers are saved so that each mode shows its configured state. The screen then
        // opens in red, as abreEn established.
        ImpresoraRed::recordar(QStringLiteral("192.168.1.50"), 80);
        ImpresoraUsb::recordar(QStringLiteral("POS-80"), 80);
        auto* p = abrir(tam);
        if (modo == Modo::Usb) hijo<Chips>(p, "chipsModo")->chip(1)->click();
        // The switch to USB may settle later, so the mode is polled.
        QTRY_COMPARE(p->modo(), modo);
        // Confirms the navigator really took the requested size before any bounds are measured.
        QCOMPARE(_f->nav.size(), tam);
        const QRect ventana(QPoint(0, 0), tam);
        for (QWidget* w : p->findChildren<QWidget*>()) {
            // Skips hidden widgets, unnamed ones and labels. Every other named control must lie
            // wholly inside the window rectangle, mapped to navigator coordinates, and a failure
            // names the control.
            if (!w->isVisibleTo(p) || w->objectName().isEmpty() || qobject_cast<QLabel*>(w)) continue;
            const QRect r(w->mapTo(&_f->nav, QPoint(0, 0)), w->size());
            QVERIFY2(ventana.contains(r), qPrintable(w->objectName()));
        }
        QCOMPARE(botonesBajos(p), QStringList());
    }
};

// QTEST_MAIN is used because this test builds and shows widgets.
QTEST_MAIN(PruebaPantallaImpresora)
#include "prueba_pantalla_impresora.moc"
