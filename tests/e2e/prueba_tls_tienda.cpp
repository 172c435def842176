// HTTPS de punta a punta: la pantalla de entrada real contra tarin-tienda con un certificado autofirmado
// de prueba. Sin confiar en él la caja no entra (ni manda la clave); confiando en él, entra. Una
// dirección http:// que no es de este equipo ni se intenta.

#include "app/server/pantalla_entrar.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/ui/aviso_error.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSslConfiguration>
#include <QtTest>

namespace {

const QString kClave = QStringLiteral("clave-tls-1");

QString avisoDe(QWidget* w)
{
    auto* a = w->findChild<AvisoError*>();
    return a && a->isVisibleTo(w) ? a->texto() : QString();
}

// Muestra la pantalla de entrada y pide entrar a la tienda de prueba.
PantallaEntrar* pedirEntrada(Navegador& nav)
{
    auto* p = new PantallaEntrar;
    nav.mostrar(p);
    for (const auto& [campo, texto] : {std::pair{"campoTienda", QStringLiteral("segura")},
                                       std::pair{"campoUsuario", QStringLiteral("ana")},
                                       std::pair{"campoClave", kClave}}) {
        auto* c = hijo<QLineEdit>(p, campo);
        c->clear();
        c->insert(texto);
    }
    hijo<QPushButton>(p, "botonEntrar")->click();
    return p;
}

// Entra por la pantalla real; da la pantalla que quedó delante cuando dejó de estar ocupada.
Pantalla* entrarPorPantalla(Navegador& nav)
{
    PantallaEntrar* p = pedirEntrada(nav);
    (void)QTest::qWaitFor([&] { return nav.actual() != p || (!p->ocupado() && !avisoDe(p).isEmpty()); }, 20000);
    return nav.actual();
}

} // namespace

class PruebaTlsTienda : public QObject
{
    Q_OBJECT

    ServidorTienda _tienda;
    QSslConfiguration _original;

private Q_SLOTS:
    void initTestCase()
    {
        _original = QSslConfiguration::defaultConfiguration();
        _tienda.tls(QStringLiteral(CARPETA_TLS "/certificado_prueba.pem"), QStringLiteral(CARPETA_TLS "/clave_prueba.pem"));
        QVERIFY2(_tienda.crearTienda(QStringLiteral("segura"), QStringLiteral("ana"), kClave),
                 qPrintable(_tienda.ultimoError()));
        QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
        QVERIFY(_tienda.base().startsWith(QStringLiteral("https://127.0.0.1:")));
        qputenv("TARIN_SERVIDOR", _tienda.base().toUtf8());
    }
    void cleanupTestCase() { QSslConfiguration::setDefaultConfiguration(_original); }

    void autofirmadoSeRechaza()
    {
        EntornoPrueba entorno;
        Navegador nav;
        Pantalla* delante = entrarPorPantalla(nav);
        auto* p = qobject_cast<PantallaEntrar*>(delante);
        QVERIFY2(p, "entró a un servidor con un certificado en el que nadie confía");
        const QString aviso = avisoDe(p);
        QVERIFY(!aviso.isEmpty());
        QVERIFY2(aviso != QStringLiteral("Usuario o contraseña incorrectos"), qPrintable(aviso));
        QVERIFY(hijo<QPushButton>(p, "botonEntrar")->isEnabled());
    }

    void confiandoEnElCertificadoEntra()
    {
        QFile f(QStringLiteral(CARPETA_TLS "/certificado_prueba.pem"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QSslConfiguration conf = _original;
        conf.addCaCertificates(QSslCertificate::fromData(f.readAll(), QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(conf);

        EntornoPrueba entorno;
        Navegador nav;
        auto* principal = qobject_cast<PantallaPrincipal*>(entrarPorPantalla(nav));
        QVERIFY(principal);
        QVERIFY(principal->odoo()->servidor.startsWith(QStringLiteral("https://")));
        QSslConfiguration::setDefaultConfiguration(_original);
    }

    // En claro viajarían la clave y la cookie: sólo se acepta sin salir de este equipo.
    void httpSoloEnEsteEquipo_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("otra máquina") << "http://192.168.1.20:8069" << false;
        QTest::newRow("nombre de otra máquina") << "http://tienda.example.do" << false;
        // Nadie escucha en el puerto 1: se intenta y falla, pero no por la dirección.
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:1" << true;
        QTest::newRow("localhost") << "http://localhost:1" << true;
    }
    void httpSoloEnEsteEquipo()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, aceptada);
        const QByteArray antes = qgetenv("TARIN_SERVIDOR");
        qputenv("TARIN_SERVIDOR", direccion.toUtf8());
        EntornoPrueba entorno;
        Navegador nav;
        PantallaEntrar* p = pedirEntrada(nav);
        const QString rechazo = QStringLiteral("TARIN_SERVIDOR debe usar https:// (http:// solo se permite en este "
                                               "equipo: 127.0.0.1 o localhost).");
        if (aceptada) {
            QTRY_VERIFY_WITH_TIMEOUT(!p->ocupado() && !avisoDe(p).isEmpty(), 30000);
            QVERIFY2(avisoDe(p) != rechazo, qPrintable(avisoDe(p)));
        } else {
            QTRY_COMPARE(avisoDe(p), rechazo);
        }
        qputenv("TARIN_SERVIDOR", antes);
    }
};

QTEST_MAIN(PruebaTlsTienda)
#include "prueba_tls_tienda.moc"
