// La pantalla de cobro y la de venta hecha como las usa un cajero, contra el servidor falso: validaciones
// antes de mandar, lo que sale al servidor, la cola cuando no hay red y el paso a la venta hecha.

#include "app/checkout/pantalla_cobrar.h"
#include "app/checkout/pantalla_hecho.h"
#include "app/printing/imprimir.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso_error.h"
#include "app/ui/chips.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/reloj.h"
#include "core/printing/impresora_red.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/impresora_virtual.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/tarea.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;

namespace {
const QString kVenta = QStringLiteral("pos.order");
const QString kCrear = QStringLiteral("crear_venta_app");

ContenidoCarrito carrito()
{
    ContenidoCarrito c;
    c.conocidos.insert(1, Articulo(1, QStringLiteral("Arroz"), {}, 50));
    c.conocidos.insert(2, Articulo(2, QStringLiteral("Queso"), {}, 400));
    c.items.fijar(1, 2);
    c.items.fijar(2, 1);
    c.precios.fijar(2, 150);
    c.descuentos.fijar(2, 10);
    return c; // 2 × 50 + 150 × 0.9 = 235
}

// Cobro empujado sobre una pantalla base, en una ventana, contra el servidor falso.
struct Caja
{
    EntornoPrueba entorno;
    ServidorFalso falso;
    OdooPtr odoo;
    QWidget ventana;
    Navegador* nav;
    PantallaCobrar* p = nullptr;
    // La respuesta llega en cola, quizá después de que muera este fixture: vive en el desenlace compartido.
    std::shared_ptr<Desenlace<QVariant>> empuje;

    explicit Caja(int ancho = 1280, bool credito = true, bool ecf = false, DatosVenta venta = {},
                  const ContenidoCarrito& contenido = carrito())
    {
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 5), QTime(10, 0))));
        falso.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                        QJsonObject{{"credito", credito}, {"comanda", false}});
        falso.responder(kVenta, QStringLiteral("emite_ecf_app"), ecf);
        falso.responder(kVenta, QStringLiteral("capacidades_app"), QJsonObject{{"venta_uuid", true}});
        falso.responder(QStringLiteral("res.users"), QStringLiteral("read"), QJsonArray{QJsonObject{{"company_id", QJsonArray{1, "X"}}}});
        falso.responder(QStringLiteral("res.company"), QStringLiteral("read"),
                        QJsonArray{QJsonObject{{"name", "Colmado La Esquina"}, {"vat", "131000001"}, {"phone", false},
                                               {"street", "Calle 5"}, {"street2", false}, {"city", "Santo Domingo Este"}}});
        falso.responder(QStringLiteral("res.partner"), QStringLiteral("search"), QJsonArray{9});
        odoo = Odoo::crear(falso.base(), QStringLiteral("t"), 2, QStringLiteral("session_id=x"), QStringLiteral("admin"),
                           QStringLiteral("clave"));
        ventana.resize(ancho, 800);
        auto* capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        nav = new Navegador(&ventana);
        capa->addWidget(nav);
        nav->mostrar(new Pantalla);
        ventana.show();
        p = new PantallaCobrar(odoo, contenido, venta, 7, QStringLiteral("Colmado"));
        empuje = arrancar(nav->empujar(p));
        ColaOffline::de().refrescarConteo();
    }
    ~Caja() { Reloj::instalar(nullptr); }

    bool listo() const
    {
        return !falso.llamadas(QStringLiteral("res.company"), QStringLiteral("read")).isEmpty() &&
               !falso.llamadas(kVenta, QStringLiteral("emite_ecf_app")).isEmpty() &&
               !falso.llamadas(QStringLiteral("product.template"), QStringLiteral("features")).isEmpty();
    }
    QPushButton* boton(const QString& n) const { return hijo<QPushButton>(p, n); }
    PantallaHecho* hecho() const { return qobject_cast<PantallaHecho*>(nav->actual()); }
};
} // namespace

class PruebaCobrar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto selector = std::make_unique<SelectorImagenFijo>();
        selector->archivo = SelectorImagenFijo::imagen({64, 40}, Qt::darkGreen);
        SelectorImagen::instalar(std::move(selector));
    }

    // Efectivo con vuelto: la venta sale con su identificador, la de venta hecha muestra el número y
    // la pantalla de venta recibe true.
    void efectivoRegistrado()
    {
        Caja c;
        QTRY_VERIFY(c.listo());
        c.falso.responder(kVenta, kCrear, QJsonObject{{"name", "Venta 0007"}, {"encf", "E320000000007"}, {"itbis", 35.85}});
        QCOMPARE(c.boton("botonCobrar")->text(), QStringLiteral("Cobrar RD$235.00"));
        QCOMPARE(hijo<QLabel>(c.p, "itbisCobro")->text(), QStringLiteral("RD$35.85"));
        for (const char* t : {"tecla+50", "tecla+50", "tecla+50", "tecla+50", "tecla+50"})
            hijo<QPushButton>(c.p, t)->click();
        QCOMPARE(hijo<QLineEdit>(c.p, "campoRecibido")->text(), QStringLiteral("250"));
        QCOMPARE(hijo<QLabel>(c.p, "vueltoFalta")->text(), QStringLiteral("Vuelto RD$15.00"));
        QTest::keyClick(c.p, Qt::Key_Return);
        QTRY_VERIFY(c.hecho());
        QTRY_COMPARE(c.empuje->valor, std::optional<QVariant>(true));
        const auto ll = c.falso.llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 1);
        const QJsonObject kw = ll.first().kwargs();
        QCOMPARE(ll.first().args().at(1).toString(), QStringLiteral("Efectivo"));
        QCOMPARE(kw.value("cajero_id").toInt(), 7);
        QVERIFY(!kw.value("uuid").toString().isEmpty());
        QVERIFY(!kw.contains("ecf_tipo"));
        const DatosRecibo& r = c.hecho()->recibo();
        QCOMPARE(r.tienda, QStringLiteral("Colmado La Esquina"));
        QCOMPARE(r.direccion, QStringLiteral("Calle 5, SDE"));
        QCOMPARE(r.recibido, std::optional<double>(250));
        QCOMPARE(r.vuelto, std::optional<double>(15));
        QCOMPARE(r.pago, QStringLiteral("Efectivo"));
        QCOMPARE(hijo<QLabel>(c.hecho(), "tituloHecho")->text(), QStringLiteral("Venta registrada"));
        QCOMPARE(hijo<QLabel>(c.hecho(), "resumenHecho")->text(), QStringLiteral("Venta 0007 · RD$235.00"));
        QCOMPARE(hijo<QLabel>(c.hecho(), "textoFiscal")->text(), QStringLiteral("E320000000007  ·  enviado a la DGII"));
        // Enter en la venta hecha vuelve a vender
        QTest::keyClick(c.hecho(), Qt::Key_Return);
        QTRY_VERIFY(!c.hecho());
    }

    // Sin red: la venta va a la cola (en disco, sin tipo de comprobante) y la venta hecha lo dice.
    void sinRedSeEncola()
    {
        Caja c(1280, true, true);
        QTRY_VERIFY(c.listo());
        QTRY_VERIFY(hijo<QWidget>(c.p, "bloqueFiscal")->isVisible());
        c.falso.programar(kVenta, kCrear, Respuesta::cortar().conDemora(300));
        hijo<QPushButton>(c.p, "metodoTarjeta")->click();
        c.boton("botonCobrar")->click();
        // Mientras se manda, Escape no deja el carrito listo para cobrarlo otra vez
        QVERIFY(c.p->cobrando());
        QTest::keyClick(c.p, Qt::Key_Escape);
        c.p->volver();
        QTRY_VERIFY(c.hecho());
        QTRY_COMPARE(c.empuje->valor, std::optional<QVariant>(true));
        QVERIFY(c.hecho()->sinConexion());
        QCOMPARE(hijo<QLabel>(c.hecho(), "tituloHecho")->text(), QStringLiteral("Venta guardada sin conexión"));
        QCOMPARE(hijo<QLabel>(c.hecho(), "resumenHecho")->text(), QStringLiteral("PENDIENTE · sin conexión · RD$235.00"));
        QVERIFY(hijo<QLabel>(c.hecho(), "avisoProvisional"));
        QVERIFY(!c.hecho()->recibo().venta.tieneECF());
        QCOMPARE(ColaOffline::de().conteo(), 1);
        const QJsonObject r = ColaOffline::de()._leer().first();
        QCOMPARE(r.value("metodoPago").toString(), QStringLiteral("Tarjeta"));
        QCOMPARE(r.value("items").toObject(), (QJsonObject{{"1", 2}, {"2", 1}}));
        QCOMPARE(r.value("precios").toObject(), (QJsonObject{{"2", 150}}));
        QCOMPARE(r.value("cajeroId").toInt(), 7);
        QCOMPARE(r.value("ts").toInteger(), QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch());
        QVERIFY(!r.value("uuid").toString().isEmpty());
        QVERIFY(!r.contains("ecf_tipo") && !r.contains("ecfTipo"));
    }

    // La pantalla de cobro muere (la cara se rehace debajo) mientras la venta va al servidor, y el envío
    // falla por red: la venta se encola igual con lo que el envío ya tenía.
    void pantallaDestruidaSinRedEncola()
    {
        Caja c;
        QTRY_VERIFY(c.listo());
        c.falso.programar(kVenta, kCrear, Respuesta::cortar().conDemora(300));
        hijo<QPushButton>(c.p, "metodoTarjeta")->click();
        c.boton("botonCobrar")->click();
        QTRY_COMPARE(c.falso.llamadas(kVenta, kCrear).size(), 1);
        const QString uuid = c.falso.llamadas(kVenta, kCrear).first().kwargs().value("uuid").toString();
        delete c.p;
        QTRY_COMPARE_WITH_TIMEOUT(ColaOffline::de()._leer().size(), 1, 10000);
        const QJsonObject r = ColaOffline::de()._leer().first();
        QCOMPARE(r.value("uuid").toString(), uuid);
        QCOMPARE(r.value("items").toObject(), (QJsonObject{{"1", 2}, {"2", 1}}));
        QCOMPARE(r.value("metodoPago").toString(), QStringLiteral("Tarjeta"));
        QCOMPARE(r.value("base").toString(), QStringLiteral("t"));
        QCOMPARE(r.value("servidor").toString(), c.falso.base());
    }

    // Un rechazo del servidor queda en el recuadro y la pantalla sigue igual; el reintento lleva el
    // mismo identificador.
    void rechazoYReintento()
    {
        Caja c;
        QTRY_VERIFY(c.listo());
        c.falso.responder(kVenta, kCrear, QJsonObject{{"error", "Sin existencia de Queso"}});
        c.boton("botonCobrar")->click();
        QTRY_COMPARE(c.p->error(), QStringLiteral("Sin existencia de Queso"));
        QVERIFY(!c.p->cobrando());
        QVERIFY(c.boton("botonCobrar")->isEnabled());
        QCOMPARE(c.nav->actual(), c.p);
        c.falso.fijar(kVenta, kCrear, QJsonObject{{"name", "V"}});
        c.boton("botonCobrar")->click();
        QTRY_VERIFY(c.hecho());
        const auto ll = c.falso.llamadas(kVenta, kCrear);
        QCOMPARE(ll.size(), 2);
        QCOMPARE(ll.at(0).kwargs().value("uuid"), ll.at(1).kwargs().value("uuid"));
    }

    // Validaciones antes de cualquier llamada: crédito sin WhatsApp válido, E31 sin documento.
    void validacionesAntesDeMandar()
    {
        Caja c(1280, true, true);
        QTRY_VERIFY(c.listo());
        QTRY_VERIFY(hijo<QPushButton>(c.p, "metodoCredito"));
        hijo<QPushButton>(c.p, "metodoCredito")->click();
        QCOMPARE(c.boton("botonCobrar")->text(), QStringLiteral("Fiar RD$235.00"));
        hijo<QLineEdit>(c.p, "campoNombreCredito")->setText(QStringLiteral("Ana"));
        hijo<QLineEdit>(c.p, "campoWhatsappCredito")->setText(QStringLiteral("555-1234"));
        c.boton("botonCobrar")->click();
        QCOMPARE(c.p->error(), QStringLiteral("Pon el WhatsApp del cliente (10 dígitos) para poder recordarle el pago."));
        hijo<QLineEdit>(c.p, "campoWhatsappCredito")->setText(QStringLiteral("809-555-1234"));
        auto* tipo = hijo<QComboBox>(c.p, "tipoEcf");
        tipo->setCurrentIndex(tipo->findData(QStringLiteral("E31")));
        c.boton("botonCobrar")->click();
        QCOMPARE(c.p->error(), QStringLiteral("El comprobante E31 requiere el RNC/cédula del cliente (búscalo arriba) o "
                                              "cambia a E32 - Consumo."));
        QVERIFY(c.falso.llamadas(kVenta, kCrear).isEmpty());
        // Con documento: el cliente del registro va como partner_id y el crédito con su plazo
        c.falso.responder(QStringLiteral("dgii.rnc.registry"), QStringLiteral("create_or_update_partner_from_document"),
                          QJsonObject{{"partner_id", 77}});
        c.falso.responder(kVenta, kCrear, QJsonObject{{"name", "V"}});
        hijo<QLineEdit>(c.p, "campoRnc")->setText(QStringLiteral("131000001"));
        hijo<Chips>(c.p, "plazosCredito")->chip(1)->click();
        c.boton("botonCobrar")->click();
        QTRY_VERIFY(c.hecho());
        const QJsonObject kw = c.falso.llamadas(kVenta, kCrear).first().kwargs();
        QCOMPARE(kw.value("ecf_tipo").toString(), QStringLiteral("E31"));
        QCOMPARE(kw.value("partner_id").toInt(), 77);
        QCOMPARE(kw.value("credito").toObject(),
                 (QJsonObject{{"cliente", "Ana"}, {"whatsapp", "809-555-1234"}, {"plazo_dias", 15}}));
        QCOMPARE(c.hecho()->recibo().pago, QStringLiteral("A crédito · Ana (15d)"));
        QVERIFY(!c.hecho()->recibo().recibido && !c.hecho()->recibo().vuelto);
    }

    // El soporte adjuntado y luego cambiar a efectivo: se manda igual.
    void soporteSeMandaAunqueCambieElMetodo()
    {
        Caja c;
        QTRY_VERIFY(c.listo());
        hijo<QPushButton>(c.p, "metodoTransferencia")->click();
        c.boton("botonSubirSoporte")->click();
        QTRY_VERIFY(c.p->soporte().has_value());
        QVERIFY(hijo<QLabel>(c.p, "imagenSoporte")->isVisible());
        hijo<QPushButton>(c.p, "metodoEfectivo")->click();
        const QByteArray soporte = *c.p->soporte();
        c.falso.responder(kVenta, kCrear, QJsonObject{{"name", "V"}});
        c.boton("botonCobrar")->click();
        QTRY_VERIFY(c.hecho());
        const QJsonObject kw = c.falso.llamadas(kVenta, kCrear).first().kwargs();
        QCOMPARE(QByteArray::fromBase64(kw.value("soporte_b64").toString().toLatin1()), soporte);
        QCOMPARE(kw.value("soporte_nombre").toString(), QStringLiteral("Soporte transferencia.jpg"));
    }

    // Con impresora de red guardada el recibo sale solo una vez al mostrarse; "Imprimir" lo repite.
    // Una respuesta sin claves muestra "Venta" y el aviso fiscal de siempre.
    void ventaHechaImprimeSola()
    {
        EntornoPrueba entorno;
        ImpresoraVirtual impresora;
        ImpresoraRed::recordar(QStringLiteral("127.0.0.1"), 80, impresora.puerto());
        Impresion::de().reiniciar();
        DatosRecibo r;
        r.tienda = QStringLiteral("Colmado");
        r.total = 100;
        r.venta = ResultadoVenta::desde(QJsonObject{{"encf", ""}});
        Navegador nav;
        nav.resize(800, 600);
        nav.show();
        auto* h = new PantallaHecho(r, false);
        nav.mostrar(h);
        QTRY_COMPARE(Impresion::de().pedidas(), 1);
        QTest::qWait(50);
        QCOMPARE(Impresion::de().pedidas(), 1);
        QCOMPARE(hijo<QLabel>(h, "resumenHecho")->text(), QStringLiteral("Venta · RD$100.00"));
        QCOMPARE(hijo<QLabel>(h, "textoFiscal")->text(),
                 QStringLiteral("Comprobante e-CF: se emite cuando la tienda tenga su RNC configurado."));
        hijo<QPushButton>(h, "botonImprimir")->click();
        QTRY_COMPARE(Impresion::de().pedidas(), 2);
        // Cada pedido llega a la impresora antes de que la prueba la suelte.
        QTRY_COMPARE(impresora.recibidos().size(), 2);
    }

    // Forma estrecha: sugerencias de efectivo, sin crédito si la tienda no lo tiene; Escape vuelve.
    void formaEstrecha()
    {
        Caja c(600, false);
        QTRY_VERIFY(c.listo());
        QVERIFY(!hijo<QPushButton>(c.p, "metodoCredito"));
        auto* chips = hijo<Chips>(c.p, "sugerenciasEfectivo");
        QVERIFY(chips && chips->isVisible());
        QCOMPARE(chips->chip(1)->text(), QStringLiteral("RD$300.00"));
        chips->chip(0)->click();
        QCOMPARE(hijo<QLineEdit>(c.p, "campoRecibido")->text(), QStringLiteral("235.00"));
        hijo<QLineEdit>(c.p, "campoRecibido")->setText(QStringLiteral("200"));
        QCOMPARE(hijo<QLabel>(c.p, "vueltoFalta")->text(), QStringLiteral("Falta RD$35.00"));
        QTest::keyClick(c.p, Qt::Key_Escape);
        QTRY_COMPARE(c.empuje->valor, std::optional<QVariant>(false));
        QVERIFY(c.falso.llamadas(kVenta, kCrear).isEmpty());
    }

    // "Exacto" con un total de fracciones de centavo cubre lo que se muestra; cada toque de un chip pone
    // su monto, también el del ya elegido.
    void exactoEnCentavosYSegundoToque()
    {
        ContenidoCarrito chicle;
        chicle.conocidos.insert(1, Articulo(1, QStringLiteral("Chicle"), {}, 28.3305));
        chicle.items.fijar(1, 1);
        Caja c(600, false, false, {}, chicle);
        QTRY_VERIFY(c.listo());
        auto* chips = hijo<Chips>(c.p, "sugerenciasEfectivo");
        auto* recibido = hijo<QLineEdit>(c.p, "campoRecibido");
        QTest::mouseClick(chips->chip(0), Qt::LeftButton);
        QCOMPARE(recibido->text(), QStringLiteral("28.33"));
        QCOMPARE(hijo<QLabel>(c.p, "vueltoFalta")->text(), QStringLiteral("Vuelto RD$0.00"));
        recibido->setText(QStringLiteral("20"));
        QCOMPARE(hijo<QLabel>(c.p, "vueltoFalta")->text(), QStringLiteral("Falta RD$8.33"));
        QTest::mouseClick(chips->chip(0), Qt::LeftButton);
        QCOMPARE(recibido->text(), QStringLiteral("28.33"));
    }

    // Enter y Escape dentro de un campo son del campo: Escape no tira lo escrito (solo devuelve el foco a
    // la pantalla), Enter en el nombre pasa al WhatsApp y no cobra. Con el foco en la pantalla, Escape
    // sale.
    void tecladoDentroDeLosCampos()
    {
        Caja c;
        c.ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.ventana));
        QTRY_VERIFY(c.listo());
        QTRY_VERIFY(hijo<QPushButton>(c.p, "metodoCredito"));
        hijo<QPushButton>(c.p, "metodoCredito")->click();
        auto* nombre = hijo<QLineEdit>(c.p, "campoNombreCredito");
        nombre->setFocus();
        QTest::keyClicks(nombre, QStringLiteral("ana"));
        QTest::keyClick(nombre, Qt::Key_Escape);
        QCOMPARE(c.nav->actual(), c.p);
        QVERIFY(c.p->hasFocus());
        QCOMPARE(nombre->text(), QStringLiteral("Ana"));
        nombre->setFocus();
        QTest::keyClick(nombre, Qt::Key_Return);
        QVERIFY(hijo<QLineEdit>(c.p, "campoWhatsappCredito")->hasFocus());
        QVERIFY(c.falso.llamadas(kVenta, kCrear).isEmpty());
        QVERIFY(c.p->error().isEmpty());
        QTest::keyClick(hijo<QLineEdit>(c.p, "campoWhatsappCredito"), Qt::Key_Escape);
        QTest::keyClick(c.p, Qt::Key_Escape);
        QTRY_COMPARE(c.empuje->valor, std::optional<QVariant>(false));
    }
};

QTEST_MAIN(PruebaCobrar)
#include "prueba_cobrar.moc"
