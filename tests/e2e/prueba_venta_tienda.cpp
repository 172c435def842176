// La pantalla de venta de punta a punta contra la tienda de demostración de tarin-tienda: búsqueda por
// texto, categorías en tres niveles, lector de códigos (teclas con la hora del programa controlada),
// etiqueta de balanza, código desconocido enlazado a un producto, y los totales del carrito con su ITBIS.
// Las pruebas van en orden sobre un mismo carrito, como una venta real.

#include "app/selling/fila_lista.h"
#include "app/selling/pantalla_vender.h"
#include "app/selling/venta_renglon.h"
#include "app/selling/venta_tarjeta.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "app/ui/hoja_inferior.h"
#include "core/platform/reloj.h"
#include "core/selling/balanza.h"
#include "core/shell/tarin.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/lector.h"
#include "tests/support/servidor_tienda.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace e2e;

namespace {

const QString kProducto = QStringLiteral("product.product");

// Dígito de control EAN-13 sobre los doce primeros.
using lector::conControl;

struct Referencia
{
    int id = 0;
    QString nombre; // "name": lo que la caja muestra sin la referencia entre corchetes
    QString codigo; // código de barras o referencia interna
    double precio = 0;
};

Referencia referenciaDe(const QJsonValue& v, const QString& campoCodigo)
{
    const QJsonObject o = v.toObject();
    return {o.value(QStringLiteral("id")).toInt(), o.value(QStringLiteral("name")).toString(),
            o.value(campoCodigo).toString(), o.value(QStringLiteral("lst_price")).toDouble()};
}

} // namespace

class PruebaVentaTienda : public QObject
{
    Q_OBJECT

    ServidorTienda _tienda;
    std::unique_ptr<EntornoPrueba> _entorno;
    RelojPrueba* _reloj = nullptr;
    OdooPtr _odoo;
    std::unique_ptr<Navegador> _nav;
    PantallaVender* _p = nullptr;

    // Leídos del servidor, no de la pantalla.
    Referencia _conBarras;   // se escanea por su EAN-13
    Referencia _pesado;      // se vende por kg: su referencia va en la etiqueta
    Referencia _sinBarras;   // recibe el código desconocido
    int _arrozTexto = 0;     // agregado desde la búsqueda
    int _arrozCategoria = 0; // agregado desde la categoría

    double cantidad(int id) const { return _p->carrito().items().valor(id); }

    void tecla(QChar c, qint64 pausa) { lector::tecla(_p, _reloj, c, pausa); }
    void escanear(const QString& codigo) { lector::escanear(_p, _reloj, codigo); }

    void tocar(const QString& nombre)
    {
        QWidget* w = nullptr;
        QTRY_VERIFY2((w = visible<QWidget>(_p, nombre)) && w->isVisible(), qPrintable(nombre));
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Espera a que la grilla termine de cargar lo último pedido.
    void esperarGrilla() { QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && !_p->error(), 15000); }

    // La línea del carrito de ese producto. Lo recién puesto en la lista se muestra en la vuelta
    // siguiente del bucle de eventos.
    RenglonCarrito* renglon(int id) const
    {
        RenglonCarrito* r = nullptr;
        const auto hay = [&] {
            return (r = visible<RenglonCarrito>(_p, QStringLiteral("renglon_%1").arg(id)));
        };
        return QTest::qWaitFor(hay, 5000) ? r : nullptr;
    }

    QSet<int> idsGrilla() const
    {
        QSet<int> s;
        for (const Articulo& a : _p->productos())
            s.insert(a.id());
        return s;
    }

    int categoria(const QString& nombre, std::optional<int> padre) const
    {
        for (const Categoria& c : _p->navegacion().categorias())
            if (c.nombre == nombre && c.padreId == padre) return c.id;
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        aplicarApariencia();
        const QString clave = _tienda.crearDemo(QStringLiteral("clave-de-la-demo"));
        QVERIFY2(!clave.isEmpty(), qPrintable(_tienda.ultimoError()));
        QVERIFY2(_tienda.iniciar(), qPrintable(_tienda.ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda.base().toUtf8());

        _entorno = std::make_unique<EntornoPrueba>();
        // La balanza de la tienda imprime etiquetas de peso que empiezan con 2.
        QVERIFY(Balanza::guardar({true, QStringLiteral("2"), BalanzaConfig::kPeso}));
        auto reloj = std::make_unique<RelojPrueba>(QDateTime::currentDateTime());
        _reloj = reloj.get();
        Reloj::instalar(std::move(reloj));

        auto entrada = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), clave));
        QVERIFY2(entrada->valor, qPrintable(entrada->textoError()));
        _odoo = *entrada->valor;

        const QStringList campos{QStringLiteral("name"), QStringLiteral("barcode"),
                                 QStringLiteral("default_code"), QStringLiteral("lst_price")};
        const QJsonArray cola = filas(
            _odoo, kProducto,
            {QJsonArray{QStringLiteral("name"), QStringLiteral("ilike"), QStringLiteral("Refresco de cola")},
             QJsonArray{QStringLiteral("barcode"), QStringLiteral("!="), false}},
            campos);
        QVERIFY(!cola.isEmpty());
        _conBarras = referenciaDe(cola.first(), QStringLiteral("barcode"));
        QCOMPARE(_conBarras.codigo.size(), 13);

        const QJsonArray pesado =
            filas(_odoo, kProducto,
                  {QJsonArray{QStringLiteral("default_code"), QStringLiteral("="), QStringLiteral("1001")}},
                  campos + QStringList{QStringLiteral("uom_id")});
        QCOMPARE(pesado.size(), 1);
        QCOMPARE(pesado.first()[QStringLiteral("uom_id")][1].toString(), QStringLiteral("kg"));
        _pesado = referenciaDe(pesado.first(), QStringLiteral("default_code"));

        const QJsonArray sinBarras =
            filas(_odoo, kProducto,
                  {QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true},
                   QJsonArray{QStringLiteral("barcode"), QStringLiteral("="), false},
                   QJsonArray{QStringLiteral("uom_id"), QStringLiteral("ilike"), QStringLiteral("Unidades")}},
                  campos);
        QVERIFY(!sinBarras.isEmpty());
        _sinBarras = referenciaDe(sinBarras.first(), QStringLiteral("barcode"));

        _nav = std::make_unique<Navegador>();
        _nav->resize(1280, 800);
        _p = new PantallaVender(_odoo, QStringLiteral("Colmado La Esquina"), std::nullopt);
        _nav->mostrar(_p);
        _nav->show();
        QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
        QVERIFY(_p->ancha());
        QTRY_VERIFY_WITH_TIMEOUT(!_p->cargando() && !_p->productos().isEmpty(), 15000);
    }

    void cleanupTestCase()
    {
        _nav.reset();
        _odoo.reset();
        QTest::qWait(300);
        Reloj::instalar(nullptr);
        _entorno.reset();
    }

    // El texto busca en toda la tienda, sin mirar mayúsculas: una marca trae productos de varias
    // categorías.
    void buscarPorTexto()
    {
        auto* campo = visible<QLineEdit>(_p, QStringLiteral("campoBuscarVenta"));
        const int todos = int(_p->productos().size());
        teclear(campo, QStringLiteral("cosecha"));
        QTest::keyClick(campo, Qt::Key_Return);
        QVERIFY(_p->cargando());
        esperarGrilla();
        QStringList familias;
        for (const Articulo& a : _p->productos()) {
            QVERIFY2(a.nombreMostrar().contains(QStringLiteral("La Cosecha")), qPrintable(a.nombre()));
            familias << a.nombreMostrar().section(u' ', 0, 0);
            if (!_arrozTexto && a.nombreMostrar().startsWith(QStringLiteral("Arroz "))) _arrozTexto = a.id();
        }
        QVERIFY2(familias.contains(QStringLiteral("Arroz")) &&
                     familias.contains(QStringLiteral("Habichuelas")),
                 qPrintable(familias.join(u'|')));
        tocar(QStringLiteral("tarjeta_%1").arg(_arrozTexto));
        QCOMPARE(cantidad(_arrozTexto), 1.0);

        teclear(campo, QString());
        QTest::keyClick(campo, Qt::Key_Return);
        esperarGrilla();
        QCOMPARE(int(_p->productos().size()), todos);
    }

    // Alimentos › Granos y cereales › Arroz: cada nivel filtra la grilla con todo lo que cuelga de él.
    void categoriasEnTresNiveles()
    {
        const int alimentos = categoria(QStringLiteral("Alimentos"), std::nullopt);
        const int granos = categoria(QStringLiteral("Granos y cereales"), alimentos);
        const int arroz = categoria(QStringLiteral("Arroz"), granos);
        QVERIFY(alimentos && granos && arroz);

        tocar(QStringLiteral("categoria_%1").arg(alimentos));
        esperarGrilla();
        tocar(QStringLiteral("categoria_%1").arg(granos));
        esperarGrilla();
        QCOMPARE(_p->navegacion().categoriaPadre(), std::optional<int>(granos));
        QCOMPARE(_p->navegacion().categoriaId(), std::optional<int>(granos));
        QVERIFY(visible<QPushButton>(_p, QStringLiteral("ruta_%1").arg(alimentos)));
        QVERIFY(visible<QPushButton>(_p, QStringLiteral("ruta_%1").arg(granos)));
        QCOMPARE(visible<QPushButton>(_p, QStringLiteral("categoriaTodo"))->text(),
                 QStringLiteral("Todo aquí"));
        const QSet<int> deGranos = idsGrilla();
        bool habichuelas = false;
        for (const Articulo& a : _p->productos())
            habichuelas = habichuelas || a.nombreMostrar().startsWith(QStringLiteral("Habichuelas"));
        QVERIFY(habichuelas);

        tocar(QStringLiteral("categoria_%1").arg(arroz));
        esperarGrilla();
        QCOMPARE(_p->navegacion().categoriaPadre(), std::optional<int>(granos));
        QCOMPARE(_p->navegacion().categoriaId(), std::optional<int>(arroz));
        QVERIFY(!_p->productos().isEmpty());
        QVERIFY(idsGrilla().size() < deGranos.size());
        QVERIFY(deGranos.contains(idsGrilla()));
        for (const Articulo& a : _p->productos()) {
            QVERIFY2(a.nombreMostrar().startsWith(QStringLiteral("Arroz ")), qPrintable(a.nombre()));
            if (!_arrozCategoria && a.id() != _arrozTexto) _arrozCategoria = a.id();
        }
        QVERIFY(_arrozCategoria);
        tocar(QStringLiteral("tarjeta_%1").arg(_arrozCategoria));
        QCOMPARE(cantidad(_arrozCategoria), 1.0);
        QCOMPARE(_p->carrito().seleccionado(), std::optional<int>(_arrozCategoria));
    }

    // Ráfaga del lector sobre la línea elegida: el primer dígito la cambia un instante, el Enter lo
    // deshace y el producto del código entra una vez.
    void escanearEan13()
    {
        QTRY_COMPARE(QApplication::focusWidget(), _p);
        QVERIFY(_conBarras.codigo.startsWith(u'7'));
        tecla(_conBarras.codigo.at(0), 700);
        QCOMPARE(cantidad(_arrozCategoria), 7.0);
        for (const QChar c : _conBarras.codigo.mid(1))
            tecla(c, 8);
        _reloj->avanzar(8);
        QTest::keyClick(_p, Qt::Key_Return);
        QCOMPARE(cantidad(_arrozCategoria), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(cantidad(_conBarras.id), 1.0, 10000);
        QCOMPARE(_p->carrito().seleccionado(), std::optional<int>(_conBarras.id));
        auto* linea = renglon(_conBarras.id);
        QVERIFY(linea);
        QCOMPARE(hijo<QLabel>(linea, QStringLiteral("nombreRenglon"))->text(), _conBarras.nombre);
        QCOMPARE(hijo<QLabel>(linea, QStringLiteral("importeRenglon"))->text(),
                 Tarin::pesos(_conBarras.precio));
        // Ni la ráfaga ni su Enter llevaron al cobro.
        QCOMPARE(_nav->actual(), _p);
    }

    // Etiqueta de 1.250 kg con la referencia del producto pesado, armada con el prefijo de los ajustes.
    void etiquetaDeBalanza()
    {
        const BalanzaConfig b = Balanza::config();
        QVERIFY(b.activa);
        const QString etiqueta =
            conControl(b.prefijo + _pesado.codigo.rightJustified(6, u'0') + QStringLiteral("01250"));
        QCOMPARE(etiqueta.size(), 13);
        escanear(etiqueta);
        QTRY_COMPARE_WITH_TIMEOUT(cantidad(_pesado.id), 1.25, 10000);
        QVERIFY(avisos(_p).contains(_pesado.nombre + QStringLiteral(": 1.25 kg → ") +
                                    Tarin::pesos(_pesado.precio * 1.25)));
        auto* linea = renglon(_pesado.id);
        QVERIFY(linea);
        QCOMPARE(hijo<QLabel>(linea, QStringLiteral("detalleRenglon"))->text(),
                 QStringLiteral("1.25 x ") + Tarin::pesos(_pesado.precio) + QStringLiteral(" / c/u"));
        QCOMPARE(hijo<QLabel>(linea, QStringLiteral("importeRenglon"))->text(),
                 Tarin::pesos(_pesado.precio * 1.25));
    }

    // Un código que nadie tiene se enlaza a un producto elegido en la hoja; el servidor lo guarda y el
    // siguiente escaneo ya lo encuentra solo.
    void codigoDesconocidoSeEnlaza()
    {
        const QString desconocido = conControl(QStringLiteral("759123456789"));
        QTRY_COMPARE(QApplication::focusWidget(), _p);
        escanear(desconocido);
        Dialogo* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = visible<Dialogo>(_p, QStringLiteral("dialogoPregunta"))), 10000);
        QCOMPARE(visible<QLabel>(d, QStringLiteral("tituloDialogo"))->text(),
                 QStringLiteral("Código no registrado"));
        visible<QPushButton>(d, QStringLiteral("botonSi"))->click();

        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = visible<HojaInferior>(_p, QStringLiteral("elegirProductoSheet"))));
        teclear(visible<QLineEdit>(hoja, QStringLiteral("campoBuscar")), _sinBarras.nombre);
        FilaLista* fila = nullptr;
        const auto filaDelProducto = [&] {
            for (FilaLista* f : hoja->findChildren<FilaLista*>())
                if (!f->isHidden() && f->titulo() == _sinBarras.nombre) return f;
            return static_cast<FilaLista*>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT((fila = filaDelProducto()), 10000);
        fila->click();
        QTRY_VERIFY_WITH_TIMEOUT(avisos(_p).contains(QStringLiteral("Código ") + desconocido +
                                                     QStringLiteral(" enlazado a ") + _sinBarras.nombre),
                                 10000);
        QCOMPARE(cantidad(_sinBarras.id), 1.0);
        const QJsonObject enServidor = consultar(_odoo, QStringLiteral("product.template"),
                                                 QStringLiteral("buscar_por_codigo"), QJsonArray{desconocido})
                                           .toObject();
        QCOMPARE(enServidor.value(QStringLiteral("id")).toInt(), _sinBarras.id);

        QTRY_COMPARE(QApplication::focusWidget(), _p);
        escanear(desconocido);
        QTRY_COMPARE_WITH_TIMEOUT(cantidad(_sinBarras.id), 2.0, 10000);
        QVERIFY(!visible<Dialogo>(_p, QStringLiteral("dialogoPregunta")));
    }

    // El carrito entero contra los precios del servidor: cantidades, total e ITBIS incluido.
    void totalesEItbis()
    {
        const QList<MapaCarrito::Par> esperado{{_arrozTexto, 1.0},
                                               {_arrozCategoria, 1.0},
                                               {_conBarras.id, 1.0},
                                               {_pesado.id, 1.25},
                                               {_sinBarras.id, 2.0}};
        QCOMPARE(_p->carrito().items().pares(), esperado);
        QJsonArray ids;
        for (const auto& [id, _] : esperado)
            ids.append(id);
        QHash<int, double> precios;
        for (const QJsonValue& v :
             filas(_odoo, kProducto, {QJsonArray{QStringLiteral("id"), QStringLiteral("in"), ids}},
                   {QStringLiteral("lst_price")}))
            precios.insert(v[QStringLiteral("id")].toInt(), v[QStringLiteral("lst_price")].toDouble());
        double total = 0;
        for (const auto& [id, cant] : esperado)
            total += precios.value(id) * cant;
        QVERIFY(total > 0);
        QCOMPARE(visible<QLabel>(_p, QStringLiteral("totalCarrito"))->text(), Tarin::pesos(total));
        QCOMPARE(visible<QLabel>(_p, QStringLiteral("itbisCarrito"))->text(),
                 QStringLiteral("ITBIS incluido (18%): ") + Tarin::pesos(total - total / 1.18));
    }
};

QTEST_MAIN(PruebaVentaTienda)
#include "prueba_venta_tienda.moc"
