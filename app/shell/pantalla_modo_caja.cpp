/*
 * Shows and edits the store-wide "modo caja" flag. The constructor builds a hidden content block
 * behind a loading indicator and starts _cargar. _cargar syncs the flag from the server, sets the
 * switch and swaps the indicator for the content. A user toggle launches _cambiar, which saves to
 * the server with the switch disabled and restores the old position on failure. Both coroutines
 * check a QPointer after awaiting because the screen may close meanwhile.
 */
#include "app/shell/pantalla_modo_caja.h"

#include "app/shell/fila_funcion.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "app/ui/interruptor.h"
#include "core/shell/modo_caja.h"
#include "core/shell/tarin.h"

#include <QLabel>
#include <QVBoxLayout>

PantallaModoCaja::PantallaModoCaja(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaModoCaja"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(QStringLiteral("Modo caja / Admin"), this));
    auto* cuerpo = new QWidget(this);
    fuera->addWidget(cuerpo, 1);
    QVBoxLayout* caja = Formulario::columnaCentrada(cuerpo, 560);
    _cargando = new Cargando(cuerpo);
    caja->addWidget(_cargando, 0, Qt::AlignHCenter);

    _contenido = new QWidget(cuerpo);
    auto* c = new QVBoxLayout(_contenido);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(10);
    auto* titulo = new Etiqueta(QStringLiteral("Modo caja"), _contenido);
    titulo->setProperty("rol", QStringLiteral("tituloGrande"));
    c->addWidget(titulo);
    auto* texto = new Etiqueta(QStringLiteral("La app entra directo a VENDER. El dashboard, las ventas del día, la entrada "
                                            "de productos y la configuración quedan detrás del PIN de un cajero "
                                            "administrador."),
                             _contenido);
    texto->setWordWrap(true);
    c->addWidget(texto);
    _fila = new FilaFuncion(Icono::candado, QStringLiteral("Entrar a Ventas por defecto (modo caja)"), QString(),
                            _contenido);
    _fila->setObjectName(QStringLiteral("filaModoCaja"));
    // The save is started detached through tarin::lanzar, so the handler returns at once.
    connect(_fila, &FilaFuncion::cambiado, this, [this](bool v) { tarin::lanzar(_cambiar(v)); });
    c->addWidget(_fila);
    auto* info = new Etiqueta(QStringLiteral("¿Qué PIN abre la configuración? El del cajero que marques como "
                                           "administrador en Más → Cajeros. Es el mismo PIN con que ese cajero entra a "
                                           "la caja: no hay un PIN aparte."),
                            _contenido);
    info->setProperty("rol", QStringLiteral("cajaInfo"));
    info->setWordWrap(true);
    c->addWidget(info);
    // Stays hidden until _cargar has the server's value, so the switch is never shown in a wrong
    // position.
    _contenido->hide();
    caja->addWidget(_contenido);
    caja->addStretch();
    tarin::lanzar(_cargar());
}

QCoro::Task<> PantallaModoCaja::_cargar()
{
    QPointer vivo(this);
    co_await ModoCaja::sincronizar(_odoo);
    if (!vivo) co_return;
    _fila->fijarValor(ModoCaja::activo());
    _cargando->detener();
    _contenido->show();
}

QCoro::Task<> PantallaModoCaja::_cambiar(bool activo)
{
    QPointer vivo(this);
    // The OdooPtr is copied into the coroutine frame, so the request keeps its handle even if the
    // screen, and _odoo with it, is destroyed during the await.
    OdooPtr odoo = _odoo;
    // Disabling the switch prevents a second toggle while the first save is pending.
    _fila->interruptor()->setEnabled(false);
    bool ok = true;
    try {
        co_await ModoCaja::fijarModo(odoo, activo);
    } catch (...) {
        ok = false;
    }
    if (!vivo) co_return;
    if (ok) {
        Aviso::mostrar(this, QStringLiteral("Guardado para toda la tienda. En cada equipo se aplica al reiniciar."),
                       Aviso::Exito);
    } else {
        // Restoring the previous position through fijarValor emits no cambiado, so no new save is
        // launched.
        _fila->fijarValor(!activo);
        Aviso::mostrar(this, QStringLiteral("No se pudo guardar en la tienda. Revisa la conexión."), Aviso::Error);
    }
    _fila->interruptor()->setEnabled(true);
}

// The sample answers config_caja_app with modo_caja true, so the screen opens with the switch on.
TARIN_RECORRIDO("modo_caja", [](ContextoRecorrido& c) {
    c.responder(QStringLiteral("pos.order"), QStringLiteral("config_caja_app"),
                QJsonObject{{QStringLiteral("modo_caja"), true}});
    return new PantallaModoCaja(c.odoo);
})
