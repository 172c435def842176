/*
 * Hosts the main area: status strips stacked above a frame that holds one face chosen from the
 * current state. The faces are tabs, sell-only, accounting or an expired register. State fields
 * such as _modoCaja, _modoAdmin, _cajero and _cajaVencida are changed by coroutines launched from
 * the constructor, timers and buttons. These paths end in _actualizarCara, which refreshes the
 * strips and rebuilds the face only when something it depends on changed. A startup chain runs
 * once, after the first show.
 */
#include "app/shell/pantalla_principal.h"

#include "app/accounting/pantalla_contabilidad_hub.h"
#include "app/inventory/pantalla_alertas.h"
#include "app/platform/notificaciones.h"
#include "app/register/pantalla_corte.h"
#include "app/selling/muestras_catalogo.h"
#include "app/selling/pantalla_vender.h"
#include "app/shell/barra_inferior.h"
#include "app/shell/cara_caja_vencida.h"
#include "app/shell/dialogos_turno.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/shell/tab_inicio.h"
#include "app/shell/tab_mas.h"
#include "app/ui/aviso.h"
#include "app/ui/etiqueta.h"
#include "core/checkout/cola_offline.h"
#include "core/inventory/alerta.h"
#include "core/platform/ajustes.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/selling/contador_catalogo.h"
#include "core/shell/modo_caja.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Creates a hidden strip with a stretching label and appends it to caja, so strips stack in
// creation order. The label is handed back through texto and named after the strip plus "Texto",
// which the sample below looks up.
QWidget* franja(QWidget* padre, const QString& nombre, QLabel** texto, QVBoxLayout* caja)
{
    auto* f = new QWidget(padre);
    f->setObjectName(nombre);
    f->setProperty("rol", QStringLiteral("franja"));
    f->setAttribute(Qt::WA_StyledBackground, true);
    auto* fila = new QHBoxLayout(f);
    // 44 de alto con botones de 40: cada franja quita lo menos posible a la pantalla de venta
    fila->setContentsMargins(14, 2, 8, 2);
    *texto = new Etiqueta(f);
    (*texto)->setObjectName(nombre + QStringLiteral("Texto"));
    // Varias partes juntas no empujan el botón fuera de una caja de 1024: pasan a una segunda línea.
    (*texto)->setWordWrap(true);
    fila->addWidget(*texto, 1);
    caja->addWidget(f);
    f->hide();
    return f;
}

// Appends the button to the strip's own layout after the label, so buttons line up on the right in
// creation order.
QPushButton* botonFranja(QWidget* f, const QString& texto, const QString& nombre)
{
    auto* b = new QPushButton(texto, f);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("franja"));
    b->setCursor(Qt::PointingHandCursor);
    f->layout()->addWidget(b);
    return b;
}

} // namespace

PantallaPrincipal::PantallaPrincipal(OdooPtr odoo, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("pantallaPrincipal"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);

    // Franjas, en este orden: sin conexión (cola), cajero, modo caja.
    _franjaCola = franja(this, QStringLiteral("franjaCola"), &_textoCola, caja);
    _franjaCola->setProperty("tono", QStringLiteral("cian"));
    connect(botonFranja(_franjaCola, QStringLiteral("Sincronizar ahora"), QStringLiteral("botonSincronizar")),
            &QPushButton::clicked, this, [this] { tarin::lanzar(_sincronizarCola(true)); });
    // Changes in the queue count and in server reachability refresh only the strips, not the face.
    connect(&ColaOffline::de(), &ColaOffline::conteoCambiado, this, &PantallaPrincipal::_actualizarFranjas);
    connect(&CatalogoSinRed::de(), &CatalogoSinRed::sinServidorCambiado, this,
            &PantallaPrincipal::_actualizarFranjas);
    _franjaCajero = franja(this, QStringLiteral("franjaCajero"), &_textoCajero, caja);
    botonFranja(_franjaCajero, QStringLiteral("Cambiar cajero"), QStringLiteral("botonCambiarCajero"));
    connect(_franjaCajero->findChild<QPushButton*>(QStringLiteral("botonCambiarCajero")),
            &QPushButton::clicked, this, [this] { tarin::lanzar(_quizasCajero()); });
    botonFranja(_franjaCajero, QStringLiteral("Administración"), QStringLiteral("botonAdministracion"));
    connect(_franjaCajero->findChild<QPushButton*>(QStringLiteral("botonAdministracion")),
            &QPushButton::clicked, this, [this] { tarin::lanzar(_administracion(true)); });

    _franjaCaja = franja(this, QStringLiteral("franjaCaja"), &_textoCaja, caja);
    _botonCaja = botonFranja(_franjaCaja, QString(), QStringLiteral("botonFranjaCaja"));
    // One button with two roles. In admin mode it locks the register and sets _pestana to 1, the
    // selling tab, for when tabs are next shown. Otherwise it asks for the admin password. Its
    // text is set in _actualizarFranjas.
    connect(_botonCaja, &QPushButton::clicked, this, [this] {
        if (_modoAdmin) {
            // "Bloquear caja"
            AdminDesbloqueado::fijar(false);
            _modoAdmin = false;
            _pestana = 1;
            _actualizarCara();
        } else {
            tarin::lanzar(_administracion(false));
        }
    });

    _marco = new QWidget(this);
    auto* cajaMarco = new QVBoxLayout(_marco);
    cajaMarco->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(_marco, 1);

    _reloj60 = new QTimer(this);
    _reloj60->setInterval(60 * 1000);
    connect(_reloj60, &QTimer::timeout, this, [this] {
        // Every minute, syncs quietly, and only when something is queued.
        if (ColaOffline::de().conteo() > 0) tarin::lanzar(_sincronizarCola(false));
    });
    _reloj300 = new QTimer(this);
    _reloj300->setInterval(300 * 1000);
    connect(_reloj300, &QTimer::timeout, this, [this] {
        // Every five minutes, reloads alerts, checks for a day change and refreshes the mirror,
        // each running independently.
        tarin::lanzar(_cargarAlertas());
        tarin::lanzar(_revisarCambioDeDia());
        _refrescarEspejo();
    });

    // Un producto editado, archivado o duplicado entra al espejo enseguida: sin servidor, la caja no
    // debe vender lo archivado ni a un precio viejo.
    connect(&catalogoDirty(), &ContadorCatalogo::cambio, this, [this] { _refrescarEspejo(); });

    // Al abrir, sin esperarse entre sí.
    tarin::lanzar(_cargarModoCaja());
    tarin::lanzar(_cargarAlertas());
    // Solo cuenta y manda las ventas de esta tienda; las de otra esperan a que se entre a ella.
    ColaOffline::de().usarTienda(_odoo->servidor, _odoo->base);
    tarin::lanzar(_sincronizarCola(false));
    _refrescarEspejo();
    _reloj60->start();
    _reloj300->start();
    // This first call runs before the modo caja read finishes, with the fields at their initial
    // values. _cargarModoCaja calls it again once the flag is known.
    _actualizarCara();
}

PantallaPrincipal::~PantallaPrincipal() = default;

void PantallaPrincipal::showEvent(QShowEvent* e)
{
    Pantalla::showEvent(e);
    // _arranqueLanzado makes the chain start only on the first show, not each time the screen is
    // uncovered.
    if (_arranqueLanzado) return;
    _arranqueLanzado = true;
    // La cadena corre justo después de mostrarse por primera vez.
    QTimer::singleShot(0, this, [this] { tarin::lanzar(_arranque()); });
}

// The index is stored even when no tab face exists, so it applies when tabs are next built. The
// null checks cover the other faces.
void PantallaPrincipal::seleccionarPestana(int i)
{
    _pestana = i;
    if (_pestanas) _pestanas->setCurrentIndex(i);
    if (_barra) _barra->fijarPestana(i);
}

QCoro::Task<> PantallaPrincipal::_cargarModoCaja()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    co_await ModoCaja::sincronizar(odoo);
    if (!vivo) co_return;
    _modoCaja = ModoCaja::activo();
    // Without modo caja the app runs unlocked as admin; with it, admin starts locked. The shared
    // AdminDesbloqueado flag is set to match.
    _modoAdmin = !_modoCaja;
    AdminDesbloqueado::fijar(!_modoCaja);
    _actualizarCara();
}

QCoro::Task<> PantallaPrincipal::_cargarAlertas()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    int n = 0;
    try {
        // Only the number of alerts is kept, and a failed request counts as zero.
        n = int((co_await odoo->alertas()).size());
    } catch (...) {
        n = 0;
    }
    if (!vivo) co_return;
    // Notifies only when the count grows. Going from 2 to 3 notifies with "3 avisos", while 3 to 3
    // or 3 to 1 stays silent. After a failed fetch resets the count to 0, the next successful one
    // notifies again.
    if (n > _conteoAlertas) {
        const QString texto = n == 1 ? QStringLiteral("Tienes 1 aviso pendiente. Toca la campana.")
                                     : QStringLiteral("Tienes %1 avisos pendientes. Toca la campana.").arg(n);
        // A failing notification is swallowed so the count and badge are still updated.
        try {
            Notificaciones::de().mostrar(QStringLiteral("Tarin · alertas"), texto);
        } catch (...) {
        }
    }
    _conteoAlertas = n;
    if (_barra) _barra->fijarAlertas(n);
}

QCoro::Task<> PantallaPrincipal::_cargarLogo()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const auto logo = co_await odoo->logoEmpresa();
    // The logo is applied only if one came back and a tab bar exists at that moment; under any
    // other face it is dropped.
    if (vivo && logo && _barra) _barra->fijarLogo(*logo);
}

QCoro::Task<> PantallaPrincipal::_administracion(bool desdeCajero)
{
    QPointer vivo(this);
    const bool ok = co_await verificarAdminPin(this, _odoo);
    // A wrong or cancelled password leaves every field as it was.
    if (!vivo || !ok) co_return;
    AdminDesbloqueado::fijar(true);
    _modoAdmin = true;
    if (desdeCajero) {
        // Coming from the cashier strip, the cashier is cleared and the tabs open on index 0.
        _cajero.reset();
        _pestana = 0;
    }
    _actualizarCara();
}

QCoro::Task<> PantallaPrincipal::_abrirAlertas()
{
    QPointer vivo(this);
    Navegador* nav = navegador();
    if (!nav) co_return;
    co_await nav->empujar(new PantallaAlertas(_odoo));
    // After the alerts screen closes, the count is reloaded so the badge reflects what was handled
    // there.
    if (vivo) co_await _cargarAlertas();
}

QCoro::Task<> PantallaPrincipal::_sincronizarCola(bool conAviso)
{
    QPointer vivo(this);
    const OdooPtr odoo = _odoo;
    int registradas = 0;
    try {
        registradas = co_await ColaOffline::de().sincronizar(odoo);
    } catch (...) {
        // Un fallo de la pasada entera no se muestra
        co_return;
    }
    // Nothing is shown unless asked for and at least one sale went through, so calls from the
    // timer and the constructor stay silent.
    if (!vivo || !conAviso || registradas < 1) co_return;
    Aviso::mostrar(this,
                   QString::number(registradas) + (registradas == 1
                                                       ? QStringLiteral(" venta sincronizada.")
                                                       : QStringLiteral(" ventas sincronizadas.")),
                   Aviso::Exito);
}

void PantallaPrincipal::_refrescarEspejo()
{
    // El espejo del catálogo de esta tienda: carga completa la primera vez, luego lo que cambió. Las
    // pruebas de pantallas lo apagan para que sus llamadas no se mezclen con las que cuentan.
    if (qEnvironmentVariableIntValue("TARIN_SIN_ESPEJO") == 1) return;
    tarin::lanzar(CatalogoSinRed::de().refrescar(_odoo));
}

void PantallaPrincipal::_actualizarFranjas()
{
    const ColaOffline& cola = ColaOffline::de();
    const int pendientes = cola.conteo();
    QStringList partes;
    const bool sinServidor = CatalogoSinRed::de().sinServidor();
    // Parts are joined with " · ". For example, no server with two pending sales gives "Sin
    // conexión: se vende con el catálogo guardado · 2 ventas sin sincronizar".
    if (sinServidor) partes << QStringLiteral("Sin conexión: se vende con el catálogo guardado");
    if (pendientes >= 1)
        partes << QString::number(pendientes) + (pendientes == 1 ? QStringLiteral(" venta sin sincronizar")
                                                                 : QStringLiteral(" ventas sin sincronizar"));
    // Las de otra tienda de este equipo se nombran aparte: se mandan al entrar a esa tienda.
    for (auto it = cola.deOtrasTiendas().cbegin(); it != cola.deOtrasTiendas().cend(); ++it)
        partes << QString::number(it.value()) + QStringLiteral(" de la tienda ") + it.key() +
                      (it.value() == 1 ? QStringLiteral(" (se envía al entrar a ella)")
                                       : QStringLiteral(" (se envían al entrar a ella)"));
    // The strip appears whenever there is any part, but its sync button appears only when this
    // store has pending sales. Sales of other stores alone show text without the button.
    _franjaCola->setVisible(!partes.isEmpty());
    _textoCola->setText(partes.join(QStringLiteral(" · ")));
    if (auto* b = _franjaCola->findChild<QWidget*>(QStringLiteral("botonSincronizar")))
        b->setVisible(pendientes >= 1);
    _franjaCajero->setVisible(_cajero.has_value());
    if (_cajero) _textoCajero->setText(QStringLiteral("Cajero: ") + _cajero->nombre);
    // The register strip needs no cashier signed in, while the cashier strip needs one, so this
    // code never shows both.
    const bool caja = _modoCaja && !_cajero;
    _franjaCaja->setVisible(caja);
    if (caja) {
        _textoCaja->setText(_modoAdmin ? QStringLiteral("Administrador")
                                       : QStringLiteral("Modo caja · Ventas"));
        _botonCaja->setText(_modoAdmin ? QStringLiteral("Bloquear caja") : QStringLiteral("Admin"));
    }
}

void PantallaPrincipal::_actualizarCara()
{
    // Priority order: expired register, then an accounting cashier, then any cashier or a locked
    // modo caja, otherwise tabs. For example, modo caja unlocked as admin with no cashier gives
    // tabs.
    Cara nueva = Cara::Pestanas;
    if (_cajaVencida)
        nueva = Cara::CajaVencida;
    else if (_cajero && _cajero->esContable)
        nueva = Cara::Contabilidad;
    else if (_cajero || (_modoCaja && !_modoAdmin))
        nueva = Cara::SoloVender;
    _actualizarFranjas();
    // For the same tab face, the existing widgets and their state are kept and only the tab is
    // reselected.
    if (_contenido && nueva == _cara && nueva == Cara::Pestanas) {
        seleccionarPestana(_pestana);
        return;
    }
    const std::optional<int> cajeroId = _cajero ? std::optional<int>(_cajero->id) : std::nullopt;
    // Sell-only is rebuilt only when the cashier id changes, because PantallaVender receives it at
    // construction.
    if (_contenido && nueva == _cara && nueva == Cara::SoloVender && cajeroId == _cajeroEnCara) return;
    // El centro de contabilidad lleva el nombre del contable y la tarjeta de crédito: se rehace si cambian.
    if (_contenido && nueva == _cara && nueva == Cara::Contabilidad && cajeroId == _cajeroEnCara &&
        _creditoHabilitado == _creditoEnCara)
        return;
    _cara = nueva;
    _cajeroEnCara = cajeroId;
    _creditoEnCara = _creditoHabilitado;
    // The old face is hidden at once but deleted later, so code still running from one of its own
    // signals is not cut off mid-call.
    if (_contenido) {
        _contenido->hide();
        _contenido->deleteLater();
    }
    // Both belong to the old face. _crearPestanas sets them again if the new face is tabs.
    _pestanas = nullptr;
    _barra = nullptr;
    _contenido = _crearCara(nueva);
    _marco->layout()->addWidget(_contenido);
    _contenido->show();
}

QWidget* PantallaPrincipal::_crearCara(Cara c)
{
    switch (c) {
    case Cara::CajaVencida: {
        auto* v = new CaraCajaVencida(*_cajaVencida, _marco);
        connect(v, &CaraCajaVencida::cerrarPedido, this, [this] { tarin::lanzar(_resolverCajaVencida()); });
        connect(v, &CaraCajaVencida::actualizarPedido, this, [this] { tarin::lanzar(_quizasAbrirCaja()); });
        return v;
    }
    case Cara::Contabilidad:
        // Su "Salir" vuelve a elegir cajero.
        return new PantallaContabilidadHub(_odoo, _creditoHabilitado, _cajero ? _cajero->nombre : QString(),
                                           [this] { tarin::lanzar(_quizasCajero()); }, _marco);
    case Cara::SoloVender:
        // _cajeroEnCara was already set to the current cashier id above.
        return new PantallaVender(_odoo, _empresa, _cajeroEnCara, _marco);
    case Cara::Pestanas:
        break;
    }
    return _crearPestanas();
}

QWidget* PantallaPrincipal::_crearPestanas()
{
    auto* cara = new QWidget(_marco);
    cara->setObjectName(QStringLiteral("caraPestanas"));
    auto* caja = new QVBoxLayout(cara);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    _pestanas = new QStackedWidget(cara);
    _pestanas->setObjectName(QStringLiteral("pestanas"));
    // Las cuatro viven lado a lado y cada una conserva su estado.
    _pestanas->addWidget(new TabInicio(_odoo, _empresa, _pestanas));
    // Tab order fixes the indices used by _pestana: 0 TabInicio, 1 PantallaVender, 2
    // PantallaCorte, 3 TabMas.
    _pestanas->addWidget(new PantallaVender(_odoo, _empresa, std::nullopt, _pestanas));
    _pestanas->addWidget(new PantallaCorte(_odoo, false, _pestanas));
    _pestanas->addWidget(new TabMas(_odoo, _empresa, _pestanas));
    caja->addWidget(_pestanas, 1);
    _barra = new BarraInferior(cara);
    caja->addWidget(_barra);
    connect(_barra, &BarraInferior::pestanaElegida, this, &PantallaPrincipal::seleccionarPestana);
    connect(_barra, &BarraInferior::alertasPedidas, this, [this] { tarin::lanzar(_abrirAlertas()); });
    // The new bar gets the last known alert count and tab, and the logo is fetched again because
    // the bar is new.
    _barra->fijarAlertas(_conteoAlertas);
    seleccionarPestana(_pestana);
    tarin::lanzar(_cargarLogo());
    return cara;
}

namespace {
// La tienda de muestra: catálogo, caja abierta de hoy, sin cajeros y con un aviso de inventario.
PantallaPrincipal* muestraPrincipal(ContextoRecorrido& c)
{
    // Sets canned server responses before the screen is built, so the constructor's first requests
    // can receive them.
    MuestrasCatalogo::programar(c);
    c.responder(QStringLiteral("pos.order"), QStringLiteral("alertas_app"),
                QJsonArray{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("bajo_inventario")}}});
    c.responder(QStringLiteral("pos.order"), QStringLiteral("config_caja_app"),
                QJsonObject{{QStringLiteral("modo_caja"), false}});
    c.responder(QStringLiteral("pos.order"), QStringLiteral("cajeros_login_app"), QJsonArray{});
    c.responder(QStringLiteral("pos.order"), QStringLiteral("estado_caja_app"),
                QJsonObject{{QStringLiteral("abierta"), true}, {QStringLiteral("de_hoy"), true}});
    c.responder(QStringLiteral("product.template"), QStringLiteral("search_count"), 12);
    c.responder(QStringLiteral("product.template"), QStringLiteral("features"), QJsonObject{});
    // Sin el primer PIN pendiente: la captura es la pantalla, no el diálogo de bienvenida
    Ajustes::de().fijar(QStringLiteral("tarin_onboarding_pin"), true);
    return new PantallaPrincipal(c.odoo, QStringLiteral("Colmado La Esquina"));
}
} // namespace

TARIN_RECORRIDO("principal", [](ContextoRecorrido& c) { return muestraPrincipal(c); })
// El peor caso de alto: dos ventas en cola sin sincronizar y las franjas de cajero y de modo caja a
// la vez sobre las pestañas (en uso nunca coinciden las dos últimas).
TARIN_RECORRIDO("principal_franjas", ([](ContextoRecorrido& c) {
                    const QJsonObject venta{
                        {QStringLiteral("ts"), 1},
                        {QStringLiteral("items"), QJsonObject{{QStringLiteral("101"), 1}}},
                        {QStringLiteral("metodoPago"), QStringLiteral("Efectivo")}};
                    // Queues two copies of the same sale before the screen is built.
                    ColaOffline::de()._guardar({venta, venta});
                    PantallaPrincipal* p = muestraPrincipal(c);
                    // Cuando ya no queda nada que vuelva a elegir las franjas: modo caja leído, inicio del
                    // turno terminado y la cola probada
                    auto* espera = new QTimer(p);
                    espera->setInterval(20);
                    QObject::connect(espera, &QTimer::timeout, p, [p, espera] {
                        // Polls every 20 ms until admin mode is on (modo caja came back false), a
                        // date is known and no sync is running. Only then are the texts forced, so
                        // a later refresh does not hide the strips again.
                        if (!p->modoAdmin() || p->fechaActual().isEmpty() || ColaOffline::de().enCurso())
                            return;
                        espera->stop();
                        p->findChild<QLabel*>(QStringLiteral("franjaCajeroTexto"))
                            ->setText(QStringLiteral("Cajero: Ana"));
                        p->findChild<QLabel*>(QStringLiteral("franjaCajaTexto"))
                            ->setText(QStringLiteral("Administrador"));
                        p->findChild<QPushButton*>(QStringLiteral("botonFranjaCaja"))
                            ->setText(QStringLiteral("Bloquear caja"));
                        // Shows all three strips at once, a combination _actualizarFranjas never
                        // produces.
                        for (const char* f : {"franjaCola", "franjaCajero", "franjaCaja"})
                            p->findChild<QWidget*>(QLatin1String(f))->show();
                    });
                    espera->start();
                    return p;
                }))
