// La pantalla "Entrada de mercancía" manejada como un usuario contra el servidor falso: la foto leída en
// vivo (líneas que aparecen mientras se lee, cortes y la lectura de una vez), las líneas escritas a mano,
// emparejar con el catálogo, los pasos siguientes y la flecha de volver.

#include "app/inventory/campo_numero.h"
#include "app/inventory/panel_lectura.h"
#include "app/inventory/pantalla_entrada.h"
#include "app/inventory/paso_hecho.h"
#include "app/inventory/paso_propuesta.h"
#include "app/inventory/tarjeta_linea.h"
#include "app/ui/aviso_error.h"
#include "app/ui/tarjeta.h"
#include "tests/support/buscar.h"
#include "tests/support/factura_prueba.h"
#include "tests/support/json_prueba.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/selector_imagen_fijo.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

using Paso = PantallaEntrada::_Paso;

const QString kPlantilla = QStringLiteral("product.template");
const QString kTicket = QStringLiteral("ticket_lectura_factura");
const QString kLeer = QStringLiteral("leer_factura");
const QString kEmparejar = QStringLiteral("emparejar_factura");
const QString kRuta = QStringLiteral("/lectura/en-vivo");
const QString kSinLineas = QStringLiteral("Escribe al menos una línea con descripción y cantidad.");

QByteArray evento(const char* json)
{
    return QByteArray(json) + '\n';
}

// El texto de la etiqueta a la vista con ese nombre; vacío si no se ve.
QString texto(const QWidget* raiz, const char* nombre)
{
    auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
    return l && l->isVisible() ? l->text() : QString();
}

bool seVe(const QWidget* raiz, const char* nombre)
{
    auto* w = visible<QWidget>(raiz, QString::fromLatin1(nombre));
    return w && w->isVisible();
}

QList<TarjetaLinea*> tarjetas(const QWidget* raiz)
{
    QList<TarjetaLinea*> l;
    for (TarjetaLinea* t : raiz->findChildren<TarjetaLinea*>())
        if (!t->isHidden()) l << t;
    return l;
}

// Descripción, cantidad y costo de cada tarjeta, tal como se ven.
QStringList lineasVistas(const QWidget* raiz)
{
    QStringList l;
    for (TarjetaLinea* t : tarjetas(raiz))
        l << t->descripcion()->text() + u'|' + t->cantidad()->text() + u'|' + t->costo()->text();
    return l;
}

void tocarTarjeta(const QWidget* raiz, const char* nombre)
{
    auto* t = hijo<TarjetaTocable>(raiz, QString::fromLatin1(nombre));
    QVERIFY2(t && t->isVisible(), nombre);
    QTest::mouseClick(t, Qt::LeftButton);
}

void tocar(const QWidget* raiz, const char* nombre)
{
    auto* b = hijo<QAbstractButton>(raiz, QString::fromLatin1(nombre));
    QVERIFY2(b && b->isVisible() && b->isEnabled(), nombre);
    QTest::mouseClick(b, Qt::LeftButton);
}

QToolButton* flecha(const QWidget* raiz)
{
    return hijo<QToolButton>(raiz, QStringLiteral("botonAtras"));
}

} // namespace

class PruebaPantallaEntrada : public MesaPrueba
{
    Q_OBJECT

    // La pantalla empujada sobre la de fondo; el selector de imágenes da una foto de archivo.
    PantallaEntrada* abrir()
    {
        _falso->responder(kPlantilla, QStringLiteral("giro_app"), QJsonObject{{"giro", "farmacia"}});
        auto selector = std::make_unique<SelectorImagenFijo>();
        selector->archivo = SelectorImagenFijo::imagen({1200, 1600}, Qt::white, "JPEG");
        SelectorImagen::instalar(std::move(selector));
        auto* p = new PantallaEntrada(_odoo);
        _nav->mostrar(p);
        return p;
    }

    void darTicket(bool ok = true)
    {
        _falso->responder(kPlantilla, kTicket,
                          QJsonObject{{"ok", ok}, {"url", _falso->base() + kRuta}, {"ticket", "t-1"}});
    }

    // Escanea la factura y espera a que la lectura esté abierta.
    void escanearEnVivo(PantallaEntrada* p)
    {
        darTicket();
        _falso->transmitir(kRuta);
        tocarTarjeta(p, "botonEscanear");
        QTRY_COMPARE(p->paso(), Paso::lineas);
        QTRY_VERIFY(_falso->transmisionAbierta(kRuta));
    }

    // La petición que abrió la lectura en vivo.
    ServidorFalso::Llamada alaRuta() const
    {
        for (const auto& l : _falso->llamadas())
            if (l.ruta == kRuta) return l;
        return {};
    }

    void escribir(TarjetaLinea* t, const QString& descripcion, const QString& cantidad, const QString& costo)
    {
        teclear(t->descripcion(), descripcion);
        teclear(t->cantidad(), cantidad);
        teclear(t->costo(), costo);
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init() { montar(); }
    void cleanup()
    {
        SelectorImagen::instalar(nullptr);
        desmontar();
    }

    void origen()
    {
        PantallaEntrada* p = abrir();
        QCOMPARE(texto(p, "tituloBarra"), QStringLiteral("Entrada de mercancía"));
        QCOMPARE(texto(p, "tituloOrigen"), QStringLiteral("Registra lo que te llegó"));
        QVERIFY(seVe(p, "botonEscanear") && seVe(p, "botonAMano"));
        QCOMPARE(p->paso(), Paso::origen);
        QTRY_COMPARE(p->giro(), QStringLiteral("farmacia"));
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("giro_app")).size(), 1);
    }

    // Las líneas aparecen una a una mientras el servidor lee; al final quedan, con o sin corte.
    void lecturaEnVivo_data()
    {
        QTest::addColumn<bool>("corte");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("fin sin líneas conserva las leídas") << false << QString();
        QTest::newRow("corte a mitad") << true
                                       << QStringLiteral("La lectura se cortó a mitad. Revisa que no falten "
                                                         "líneas y completa a mano las que falten.");
    }
    void lecturaEnVivo()
    {
        QFETCH(bool, corte);
        QFETCH(QString, aviso);
        PantallaEntrada* p = abrir();
        escanearEnVivo(p);
        const QByteArray pdf = QByteArray::fromBase64(p->soporteB64().value_or(QString()).toLatin1());
        QVERIFY(pdf.startsWith("%PDF"));
        QBuffer ocr;
        ocr.setData(QByteArray::fromBase64(alaRuta().cuerpo.value("imagen_b64").toString().toLatin1()));
        QImageReader lector(&ocr);
        QCOMPARE(lector.format(), QByteArray("jpeg"));
        QCOMPARE(lector.size(), QSize(1200, 1600));

        // Sin líneas todavía: el panel de espera.
        QVERIFY(seVe(p, "panelLectura"));
        QCOMPARE(texto(p, "tituloLectura"), QStringLiteral("Leyendo la factura"));
        QCOMPARE(hijo<PanelLectura>(p, "panelLectura")->mensaje(), QStringLiteral("Mirando la foto…"));
        QCOMPARE(texto(p, "barraLeyendo"), QStringLiteral("Leyendo la factura…"));
        QVERIFY(!seVe(p, "botonEmparejar"));
        QVERIFY(!seVe(p, "errorLineas"));

        _falso->soltar(
            kRuta, evento(R"({"tipo": "cabecera", "suplidor": "Distribuidora Caribe", "numero": "B-9"})"));
        QTRY_COMPARE(texto(p, "tituloLectura"), QStringLiteral("Leyendo la factura de Distribuidora Caribe"));
        _falso->soltar(kRuta, eventoLinea("Arroz Selecto", 2.5, 1150));
        QTRY_COMPARE(lineasVistas(p), QStringList{"Arroz Selecto|2.5|1150"});
        QVERIFY(!seVe(p, "panelLectura"));
        QCOMPARE(texto(p, "cartelLectura"), QStringLiteral("Leyendo la factura… 1 artículo(s)"));
        QCOMPARE(texto(p, "cabeceraFactura"), QStringLiteral("Distribuidora Caribe  ·  Factura B-9"));
        QVERIFY(!tarjetas(p).at(0)->findChild<QToolButton*>("botonQuitarLinea")->isVisible());

        // Una cabecera sin número conserva el que ya llegó.
        _falso->soltar(kRuta,
                       evento(R"({"tipo": "cabecera", "fecha": "2026-03-02"})") + eventoLinea("Sal", 1, 20));
        QTRY_COMPARE(lineasVistas(p), (QStringList{"Arroz Selecto|2.5|1150", "Sal|1|20"}));
        QCOMPARE(texto(p, "cartelLectura"), QStringLiteral("Leyendo la factura… 2 artículo(s)"));
        QCOMPARE(texto(p, "cabeceraFactura"),
                 QStringLiteral("Distribuidora Caribe  ·  Factura B-9  ·  2026-03-02"));
        QVERIFY(tarjetas(p).at(0)->findChild<QToolButton*>("botonQuitarLinea")->isVisible());
        QVERIFY(seVe(p, "barraLeyendo"));

        if (corte) {
            _falso->cortarTransmision(kRuta);
        } else {
            _falso->soltar(kRuta, evento(R"({"tipo": "fin", "lineas": [], "total_declarado": 0})"));
            _falso->terminar(kRuta);
        }
        QTRY_VERIFY(!p->lectura().leyendo);
        QCOMPARE(lineasVistas(p), (QStringList{"Arroz Selecto|2.5|1150", "Sal|1|20"}));
        QCOMPARE(texto(p, "avisoEntrada"), aviso);
        QVERIFY(!seVe(p, "cartelLectura"));
        QVERIFY(!seVe(p, "barraLeyendo"));
        QVERIFY(seVe(p, "botonEmparejar"));
        QVERIFY(_falso->llamadas(kPlantilla, kLeer).isEmpty());
        QVERIFY(_falso->llamadas(kPlantilla, QStringLiteral("reconciliar_itbis_app")).isEmpty());
    }

    // Sin ninguna línea en vivo se lee de una vez; lo que no se pudo leer queda en la nota y se escribe a
    // mano.
    void lecturaDeUnaVez_data()
    {
        QTest::addColumn<bool>("conTicket");   // sin él, la lectura en vivo ni empieza
        QTest::addColumn<QJsonValue>("leida"); // respuesta de leer_factura; null: 413 con HTML
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QString>("cabecera");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("401 y la lectura de una vez lee")
            << true << valor(R"({"suplidor": "Casa X", "numero": 77, "itbis_aplicado": 18, "lineas": [
                   {"descripcion": "Jabón", "cantidad": 6, "costo": 30},
                   {"descripcion": "Cloro", "cantidad": 2, "costo": 55.25}]})")
            << QStringList{"Jabón|6|30", "Cloro|2|55.25"} << QStringLiteral("Casa X  ·  Factura 77")
            << QString();
        QTest::newRow("sin ticket y la lectura de una vez no puede")
            << false << valor(R"({"error": "ocr", "mensaje": "Foto borrosa"})") << QStringList{"|1|0"}
            << QString() << QStringLiteral("Foto borrosa");
        QTest::newRow("la foto pesa demasiado")
            << true << QJsonValue() << QStringList{"|1|0"} << QString()
            << QStringLiteral("La foto pesa demasiado; tómala con menos resolución. Escribe las líneas a "
                              "mano o reintenta.");
    }
    void lecturaDeUnaVez()
    {
        QFETCH(bool, conTicket);
        QFETCH(QJsonValue, leida);
        QFETCH(QStringList, lineas);
        QFETCH(QString, cabecera);
        QFETCH(QString, aviso);
        darTicket(conTicket);
        _falso->programarRuta(kRuta, ServidorFalso::Respuesta::crudo("no").conEstado(401));
        if (leida.isNull())
            _falso->programar(kPlantilla, kLeer,
                              ServidorFalso::Respuesta::crudo("<html>Too Large</html>").conEstado(413));
        else
            _falso->responder(kPlantilla, kLeer, leida);
        PantallaEntrada* p = abrir();
        tocarTarjeta(p, "botonEscanear");
        QTRY_COMPARE(p->paso(), Paso::lineas);
        QTRY_VERIFY(!p->lectura().leyendo);
        QCOMPARE(lineasVistas(p), lineas);
        QCOMPARE(texto(p, "cabeceraFactura"), cabecera);
        QCOMPARE(texto(p, "avisoEntrada"), aviso);
        QVERIFY(!seVe(p, "errorLineas"));
        QVERIFY(seVe(p, "botonEmparejar"));
        QCOMPARE(_falso->llamadas(kPlantilla, kLeer).size(), 1);
    }

    // A mano: una línea vacía; Enter pasa de campo en campo y los números se leen sin comas.
    void escribirAMano()
    {
        PantallaEntrada* p = abrir();
        tocarTarjeta(p, "botonAMano");
        QCOMPARE(p->paso(), Paso::lineas);
        QCOMPARE(lineasVistas(p), QStringList{"|1|0"});
        QVERIFY(!seVe(p, "cabeceraFactura"));
        QVERIFY(!seVe(p, "cartelLectura"));
        TarjetaLinea* t = tarjetas(p).at(0);
        QCOMPARE(t->descripcion()->placeholderText(), QStringLiteral("Descripción del artículo"));
        QVERIFY(!t->findChild<QToolButton*>("botonQuitarLinea")->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), t->descripcion());

        QTest::keyClicks(t->descripcion(), "Arroz");
        QTest::keyClick(t->descripcion(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), t->cantidad());
        QTest::keyClicks(t->cantidad(), "1,200.5");
        QTest::keyClick(t->cantidad(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), t->costo());
        QTest::keyClicks(t->costo(), "cinco");
        QTest::keyClick(t->costo(), Qt::Key_Return);
        // Tras el último campo, el botón de emparejar toma el foco sin pulsarse.
        QCOMPARE(QApplication::focusWidget(), hijo<QPushButton>(p, "botonEmparejar"));
        QVERIFY(_falso->llamadas(kPlantilla, kEmparejar).isEmpty());
        QCOMPARE(p->lectura().lineas, (QList<LineaFactura>{{"Arroz", 1200.5, 0, 0, 0}}));

        tocar(p, "botonAgregarLinea");
        QCOMPARE(tarjetas(p).size(), 2);
        QCOMPARE(QApplication::focusWidget(), tarjetas(p).at(1)->descripcion());
        escribir(tarjetas(p).at(1), "Sal", "3", "20");
        QTest::mouseClick(tarjetas(p).at(0)->findChild<QToolButton*>("botonQuitarLinea"), Qt::LeftButton);
        QTRY_COMPARE(lineasVistas(p), QStringList{"Sal|3|20"});
        QCOMPARE(p->lectura().lineas, (QList<LineaFactura>{{"Sal", 3, 20, 0, 0}}));
    }

    // Sin líneas que sirvan o con el servidor en contra, se queda en las líneas con lo escrito.
    void emparejarNoAvanza_data()
    {
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<bool>("falla"); // el servidor contesta un error
        QTest::addColumn<QString>("error");
        QTest::newRow("descripción en blanco") << "   "
                                               << "3" << false << kSinLineas;
        QTest::newRow("cantidad 0") << "Arroz"
                                    << "0" << false << kSinLineas;
        QTest::newRow("el servidor falla") << "Arroz"
                                           << "2" << true << QStringLiteral("Catálogo no disponible");
    }
    void emparejarNoAvanza()
    {
        QFETCH(QString, descripcion);
        QFETCH(QString, cantidad);
        QFETCH(bool, falla);
        QFETCH(QString, error);
        _falso->fallar(kPlantilla, kEmparejar, "odoo.exceptions.UserError", "Catálogo no disponible");
        PantallaEntrada* p = abrir();
        tocarTarjeta(p, "botonAMano");
        escribir(tarjetas(p).at(0), descripcion, cantidad, "50");
        const QStringList escritas = lineasVistas(p);
        tocar(p, "botonEmparejar");
        QTRY_VERIFY(!p->ocupado());
        QTRY_COMPARE(hijo<AvisoError>(p, "errorLineas")->texto(), error);
        QVERIFY(seVe(p, "errorLineas"));
        QCOMPARE(p->paso(), Paso::lineas);
        QCOMPARE(lineasVistas(p), escritas);
        QCOMPARE(_falso->llamadas(kPlantilla, kEmparejar).size(), falla ? 1 : 0);

        // La flecha borra el error al volver.
        tocar(p, "botonAtras");
        QCOMPARE(p->paso(), Paso::origen);
        QVERIFY(!seVe(p, "errorOrigen"));
    }

    // Emparejar manda las líneas que sirven y el encabezado que se sabe, y llega a la propuesta; de ahí
    // la flecha vuelve a las líneas, y aplicar lleva al último paso, cuyo "Listo" cierra la pantalla.
    void emparejarHastaListo()
    {
        _falso->responder(kPlantilla, kEmparejar, valor(R"({"lineas": [
            {"linea": "Arroz Selecto", "cantidad": 2, "costo_factura": 1150, "accion": "SUMAR", "producto_id": 31},
            {"linea": "Sal", "cantidad": 1, "costo_factura": 20, "accion": "CREAR"}],
            "resumen": {"sumar": 1, "crear": 1}})"));
        PantallaEntrada* p = abrir();
        escanearEnVivo(p);
        _falso->soltar(kRuta, evento(R"({"tipo": "cabecera", "suplidor": "Casa X", "numero": "F-1"})") +
                                  eventoLinea("Arroz Selecto", 2, 1150) + eventoLinea("Sal", 1, 20) +
                                  eventoLinea("Cloro", 4, 60));
        _falso->terminar(kRuta);
        QTRY_VERIFY(!p->lectura().leyendo);
        teclear(tarjetas(p).at(2)->cantidad(), "0");

        tocar(p, "botonEmparejar");
        // Mientras empareja: la espera ocupa el cuerpo y la flecha no vuelve.
        QVERIFY(p->ocupado());
        QVERIFY(!flecha(p)->isEnabled());
        QVERIFY(!seVe(p, "botonEmparejar"));
        QTest::keyClick(p, Qt::Key_Escape);
        QTRY_COMPARE(p->paso(), Paso::propuesta);
        QVERIFY(!p->ocupado());
        QCOMPARE(_falso->llamadas(kPlantilla, kEmparejar).size(), 1);
        const auto llamada = _falso->llamadas(kPlantilla, kEmparejar).at(0);
        QCOMPARE(llamada.args(), valor(R"([[{"descripcion": "Arroz Selecto", "cantidad": 2, "costo": 1150},
                                           {"descripcion": "Sal", "cantidad": 1, "costo": 20}]])")
                                     .toArray());
        QCOMPARE(llamada.kwargs(), (QJsonObject{{"suplidor", "Casa X"}, {"numero", "F-1"}}));
        QVERIFY(p->pasoPropuesta() && p->pasoPropuesta()->isVisible());
        QCOMPARE(p->pasoPropuesta()->decisiones().size(), 2);

        // Aplicando, la propuesta pide la espera y apaga la flecha.
        Q_EMIT p->pasoPropuesta()->ocupadoCambio(true);
        QVERIFY(!p->pasoPropuesta()->isVisible());
        QVERIFY(!flecha(p)->isEnabled());
        Q_EMIT p->pasoPropuesta()->ocupadoCambio(false);
        QVERIFY(p->pasoPropuesta()->isVisible());

        // La flecha descarta la propuesta; las líneas siguen como estaban.
        tocar(p, "botonAtras");
        QCOMPARE(p->paso(), Paso::lineas);
        QTRY_VERIFY(!p->pasoPropuesta());
        QCOMPARE(lineasVistas(p), (QStringList{"Arroz Selecto|2|1150", "Sal|1|20", "Cloro|0|60"}));

        tocar(p, "botonEmparejar");
        QTRY_COMPARE(p->paso(), Paso::propuesta);
        ResultadoEntrada resultado;
        resultado.aplicadas = 2;
        resultado.creados = {ItemEntrada::desde(QStringLiteral("Sal"))};
        resultado.sumados = {ItemEntrada::desde(QStringLiteral("Arroz Selecto"))};
        Q_EMIT p->pasoPropuesta()->aplicada(resultado, {}, 2320, QStringLiteral("credito"));
        QCOMPARE(p->paso(), Paso::hecho);
        QVERIFY(p->pasoHecho() && p->pasoHecho()->isVisible());
        QCOMPARE(p->pasoHecho()->items().size(), 2);
        QVERIFY(!flecha(p)->isVisible());

        QPointer<PantallaEntrada> vivo(p);
        Q_EMIT p->pasoHecho()->listo();
        QTRY_COMPARE(_nav->actual(), _host.data());
        QTRY_VERIFY(!vivo);
    }

    // Volver al origen mientras se lee deja de leer: lo que llegue después no aparece.
    void volverDetieneLaLectura()
    {
        PantallaEntrada* p = abrir();
        escanearEnVivo(p);
        _falso->soltar(kRuta, eventoLinea("Arroz", 2, 50));
        QTRY_COMPARE(tarjetas(p).size(), 1);
        tocar(p, "botonAtras");
        QCOMPARE(p->paso(), Paso::origen);
        QVERIFY(!p->lectura().leyendo);
        _falso->soltar(kRuta, eventoLinea("Sal", 1, 20));
        QTRY_VERIFY(!_falso->transmisionAbierta(kRuta));
        QCOMPARE(p->lectura().lineas.size(), 1);

        tocarTarjeta(p, "botonAMano");
        QCOMPARE(lineasVistas(p), QStringList{"|1|0"});
        QTest::keyClick(p, Qt::Key_Escape);
        QCOMPARE(p->paso(), Paso::origen);
        // En el origen la flecha cierra la pantalla.
        tocar(p, "botonAtras");
        QTRY_COMPARE(_nav->actual(), _host.data());
    }

    // Los mensajes de la espera rotan solos mientras el panel se ve.
    void mensajesDeEspera()
    {
        PanelLectura panel;
        panel.show();
        QCOMPARE(panel.mensaje(), QStringLiteral("Mirando la foto…"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.mensaje(), QStringLiteral("Reconociendo el suplidor…"), 15000);
    }

    // En las cajas de verdad todo control se ve: los del origen y el pie de las líneas.
    void controlesALaVista_data()
    {
        QTest::addColumn<QSize>("tam");
        QTest::newRow("1024 × 768") << QSize(1024, 768);
        QTest::newRow("1366 × 728") << QSize(1366, 728);
    }
    void controlesALaVista()
    {
        QFETCH(QSize, tam);
        _nav->resize(tam);
        PantallaEntrada* p = abrir();
        const auto aLaVista = [&](const char* nombre) {
            auto* w = hijo<QWidget>(p, QString::fromLatin1(nombre));
            const QRect r(w->mapTo(_nav.get(), QPoint()), w->size());
            return w->isVisible() && QRect(QPoint(), _nav->size()).contains(r);
        };
        QTRY_VERIFY(aLaVista("botonEscanear"));
        QVERIFY(aLaVista("botonAMano"));
        tocarTarjeta(p, "botonAMano");
        for (int i = 0; i < 5; ++i)
            tocar(p, "botonAgregarLinea");
        QTRY_VERIFY(aLaVista("botonEmparejar"));
        QVERIFY(aLaVista("botonAtras"));
        QCOMPARE(botonesBajos(p), QStringList());
        // La pantalla nunca pide más que la caja.
        const QSize minimo = p->minimumSizeHint();
        QVERIFY2(minimo.width() <= tam.width() && minimo.height() <= tam.height(),
                 qPrintable(QStringLiteral("pide %1×%2").arg(minimo.width()).arg(minimo.height())));
    }
};

QTEST_MAIN(PruebaPantallaEntrada)
#include "prueba_pantalla_entrada.moc"
