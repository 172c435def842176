// Campaña contra la cola sin conexión: un conductor cobra ventas con la pantalla real a través de un
// proxy que pierde ventas al azar (antes de llegar o después de asentarse), y la prueba lo mata con
// SIGKILL en momentos al azar y lo vuelve a arrancar sobre la misma carpeta. Al final la cola se vacía
// sin cortes y el servidor debe tener exactamente una vez cada venta que el cobro dio por hecha.
//
// TARIN_CAMPANA_INTENTOS fija cuántas veces se mata (10 por defecto); TARIN_CAMPANA_SEMILLA repite una
// campaña (la semilla se imprime siempre).

#include "core/server/odoo.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/proxy_cortes.h"
#include "tests/support/servidor_tienda.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
const QString kClave = QStringLiteral("clave-campana-1");
constexpr int kEsperaMs = 60000;

int entornoEntero(const char* nombre, int porDefecto)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(nombre, &ok);
    return ok ? v : porDefecto;
}
} // namespace

// Lo que el conductor dijo por su salida, acumulado a través de todas sus vidas.
struct Dicho
{
    QSet<QString> cobrando;
    QHash<QString, double> hechas;
    int sinConexion = 0;
    int listos = 0;
    bool vacia = false;
    QStringList errores;

    void leer(QProcess& p)
    {
        while (p.canReadLine()) {
            const QStringList partes = QString::fromUtf8(p.readLine()).trimmed().split(QLatin1Char(' '));
            const QString& que = partes.first();
            if (que == u"listo")
                ++listos;
            else if (que == u"vacia")
                vacia = true;
            else if (que == u"cobrando" && partes.size() == 2)
                cobrando.insert(partes.at(1));
            else if (que == u"hecha" && partes.size() == 4) {
                hechas.insert(partes.at(1), partes.at(2).toDouble());
                if (partes.at(3) == u"sin_conexion") ++sinConexion;
            } else if (!que.isEmpty())
                errores << partes.join(QLatin1Char(' '));
        }
    }
};

class PruebaCampanaCola : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    std::unique_ptr<ProxyCortes> _proxy;
    QTemporaryDir _carpetaConductor;
    Dicho _dicho;
    quint32 _semilla = 0;

    // Arranca el conductor sobre su carpeta de siempre, con la salida conectada a lo dicho.
    std::unique_ptr<QProcess> arrancar(quint32 semilla, bool vaciar)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARIN_SERVIDOR"), _proxy->base());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* crudo = p.get();
        connect(crudo, &QProcess::readyReadStandardOutput, this, [this, crudo] { _dicho.leer(*crudo); });
        QStringList args{_carpetaConductor.filePath(QStringLiteral("tarin.ini")), kClave,
                         QString::number(semilla)};
        if (vaciar) args << QStringLiteral("--vaciar");
        p->start(QStringLiteral(CONDUCTOR_COLA), args);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
        _semilla = quint32(
            entornoEntero("TARIN_CAMPANA_SEMILLA", int(QRandomGenerator::system()->bounded(1 << 30))));
        // El proxy no cambia de puerto en toda la campaña: la cola marca cada venta con su dirección.
        _proxy = std::make_unique<ProxyCortes>(quint16(QUrl(_tienda->base()).port()), _semilla);
        QVERIFY(_proxy->escuchar());
        QVERIFY(_carpetaConductor.isValid());
    }
    void cleanupTestCase()
    {
        _proxy.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void ningunaVentaPerdidaNiDuplicada()
    {
        const int intentos = entornoEntero("TARIN_CAMPANA_INTENTOS", 10);
        const quint32 semilla = _semilla;
        qInfo("campaña: semilla %u, %d intentos (TARIN_CAMPANA_SEMILLA=%u la repite)", semilla, intentos,
              semilla);
        QRandomGenerator azar(semilla);
        _proxy->cortes(0.25, 0.25);

        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        const OdooPtr admin =
            e2e::esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), kClave))
                ->valor.value_or(nullptr);
        QVERIFY(admin);
        QSet<int> previas;
        for (const QJsonValue& v : e2e::filas(admin, QStringLiteral("pos.order"), {}, {QStringLiteral("id")}))
            previas.insert(v.toObject().value(QStringLiteral("id")).toInt());

        for (int i = 0; i < intentos; ++i) {
            const int listosAntes = _dicho.listos;
            auto p = arrancar(semilla + quint32(i), false);
            QVERIFY2(QTest::qWaitFor([&] { return _dicho.listos > listosAntes || !_dicho.errores.isEmpty(); },
                                     kEsperaMs),
                     "el conductor no quedó listo");
            QVERIFY2(_dicho.errores.isEmpty(), qPrintable(_dicho.errores.join(QLatin1Char('\n'))));
            // Se mata a mitad de un cobro (tras su línea "cobrando") o entre ventas y pasadas de la cola
            // (tras alguna "hecha"), y luego un poco más tarde, al azar.
            const bool aMitad = azar.bounded(2) == 0;
            const int n = 1 + int(azar.bounded(4));
            const qsizetype meta = (aMitad ? _dicho.cobrando.size() : _dicho.hechas.size()) + n;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return !_dicho.errores.isEmpty() ||
                                    (aMitad ? _dicho.cobrando.size() : _dicho.hechas.size()) >= meta;
                         },
                         kEsperaMs),
                     "el conductor dejó de cobrar");
            QVERIFY2(_dicho.errores.isEmpty(), qPrintable(_dicho.errores.join(QLatin1Char('\n'))));
            QTimer::singleShot(int(azar.bounded(aMitad ? 40 : 150)), p.get(), &QProcess::kill);
            QVERIFY(QTest::qWaitFor([&] { return p->state() == QProcess::NotRunning; }, kEsperaMs));
            _dicho.leer(*p);
        }

        // Sin cortes, la cola se vacía del todo.
        _proxy->cortes(0, 0);
        auto p = arrancar(semilla + quint32(intentos), true);
        QVERIFY(QTest::qWaitFor([&] { return p->state() == QProcess::NotRunning; }, kEsperaMs));
        _dicho.leer(*p);
        QVERIFY2(_dicho.errores.isEmpty(), qPrintable(_dicho.errores.join(QLatin1Char('\n'))));
        QVERIFY(_dicho.vacia);
        QCOMPARE(p->exitCode(), 0);

        // Cada venta nueva del servidor es una que el conductor empezó a cobrar, una sola vez.
        QHash<QString, int> veces;
        QHash<QString, double> montos;
        for (const QJsonValue& v :
             e2e::filas(admin, QStringLiteral("pos.order"), {},
                        {QStringLiteral("id"), QStringLiteral("uuid"), QStringLiteral("amount_total")})) {
            const QJsonObject o = v.toObject();
            if (previas.contains(o.value(QStringLiteral("id")).toInt())) continue;
            const QString uuid = o.value(QStringLiteral("uuid")).toString();
            QVERIFY2(_dicho.cobrando.contains(uuid),
                     qPrintable(QStringLiteral("venta de más en el servidor: «%1»").arg(uuid)));
            ++veces[uuid];
            montos.insert(uuid, o.value(QStringLiteral("amount_total")).toDouble());
        }
        for (auto it = _dicho.hechas.cbegin(); it != _dicho.hechas.cend(); ++it) {
            const int n = veces.value(it.key());
            QVERIFY2(n == 1,
                     qPrintable(
                         QStringLiteral("venta hecha %1 está %2 veces en el servidor").arg(it.key()).arg(n)));
            QCOMPARE(montos.value(it.key()), it.value());
        }
        int muertasRegistradas = 0, muertasNoLlegaron = 0;
        for (const QString& uuid : std::as_const(_dicho.cobrando)) {
            if (_dicho.hechas.contains(uuid)) continue;
            const int n = veces.value(uuid);
            QVERIFY2(n <= 1,
                     qPrintable(QStringLiteral("venta %1 está %2 veces en el servidor").arg(uuid).arg(n)));
            ++(n == 1 ? muertasRegistradas : muertasNoLlegaron);
        }
        qInfo("campaña: semilla %u, %d intentos; %lld ventas hechas (%d sin conexión), %lld empezadas; "
              "muertas antes de hecha: %d registradas y %d que no llegaron; cortes antes %d, después %d",
              semilla, intentos, static_cast<long long>(_dicho.hechas.size()), _dicho.sinConexion,
              static_cast<long long>(_dicho.cobrando.size()), muertasRegistradas, muertasNoLlegaron,
              _proxy->cortesAntes(), _proxy->cortesDespues());
    }
};

QTEST_MAIN(PruebaCampanaCola)
#include "prueba_campana_cola.moc"
