// Inicio y cierre del turno de punta a punta: las pantallas reales contra tarin-tienda por HTTP, con
// un archivo de ajustes por caja. Tienda nueva (primer PIN, cajero, caja del día abierta y cerrada con
// su conteo), modo caja que llega a otra caja al volver a entrar, y caja que quedó abierta de otro día.

#include "app/register/pantalla_arqueo.h"
#include "app/register/pantalla_cajas_cajeros.h"
#include "app/register/pantalla_cajeros.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_modo_caja.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "app/ui/interruptor.h"
#include "core/register/entrada_pin.h"
#include "core/shell/modo_caja.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace e2e;

namespace {

const QString kUsuario = QStringLiteral("dueno");
const QString kClave = QStringLiteral("clave-del-dueno");
const QString kTiendaNueva = QStringLiteral("bodega");
const QString kTiendaVieja = QStringLiteral("esquina");
const QString kPedido = QStringLiteral("pos.order");

// Una caja (computadora) de la tienda: su propio archivo de ajustes, su sesión y su ventana.
struct Caja
{
    EntornoPrueba entorno;
    OdooPtr odoo;
    std::unique_ptr<Navegador> nav = std::make_unique<Navegador>();
    QPointer<PantallaPrincipal> principal;
    std::unique_ptr<QSignalSpy> arranque;

    ~Caja()
    {
        arranque.reset();
        nav.reset();
        odoo.reset();
        // Las tareas que quedaron esperando al servidor terminan antes de quitar los ajustes.
        QTest::qWait(400);
    }
};

// Fecha de apertura como la escribe el servidor: hora de la tienda (UTC−4 todo el año).
QString fechaTienda(int diasAtras)
{
    return QDateTime::currentDateTimeUtc()
        .addSecs(-4 * 3600)
        .addDays(-diasAtras)
        .date()
        .toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

class PruebaTurnoTienda : public QObject
{
    Q_OBJECT

    ServidorTienda _tienda;
    std::unique_ptr<Caja> _caja;
    int _cajero = 0; // id del primer cajero de la tienda nueva

    // Entra a la tienda con la cuenta del dueño y muestra la pantalla principal, como tras la entrada.
    void encender(const QString& slug)
    {
        // Primero se apaga la anterior: cada caja instala y quita su propio archivo de ajustes.
        _caja.reset();
        _caja = std::make_unique<Caja>();
        auto entrada = esperar(Odoo::entrar(slug, kUsuario, kClave));
        QVERIFY2(entrada->valor, qPrintable(entrada->textoError()));
        _caja->odoo = *entrada->valor;
        auto empresa = esperar(_caja->odoo->nombreEmpresa());
        QVERIFY2(empresa->valor, qPrintable(empresa->textoError()));
        _caja->principal = new PantallaPrincipal(_caja->odoo, *empresa->valor);
        _caja->arranque =
            std::make_unique<QSignalSpy>(_caja->principal.data(), &PantallaPrincipal::arranqueTerminado);
        _caja->nav->resize(1280, 800);
        _caja->nav->mostrar(_caja->principal);
        _caja->nav->show();
        QVERIFY(QTest::qWaitForWindowActive(_caja->nav.get()));
    }

    QStringList avisosCaja() const { return avisos(_caja->nav.get()); }

    Dialogo* dialogo(const char* nombre) const
    {
        return visible<Dialogo>(_caja->nav.get(), QString::fromLatin1(nombre));
    }

    template <typename T> T* pieza(QWidget* raiz, const char* nombre) const
    {
        return hijo<T>(raiz, QString::fromLatin1(nombre));
    }

    // La tienda nueva no tiene productos: la cadena ofrece configurarla. Se vuelve sin hacerlo.
    void saltarConfiguracion()
    {
        PantallaProximamente* c = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((c = qobject_cast<PantallaProximamente*>(_caja->nav->actual())), 10000);
        QCOMPARE(c->findChild<QLabel*>(QStringLiteral("tituloProximamente"))->text(),
                 QStringLiteral("Configura tu tienda"));
        QTest::mouseClick(pieza<QToolButton>(c, "botonAtras"), Qt::LeftButton);
    }

    // Sesiones de caja guardadas en el servidor (pos.session), de la más vieja a la más nueva.
    QJsonArray sesiones(std::initializer_list<QJsonArray> dominio = {}) const
    {
        return filas(_caja->odoo, QStringLiteral("pos.session"), dominio,
                     {QStringLiteral("state"), QStringLiteral("cajero_id"),
                      QStringLiteral("cash_register_balance_start"),
                      QStringLiteral("cash_register_balance_end"),
                      QStringLiteral("cash_register_balance_end_real"), QStringLiteral("tarin_con_conteo"),
                      QStringLiteral("tarin_diferencia")});
    }

    QJsonObject estadoEnServidor(const QJsonValue& cajero) const
    {
        return consultar(_caja->odoo, kPedido, QStringLiteral("estado_caja_app"), QJsonArray{cajero})
            .toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        aplicarApariencia();
        QVERIFY2(_tienda.crearTienda(kTiendaNueva, kUsuario, kClave), qPrintable(_tienda.ultimoError()));
        QVERIFY2(_tienda.crearTienda(kTiendaVieja, kUsuario, kClave), qPrintable(_tienda.ultimoError()));
        // La caja de la tienda quedó abierta hace dos días con RD$750 de fondo.
        QVERIFY2(_tienda.abrirCajaVieja(kTiendaVieja, 2, std::nullopt, 750),
                 qPrintable(_tienda.ultimoError()));
        for (const QString& t : {QStringLiteral("vieja-a"), QStringLiteral("vieja-b")}) {
            QVERIFY2(_tienda.crearTienda(t, kUsuario, kClave), qPrintable(_tienda.ultimoError()));
            QVERIFY2(_tienda.abrirCajaVieja(t, 3, std::nullopt, 400), qPrintable(_tienda.ultimoError()));
        }
        QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda.base().toUtf8());
    }

    void cleanupTestCase() { _caja.reset(); }

    // Tienda recién creada: el primer PIN, el cajero con su PIN (teclado en pantalla y teclas
    // físicas; uno equivocado lo rechaza el PIN guardado en el servidor) y la caja del día abierta
    // con fondo.
    void primerTurnoDeTiendaNueva()
    {
        encender(kTiendaNueva);
        if (QTest::currentTestFailed()) return;
        Dialogo* pin = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pin = dialogo("dialogoPrimerPin")), 10000);
        teclear(pieza<QLineEdit>(pin, "campoNombre"), QStringLiteral("Marta"));
        teclear(pieza<QLineEdit>(pin, "campoPin"), QStringLiteral("4821"));
        pieza<QPushButton>(pin, "botonCrear")->click();

        // El cajero recién creado ya está en la lista que da el servidor.
        PantallaCajeros* cajeros = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cajeros = qobject_cast<PantallaCajeros*>(_caja->nav->actual())), 10000);
        QVERIFY(_caja->entorno.ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
        QCOMPARE(pieza<QLabel>(cajeros, "tituloCajeros")->text(),
                 QStringLiteral("Iniciar sesión en ") + kTiendaNueva);
        const auto filasCajeros = cajeros->findChildren<QPushButton*>(QStringLiteral("filaCajero"));
        QCOMPARE(filasCajeros.size(), 1);
        QTest::mouseClick(filasCajeros.first(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), cajeros);

        const auto teclas = [&](const QString& digitos) {
            for (QChar t : digitos)
                pieza<QPushButton>(cajeros, qPrintable(QStringLiteral("tecla") + t))->click();
        };
        teclas(QStringLiteral("1234"));
        pieza<QPushButton>(cajeros, "botonEntrarPin")->click();
        auto* error = pieza<QLabel>(cajeros, "errorPin");
        QTRY_COMPARE(error->text(), QStringLiteral("PIN incorrecto"));
        QVERIFY(error->isVisible());
        QCOMPARE(_caja->nav->actual(), cajeros);
        QVERIFY(cajeros->entrada().pin().isEmpty());

        teclas(QStringLiteral("48"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("21"));
        QCOMPARE(cajeros->entrada().pin(), QStringLiteral("4821"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);

        // Aceptado: el cajero no tiene caja abierta y se pide el fondo.
        Dialogo* abrir = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((abrir = dialogo("dialogoAbrirCaja")), 10000);
        PantallaPrincipal* p = _caja->principal;
        QVERIFY(p->cajero());
        QCOMPARE(p->cajero()->nombre, QStringLiteral("Marta"));
        _cajero = p->cajero()->id;
        QCOMPARE(pieza<QLabel>(abrir, "tituloDialogo")->text(), QStringLiteral("Abrir caja del día"));
        auto* fondo = pieza<QLineEdit>(abrir, "campoFondo");
        QTRY_COMPARE(QApplication::focusWidget(), fondo);
        QTest::keyClicks(fondo, QStringLiteral("1,500"));
        QTest::keyClick(fondo, Qt::Key_Return);
        QTRY_VERIFY(avisosCaja().contains(
            QStringLiteral("Caja abierta con RD$1,500.00 de fondo. Ya puedes cobrar.")));

        saltarConfiguracion();
        QTRY_VERIFY_WITH_TIMEOUT(_caja->arranque->size() == 1, 10000);
        // La revisión de la cadena ve la caja abierta y de hoy: no vuelve a preguntar.
        QVERIFY(!dialogo("dialogoAbrirCaja"));
        QCOMPARE(p->fechaActual(), PantallaPrincipal::_hoyStr());
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::SoloVender);
        QCOMPARE(pieza<QLabel>(p, "franjaCajeroTexto")->text(), QStringLiteral("Cajero: Marta"));

        const QJsonObject e = estadoEnServidor(_cajero);
        QCOMPARE(e.value(QStringLiteral("abierta")), QJsonValue(true));
        QCOMPARE(e.value(QStringLiteral("de_hoy")), QJsonValue(true));
        QCOMPARE(e.value(QStringLiteral("apertura_efectivo")).toDouble(), 1500.0);
        QCOMPARE(e.value(QStringLiteral("efectivo_esperado")).toDouble(), 1500.0);
        // La de la tienda, aparte de la del cajero, sigue sin abrir.
        QCOMPARE(estadoEnServidor(QJsonValue::Null).value(QStringLiteral("abierta")), QJsonValue(false));
    }

    // Se cuenta la gaveta en el arqueo y se cierra la caja del cajero desde la auditoría: el servidor
    // asienta lo esperado, lo contado y la diferencia.
    void cierreConConteo()
    {
        if (!_caja || !_cajero) QSKIP("depende del turno anterior");
        Navegador* nav = _caja->nav.get();

        auto* arqueo = new PantallaArqueo(_caja->odoo);
        nav->mostrar(arqueo);
        QTRY_VERIFY_WITH_TIMEOUT(arqueo->arqueo(), 10000);
        QCOMPARE(pieza<QLabel>(arqueo, "efectivoEsperado")->text(), QStringLiteral("RD$1,500.00"));
        QCOMPARE(pieza<QLabel>(arqueo, "desgloseEsperado")->text(),
                 QStringLiteral("Fondo RD$1,500.00  +  ventas efectivo RD$0.00"));
        QVERIFY(!pieza<QLabel>(arqueo, "notaSinSesion")->isVisible());
        QVERIFY(!pieza<QWidget>(arqueo, "seccionPorCajero")->isVisible());
        teclear(pieza<QLineEdit>(arqueo, "campoContado"), QStringLiteral("1,450"));
        QCOMPARE(pieza<QLabel>(arqueo, "palabraCuadre")->text(), QStringLiteral("Faltante"));
        QCOMPARE(pieza<QLabel>(arqueo, "montoCuadre")->text(), QStringLiteral("RD$50.00"));
        // Contar aquí no toca el servidor.
        QCOMPARE(estadoEnServidor(_cajero).value(QStringLiteral("abierta")), QJsonValue(true));
        QTest::mouseClick(pieza<QToolButton>(arqueo, "botonAtras"), Qt::LeftButton);
        QTRY_COMPARE(nav->actual(), _caja->principal.data());

        auto* cajas = new PantallaCajasCajeros(_caja->odoo);
        nav->mostrar(cajas);
        QWidget* tarjeta = nullptr;
        const auto tarjetaDelCajero = [&] {
            for (QWidget* t : cajas->findChildren<QWidget*>(QStringLiteral("tarjetaCaja")))
                if (!t->isHidden() && t->property("cajeroId").toInt() == _cajero) return t;
            return static_cast<QWidget*>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT((tarjeta = tarjetaDelCajero()), 10000);
        QCOMPARE(pieza<QLabel>(tarjeta, "estadoCaja")->text(), QStringLiteral("Abierta"));
        pieza<QPushButton>(tarjeta, "botonCerrarCaja")->click();
        Dialogo* cerrar = nullptr;
        QTRY_VERIFY((cerrar = dialogo("dialogoCerrarCaja")));
        QCOMPARE(pieza<QLabel>(cerrar, "tituloDialogo")->text(), QStringLiteral("Cerrar caja de Marta"));
        auto* contado = pieza<QLineEdit>(cerrar, "campoContado");
        QCOMPARE(contado->text(), QStringLiteral("1500"));
        teclear(contado, QStringLiteral("1,450"));
        pieza<QPushButton>(cerrar, "botonCerrarCaja")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            avisosCaja().contains(QStringLiteral("Caja de Marta cerrada. Corte asentado.")), 10000);
        // La lista se recarga del servidor.
        QTRY_VERIFY_WITH_TIMEOUT((tarjeta = tarjetaDelCajero()) &&
                                     pieza<QLabel>(tarjeta, "estadoCaja")->text() ==
                                         QStringLiteral("Cerrada"),
                                 10000);

        QCOMPARE(estadoEnServidor(_cajero).value(QStringLiteral("abierta")), QJsonValue(false));
        const QJsonArray s =
            sesiones({QJsonArray{QStringLiteral("cajero_id"), QStringLiteral("="), _cajero}});
        QCOMPARE(s.size(), 1);
        const QJsonObject corte = s.first().toObject();
        QCOMPARE(corte.value(QStringLiteral("state")).toString(), QStringLiteral("closed"));
        QCOMPARE(corte.value(QStringLiteral("cash_register_balance_start")).toDouble(), 1500.0);
        QCOMPARE(corte.value(QStringLiteral("cash_register_balance_end")).toDouble(), 1500.0);
        QCOMPARE(corte.value(QStringLiteral("cash_register_balance_end_real")).toDouble(), 1450.0);
        QCOMPARE(corte.value(QStringLiteral("tarin_con_conteo")), QJsonValue(true));
        QCOMPARE(corte.value(QStringLiteral("tarin_diferencia")).toDouble(), -50.0);
        QTest::mouseClick(pieza<QToolButton>(cajas, "botonAtras"), Qt::LeftButton);
        QTRY_COMPARE(nav->actual(), _caja->principal.data());
    }

    // El administrador pone el modo caja en esta caja: la pantalla que ya corre sigue igual; otra
    // caja, con su propio archivo de ajustes, entra directo a vender en cuanto vuelve a entrar.
    void modoCajaLlegaALaOtraCaja()
    {
        if (!_caja || !_caja->principal || !_caja->principal->cajero()) QSKIP("depende del turno anterior");
        PantallaPrincipal* p = _caja->principal;
        pieza<QPushButton>(p, "botonAdministracion")->click();
        Dialogo* clave = nullptr;
        QTRY_VERIFY((clave = dialogo("dialogoClaveAdmin")));
        teclear(pieza<QLineEdit>(clave, "campoClaveAdmin"), kClave);
        pieza<QPushButton>(clave, "botonEntrar")->click();
        QTRY_COMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
        QVERIFY(!p->cajero());
        QTRY_VERIFY(visible<QToolButton>(p, QStringLiteral("pestanaMas")));
        QTest::mouseClick(pieza<QToolButton>(p, "pestanaMas"), Qt::LeftButton);
        QWidget* entrada = nullptr;
        QTRY_VERIFY((entrada = visible<QWidget>(p, QStringLiteral("entradaModoCaja"))) &&
                    entrada->isVisible());
        QTest::mouseClick(entrada, Qt::LeftButton);

        PantallaModoCaja* modo = nullptr;
        QTRY_VERIFY((modo = qobject_cast<PantallaModoCaja*>(_caja->nav->actual())));
        Interruptor* sw = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sw = modo->findChild<Interruptor*>()) && sw->isVisible(), 10000);
        QVERIFY(!sw->isChecked());
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(sw->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(avisosCaja().contains(QStringLiteral(
                                     "Guardado para toda la tienda. En cada equipo se aplica al reiniciar.")),
                                 10000);
        QVERIFY(sw->isEnabled());
        QVERIFY(_caja->entorno.ajustes().booleano(QStringLiteral("modo_caja_activo")));
        QCOMPARE(consultar(_caja->odoo, kPedido, QStringLiteral("config_caja_app"), {})
                     .toObject()
                     .value(QStringLiteral("modo_caja")),
                 QJsonValue(true));
        // La pantalla principal que ya corre conserva el modo que leyó al abrir.
        QVERIFY(!p->modoCaja());
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);

        // Otra caja: otro archivo de ajustes que nunca supo del modo caja, y una entrada nueva.
        encender(kTiendaNueva);
        if (QTest::currentTestFailed()) return;
        PantallaPrincipal* otra = _caja->principal;
        QTRY_COMPARE_WITH_TIMEOUT(otra->cara(), PantallaPrincipal::Cara::SoloVender, 10000);
        QVERIFY(otra->modoCaja());
        QVERIFY(!otra->modoAdmin());
        QVERIFY(!AdminDesbloqueado::valor());
        QVERIFY(_caja->entorno.ajustes().booleano(QStringLiteral("modo_caja_activo")));
        QCOMPARE(pieza<QLabel>(otra, "franjaCajaTexto")->text(), QStringLiteral("Modo caja · Ventas"));
        // La tienda ya tiene cajero: esta computadora no pregunta el primer PIN y pasa a elegirlo.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PantallaCajeros*>(_caja->nav->actual()), 10000);
        QVERIFY(!dialogo("dialogoPrimerPin"));
        QVERIFY(_caja->entorno.ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
    }

    // Una caja que quedó abierta de otro día bloquea la venta; cerrarla con su conteo lleva derecho
    // a abrir la de hoy.
    void cajaDeOtroDia()
    {
        encender(kTiendaVieja);
        if (QTest::currentTestFailed()) return;
        PantallaPrincipal* p = _caja->principal;
        // Tienda sin cajeros: se declina el primer PIN.
        Dialogo* pin = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pin = dialogo("dialogoPrimerPin")), 10000);
        pieza<QPushButton>(pin, "botonAhoraNo")->click();
        QTRY_VERIFY(_caja->entorno.ajustes().booleano(QStringLiteral("tarin_onboarding_pin")));
        saltarConfiguracion();
        QTRY_COMPARE_WITH_TIMEOUT(p->cara(), PantallaPrincipal::Cara::CajaVencida, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(_caja->arranque->size() == 1, 10000);
        // El aviso de la caja sin cerrar también llega a la campana.
        QTRY_COMPARE(p->conteoAlertas(), 1);

        const QString fecha = fechaTienda(2);
        QCOMPARE(pieza<QLabel>(p, "textoCajaVencida")->text(),
                 QStringLiteral("Quedó una caja abierta desde el ") + fecha +
                     QStringLiteral(
                         " (pudo abrirse en otro dispositivo). Debes cerrarla con su corte antes de poder "
                         "vender hoy."));
        QStringList textos;
        for (const QLabel* l : pieza<QWidget>(p, "caraCajaVencida")->findChildren<QLabel*>())
            textos << l->text();
        QVERIFY2(textos.contains(QStringLiteral("RD$750.00")), qPrintable(textos.join(u'|')));

        pieza<QPushButton>(p, "botonCerrarVencida")->click();
        Dialogo* cerrar = nullptr;
        QTRY_VERIFY((cerrar = dialogo("dialogoCerrarCaja")));
        QCOMPARE(pieza<QLabel>(cerrar, "tituloDialogo")->text(), QStringLiteral("Cerrar caja del ") + fecha);
        QCOMPARE(pieza<QPushButton>(cerrar, "botonCancelarCaja")->text(), QStringLiteral("Ahora no"));
        auto* contado = pieza<QLineEdit>(cerrar, "campoContado");
        QCOMPARE(contado->text(), QStringLiteral("750"));
        teclear(contado, QStringLiteral("700"));
        pieza<QPushButton>(cerrar, "botonCerrarCaja")->click();

        Dialogo* abrir = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((abrir = dialogo("dialogoAbrirCaja")), 10000);
        QVERIFY(avisosCaja().contains(QStringLiteral("Caja cerrada. Corte asentado.")));
        QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
        QVERIFY(!p->cajaVencida());
        // Sin fondo: la caja abre sin monto.
        pieza<QPushButton>(abrir, "botonAbrirCaja")->click();
        QTRY_VERIFY_WITH_TIMEOUT(avisosCaja().contains(QStringLiteral("Caja abierta. Ya puedes cobrar.")),
                                 10000);

        const QJsonArray s = sesiones();
        QCOMPARE(s.size(), 2);
        const QJsonObject vieja = s.at(0).toObject();
        const QJsonObject nueva = s.at(1).toObject();
        QCOMPARE(vieja.value(QStringLiteral("state")).toString(), QStringLiteral("closed"));
        QCOMPARE(vieja.value(QStringLiteral("cash_register_balance_end")).toDouble(), 750.0);
        QCOMPARE(vieja.value(QStringLiteral("cash_register_balance_end_real")).toDouble(), 700.0);
        QCOMPARE(vieja.value(QStringLiteral("tarin_diferencia")).toDouble(), -50.0);
        QCOMPARE(nueva.value(QStringLiteral("state")).toString(), QStringLiteral("opened"));
        QCOMPARE(nueva.value(QStringLiteral("cajero_id")), QJsonValue(false));
        QCOMPARE(nueva.value(QStringLiteral("cash_register_balance_start")).toDouble(), 0.0);
        const QJsonObject hoy = estadoEnServidor(QJsonValue::Null);
        QCOMPARE(hoy.value(QStringLiteral("abierta")), QJsonValue(true));
        QCOMPARE(hoy.value(QStringLiteral("de_hoy")), QJsonValue(true));
    }

    // La caja vieja se cierra en otro equipo mientras esta muestra su cara de bloqueo. "Actualizar"
    // quita el bloqueo y ofrece abrir la de hoy; "Cerrar caja (arqueo)" con las cifras viejas no cierra
    // la de hoy que otro equipo ya abrió.
    void cajaVencidaCerradaEnOtroEquipo_data()
    {
        QTest::addColumn<QString>("tienda");
        QTest::addColumn<bool>("otroAbreHoy");
        QTest::newRow("actualizar") << "vieja-a" << false;
        QTest::newRow("cerrar con cifras viejas") << "vieja-b" << true;
    }
    void cajaVencidaCerradaEnOtroEquipo()
    {
        QFETCH(QString, tienda);
        QFETCH(bool, otroAbreHoy);
        encender(tienda);
        if (QTest::currentTestFailed()) return;
        PantallaPrincipal* p = _caja->principal;
        Dialogo* pin = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pin = dialogo("dialogoPrimerPin")), 10000);
        pieza<QPushButton>(pin, "botonAhoraNo")->click();
        saltarConfiguracion();
        QTRY_COMPARE_WITH_TIMEOUT(p->cara(), PantallaPrincipal::Cara::CajaVencida, 10000);

        // El otro equipo cierra la vieja (y quizá abre la de hoy) con su propia sesión.
        auto otro = esperar(Odoo::entrar(tienda, kUsuario, kClave));
        QVERIFY2(otro->valor, qPrintable(otro->textoError()));
        const OdooPtr o = *otro->valor;
        QCOMPARE(consultar(o, kPedido, QStringLiteral("cerrar_caja_app"), QJsonArray{QJsonValue::Null, QJsonValue::Null})
                     .toObject()
                     .value(QStringLiteral("ok")),
                 QJsonValue(true));
        if (otroAbreHoy)
            QCOMPARE(consultar(o, kPedido, QStringLiteral("abrir_caja_app"), QJsonArray{200, QJsonValue::Null})
                         .toObject()
                         .value(QStringLiteral("ok")),
                     QJsonValue(true));

        if (!otroAbreHoy) {
            pieza<QPushButton>(p, "botonActualizarVencida")->click();
            Dialogo* abrir = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((abrir = dialogo("dialogoAbrirCaja")), 10000);
            QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
            QVERIFY(!p->cajaVencida());
            pieza<QPushButton>(abrir, "botonAbrirCaja")->click();
            QTRY_VERIFY_WITH_TIMEOUT(avisosCaja().contains(QStringLiteral("Caja abierta. Ya puedes cobrar.")),
                                     10000);
            QCOMPARE(p->cara(), PantallaPrincipal::Cara::Pestanas);
        } else {
            pieza<QPushButton>(p, "botonCerrarVencida")->click();
            Dialogo* cerrar = nullptr;
            QTRY_VERIFY((cerrar = dialogo("dialogoCerrarCaja")));
            pieza<QPushButton>(cerrar, "botonCerrarCaja")->click();
            QTRY_VERIFY_WITH_TIMEOUT(avisosCaja().contains(QStringLiteral("Esa caja ya se cerró en otra caja.")),
                                     10000);
            QTRY_COMPARE_WITH_TIMEOUT(p->cara(), PantallaPrincipal::Cara::Pestanas, 10000);
            QVERIFY(!p->cajaVencida());
        }
        const QJsonObject hoy = estadoEnServidor(QJsonValue::Null);
        QCOMPARE(hoy.value(QStringLiteral("abierta")), QJsonValue(true));
        QCOMPARE(hoy.value(QStringLiteral("de_hoy")), QJsonValue(true));
        // Una sola caja abierta, la de hoy; la vieja quedó cerrada por el otro equipo.
        const QJsonArray s = sesiones();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("closed"));
        QCOMPARE(s.at(1).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("opened"));
        QCOMPARE(s.at(1).toObject().value(QStringLiteral("cash_register_balance_start")).toDouble(),
                 otroAbreHoy ? 200.0 : 0.0);
    }
};

QTEST_MAIN(PruebaTurnoTienda)
#include "prueba_turno_tienda.moc"
