// Entrada de mercancía de punta a punta contra tarin-tienda: el dueño elige la foto de una factura de
// papel, ve llegar sus líneas mientras el servidor la lee, corrige una, empareja, aprueba, la aplica a
// crédito y la tienda queda con las existencias, los productos nuevos, la cuenta por pagar y el PDF de
// soporte. La misma factura otra vez: el suplidor ya enseñó sus líneas y el duplicado se ataja.

#include "app/inventory/pantalla_entrada.h"
#include "app/inventory/paso_hecho.h"
#include "app/inventory/paso_propuesta.h"
#include "app/inventory/tarjeta_linea.h"
#include "app/inventory/tarjeta_propuesta.h"
#include "app/platform/selector_imagen.h"
#include "app/shell/navegador.h"
#include "app/shell/tarin_app.h"
#include "app/ui/dialogo.h"
#include "app/ui/tarjeta.h"
#include "core/accounting/movimiento.h"
#include "core/shell/tarin.h"
#include "facturas_dibujadas.h"
#include "tests/support/ayudas_tienda.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/servidor_tienda.h"
#include "tests/support/teclear.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace e2e;

namespace {
const QString kClave = QStringLiteral("clave-prueba-1");
const QString kPlantilla = QStringLiteral("product.template");

double existencia(const OdooPtr& odoo, int id)
{
    const QJsonArray r = filas(odoo, kPlantilla, {QJsonArray{QStringLiteral("id"), QStringLiteral("="), id}},
                               {QStringLiteral("qty_available")});
    return r.isEmpty() ? -1 : r.first().toObject().value(QStringLiteral("qty_available")).toDouble();
}

void tocar(const QWidget* raiz, const QString& nombre)
{
    auto* b = hijo<QAbstractButton>(raiz, nombre);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(nombre));
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

class PruebaEntradaTienda : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorTienda> _tienda;
    OdooPtr _odoo;
    std::unique_ptr<Navegador> _nav;
    FacturaDibujada _factura;
    int _conocidoId = 0;
    QString _conocido;

    // Abre la entrada, elige la foto y espera a que la lectura termine; da la pantalla en las líneas.
    PantallaEntrada* leerFactura()
    {
        auto selector = std::make_unique<SelectorImagenFijo>();
        selector->archivo = comoPng(_factura.imagen);
        SelectorImagen::instalar(std::move(selector));
        auto* p = new PantallaEntrada(_odoo);
        _nav->mostrar(p);
        auto* escanear = hijo<TarjetaTocable>(p, QStringLiteral("botonEscanear"));
        if (!escanear) return nullptr;
        QTest::mouseClick(escanear, Qt::LeftButton);
        [&] { QTRY_COMPARE(p->paso(), PantallaEntrada::_Paso::lineas); }();
        // Las líneas aparecen mientras el servidor aún lee: se mira en cada cambio de la lectura.
        auto lineaAntesDelFin = std::make_shared<bool>(false);
        LecturaFactura* lectura = &p->lectura();
        const auto conexion = connect(lectura, &LecturaFactura::cambio, lectura, [lectura, lineaAntesDelFin] {
            if (lectura->leyendo && !lectura->lineas.isEmpty()) *lineaAntesDelFin = true;
        });
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!p->lectura().leyendo, 60000);
            QVERIFY(*lineaAntesDelFin);
        }();
        disconnect(conexion);
        return p;
    }

    QList<TarjetaLinea*> tarjetas(const QWidget* raiz)
    {
        QList<TarjetaLinea*> l;
        for (TarjetaLinea* t : raiz->findChildren<TarjetaLinea*>())
            if (!t->isHidden()) l << t;
        return l;
    }

    // La primera línea pasa a ser el producto conocido (el dueño la corrige) y se empareja.
    PasoPropuesta* emparejar(PantallaEntrada* p)
    {
        const QList<TarjetaLinea*> ts = tarjetas(p);
        if (ts.size() != _factura.lineas.size()) return nullptr;
        teclear(ts.first()->descripcion(), _conocido);
        tocar(p, QStringLiteral("botonEmparejar"));
        [&] { QTRY_COMPARE_WITH_TIMEOUT(p->paso(), PantallaEntrada::_Paso::propuesta, 30000); }();
        return p->pasoPropuesta();
    }

    // Aprueba todas las tarjetas que no llegaron aprobadas.
    void aprobarTodas(PasoPropuesta* paso)
    {
        for (_TarjetaPropuesta* t : paso->tarjetas()) {
            auto* c = hijo<QCheckBox>(t, QStringLiteral("casillaAprobada"));
            QVERIFY(c);
            if (!c->isChecked()) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
            QVERIFY(t->decision().aprobada);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _tienda = std::make_unique<ServidorTienda>();
        QVERIFY2(_tienda->iniciarDemo(kClave), qPrintable(_tienda->ultimoError()));
        qputenv("TARIN_SERVIDOR", _tienda->base().toUtf8());
        _odoo = entrarDemo(kClave);
        QVERIFY(_odoo);
        aplicarApariencia();
        _factura = facturaDibujada(1, 3);
        const QJsonArray r = filas(_odoo, kPlantilla, {QJsonArray{QStringLiteral("qty_available"), QStringLiteral(">"), 0}},
                                   {QStringLiteral("id"), QStringLiteral("name")});
        QVERIFY(!r.isEmpty());
        _conocidoId = r.first().toObject().value(QStringLiteral("id")).toInt();
        _conocido = r.first().toObject().value(QStringLiteral("name")).toString();
        _nav = std::make_unique<Navegador>();
        _nav->resize(1280, 800);
        _nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(_nav.get()));
    }
    void cleanupTestCase()
    {
        _nav.reset();
        SelectorImagen::instalar(nullptr);
        _odoo.reset();
        _tienda.reset();
        _entorno.reset();
    }

    void fotoHastaAplicar()
    {
        const double antes = existencia(_odoo, _conocidoId);
        PantallaEntrada* p = leerFactura();
        QVERIFY(p);
        QCOMPARE(p->lectura().suplidor.value_or(QString()), _factura.suplidor);
        QCOMPARE(p->lectura().numero.value_or(QString()), _factura.numero);
        QVERIFY(p->soporteB64());

        PasoPropuesta* paso = emparejar(p);
        QVERIFY(paso);
        QCOMPARE(paso->decisiones().size(), 3);
        QCOMPARE(paso->decisiones().at(0).linea.productoId.value_or(0), _conocidoId);
        // Las otras dos son productos nuevos: una adivinanza del servidor se corrige con "Es nuevo".
        for (int i = 1; i < 3; ++i) {
            _TarjetaPropuesta* t = paso->tarjetas().at(i);
            if (t->decision().linea.accion == QStringLiteral("CONFIRMAR")) {
                auto* nuevo = hijo<QAbstractButton>(t, QStringLiteral("chipEsNuevo"));
                QVERIFY(nuevo);
                QTest::mouseClick(nuevo, Qt::LeftButton);
                t = paso->tarjetas().at(i);
            }
            QVERIFY(t->decision().crea());
        }
        aprobarTodas(paso);
        QCOMPARE(paso->modo(), QStringLiteral("credito"));
        tocar(paso, QStringLiteral("botonAplicar"));
        QTRY_COMPARE_WITH_TIMEOUT(p->paso(), PantallaEntrada::_Paso::hecho, 60000);
        QCOMPARE(p->pasoHecho()->items().size(), 3);
        // El resumen dice a quién se le debe.
        QVERIFY(etiquetasDe(hijo<QWidget>(p->pasoHecho(), QStringLiteral("resumenDinero")))
                    .join(u' ')
                    .contains(_factura.suplidor));

        // Existencias: lo sumado y los dos nuevos con su cantidad.
        const auto& ls = paso->decisiones();
        QCOMPARE(existencia(_odoo, _conocidoId), antes + ls.at(0).cantidad);
        for (int i = 1; i < 3; ++i) {
            const QJsonArray r = filas(_odoo, kPlantilla,
                                       {QJsonArray{QStringLiteral("name"), QStringLiteral("="), ls.at(i).nombre}},
                                       {QStringLiteral("id"), QStringLiteral("qty_available")});
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.first().toObject().value(QStringLiteral("qty_available")).toDouble(), ls.at(i).cantidad);
        }
        // La cuenta por pagar del suplidor por el total de la entrada, y el PDF de soporte.
        const double total = totalAprobado(ls);
        auto cuentas = esperar(_odoo->cuentasPorPagar());
        QVERIFY2(cuentas->valor, qPrintable(cuentas->textoError()));
        bool hay = false;
        for (const Movimiento& m : cuentas->valor->items)
            if (m.suplidor == _factura.suplidor && qAbs(m.saldo - total) < 0.01) hay = true;
        QVERIFY(hay);
        const QJsonArray entradas = filas(_odoo, QStringLiteral("tarin.entrada.mercancia"), {},
                                          {QStringLiteral("id"), QStringLiteral("modo")});
        QCOMPARE(entradas.size(), 1);
        const int entradaId = entradas.first().toObject().value(QStringLiteral("id")).toInt();
        const QJsonArray adjuntos =
            filas(_odoo, QStringLiteral("ir.attachment"),
                  {QJsonArray{QStringLiteral("res_model"), QStringLiteral("="), QStringLiteral("tarin.entrada.mercancia")},
                   QJsonArray{QStringLiteral("res_id"), QStringLiteral("="), entradaId}},
                  {QStringLiteral("mimetype"), QStringLiteral("datas")});
        QCOMPARE(adjuntos.size(), 1);
        QCOMPARE(adjuntos.first().toObject().value(QStringLiteral("mimetype")).toString(),
                 QStringLiteral("application/pdf"));
        QCOMPARE(adjuntos.first().toObject().value(QStringLiteral("datas")).toString(), *p->soporteB64());

        QPointer<PantallaEntrada> vivo(p);
        tocar(p->pasoHecho(), QStringLiteral("botonListo"));
        QTRY_VERIFY(!vivo);
    }

    // La misma factura otra vez: todas sus líneas ya están aprendidas; aplicarla de nuevo pide confirmar
    // y, sin confirmar, no cambia nada.
    void mismaFacturaOtraVez()
    {
        const double antes = existencia(_odoo, _conocidoId);
        PantallaEntrada* p = leerFactura();
        QVERIFY(p);
        PasoPropuesta* paso = emparejar(p);
        QVERIFY(paso);
        for (const _Decision& d : paso->decisiones()) {
            QCOMPARE(d.linea.accion, QStringLiteral("SUMAR"));
            QVERIFY(d.linea.aprendido);
            QVERIFY(d.aprobada);
        }
        tocar(paso, QStringLiteral("botonAplicar"));
        Dialogo* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = p->findChild<Dialogo*>()) && d->isVisible(), 15000);
        QCOMPARE(texto(d, "tituloDialogo"), QStringLiteral("Factura ya registrada"));
        tocar(d, QStringLiteral("botonNo"));
        QTRY_VERIFY(!paso->ocupado());
        QCOMPARE(p->paso(), PantallaEntrada::_Paso::propuesta);
        QCOMPARE(existencia(_odoo, _conocidoId), antes);
        QCOMPARE(filas(_odoo, QStringLiteral("tarin.entrada.mercancia"), {}, {QStringLiteral("id")}).size(), 1);
    }

private:
    static QString texto(const QWidget* raiz, const char* nombre)
    {
        auto* l = visible<QLabel>(raiz, QString::fromLatin1(nombre));
        return l && l->isVisible() ? l->text() : QString();
    }
};

QTEST_MAIN(PruebaEntradaTienda)
#include "prueba_entrada_tienda.moc"
