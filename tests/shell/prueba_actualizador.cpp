// El actualizador contra un servidor HTTP local: el manifiesto, el bloqueo, el aviso y la descarga con
// la instalación detrás del doble de la plataforma (firma, arranque, salida y navegador).

#include "app/platform/abrir_enlace.h"
#include "app/platform/instalador.h"
#include "app/shell/actualizador.h"
#include "app/shell/tab_inicio.h"
#include "app/shell/tab_mas.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_progreso.h"
#include "core/platform/ajustes.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// Anota lo que el actualizador pide al sistema; la firma verifica salvo que se diga un motivo.
class InstaladorAnotado : public Instalador
{
public:
    // Returned by correInstaladores; sinInstaladoresAbreElNavegador sets it to false and then
    // expects no verification or start, only the browser.
    bool corre = true;
    // An empty reason lets verificarFirma succeed. The "firma" row of fallas sets it and expects
    // it inside the error text "No se pudo abrir el instalador: el archivo no tiene firma".
    QString motivoFirma;
    // Paths are kept in call order, so the tests can compare against the exact list {archivo} and
    // catch a second verification.
    QStringList verificados;
    QStringList iniciados;
    // Each salir call adds one. A finished install expects exactly 1, and every failure or browser
    // path expects 0.
    int salidas = 0;

    bool correInstaladores() const override { return corre; }
    QString verificarFirma(const QString& archivo) override
    {
        verificados.append(archivo);
        return motivoFirma;
    }
    QString iniciar(const QString& archivo) override
    {
        iniciados.append(archivo);
        // Every start returns an empty string, and descargaConLargo then expects the program to
        // exit, so the updater treats this value as a successful start.
        return {};
    }
    void salir() override { ++salidas; }
};

class AbridorAnotado : public AbrirEnlace
{
public:
    // The list is not owned. It points at the test's _urls, which lives longer than this double,
    // because cleanup uninstalls the double before the test object goes away.
    explicit AbridorAnotado(QStringList* urls) : _urls(urls) {}
    bool abrir(const QUrl& url) override
    {
        _urls->append(url.toString());
        // It always reports success and never opens anything, so the updater's browser path ends
        // without side effects.
        return true;
    }

private:
    QStringList* _urls;
};

// Compact JSON bytes, served raw with an application/json type by servirManifiesto.
QByteArray manifiesto(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Gives back an empty string when the label is missing or hidden, so comparing against empty text
// also catches a line that was never shown.
QString linea(const QWidget* d)
{
    auto* l = hijo<QLabel>(d, QStringLiteral("lineaDescarga"));
    return l && l->isVisible() ? l->text() : QString();
}

QString errorDe(const QWidget* d)
{
    auto* l = hijo<QLabel>(d, QStringLiteral("errorDescarga"));
    return l && l->isVisible() ? l->text() : QString();
}

} // namespace

// _falso, _host, _nav, _odoo, montar and desmontar come from MesaPrueba. Every test gets new
// doubles and a new server base from init.
class PruebaActualizador : public MesaPrueba
{
    Q_OBJECT

    InstaladorAnotado* _instalador = nullptr;
    // Collects every URL handed to AbridorAnotado. init clears it, so the tests can compare it to
    // an exact list.
    QStringList _urls;

    // La ruta repite su última respuesta: cada manifiesto reemplaza al anterior.
    void servirManifiesto(const QJsonObject& o)
    {
        _falso->olvidarGuiones();
        _falso->programarRuta(QStringLiteral("/app/version.json"),
                              ServidorFalso::Respuesta::crudo(manifiesto(o), "application/json"));
    }

    // Abre la descarga como lo hace "Actualizar" y deja la respuesta del diálogo en `respuesta`.
    QPointer<_DescargaDialog> descargar(const QString& ruta, std::shared_ptr<int> respuesta = {})
    {
        // The installed version is 1.111.0 (from initTestCase), and the dialog is for 1.112.0. The
        // title "Descargando 1.112.0" and the file prefix "Tarin-1.112.0-" come from this
        // argument.
        auto* d = new _DescargaDialog(_host, _falso->base() + ruta, QStringLiteral("1.112.0"));
        d->abrir();
        if (respuesta) {
            // The QPointer lets the coroutine skip the await if the dialog is already destroyed
            // before it runs.
            QPointer<_DescargaDialog> p(d);
            // The shared_ptr keeps the result alive for the coroutine even after this helper
            // returns. Callers seed it with -5, so reading 1 can only come from the dialog.
            tarin::lanzar([](QPointer<_DescargaDialog> p, std::shared_ptr<int> r) -> QCoro::Task<> {
                if (p) *r = co_await p->respuesta();
            }(p, respuesta));
        }
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every "(1.111.0)" in the expected texts, and every comparison against 1.112.0 below,
        // depends on this installed version.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.111.0"));
        aplicarApariencia();
    }
    void init()
    {
        montar();
        auto doble = std::make_unique<InstaladorAnotado>();
        _instalador = doble.get();
        // instalar takes the unique_ptr. _instalador stays a non-owning pointer that is valid
        // until cleanup installs nullptr.
        Instalador::instalar(std::move(doble));
        _urls.clear();
        AbrirEnlace::instalar(std::make_unique<AbridorAnotado>(&_urls));
        // Points the updater's service base at the fake server, so /app/version.json and the
        // downloads come from _falso.
        qputenv("TARIN_SERVICIO", _falso->base().toUtf8());
    }
    void cleanup()
    {
        // Teardown runs in reverse of init: the variable first, then the table, then both platform
        // doubles.
        qunsetenv("TARIN_SERVICIO");
        desmontar();
        Instalador::instalar(nullptr);
        AbrirEnlace::instalar(nullptr);
    }

    // Each row gives the expected sign of _cmp(a, b). "1.10.0" against "1.9.9" is 1 because 10 > 9
    // as numbers, even though "10" sorts before "9" as text. A missing part counts as 0, a fourth
    // part is ignored, "x" counts as 0, spaces around parts are dropped, and an empty string is
    // below 0.0.1.
    void comparar_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("signo");
        QTest::newRow("números, no texto") << "1.10.0" << "1.9.9" << 1;
        QTest::newRow("más vieja") << "1.111.0" << "1.112.0" << -1;
        QTest::newRow("parte que falta es 0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("la cuarta no cuenta") << "1.2.0.5" << "1.2.0" << 0;
        QTest::newRow("texto cuenta 0") << "1.x.3" << "1.0.3" << 0;
        QTest::newRow("espacios") << " 2 . 0 . 1 " << "2.0.0" << 1;
        QTest::newRow("vacía") << "" << "0.0.1" << -1;
    }
    void comparar()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, signo);
        const int r = Actualizador::_cmp(a, b);
        // _cmp may return any magnitude, so only its sign is compared. The second check requires
        // that swapping the arguments flips the sign.
        QCOMPARE((r > 0) - (r < 0), signo);
        QCOMPARE((Actualizador::_cmp(b, a) > 0) - (Actualizador::_cmp(b, a) < 0), -signo);
    }

    // win_latest wins over latest and is trimmed. null or false counts as missing, and the number
    // 2 becomes the text "2". min_required comes out under the key "min", and win_url under "url".
    void leerManifiesto_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("min");
        QTest::newRow("Windows manda") << QByteArray(R"({"latest":"1.0.0","win_latest":" 1.2.0 ","win_url":"u"})")
                                       << "1.2.0" << "u" << "";
        QTest::newRow("sin win_latest") << QByteArray(R"({"latest":"1.0.0","min_required":"0.9"})") << "1.0.0" << ""
                                        << "0.9";
        QTest::newRow("win_latest null") << QByteArray(R"({"latest":"1.0.0","win_latest":null})") << "1.0.0" << ""
                                         << "";
        QTest::newRow("false es ausente") << QByteArray(R"({"win_latest":false,"win_url":false})") << "" << "" << "";
        QTest::newRow("número como texto") << QByteArray(R"({"win_latest":2})") << "2" << "" << "";
    }
    void leerManifiesto()
    {
        QFETCH(QByteArray, json);
        // m.value gives an empty string for an absent key, so the "" expectations check that the
        // key is absent.
        const Actualizador::Manifiesto m = Actualizador::_leer(QJsonDocument::fromJson(json).object());
        QTEST(m.value(QStringLiteral("latest")), "latest");
        QTEST(m.value(QStringLiteral("url")), "url");
        QTEST(m.value(QStringLiteral("min")), "min");
    }

    // MB is bytes divided by 1048576, shown with one decimal. For example, 3250000 / 1048576 ≈
    // 3.0995 shows as "3.1", 1572864 is exactly 1.5 and 52428800 is 50.0.
    void textoTamano_data()
    {
        QTest::addColumn<qint64>("recibidos");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("texto");
        QTest::newRow("al empezar") << qint64(0) << qint64(3250000) << "0.0 MB de 3.1 MB";
        QTest::newRow("un MB justo") << qint64(1048576) << qint64(2097152) << "1.0 MB de 2.0 MB";
        QTest::newRow("redondea") << qint64(1572864) << qint64(52428800) << "1.5 MB de 50.0 MB";
    }
    void textoTamano()
    {
        QFETCH(qint64, recibidos);
        QFETCH(qint64, total);
        QTEST(_DescargaDialog::textoTamano(recibidos, total), "texto");
    }

    // Por debajo de la mínima el programa queda bloqueado aunque no haya dirección de descarga, y el
    // diálogo no se deja: ni Escape, ni el velo, ni un cierre; "Actualizar ahora" sin dirección no hace nada.
    void bloqueaSinDireccion()
    {
        // min_required equals win_latest, 1.112.0, which is above the installed 1.111.0, so the
        // check blocks. There is no win_url, so there is no download address.
        servirManifiesto({{"win_latest", "1.112.0"}, {"min_required", "1.112.0"}, {"notes", "Arreglos de caja"}});
        bool libre = true;
        bool listo = false;
        tarin::lanzar([](QPointer<Pantalla> p, bool* libre, bool* listo) -> QCoro::Task<> {
            const bool r = co_await Actualizador::revisar(p);
            *libre = r;
            *listo = true;
        }(_host, &libre, &listo));
        // Spins the event loop until the coroutine has stored the result of revisar.
        QTRY_VERIFY(listo);
        QVERIFY(!libre);
        auto* d = hijo<QWidget>(_nav.get(), QStringLiteral("dialogoBloqueo"));
        QVERIFY(d && d->isVisible());
        QVERIFY(visible<QLabel>(d, QStringLiteral("tituloBloqueo")));
        QStringList textos;
        for (auto* l : d->findChildren<QLabel*>()) textos << l->text();
        QVERIFY(textos.contains(
            QStringLiteral("Tu versión (1.111.0) ya no es compatible. Instala la 1.112.0 para continuar.")));
        QVERIFY(textos.contains(QStringLiteral("Arreglos de caja")));

        QTest::keyClick(d, Qt::Key_Escape);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        d->close();
        // Lets any deferred close or reject run before the dialog is checked as still visible.
        QCoreApplication::processEvents();
        QVERIFY(d->isVisible());

        QTest::mouseClick(visible<QPushButton>(d, QStringLiteral("botonActualizarAhora")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!hijo<QWidget>(_nav.get(), QStringLiteral("dialogoDescarga")));
        QVERIFY(_urls.isEmpty());
        QVERIFY(d->isVisible());
    }

    // Más nueva: el aviso de 8 s con "Actualizar"; sin win_url, "Actualizar" no hace nada. Una falla al
    // consultar no se muestra en la revisión automática y sí en la búsqueda a pedido.
    void avisosDeLaRevisionYLaBusqueda()
    {
        // latest 1.112.0 is above the installed version, and min_required 1.0.0 is below it, so
        // revisar returns true and only shows the notice. The notes are appended after " — ".
        servirManifiesto({{"latest", "1.112.0"}, {"min_required", "1.0.0"}, {"notes", "Más rápido"}});
        bool libre = false;
        bool listo = false;
        tarin::lanzar([](QPointer<Pantalla> p, bool* libre, bool* listo) -> QCoro::Task<> {
            *libre = co_await Actualizador::revisar(p);
            *listo = true;
        }(_host, &libre, &listo));
        QTRY_VERIFY(listo);
        QVERIFY(libre);
        auto* aviso = _host->findChild<Aviso*>();
        QVERIFY(aviso);
        QCOMPARE(aviso->texto(), QStringLiteral("Hay una versión nueva (1.112.0) — Más rápido"));
        QCOMPARE(aviso->duracion(), 8000);
        auto* accion = visible<QPushButton>(aviso, QStringLiteral("accionAviso"));
        QVERIFY(accion);
        QCOMPARE(accion->text(), QStringLiteral("Actualizar"));
        QTest::mouseClick(accion, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!hijo<QWidget>(_nav.get(), QStringLiteral("dialogoDescarga")));
        QVERIFY(_urls.isEmpty());

        // win_latest equals the installed version, so a search started on request reports that the
        // app is already up to date.
        servirManifiesto({{"win_latest", "1.111.0"}});
        tarin::lanzar(Actualizador::buscar(_host));
        QTRY_COMPARE(ultimoAviso(_host), QStringLiteral("Ya tienes la versión más reciente (1.111.0)"));

        _falso->olvidarGuiones();
        // A 500 reply during the automatic check shows nothing new. The last notice stays the
        // previous "Ya tienes…" text while revisar still returns true.
        _falso->programarRuta(QStringLiteral("/app/version.json"),
                              ServidorFalso::Respuesta::crudo("{}", "application/json").conEstado(500));
        listo = false;
        libre = false;
        tarin::lanzar([](QPointer<Pantalla> p, bool* libre, bool* listo) -> QCoro::Task<> {
            *libre = co_await Actualizador::revisar(p);
            *listo = true;
        }(_host, &libre, &listo));
        QTRY_VERIFY(listo);
        QVERIFY(libre);
        QCOMPARE(ultimoAviso(_host), QStringLiteral("Ya tienes la versión más reciente (1.111.0)"));

        _falso->olvidarGuiones();
        // "[1]" is valid JSON but not an object. A search started on request reports it as a
        // failed query, and that notice lasts 4000 ms instead of 8000.
        _falso->programarRuta(QStringLiteral("/app/version.json"), ServidorFalso::Respuesta::crudo("[1]"));
        tarin::lanzar(Actualizador::buscar(_host));
        QTRY_COMPARE(ultimoAviso(_host), QStringLiteral("No se pudo consultar la versión"));
        QCOMPARE(_host->findChild<Aviso*>()->duracion(), 4000);
    }

    // Con largo declarado: la barra y los MB avanzan con cada trozo; lo viejo se borra, el archivo queda
    // con los bytes servidos, se verifica, arranca y el programa sale.
    void descargaConLargo()
    {
        const QDir carpeta(Ajustes::carpetaDatos());
        // Leftovers in the data folder: the .exe and .apk named "Tarin-…" must be deleted when the
        // download starts, and notas.txt must stay.
        for (const char* viejo : {"Tarin-1.110.0-1.exe", "Tarin-1.0.apk", "notas.txt"}) {
            QFile f(carpeta.filePath(QLatin1String(viejo)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // 1572864 bytes is 1.5 MB and 524288 bytes is 0.5 MB. The declared length is 2097152,
        // which is 2.0 MB.
        const QByteArray primero(1572864, 'a');
        const QByteArray resto(524288, 'b');
        _falso->transmitir(QStringLiteral("/Tarin.exe"), 200, "application/octet-stream",
                           primero.size() + resto.size());
        auto respuesta = std::make_shared<int>(-5);
        QPointer<_DescargaDialog> d = descargar(QStringLiteral("/Tarin.exe"), respuesta);
        // The checks on the old files run right after the stream opens, so the test relies on the
        // cleanup happening before the request.
        QTRY_VERIFY(_falso->transmisionAbierta(QStringLiteral("/Tarin.exe")));
        QVERIFY(!QFile::exists(carpeta.filePath(QStringLiteral("Tarin-1.110.0-1.exe"))));
        QVERIFY(!QFile::exists(carpeta.filePath(QStringLiteral("Tarin-1.0.apk"))));
        QVERIFY(QFile::exists(carpeta.filePath(QStringLiteral("notas.txt"))));

        _falso->soltar(QStringLiteral("/Tarin.exe"), primero);
        // 1572864 / 2097152 = 0.75, so the bar shows 75 and the line reads "1.5 MB de 2.0 MB".
        QTRY_COMPARE(linea(d), QStringLiteral("1.5 MB de 2.0 MB"));
        auto* barra = hijo<BarraProgreso>(d, QStringLiteral("barraDescarga"));
        QVERIFY(!barra->indeterminada());
        QCOMPARE(barra->value(), 75);
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("tituloDialogo"))->text(), QStringLiteral("Descargando 1.112.0"));

        // Only the "Tarin-1.112.0-" prefix and the ".exe" ending are fixed. The part in between is
        // not checked.
        const QString archivo = d->archivo();
        QVERIFY(QFileInfo(archivo).fileName().startsWith(QStringLiteral("Tarin-1.112.0-")));
        QVERIFY(archivo.endsWith(QStringLiteral(".exe")));
        _falso->soltar(QStringLiteral("/Tarin.exe"), resto);
        _falso->terminar(QStringLiteral("/Tarin.exe"));
        // After the stream ends the dialog answers 1. The same path is then verified once and
        // started once.
        QTRY_COMPARE(*respuesta, 1);
        QCOMPARE(_instalador->verificados, QStringList{archivo});
        QCOMPARE(_instalador->iniciados, QStringList{archivo});
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file must hold both chunks, in the order they were sent.
        QVERIFY(f.readAll() == primero + resto);
        // Polled rather than compared once, since the exit may come after the dialog's answer.
        QTRY_COMPARE(_instalador->salidas, 1);
        QVERIFY(_urls.isEmpty());
    }

    // Sin largo declarado: "Iniciando…" y la barra sin valor hasta el final.
    void descargaSinLargo()
    {
        // No length is passed, so the reply has no declared size. The line stays at "Iniciando…"
        // and the bar stays indeterminate even after 300000 bytes have arrived.
        _falso->transmitir(QStringLiteral("/Tarin.exe"), 200, "application/octet-stream");
        auto respuesta = std::make_shared<int>(-5);
        QPointer<_DescargaDialog> d = descargar(QStringLiteral("/Tarin.exe"), respuesta);
        _falso->soltar(QStringLiteral("/Tarin.exe"), QByteArray(300000, 'z'));
        // Waits on the received count, because the visible text does not change while data
        // arrives.
        QTRY_COMPARE(d->recibidos(), qint64(300000));
        QCOMPARE(linea(d), QStringLiteral("Iniciando…"));
        QVERIFY(hijo<BarraProgreso>(d, QStringLiteral("barraDescarga"))->indeterminada());
        _falso->terminar(QStringLiteral("/Tarin.exe"));
        QTRY_COMPARE(*respuesta, 1);
        QCOMPARE(_instalador->iniciados.size(), 1);
        QTRY_COMPARE(_instalador->salidas, 1);
    }

    // Las fallas: el texto de cada una, "Cerrar" (o Escape, solo entonces) termina sin éxito y la dirección
    // se abre en el navegador; una firma que no verifica nunca arranca.
    void fallas_data()
    {
        // Each row pairs a way to fail with the error text the dialog must show.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("404") << "404" << "El servidor respondió 404";
        QTest::newRow("rechazada") << "sin servidor" << "Sin conexión para descargar la actualización";
        QTest::newRow("firma") << "firma" << "No se pudo abrir el instalador: el archivo no tiene firma";
    }
    void fallas()
    {
        QFETCH(QString, caso);
        QString url = _falso->base() + QStringLiteral("/Tarin.exe");
        if (caso == QLatin1String("404")) {
            // No route is scheduled for this path, so the fake server answers 404.
            url = _falso->base() + QStringLiteral("/no-existe.exe");
        } else if (caso == QLatin1String("sin servidor")) {
            QTcpServer libre;
            // The listener only reserves a free port. It is destroyed when this block ends, so the
            // connection to that port is refused.
            QVERIFY(libre.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1/Tarin.exe").arg(libre.serverPort());
        } else {
            _instalador->motivoFirma = QStringLiteral("el archivo no tiene firma");
            // The download succeeds with the two bytes "MZ", and then verificarFirma returns the
            // reason set above.
            _falso->programarRuta(QStringLiteral("/Tarin.exe"), ServidorFalso::Respuesta::crudo("MZ", "application/octet-stream"));
        }
        bool listo = false;
        tarin::lanzar([](QPointer<Pantalla> p, QString url, bool* listo) -> QCoro::Task<> {
            // Calls _actualizar directly with a URL and a version, without reading any manifest.
            co_await Actualizador::_actualizar(p, url, QStringLiteral("1.112.0"));
            *listo = true;
        }(_host, url, &listo));
        // Looked up right after lanzar, so the test relies on _actualizar creating the dialog
        // before its first suspension.
        QPointer<_DescargaDialog> d = _nav->findChild<_DescargaDialog*>();
        QVERIFY(d);
        QTRY_VERIFY(!d->error().isEmpty());
        QTEST(errorDe(d), "texto");
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("tituloDialogo"))->text(), QStringLiteral("No se pudo actualizar"));
        QVERIFY(_instalador->iniciados.isEmpty());
        // The path was assigned, but the partial or rejected file must be gone once the failure is
        // shown.
        QVERIFY(!d->archivo().isEmpty() && !QFile::exists(d->archivo()));
        if (caso == QLatin1String("firma"))
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(visible<QPushButton>(d, QStringLiteral("botonCerrarDescarga")), Qt::LeftButton);
        QTRY_VERIFY(listo);
        // After closing, the same URL is opened in the browser exactly once, and the program does
        // not exit.
        QCOMPARE(_urls, QStringList{url});
        QCOMPARE(_instalador->salidas, 0);
    }

    // Fuera de Windows la descarga corre y queda guardada, y termina abriendo la dirección en el navegador.
    void sinInstaladoresAbreElNavegador()
    {
        // When installers can't run, there is no verification and no start. The download is still
        // saved, and the URL goes to the browser.
        _instalador->corre = false;
        _falso->programarRuta(QStringLiteral("/Tarin.exe"), ServidorFalso::Respuesta::crudo("MZ..", "application/octet-stream"));
        auto respuesta = std::make_shared<int>(-5);
        QPointer<_DescargaDialog> d = descargar(QStringLiteral("/Tarin.exe"), respuesta);
        // Read right after opening, since the file path is already set before the download
        // finishes.
        const QString archivo = d->archivo();
        QTRY_COMPARE(*respuesta, 1);
        QCOMPARE(_urls, QStringList{_falso->base() + QStringLiteral("/Tarin.exe")});
        QVERIFY(_instalador->verificados.isEmpty());
        QVERIFY(_instalador->iniciados.isEmpty());
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("MZ.."));
        QCOMPARE(_instalador->salidas, 0);
    }

    // El camino de verdad: la pestaña de inicio revisa al mostrarse y "Más → Actualizar la app" busca.
    void desdeMasYDesdeInicio()
    {
        // With empty notes, the notice has no " — " suffix.
        servirManifiesto({{"win_latest", "1.112.0"}, {"notes", ""}});
        auto* mas = new TabMas(_odoo, QStringLiteral("Colmado"));
        _nav->mostrar(mas);
        auto* entrada = hijo<QWidget>(mas, QStringLiteral("entradaActualizar"));
        QVERIFY(entrada);
        // Clicks 20 px in and at half the height of the entry row.
        QTest::mouseClick(entrada, Qt::LeftButton, {}, QPoint(20, entrada->height() / 2));
        QTRY_COMPARE(ultimoAviso(mas), QStringLiteral("Hay una versión nueva (1.112.0)"));

        // Unset so that showing TabInicio runs the automatic check. It is set back to "1"
        // afterwards.
        qunsetenv("TARIN_SIN_ACTUALIZADOR");
        servirManifiesto({{"win_latest", "1.112.0"}, {"min_required", "1.112.0"}});
        auto* inicio = new TabInicio(_odoo, QStringLiteral("Colmado"));
        _nav->mostrar(inicio);
        QTRY_VERIFY(hijo<QWidget>(_nav.get(), QStringLiteral("dialogoBloqueo")));
        qputenv("TARIN_SIN_ACTUALIZADOR", "1");
    }
};

QTEST_MAIN(PruebaActualizador)
#include "prueba_actualizador.moc"
