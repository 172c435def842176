// Disposición a los tamaños de las cajas (1024 × 768, y 1366 × 728: una pantalla de 768 con barra de
// tareas): la ventana no pide más que eso, "Cobrar" y el teclado quedan enteros a la vista con todas
// las franjas de la pantalla principal encendidas, nada del carrito lateral se sale por su borde, y
// a 1366 × 728 el carrito deja ver al menos cinco líneas.

#include "app/checkout/pantalla_cobrar.h"
#include "app/selling/muestras_catalogo.h"
#include "app/selling/pantalla_vender.h"
#include "app/selling/venta_renglon.h"
#include "app/selling/venta_tarjeta.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/recorrido.h"
#include "core/checkout/cola_offline.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/ventana_caja.h"

#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Pantalla del recorrido de capturas (la principal con sus tres franjas y ventas en cola, la venta).
Pantalla* delRecorrido(const QString& nombre, ContextoRecorrido& c)
{
    for (const auto& e : Recorrido::entradas())
        if (e.nombre == nombre) return e.fabrica(c);
    qFatal("no hay captura %s", qPrintable(nombre));
}

ContenidoCarrito carritoDe(int lineas)
{
    ContenidoCarrito c;
    const QJsonArray productos = MuestrasCatalogo::productos();
    for (int i = 0; i < lineas; ++i) {
        const Articulo a = Articulo::desde(productos.at(i).toObject());
        c.conocidos.insert(a.id(), a);
        c.items.fijar(a.id(), 1);
    }
    return c;
}

} // namespace

class PruebaDisposicion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cabe_data()
    {
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QSize>("tam");
        QTest::addColumn<int>("lineas"); // líneas del carrito que se ven enteras, al menos
        for (const QSize tam : {QSize(1024, 768), QSize(1366, 728)}) {
            const int lineas = tam.height() == 728 ? 5 : 1;
            const QString t = QStringLiteral("%1x%2").arg(tam.width()).arg(tam.height());
            QTest::addRow("venta %s", qPrintable(t)) << QStringLiteral("vender") << tam << lineas;
            QTest::addRow("principal %s", qPrintable(t)) << QStringLiteral("principal_franjas") << tam << lineas;
            QTest::addRow("cobro %s", qPrintable(t)) << QStringLiteral("cobrar") << tam << 0;
        }
        // Aquí el carrito quedaba recortado unos píxeles a la derecha
        QTest::addRow("principal 1280x800") << QStringLiteral("principal_franjas") << QSize(1280, 800) << 1;
    }

    void cabe()
    {
        QFETCH(QString, pantalla);
        QFETCH(QSize, tam);
        QFETCH(int, lineas);
        EntornoPrueba entorno;
        ServidorFalso falso;
        ContextoRecorrido ctx;
        ctx.odoo = Odoo::crear(falso.base(), QStringLiteral("tienda_x"), 2, QStringLiteral("session_id=a"),
                               QStringLiteral("admin"), QString());
        ctx.responder = [&falso](const QString& m, const QString& f, const QJsonValue& r) { falso.responder(m, f, r); };

        VentanaCaja ventana(tam);
        Navegador* nav = ventana.nav;
        if (pantalla == QLatin1String("cobrar")) {
            falso.responder(QStringLiteral("pos.order"), QStringLiteral("emite_ecf_app"), true);
            falso.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                            QJsonObject{{QStringLiteral("credito"), true}});
            auto* p = new PantallaCobrar(ctx.odoo, carritoDe(4), DatosVenta{}, std::nullopt, QStringLiteral("Colmado"));
            nav->mostrar(p);
            // Con el bloque fiscal, lo más alto que se pone
            QTRY_VERIFY(p->emiteEcf() && p->creditoHabilitado());
        } else {
            Pantalla* p = delRecorrido(pantalla, ctx);
            nav->mostrar(p);
            if (auto* principal = qobject_cast<PantallaPrincipal*>(p)) {
                principal->seleccionarPestana(1);
                for (const char* f : {"franjaCola", "franjaCajero", "franjaCaja"})
                    QTRY_VERIFY2(visible<QWidget>(&ventana, QLatin1String(f)) &&
                                     visible<QWidget>(&ventana, QLatin1String(f))->isVisible(),
                                 f);
            }
            auto* venta = visible<PantallaVender>(&ventana, QStringLiteral("pantallaVender"));
            QVERIFY(venta && venta->ancha());
            // Seis líneas; la última que se toca queda elegida, con su marca para quitar
            QTRY_VERIFY(ventana.findChild<TarjetaProducto*>(QStringLiteral("tarjeta_106")));
            for (int id = 101; id <= 106; ++id) {
                auto* t = ventana.findChild<TarjetaProducto*>(QStringLiteral("tarjeta_%1").arg(id));
                Q_EMIT t->agregar(t->articulo());
            }
        }

        QVERIFY2(ventana.pideDeMas().isEmpty(), qPrintable(ventana.pideDeMas()));
        QCOMPARE(ventana.size(), tam);

        const QString teclado = pantalla == QLatin1String("cobrar") ? QStringLiteral("tecladoRecibido")
                                                                    : QStringLiteral("tecladoVenta");
        QTRY_VERIFY2(enteroALaVista(visible<QPushButton>(&ventana, QStringLiteral("botonCobrar"))),
                     qPrintable(dondeEsta(visible<QPushButton>(&ventana, QStringLiteral("botonCobrar")))));
        QTRY_VERIFY2(enteroALaVista(visible<QWidget>(&ventana, teclado)), qPrintable(dondeEsta(visible<QWidget>(&ventana, teclado))));
        QVERIFY(botonesBajos(visible<QWidget>(&ventana, teclado)).isEmpty());
        if (!lineas) return;

        // Nada del carrito lateral pasa de su borde (fuera de las líneas, que se desplazan)
        auto* lateral = visible<QWidget>(&ventana, QStringLiteral("carritoLateral"));
        auto* lista = visible<QScrollArea>(&ventana, QStringLiteral("listaRenglones"));
        QVERIFY(lateral && lista);
        QTRY_VERIFY(ventana.findChildren<RenglonCarrito*>().size() == 6);
        for (const QWidget* w : lateral->findChildren<QWidget*>()) {
            if (!w->isVisible() || lista->isAncestorOf(w) || w == lista) continue;
            const QRect r(w->mapTo(lateral, QPoint(0, 0)), w->size());
            QVERIFY2(lateral->rect().contains(r), qPrintable(dondeEsta(w)));
        }

        const auto aLaVista = [lista] {
            int n = 0;
            for (const RenglonCarrito* r : lista->findChildren<RenglonCarrito*>())
                if (r->isVisible() &&
                    lista->viewport()->rect().contains(QRect(r->mapTo(lista->viewport(), QPoint(0, 0)), r->size())))
                    ++n;
            return n;
        };
        QTRY_VERIFY2(aLaVista() >= lineas,
                     qPrintable(QStringLiteral("%1 líneas a la vista en %2 de alto").arg(aLaVista()).arg(lista->height())));
    }
};

QTEST_MAIN(PruebaDisposicion)
#include "prueba_disposicion.moc"
