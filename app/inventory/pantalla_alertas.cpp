/*
 * Shows the server's alerts as one card each, in the order received, or an empty or failure panel
 * when there are none or the request fails. _cargar fetches them and stores the result in _alertas
 * and _fallo, then _mostrar rebuilds the cards through _tarjeta; the constructor, the refresh
 * button and the pull refresh each start _cargar. Credit alerts become tappable cards that push
 * the credit reminders screen. The file also registers sample scenarios that script the server
 * reply for a full list, an empty list and a failure.
 */
#include "app/inventory/pantalla_alertas.h"

#include "app/credit/pantalla_recordatorios_credito.h"
#include "app/inventory/piezas_inventario.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maps a severity to the tone property used by the amount and count labels: "alta" and "media"
// pass through unchanged, and any other value becomes "info".
QString tonoDe(const QString& severidad)
{
    return severidad == QLatin1String("alta") || severidad == QLatin1String("media") ? severidad
                                                                                     : QStringLiteral("info");
}

} // namespace

PantallaAlertas::PantallaAlertas(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaAlertas"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Alertas"), this);
    _refrescar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                      QStringLiteral("botonActualizar"));
    // Each tap starts a new load; overlapping loads are settled by the pending counter in _cargar.
    connect(_refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaAlertas"));
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(_lista, 1);
    QVBoxLayout* columna = PiezasInventario::columna(_lista->cuerpo());
    // Created without a parent; adding them to the column reparents them into the list body.
    _giro = new Cargando(nullptr, 32);
    columna->addWidget(_giro, 0, Qt::AlignHCenter);
    // Fills the three out-pointers with the icon and text labels that _mostrar sets later.
    _estado = PiezasInventario::estado(nullptr, &_iconoEstado, &_tituloEstado, &_textoEstado);
    _estado->hide();
    columna->addWidget(_estado);
    _tarjetas = new QVBoxLayout;
    _tarjetas->setSpacing(12);
    columna->addLayout(_tarjetas);

    tarin::lanzar(_cargar());
}

QColor PantallaAlertas::colorDe(const QString& severidad)
{
    if (severidad == QLatin1String("alta")) return Colores::rojo;
    if (severidad == QLatin1String("media")) return Colores::naranja;
    return Colores::cyan;
}

Icono PantallaAlertas::iconoDe(const QString& tipo)
{
    // Both credit alert types share the invoice icon; any unknown type falls back to the bell.
    if (tipo == QLatin1String("credito_vencido") || tipo == QLatin1String("credito_por_vencer"))
        return Icono::factura;
    if (tipo == QLatin1String("bajo_inventario")) return Icono::caja;
    if (tipo == QLatin1String("alto_flujo")) return Icono::tendencia;
    if (tipo == QLatin1String("encf_bajo")) return Icono::recibo;
    return Icono::campana;
}

std::optional<bool> PantallaAlertas::_accionDe(const Alerta& a)
{
    if (a.tipo == QLatin1String("credito_vencido")) return true;
    if (a.tipo == QLatin1String("credito_por_vencer")) return false;
    return std::nullopt;
}

QCoro::Task<> PantallaAlertas::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Counts loads in flight; the refresh button stays disabled until the last of them finishes.
    ++_cargas;
    _refrescar->setEnabled(false);
    _estado->hide();
    // Old cards are removed before the request, so nothing stale shows during the wait.
    PiezasInventario::vaciar(_tarjetas);
    // The spinner is started only when the load was not begun by the list's own pull refresh.
    if (!_lista->refrescando()) _giro->iniciar();
    QList<Alerta> alertas;
    bool fallo = false;
    try {
        alertas = co_await odoo->alertas();
    } catch (...) {
        fallo = true;
    }
    // The screen may be destroyed while awaiting, so no member is touched unless it still exists.
    if (!vivo) co_return;
    // Solo cuenta la última respuesta: una anterior que llega tarde no pisa lo que se muestra.
    if (--_cargas > 0) co_return;
    _refrescar->setEnabled(true);
    _giro->detener();
    _lista->terminarRefresco();
    // Failure flag and list are stored before _mostrar, so the public accessors match what is on
    // screen.
    _fallo = fallo;
    _alertas = alertas;
    _mostrar();
}

void PantallaAlertas::_mostrar()
{
    // Failure takes precedence: a failed load shows the no-connection texts even though its list
    // is also empty.
    if (_fallo || _alertas.isEmpty()) {
        _estado->show();
        _iconoEstado->setPixmap(_fallo ? Iconos::imagen(Icono::sinWifi, Colores::pizarra, 64)
                                       : Iconos::imagen(Icono::listo, Colores::verde, 64));
        _tituloEstado->setText(_fallo ? QStringLiteral("No se pudieron cargar las alertas")
                                      : QStringLiteral("Todo en orden"));
        _textoEstado->setText(_fallo ? QStringLiteral("Revisa tu conexión y vuelve a intentar.")
                                     : QStringLiteral("No hay nada que atender por ahora."));
        return;
    }
    // Cards are appended in server order into a layout that _cargar already emptied.
    for (const Alerta& a : std::as_const(_alertas))
        _tarjetas->addWidget(_tarjeta(a));
}

QWidget* PantallaAlertas::_tarjeta(const Alerta& a)
{
    const std::optional<bool> accion = _accionDe(a);
    const QColor color = colorDe(a.severidad);
    const QString tono = tonoDe(a.severidad);
    QFrame* t = nullptr;
    // Credit alerts get a tappable card; only the overdue-or-upcoming flag is captured, by value,
    // so the tap handler does not depend on the Alerta.
    if (accion) {
        auto* tocable = new TarjetaTocable;
        const bool vencidas = *accion;
        connect(tocable, &TarjetaTocable::tocada, this, [this, vencidas] { _abrirRecordatorios(vencidas); });
        t = tocable;
    } else {
        t = new QFrame;
        // Cards without an action get only the card style role and no tap handling.
        t->setProperty("rol", QStringLiteral("tarjeta"));
    }
    t->setObjectName(QStringLiteral("tarjetaAlerta"));
    // Type and color are set as dynamic properties on each card.
    t->setProperty("tipo", a.tipo);
    t->setProperty("color", color);
    auto* fila = new QHBoxLayout(t);
    fila->setContentsMargins(14, 12, 12, 12);
    fila->setSpacing(12);

    auto* icono = new Etiqueta(t);
    icono->setObjectName(QStringLiteral("iconoAlerta"));
    icono->setPixmap(PiezasInventario::baldosa(iconoDe(a.tipo), color, 44));
    fila->addWidget(icono, 0, Qt::AlignTop);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = new Etiqueta(a.titulo, t);
    titulo->setObjectName(QStringLiteral("tituloAlerta"));
    titulo->setProperty("rol", QStringLiteral("tituloAlerta"));
    titulo->setWordWrap(true);
    textos->addWidget(titulo);
    auto* detalle = new Etiqueta(a.detalle, t);
    detalle->setObjectName(QStringLiteral("detalleAlerta"));
    detalle->setProperty("rol", QStringLiteral("detalleAlerta"));
    detalle->setWordWrap(true);
    textos->addWidget(detalle);
    // Amount and count are optional: the sample "alto_flujo" alert (count 0, amount 45200) shows
    // its amount in the "info" tone and no count badge.
    if (a.monto > 0) {
        auto* monto = new Etiqueta(Tarin::pesos(a.monto), t);
        monto->setObjectName(QStringLiteral("montoAlerta"));
        monto->setProperty("rol", QStringLiteral("montoAlerta"));
        monto->setProperty("tono", tono);
        textos->addWidget(monto);
    }
    fila->addLayout(textos, 1);

    // The badge is 22 px tall and never narrower than that, so larger counts widen it.
    if (a.cantidad >= 1) {
        auto* conteo = new Etiqueta(QString::number(a.cantidad), t);
        conteo->setObjectName(QStringLiteral("conteoAlerta"));
        conteo->setProperty("rol", QStringLiteral("conteoAlerta"));
        conteo->setProperty("tono", tono);
        conteo->setAlignment(Qt::AlignCenter);
        conteo->setFixedHeight(22);
        conteo->setMinimumWidth(22);
        fila->addWidget(conteo, 0, Qt::AlignVCenter);
    }
    // Only actionable cards get the trailing chevron.
    if (accion) {
        auto* chevron = new Etiqueta(t);
        chevron->setObjectName(QStringLiteral("chevronAlerta"));
        chevron->setPixmap(Iconos::imagen(Icono::siguiente, Colores::pizarra, 22));
        fila->addWidget(chevron);
    }
    return t;
}

void PantallaAlertas::_abrirRecordatorios(bool vencidas)
{
    Navegador* nav = navegador();
    // Without a navigator the tap does nothing.
    if (!nav) return;
    // The reminders screen reuses this screen's connection and opens on overdue or upcoming
    // credits according to the flag.
    nav->mostrar(new PantallaRecordatoriosCredito(_odoo, vencidas));
}

namespace {
// Builds one alert object for a scripted reply; the severity key is added only when a non-empty
// text is given.
QJsonObject alerta(const char* tipo, const char* severidad, const char* titulo, const char* detalle,
                   int cantidad, double monto)
{
    QJsonObject o{{QStringLiteral("tipo"), QString::fromLatin1(tipo)},
                  {QStringLiteral("titulo"), QString::fromUtf8(titulo)},
                  {QStringLiteral("detalle"), QString::fromUtf8(detalle)},
                  {QStringLiteral("cantidad"), cantidad},
                  {QStringLiteral("monto"), monto}};
    if (*severidad) o.insert(QStringLiteral("severidad"), QString::fromLatin1(severidad));
    return o;
}
} // namespace

// Scenario with one alert of each known type plus an unknown one, covering every icon and color,
// the optional amount and count, and both tappable credit cards.
TARIN_RECORRIDO("alertas", [](ContextoRecorrido& c) {
    c.responder(
        QStringLiteral("pos.order"), QStringLiteral("alertas_app"),
        QJsonArray{
            alerta("credito_vencido", "alta", "Créditos vencidos", "3 clientes pasaron la fecha de pago", 3,
                   12450.5),
            alerta("credito_por_vencer", "media", "Créditos por vencer", "Vencen en los próximos 7 días", 2,
                   3800),
            alerta("bajo_inventario", "media", "Poco inventario", "7 productos con 5 o menos en existencia",
                   7, 0),
            alerta("alto_flujo", "", "Mucho efectivo en caja", "Considera hacer un retiro de caja", 0, 45200),
            alerta("encf_bajo", "alta", "Quedan pocos e-CF", "Pide una nueva secuencia a la DGII", 15, 0),
            alerta("otro", "", "Recordatorio", "Revisa los precios de la semana", 0, 0)});
    return new PantallaAlertas(c.odoo);
})
TARIN_RECORRIDO("alertas_vacia", [](ContextoRecorrido& c) {
    c.responder(QStringLiteral("pos.order"), QStringLiteral("alertas_app"), QJsonArray{});
    return new PantallaAlertas(c.odoo);
})
// Sin guion el servidor de muestra contesta un error: la pantalla de falla.
TARIN_RECORRIDO("alertas_falla", [](ContextoRecorrido& c) { return new PantallaAlertas(c.odoo); })
