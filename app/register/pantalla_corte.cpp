/*
 * Shows the day's cash cut: a header with today's total and sale count, a card for the store
 * register with its open or close action, buttons to the cash-count and per-cashier screens, and
 * the list of today's sales. _cargar fetches the day's sales, then the register state, and through
 * CargasLista keeps only the latest load. _mostrar replaces the whole content widget each time.
 * Opening or closing goes through _accionCaja, which blocks repeats with _enAccion and reloads
 * once the dialog reports success.
 */
#include "app/register/pantalla_corte.h"

#include "app/register/dialogos_caja.h"
#include "app/register/pantalla_arqueo.h"
#include "app/register/pantalla_cajas_cajeros.h"
#include "app/register/piezas_caja.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PantallaCorte::PantallaCorte(OdooPtr odoo, bool conAtras, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaCorte"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    // conAtras decides whether the bar gets a back arrow.
    auto* barra = new BarraApp(QStringLiteral("Corte de caja"), this, conAtras);
    QToolButton* refrescar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                                  QStringLiteral("botonActualizar"));
    connect(refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaCorte"));
    _lista->cuerpo()->setContentsMargins(16, 16, 16, 24);
    _columna = PiezasCaja::columnaCentrada(_lista->cuerpo());
    _columna->setSpacing(12);
    // The trailing stretch keeps the column at the top when the content is short.
    _lista->cuerpo()->addStretch();
    QWidget* columna = _columna->parentWidget();
    auto* giro = new Cargando(columna, 32);
    _columna->addWidget(giro, 0, Qt::AlignHCenter);
    // Starts empty and hidden; it only shows when the day's sales fail to load.
    _error = Etiqueta::con({}, {}, QStringLiteral("errorCorte"), columna);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setMargin(24);
    PiezasCaja::fijarTono(_error, QStringLiteral("error"));
    _error->hide();
    _columna->addWidget(_error);
    caja->addWidget(_lista, 1);
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    _lista->refrescarConF5De(this);
    // emplace because CargasLista needs the list, spinner and refresh button, which only exist at
    // this point.
    _cargas.emplace(_lista, giro, refrescar);

    tarin::lanzar(_cargar());
}

// Loads in two steps: the day's sales first and, only if they arrived, the register state. A
// failed sales call leaves corte empty and shows the error text. A failed register call is ignored
// and only leaves out the register card. Results of a load overtaken by a newer one are dropped.
QCoro::Task<> PantallaCorte::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // empezar gives this load's number, which terminar later checks against the latest load.
    const int numero = _cargas->empezar();
    _error->hide();
    // Old content is hidden at once, so stale figures are not on screen during the reload.
    if (_contenido) _contenido->hide();

    std::optional<CorteDia> corte;
    QString error;
    try {
        corte = co_await odoo->corteDelDia();
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    // Sin ventas no hay contenido donde poner la caja; la falla del estado solo esconde su tarjeta.
    std::optional<EstadoCaja> estado;
    if (corte) {
        try {
            estado = co_await odoo->estadoCaja(std::nullopt);
        } catch (...) {
        }
        if (!vivo) co_return;
    }

    // Checked only after both awaits, so a newer load that already finished wins over this one.
    if (!_cargas->terminar(numero)) co_return;
    _corte = corte;
    _estado = estado;
    if (!corte) {
        // Deleting through the QPointer leaves it null, so later checks of _contenido see no
        // content; when it is already null nothing is deleted.
        delete _contenido;
        _error->setText(error);
        _error->show();
        co_return;
    }
    _mostrar();
}

// Rebuilds the content from _corte, which must be set since it is dereferenced, and from _estado
// if present. The register card resets _botonCaja and _giroCaja, so _fijarEnAccion at the end
// reapplies the current busy state to the new button and spinner.
void PantallaCorte::_mostrar()
{
    delete _contenido;
    QWidget* columna = _columna->parentWidget();
    auto* contenido = new QWidget(columna);
    contenido->setObjectName(QStringLiteral("contenidoCorte"));
    auto* caja = new QVBoxLayout(contenido);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(12);
    caja->addWidget(_cabecera(*_corte, contenido));
    if (_estado) caja->addWidget(_tarjetaCaja(*_estado, contenido));

    auto* botones = new QHBoxLayout;
    botones->setSpacing(12);
    auto* arqueo = new QPushButton(QStringLiteral("Arqueo de caja"), contenido);
    arqueo->setObjectName(QStringLiteral("botonArqueo"));
    arqueo->setProperty("rol", QStringLiteral("secundario"));
    connect(arqueo, &QPushButton::clicked, this, [this] {
        // Each click builds a new screen and hands it to the navigator, if this screen has one.
        if (Navegador* nav = navegador()) nav->mostrar(new PantallaArqueo(_odoo));
    });
    auto* cajas = new QPushButton(QStringLiteral("Cajas por cajero (auditoría)"), contenido);
    cajas->setObjectName(QStringLiteral("botonCajasCajeros"));
    cajas->setProperty("rol", QStringLiteral("secundario"));
    connect(cajas, &QPushButton::clicked, this, [this] {
        if (Navegador* nav = navegador()) nav->mostrar(new PantallaCajasCajeros(_odoo));
    });
    botones->addWidget(arqueo, 1);
    botones->addWidget(cajas, 1);
    caja->addLayout(botones);

    caja->addWidget(_ventasDeHoy(*_corte, contenido));
    _columna->addWidget(contenido);
    // Sin esperar a que el diseño lo muestre en la vuelta siguiente del bucle.
    contenido->show();
    _contenido = contenido;
    _fijarEnAccion(_enAccion);
}

// Dark header with the total and the sale count. The singular "venta" is used only for exactly 1:
// 0 gives "0 ventas", 1 gives "1 venta", 2 gives "2 ventas".
QWidget* PantallaCorte::_cabecera(const CorteDia& c, QWidget* padre)
{
    auto* cab = new QFrame(padre);
    cab->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* caja = new QVBoxLayout(cab);
    caja->setContentsMargins(20, 18, 20, 18);
    caja->addWidget(Etiqueta::con(QStringLiteral("Vendido hoy"), QStringLiteral("secundario"), {}, cab));
    caja->addWidget(
        Etiqueta::con(Tarin::pesos(c.total), QStringLiteral("montoGrande"), QStringLiteral("totalHoy"), cab));
    const QString conteo = QString::number(c.cantidad) +
                           (c.cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
    caja->addWidget(Etiqueta::con(conteo, QStringLiteral("secundario"), QStringLiteral("conteoHoy"), cab));
    return cab;
}

// Register card with the padlock, the open or closed state, and the session name when the register
// is open and the name is not empty. An open register also lists its totals; the card/transfer and
// credit rows appear only above zero, so tarjeta 0 hides its row while credito 150 shows one. The
// button's text and object name follow abierta.
QWidget* PantallaCorte::_tarjetaCaja(const EstadoCaja& e, QWidget* padre)
{
    auto* t = new Tarjeta({}, padre);
    t->setObjectName(QStringLiteral("tarjetaCaja"));
    QVBoxLayout* caja = t->cuerpo();

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    arriba->addWidget(
        new IconoCandado(e.abierta, e.abierta ? IconoCandado::Tono::Verde : IconoCandado::Tono::Gris, t));
    arriba->addWidget(
        Etiqueta::con(e.abierta ? QStringLiteral("Caja abierta") : QStringLiteral("Caja cerrada"),
                      QStringLiteral("nombreCajero"), QStringLiteral("estadoCaja"), t),
        1);
    if (e.abierta && !e.sesion.isEmpty())
        arriba->addWidget(
            Etiqueta::con(e.sesion, QStringLiteral("secundario"), QStringLiteral("sesionCaja"), t));
    caja->addLayout(arriba);

    if (e.abierta) {
        caja->addWidget(PiezasCaja::fila(QStringLiteral("Ventas de esta caja"), Tarin::pesos(e.total),
                                         QStringLiteral("valorVentasCaja"), t));
        caja->addWidget(PiezasCaja::fila(QStringLiteral("Efectivo esperado"),
                                         Tarin::pesos(e.efectivoEsperado), QStringLiteral("valorEsperado"),
                                         t));
        if (e.tarjeta > 0)
            caja->addWidget(PiezasCaja::fila(QStringLiteral("Tarjeta / transferencia"),
                                             Tarin::pesos(e.tarjeta), QStringLiteral("valorTarjeta"), t));
        if (e.credito > 0)
            caja->addWidget(PiezasCaja::fila(QStringLiteral("A crédito (fiado)"), Tarin::pesos(e.credito),
                                             QStringLiteral("valorCredito"), t));
    }

    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(12);
    auto* boton =
        new QPushButton(e.abierta ? QStringLiteral("Cerrar caja") : QStringLiteral("Abrir caja"), t);
    boton->setObjectName(e.abierta ? QStringLiteral("botonCerrarCaja") : QStringLiteral("botonAbrirCaja"));
    connect(boton, &QPushButton::clicked, this, [this] { tarin::lanzar(_accionCaja()); });
    auto* giro = new Cargando(t, 20);
    // Starts stopped; _fijarEnAccion starts it only while an action runs.
    giro->detener();
    abajo->addWidget(boton, 1);
    abajo->addWidget(giro);
    caja->addLayout(abajo);
    // Stored in QPointer members, so _fijarEnAccion can reach them and finds null once the content
    // holding them is deleted.
    _botonCaja = boton;
    _giroCaja = giro;
    return t;
}

// One row per sale, with name, time and amount; the time label hides when v.hora() is empty. With
// no sales the card holds only a centred notice.
QWidget* PantallaCorte::_ventasDeHoy(const CorteDia& c, QWidget* padre)
{
    auto* t = new Tarjeta(QStringLiteral("Ventas de hoy"), padre);
    t->setObjectName(QStringLiteral("ventasDeHoy"));
    if (c.ventas.isEmpty()) {
        auto* vacio = Etiqueta::con(QStringLiteral("Todavía no hay ventas hoy"), QStringLiteral("secundario"),
                                    QStringLiteral("textoSinVentas"), t);
        vacio->setAlignment(Qt::AlignCenter);
        t->cuerpo()->addWidget(vacio);
        return t;
    }
    for (const VentaDia& v : c.ventas) {
        auto* fila = new QWidget(t);
        fila->setObjectName(QStringLiteral("filaVenta"));
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(12);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* nombre = new EtiquetaRecortada(v.nombre, fila);
        nombre->setObjectName(QStringLiteral("nombreVenta"));
        nombre->setProperty("rol", QStringLiteral("tituloFila"));
        textos->addWidget(nombre);
        const QString hora = v.hora();
        auto* horaL = Etiqueta::con(hora, QStringLiteral("detalleFila"), QStringLiteral("horaVenta"), fila);
        horaL->setVisible(!hora.isEmpty());
        textos->addWidget(horaL);
        h->addLayout(textos, 1);
        h->addWidget(Etiqueta::con(Tarin::pesos(v.monto), QStringLiteral("finalFila"),
                                   QStringLiteral("montoVenta"), fila));
        t->cuerpo()->addWidget(fila);
    }
    return t;
}

// Single place that changes the busy state: the flag, the button (disabled while busy) and the
// spinner. The null checks cover the time before any register card exists.
void PantallaCorte::_fijarEnAccion(bool si)
{
    _enAccion = si;
    if (_botonCaja) _botonCaja->setEnabled(!si);
    if (_giroCaja) si ? _giroCaja->iniciar() : _giroCaja->detener();
}

// Does nothing while another action runs or when there is no register state. It works on a copy of
// the state because a reload may replace _estado while the dialog is open. A dialog error becomes
// a 4-second notice, and the list reloads only if the dialog reports it was done.
QCoro::Task<> PantallaCorte::_accionCaja()
{
    if (_enAccion || !_estado) co_return;
    QPointer vivo(this);
    const EstadoCaja e = *_estado;
    _fijarEnAccion(true);
    bool hecho = false;
    QString error;
    try {
        if (e.abierta) {
            OpcionesCerrarCaja o = OpcionesCerrarCaja::corteDelDia();
            // La pestaña puede llevar rato abierta: no cerrar con estas cifras otra caja abierta después.
            o.sesion = e.sesion;
            hecho = co_await dialogoCerrarCaja(this, _odoo, e, o);
        } else {
            hecho = co_await dialogoAbrirCaja(this, _odoo, OpcionesAbrirCaja::corteDelDia());
        }
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    // Cleared before the reload, so the new card built by _mostrar comes up enabled.
    _fijarEnAccion(false);
    if (!error.isEmpty()) Aviso::mostrar(this, error, Aviso::Error, 4000);
    if (hecho) co_await _cargar();
}
