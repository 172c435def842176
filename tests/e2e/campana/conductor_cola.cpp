// Conductor de la campaña de la cola: entra a la tienda con un archivo de ajustes que sobrevive a su
// muerte y cobra ventas en bucle con la pantalla de cobro real mientras la cola se sincroniza sola.
// Por la salida estándar avisa de cada venta antes de mandarla ("cobrando UUID") y de cada una que el
// cobro dio por hecha ("hecha UUID TOTAL registrada|sin_conexion"), con flush: quien lo mata con
// SIGKILL sabe exactamente qué se le prometió a la caja.
//
//   conductor_cola AJUSTES.ini CLAVE SEMILLA          cobra hasta que lo maten
//   conductor_cola AJUSTES.ini CLAVE SEMILLA --vaciar  sólo manda la cola, dice "vacia" y termina

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/shell/navegador.h"
#include "core/async/espera.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/ajustes.h"
#include "core/platform/credenciales.h"
#include "core/selling/articulo.h"
#include "core/server/odoo.h"

#include <QApplication>
#include <QCoroTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

void decir(const QString& linea)
{
    std::fputs(qPrintable(linea + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fallar(const QString& motivo)
{
    decir(QStringLiteral("error ") + motivo);
    std::_Exit(2);
}

QCoro::Task<OdooPtr> entrar(QString clave)
{
    for (int intento = 0;; ++intento) {
        try {
            co_return co_await Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), clave);
        } catch (...) {
            if (intento == 20) fallar(QStringLiteral("no entra: ") + textoDeError(std::current_exception()));
        }
        co_await QCoro::sleepFor(200ms);
    }
}

QCoro::Task<> vaciar(OdooPtr odoo)
{
    ColaOffline& cola = ColaOffline::de();
    for (int pasada = 0; cola.conteo() > 0; ++pasada) {
        if (pasada == 20) {
            QStringList errores;
            for (const QJsonObject& r : cola._leer())
                errores << r.value(QStringLiteral("error")).toString();
            fallar(QStringLiteral("la cola no se vacía: ") + errores.join(QStringLiteral(" | ")));
        }
        try {
            co_await cola.sincronizar(odoo);
        } catch (...) {
            fallar(QStringLiteral("pasada fallida: ") + textoDeError(std::current_exception()));
        }
    }
    decir(QStringLiteral("vacia"));
}

QCoro::Task<> cobrarSinFin(OdooPtr odoo, Navegador* nav, quint32 semilla)
{
    QList<Articulo> productos;
    for (const Articulo& a : co_await odoo->buscarArticulos(QString(), std::nullopt, 30))
        if (a.precio() > 0) productos << a;
    if (productos.size() < 3) fallar(QStringLiteral("la tienda no tiene productos con precio"));

    // La pasada de la cola del programa, suelta, como la lanza la pantalla principal.
    auto* reloj = new QTimer(nav);
    QObject::connect(reloj, &QTimer::timeout, nav, [odoo] {
        if (ColaOffline::de().conteo() > 0 && !ColaOffline::de().enCurso())
            tarin::lanzar(
                [](OdooPtr o) -> QCoro::Task<> { co_await ColaOffline::de().sincronizar(o); }(odoo));
    });
    reloj->start(150);

    QRandomGenerator azar(semilla);
    decir(QStringLiteral("listo"));
    while (true) {
        ContenidoCarrito carrito;
        const int lineas = 1 + int(azar.bounded(3));
        for (int i = 0; i < lineas; ++i) {
            const Articulo& a = productos.at(int(azar.bounded(productos.size())));
            carrito.conocidos.insert(a.id(), a);
            carrito.items.fijar(a.id(), 1 + int(azar.bounded(3)));
        }
        QPointer<PantallaCobrar> p =
            new PantallaCobrar(odoo, carrito, DatosVenta{}, std::nullopt, QStringLiteral("Demo"));
        nav->mostrar(p);
        const QString total = QString::number(p->total(), 'f', 2);
        p->findChild<QPushButton*>(QStringLiteral("botonCobrar"))->click();
        // El uuid se fija al pulsar; la venta no sale antes de que el bucle de eventos vuelva (antes se
        // pregunta por el consumidor final), así que esta línea ya está escrita cuando pueda llegar.
        const QString uuid = p->uuid();
        if (uuid.isEmpty()) fallar(QStringLiteral("el cobro no empezó: ") + p->error());
        decir(QStringLiteral("cobrando ") + uuid);

        PantallaHecho* hecho = nullptr;
        while (!(hecho = qobject_cast<PantallaHecho*>(nav->actual()))) {
            if (p && !p->cobrando()) fallar(QStringLiteral("venta rechazada: ") + p->error());
            co_await QCoro::sleepFor(5ms);
        }
        decir(QStringLiteral("hecha %1 %2 %3")
                  .arg(uuid, total,
                       hecho->sinConexion() ? QStringLiteral("sin_conexion") : QStringLiteral("registrada")));
        hecho->cerrar(true);
    }
}

QCoro::Task<> conducir(QStringList args, Navegador* nav)
{
    const QString clave = args.at(2);
    const quint32 semilla = args.at(3).toUInt();
    const OdooPtr odoo = co_await entrar(clave);
    ColaOffline::de().usarTienda(odoo->servidor, odoo->base);
    if (args.contains(QStringLiteral("--vaciar"))) {
        co_await vaciar(odoo);
        QCoreApplication::exit(0);
        co_return;
    }
    co_await cobrarSinFin(odoo, nav, semilla);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fputs("uso: conductor_cola AJUSTES.ini CLAVE SEMILLA [--vaciar]\n", stderr);
        return 64;
    }
    Ajustes::instalar(std::make_unique<AjustesIni>(args.at(1)));
    Credenciales::instalar(std::make_unique<CredencialesMemoria>());

    QWidget ventana;
    ventana.resize(1280, 800);
    auto* caja = new QVBoxLayout(&ventana);
    auto* nav = new Navegador(&ventana);
    caja->addWidget(nav);
    nav->mostrar(new Pantalla);
    ventana.show();

    QTimer::singleShot(0, &app, [args, nav] {
        tarin::lanzar([](QStringList a, Navegador* n) -> QCoro::Task<> {
            try {
                co_await conducir(a, n);
            } catch (...) {
                fallar(textoDeError(std::current_exception()));
            }
        }(args, nav));
    });
    return app.exec();
}
