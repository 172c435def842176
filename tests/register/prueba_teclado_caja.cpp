// Cajeros y diálogos de caja manejados solo con el teclado (Tab, flechas, Enter, Escape), sin un clic:
// muchas cajas tienen teclado y lector y ningún ratón.

#include "app/register/dialogos_caja.h"
#include "app/register/pantalla_cajeros.h"
#include "app/register/piezas_caja.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/barra_app.h"
#include "app/ui/dialogo.h"
#include "core/register/entrada_pin.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/foco.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/tarea.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;

namespace {

const QString kPedido = QStringLiteral("pos.order");
const QString kEmpleado = QStringLiteral("hr.employee");

Cajero cajero(int id, const QString& nombre)
{
    Cajero c;
    c.id = id;
    c.nombre = nombre;
    return c;
}

EstadoCaja estadoAbierto(double esperado)
{
    EstadoCaja e;
    e.abierta = true;
    e.ventas = 3;
    e.total = 900;
    e.efectivoEsperado = esperado;
    e.manejaEfectivo = true;
    e.fechaApertura = QStringLiteral("08/03/2026");
    return e;
}

QString etapa(PantallaCajeros* p)
{
    return hijo<QStackedWidget>(p, "etapasCajeros")->currentWidget()->objectName();
}

} // namespace

class PruebaTecladoCaja : public MesaPrueba
{
    Q_OBJECT


    std::pair<PantallaCajeros*, std::shared_ptr<Desenlace<QVariant>>> abrirSelector()
    {
        auto* p = new PantallaCajeros(_odoo, QStringLiteral("Colmado"),
                                      {cajero(1, QStringLiteral("Ana")), cajero(2, QStringLiteral("Luis")),
                                       cajero(3, QStringLiteral("Rosa"))});
        auto d = arrancar(_nav->empujar(p));
        return {p, d};
    }

    Dialogo* dialogo(const char* nombre) const { return visible<Dialogo>(_host, QString::fromLatin1(nombre)); }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }

    void init()
    {
        montar();
    }
    void cleanup() { desmontar(); }

    // Elegir con flechas y Enter, teclear el PIN y entrar con Enter: el selector devuelve al cajero.
    void entrarConElTeclado()
    {
        _falso->programar(kEmpleado, QStringLiteral("read"),
                          Respuesta::resultado(QJsonArray{QJsonObject{{"id", 2}, {"pin", "4321"}}}));
        auto [p, d] = abrirSelector();
        // Sin tocar nada, la primera fila ya tiene el foco.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->property("cajeroId").toInt() == 1);
        teclaAlFoco(Qt::Key_Down);
        teclaAlFoco(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->property("cajeroId").toInt(), 3);
        teclaAlFoco(Qt::Key_Down); // la última fila: la flecha no saca el foco de la lista
        QCOMPARE(QApplication::focusWidget()->property("cajeroId").toInt(), 3);
        teclaAlFoco(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->property("cajeroId").toInt(), 2);
        teclaAlFoco(Qt::Key_Return);
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
        QCOMPARE(hijo<QLabel>(p, "saludoPin")->text(), QStringLiteral("Hola, Luis"));
        QVERIFY(hijo<PuntosPin>(p, "puntosPin")->foco());

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4321"));
        // Tab hasta "Entrar": las cifras siguen en el PIN y Enter sobre el botón verifica.
        teclaAlFoco(Qt::Key_Tab);
        teclaAlFoco(Qt::Key_Tab);
        QCOMPARE(enfocado(), QStringLiteral("botonEntrarPin"));
        QCOMPARE(p->entrada().pin(), QStringLiteral("4321"));
        teclaAlFoco(Qt::Key_Return);
        ESPERAR(d);
        QCOMPARE(d->valor->value<Cajero>().id, 2);
    }

    // En el PIN, Tab llega a la flecha atrás; Enter sobre ella vuelve a la lista con el foco en una fila.
    // Escape solo limpia el PIN: el selector no se deja con "atrás".
    void volverALaListaConElTeclado()
    {
        auto [p, d] = abrirSelector();
        QTRY_VERIFY(QApplication::focusWidget());
        teclaAlFoco(Qt::Key_Return);
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        teclaAlFoco(Qt::Key_Escape);
        QVERIFY(p->entrada().pin().isEmpty());
        QCOMPARE(etapa(p), QStringLiteral("etapaPin"));
        teclaAlFoco(Qt::Key_Tab);
        QCOMPARE(enfocado(), QStringLiteral("botonVolverLista"));
        teclaAlFoco(Qt::Key_Return);
        QCOMPARE(etapa(p), QStringLiteral("etapaLista"));
        QCOMPARE(enfocado(), QStringLiteral("filaCajero"));
        teclaAlFoco(Qt::Key_Escape);
        QCOMPARE(_nav->actual(), p);
        QVERIFY(!d->listo);
        QVERIFY(_falso->llamadas().isEmpty());
    }

    // Cada parada de Tab del selector, en sus dos etapas, se ve enfocada.
    void marcaDeFocoEnElSelector_data()
    {
        QTest::addColumn<bool>("enPin");
        QTest::addColumn<QStringList>("paradas");
        QTest::newRow("lista") << false
                               << QStringList{"filaCajero", "filaCajero", "botonCambiarTienda", "filaCajero"};
        QTest::newRow("pin") << true << QStringList{"botonVolverLista", "botonEntrarPin", "pantallaCajeros"};
    }
    void marcaDeFocoEnElSelector()
    {
        QFETCH(bool, enPin);
        QFETCH(QStringList, paradas);
        auto [p, d] = abrirSelector();
        QTRY_VERIFY(QApplication::focusWidget());
        if (enPin) teclaAlFoco(Qt::Key_Return);
        QStringList sinMarca;
        QStringList nombres;
        for (QWidget* w : recorrerConTab(p, &sinMarca))
            nombres << w->objectName();
        QCOMPARE(nombres.mid(0, paradas.size()), paradas);
        QVERIFY2(sinMarca.isEmpty(), qPrintable(sinMarca.join(u", ")));
    }

    // Abrir caja: el campo del fondo tiene el foco, Enter desde él abre; Tab no sale del diálogo.
    void abrirCajaConElTeclado()
    {
        _falso->responder(kPedido, QStringLiteral("abrir_caja_app"), QJsonObject{{"ok", true}});
        auto d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::inicioDeTurno(5)));
        Dialogo* dlg = dialogo("dialogoAbrirCaja");
        QVERIFY(dlg);
        QCOMPARE(enfocado(), QStringLiteral("campoFondo"));
        QStringList sinMarca;
        QStringList nombres;
        for (QWidget* w : recorrerConTab(dlg, &sinMarca))
            nombres << w->objectName();
        QCOMPARE(nombres, (QStringList{"botonCancelarCaja", "botonAbrirCaja", "campoFondo"}));
        QVERIFY2(sinMarca.isEmpty(), qPrintable(sinMarca.join(u", ")));
        // La vuelta dejó el foco en "Cancelar": dos Tab más vuelven al campo.
        QCOMPARE(enfocado(), QStringLiteral("botonCancelarCaja"));
        teclaAlFoco(Qt::Key_Tab);
        teclaAlFoco(Qt::Key_Tab);
        QCOMPARE(enfocado(), QStringLiteral("campoFondo"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
        teclaAlFoco(Qt::Key_Return);
        ESPERAR(d);
        QVERIFY(*d->valor);
        QCOMPARE(_falso->llamadas(kPedido, QStringLiteral("abrir_caja_app")).first().args().at(0).toDouble(), 500.0);
        QCOMPARE(_falso->llamadas(kPedido, QStringLiteral("abrir_caja_app")).size(), 1);
    }

    // Enter sobre el botón enfocado es ese botón, no el de confirmar; Escape descarta donde se puede.
    void botonesDelDialogoConElTeclado_data()
    {
        QTest::addColumn<QString>("variante");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("cerrada");
        QTest::newRow("abrir: Enter en Ahora no") << "abrir" << 1 << int(Qt::Key_Return) << false;
        QTest::newRow("abrir: Escape") << "abrir" << 0 << int(Qt::Key_Escape) << false;
        QTest::newRow("cerrar: Enter en Cerrar caja") << "cerrar" << 2 << int(Qt::Key_Enter) << true;
        QTest::newRow("cerrar: Escape") << "cerrar" << 0 << int(Qt::Key_Escape) << false;
        QTest::newRow("vencida: Enter en Ahora no") << "vencida" << 1 << int(Qt::Key_Return) << false;
    }
    void botonesDelDialogoConElTeclado()
    {
        QFETCH(QString, variante);
        QFETCH(int, tabs);
        QFETCH(int, tecla);
        QFETCH(bool, cerrada);
        _falso->responder(kPedido, QStringLiteral("cerrar_caja_app"), QJsonObject{{"ok", true}});
        const EstadoCaja e = estadoAbierto(800);
        std::shared_ptr<Desenlace<bool>> d;
        if (variante == u"abrir")
            d = arrancar(dialogoAbrirCaja(_host, _odoo, OpcionesAbrirCaja::inicioDeTurno(5)));
        else if (variante == u"cerrar")
            d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::corteDelDia()));
        else
            d = arrancar(dialogoCerrarCaja(_host, _odoo, e, OpcionesCerrarCaja::cajaVencida(e, 7)));
        QCOMPARE(enfocado(), variante == u"abrir" ? QStringLiteral("campoFondo") : QStringLiteral("campoContado"));
        for (int i = 0; i < tabs; ++i)
            teclaAlFoco(Qt::Key_Tab);
        teclaAlFoco(Qt::Key(tecla));
        ESPERAR(d);
        QCOMPARE(*d->valor, cerrada);
        QCOMPARE(_falso->llamadas(kPedido, QStringLiteral("cerrar_caja_app")).size(), cerrada ? 1 : 0);
        QCOMPARE(_nav->actual(), _host.data());
    }

    // La caja vencida no se descarta: Escape no cierra el diálogo ni se escapa a la pantalla de debajo.
    void cajaVencidaIgnoraEscape()
    {
        // Con flecha atrás: si Escape se escapara del diálogo, cerraría esta pantalla.
        auto* sub = new Pantalla;
        auto* caja = new QVBoxLayout(sub);
        caja->addWidget(new BarraApp(QStringLiteral("Ventas del día"), sub));
        caja->addStretch();
        _nav->mostrar(sub);
        _host = sub;
        const EstadoCaja e = estadoAbierto(800);
        auto d = arrancar(dialogoCerrarCaja(sub, _odoo, e, OpcionesCerrarCaja::cajaVencida(e, 7)));
        teclaAlFoco(Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!d->listo);
        QCOMPARE(_nav->actual(), sub);
        QVERIFY(dialogo("dialogoCerrarCaja"));
        teclaAlFoco(Qt::Key_Tab);
        QCOMPARE(enfocado(), QStringLiteral("botonCancelarCaja"));
        teclaAlFoco(Qt::Key_Return);
        ESPERAR(d);
        QVERIFY(!*d->valor);
    }
};

QTEST_MAIN(PruebaTecladoCaja)
#include "prueba_teclado_caja.moc"
