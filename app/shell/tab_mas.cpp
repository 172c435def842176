/*
 * Builds the "Más" tab as a scrolling column of tool entries grouped under section headers,
 * followed by a divider, a log-out entry and a footer. Each entry holds a factory that creates its
 * screen only when tapped, and _abrir hands that screen to the navigator. Feature flags start as
 * false for "comanda" and "credito" and are replaced by the server's answer, which is loaded
 * asynchronously at the end of the constructor. That answer decides whether the orders entry is
 * visible, and it is read again each time the accounting screen is opened. Logging out ends the
 * session and replaces the whole navigation stack with the login screen.
 */
#include "app/shell/tab_mas.h"

#include "app/accounting/pantalla_contabilidad_hub.h"
#include "app/inventory/pantalla_entrada.h"
#include "app/printing/pantalla_impresora.h"
#include "app/register/pantalla_cajeros_admin.h"
#include "app/selling/pantalla_balanza.h"
#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/actualizador.h"
#include "app/shell/entrada_herramienta.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_kiosco.h"
#include "app/shell/pantalla_modo_caja.h"
#include "app/shell/pantalla_proximamente.h"
#include "app/shell/recorrido.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TabMas::TabMas(OdooPtr odoo, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("tabMas"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    // widgetResizable lets the canvas follow the viewport width; the inner column is capped at 720
    // px, so on a wider window the extra width lies outside the column.
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Con Tab se va de tarjeta en tarjeta; el área no es una parada (no tiene marca de foco).
    area->setFocusPolicy(Qt::NoFocus);
    fuera->addWidget(area);
    auto* lienzo = new QWidget;
    area->setWidget(lienzo);
    auto* centro = new QHBoxLayout(lienzo);
    auto* columna = new QWidget(lienzo);
    columna->setMaximumWidth(720);
    centro->addWidget(columna);
    auto* caja = new QVBoxLayout(columna);
    caja->setContentsMargins(16, 18, 16, 18);
    caja->setSpacing(8);

    auto* titulo = new Etiqueta(QStringLiteral("Más"), columna);
    titulo->setProperty("rol", QStringLiteral("tituloGrande"));
    caja->addWidget(titulo);
    auto* sub = new Etiqueta(QStringLiteral("Todas las herramientas de tu tienda"), columna);
    sub->setProperty("rol", QStringLiteral("secundario"));
    caja->addWidget(sub);

    // prox returns a factory for a placeholder screen with the given title; the title is captured
    // by value, so the factory stays valid after the constructor returns.
    const auto prox = [](const QString& t) { return [t]() -> Pantalla* { return new PantallaProximamente(t); }; };
    // Local copy of the connection pointer, captured by the factories that need it, so most of
    // them don't capture this.
    OdooPtr o = _odoo;

    seccionHerramientas(caja, QStringLiteral("Operación"));
    _entrada(caja, Icono::mercancia, QStringLiteral("Entrada de mercancía"),
             QStringLiteral("Escanea la factura: IA + productos + soporte contable"), QStringLiteral("entradaMercancia"),
             [o] { return new PantallaEntrada(o); });
    // Kept in _comandas so that _cargarFunciones can show it later; it stays hidden until the
    // server reports "comanda" as true.
    _comandas = _entrada(caja, Icono::comandas, QStringLiteral("Comandas / Mesas"),
                         QStringLiteral("Cuentas abiertas que se cobran al final"), QStringLiteral("entradaComandas"),
                         prox(QStringLiteral("Comandas / Mesas")));
    _comandas->hide();

    seccionHerramientas(caja, QStringLiteral("Contabilidad"));
    // Captures this so the credit flag is read from _funciones at tap time; a tap before features
    // arrive opens accounting with credit off.
    _entrada(caja, Icono::contabilidad, QStringLiteral("Contabilidad"),
             QStringLiteral("Estados, corte, gastos, cuentas por pagar/cobrar, nómina, comprobantes y soportes"),
             QStringLiteral("entradaContabilidad"),
             [this, o] { return new PantallaContabilidadHub(o, _funciones.value(QStringLiteral("credito"), false)); });

    seccionHerramientas(caja, QStringLiteral("Mi empresa"));
    _entrada(caja, Icono::empresa, QStringLiteral("Datos de la empresa"),
             QStringLiteral("Lo que sale en factura y recibo, logo y productos"), QStringLiteral("entradaEmpresa"),
             prox(QStringLiteral("Datos de la empresa")));
    _entrada(caja, Icono::impresora, QStringLiteral("Impresora"),
             QStringLiteral("Elige tu térmica (Bluetooth o red) y haz una prueba"), QStringLiteral("entradaImpresora"),
             [] { return new PantallaImpresora; });
    _entrada(caja, Icono::balanza, QStringLiteral("Balanza"), QStringLiteral("Etiquetas de peso/precio (supermercado)"),
             QStringLiteral("entradaBalanza"), [] { return new PantallaBalanza; });

    seccionHerramientas(caja, QStringLiteral("Caja y cajeros"));
    _entrada(caja, Icono::candado, QStringLiteral("Modo caja / Admin"),
             QStringLiteral("Entrar a Ventas por defecto y proteger ajustes"), QStringLiteral("entradaModoCaja"),
             [o] { return new PantallaModoCaja(o); });
    _entrada(caja, Icono::cajeros, QStringLiteral("Cajeros"),
             QStringLiteral("Da de alta y edita a quien atiende la caja (nombre + PIN)"), QStringLiteral("entradaCajeros"),
             [o] { return new PantallaCajerosAdmin(o); });
    _entrada(caja, Icono::kiosco, QStringLiteral("Modo kiosco"),
             QStringLiteral("Pantalla completa y sin cierre accidental (cajas)"), QStringLiteral("entradaKiosco"),
             [] { return new PantallaKiosco; });

    caja->addSpacing(10);
    // The empty factory makes _entrada wire this entry to the update search instead of opening a
    // screen.
    _entrada(caja, Icono::actualizarApp, QStringLiteral("Actualizar la app"),
             QStringLiteral("Busca e instala la última versión de Tarín"), QStringLiteral("entradaActualizar"),
             {});

    auto* divisor = new QFrame(columna);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setProperty("rol", QStringLiteral("divisor"));
    caja->addSpacing(8);
    caja->addWidget(divisor);
    auto* salir = new EntradaHerramienta(Icono::salir, QStringLiteral("Cerrar sesión"), QString(), columna);
    salir->setObjectName(QStringLiteral("entradaCerrarSesion"));
    // Log-out runs as a detached coroutine, so the tap returns at once.
    salir->alTocar = [this] { tarin::lanzar(_salir()); };
    caja->addWidget(salir);
    auto* pie = new Etiqueta(QStringLiteral("Tarín · La inteligencia que cuida tu negocio"), columna);
    pie->setProperty("rol", QStringLiteral("secundario"));
    pie->setAlignment(Qt::AlignCenter);
    caja->addSpacing(8);
    caja->addWidget(pie);
    caja->addStretch();

    // Started last because its completion writes to _comandas, which must already exist.
    tarin::lanzar(_cargarFunciones());
}

// Creates an entry parented to the layout's widget, names it with the given object name and wires
// its tap. It returns the widget so that a caller can keep it, as done for the orders entry.
QWidget* TabMas::_entrada(QVBoxLayout* caja, Icono icono, const QString& titulo, const QString& subtitulo,
                          const QString& nombre, std::function<Pantalla*()> abre)
{
    auto* e = new EntradaHerramienta(icono, titulo, subtitulo, caja->parentWidget());
    e->setObjectName(nombre);
    // Sin pantalla que abrir, la entrada hace su acción aquí mismo (buscar actualizaciones).
    if (abre)
        e->alTocar = [this, abre] { _abrir(abre()); };
    else
        e->alTocar = [this] { tarin::lanzar(Actualizador::buscar(this)); };
    caja->addWidget(e);
    return e;
}

// Takes ownership of p: the navigator receives it, or it is deleted when the tab has no navigator,
// so the screen is never left orphaned.
void TabMas::_abrir(Pantalla* p)
{
    if (Navegador* nav = navegador())
        nav->mostrar(p);
    else
        delete p;
}

QCoro::Task<> TabMas::_cargarFunciones()
{
    // The tab can be destroyed while the request is pending; vivo detects that, and the local
    // pointer copy is what the await uses.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const auto f = co_await odoo->features();
    if (!vivo) co_return;
    // Replaces the whole hash with the server's answer; a key the server omits is read as false
    // through value()'s default.
    _funciones = f;
    // Uses the fresh answer directly, e.g. {"comanda": true} shows the orders entry and a missing
    // or false key hides it.
    _comandas->setVisible(f.value(QStringLiteral("comanda"), false));
}

QCoro::Task<> TabMas::_salir()
{
    QPointer vivo(this);
    // The session close may outlast the tab, hence the alive check before navigating.
    co_await cerrarSesionTarin();
    if (!vivo) co_return;
    // reemplazarTodo clears the stack, so the back button cannot return into the closed session.
    if (Navegador* nav = navegador()) nav->reemplazarTodo(new PantallaEntrar);
}

// Registers a "tab_mas" scenario whose "features" response on product.template has comanda on and
// credito off, so the orders entry shows once loading finishes.
TARIN_RECORRIDO("tab_mas", [](ContextoRecorrido& c) {
    c.responder(QStringLiteral("product.template"), QStringLiteral("features"),
                QJsonObject{{QStringLiteral("comanda"), true}, {QStringLiteral("credito"), false}});
    return new TabMas(c.odoo, QStringLiteral("Colmado La Esquina"));
})
