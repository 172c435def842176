// Cola de ventas sin conexión: lo que queda tras cada pasada, pasadas que no se pisan, ventas que
// llegan a mitad de una pasada, texto ilegible y un proceso muerto a mitad de escritura.

#include "core/checkout/cola_offline.h"
#include "core/platform/ajustes.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <iostream>

using Respuesta = ServidorFalso::Respuesta;

namespace {
const QString kVenta = QStringLiteral("pos.order");
const QString kCrear = QStringLiteral("crear_venta_app");

QJsonObject registro(int n, const QJsonObject& extra = {})
{
    QJsonObject r{{"ts", 1700000000000LL + n},
                  {"items", QJsonObject{{QString::number(n), 1}}},
                  {"descuentos", QJsonObject{}},
                  {"precios", QJsonObject{}},
                  {"metodoPago", "Efectivo"},
                  {"nota", QJsonValue::Null},
                  {"partnerId", 5},
                  {"cajeroId", QJsonValue::Null},
                  {"soporteB64", QJsonValue::Null},
                  {"credito", QJsonValue::Null},
                  {"uuid", QStringLiteral("u%1").arg(n)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Producto de la primera línea mandada en una llamada de venta.
int productoDe(const ServidorFalso::Llamada& l)
{
    return l.args().at(0).toArray().at(0).toObject().value("product_id").toInt();
}

// Proceso hijo: encola ventas con foto sin parar y avisa cada una ya escrita.
int hijoEscritor()
{
    Ajustes::instalar(std::make_unique<AjustesIni>(qEnvironmentVariable("TARIN_AJUSTES")));
    const QString foto(200000, QLatin1Char('A'));
    const OdooPtr tienda = Odoo::crear(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("t"), 2, {}, {}, {});
    for (int n = 1;; ++n) {
        ColaOffline::de().encolar(registro(n, {{"soporteB64", foto}}), *tienda);
        std::cout << n << std::endl;
    }
}
} // namespace

class PruebaColaOffline : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;
    ColaOffline& _cola = ColaOffline::de();

    int sincronizar()
    {
        auto d = arrancar(_cola.sincronizar(_odoo));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(d->listo, 20000); }();
        if (d->error) std::rethrow_exception(d->error);
        return *d->valor;
    }

private Q_SLOTS:
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("t"), 2, QStringLiteral("session_id=x"),
                            QStringLiteral("admin"), QStringLiteral("clave"));
        _falso->responder(kVenta, QStringLiteral("capacidades_app"), QJsonObject{{"venta_uuid", true}});
        _cola.usarTienda(_odoo->servidor, _odoo->base);
    }
    void cleanup()
    {
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // Tres ventas y el servidor rechaza la segunda: queda solo ella, con su error; el conteo sigue.
    void rechazoEnMedio()
    {
        QSignalSpy conteos(&_cola, &ColaOffline::conteoCambiado);
        for (int n = 1; n <= 3; ++n)
            _cola.encolar(registro(n), *_odoo);
        QCOMPARE(_cola.conteo(), 3);
        _falso->responder(kVenta, kCrear, QJsonObject{{"name", "V1"}})
            .responder(kVenta, kCrear, QJsonObject{{"error", "Producto archivado"}})
            .responder(kVenta, kCrear, QJsonObject{{"name", "V3"}});
        QCOMPARE(sincronizar(), 2);
        const auto quedan = _cola._leer();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan.first().value("ts"), registro(2).value("ts"));
        QCOMPARE(quedan.first().value("error").toString(), QStringLiteral("Producto archivado"));
        QCOMPARE(_cola.conteo(), 1);
        QCOMPARE(conteos.size(), 5); // 1, 2, 3, y 2 y 1 a medida que entran
        // Orden y carga de cada envío: la más vieja primero, sin ecf_tipo, con su identificador
        const auto ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(productoDe(ll.at(i)), i + 1);
            QCOMPARE(ll.at(i).kwargs().value("uuid").toString(), QStringLiteral("u%1").arg(i + 1));
            QVERIFY(!ll.at(i).kwargs().contains("ecf_tipo"));
        }
        // Un rechazo se vuelve a ofrecer en la próxima pasada y no se pierde
        _falso->fijar(kVenta, kCrear, QJsonObject{{"error", "Sigue archivado"}});
        QCOMPARE(sincronizar(), 0);
        QCOMPARE(_cola._leer().first().value("error").toString(), QStringLiteral("Sigue archivado"));
        QCOMPARE(_cola.conteo(), 1);
    }

    // La hora del cobro viaja como "fecha" (UTC) solo a un servidor que la anuncia.
    void horaDelCobro_data()
    {
        QTest::addColumn<bool>("anuncia");
        QTest::newRow("anuncia venta_fecha") << true;
        QTest::newRow("no la anuncia") << false;
    }
    void horaDelCobro()
    {
        QFETCH(bool, anuncia);
        _falso->fijar(kVenta, QStringLiteral("capacidades_app"),
                      QJsonObject{{"venta_uuid", true}, {"venta_fecha", anuncia}});
        _falso->fijar(kVenta, kCrear, QJsonObject{{"name", "V1"}});
        // 1700000000001 ms: 2023-11-14 22:13:20 UTC
        _cola.encolar(registro(1), *_odoo);
        QCOMPARE(sincronizar(), 1);
        const QJsonObject kw = _falso->llamadas(kVenta, kCrear).at(0).kwargs();
        QCOMPARE(kw.contains("fecha"), anuncia);
        if (anuncia) QCOMPARE(kw.value("fecha").toString(), QStringLiteral("2023-11-14 22:13:20"));
    }

    void sinRed()
    {
        for (int n = 1; n <= 2; ++n)
            _cola.encolar(registro(n), *_odoo);
        const QString antes = Ajustes::de().texto(ColaOffline::kClave);
        _falso->programar(kVenta, kCrear, Respuesta::cortar());
        QCOMPARE(sincronizar(), 0);
        QCOMPARE(Ajustes::de().texto(ColaOffline::kClave), antes);
        QCOMPARE(_cola.conteo(), 2);
    }

    // Registros raros: sin método va como "efectivo"; una clave que no es entero queda con su error.
    void registrosRaros()
    {
        QJsonObject sinMetodo = registro(1);
        sinMetodo.remove("metodoPago");
        _cola.encolar(sinMetodo, *_odoo);
        _cola.encolar(registro(2, {{"items", QJsonObject{{"2a", 1}}}}), *_odoo);
        _cola.encolar(registro(3, {{"credito", QJsonObject{{"cliente", "Ana"}, {"whatsapp", "8095551234"}, {"plazo_dias", 7}}},
                                   {"soporteB64", "QUJD"}, {"cajeroId", 4}, {"nota", "sin hielo"}}), *_odoo);
        // La foto no engorda los ajustes: va a su archivo y se borra cuando la venta entra
        QVERIFY(!Ajustes::de().texto(ColaOffline::kClave).contains(QStringLiteral("QUJD")));
        QCOMPARE(QDir(ColaOffline::carpetaSoportes()).entryList(QDir::Files).size(), 1);
        _falso->responder(kVenta, kCrear, QJsonObject{{"name", "V"}});
        QCOMPARE(sincronizar(), 2);
        QCOMPARE(QDir(ColaOffline::carpetaSoportes()).entryList(QDir::Files).size(), 0);
        const auto ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 2);
        QCOMPARE(ll.at(0).args().at(1).toString(), QStringLiteral("efectivo"));
        const QJsonObject kw = ll.at(1).kwargs();
        QCOMPARE(kw.value("credito").toObject().value("plazo_dias").toInt(), 7);
        QCOMPARE(kw.value("soporte_b64").toString(), QStringLiteral("QUJD"));
        QCOMPARE(kw.value("cajero_id").toInt(), 4);
        QCOMPARE(kw.value("nota").toString(), QStringLiteral("Cobrado por: Efectivo (app Tarín)\nsin hielo"));
        const auto quedan = _cola._leer();
        QCOMPARE(quedan.size(), 1);
        QVERIFY(!quedan.first().value("error").toString().isEmpty());
    }

    // Una venta encolada a mitad de una pasada sobrevive a su escritura final; un segundo disparo
    // durante la pasada no manda nada.
    void ventaDuranteLaPasada()
    {
        _cola.encolar(registro(1), *_odoo);
        _cola.encolar(registro(2), *_odoo);
        _falso->programar(kVenta, kCrear, Respuesta::resultado(QJsonObject{{"name", "V"}}).conDemora(300));
        auto primera = arrancar(_cola.sincronizar(_odoo));
        QTRY_COMPARE(_falso->llamadas(kVenta, kCrear).size(), 1);
        QVERIFY(_cola.enCurso());
        auto segunda = arrancar(_cola.sincronizar(_odoo));
        QTRY_VERIFY(segunda->listo);
        QCOMPARE(*segunda->valor, 0);
        _cola.encolar(registro(3), *_odoo);
        QCOMPARE(_cola.conteo(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(primera->listo, 10000);
        QCOMPARE(*primera->valor, 2);
        const auto quedan = _cola._leer();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan.first().value("uuid").toString(), QStringLiteral("u3"));
        QCOMPARE(_falso->llamadas(kVenta, kCrear).size(), 2);
        QCOMPARE(_cola.conteo(), 1);
    }

    // Cada venta lleva su tienda: una pasada solo manda las de la tienda con la que se entró; las de
    // otra se quedan, contadas aparte, hasta que se entre a esa. Una sin marca (de antes) va con
    // cualquiera.
    void cadaVentaASuTienda()
    {
        const OdooPtr otra = Odoo::crear(_falso->base(), QStringLiteral("otra"), 2, QStringLiteral("session_id=y"),
                                         QStringLiteral("admin"), QStringLiteral("clave"));
        _cola.encolar(registro(1), *_odoo);
        _cola.encolar(registro(2), *otra);
        _cola._guardar(_cola._leer() << registro(3));
        QCOMPARE(_cola._leer().at(1).value("base").toString(), QStringLiteral("otra"));
        QCOMPARE(_cola.conteo(), 2);
        QCOMPARE(_cola.deOtrasTiendas(), (QMap<QString, int>{{QStringLiteral("otra"), 1}}));

        _falso->responder(kVenta, kCrear, QJsonObject{{"name", "V"}});
        QCOMPARE(sincronizar(), 2);
        auto ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 2);
        QCOMPARE(productoDe(ll.at(0)), 1);
        QCOMPARE(productoDe(ll.at(1)), 3);
        QCOMPARE(_cola.conteo(), 0);
        QCOMPARE(_cola.deOtrasTiendas().value(QStringLiteral("otra")), 1);

        _cola.usarTienda(otra->servidor, otra->base);
        QCOMPARE(_cola.conteo(), 1);
        auto d = arrancar(_cola.sincronizar(otra));
        QTRY_VERIFY_WITH_TIMEOUT(d->listo, 20000);
        QCOMPARE(*d->valor, 1);
        ll = _falso->llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 3);
        QCOMPARE(productoDe(ll.at(2)), 2);
        QVERIFY(_cola._leer().isEmpty());
        QVERIFY(_cola.deOtrasTiendas().isEmpty());
    }

    // La pasada deja asentada cada venta registrada antes de mandar la siguiente, y borra su foto
    // solo después: un corte a mitad no vuelve a mandar la primera, ni la manda sin su foto.
    void avanceAsentadoVentaPorVenta()
    {
        _cola.encolar(registro(1, {{"soporteB64", "QUJD"}}), *_odoo);
        _cola.encolar(registro(2, {{"soporteB64", "REVG"}}), *_odoo);
        QCOMPARE(QDir(ColaOffline::carpetaSoportes()).entryList(QDir::Files).size(), 2);
        _falso->responder(kVenta, kCrear, QJsonObject{{"name", "V1"}});
        _falso->programar(kVenta, kCrear, Respuesta::resultado(QJsonObject{{"name", "V2"}}).conDemora(400));
        auto d = arrancar(_cola.sincronizar(_odoo));
        // Mientras la segunda está en camino, la primera ya no está en disco, ni su foto
        QTRY_COMPARE(_falso->llamadas(kVenta, kCrear).size(), 2);
        const auto enDisco = _cola._leer();
        QCOMPARE(enDisco.size(), 1);
        QCOMPARE(enDisco.first().value("uuid").toString(), QStringLiteral("u2"));
        QCOMPARE(_cola.conteo(), 1);
        const QStringList fotos = QDir(ColaOffline::carpetaSoportes()).entryList(QDir::Files);
        QCOMPARE(fotos, QStringList{enDisco.first().value("soporteArchivo").toString()});
        QTRY_VERIFY_WITH_TIMEOUT(d->listo, 10000);
        QCOMPARE(*d->valor, 2);
        QVERIFY(_cola._leer().isEmpty());
        QVERIFY(QDir(ColaOffline::carpetaSoportes()).entryList(QDir::Files).isEmpty());
    }

    // Un texto guardado ilegible se lee como cola vacía y se aparta antes de escribir encima.
    void textoIlegible()
    {
        Ajustes::de().fijar(ColaOffline::kClave, QStringLiteral("[{\"ts\": 1, roto"));
        _cola.refrescarConteo();
        QCOMPARE(_cola.conteo(), 0);
        QCOMPARE(sincronizar(), 0);
        _cola.encolar(registro(1), *_odoo);
        QCOMPARE(_cola._leer().size(), 1);
        QSettings ini(_entorno->ajustes().ruta(), QSettings::IniFormat);
        bool apartado = false;
        for (const QString& k : ini.allKeys())
            if (k.startsWith(ColaOffline::kClaveIlegible))
                apartado = ini.value(k).toString() == QStringLiteral("[{\"ts\": 1, roto");
        QVERIFY(apartado);
    }

    void erroresDeRed_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("esRed");
        QTest::newRow("conexión") << 0 << true;
        QTest::newRow("tiempo") << 1 << true;
        QTest::newRow("protocolo") << 2 << true;
        QTest::newRow("cuerpo no JSON") << 3 << false;
        QTest::newRow("rechazo del servidor") << 4 << false;
        QTest::newRow("texto con timeout") << 5 << true;
        QTest::newRow("failed host lookup") << 6 << true;
    }
    void erroresDeRed()
    {
        QFETCH(int, caso);
        QFETCH(bool, esRed);
        std::exception_ptr e;
        switch (caso) {
        case 0: e = std::make_exception_ptr(ErrorRed(ErrorRed::Conexion, {})); break;
        case 1: e = std::make_exception_ptr(ErrorRed(ErrorRed::TiempoAgotado, {})); break;
        case 2: e = std::make_exception_ptr(ErrorRed(ErrorRed::Protocolo, {})); break;
        case 3: e = std::make_exception_ptr(ErrorRed(ErrorRed::RespuestaInvalida, {})); break;
        case 4: e = std::make_exception_ptr(OdooError(QStringLiteral("Producto archivado"))); break;
        case 5: e = std::make_exception_ptr(std::runtime_error("Read TIMEOUT")); break;
        case 6: e = std::make_exception_ptr(std::runtime_error("Failed host lookup: tienda")); break;
        }
        QCOMPARE(ColaOffline::esErrorDeRed(e), esRed);
    }

    // Matar el programa en cualquier momento no pierde una venta ya encolada: cada una que el hijo
    // dio por escrita sigue en el archivo, y el archivo se puede leer.
    void procesoMuertoAMitad()
    {
        for (int vuelta = 0; vuelta < 4; ++vuelta) {
            EntornoPrueba entorno;
            QProcess hijo;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TARIN_HIJO_COLA"), QStringLiteral("1"));
            env.insert(QStringLiteral("TARIN_AJUSTES"), entorno.ajustes().ruta());
            hijo.setProcessEnvironment(env);
            hijo.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(hijo.waitForStarted());
            int escritas = 0;
            const int objetivo = 3 + vuelta * 2;
            while (escritas < objetivo && hijo.waitForReadyRead(20000)) {
                while (hijo.canReadLine())
                    escritas = hijo.readLine().trimmed().toInt();
            }
            QVERIFY(escritas >= objetivo);
            // Cae en un punto cualquiera de la escritura siguiente
            QTest::qSleep(QRandomGenerator::global()->bounded(1, 40));
            ::kill(pid_t(hijo.processId()), SIGKILL);
            hijo.waitForFinished();
            while (hijo.canReadLine())
                escritas = std::max(escritas, hijo.readLine().trimmed().toInt());
            const QList<QJsonObject> quedan = ColaOffline::de()._leer();
            QVERIFY2(quedan.size() >= escritas,
                     qPrintable(QStringLiteral("%1 escritas, %2 en disco").arg(escritas).arg(quedan.size())));
            for (int i = 0; i < escritas; ++i) {
                QCOMPARE(quedan.at(i).value("uuid").toString(), QStringLiteral("u%1").arg(i + 1));
                QFile foto(ColaOffline::carpetaSoportes() + QLatin1Char('/') +
                           quedan.at(i).value("soporteArchivo").toString());
                QVERIFY(foto.open(QIODevice::ReadOnly));
                QCOMPARE(foto.size(), qint64(200000));
            }
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TARIN_HIJO_COLA")) {
        QCoreApplication app(argc, argv);
        return hijoEscritor();
    }
    QCoreApplication app(argc, argv);
    PruebaColaOffline prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}

#include "prueba_cola_offline.moc"
