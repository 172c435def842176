// Editor de productos de punta a punta contra tarin-tienda: crear con existencia y código, leerlo para
// editarlo, cambiarle precio y categoría, guardar sus reglas de precio y archivarlo.

#include "core/inventory/producto_edit.h"
#include "core/selling/articulo.h"
#include "core/selling/opciones_producto.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_tienda.h"

using namespace e2e;

namespace {
const QString kClave = QStringLiteral("clave-prueba-1");
const QString kCodigo = QStringLiteral("7460999000011");
} // namespace

class PruebaProductoTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
    }
    void cleanupTestCase()
    {
        _odoo.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void crearEditarArchivar()
    {
        auto creado =
            esperar(_odoo->crearProducto(QStringLiteral("Galletas del editor"), 20, 35, 5,
                                         QStringLiteral(" ") + kCodigo, std::nullopt, std::nullopt, false));
        QVERIFY2(creado->valor, qPrintable(creado->textoError()));
        const int id = *creado->valor;
        QVERIFY(id > 0);

        auto leido = esperar(_odoo->productoEditable(id));
        QVERIFY2(leido->valor, qPrintable(leido->textoError()));
        QCOMPARE(leido->valor->nombre, "Galletas del editor");
        QCOMPARE(leido->valor->costo, 20.0);
        QCOMPARE(leido->valor->precio, 35.0);
        QCOMPARE(leido->valor->barcode, kCodigo);
        QCOMPARE(leido->valor->existencia, 5.0);
        QCOMPARE(leido->valor->categoriaId, 0);

        // Su propio código no cuenta; para otro producto sí.
        const auto propio = esperar(_odoo->barcodeEnUso(kCodigo, id))->valor;
        QVERIFY(propio && !*propio);
        const auto otro = esperar(_odoo->barcodeEnUso(kCodigo, std::nullopt))->valor;
        QVERIFY(otro && *otro && (*otro)->contains(QStringLiteral("Galletas del editor")));

        const QJsonValue departamento =
            consultar(_odoo, QStringLiteral("product.template"), QStringLiteral("crear_departamento_app"),
                      QJsonArray{QStringLiteral("Dulces del editor"), QJsonValue()});
        const int categoria = departamento.toObject().value(QStringLiteral("id")).toInt();
        QVERIFY(categoria > 0);
        auto actualizado =
            esperar(_odoo->actualizarProducto(id, QStringLiteral("Galletas del editor"), 20, 42.5, kCodigo,
                                              std::nullopt, categoria, QString(), false));
        QVERIFY2(!actualizado->error, qPrintable(actualizado->textoError()));
        leido = esperar(_odoo->productoEditable(id));
        QVERIFY2(leido->valor, qPrintable(leido->textoError()));
        QCOMPARE(leido->valor->precio, 42.5);
        QCOMPARE(leido->valor->categoriaId, categoria);
        QCOMPARE(leido->valor->existencia, 5.0);

        // Las reglas tecleadas vuelven ordenadas y sin la fila vacía.
        OpcionesProducto entrada;
        entrada.base = 42.5;
        const OpcionesProducto opciones =
            opcionesGuardadas(entrada, QStringLiteral("almacenable"), QStringLiteral("unidad"), true,
                              QString(), {{10, 38}, {0, 0}, {5, 40}});
        auto guardado = esperar(_odoo->guardarPrecios(id, opciones.reglas, opciones.base));
        QVERIFY2(!guardado->error, qPrintable(guardado->textoError()));
        auto precios = esperar(_odoo->preciosProducto(id));
        QVERIFY2(precios->valor, qPrintable(precios->textoError()));
        QCOMPARE(precios->valor->reglas, (QList<ReglaPrecio>{{5, 40}, {10, 38}}));
        QCOMPARE(precios->valor->base, 42.5);
        QCOMPARE(resumenOpcEditar(*precios->valor), "Almacenable · por unidad · 2 rebajas");

        auto archivado = esperar(_odoo->archivarProducto(id));
        QVERIFY2(!archivado->error, qPrintable(archivado->textoError()));
        auto buscado = esperar(_odoo->buscarPorCodigo(kCodigo));
        QVERIFY2(!buscado->error, qPrintable(buscado->textoError()));
        QVERIFY(!*buscado->valor);
        const QJsonArray activos =
            filas(_odoo, QStringLiteral("product.template"),
                  {QJsonArray{QStringLiteral("id"), QStringLiteral("="), id}}, {QStringLiteral("id")});
        QVERIFY(activos.isEmpty());
    }
};

QTEST_MAIN(PruebaProductoTienda)
#include "prueba_producto_tienda.moc"
