// Ningún secreto en claro: con el arranque real del programa se entra con "Recordar contraseña", se
// abre el turno con el PIN de un cajero y se cobran ventas (una con el servidor caído, que pasa por la
// cola y se sincroniza). Luego se busca la contraseña, el PIN y la cookie de sesión en todo lo que el
// programa y sus bibliotecas escribieron: la carpeta de usuario entera (ajustes, datos, caché, temporales)
// y la consola. La contraseña recordada va al llavero del sistema, que está fuera de esa carpeta.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/platform/gestor_ventana.h"
#include "app/register/pantalla_cajeros.h"
#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/ajustes.h"
#include "core/platform/credenciales.h"
#include "core/selling/articulo.h"
#include "core/server/odoo.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QPushButton>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString kClave = QStringLiteral("Quisqueya-7391-clave");
const QString kPin = QStringLiteral("730519");
const QString kCajero = QStringLiteral("Cajera Secreta");

// Carpeta de usuario de mentira y archivo donde cae la consola; los fija main antes de crear la app.
QString gCasa;
QString gConsola;

// Las formas en que un texto puede quedar en un archivo.
QList<QByteArray> formas(const QString& s)
{
    QByteArray utf16(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return {s.toUtf8(), utf16, s.toUtf8().toBase64(), s.toUtf8().toPercentEncoding()};
}

// Archivos (relativos a `raiz`) que contienen alguna forma de `secreto`, salvo los de `fuera`.
QStringList dondeAparece(const QString& raiz, const QString& secreto, const QString& fuera)
{
    QStringList hallados;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        if (!fuera.isEmpty() && ruta.startsWith(fuera)) continue;
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray datos = f.readAll();
        for (const QByteArray& forma : formas(secreto))
            if (datos.contains(forma)) {
                hallados << QDir(raiz).relativeFilePath(ruta);
                break;
            }
    }
    return hallados;
}

} // namespace

class PruebaSecretos : public QObject
{
    Q_OBJECT

    ServidorTienda _tienda;

    template <typename T> T* delante(Navegador* nav, int ms = 20000)
    {
        T* p = nullptr;
        (void)QTest::qWaitFor([&] { return (p = qobject_cast<T*>(nav->actual())) != nullptr; }, ms);
        return p;
    }

    // Cobra en efectivo con la pantalla real y espera la venta hecha.
    PantallaHecho* cobrar(Navegador* nav, const OdooPtr& odoo, const Articulo& a, int cajero)
    {
        ContenidoCarrito c;
        c.conocidos.insert(a.id(), a);
        c.items.fijar(a.id(), 2);
        auto* p = new PantallaCobrar(odoo, c, DatosVenta{}, cajero, QStringLiteral("Colmado La Esquina"));
        nav->mostrar(p);
        auto* cobrarBoton = hijo<QPushButton>(p, "botonCobrar");
        (void)QTest::qWaitFor([&] { return cobrarBoton->isEnabled(); }, 10000);
        cobrarBoton->click();
        return delante<PantallaHecho>(nav, 30000);
    }

private Q_SLOTS:
    void nadaQuedaEnClaro()
    {
        QVERIFY2(!_tienda.crearDemo(kClave).isEmpty(), qPrintable(_tienda.ultimoError()));
        QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda.base().toUtf8());
        {
            // Un cajero con un PIN que no se confunde con otros números.
            auto admin = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), kClave));
            QVERIFY2(admin->valor, qPrintable(admin->textoError()));
            auto creado = esperar((*admin->valor)->crearCajero(kCajero, kPin));
            QVERIFY2(creado->valor, qPrintable(creado->textoError()));
        }

        // El arranque de los usuarios: ajustes en su ruta de siempre y el llavero del sistema.
        Ajustes::instalar(nullptr);
        Credenciales::instalar(nullptr);
        GestorVentana::instalar(nullptr);
        auto* ventana = new QWidget;
        ventana->resize(1366, 728);
        TarinApp* raiz = arrancarTarin(ventana, {});
        ventana->show();
        Navegador* nav = raiz->navegador();

        auto* entrar = delante<PantallaEntrar>(nav);
        QVERIFY(entrar);
        for (const auto& [campo, texto] : {std::pair{"campoTienda", QStringLiteral("demo")},
                                           std::pair{"campoUsuario", QStringLiteral("admin")},
                                           std::pair{"campoClave", kClave}}) {
            auto* c = hijo<QLineEdit>(entrar, campo);
            c->clear();
            c->insert(texto);
        }
        QVERIFY(hijo<QCheckBox>(entrar, "recordarClave")->isChecked());
        hijo<QPushButton>(entrar, "botonEntrar")->click();

        // El turno: el cajero con su PIN y la caja del día con su fondo.
        auto* cajeros = delante<PantallaCajeros>(nav, 30000);
        QVERIFY(cajeros);
        QPushButton* fila = nullptr;
        QTRY_VERIFY([&] {
            for (auto* b : cajeros->findChildren<QPushButton*>(QStringLiteral("filaCajero")))
                if (b->accessibleName() == kCajero) fila = b;
            return fila != nullptr;
        }());
        QTest::mouseClick(fila, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), cajeros);
        QTest::keyClicks(cajeros, kPin);
        QTest::keyClick(cajeros, Qt::Key_Enter);
        Dialogo* abrir = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((abrir = visible<Dialogo>(ventana, QStringLiteral("dialogoAbrirCaja"))), 20000);
        auto* fondo = hijo<QLineEdit>(abrir, "campoFondo");
        QTRY_COMPARE(QApplication::focusWidget(), fondo);
        QTest::keyClicks(fondo, QStringLiteral("500"));
        QTest::keyClick(fondo, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(avisos(ventana).contains(
                                     QStringLiteral("Caja abierta con RD$500.00 de fondo. Ya puedes cobrar.")),
                                 20000);

        PantallaPrincipal* principal = raiz->findChild<PantallaPrincipal*>();
        QVERIFY(principal && principal->cajero());
        const OdooPtr odoo = principal->odoo();
        const QString cookie = odoo->cookie.section(u'=', 1);
        QVERIFY(cookie.size() >= 16);
        auto productos = esperar(odoo->buscarArticulos(QString(), std::nullopt, 5));
        QVERIFY(productos->valor && !productos->valor->isEmpty());
        const Articulo producto = productos->valor->first();

        // Una venta en línea y otra con el servidor caído, que queda en la cola y se sincroniza.
        PantallaHecho* h = cobrar(nav, odoo, producto, principal->cajero()->id);
        QVERIFY(h && !h->sinConexion());
        h->cerrar(true);
        _tienda.detener();
        h = cobrar(nav, odoo, producto, principal->cajero()->id);
        QVERIFY(h && h->sinConexion());
        QCOMPARE(ColaOffline::de().conteo(), 1);
        h->cerrar(true);
        QVERIFY(_tienda.reiniciar());
        // La sesión murió con el servidor: se vuelve a entrar con la clave recordada y se vacía la cola.
        auto otra = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), kClave));
        QVERIFY2(otra->valor, qPrintable(otra->textoError()));
        // Si el programa ya tenía una pasada en curso, esta no hace nada y aquella la termina.
        esperar(ColaOffline::de().sincronizar(*otra->valor));
        QTRY_COMPARE_WITH_TIMEOUT(ColaOffline::de().conteo(), 0, 30000);
        const QString cookieNueva = (*otra->valor)->cookie.section(u'=', 1);

        // El programa se cierra como al apagar la caja.
        delete ventana;
        Ajustes::instalar(nullptr);
        QCoreApplication::processEvents();

        const QString ajustes = AjustesIni::rutaPorDefecto();
        QVERIFY2(ajustes.startsWith(gCasa), qPrintable(ajustes));
        QVERIFY2(QFile::exists(ajustes), "el programa no escribió sus ajustes donde se buscan secretos");

        std::fflush(stdout);
        std::fflush(stderr);
        const QString servidor = _tienda.carpetaDatos();
        for (const auto& [nombre, secreto] : {std::pair{"la contraseña", kClave}, std::pair{"el PIN", kPin},
                                              std::pair{"la cookie", cookie},
                                              std::pair{"la cookie nueva", cookieNueva}}) {
            const QStringList enDisco = dondeAparece(gCasa, secreto, servidor);
            QVERIFY2(enDisco.isEmpty(), qPrintable(QStringLiteral("%1 quedó en: %2").arg(QLatin1String(nombre),
                                                                                        enDisco.join(", "))));
            QFile consola(gConsola);
            QVERIFY(consola.open(QIODevice::ReadOnly));
            const QByteArray texto = consola.readAll();
            for (const QByteArray& forma : formas(secreto))
                QVERIFY2(!texto.contains(forma), qPrintable(QStringLiteral("%1 salió por la consola").arg(QLatin1String(nombre))));
        }
        esperar(Credenciales::de().borrar(Recordado::kUltimaClave));
        Credenciales::instalar(nullptr);
    }
};

// Antes de la aplicación: la carpeta de usuario y la consola del programa van a lugares propios.
int main(int argc, char** argv)
{
    char plantilla[] = "/tmp/tarin-secretos-XXXXXX";
    if (!mkdtemp(plantilla)) return 2;
    gCasa = QString::fromLocal8Bit(plantilla);
    gConsola = gCasa + QStringLiteral(".consola");
    const QByteArray casa = gCasa.toLocal8Bit();
    for (const char* sub : {"/config", "/datos", "/cache", "/estado", "/tmp"}) {
        const QByteArray d = casa + sub;
        if (mkdir(d.constData(), 0700) != 0) return 2;
    }
    setenv("HOME", casa.constData(), 1);
    setenv("XDG_CONFIG_HOME", (casa + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (casa + "/datos").constData(), 1);
    setenv("XDG_CACHE_HOME", (casa + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (casa + "/estado").constData(), 1);
    setenv("TMPDIR", (casa + "/tmp").constData(), 1);
    unsetenv("TARIN_AJUSTES");
    unsetenv("TARIN_SIN_ESPEJO"); // el espejo del catálogo también se revisa

    // La consola entera (salida y errores) va a un archivo, que se revisa y luego se muestra.
    // Copias que no heredan los hijos (tarin-tienda): si no, un servidor huérfano tras un aborto dejaría
    // abierta la salida de la prueba y ctest esperaría hasta su tiempo límite.
    const int salida = fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int errores = fcntl(2, F_DUPFD_CLOEXEC, 3);
    FILE* f = std::fopen(gConsola.toLocal8Bit().constData(), "w");
    if (!f) return 2;
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    std::fclose(f);

    int r = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("tarin"));
        QApplication::setOrganizationName(QStringLiteral("Tarin"));
        aplicarApariencia();
        PruebaSecretos prueba;
        r = QTest::qExec(&prueba, argc, argv);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(salida, 1);
    dup2(errores, 2);
    QFile consola(gConsola);
    if (consola.open(QIODevice::ReadOnly)) std::fwrite(consola.readAll().constData(), 1, consola.size(), stdout);
    QDir(gCasa).removeRecursively();
    QFile::remove(gConsola);
    return r;
}

#include "prueba_secretos.moc"
