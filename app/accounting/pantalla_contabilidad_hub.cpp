/*
 * Builds the accounting hub: a column of EntradaHerramienta tiles grouped into sections, each
 * opening another screen through the navigator. Each tile stores a factory instead of a screen, so
 * a fresh screen is built on every tap. The credit section appears only when credito is true. The
 * "Contable:" banner needs only a contable name, while the cashier-switch button also needs a
 * salir callback. Tools not built yet open PantallaProximamente under their own title.
 */
#include "app/accounting/pantalla_contabilidad_hub.h"

#include "app/accounting/pantalla_conciliacion.h"
#include "app/accounting/pantalla_contabilidad.h"
#include "app/accounting/pantalla_estados_financieros.h"
#include "app/credit/pantalla_credito.h"
#include "app/register/pantalla_corte.h"
#include "app/register/pantalla_corte_mensual.h"
#include "app/shell/entrada_herramienta.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QToolButton>
#include <QVBoxLayout>

PantallaContabilidadHub::PantallaContabilidadHub(OdooPtr odoo, bool credito, QString contable,
                                                 std::function<void()> salir, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _contable(std::move(contable))
{
    setObjectName(QStringLiteral("pantallaContabilidadHub"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Contabilidad"), this);
    caja->addWidget(barra);
    // The button needs both a name and a callback; the banner below needs only the name.
    if (!_contable.isEmpty() && salir) {
        QToolButton* b = barra->agregarAccion(QStringLiteral("Salir"), QStringLiteral("Cambiar de cajero"),
                                              QStringLiteral("botonSalirContabilidad"));
        b->setIcon(Iconos::de(Icono::salir, Colores::blanco));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // salir is captured by value, so the button keeps its own copy of the callback.
        connect(b, &QToolButton::clicked, this, [salir] { salir(); });
    }
    auto* cuerpo = new QWidget(this);
    caja->addWidget(cuerpo, 1);
    QVBoxLayout* col = Formulario::columnaCentrada(cuerpo, 720);
    col->setSpacing(8);

    if (!_contable.isEmpty()) {
        auto* banner = Etiqueta::con(QStringLiteral("Contable: ") + _contable, QStringLiteral("cajaInfo"),
                                     QStringLiteral("bannerContable"), cuerpo);
        banner->setWordWrap(true);
        col->addWidget(banner);
    }

    const OdooPtr o = _odoo;
    // prox returns a factory that captures the title, so each tap builds a new
    // PantallaProximamente.
    const auto prox = [](const QString& t) { return [t]() -> Pantalla* { return new PantallaProximamente(t); }; };

    seccionHerramientas(col, QStringLiteral("Resumen"));
    _tarjeta(col, Icono::contabilidad, QStringLiteral("Estados financieros"),
             QStringLiteral("Ingresos, gastos, utilidad y dinero disponible"), QStringLiteral("tarjetaEstados"),
             [o] { return new PantallaEstadosFinancieros(o); });
    _tarjeta(col, Icono::calendario, QStringLiteral("Corte del mes"),
             QStringLiteral("Ventas, egresos y resultado de caja del mes"), QStringLiteral("tarjetaCorteMes"),
             [o] { return new PantallaCorteMensual(o); });
    _tarjeta(col, Icono::registradora, QStringLiteral("Corte / caja del día"),
             QStringLiteral("Efectivo esperado y arqueo del día"), QStringLiteral("tarjetaCorteDia"),
             [o] { return new PantallaCorte(o); });
    _tarjeta(col, Icono::banco, QStringLiteral("Conciliación bancaria"),
             QStringLiteral("Confirma contra el banco lo que está por conciliar"),
             QStringLiteral("tarjetaConciliacion"), [o] { return new PantallaConciliacion(o); });

    // When credito is false the whole "Cuentas por cobrar" section is left out.
    if (credito) {
        seccionHerramientas(col, QStringLiteral("Cuentas por cobrar"))->setObjectName(QStringLiteral("grupoCobrar"));
        _tarjeta(col, Icono::trato, QStringLiteral("Crédito / Fiado"),
                 QStringLiteral("Lo que te deben y recordatorios por WhatsApp"), QStringLiteral("tarjetaCredito"),
                 [o] { return new PantallaCredito(o); });
    }

    seccionHerramientas(col, QStringLiteral("Egresos"));
    _tarjeta(col, Icono::pagos, QStringLiteral("Gastos y cuentas por pagar"),
             QStringLiteral("Gastos, pago de servicios y suplidores"), QStringLiteral("tarjetaGastos"),
             [o] { return new PantallaContabilidad(o); });
    _tarjeta(col, Icono::nomina, QStringLiteral("Nómina y préstamos"),
             QStringLiteral("Salario por quincena, dieta y préstamos a empleados"), QStringLiteral("tarjetaNomina"),
             prox(QStringLiteral("Nómina y préstamos")));

    seccionHerramientas(col, QStringLiteral("Fiscal"));
    _tarjeta(col, Icono::recibo, QStringLiteral("Comprobantes (e-CF)"),
             QStringLiteral("Estado ante la DGII y notas de crédito"), QStringLiteral("tarjetaComprobantes"),
             prox(QStringLiteral("Comprobantes (e-CF)")));
    _tarjeta(col, Icono::carpeta, QStringLiteral("Soportes del mes"),
             QStringLiteral("Facturas y 606/607 para el contable"), QStringLiteral("tarjetaSoportes"),
             prox(QStringLiteral("Soportes del mes")));
    // The stretch keeps the tiles packed at the top of the column.
    col->addStretch();
}

void PantallaContabilidadHub::_tarjeta(QVBoxLayout* caja, Icono icono, const QString& titulo, const QString& linea,
                                       const QString& nombre, std::function<Pantalla*()> abre)
{
    // The tile is parented to the widget that owns the column layout.
    auto* e = new EntradaHerramienta(icono, titulo, linea, caja->parentWidget());
    e->setObjectName(nombre);
    // abre runs only when a navigator exists, so no screen is built without somewhere to show it.
    e->alTocar = [this, abre] {
        if (Navegador* nav = navegador()) nav->mostrar(abre());
    };
    caja->addWidget(e);
}
