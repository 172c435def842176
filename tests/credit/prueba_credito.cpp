// Crédito: lectura de las cuentas, los números de WhatsApp, y las pantallas de cuentas por cobrar y de
// recordatorios manejadas como un usuario contra el servidor falso, con un abridor de enlaces que anota.

#include "app/credit/form_credito.h"
#include "app/credit/pantalla_credito.h"
#include "app/credit/pantalla_recordatorios_credito.h"
#include "app/platform/abrir_enlace.h"
#include "app/ui/aviso_error.h"
#include "app/ui/chips.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/lista_refrescable.h"
#include "core/credit/credito_info.h"
#include "core/credit/cuentas_credito.h"
#include "core/platform/ajustes.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kCredito = QStringLiteral("tarin.credito");
const QString kPendientes = QStringLiteral("creditos_pendientes");
const QString kVencidos = QStringLiteral("creditos_vencidos");
const QString kRegistrar = QStringLiteral("credito_registrar");
const QString kAbonar = QStringLiteral("credito_abonar");

// Un recordatorio con coma, tilde, salto de línea, "$", "&", "¡", "%" y "+": todo viaja codificado.
const QString kMensaje = QStringLiteral("Hola, José.\nDebes RD$1,250.50 & más: ¡Gracias! 100% +1");
// This is the exact bytes expected in the query after "text=". Commas, "+", "%", "&", "$" and the
// newline are all percent-encoded, and accented letters appear as their UTF-8 bytes. Any change to
// the encoding of the message breaks the URL comparisons.
const QByteArray kMensajeCodificado = "Hola%2C%20Jos%C3%A9.%0ADebes%20RD%241%2C250.50%20%26%20m%C3%A1s%3A%20"
                                      "%C2%A1Gracias%21%20100%25%20%2B1";

// Every account shares the same due date and reminder message, so only days overdue, balance and
// phone vary between tests. The WhatsApp number defaults to empty.
QJsonObject cuenta(int id, const QString& cliente, double saldo, int dias, const QString& whatsapp = {})
{
    return {{"id", id},
            {"cliente", cliente},
            {"whatsapp", whatsapp},
            {"saldo", saldo},
            {"vence", QStringLiteral("15/12/2026")},
            {"dias_vencido", dias},
            {"mensaje", kMensaje}};
}

QJsonValue json(const char* texto)
{
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// Returns a marker text instead of null when the label is not found by visible. A missing label
// then fails the comparison with a readable value.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("(no está)");
}

// Collects the "credito" property of every non-hidden child with that object name, in findChildren
// order. Tests use it both to count cards or rows and to check their order.
QList<int> ids(const QWidget* raiz, const char* nombre)
{
    QList<int> l;
    for (const QWidget* w : raiz->findChildren<QWidget*>(QString::fromLatin1(nombre)))
        if (!w->isHidden()) l << w->property("credito").toInt();
    return l;
}

// Anota cada dirección que se pide abrir y contesta lo que la prueba diga.
class AbridorAnotado : public AbrirEnlace
{
public:
    // Holds pointers into the test object, so the test can clear the list and flip the answer
    // between clicks. cleanup uninstalls the opener before those fields could go away.
    AbridorAnotado(QList<QByteArray>* urls, const bool* abre) : _urls(urls), _abre(abre) {}
    bool abrir(const QUrl& url) override
    {
        // Stores the encoded form, so tests compare the exact percent-encoded bytes that would be
        // opened.
        _urls->append(url.toEncoded());
        // The value returned tells the screen whether the system managed to open the link. false
        // drives the error notice in recordar.
        return *_abre;
    }

private:
    QList<QByteArray>* _urls;
    const bool* _abre;
};

} // namespace

class PruebaCredito : public MesaPrueba
{
    Q_OBJECT

    QList<QByteArray> _urls;
    bool _abre = true;

    // Las tarjetas y filas nuevas se muestran en la vuelta siguiente del bucle de eventos: se espera a verlas.
    PantallaCredito* abrirCuentas(const QJsonArray& cuentas)
    {
        // The reply is set before the screen is built so that its first load gets these accounts.
        _falso->responder(kCredito, kPendientes, cuentas);
        auto* p = mostrarCargada(new PantallaCredito(_odoo));
        // A timeout only warns. The caller's own checks then report what is missing.
        if (!QTest::qWaitFor([&] { return ids(p, "tarjetaCredito").size() == cuentas.size(); }))
            qWarning("faltan tarjetas");
        return p;
    }
    // The caller must have set the reply for the list method beforehand. filas is the number of
    // visible rows to wait for.
    PantallaRecordatoriosCredito* abrirRecordatorios(bool soloVencidos, qsizetype filas)
    {
        auto* p = mostrarCargada(new PantallaRecordatoriosCredito(_odoo, soloVencidos));
        if (!QTest::qWaitFor([&] { return ids(p, "filaCredito").size() == filas; })) qWarning("faltan filas");
        return p;
    }
    // Returns the visible card whose "credito" property matches, or nullptr when there is none.
    QFrame* tarjeta(const QWidget* p, int id)
    {
        for (QFrame* t : p->findChildren<QFrame*>(QStringLiteral("tarjetaCredito")))
            if (!t->isHidden() && t->property("credito").toInt() == id) return t;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init()
    {
        montar();
        _urls.clear();
        _abre = true;
        // A fresh recording opener is installed for every test, with the list cleared and opening
        // set to succeed.
        AbrirEnlace::instalar(std::make_unique<AbridorAnotado>(&_urls, &_abre));
    }
    void cleanup()
    {
        desmontar();
        AbrirEnlace::instalar(nullptr);
    }

    // numeroWa y tieneWhatsapp de las cuentas (recordatorios), y el número del chat de la tarjeta de
    // cuentas por cobrar, que con 7 dígitos sí abre.
    void numeros_data()
    {
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<bool>("tiene");
        QTest::addColumn<QString>("numeroWa");
        QTest::addColumn<QString>("chat");
        // Ten digits gain a leading 1 for numeroWa. Eleven and twelve digits pass unchanged, even
        // without a leading 1. Seven or nine digits give no WhatsApp number, yet the card chat
        // still uses the bare digits, for example "555-0142" → "5550142".
        QTest::newRow("diez con guiones") << "809-555-0142" << true << "18095550142" << "18095550142";
        // The "+1", the parentheses, the spaces and the dashes are stripped, leaving the eleven
        // digits 18095550142, which are kept as they are.
        QTest::newRow("+1, paréntesis y espacios")
            << "+1 (809) 555-0142" << true << "18095550142" << "18095550142";
        QTest::newRow("siete dígitos") << "555-0142" << false << "" << "5550142";
        QTest::newRow("nueve dígitos") << "809 555 014" << false << "" << "809555014";
        QTest::newRow("once que empiezan con 1") << "1 829 555 0199" << true << "18295550199" << "18295550199";
        QTest::newRow("once sin el 1") << "28095550142" << true << "28095550142" << "28095550142";
        QTest::newRow("doce dígitos") << "+44 20 7946 0958" << true << "442079460958" << "442079460958";
        QTest::newRow("sin número") << "" << false << "" << "";
    }
    void numeros()
    {
        QFETCH(QString, telefono);
        CreditoInfo c;
        c.whatsapp = telefono;
        QTEST(c.tieneWhatsapp(), "tiene");
        QTEST(c.numeroWa(), "numeroWa");
        QTEST(CuentasCredito::numeroChat(telefono), "chat");
    }

    void lectura()
    {
        // An id of 7.9 becomes 7 and days of -2.6 become -2, so fractions are truncated toward
        // zero. null and false become empty text, and a balance given as text "12" is read as 0.
        const CreditoInfo c = CreditoInfo::desde(
            json(R"({"id": 7.9, "cliente": null, "whatsapp": false, "saldo": "12", "dias_vencido": -2.6})"));
        QCOMPARE(c.id, 7);
        QVERIFY(c.cliente.isEmpty() && c.whatsapp.isEmpty() && c.vence.isEmpty() && c.mensaje.isEmpty());
        QCOMPARE(c.saldo, 0.0);
        QCOMPARE(c.diasVencido, -2);
        // An account without an id is rejected with ErrorRed rather than read with a default id.
        QVERIFY_THROWS_EXCEPTION(ErrorRed, CreditoInfo::desde(json(R"({"cliente": "Sin id", "saldo": 5})")));
    }

    // La línea de la tarjeta de cuentas y el estado de la fila de recordatorios, con sus colores.
    void vencimiento_data()
    {
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("tono");
        // dias_vencido is positive once overdue and negative before the due date. The card line
        // names the date only, until the account is overdue.
        QTest::newRow("hoy") << 0 << "Vence 15/12/2026" << "Vence hoy" << "hoy";
        QTest::newRow("en 1 día") << -1 << "Vence 15/12/2026" << "Vence en 1 día" << "antes";
        QTest::newRow("en 3 días") << -3 << "Vence 15/12/2026" << "Vence en 3 días" << "antes";
        QTest::newRow("hace 1 día") << 1 << "Venció hace 1 día (15/12/2026)" << "Venció hace 1 día" << "vencida";
        QTest::newRow("hace 3 días") << 3 << "Venció hace 3 días (15/12/2026)" << "Venció hace 3 días" << "vencida";
    }
    void vencimiento()
    {
        QFETCH(int, dias);
        QFETCH(QString, tono);
        const QJsonArray una{cuenta(1, QStringLiteral("Ana"), 100, dias, QStringLiteral("8095550142"))};
        auto* cuentas = abrirCuentas(una);
        QFrame* t = tarjeta(cuentas, 1);
        QVERIFY(t);
        QTEST(texto(t, "venceCredito"), "linea");
        // Borde rojo grueso y línea en rojo solo cuando ya venció.
        QCOMPARE(t->property("vencida").toBool(), dias >= 1);
        QCOMPARE(visible<QLabel>(t, QStringLiteral("venceCredito"))->property("vencida").toBool(), dias >= 1);

        // The list reply is given again so that the reminders screen gets the same single account
        // on its own request.
        _falso->responder(kCredito, kPendientes, una);
        auto* recordatorios = abrirRecordatorios(false, 1);
        auto* fila = visible<QWidget>(recordatorios, QStringLiteral("filaCredito"));
        QVERIFY(fila);
        QTEST(texto(fila, "estadoFila"), "estado");
        QCOMPARE(visible<QLabel>(fila, QStringLiteral("estadoFila"))->property("tono").toString(), tono);
        // "Debe" es azul marino antes del día en que vence y rojo desde ese día.
        QCOMPARE(texto(fila, "debeFila"), QStringLiteral("Debe RD$100.00"));
        // The "Debe" label turns red from day 0, while the card border and line turn red only from
        // day 1.
        QCOMPARE(visible<QLabel>(fila, QStringLiteral("debeFila"))->property("vencida").toBool(), dias >= 0);
    }

    void encabezado_data()
    {
        QTest::addColumn<QJsonArray>("cuentas");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("conteo");
        // The total uses thousands separators and two decimals. The count is singular only for
        // exactly one account.
        QTest::newRow("ninguna") << QJsonArray{} << "RD$0.00" << "0 cuentas";
        QTest::newRow("una") << QJsonArray{cuenta(1, QStringLiteral("Ana"), 1250.5, 0)} << "RD$1,250.50"
                             << "1 cuenta";
        QTest::newRow("dos") << QJsonArray{cuenta(1, QStringLiteral("Ana"), 100, 0),
                                           cuenta(2, QStringLiteral("Luis"), 50.25, 3)}
                             << "RD$150.25" << "2 cuentas";
    }
    void encabezado()
    {
        QFETCH(QJsonArray, cuentas);
        auto* p = abrirCuentas(cuentas);
        QTEST(texto(p, "totalCredito"), "total");
        QTEST(texto(p, "conteoCredito"), "conteo");
        // The empty-list text appears only when there are no accounts.
        QCOMPARE(texto(p, "vacioCredito") == QStringLiteral("No hay cuentas por cobrar"), cuentas.isEmpty());
        QCOMPARE(ids(p, "tarjetaCredito").size(), cuentas.size());
    }

    // La más vencida primero; una recarga que falla deja la lista anterior sin aviso.
    void ordenYCargaFallida()
    {
        // Cards are sorted by days overdue, highest first: 5, 0 and -2 give the ids 2, 3 and 1.
        auto* p = abrirCuentas({cuenta(1, QStringLiteral("Ana"), 10, -2), cuenta(2, QStringLiteral("Luis"), 20, 5),
                                cuenta(3, QStringLiteral("Marta"), 30, 0)});
        QCOMPARE(ids(p, "tarjetaCredito"), (QList<int>{2, 3, 1}));

        // Drops any queued replies for the list, so the failure set next is what the refresh
        // receives.
        _falso->olvidarCola(kCredito, kPendientes);
        _falso->fallar(kCredito, kPendientes, QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("Caído"));
        hijo<ListaRefrescable>(p, QStringLiteral("listaCredito"))->pedirRefresco();
        // Waits for the second request and for loading to end, then checks that the earlier cards
        // and total (10+20+30=60) remain and that no notice was shown.
        QTRY_COMPARE(_falso->llamadas(kCredito, kPendientes).size(), 2);
        QTRY_VERIFY(!p->cargando());
        QTRY_COMPARE(ids(p, "tarjetaCredito"), (QList<int>{2, 3, 1}));
        QCOMPARE(texto(p, "totalCredito"), QStringLiteral("RD$60.00"));
        QVERIFY(ultimoAviso(p).isEmpty());
    }

    void abono_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QJsonValue>("respuesta");
        // A value of 0 means no abono call is expected for the typed text.
        QTest::addColumn<double>("enviado"); // 0: no se llama
        QTest::addColumn<QString>("aviso");
        // "1,250.50" is read as 1250.5 and sent as is. The reply carries the new balance, 749.5.
        QTest::newRow("con comas de miles") << "1,250.50" << QJsonValue(cuenta(4, QStringLiteral("Ana"), 749.5, 2))
                                           << 1250.5 << "";
        QTest::newRow("cero") << "0" << QJsonValue() << 0.0 << "";
        QTest::newRow("nada") << "" << QJsonValue() << 0.0 << "";
        QTest::newRow("rechazo del servidor")
            << "5000" << json(R"({"error": "El abono pasa del saldo."})") << 5000.0 << "El abono pasa del saldo.";
    }
    void abono()
    {
        QFETCH(QString, escrito);
        QFETCH(QJsonValue, respuesta);
        QFETCH(double, enviado);
        QFETCH(QString, aviso);
        auto* p = abrirCuentas({cuenta(4, QStringLiteral("Ana"), 2000, 2)});
        // Only rows that give a reply set one. An undefined or null value means this row expects
        // no abono call.
        if (!respuesta.isUndefined() && !respuesta.isNull()) _falso->responder(kCredito, kAbonar, respuesta);
        // The list reply is fixed to the new balance, so any reload after an abono shows 749.5.
        _falso->fijar(kCredito, kPendientes, QJsonArray{cuenta(4, QStringLiteral("Ana"), 749.5, 2)});

        QTest::mouseClick(hijo<QPushButton>(tarjeta(p, 4), QStringLiteral("botonAbonar")), Qt::LeftButton);
        DialogoTexto* d = nullptr;
        QTRY_VERIFY((d = visible<DialogoTexto>(p, QStringLiteral("dialogoTexto"))));
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Abono de Ana"));
        // The prompt shows the current balance, formatted with thousands separators.
        QCOMPARE(texto(d, "etiquetaTexto"), QStringLiteral("Monto (saldo RD$2,000.00)"));
        teclear(hijo<QLineEdit>(d, QStringLiteral("campoTexto")), escrito);
        QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("botonAceptar")), Qt::LeftButton);
        QTRY_VERIFY(!visible<DialogoTexto>(p, QStringLiteral("dialogoTexto")));

        // Zero or empty input closes the dialog without calling the server. A second attempt with
        // 10 is then made, so the count of exactly one call proves the first attempt sent nothing.
        if (enviado == 0) {
            // No se llamó: el único abono que llega al servidor es el de un segundo intento con 10.
            _falso->responder(kCredito, kAbonar, cuenta(4, QStringLiteral("Ana"), 749.5, 2));
            QTest::mouseClick(hijo<QPushButton>(tarjeta(p, 4), QStringLiteral("botonAbonar")), Qt::LeftButton);
            QTRY_VERIFY((d = visible<DialogoTexto>(p, QStringLiteral("dialogoTexto"))));
            teclear(hijo<QLineEdit>(d, QStringLiteral("campoTexto")), QStringLiteral("10"));
            QTest::mouseClick(hijo<QPushButton>(d, QStringLiteral("botonAceptar")), Qt::LeftButton);
            enviado = 10;
        }
        QTRY_COMPARE(_falso->llamadas(kCredito, kAbonar).size(), 1);
        // The call sends the account id and the amount, in that order.
        QCOMPARE(_falso->llamadas(kCredito, kAbonar).at(0).args(), (QJsonArray{4, enviado}));
        if (aviso.isEmpty()) {
            // Abonado: la lista se vuelve a pedir y muestra el saldo nuevo.
            QTRY_COMPARE(texto(p, "totalCredito"), QStringLiteral("RD$749.50"));
            QVERIFY(ultimoAviso(p).isEmpty());
            return;
        }
        // tipo starts as Info, so the check that it becomes Error is meaningful.
        Aviso::Tipo tipo = Aviso::Info;
        QTRY_COMPARE(ultimoAviso(p, &tipo), aviso);
        QCOMPARE(tipo, Aviso::Error);
        // After a rejection the list is not requested again: the only call is the first load.
        QCOMPARE(_falso->llamadas(kCredito, kPendientes).size(), 1);
    }

    void registrar_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("monto");
        // A chip index of -1 keeps the form's default term of 30 days, and index 1 chooses 15
        // days.
        QTest::addColumn<int>("chip"); // -1: el plazo que trae
        QTest::addColumn<QJsonValue>("respuesta");
        QTest::addColumn<QJsonArray>("args"); // vacío: no se llama
        QTest::addColumn<QString>("error");
        const QJsonValue nueva = cuenta(9, QStringLiteral("Juan Perez"), 1250.5, -15);
        // The client "  juan perez " is trimmed and capitalised to "Juan Perez". The phone and the
        // detail are trimmed, and "1,250.50" is sent as 1250.5.
        QTest::newRow("completo, 15 días")
            << "  juan perez " << "1,250.50" << 1 << nueva
            << QJsonArray{"Juan Perez", "809-555-0142", 1250.5, 15, "arroz y aceite"} << "";
        // A blank client or a zero amount is rejected inside the form with the same message,
        // before any call.
        QTest::newRow("sin cliente") << "   " << "100" << -1 << QJsonValue() << QJsonArray{}
                                     << "Pon el cliente y el monto.";
        QTest::newRow("monto cero") << "Ana" << "0" << -1 << QJsonValue() << QJsonArray{}
                                    << "Pon el cliente y el monto.";
        QTest::newRow("rechazo, 30 días")
            << "Ana" << "100" << -1 << json(R"({"error": "El monto es muy alto."})")
            << QJsonArray{"Ana", "809-555-0142", 100, 30, "arroz y aceite"} << "El monto es muy alto.";
    }
    void registrar()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, monto);
        QFETCH(int, chip);
        QFETCH(QJsonValue, respuesta);
        QFETCH(QJsonArray, args);
        QFETCH(QString, error);
        auto* p = abrirCuentas({});
        if (!respuesta.isUndefined() && !respuesta.isNull()) _falso->responder(kCredito, kRegistrar, respuesta);
        _falso->fijar(kCredito, kPendientes, QJsonArray{cuenta(9, QStringLiteral("Juan Perez"), 1250.5, -15)});

        QTest::mouseClick(hijo<QPushButton>(p, QStringLiteral("botonNuevoCredito")), Qt::LeftButton);
        _FormCredito* f = nullptr;
        QTRY_VERIFY((f = visible<_FormCredito>(p, QStringLiteral("formCredito"))));
        QCOMPARE(texto(f, "tituloHoja"), QStringLiteral("Nuevo crédito"));
        // A new form starts with a 30-day term.
        QCOMPARE(f->plazoDias(), 30);
        teclear(hijo<QLineEdit>(f, QStringLiteral("campoCliente")), cliente);
        teclear(hijo<QLineEdit>(f, QStringLiteral("campoWhatsapp")), QStringLiteral(" 809-555-0142 "));
        teclear(hijo<QLineEdit>(f, QStringLiteral("campoMonto")), monto);
        teclear(hijo<QLineEdit>(f, QStringLiteral("campoDetalle")), QStringLiteral(" arroz y aceite "));
        if (chip >= 0) QTest::mouseClick(hijo<Chips>(f, QStringLiteral("chipsPlazo"))->chip(chip), Qt::LeftButton);
        QTest::mouseClick(hijo<QPushButton>(f, QStringLiteral("botonRegistrarCredito")), Qt::LeftButton);

        // Rows with no expected args check the local validation: the error is shown, the form is
        // not busy and the server gets nothing.
        if (args.isEmpty()) {
            QCOMPARE(f->error(), error);
            QVERIFY(!f->ocupado());
            QVERIFY(_falso->llamadas(kCredito, kRegistrar).isEmpty());
            return;
        }
        QTRY_COMPARE(_falso->llamadas(kCredito, kRegistrar).size(), 1);
        QCOMPARE(_falso->llamadas(kCredito, kRegistrar).at(0).args(), args);
        // On success the sheet closes, and the list is fetched again with the new account 9.
        if (error.isEmpty()) {
            // La hoja se cierra y la lista se vuelve a pedir con la cuenta nueva.
            QTRY_VERIFY(!visible<_FormCredito>(p, QStringLiteral("formCredito")));
            QTRY_COMPARE(ids(p, "tarjetaCredito"), QList<int>{9});
            QTRY_VERIFY(!p->cargando());
            return;
        }
        // On rejection the server's text is shown in the form, which stays open with its button
        // enabled, and the list is not reloaded.
        QTRY_COMPARE(f->error(), error);
        QVERIFY(!f->ocupado());
        QVERIFY(hijo<QPushButton>(f, QStringLiteral("botonRegistrarCredito"))->isEnabled());
        QVERIFY(visible<_FormCredito>(p, QStringLiteral("formCredito")));
        QCOMPARE(_falso->llamadas(kCredito, kPendientes).size(), 1);
    }

    // La tarjeta abre el chat con el texto del servidor tal cual, codificado; sin número avisa.
    void whatsappDeLaTarjeta_data()
    {
        QTest::addColumn<QString>("telefono");
        // An empty base leaves the default in place; otherwise the test stores it as the
        // tarin_whatsapp_base setting.
        QTest::addColumn<QString>("base"); // ajuste; vacío: el de siempre
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("diez con guiones") << "809-555-0142" << ""
                                          << "https://wa.me/18095550142?text=" + kMensajeCodificado;
        QTest::newRow("+1 con paréntesis") << "+1 (809) 555-0142" << ""
                                           << "https://wa.me/18095550142?text=" + kMensajeCodificado;
        // On the card, seven digits open a chat with the bare number, unlike numeroWa, which
        // refuses them.
        QTest::newRow("siete dígitos") << "555-0142" << "" << "https://wa.me/5550142?text=" + kMensajeCodificado;
        // With a custom base, the number (ten digits, gaining the leading 1) and the query are
        // appended straight after the configured prefix.
        QTest::newRow("base propia") << "8095550142" << "http://127.0.0.1:8080/chat/"
                                     << "http://127.0.0.1:8080/chat/18095550142?text=" + kMensajeCodificado;
        QTest::newRow("sin número") << "" << "" << QByteArray();
    }
    void whatsappDeLaTarjeta()
    {
        QFETCH(QString, telefono);
        QFETCH(QString, base);
        QFETCH(QByteArray, url);
        if (!base.isEmpty()) Ajustes::de().fijar(QStringLiteral("tarin_whatsapp_base"), base);
        auto* p = abrirCuentas({cuenta(5, QStringLiteral("José"), 1250.5, 2, telefono)});
        QTest::mouseClick(hijo<QPushButton>(tarjeta(p, 5), QStringLiteral("botonWhatsapp")), Qt::LeftButton);
        // Without a number nothing is opened. A notice lasting 4000 ms is shown instead.
        if (url.isEmpty()) {
            QVERIFY(_urls.isEmpty());
            QCOMPARE(ultimoAviso(p), QStringLiteral("Este cliente no tiene WhatsApp registrado"));
            // The last Aviso child is taken as the notice just shown.
            QCOMPARE(p->findChildren<Aviso*>().constLast()->duracion(), 4000);
            return;
        }
        QCOMPARE(_urls, QList<QByteArray>{url});
        QVERIFY(ultimoAviso(p).isEmpty());
    }

    // "Recordar" manda el texto al número con el 1 delante; la fila sin número útil no puede mandar, y si
    // el sistema no abre el enlace se avisa en rojo.
    void recordar()
    {
        // Account 1 has only seven digits, so it has no usable WhatsApp number. Account 2 has ten
        // digits, which become 18095550142.
        _falso->responder(kCredito, kPendientes,
                          QJsonArray{cuenta(1, QStringLiteral("Sin número útil"), 80, -3, QStringLiteral("555-0142")),
                                     cuenta(2, QStringLiteral("José"), 1250.5, 4, QStringLiteral("809 555 0142"))});
        auto* p = abrirRecordatorios(false, 2);
        QCOMPARE(texto(p, "tituloBarra"), QStringLiteral("Recordatorios de crédito"));
        // The rows follow days overdue, highest first: 4 before -3.
        QCOMPARE(ids(p, "filaCredito"), (QList<int>{2, 1}));
        const auto filas = p->findChildren<_FilaCredito*>(QStringLiteral("filaCredito"));
        // Rows are picked by their "credito" property, because findChildren order need not match
        // the order on screen.
        _FilaCredito* jose = filas.at(0)->property("credito").toInt() == 2 ? filas.at(0) : filas.at(1);
        _FilaCredito* sinNumero = jose == filas.at(0) ? filas.at(1) : filas.at(0);

        auto* noPuede = hijo<QPushButton>(sinNumero, QStringLiteral("botonRecordar"));
        QVERIFY(!noPuede->isEnabled());
        QCOMPARE(texto(sinNumero, "sinWhatsappFila"), QStringLiteral("Sin WhatsApp registrado"));
        // Clicking a disabled button does nothing, so no URL is recorded.
        QTest::mouseClick(noPuede, Qt::LeftButton);
        QVERIFY(_urls.isEmpty());

        QVERIFY(!visible<QLabel>(jose, QStringLiteral("sinWhatsappFila")));
        QTest::mouseClick(hijo<QPushButton>(jose, QStringLiteral("botonRecordar")), Qt::LeftButton);
        QCOMPARE(_urls, QList<QByteArray>{"https://wa.me/18095550142?text=" + kMensajeCodificado});
        QVERIFY(ultimoAviso(p).isEmpty());

        // The opener now reports failure, so the next click must give a red notice instead of
        // silence.
        _abre = false;
        QTest::mouseClick(hijo<QPushButton>(jose, QStringLiteral("botonRecordar")), Qt::LeftButton);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(p, &tipo), QStringLiteral("No se pudo abrir WhatsApp."));
        QCOMPARE(tipo, Aviso::Error);
    }

    // Una falla del servidor se ve como "Sin créditos pendientes", no como un error; cada forma pide lo suyo.
    void recordatoriosConFalla_data()
    {
        QTest::addColumn<bool>("soloVencidos");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("metodo");
        QTest::newRow("vencidos") << true << "Créditos vencidos" << kVencidos;
        QTest::newRow("todos") << false << "Recordatorios de crédito" << kPendientes;
    }
    void recordatoriosConFalla()
    {
        QFETCH(bool, soloVencidos);
        QFETCH(QString, metodo);
        // The failure is set only on the method the form is expected to use, so a call to the
        // other method would not fail.
        _falso->fallar(kCredito, metodo, QStringLiteral("odoo.exceptions.UserError"), QStringLiteral("Caído"));
        auto* p = abrirRecordatorios(soloVencidos, 0);
        QTEST(texto(p, "tituloBarra"), "titulo");
        // Exactly one request is made, and it goes to the method that matches the form.
        QCOMPARE(_falso->llamadas().size(), 1);
        QCOMPARE(_falso->llamadas().at(0).metodo(), metodo);
        QCOMPARE(texto(p, "tituloEstado"), QStringLiteral("Sin créditos pendientes"));
        QVERIFY(ids(p, "filaCredito").isEmpty());
        QVERIFY(ultimoAviso(p).isEmpty());
        // The refresh button stays usable after the failed load.
        QVERIFY(hijo<QToolButton>(p, QStringLiteral("botonActualizar"))->isEnabled());
    }
};

// Uses a full GUI application, because these tests build and click real widgets.
QTEST_MAIN(PruebaCredito)
#include "prueba_credito.moc"
