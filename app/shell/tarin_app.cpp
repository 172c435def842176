#include "app/shell/tarin_app.h"

#include "app/platform/credenciales_llavero.h"
#include "app/platform/gestor_ventana.h"
#include "app/platform/notificaciones.h"
#include "app/shell/navegador.h"
#include "app/server/pantalla_entrar.h"
#include "app/ui/dialogo.h"
#include "core/shell/kiosco.h"
#include "core/shell/tarin.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

TarinApp::TarinApp(QWidget* parent) : QWidget(parent), _nav(new Navegador(this))
{
    setObjectName(QStringLiteral("tarinApp"));
    setWindowTitle(titulo);
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(_nav);

    // Escucha al gestor de ventanas mientras exista la raíz.
    if (auto* g = GestorVentana::de())
        connect(g, &GestorVentana::cierreSolicitado, this, [this] { tarin::lanzar(_guardaCierre()); });

    _nav->mostrar(primeraPantalla());
}

Pantalla* TarinApp::primeraPantalla() { return new PantallaEntrar; }

QCoro::Task<> TarinApp::_guardaCierre()
{
    GestorVentana* g = GestorVentana::de();
    if (!g || !g->cierrePrevenido()) co_return;
    Pantalla* actual = _nav->actual();
    if (!actual) {
        g->destruir();
        co_return;
    }
    if (_preguntando) co_return;
    _preguntando = true;
    QPointer vivo(this);
    const bool si = co_await preguntar(actual, QStringLiteral("¿Cerrar Tarín?"),
                                       QStringLiteral("La caja quedará cerrada. ¿Seguro que quieres salir?"),
                                       QStringLiteral("Seguir vendiendo"), QStringLiteral("Cerrar Tarín"), true);
    if (!vivo) co_return;
    _preguntando = false;
    if (si && GestorVentana::de()) GestorVentana::de()->destruir();
}

void aplicarApariencia()
{
    // Solo inglés de EE. UU. para los textos propios del toolkit; los de la aplicación son españoles.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Tarin::cargarFuentes();
    const Tema t = Tarin::tema();
    QApplication::setPalette(t.paleta);
    QApplication::setFont(t.fuente);
    qApp->setStyleSheet(t.hojaEstilo);
}

TarinApp* arrancarTarin(QWidget* ventana, const QList<QByteArray>& argumentos)
{
    Q_UNUSED(argumentos);
    // 1. Toolkit (ya iniciado por el anfitrión) y gestor de ventanas.
    if (!GestorVentana::de()) GestorVentana::instalar(new GestorVentana(ventana, ventana));
    aplicarApariencia();

    // 2. Notificaciones: cualquier fallo se ignora y el arranque sigue.
    try {
        Notificaciones::de().iniciar(QStringLiteral("Tarin"));
    } catch (...) {
    }

    // La contraseña recordada vive en el almacén protegido del sistema; sin él no sobreviviría al
    // reinicio. Las pruebas instalan antes el suyo.
    if (!Credenciales::instalado()) Credenciales::instalar(std::make_unique<CredencialesLlavero>());

    // 3. Modo quiosco: sin barra de título, pantalla completa y cierre prevenido, en ese orden.
    if (Kiosco::activo()) {
        GestorVentana* g = GestorVentana::de();
        g->ocultarBarraTitulo();
        g->pantallaCompleta(true);
        g->prevenirCierre(true);
    }

    // 4. La raíz.
    auto* raiz = new TarinApp(ventana);
    if (!ventana->layout()) {
        auto* caja = new QVBoxLayout(ventana);
        caja->setContentsMargins(0, 0, 0, 0);
    }
    ventana->layout()->addWidget(raiz);
    return raiz;
}
