/*
 * Builds the audit screen that shows each register's state as a card and lets a closing count be
 * started on any open one. The constructor lays out an app bar with a refresh action and a
 * pull-to-refresh list, then starts _cargar, which both refresh paths also call. _cargar asks the
 * server for every register's state, sorts the list, stores it in _cajas and rebuilds the cards
 * through _mostrar; a load is shown only when CargasLista::terminar accepts its number. Each open
 * card's close button runs _cerrar, which disables every close button through _fijarCerrando until
 * the dialog ends, and reloads only when a register was actually closed.
 */
#include "app/register/pantalla_cajas_cajeros.h"

#include "app/register/dialogos_caja.h"
#include "app/register/piezas_caja.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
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
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maps a card tone to the padlock tone. Gris, and any value the switch does not handle, falls
// through to the grey padlock.
IconoCandado::Tono tonoCandado(CajaCajero::Tono t)
{
    switch (t) {
    case CajaCajero::Tono::Verde:
        return IconoCandado::Tono::Verde;
    case CajaCajero::Tono::Rojo:
        return IconoCandado::Tono::Rojo;
    case CajaCajero::Tono::Gris:
        break;
    }
    return IconoCandado::Tono::Gris;
}

// Same mapping, but to the tone name given to PiezasCaja::fijarTono for the status label: Verde
// gives "exito", Rojo gives "error", anything else gives "gris".
QString tonoTexto(CajaCajero::Tono t)
{
    switch (t) {
    case CajaCajero::Tono::Verde:
        return QStringLiteral("exito");
    case CajaCajero::Tono::Rojo:
        return QStringLiteral("error");
    case CajaCajero::Tono::Gris:
        break;
    }
    return QStringLiteral("gris");
}

} // namespace

PantallaCajasCajeros::PantallaCajasCajeros(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaCajasCajeros"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Cajas por cajero"), this);
    _refrescar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                      QStringLiteral("botonActualizar"));
    // The app-bar button and the list's pull gesture both start a fresh _cargar, and the load
    // numbers from _cargas decide which of several overlapping loads gets shown.
    connect(_refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaCajas"));
    _lista->cuerpo()->setContentsMargins(16, 16, 16, 24);
    _lista->cuerpo()->setSpacing(12);
    QVBoxLayout* columna = PiezasCaja::columnaCentrada(_lista->cuerpo());
    columna->setSpacing(12);
    _giro = new Cargando(nullptr, 32);
    columna->addWidget(_giro, 0, Qt::AlignHCenter);
    // Stays hidden until a load ends with no registers; each new load hides it again at its start.
    _vacio = new Etiqueta(QStringLiteral("Sin cajas registradas"));
    _vacio->setObjectName(QStringLiteral("textoSinCajas"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->hide();
    columna->addWidget(_vacio);
    // Holds only the cards, so _mostrar can empty it without touching the spinner or the empty
    // label.
    _tarjetas = new QVBoxLayout;
    _tarjetas->setSpacing(12);
    columna->addLayout(_tarjetas);
    caja->addWidget(_lista, 1);
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    // Built only after the list, spinner and refresh button exist, because CargasLista receives
    // all three. cargando() and _cargar dereference it, so it has to be set before the first load
    // below.
    _cargas.emplace(_lista, _giro, _refrescar);

    tarin::lanzar(_cargar());
}

// After the await the screen may already be gone, which the QPointer check catches, and a load
// whose number terminar rejects ends without touching _cajas.
QCoro::Task<> PantallaCajasCajeros::_cargar()
{
    QPointer vivo(this);
    const int numero = _cargas->empezar();
    _vacio->hide();
    QList<CajaCajero> cajas = co_await _odoo->cajasEstado(); // nunca falla: vacía
    if (!vivo) co_return;
    if (!_cargas->terminar(numero)) co_return;
    // The list is sorted before it is stored, so cajas() and the card order agree.
    ordenarCajas(cajas);
    _cajas = cajas;
    _mostrar();
}

// Rebuilds every card from _cajas. Old cards are taken out of the layout and handed to
// deleteLater, so their destruction waits for the event loop.
void PantallaCajasCajeros::_mostrar()
{
    while (QLayoutItem* item = _tarjetas->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    _vacio->setVisible(_cajas.isEmpty());
    for (const CajaCajero& c : std::as_const(_cajas))
        _tarjetas->addWidget(_tarjeta(c));
    // New close buttons start out enabled, so the current _cerrando state is applied again.
    // Without this, a reload during an open close dialog would re-enable them.
    _fijarCerrando(_cerrando);
}

// Builds one card with a header row holding the padlock, the cashier's name and the status text.
// Only an open register also gets the sales figures, an optional warning and a close button. When
// a cashier id is present, it is stored as a property on the card.
QWidget* PantallaCajasCajeros::_tarjeta(const CajaCajero& c)
{
    const EstadoCaja& e = c.estado;
    auto* t = new Tarjeta;
    t->setObjectName(QStringLiteral("tarjetaCaja"));
    if (c.cajeroId) t->setProperty("cajeroId", *c.cajeroId);
    QVBoxLayout* caja = t->cuerpo();

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    arriba->addWidget(new IconoCandado(e.abierta, tonoCandado(c.tono()), t));
    auto* nombre = new Etiqueta(c.cajero, t);
    nombre->setObjectName(QStringLiteral("nombreCaja"));
    nombre->setProperty("rol", QStringLiteral("nombreCajero"));
    arriba->addWidget(nombre, 1);
    auto* estado = new Etiqueta(c.etiqueta(), t);
    estado->setObjectName(QStringLiteral("estadoCaja"));
    PiezasCaja::fijarTono(estado, tonoTexto(c.tono()));
    arriba->addWidget(estado);
    caja->addLayout(arriba);

    // A closed register shows only the header row.
    if (!e.abierta) return t;

    caja->addWidget(PiezasCaja::fila(QStringLiteral("Ventas"), QString::number(e.ventas),
                                     QStringLiteral("valorVentas"), t));
    caja->addWidget(
        PiezasCaja::fila(QStringLiteral("Total"), Tarin::pesos(e.total), QStringLiteral("valorTotal"), t));
    caja->addWidget(PiezasCaja::fila(QStringLiteral("Efectivo esperado"), Tarin::pesos(e.efectivoEsperado),
                                     QStringLiteral("valorEsperado"), t));
    // The credit row appears only for a positive amount; zero or negative credit is left out.
    if (e.credito > 0)
        caja->addWidget(PiezasCaja::fila(QStringLiteral("A crédito"), Tarin::pesos(e.credito),
                                         QStringLiteral("valorCredito"), t));
    // An empty aviso() means no warning label at all.
    if (const QString aviso = c.aviso(); !aviso.isEmpty()) {
        auto* l = new Etiqueta(aviso, t);
        l->setObjectName(QStringLiteral("avisoCaja"));
        l->setWordWrap(true);
        PiezasCaja::fijarTono(l, QStringLiteral("error"));
        caja->addWidget(l);
    }
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar caja (arqueo)"), t);
    cerrar->setObjectName(QStringLiteral("botonCerrarCaja"));
    cerrar->setProperty("rol", QStringLiteral("secundario"));
    // The lambda captures a copy of the CajaCajero, so _cerrar works on that snapshot even if a
    // reload replaces _cajas meanwhile.
    connect(cerrar, &QPushButton::clicked, this, [this, c] { tarin::lanzar(_cerrar(c)); });
    caja->addWidget(cerrar);
    return t;
}

// Finds the close buttons by object name among all children. That reaches every current card, and
// also any removed card that has not been deleted yet.
void PantallaCajasCajeros::_fijarCerrando(bool si)
{
    _cerrando = si;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("botonCerrarCaja")))
        b->setEnabled(!si);
}

// Only one close dialog runs at a time: a click while _cerrando is set returns at once. Any
// exception from the dialog becomes text in a four-second error notice. When the dialog reports
// the register closed, the list is reloaded and this coroutine waits for that load.
QCoro::Task<> PantallaCajasCajeros::_cerrar(CajaCajero c)
{
    if (_cerrando) co_return;
    QPointer vivo(this);
    _fijarCerrando(true);
    bool cerrada = false;
    QString error;
    try {
        cerrada = co_await dialogoCerrarCaja(this, _odoo, c.estado, OpcionesCerrarCaja::auditoria(c));
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    // If the screen was destroyed while the dialog was open, nothing else is touched.
    if (!vivo) co_return;
    _fijarCerrando(false);
    if (!error.isEmpty()) Aviso::mostrar(this, error, Aviso::Error, 4000);
    if (cerrada) co_await _cargar();
}

// Walkthrough entry "cajas_cajeros". When the context can answer server calls, it prepares a fixed
// answer to pos.order's cajas_estado_app with four registers, then builds the screen on the
// context's connection.
TARIN_RECORRIDO("cajas_cajeros", ([](ContextoRecorrido& c) {
                    if (c.responder) {
                        const auto caja = [](int id, const char* cajero, bool abierta, bool deHoy, int dias,
                                             double total, int ventas) {
                            // efectivo_esperado is 70% of the total plus 2000, so the register
                            // with total 4210 expects 2947 + 2000 = 4947. Credit is 350 for an
                            // open register and 0 for a closed one.
                            return QJsonObject{{QStringLiteral("cajero_id"), id},
                                               {QStringLiteral("cajero"), QString::fromUtf8(cajero)},
                                               {QStringLiteral("abierta"), abierta},
                                               {QStringLiteral("de_hoy"), deHoy},
                                               {QStringLiteral("dias_abierta"), dias},
                                               {QStringLiteral("fecha_apertura"),
                                                QStringLiteral("2026-03-0%1").arg(9 - dias)},
                                               {QStringLiteral("ventas"), ventas},
                                               {QStringLiteral("total"), total},
                                               {QStringLiteral("efectivo_esperado"), total * 0.7 + 2000},
                                               {QStringLiteral("credito"), abierta ? 350.0 : 0.0},
                                               {QStringLiteral("maneja_efectivo"), true}};
                        };
                        // The samples are a closed register, an open one from today and two open
                        // since earlier days; the order on screen is whatever ordenarCajas makes
                        // of them.
                        c.responder(QStringLiteral("pos.order"), QStringLiteral("cajas_estado_app"),
                                    QJsonArray{caja(2, "José Peña", false, true, 0, 0, 0),
                                               caja(1, "María Rodríguez", true, true, 0, 15890.5, 29),
                                               caja(3, "Luis", true, false, 3, 4210, 9),
                                               caja(4, "Carmen Contreras", true, false, 1, 820, 3)});
                    }
                    return new PantallaCajasCajeros(c.odoo);
                }))
