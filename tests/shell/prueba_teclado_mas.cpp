// La pestaña Más y las pantallas que abre, solo con el teclado: Tab y flechas para recorrer, Enter para
// abrir, Escape para volver (con el foco otra vez en la entrada de la que se salió).

#include "app/shell/navegador.h"
#include "app/shell/pantalla_kiosco.h"
#include "app/shell/pantalla_modo_caja.h"
#include "app/shell/tab_mas.h"
#include "app/shell/tarin_app.h"
#include "app/ui/interruptor.h"
#include "core/shell/kiosco.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/foco.h"
#include "tests/support/servidor_falso.h"

#include <QtTest>

class PruebaTecladoMas : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;
    std::unique_ptr<Navegador> _nav;

    TabMas* abrirMas()
    {
        auto* t = new TabMas(_odoo, QStringLiteral("Colmado"));
        _nav->mostrar(t);
        // Sin "comanda" en las funciones de la tienda, su entrada queda oculta.
        [this] {
            QTRY_VERIFY(!_falso->llamadas(QStringLiteral("product.template"), QStringLiteral("features")).isEmpty());
        }();
        return t;
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }

    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _falso->responder(QStringLiteral("product.template"), QStringLiteral("features"), QJsonObject{});
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2,
                            QStringLiteral("session_id=x"), QStringLiteral("admin"), QStringLiteral("clave"));
        _nav = std::make_unique<Navegador>();
        _nav->resize(1000, 800);
        _nav->show();
        QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
    }
    void cleanup()
    {
        _nav.reset();
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // Flechas de entrada en entrada (la oculta no cuenta), Enter abre, Escape vuelve a la misma entrada.
    void recorrerAbrirYVolver()
    {
        TabMas* mas = abrirMas();
        teclaAlFoco(Qt::Key_Tab);
        QCOMPARE(enfocado(), QStringLiteral("entradaMercancia"));
        teclaAlFoco(Qt::Key_Down);
        QCOMPARE(enfocado(), QStringLiteral("entradaContabilidad"));
        teclaAlFoco(Qt::Key_Up);
        teclaAlFoco(Qt::Key_Up); // la primera: no sale de la lista
        QCOMPARE(enfocado(), QStringLiteral("entradaMercancia"));
        for (int i = 0; i < 7; ++i)
            teclaAlFoco(Qt::Key_Down);
        QCOMPARE(enfocado(), QStringLiteral("entradaKiosco"));
        teclaAlFoco(Qt::Key_Return);
        auto* kiosco = qobject_cast<PantallaKiosco*>(_nav->actual());
        QVERIFY(kiosco);

        // En la pantalla abierta: Tab llega al interruptor y Enter lo cambia.
        const bool antes = Kiosco::activo();
        QStringList nombres;
        for (QWidget* w : recorrerConTab(kiosco, nullptr))
            nombres << w->objectName();
        QVERIFY2(nombres.contains(QStringLiteral("interruptor")), qPrintable(nombres.join(u", ")));
        while (enfocado() != QStringLiteral("interruptor"))
            teclaAlFoco(Qt::Key_Tab);
        teclaAlFoco(Qt::Key_Return);
        QCOMPARE(Kiosco::activo(), !antes);

        teclaAlFoco(Qt::Key_Escape);
        QTRY_COMPARE(_nav->actual(), mas);
        QCOMPARE(enfocado(), QStringLiteral("entradaKiosco"));
        // En la pestaña misma Escape no saca a nadie: no hay a dónde volver.
        teclaAlFoco(Qt::Key_Escape);
        QCOMPARE(_nav->actual(), mas);
    }

    // Cada parada de Tab se ve enfocada (borde cian de la hoja de estilo o anillo propio).
    void marcaDeFoco_data()
    {
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<int>("minimo");
        QTest::newRow("Más") << "mas" << 10;
        QTest::newRow("modo kiosco") << "kiosco" << 2;
        QTest::newRow("modo caja") << "modoCaja" << 2;
    }
    void marcaDeFoco()
    {
        QFETCH(QString, pantalla);
        QFETCH(int, minimo);
        Pantalla* p = nullptr;
        if (pantalla == u"mas") {
            p = abrirMas();
        } else {
            _nav->mostrar(new Pantalla);
            p = pantalla == u"kiosco" ? static_cast<Pantalla*>(new PantallaKiosco) : new PantallaModoCaja(_odoo);
            _nav->mostrar(p);
            // El modo caja muestra su interruptor cuando la tienda contesta.
            QTRY_VERIFY(hijo<Interruptor>(p, "interruptor")->isVisible());
        }
        QStringList sinMarca;
        const QList<QWidget*> paradas = recorrerConTab(p, &sinMarca);
        QVERIFY2(paradas.size() >= minimo, qPrintable(QString::number(paradas.size())));
        QVERIFY2(sinMarca.isEmpty(), qPrintable(sinMarca.join(u", ")));
    }
};

QTEST_MAIN(PruebaTecladoMas)
#include "prueba_teclado_mas.moc"
