// Selectores de productos, ficha del producto, foto ampliada, diálogo de clientes, ajustes de balanza y
// captura de códigos, manejados como lo haría el cajero, contra el servidor falso por HTTP real.

#include "app/selling/buscar_producto.h"
#include "app/selling/buscar_producto_sheet.h"
#include "app/selling/dialogo_cliente.h"
#include "app/selling/elegir_producto_sheet.h"
#include "app/selling/fila_lista.h"
#include "app/selling/foto_producto.h"
#include "app/selling/info_producto.h"
#include "app/selling/pantalla_balanza.h"
#include "app/selling/pantalla_escaner.h"
#include "app/selling/zoom_foto.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/chips.h"
#include "app/ui/interruptor.h"
#include "core/selling/balanza.h"
#include "core/selling/cache_fotos.h"
#include "core/server/odoo.h"
#include "core/shell/tarin.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/productos_prueba.h"
#include "tests/support/servidor_falso.h"
#include "tests/support/tarea.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>

using Respuesta = ServidorFalso::Respuesta;
using namespace ProductosPrueba;
// Lets Respuesta be a QTest column type for the sinResultados and zoom tables.
Q_DECLARE_METATYPE(ServidorFalso::Respuesta)

namespace {

const QString kCliente = QStringLiteral("res.partner");

QJsonValue json(const char* texto)
{
    // As in the catalog test: the brackets let scalars parse, and at(0) returns the single
    // element.
    return QJsonDocument::fromJson(QByteArray("[") + texto + "]").array().at(0);
}

// The side length lets the zoom tests tell the 8×8 small photo from the 64×64 large one by size.
QString png(const QColor& color, int lado)
{
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(color);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return QString::fromLatin1(datos.toBase64());
}

// A child that is missing counts as not visible. QWidget::isVisible is also false while any
// ancestor is hidden.
bool visible(const QObject* raiz, const char* nombre)
{
    auto* w = raiz->findChild<QWidget*>(QString::fromLatin1(nombre));
    return w && w->isVisible();
}

// Recibe los enlaces que el programa manda a abrir en el navegador.
class Enlaces : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to abrir, in call order.
    QList<QUrl> abiertos;
public Q_SLOTS:
    // This must stay a slot: QDesktopServices::setUrlHandler invokes it by the name "abrir".
    void abrir(const QUrl& url) { abiertos.append(url); }
};

} // namespace

class PruebaCatalogoPantallas : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    // The server, the Odoo handle and the window are rebuilt for every test function in init.
    std::unique_ptr<ServidorFalso> _falso;
    std::unique_ptr<QWidget> _ventana;
    OdooPtr _odoo;
    // _nav is parented to _ventana and goes with it. It is kept here only to push screens and to
    // read the current one.
    Navegador* _nav = nullptr;
    // The root screen. The sheets, dialogs and cards under test are attached to it and found with
    // findChild.
    Pantalla* _base = nullptr;

    // Waits up to ms milliseconds for the delayed answers programmed on _falso to be delivered.
    void esperarRespuestasHasta(int ms) { ProductosPrueba::esperarRespuestasHasta(*_falso, _odoo, ms); }

private Q_SLOTS:
    void init()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        // The Odoo handle points at _falso's base address, so every call in these tests goes
        // through that server.
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2,
                            QStringLiteral("session_id=x"), QStringLiteral("admin"), QStringLiteral("clave"));
        _ventana = std::make_unique<QWidget>();
        // A fixed size keeps the height checks stable, such as the sheet panel staying within 80%
        // of _base.
        _ventana->resize(1000, 800);
        auto* capa = new QVBoxLayout(_ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        _nav = new Navegador(_ventana.get());
        capa->addWidget(_nav);
        _base = new Pantalla;
        _base->setObjectName(QStringLiteral("base"));
        _nav->mostrar(_base);
        _ventana->show();
        _ventana->activateWindow();
        // Waiting for activation is needed because several tests compare
        // QApplication::focusWidget, which only follows an active window.
        QVERIFY(QTest::qWaitForWindowActive(_ventana.get()));
    }
    void cleanup()
    {
        // Teardown runs in the reverse of init: widgets first, then the Odoo handle, then the
        // server, then the environment.
        _ventana.reset();
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }

    // ---- Selector "elegir" ----

    void elegirBuscaCadaCambioYDevuelveElTocado()
    {
        // By the detail text checked below, producto takes id, display name, price, code and
        // stock. false means there is no code.
        _falso->responder(kProducto, kBuscar,
                          QJsonArray{producto(1, "[A-12] Arroz Selecto", 1275, "A-12", 48),
                                     producto(2, "Habichuelas", 85, false, -2)});
        auto d = arrancar(ElegirProductoSheet::elegir(_base, _odoo));
        auto* hoja = _base->findChild<ElegirProductoSheet*>();
        QVERIFY(hoja && hoja->isVisible());
        QCOMPARE(hijo<QLabel>(hoja, "tituloHoja")->text(), QStringLiteral("¿A cuál producto pertenece?"));
        QCOMPARE(hoja->campo()->placeholderText(), QStringLiteral("Buscar por nombre"));
        QTRY_COMPARE(QApplication::focusWidget(), hoja->campo());
        // The sheet's panel may take at most 8/10 of the base height, 640 px in the 800 px window.
        QVERIFY(hoja->panel()->height() <= _base->height() * 8 / 10);
        // Empieza con los primeros 40 por nombre, sin texto.
        QTRY_COMPARE(titulos(hoja), (QStringList{"Arroz Selecto", "Habichuelas"}));
        QCOMPARE(filas(hoja).at(0)->detalle(), QStringLiteral("A-12  ·  RD$1,275.00  ·  Hay 48"));
        // With no code, the detail starts at the price. Negative stock is shown as it is ("Hay
        // -2").
        QCOMPARE(filas(hoja).at(1)->detalle(), QStringLiteral("RD$85.00  ·  Hay -2"));
        const auto primera = _falso->llamadas(kProducto, kBuscar).at(0);
        QCOMPARE(primera.args().at(0), json(R"([["sale_ok", "=", true]])"));
        // The opening search has no text terms and is capped at 40, unlike the 60 default of
        // buscarArticulos.
        QCOMPARE(primera.kwargs().value(QStringLiteral("limit")), QJsonValue(40));

        // Each keystroke sends its own search, so "ha" adds two calls ("h", then "ha") for three
        // in all.
        QTest::keyClicks(hoja->campo(), QStringLiteral("ha"));
        QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 3);
        QCOMPARE(_falso->llamadas(kProducto, kBuscar).at(1).args().at(0).toArray().last(),
                 json(R"(["barcode", "ilike", "h"])"));
        QCOMPARE(_falso->llamadas(kProducto, kBuscar).at(2).args().at(0).toArray().last(),
                 json(R"(["barcode", "ilike", "ha"])"));
        QTRY_VERIFY(!hoja->buscando());

        // Tapping a row resolves the task with that product and closes the sheet.
        QTest::mouseClick(filas(hoja).at(1), Qt::LeftButton);
        ESPERAR(d);
        QVERIFY(d->valor->has_value());
        QCOMPARE((*d->valor)->id(), 2);
        QTRY_VERIFY(!_base->findChild<ElegirProductoSheet*>());
    }

    // Una respuesta lenta de una tecla anterior llega después de la de la última tecla: se descarta.
    void respuestaViejaSeDescarta()
    {
        // Answers are used in the order they are programmed: "Inicial" serves the opening search,
        // the 700 ms one serves 'a', and the last serves "ar".
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(1, "Inicial")});
        _falso->programar(kProducto, kBuscar,
                          Respuesta::resultado(QJsonArray{producto(2, "Vieja lenta")}).conDemora(700));
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(3, "Arroz"), producto(4, "Arepa")});
        auto d = arrancar(ElegirProductoSheet::elegir(_base, _odoo));
        auto* hoja = _base->findChild<ElegirProductoSheet*>();
        QTRY_COMPARE(titulos(hoja), QStringList{"Inicial"});

        QTest::keyClick(hoja->campo(), 'a');
        // Waiting for the 'a' request before typing 'r' fixes the order in which the two requests
        // reach the server.
        QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 2);
        QTest::keyClick(hoja->campo(), 'r');
        QTRY_COMPARE(titulos(hoja), (QStringList{"Arroz", "Arepa"}));
        QVERIFY(!hoja->buscando());

        // 1000 ms is past the 700 ms delay, so the stale 'a' answer has arrived by the next check.
        esperarRespuestasHasta(1000);
        QCoreApplication::processEvents();
        // The stale answer must leave the list, the result count and the busy flag untouched.
        QCOMPARE(titulos(hoja), (QStringList{"Arroz", "Arepa"}));
        QCOMPARE(hoja->resultados().size(), 2);
        QVERIFY(!hoja->buscando());
        // Escape closes the sheet and resolves the task with nullopt.
        QTest::keyClick(hoja, Qt::Key_Escape);
        ESPERAR(d);
        QVERIFY(!d->valor->has_value());
    }

    // Sin resultados, o con la búsqueda fallida, la lista queda vacía con el mismo aviso y sin error.
    void sinResultados_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::newRow("lista vacía") << Respuesta::resultado(QJsonArray{});
        QTest::newRow("error de Odoo") << Respuesta::errorOdoo("odoo.exceptions.AccessError", "Sin permiso");
        QTest::newRow("sin red") << Respuesta::cortar();
    }
    void sinResultados()
    {
        QFETCH(Respuesta, respuesta);
        // The plain answer serves the opening search. The row's answer is programmed for the typed
        // search.
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(1, "Algo")});
        _falso->programar(kProducto, kBuscar, respuesta);
        // Built and opened directly rather than through elegir, since only the list state is
        // checked.
        auto* hoja = new ElegirProductoSheet(_base, _odoo);
        hoja->abrir();
        QTRY_COMPARE(titulos(hoja), QStringList{"Algo"});
        QVERIFY(!visible(hoja, "sinResultados"));
        QTest::keyClicks(hoja->campo(), QStringLiteral("zz"));
        QTRY_VERIFY(!hoja->buscando());
        // An empty list, an Odoo error and no network all show the same notice. No errorClientes
        // label is created.
        QTRY_VERIFY(visible(hoja, "sinResultados"));
        QCOMPARE(hijo<QLabel>(hoja, "sinResultados")->text(),
                 QStringLiteral("Sin resultados. Ajusta la búsqueda."));
        QVERIFY(titulos(hoja).isEmpty());
        QVERIFY(!hoja->findChild<QLabel*>(QStringLiteral("errorClientes")));
    }

    // ---- Selector "enlazar" con el lector ----

    void enlazarEscanea_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("conocido");
        QTest::newRow("código conocido cierra con su producto")
            << QByteArray(R"({"id": 77, "display_name": "Leche entera", "lst_price": 80})") << true;
        QTest::newRow("código desconocido queda como texto de búsqueda") << QByteArray("{}") << false;
    }
    void enlazarEscanea()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, conocido);
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(1, "Arroz")});
        _falso->responder(kPlantilla, QStringLiteral("buscar_por_codigo"), json(respuesta.constData()));
        // The sheet starts with "arroz 5lb" in the field and searches it straight away as the only
        // text.
        auto d = arrancar(BuscarProductoSheet::elegir(_base, _odoo, QStringLiteral("arroz 5lb")));
        auto* hoja = _base->findChild<BuscarProductoSheet*>();
        QCOMPARE(hijo<QLabel>(hoja, "tituloHoja")->text(), QStringLiteral("Enlazar a un producto existente"));
        QCOMPARE(hoja->campo()->placeholderText(), QStringLiteral("Buscar por nombre o código"));
        QCOMPARE(hoja->campo()->text(), QStringLiteral("arroz 5lb"));
        QTRY_COMPARE(titulos(hoja), QStringList{"Arroz"});
        QCOMPARE(_falso->llamadas(kProducto, kBuscar).size(), 1);
        QCOMPARE(_falso->llamadas(kProducto, kBuscar).at(0).args().at(0).toArray().last(),
                 json(R"(["barcode", "ilike", "arroz 5lb"])"));

        auto* escanear = hijo<QToolButton>(hoja, "botonEscanear");
        QCOMPARE(escanear->toolTip(), QStringLiteral("Escanear"));
        // The scan button pushes a PantallaEscaner onto the navigator.
        QTest::mouseClick(escanear, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* escaner = qobject_cast<PantallaEscaner*>(_nav->actual());
        QCOMPARE(hijo<QLabel>(escaner, "tituloBarra")->text(), QStringLiteral("Escanear el producto"));
        QTRY_COMPARE(QApplication::focusWidget(), escaner->campo());
        QTest::keyClicks(escaner->campo(), QStringLiteral("7501234567890"));
        QTest::keyClick(escaner->campo(), Qt::Key_Return);

        // The scanned code goes to buscar_por_codigo exactly as entered, and the navigator returns
        // to _base.
        QTRY_COMPARE(_falso->llamadas(kPlantilla, QStringLiteral("buscar_por_codigo")).size(), 1);
        QCOMPARE(_falso->llamadas(kPlantilla, QStringLiteral("buscar_por_codigo")).at(0).args(),
                 QJsonArray{QStringLiteral("7501234567890")});
        QCOMPARE(_nav->actual(), _base);
        // A known code resolves the task with that product and sends no further text search.
        if (conocido) {
            ESPERAR(d);
            QCOMPARE((*d->valor)->id(), 77);
            QCOMPARE(_falso->llamadas(kProducto, kBuscar).size(), 1);
        } else {
            // An unknown code replaces the field text and triggers one more name/code search. The
            // sheet stays open until a row is tapped.
            QTRY_COMPARE(hoja->campo()->text(), QStringLiteral("7501234567890"));
            QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 2);
            QCOMPARE(_falso->llamadas(kProducto, kBuscar).at(1).args().at(0).toArray().last(),
                     json(R"(["barcode", "ilike", "7501234567890"])"));
            QVERIFY(!d->listo);
            QTRY_COMPARE(titulos(hoja), QStringList{"Arroz"});
            QTest::mouseClick(filas(hoja).at(0), Qt::LeftButton);
            ESPERAR(d);
            QCOMPARE((*d->valor)->id(), 1);
        }
    }

    // ---- Selector sencillo ----

    void sencilloBuscaSoloAlEnviar()
    {
        _falso->responder(kProducto, kBuscar, QJsonArray{producto(5, "[P-1] Pan sobao", 1275.5)});
        auto d = arrancar(BuscarProducto::elegir(_base, _odoo));
        auto* dlg = _base->findChild<BuscarProducto*>();
        QCOMPARE(dlg->campo()->placeholderText(), QStringLiteral("Nombre o código"));
        QTRY_COMPARE(QApplication::focusWidget(), dlg->campo());
        // This selector does not search while typing. After 50 ms no call of any kind has been
        // recorded.
        QTest::keyClicks(dlg->campo(), QStringLiteral("pan"));
        QTest::qWait(50);
        QVERIFY(_falso->llamadas().isEmpty());
        QVERIFY(titulos(dlg).isEmpty());

        QTest::keyClick(dlg->campo(), Qt::Key_Return);
        // Here the title keeps the bracketed code as sent, unlike the ElegirProductoSheet rows.
        QTRY_COMPARE(titulos(dlg), QStringList{"[P-1] Pan sobao"});
        QCOMPARE(filas(dlg).at(0)->final(), QStringLiteral("RD$1,275.50"));
        const auto l = _falso->llamadas(kProducto, kBuscar).at(0);
        // Six elements: the sale_ok term, two "|" and three ilike terms, with no category term.
        QCOMPARE(l.args().at(0).toArray().size(), 6); // sin categoría
        QCOMPARE(l.kwargs().value(QStringLiteral("limit")), QJsonValue(60));

        // The search button repeats the search, adding a second call.
        QTest::mouseClick(hijo<QToolButton>(dlg, "botonBuscar"), Qt::LeftButton);
        QTRY_COMPARE(_falso->llamadas(kProducto, kBuscar).size(), 2);
        QTRY_VERIFY(!dlg->buscando());
        QTest::mouseClick(filas(dlg).at(0), Qt::LeftButton);
        ESPERAR(d);
        QCOMPARE((*d->valor)->nombre(), QStringLiteral("[P-1] Pan sobao"));
    }

    // ---- Ficha del producto ----

    void ficha_data()
    {
        QTest::addColumn<QJsonObject>("registro");
        QTest::addColumn<QString>("existencia");
        QTest::addColumn<bool>("agotado");
        QTest::addColumn<QString>("codigo"); // vacío: sin fila
        QTest::addColumn<QString>("costo");  // vacío: sin fila
        // With a unit, the stock is shown with two decimals and the unit name, so 2.5 becomes
        // "2.50 kg". standard_price 310.75 gives the cost row "RD$310.75".
        QJsonObject kg = producto(1, "[Q-1] Queso de freír", 420, "Q-1", 2.5);
        kg.insert(QStringLiteral("uom_id"), QJsonArray{3, QStringLiteral("kg")});
        kg.insert(QStringLiteral("standard_price"), 310.75);
        QTest::newRow("2.5 kg con costo") << kg << "2.50 kg" << false << "Q-1"
                                          << "RD$310.75";
        // With no unit the stock 12 is shown as a bare number. There is no standard_price, so the
        // cost row is hidden.
        QJsonObject doce = producto(2, "Jugo", 60, false, 12);
        doce.insert(QStringLiteral("uom_id"), false);
        QTest::newRow("12 sin unidad ni código, búsqueda sin costo") << doce << "12" << false << ""
                                                                     << "";
        // Zero and negative stock both read "Agotado", and the label gets the rol property
        // "agotado".
        QTest::newRow("agotado") << producto(3, "Salami", 195, "S", 0) << "Agotado" << true << "S"
                                 << "";
        QTest::newRow("negativa") << producto(4, "Pan", 10, false, -4) << "Agotado" << true << ""
                                  << "";
    }
    void ficha()
    {
        QFETCH(QJsonObject, registro);
        QFETCH(QString, existencia);
        QFETCH(bool, agotado);
        QFETCH(QString, codigo);
        QFETCH(QString, costo);
        const Articulo a = Articulo::desde(registro);
        auto* f = mostrarInfoProducto(_base, a, QStringLiteral("minimarket"), _odoo, {});
        QCOMPARE(hijo<QLabel>(f, "tituloInfo")->text(), a.nombreMostrar());
        QCOMPARE(hijo<QLabel>(f, "valorPrecio")->text(), Tarin::pesos(a.precio()));
        QCOMPARE(hijo<QLabel>(f, "valorExistencia")->text(), existencia);
        // The styling role is read from the "rol" property, not from the text.
        QCOMPARE(hijo<QLabel>(f, "valorExistencia")->property("rol").toString() == u"agotado", agotado);
        QCOMPARE(visible(f, "valorCodigo"), !codigo.isEmpty());
        if (!codigo.isEmpty()) QCOMPARE(hijo<QLabel>(f, "valorCodigo")->text(), codigo);
        QCOMPARE(visible(f, "valorCosto"), !costo.isEmpty());
        if (!costo.isEmpty()) QCOMPARE(hijo<QLabel>(f, "valorCosto")->text(), costo);
        // The card's frame is capped at 420 px wide.
        QVERIFY(f->findChild<QFrame*>()->maximumWidth() <= 420);
        // Sin foto: icono neutro, sin lupa, y tocarla no abre nada.
        QVERIFY(!f->foto()->tieneImagen());
        QVERIFY(!f->foto()->marcaZoom());
        QTest::mouseClick(f->foto(), Qt::LeftButton);
        QVERIFY(!_base->findChild<ZoomFoto*>());
    }

    void fichaAcciones_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("accion");
        QTest::newRow("agregar") << "botonAgregar"
                                 << "agregar";
        QTest::newRow("editar") << "botonEditar"
                                << "editar";
        QTest::newRow("duplicar") << "botonDuplicar"
                                  << "duplicar";
    }
    void fichaAcciones()
    {
        QFETCH(QString, boton);
        QFETCH(QString, accion);
        QStringList hechas;
        // The three callbacks are given in the order agregar, editar, duplicar.
        AccionesProducto acciones{[&] { hechas << "agregar"; }, [&] { hechas << "editar"; },
                                  [&] { hechas << "duplicar"; }};
        // A QPointer is used so the test can see the card delete itself after an action.
        QPointer f = mostrarInfoProducto(_base, Articulo(1, "Arroz", {}, 10), QStringLiteral("minimarket"),
                                         _odoo, acciones);
        QCOMPARE(hijo<QPushButton>(f, "botonAgregar")->text(), QStringLiteral("Agregar al carrito"));
        QCOMPARE(hijo<QPushButton>(f, "botonEditar")->text(), QStringLiteral("Editar (admin)"));
        QCOMPARE(hijo<QPushButton>(f, "botonDuplicar")->text(), QStringLiteral("Duplicar (admin)"));
        QTest::mouseClick(f->findChild<QPushButton*>(boton), Qt::LeftButton);
        // Exactly one callback ran, the one for the button pressed.
        QCOMPARE(hechas, QStringList{accion});
        QTRY_VERIFY(!f);
    }

    void fichaFotoAbreElZoom()
    {
        // The read is answered with an empty list, so the large-photo request the zoom makes gets
        // a reply.
        _falso->responder(kProducto, QStringLiteral("read"), QJsonArray{});
        const Articulo a(9, "Café", {}, 390, 5, {}, png(Qt::red, 8));
        auto* f = mostrarInfoProducto(_base, a, QStringLiteral("minimarket"), _odoo, {});
        QVERIFY(f->foto()->tieneImagen());
        QVERIFY(f->foto()->marcaZoom());
        QTest::mouseClick(f->foto(), Qt::LeftButton);
        QTRY_VERIFY(_base->findChild<ZoomFoto*>());
        QVERIFY(_base->findChild<ZoomFoto*>()->isVisible());
    }

    // La búsqueda de "para qué sirve": base del ajuste, ruta /search, clave q, texto codificado entero.
    void urlBusqueda_data()
    {
        QTest::addColumn<QString>("ajuste"); // vacío: sin ajuste
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("giro");
        QTest::addColumn<QByteArray>("url");
        // The farmacia giro adds the suffix "medicamento para qué sirve laboratorio prospecto".
        // Spaces are encoded as %20, not +.
        QTest::newRow("farmacia")
            << ""
            << "Acetaminofén 500 mg"
            << "farmacia"
            << QByteArray("https://www.google.com/"
                          "search?q=Acetaminof%C3%A9n%20500%20mg%20medicamento%20para%20qu%C3%A9"
                          "%20sirve%20laboratorio%20prospecto");
        // The ferreteria giro uses its own suffix. The characters /, & and + in the name are
        // percent-encoded so they stay inside q.
        QTest::newRow("ferretería con & y +")
            << ""
            << "Tornillo 1/4 & tuerca +2"
            << "ferreteria"
            << QByteArray(
                   "https://www.google.com/search?q=Tornillo%201%2F4%20%26%20tuerca%20%2B2%20herramienta%20"
                   "ferreter%C3%ADa%20para%20qu%C3%A9%20sirve%20c%C3%B3mo%20se%20usa");
        // A web address in the setting replaces the default base, and /search?q= is appended to
        // it. # and = are encoded.
        QTest::newRow("otro giro con # y =")
            << "https://duckduckgo.com"
            << "Jabón #1 = 2x"
            << "minimarket"
            << QByteArray(
                   "https://duckduckgo.com/search?q=Jab%C3%B3n%20%231%20%3D%202x%20producto%20para%20qu%C3%A9"
                   "%20sirve%20c%C3%B3mo%20se%20usa");
        // A setting that is not an http(s) address is ignored and the default base is used.
        QTest::newRow("ajuste que no es web usa el de siempre")
            << "file:///etc/passwd"
            << "Pan"
            << ""
            << QByteArray("https://www.google.com/"
                          "search?q=Pan%20producto%20para%20qu%C3%A9%20sirve%20c%C3%B3mo%20se%20usa");
    }
    void urlBusqueda()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, nombre);
        QFETCH(QString, giro);
        QFETCH(QByteArray, url);
        // The setting is written only for rows that have one.
        if (!ajuste.isEmpty()) _entorno->ajustes().fijar(InfoProducto::kClaveBuscador, ajuste);
        const QUrl u = InfoProducto::urlBusqueda(nombre, giro);
        // toEncoded is compared byte for byte, so the exact percent-encoding is checked.
        QCOMPARE(u.toEncoded(), url);
        // Lo que recibe el buscador es exactamente el nombre y el sufijo.
        QCOMPARE(QUrlQuery(u).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 InfoProducto::consultaWeb(nombre, giro));
    }

    void botonInfoAbreElNavegador_data()
    {
        QTest::addColumn<QString>("giro");
        QTest::addColumn<QString>("icono");
        QTest::newRow("farmacia") << "farmacia"
                                  << "medico";
        QTest::newRow("minimarket") << "minimarket"
                                    << "info";
    }
    void botonInfoAbreElNavegador()
    {
        QFETCH(QString, giro);
        QFETCH(QString, icono);
        Enlaces enlaces;
        // https links go to Enlaces::abrir instead of a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &enlaces, "abrir");
        // The bracketed code is dropped from the name before the search, as the expected URL
        // shows.
        const Articulo a(1, "[X-9] Ibuprofeno & Co", {}, 10);
        auto* f = mostrarInfoProducto(_base, a, giro, _odoo, {});
        auto* info = hijo<QPushButton>(f, "botonInfo");
        QCOMPARE(info->text(), QStringLiteral("¿Para qué sirve? · Información"));
        QCOMPARE(info->property("icono").toString(), icono);
        QTest::mouseClick(info, Qt::LeftButton);
        // The handler is removed before the check, so a failing QCOMPARE, which returns early,
        // cannot leave it installed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(enlaces.abiertos,
                 QList<QUrl>{InfoProducto::urlBusqueda(QStringLiteral("Ibuprofeno & Co"), giro)});
    }

    // ---- Foto ampliada ----

    void zoomCambiaALaGrande()
    {
        // The large photo is 64×64 blue, so the switch from the 8×8 red one can be seen by size.
        _falso->responder(kProducto, QStringLiteral("read"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), 9},
                                                 {QStringLiteral("image_1024"), png(Qt::blue, 64)}}});
        const Articulo a(9, "Café", {}, 390, 5, {}, png(Qt::red, 8));
        auto* z = mostrarFotoZoom(_base, a, _odoo);
        QCOMPARE(z->vista()->imagen().size(), QSize(8, 8));
        // While the large photo is awaited, the small one is shown with the cargandoGrande
        // indicator.
        QVERIFY(z->esperandoGrande());
        QVERIFY(visible(z, "cargandoGrande"));
        QTRY_VERIFY(z->conGrande());
        QCOMPARE(z->vista()->imagen().size(), QSize(64, 64));
        QVERIFY(!visible(z, "cargandoGrande"));
        QCOMPARE(_falso->llamadas(kProducto, QStringLiteral("read")).at(0).args(),
                 json(R"([[9], ["image_1024"]])").toArray());

        // Rueda: amplía; arrastre: mueve sin salirse; doble toque: vuelve a ajustada.
        auto* v = z->vista();
        // An angleDelta of 240 is two standard 120-unit wheel steps, enough to take the zoom past
        // 1.3.
        QWheelEvent rueda(QPointF(v->width() / 2.0, v->height() / 2.0), v->mapToGlobal(QPointF(10, 10)),
                          QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &rueda);
        QVERIFY(v->zoom() > 1.3);
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
        // The drag goes far to the right, but the offset must stay between 0 and the view width.
        QTest::mouseMove(v, QPoint(100000, 100));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(100000, 100));
        QVERIFY(v->desplazamiento().x() > 0);
        QVERIFY(v->desplazamiento().x() < v->width());
        // A double click resets the zoom to 1.0.
        QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(v->zoom(), 1.0);

        QTest::mouseClick(hijo<QToolButton>(z, "botonCerrarZoom"), Qt::LeftButton);
        QTRY_VERIFY(!_base->findChild<ZoomFoto*>());
    }

    void zoomSinGrandeSeQuedaLaPequena_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        // A false image, data that cannot be decoded, and a failed call all keep the small photo,
        // with neither indicator showing.
        QTest::newRow("sin foto grande") << Respuesta::resultado(json(R"([{"id": 9, "image_1024": false}])"));
        QTest::newRow("no se deja leer")
            << Respuesta::resultado(json(R"([{"id": 9, "image_1024": "bm8gZXMgdW5hIGltYWdlbg=="}])"));
        QTest::newRow("falla la llamada") << Respuesta::errorOdoo("odoo.exceptions.MissingError", "x");
    }
    void zoomSinGrandeSeQuedaLaPequena()
    {
        QFETCH(Respuesta, respuesta);
        _falso->programar(kProducto, QStringLiteral("read"), respuesta);
        auto* z = mostrarFotoZoom(_base, Articulo(9, "Café", {}, 1, 1, {}, png(Qt::red, 8)), _odoo);
        QTRY_VERIFY(!z->esperandoGrande());
        QVERIFY(!z->conGrande());
        QCOMPARE(z->vista()->imagen().size(), QSize(8, 8));
        QVERIFY(!visible(z, "cargandoGrande"));
        QVERIFY(!visible(z, "sinFotoZoom"));
    }

    // Cerrar antes de que llegue la foto grande: la respuesta tardía no toca nada.
    void zoomCerradoAntesDescartaLaTardia()
    {
        // The 300 ms delay lets the zoom be closed before the answer arrives.
        _falso->programar(
            kProducto, QStringLiteral("read"),
            Respuesta::resultado(QJsonArray{QJsonObject{{QStringLiteral("image_1024"), png(Qt::blue, 64)}}})
                .conDemora(300));
        QPointer<ZoomFoto> z = mostrarFotoZoom(_base, Articulo(9, "Café", {}, 1, 1, {}, "no-es-foto"), _odoo);
        // La pequeña no se deja leer: el indicador alto ocupa su lugar.
        QVERIFY(visible(z, "sinFotoZoom"));
        // The indicator for an unreadable small photo is 200 px tall.
        QCOMPARE(z->findChild<QWidget*>(QStringLiteral("sinFotoZoom"))->height(), 200);
        // Closing only after the read is recorded makes sure a request is still pending when the
        // zoom goes.
        QTRY_COMPARE(_falso->llamadas(kProducto, QStringLiteral("read")).size(), 1);
        QTest::keyClick(z, Qt::Key_Escape);
        QTRY_VERIFY(!z);
        // 600 ms is past the 300 ms delay, so the late answer has arrived before the checks.
        esperarRespuestasHasta(600);
        QCoreApplication::processEvents();
        QVERIFY(!_base->findChild<ZoomFoto*>());
    }

    // ---- Diálogo de clientes ----

    void clienteListaYElige()
    {
        _falso->responder(kCliente, kBuscar, json(R"([
            {"id": 1, "name": "ana Pérez", "vat": false, "phone": "809-555-0101", "mobile": ""},
            {"id": 2, "name": "Colmado", "vat": "131245678", "phone": "809-1", "mobile": "829-2"},
            {"id": 3, "name": "", "vat": false, "phone": false, "mobile": false}])"));
        auto d = arrancar(DialogoCliente::elegir(_base, _odoo));
        auto* dlg = _base->findChild<DialogoCliente*>();
        QCOMPARE(hijo<QLabel>(dlg, "tituloCliente")->text(), QStringLiteral("Elegir cliente"));
        QCOMPARE(dlg->campo()->placeholderText(), QStringLiteral("Nombre, teléfono o RNC/cédula"));
        QTRY_COMPARE(QApplication::focusWidget(), dlg->campo());
        // The dialog frame has a fixed height of 520 px.
        QCOMPARE(dlg->findChild<QFrame*>()->height(), 520);
        // Al abrir, una búsqueda sin texto: los que ya compraron.
        QTRY_COMPARE(titulos(dlg), (QStringList{"ana Pérez", "Colmado", ""}));
        QCOMPARE(_falso->llamadas(kCliente, kBuscar).size(), 1);
        QCOMPARE(_falso->llamadas(kCliente, kBuscar).at(0).args().at(0),
                 json(R"([["customer_rank", ">", 0]])"));
        const auto fs = filas(dlg);
        QCOMPARE(fs.at(0)->detalle(), QStringLiteral("809-555-0101"));
        // The detail joins vat and the chosen phone with "  ·  ". Missing parts are left out, so
        // row 3 shows nothing.
        QCOMPARE(fs.at(1)->detalle(), QStringLiteral("131245678  ·  829-2"));
        QCOMPARE(fs.at(2)->detalle(), QString());
        QCOMPARE(hijo<QLabel>(fs.at(0), "inicialCliente")->text(), QStringLiteral("A"));
        // The initial is the uppercased first letter of the name ("ana" gives "A"). An empty name
        // shows "?".
        QCOMPARE(hijo<QLabel>(fs.at(2), "inicialCliente")->text(), QStringLiteral("?"));

        QTest::keyClicks(dlg->campo(), QStringLiteral("colm"));
        // Typing alone sends nothing. Only Return, here, or botonBuscar searches.
        QCOMPARE(_falso->llamadas(kCliente, kBuscar).size(), 1);
        QTest::keyClick(dlg->campo(), Qt::Key_Return);
        QTRY_COMPARE(_falso->llamadas(kCliente, kBuscar).size(), 2);
        // Element 2 of the domain, after the two "|", is the name clause.
        QCOMPARE(_falso->llamadas(kCliente, kBuscar).at(1).args().at(0).toArray().at(2),
                 json(R"(["name", "ilike", "colm"])"));
        QTRY_VERIFY(!dlg->buscando());
        QTest::mouseClick(filas(dlg).at(1), Qt::LeftButton);
        ESPERAR(d);
        QCOMPARE(**d->valor, (ClienteBusca{2, "Colmado", "131245678", "829-2"}));
    }

    // Un fallo se muestra en rojo; la búsqueda siguiente lo borra. Sin resultados, su aviso.
    void clienteFalloYSinResultados()
    {
        // The first search fails and the next one returns an empty list.
        _falso->fallar(kCliente, kBuscar, "odoo.exceptions.AccessError", "No puedes ver los clientes");
        _falso->responder(kCliente, kBuscar, QJsonArray{});
        auto d = arrancar(DialogoCliente::elegir(_base, _odoo));
        auto* dlg = _base->findChild<DialogoCliente*>();
        QTRY_COMPARE(dlg->error(), QStringLiteral("No puedes ver los clientes"));
        QVERIFY(!visible(dlg, "sinClientes"));
        QTest::mouseClick(hijo<QToolButton>(dlg, "botonBuscar"), Qt::LeftButton);
        QTRY_VERIFY(!dlg->buscando());
        // A successful search clears the error text and shows the sinClientes notice instead.
        QCOMPARE(dlg->error(), QString());
        QVERIFY(visible(dlg, "sinClientes"));
        QCOMPARE(hijo<QLabel>(dlg, "sinClientes")->text(), QStringLiteral("No se encontraron clientes"));
        QTest::mouseClick(hijo<QToolButton>(dlg, "botonCerrar"), Qt::LeftButton);
        ESPERAR(d);
        // Closing without choosing resolves the task with nullopt.
        QVERIFY(!d->valor->has_value());
    }

    // ---- Balanza ----

    void balanzaGuarda_data()
    {
        QTest::addColumn<bool>("activar");
        QTest::addColumn<QString>("prefijo");
        QTest::addColumn<int>("chip");
        QTest::addColumn<bool>("activa");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("tipo");
        // " 21 " is saved trimmed as "21". Chip 1 stores the type "precio".
        QTest::newRow("encendida, prefijo recortado, precio") << true << " 21 " << 1 << true << "21"
                                                              << "precio";
        // An empty prefix is saved as "2", and chip 0 stores "peso".
        QTest::newRow("prefijo vacío guarda 2") << false << "" << 0 << false << "2"
                                                << "peso";
    }
    void balanzaGuarda()
    {
        QFETCH(bool, activar);
        QFETCH(QString, prefijo);
        QFETCH(int, chip);
        QFETCH(bool, activa);
        QFETCH(QString, guardado);
        QFETCH(QString, tipo);
        auto* p = new PantallaBalanza;
        _nav->mostrar(p);
        QCOMPARE(hijo<QLabel>(p, "tituloBarra")->text(), QStringLiteral("Balanza / etiquetas de peso"));
        QTRY_VERIFY(visible(p, "campoPrefijo"));
        // Sin ajustes: apagada, "2", peso.
        auto* interruptor = hijo<Interruptor>(p, "interruptorActiva");
        auto* campo = hijo<QLineEdit>(p, "campoPrefijo");
        auto* chips = hijo<Chips>(p, "chipsTipo");
        QVERIFY(!interruptor->isChecked());
        // With no settings, the field shows "2", the switch is off and the weight chip is chosen.
        QCOMPARE(campo->text(), QStringLiteral("2"));
        QCOMPARE(campo->placeholderText(), QStringLiteral("2"));
        QCOMPARE(chips->elegido(), 0);
        QCOMPARE(hijo<QLabel>(p, "explicacionTipo")->text(),
                 QStringLiteral("El total se calcula: precio del producto (por kg) × peso."));

        // The switch is pressed only when the row asks for it, since it starts off.
        if (activar) QTest::mouseClick(interruptor, Qt::LeftButton);
        // The field is cleared first because it starts with "2".
        campo->clear();
        QTest::keyClicks(campo, prefijo);
        QTest::mouseClick(chips->chip(chip), Qt::LeftButton);
        if (chip == 1)
            QCOMPARE(hijo<QLabel>(p, "explicacionTipo")->text(),
                     QStringLiteral("La etiqueta ya trae el precio total del producto pesado."));
        QTest::mouseClick(hijo<QPushButton>(p, "botonGuardar"), Qt::LeftButton);

        auto* aviso = p->findChild<Aviso*>();
        QVERIFY(aviso);
        QCOMPARE(aviso->texto(), QStringLiteral("Balanza guardada."));
        QCOMPARE(aviso->tipo(), Aviso::Exito);
        // En el archivo de ajustes de verdad.
        QSettings ini(_entorno->ajustes().ruta(), QSettings::IniFormat);
        QCOMPARE(ini.value(Balanza::kClaveActiva).toBool(), activa);
        QCOMPARE(ini.value(Balanza::kClavePrefijo).toString(), guardado);
        QCOMPARE(ini.value(Balanza::kClaveTipo).toString(), tipo);
        // Balanza::config must read back the same three values.
        QCOMPARE(Balanza::config(), (BalanzaConfig{activa, guardado, tipo}));
    }

    void balanzaMuestraLoGuardado()
    {
        // The config is saved before the screen is built, so the screen has to load it on opening.
        QVERIFY(Balanza::guardar(BalanzaConfig{true, QStringLiteral("29"), BalanzaConfig::kPrecio}));
        auto* p = new PantallaBalanza;
        _nav->mostrar(p);
        QTRY_VERIFY(visible(p, "campoPrefijo"));
        QVERIFY(hijo<Interruptor>(p, "interruptorActiva")->isChecked());
        QCOMPARE(hijo<QLineEdit>(p, "campoPrefijo")->text(), QStringLiteral("29"));
        QCOMPARE(hijo<Chips>(p, "chipsTipo")->elegido(), 1);
        QCOMPARE(hijo<QLabel>(p, "explicacionTipo")->text(),
                 QStringLiteral("La etiqueta ya trae el precio total del producto pesado."));
    }

    // ---- Captura de un código ----

    void escaner_data()
    {
        QTest::addColumn<QString>("escrito");
        // "enter" presses Return in the field, "usar" presses botonUsar, and "cancelar" presses
        // botonCancelar.
        QTest::addColumn<QString>("como");     // "enter", "usar", "cancelar"
        QTest::addColumn<QString>("esperado"); // vacío: nada
        QTest::newRow("lector con Enter") << "7501234567890"
                                          << "enter"
                                          << "7501234567890";
        // Typed text is trimmed before it is returned: "  A-12 " gives "A-12".
        QTest::newRow("a mano, recortado, con Usar código") << "  A-12 "
                                                            << "usar"
                                                            << "A-12";
        QTest::newRow("cancelar") << "123"
                                  << "cancelar"
                                  << "";
    }
    void escaner()
    {
        QFETCH(QString, escrito);
        QFETCH(QString, como);
        QFETCH(QString, esperado);
        auto d = arrancar(escanearCodigo(_base, QStringLiteral("Código del producto")));
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* p = qobject_cast<PantallaEscaner*>(_nav->actual());
        QCOMPARE(hijo<QLabel>(p, "tituloBarra")->text(), QStringLiteral("Código del producto"));
        QCOMPARE(hijo<QLabel>(p, "titularEscaner")->text(), QStringLiteral("Escanea con el lector USB"));
        QCOMPARE(
            hijo<QLabel>(p, "ayudaEscaner")->text(),
            QStringLiteral(
                "Dispara el lector sobre el código. Si el código está dañado, escríbelo y pulsa Enter."));
        QCOMPARE(p->campo()->placeholderText(), QStringLiteral("Esperando el lector…"));
        // El campo espera al lector sin que nadie lo toque.
        QTRY_COMPARE(QApplication::focusWidget(), p->campo());
        // Typing into whatever has focus proves the field took focus on its own.
        QTest::keyClicks(QApplication::focusWidget(), escrito);
        if (como == u"enter")
            QTest::keyClick(p->campo(), Qt::Key_Return);
        else if (como == u"usar")
            QTest::mouseClick(hijo<QPushButton>(p, "botonUsar"), Qt::LeftButton);
        else
            QTest::mouseClick(hijo<QPushButton>(p, "botonCancelar"), Qt::LeftButton);
        ESPERAR(d);
        // Together with the next check, this requires nullopt exactly when cancelled.
        QCOMPARE(d->valor->value_or(QString()), esperado);
        QCOMPARE(d->valor->has_value(), !esperado.isEmpty());
        QTRY_COMPARE(_nav->actual(), _base);
    }

    void escanerVacioSeQueda()
    {
        auto d = arrancar(escanearCodigo(_base, QStringLiteral("Escanear")));
        QTRY_VERIFY(qobject_cast<PantallaEscaner*>(_nav->actual()));
        auto* p = qobject_cast<PantallaEscaner*>(_nav->actual());
        // Blank input is ignored by both botonUsar and Return: the screen stays, the task stays
        // open and focus stays in the field.
        QTest::keyClicks(p->campo(), QStringLiteral("   "));
        QTest::mouseClick(hijo<QPushButton>(p, "botonUsar"), Qt::LeftButton);
        QTest::keyClick(p->campo(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(_nav->actual(), p);
        QVERIFY(!d->listo);
        QCOMPARE(QApplication::focusWidget(), p->campo());
        // volver leaves the screen, and the task then resolves with nullopt.
        p->volver();
        ESPERAR(d);
        QVERIFY(!d->valor->has_value());
    }

    // ---- Recorrido de capturas: cada pantalla se dibuja sin servidor que conteste ----

    void recorridoSinServidor_data()
    {
        QTest::addColumn<QString>("nombre");
        // Each name must match a Recorrido entry, as the check below requires.
        for (const char* n : {"balanza", "escaner", "elegir_producto", "enlazar_producto", "buscar_producto",
                              "info_producto", "zoom_foto", "dialogo_cliente"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void recorridoSinServidor()
    {
        QFETCH(QString, nombre);
        const auto& entradas = Recorrido::entradas();
        const auto it = std::find_if(entradas.cbegin(), entradas.cend(),
                                     [&](const Recorrido::Entrada& e) { return e.nombre == nombre; });
        QVERIFY(it != entradas.cend());
        // Sin respuestas programadas: todo lo que pida el servidor falla.
        ContextoRecorrido ctx;
        ctx.odoo = _odoo;
        Pantalla* p = it->fabrica(ctx);
        QVERIFY(p);
        _nav->mostrar(p);
        // 200 ms gives the screen's requests time to fail before it is drawn and checked.
        QTest::qWait(200);
        QVERIFY(!_ventana->grab().isNull());
        // The screen must still be the current one after its requests fail.
        QCOMPARE(_nav->actual(), p);
    }
};

// QTEST_MAIN builds a full QApplication here, since these tests show widgets.
QTEST_MAIN(PruebaCatalogoPantallas)
#include "prueba_catalogo_pantallas.moc"
