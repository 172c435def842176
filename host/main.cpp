// Anfitrión de escritorio: crea la ventana y arranca el módulo de aplicación. Sin lógica de negocio.

#include "app/shell/tarin_app.h"
#include "app/shell/navegador.h"
#include "app/platform/gestor_ventana.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#include "host/win32/anfitrion_windows.h"

#include <QAbstractNativeEventFilter>
#endif

namespace {

long memoriaPicoKb()
{
#ifdef Q_OS_UNIX
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
#else
    return 0;
#endif
}

// Con TARIN_MEDIR_ARRANQUE, informa el primer cuadro de la primera pantalla y termina (banco de arranque).
class MedidorArranque : public QObject
{
public:
    explicit MedidorArranque(QElapsedTimer t) : _t(t) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->inherits("Pantalla") && !_hecho) {
            _hecho = true;
            QTimer::singleShot(0, [this] {
                std::printf("primer_cuadro_ms=%lld memoria_pico_kb=%ld\n", static_cast<long long>(_t.elapsed()),
                            memoriaPicoKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QElapsedTimer _t;
    bool _hecho = false;
};

#ifdef Q_OS_WIN
// Cuando el usuario cambia de tema o de color, la barra de título lo sigue.
class FiltroTema : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override
    {
        if (tipo == "windows_generic_MSG") anfitrion::atenderMensajeTema(mensaje);
        return false;
    }
};
#endif

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer reloj;
    reloj.start();
#ifdef Q_OS_WIN
    anfitrion::prepararConsola();
    const anfitrion::Com com;
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarin"));
    QApplication::setOrganizationName(QStringLiteral("Tarin"));
    QApplication::setApplicationVersion(QStringLiteral(TARIN_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/imagenes/icono_tarin.png")));

    // Argumentos en UTF-8 (sin el nombre del programa).
    QList<QByteArray> argumentos;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) argumentos.append(args.at(i).toUtf8());

    if (!QGuiApplication::primaryScreen()) return 1;

    std::unique_ptr<MedidorArranque> medidor;
    if (qEnvironmentVariableIsSet("TARIN_MEDIR_ARRANQUE")) {
        medidor = std::make_unique<MedidorArranque>(reloj);
        app.installEventFilter(medidor.get());
    }

    // Origen y tamaño en píxeles lógicos: Qt los escala por los PPP del monitor (150 % → 15,15 y 1920×1080).
    QWidget ventana;
    ventana.setObjectName(QStringLiteral("ventanaPrincipal"));
    ventana.setWindowTitle(QStringLiteral("tarin"));
    // Recortada al área disponible: en una caja de 1024 × 768 o con barra de tareas no se sale de la pantalla.
    ventana.setGeometry(GestorVentana::geometriaInicial(QRect(10, 10, 1280, 720),
                                                        QGuiApplication::primaryScreen()->availableGeometry()));
    if (!ventana.winId()) return 1;
#ifdef Q_OS_WIN
    anfitrion::aplicarTemaTitulo(reinterpret_cast<void*>(ventana.winId()));
    FiltroTema filtroTema;
    app.installNativeEventFilter(&filtroTema);
#endif

    arrancarTarin(&ventana, argumentos);

    if (ventana.windowState() & Qt::WindowFullScreen)
        ventana.show();
    else
        ventana.showMaximized();
    return app.exec() == 0 ? 0 : 1;
}
