// Recibo en pantalla (contenido, orden, QR), compartirlo como imagen (con un doble de la hoja y con la
// hoja real) e imprimir sin impresora guardada.

#include "app/platform/compartir.h"
#include "app/printing/compartir_recibo.h"
#include "app/printing/imprimir.h"
#include "app/printing/recibo_vista.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/aviso.h"
#include "app/ui/hoja_inferior.h"
#include "core/platform/reloj.h"
#include "core/printing/impresora_red.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/impresora_sistema_falsa.h"
#include "tests/support/impresora_virtual.h"
#include "tests/support/tarea.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qrcodegen.hpp>

#include <ctime>
#include <stdexcept>

// Lets a whole DatosRecibo travel as a QFETCH column in contenido.
Q_DECLARE_METATYPE(DatosRecibo)

namespace {

// The exact notice expected in imprimir when no printer is stored.
const QString kSinImpresora = QStringLiteral("Primero configura la impresora en Más → Impresora (USB o IP).");
// Returned by texto when no label has that name, so a missing label fails its comparison with
// readable output instead of dereferencing null.
const QString kAusente = QStringLiteral("(no está)");

// Una línea: 2 × precio fijo 150 con 10 % de descuento = RD$270.00, pagada en efectivo exacto.
DatosRecibo basico()
{
    DatosRecibo r;
    r.tienda = QStringLiteral("Colmado Prueba");
    // The stored name carries a bracketed code prefix. contenido expects the view to show the name
    // without it.
    r.articulos.insert(1, Articulo(1, QStringLiteral("[A-12] Arroz Selecto"), QStringLiteral("A-12"), 200));
    r.items.fijar(1, 2);
    r.precios.fijar(1, 150);
    r.descuentos.fijar(1, 10);
    r.total = 270;
    r.pago = QStringLiteral("Efectivo");
    r.venta.name = QStringLiteral("POS/0001");
    // Stored in UTC, so under AST4 the view shows 14:07.
    r.venta.fecha = QStringLiteral("2026-03-05 18:07:00");
    return r;
}

// Takes the receipt by value and returns the changed copy, so basico() stays plain. It adds the
// e-CF number, the security code and the QR link.
DatosRecibo conEcf(DatosRecibo r)
{
    r.venta.encf = QStringLiteral("E320000000128");
    r.venta.codigoSeguridad = QStringLiteral("Xk3P9a");
    r.venta.qrUrl = QStringLiteral("https://ecf.dgii.gov.do/consulta?encf=E320000000128");
    return r;
}

QString texto(const QWidget* raiz, const char* nombre)
{
    // findChild searches the whole subtree, not only direct children.
    const auto* l = raiz->findChild<QLabel*>(QString::fromLatin1(nombre));
    return l ? l->text() : kAusente;
}

QImage imagenDe(QWidget* w)
{
    // Renders at twice the widget size with a device pixel ratio of 2 on white.
    // compartirEntregaLaImagenDelRecibo demands that the shared image equal this exactly, so a
    // 380-wide receipt becomes 760 pixels wide.
    QImage img(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::white);
    w->render(&img);
    return img;
}

// Texto y tipo del aviso más reciente sobre `anfitrion`.
QString ultimoAviso(const QWidget* anfitrion, Aviso::Tipo* tipo = nullptr)
{
    // Only direct children are searched, and the last one found is taken as the newest. With none,
    // it returns an empty string and leaves tipo untouched.
    const auto avisos = anfitrion->findChildren<Aviso*>(Qt::FindDirectChildrenOnly);
    if (avisos.isEmpty()) return {};
    if (tipo) *tipo = avisos.last()->tipo();
    return avisos.last()->texto();
}

// Hoja de compartir de las pruebas: anota lo que recibe y puede fallar.
class CompartirDoble : public Compartir
{
public:
    QList<QImage> imagenes;
    QStringList nombres;
    QStringList avisos; // el aviso a la vista al recibir la imagen
    QString fallo;

    // Records the image, the file name and the notice visible at that moment before throwing, so a
    // failing run still shows what reached the sheet.
    QCoro::Task<> imagen(QWidget* contexto, QImage imagen, QString nombreArchivo) override
    {
        imagenes << imagen;
        nombres << nombreArchivo;
        avisos << ultimoAviso(contexto);
        if (!fallo.isEmpty()) throw std::runtime_error(fallo.toStdString());
        co_return;
    }
};

// Recibe las direcciones que el programa manda abrir.
class ReceptorUrl : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public Q_SLOTS:
    // The slot name must match the "abrir" string given to setUrlHandler.
    void abrir(const QUrl& url) { abiertas << url; }
};

} // namespace

class PruebaReciboVista : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<Navegador> _nav;
    // A QPointer, so it reads null once the host screen has been destroyed.
    QPointer<Pantalla> _host;
    // The double's unique_ptr is moved into Compartir::instalar. This raw pointer is kept only to
    // inspect it, and cleanup uninstalls the double.
    CompartirDoble* _doble = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "AST4");
        tzset();
        aplicarApariencia();
    }

    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        // The same fixed clock as the data tests, so a pending sale shows 21:30 local time.
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 9), QTime(1, 30), Qt::UTC)));
        auto doble = std::make_unique<CompartirDoble>();
        _doble = doble.get();
        Compartir::instalar(std::move(doble));
        // Resets the print request count, so the count of 1 checked in imprimir belongs to this
        // test alone.
        Impresion::de().reiniciar();
        _nav = std::make_unique<Navegador>();
        _nav->resize(900, 700);
        _host = new Pantalla;
        _nav->mostrar(_host);
        _nav->show();
        // The host must really be on screen: compartirSinDibujarSeRinde shows that a hidden host
        // never gets the receipt drawn.
        QVERIFY(QTest::qWaitForWindowExposed(_nav.get()));
    }
    void cleanup()
    {
        // The navigator, and with it the host, goes first, before the share sheet and the clock
        // are uninstalled.
        _nav.reset();
        Compartir::instalar(nullptr);
        Reloj::instalar(nullptr);
        _entorno.reset();
    }

    // ---- Contenido del recibo ----

    void contenido_data()
    {
        QTest::addColumn<DatosRecibo>("recibo");
        QTest::addColumn<QStringList>("esperado"); // "objeto=texto"
        QTest::addColumn<QStringList>("ausentes");

        DatosRecibo r = basico();
        // 2 × 150 less 10 % gives RD$270.00 for both the line and the total. The sale time 18:07
        // UTC shows as 14:07.
        QTest::newRow("línea con precio fijo y descuento")
            << r
            << QStringList{"tiendaRecibo=Colmado Prueba",
                           "ventaRecibo=POS/0001  ·  05/03/2026  14:07",
                           "cantidadLinea=2",
                           "nombreLinea=Arroz Selecto",
                           "descuentoLinea=desc. 10%",
                           "importeLinea=RD$270.00",
                           "totalRecibo=RD$270.00",
                           "pagoRecibo=Efectivo",
                           "graciasRecibo=¡Gracias por su compra!",
                           "hechoConTarin=Hecho con Tarín"}
            << QStringList{"contactoRecibo", "direccionRecibo", "subtotalRecibo", "itbisRecibo",
                           "clienteRecibo",  "recibidoRecibo",  "vueltoRecibo",   "bloqueFiscal"};

        r = basico();
        // A pending sale has no server time, so the view shows the clock's current local time. 500
        // received on a 270 total leaves 230 change.
        r.venta = ResultadoVenta::pendiente();
        r.recibido = 500;
        r.vuelto = 230;
        QTest::newRow("venta en cola: hora actual, sin ITBIS ni bloque fiscal")
            << r
            << QStringList{"ventaRecibo=PENDIENTE · sin conexión  ·  08/03/2026  21:30",
                           "recibidoRecibo=RD$500.00", "vueltoRecibo=RD$230.00"}
            << QStringList{"subtotalRecibo", "itbisRecibo", "bloqueFiscal"};

        r = basico();
        r.cliente = QStringLiteral("Juan Pérez");
        r.pago = QStringLiteral("A crédito · Juan Pérez (30d)");
        QTest::newRow("a crédito") << r
                                   << QStringList{"pagoRecibo=A crédito · Juan Pérez (30d)",
                                                  "clienteRecibo=Juan Pérez"}
                                   << QStringList{"recibidoRecibo", "vueltoRecibo"};

        r = basico();
        r.recibido = 200;
        // When the amount received is below the total, it is still shown, but no change line
        // appears.
        QTest::newRow("recibido por debajo del total")
            << r << QStringList{"recibidoRecibo=RD$200.00"} << QStringList{"vueltoRecibo"};

        r = basico();
        r.cliente = QString();
        r.venta.itbis = 41.19;
        // With no server subtotal, the subtotal is the total minus the ITBIS: 270 − 41.19 =
        // 228.81.
        QTest::newRow("ITBIS sin subtotal: total menos ITBIS")
            << r << QStringList{"subtotalRecibo=RD$228.81", "itbisRecibo=RD$41.19"}
            << QStringList{"clienteRecibo"};

        r = basico();
        r.venta.itbis = 41.19;
        r.venta.subtotal = 230;
        // A subtotal sent by the server takes precedence over the computed 228.81.
        QTest::newRow("ITBIS con subtotal del servidor")
            << r << QStringList{"subtotalRecibo=RD$230.00", "itbisRecibo=RD$41.19"} << QStringList{};

        r = basico();
        r.venta.itbis = 0;
        r.venta.subtotal = 270;
        // When the ITBIS is zero, both the subtotal and ITBIS lines are hidden.
        QTest::newRow("ITBIS cero") << r << QStringList{} << QStringList{"subtotalRecibo", "itbisRecibo"};

        r = basico();
        r.rnc = QStringLiteral("131-24567-8");
        r.telefono = QStringLiteral("809-555-0142");
        r.direccion = QStringLiteral("Calle 5, SDE");
        QTest::newRow("RNC, teléfono y dirección")
            << r
            << QStringList{"contactoRecibo=RNC: 131-24567-8  ·  Tel: 809-555-0142",
                           "direccionRecibo=Calle 5, SDE"}
            << QStringList{};

        r = basico();
        r.telefono = QStringLiteral("809-555-0142");
        QTest::newRow("solo teléfono")
            << r << QStringList{"contactoRecibo=Tel: 809-555-0142"} << QStringList{};

        // With no client, the fiscal block says Consumidor Final. The issue date uses the same
        // format as the sale line.
        r = conEcf(basico());
        QTest::newRow("e-CF a consumidor final")
            << r
            << QStringList{"tituloFiscal=Comprobante Fiscal Electrónico", "encfRecibo=E320000000128",
                           "consumidorFinal=Consumidor Final", "codigoSeguridad=Código de seguridad: Xk3P9a",
                           "fechaEmision=Fecha de emisión: 05/03/2026  14:07"}
            << QStringList{};

        r = conEcf(basico());
        r.cliente = QStringLiteral("Ferretería Peña");
        r.venta.ecfTitulo = QStringLiteral("Factura de Crédito Fiscal Electrónica");
        r.venta.codigoSeguridad = QString();
        r.venta.qrUrl = QString();
        // A client removes the consumidor final line. An empty code and an empty QR link remove
        // their own widgets.
        QTest::newRow("e-CF con cliente, sin código ni QR")
            << r
            << QStringList{"tituloFiscal=Factura de Crédito Fiscal Electrónica", "encfRecibo=E320000000128"}
            << QStringList{"consumidorFinal", "codigoSeguridad", "qrRecibo"};

        r = basico();
        r.venta.encf = QString();
        r.venta.qrUrl = QStringLiteral("https://ecf.dgii.gov.do/x");
        // An empty e-CF number drops the whole fiscal block and the QR, even when a link is
        // present.
        QTest::newRow("e-CF vacío: sin bloque fiscal")
            << r << QStringList{} << QStringList{"bloqueFiscal", "qrRecibo"};
    }
    void contenido()
    {
        QFETCH(DatosRecibo, recibo);
        QFETCH(QStringList, esperado);
        QFETCH(QStringList, ausentes);
        ReciboVista vista(recibo);
        vista.adjustSize();
        // adjustSize settles on a fixed 380 width whatever the content.
        QCOMPARE(vista.width(), 380);
        for (const QString& par : esperado) {
            // The name is the part before the first '='. section(1) runs to the end, so any '='
            // inside the value is kept.
            const QString nombre = par.section(u'=', 0, 0);
            QCOMPARE(texto(&vista, qPrintable(nombre)), par.section(u'=', 1));
        }
        // Absent names are searched as any widget, not only labels.
        for (const QString& nombre : ausentes)
            QVERIFY2(!vista.findChild<QWidget*>(nombre), qPrintable(nombre));
    }

    // Los bloques van de arriba abajo en su orden, y las líneas en el del carrito.
    void ordenDeLosBloques()
    {
        const DatosRecibo r = reciboMuestra();
        ReciboVista vista(r);
        // Shown and exposed so that mapTo gives real laid-out positions. Each block's top must be
        // strictly below the previous one, and lineaRecibo takes the first line found.
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        int anterior = -1;
        for (const char* nombre :
             {"tiendaRecibo", "contactoRecibo", "direccionRecibo", "ventaRecibo", "lineaRecibo",
              "totalRecibo", "pagoRecibo", "clienteRecibo", "recibidoRecibo", "vueltoRecibo", "tituloFiscal",
              "encfRecibo", "codigoSeguridad", "fechaEmision", "qrRecibo", "graciasRecibo",
              "hechoConTarin"}) {
            const QWidget* w = vista.findChild<QWidget*>(QString::fromLatin1(nombre));
            QVERIFY2(w, nombre);
            const int y = w->mapTo(&vista, QPoint(0, 0)).y();
            QVERIFY2(y > anterior, nombre);
            anterior = y;
        }
        QStringList nombres;
        // The line names are read in child creation order, which must follow the cart order.
        for (const QWidget* l : vista.findChildren<QWidget*>(QStringLiteral("lineaRecibo")))
            nombres << l->findChild<QLabel*>(QStringLiteral("nombreLinea"))->text();
        QCOMPARE(nombres,
                 (QStringList{"Arroz Selecto 5 lb", "Aceite de soya Crisol 32 oz", "Salami Induveca"}));
        QCOMPARE(texto(&vista, "cantidadLinea"), QStringLiteral("2"));
    }

    // Un cliente largo ocupa una sola línea, cortada con "…".
    void clienteLargoSeCorta()
    {
        DatosRecibo r = basico();
        const QString largo = QStringLiteral(
            "Distribuidora de Víveres y Provisiones Hermanos Rodríguez Peña y Asociados, S.R.L.");
        r.cliente = largo;
        ReciboVista vista(r);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        auto* cliente = vista.findChild<QLabel*>(QStringLiteral("clienteRecibo"));
        QVERIFY(cliente);
        // The elided text ends in "…" and is a prefix of the full name. It fits the label's width,
        // has the single-line height of the pago label, and its right edge stays inside the view.
        QVERIFY2(cliente->text().endsWith(u'…'), qPrintable(cliente->text()));
        QVERIFY(largo.startsWith(cliente->text().chopped(1)));
        QVERIFY(cliente->fontMetrics().horizontalAdvance(cliente->text()) <= cliente->width());
        QCOMPARE(cliente->height(), vista.findChild<QLabel*>(QStringLiteral("pagoRecibo"))->height());
        QVERIFY(cliente->mapTo(&vista, QPoint(cliente->width(), 0)).x() <= vista.width());
    }

    // Cada módulo del QR cae en píxeles enteros y de su color, con cuatro módulos en blanco alrededor.
    void qrLeibleConZonaBlanca()
    {
        const DatosRecibo r = reciboMuestra();
        ReciboVista vista(r);
        vista.adjustSize();
        auto* qr = vista.findChild<CodigoQr*>(QStringLiteral("qrRecibo"));
        QVERIFY(qr);
        QCOMPARE(qr->texto(), *r.venta.qrUrl);
        // A reference symbol with medium error correction is built from the same link, and the
        // widget's module count must equal its size.
        const auto esperado = qrcodegen::QrCode::encodeText(r.venta.qrUrl->toUtf8().constData(),
                                                            qrcodegen::QrCode::Ecc::MEDIUM);
        QCOMPARE(qr->modulos(), esperado.getSize());
        QImage img(qr->size(), QImage::Format_RGB32);
        // Prefilled red, so any pixel the widget leaves unpainted fails both color checks.
        img.fill(Qt::red);
        qr->render(&img);
        const int n = esperado.getSize();
        QVERIFY(qr->rectModulo(0, 0).width() >= 2);
        // The loops also cover kZona modules on every side of the symbol. Both corners and the
        // center of each module are checked, so module edges must fall on whole pixels.
        for (int y = -CodigoQr::kZona; y < n + CodigoQr::kZona; ++y) {
            for (int x = -CodigoQr::kZona; x < n + CodigoQr::kZona; ++x) {
                const QRect m = qr->rectModulo(x, y);
                QVERIFY(img.rect().contains(m));
                const bool oscuro = esperado.getModule(x, y); // fuera del símbolo: claro
                for (const QPoint& p : {m.topLeft(), m.bottomRight(), m.center()})
                    QVERIFY2(img.pixelColor(p) == (oscuro ? QColor(Qt::black) : QColor(Qt::white)),
                             qPrintable(QStringLiteral("módulo %1,%2").arg(x).arg(y)));
            }
        }
    }

    // ---- Compartir ----

    // La imagen entregada es el recibo entero; la capa de dibujo estuvo fuera de la vista y ya no está.
    void compartirEntregaLaImagenDelRecibo()
    {
        const DatosRecibo r = reciboMuestra();
        auto d = arrancar(compartirRecibo(_host, r));
        // Checked before ESPERAR, while the share is still under way: the drawing layer sits at x
        // = -2000.
        QWidget* capa = _host->findChild<QWidget*>(QStringLiteral("capaRecibo"));
        QVERIFY(capa);
        QCOMPARE(capa->x(), -2000);
        ESPERAR(d);
        QVERIFY(!_host->findChild<QWidget*>(QStringLiteral("capaRecibo")));
        QCOMPARE(_doble->imagenes.size(), 1);
        // The preparing notice was on screen when the image reached the sheet.
        QCOMPARE(_doble->avisos, QStringList{"Preparando el recibo…"});
        // The sheet receives the name with its slashes. CompartirHoja turns them into dashes when
        // saving, as hojaGuardaYAbreLaCarpeta shows.
        QCOMPARE(_doble->nombres, QStringList{"recibo-POS/2026/00128.png"});
        ReciboVista referencia(r);
        referencia.adjustSize();
        const QImage esperada = imagenDe(&referencia);
        // 380 × 2 = 760 pixels wide, with the height doubled likewise.
        QCOMPARE(_doble->imagenes.first().size(), QSize(760, referencia.height() * 2));
        QVERIFY(_doble->imagenes.first() == esperada);
    }

    void compartirAvisaElFalloDeLaHoja()
    {
        // The sheet's exception does not fail the task. It becomes an Error notice prefixed with
        // "No se pudo compartir: ", and the layer is still removed.
        _doble->fallo = QStringLiteral("sin espacio en el disco");
        auto d = arrancar(compartirRecibo(_host, basico()));
        ESPERAR(d);
        QVERIFY(!d->error);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(_host, &tipo), QStringLiteral("No se pudo compartir: sin espacio en el disco"));
        QCOMPARE(tipo, Aviso::Error);
        QVERIFY(!_host->findChild<QWidget*>(QStringLiteral("capaRecibo")));
    }

    // Un anfitrión que no está a la vista nunca deja dibujar el recibo: se rinde tras los 20 intentos.
    void compartirSinDibujarSeRinde()
    {
        // Built on the stack and never shown, so drawing never succeeds.
        Pantalla oculta;
        auto d = arrancar(compartirRecibo(&oculta, basico()));
        ESPERAR(d);
        QVERIFY(!d->error);
        Aviso::Tipo tipo = Aviso::Info;
        QCOMPARE(ultimoAviso(&oculta, &tipo),
                 QStringLiteral("No se pudo compartir: No se pudo dibujar el recibo."));
        QCOMPARE(tipo, Aviso::Error);
        QVERIFY(_doble->imagenes.isEmpty());
        QVERIFY(!oculta.findChild<QWidget*>(QStringLiteral("capaRecibo")));
    }

    // Cerrar la pantalla mientras se espera el dibujo no deja nada colgando ni avisa.
    void compartirConLaPantallaCerrada()
    {
        // Created on the heap so it can be deleted while the share waits. Afterwards the task ends
        // without an error, and no image is shared.
        auto* efimera = new Pantalla; // oculta: el dibujo sigue reintentando
        auto d = arrancar(compartirRecibo(efimera, basico()));
        // Waits long enough that the drawing retries are under way before the screen is deleted.
        QTest::qWait(300);
        QVERIFY(!d->listo);
        delete efimera;
        ESPERAR(d);
        QVERIFY(!d->error);
        QVERIFY(_doble->imagenes.isEmpty());
    }

    // ---- Hoja "Compartir" real ----

    void nombreSeguro_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("seguro");
        // Slashes and backslashes become dashes, accents and the middle dot are dropped, spaces
        // become dashes, leading ".." parts are removed and the extension is lowercased. When
        // nothing usable remains, the name is recibo.png.
        QTest::newRow("barras") << "recibo-POS/2026/00128.png"
                                << "recibo-POS-2026-00128.png";
        QTest::newRow("tildes y espacios") << "recibo-PENDIENTE · sin conexión.png"
                                           << "recibo-PENDIENTE-sin-conexion.png";
        QTest::newRow("subir carpetas") << "../../.config/tarin.ini"
                                        << "config-tarin.ini";
        QTest::newRow("ruta de Windows") << "C:\\Windows\\recibo.PNG"
                                         << "C-Windows-recibo.png";
        QTest::newRow("nada usable") << "/// .png"
                                     << "recibo.png";
    }
    void nombreSeguro()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, seguro);
        QCOMPARE(Compartir::nombreSeguro(nombre), seguro);
    }

    void hojaCopiaLaImagen()
    {
        QTemporaryDir carpeta;
        // Option 0 of the sheet copies the image to the clipboard. The folder is left empty, and
        // an Exito notice follows.
        CompartirHoja hoja(carpeta.path());
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(0x18, 0xA9, 0x57));
        auto d = arrancar(hoja.imagen(_host, img, QStringLiteral("recibo-POS/1.png")));
        auto* opciones = _host->findChild<HojaInferior*>(QStringLiteral("hojaOpciones"));
        QVERIFY(opciones);
        QCOMPARE(opciones->findChild<QLabel*>(QStringLiteral("tituloHoja"))->text(),
                 QStringLiteral("Compartir"));
        QTest::mouseClick(opciones->findChild<QPushButton*>(QStringLiteral("opcion0")), Qt::LeftButton);
        ESPERAR(d);
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // Converted to RGB32 because the clipboard may hand back another format.
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), img);
        Aviso::Tipo tipo = Aviso::Info;
        QVERIFY(!ultimoAviso(_host, &tipo).isEmpty());
        QCOMPARE(tipo, Aviso::Exito);
        QVERIFY(QDir(carpeta.path()).isEmpty());
    }

    void hojaGuardaYAbreLaCarpeta()
    {
        QTemporaryDir base;
        // The folder name has a space and an accent and does not exist yet, so saving must create
        // it.
        const QString carpeta = base.filePath(QStringLiteral("Recibos Tarín"));
        CompartirHoja hoja(carpeta);
        ReceptorUrl receptor;
        // Sends file URLs given to QDesktopServices::openUrl to the receiver, so no real file
        // manager opens. The handler is removed once the task ends.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &receptor, "abrir");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(0x0D, 0x23, 0x40));
        auto d = arrancar(hoja.imagen(_host, img, QStringLiteral("recibo-POS/1.png")));
        auto* opciones = _host->findChild<HojaInferior*>(QStringLiteral("hojaOpciones"));
        QVERIFY(opciones);
        // Option 2 saves the image and opens its folder.
        QTest::mouseClick(opciones->findChild<QPushButton*>(QStringLiteral("opcion2")), Qt::LeftButton);
        ESPERAR(d);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY2(!d->error, qPrintable(d->textoError()));
        // The image is saved under the cleaned name recibo-POS-1.png.
        const QString ruta = QDir(carpeta).filePath(QStringLiteral("recibo-POS-1.png"));
        QCOMPARE(QImage(ruta).convertToFormat(QImage::Format_RGB32), img);
        QCOMPARE(receptor.abiertas, QList<QUrl>{QUrl::fromLocalFile(carpeta)});
    }

    void hojaDescartadaNoHaceNada()
    {
        QTemporaryDir carpeta;
        CompartirHoja hoja(carpeta.path());
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        auto d = arrancar(hoja.imagen(_host, img, QStringLiteral("recibo.png")));
        auto* opciones = _host->findChild<HojaInferior*>(QStringLiteral("hojaOpciones"));
        QVERIFY(opciones);
        // Escape dismisses the sheet. The task ends without an error, with no file written and no
        // notice shown.
        QTest::keyClick(opciones, Qt::Key_Escape);
        ESPERAR(d);
        QVERIFY(!d->error);
        QVERIFY(QDir(carpeta.path()).isEmpty());
        QVERIFY(ultimoAviso(_host).isEmpty());
    }

    // ---- Imprimir ----

    void imprimir_data()
    {
        QTest::addColumn<QString>("usb");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("sinImpresora");
        QTest::newRow("nada guardado") << ""
                                       << "" << true;
        // A USB name that is only spaces counts as no printer.
        QTest::newRow("nombre USB en blanco") << "  "
                                              << "" << true;
        QTest::newRow("USB") << "EPSON TM-T20"
                             << "" << false;
        QTest::newRow("red") << ""
                             << "127.0.0.1" << false;
    }
    void imprimir()
    {
        QFETCH(QString, usb);
        QFETCH(QString, ip);
        QFETCH(bool, sinImpresora);
        // Nada sale de la prueba: la impresora del sistema es de mentira y la de red, la virtual.
        ImpresoraSistemaFalsa sistema;
        ImpresoraVirtual red;
        if (!usb.isEmpty()) _entorno->ajustes().fijar(QStringLiteral("impresora_usb_nombre"), usb);
        // Stores a network printer at the virtual printer's port, so the print stays inside the
        // test.
        if (!ip.isEmpty()) ImpresoraRed::recordar(ip, 80, red.puerto());
        // Every row expects one request and one pedida signal carrying the sale name, so the
        // request is counted even when no printer is stored.
        QSignalSpy pedidas(&Impresion::de(), &Impresion::pedida);
        auto d = arrancar(::imprimir(_host, basico()));
        ESPERAR(d);
        QVERIFY(!d->error);
        QCOMPARE(Impresion::de().pedidas(), 1);
        QCOMPARE(pedidas.size(), 1);
        QCOMPARE(pedidas.first().first().toString(), QStringLiteral("POS/0001"));
        Aviso::Tipo tipo = Aviso::Info;
        const QString aviso = ultimoAviso(_host, &tipo);
        // Only the no-printer rows show that exact notice as Error. In the other rows the notice
        // shown must not be of type Error.
        QCOMPARE(aviso == kSinImpresora, sinImpresora);
        QCOMPARE(tipo == Aviso::Error, sinImpresora);
    }
};

// QTEST_MAIN is used because these tests build and render widgets.
QTEST_MAIN(PruebaReciboVista)
#include "prueba_recibo_vista.moc"
