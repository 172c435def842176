/*
 * Lists credit accounts with money still owed. The screen has a pull-to-refresh list, a dark
 * header with the sum of balances and the account count, one card per account, and a floating
 * "Nuevo" button in the bottom-right corner. _cargar fetches the accounts from the server, sorts
 * them and stores them in _cuentas; _mostrar rebuilds the header and cards from _cuentas alone.
 * Paying toward an account and creating a new credit run as coroutines that reload the list after
 * success, and the WhatsApp button opens a chat link with the account's message. _cargas counts
 * loads in flight, so overlapping refreshes stop the spinner only once.
 */
#include "app/credit/pantalla_credito.h"

#include "app/credit/form_credito.h"
#include "app/inventory/piezas_inventario.h"
#include "app/platform/abrir_enlace.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "core/credit/cuentas_credito.h"
#include "core/credit/enlace_whatsapp.h"
#include "core/register/arqueo.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PantallaCredito::PantallaCredito(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaCredito"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Crédito / Fiado"), this));

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaCredito"));
    // Pulling the list starts a new load; the list's own refresh indicator is stopped by
    // terminarRefresco at the end of _cargar.
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(_lista, 1);
    QVBoxLayout* columna = PiezasInventario::columna(_lista->cuerpo());

    auto* cabeza = new QFrame;
    cabeza->setObjectName(QStringLiteral("cabezaCredito"));
    cabeza->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* cabezaCaja = new QVBoxLayout(cabeza);
    cabezaCaja->setContentsMargins(20, 16, 20, 16);
    cabezaCaja->setSpacing(2);
    auto* porCobrar = new Etiqueta(QStringLiteral("Por cobrar"), cabeza);
    porCobrar->setProperty("rol", QStringLiteral("secundario"));
    cabezaCaja->addWidget(porCobrar);
    _total = new Etiqueta(cabeza);
    _total->setObjectName(QStringLiteral("totalCredito"));
    _total->setProperty("rol", QStringLiteral("montoGrande"));
    cabezaCaja->addWidget(_total);
    _conteo = new Etiqueta(cabeza);
    _conteo->setObjectName(QStringLiteral("conteoCredito"));
    _conteo->setProperty("rol", QStringLiteral("secundario"));
    cabezaCaja->addWidget(_conteo);
    columna->addWidget(cabeza);

    // Created without a parent; adding it to the column's layout reparents it, and _vacio, to the
    // layout's widget.
    _giro = new Cargando(nullptr, 32);
    columna->addWidget(_giro, 0, Qt::AlignHCenter);
    _vacio = new Etiqueta(QStringLiteral("No hay cuentas por cobrar"));
    _vacio->setObjectName(QStringLiteral("vacioCredito"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setContentsMargins(0, 32, 0, 0);
    columna->addWidget(_vacio);
    _tarjetas = new QVBoxLayout;
    _tarjetas->setSpacing(12);
    columna->addLayout(_tarjetas);
    // Lugar para que el botón flotante no tape los botones de la última tarjeta.
    columna->addSpacing(72);

    _botonNuevo = new QPushButton(Iconos::de(Icono::agregar, Colores::blanco), QStringLiteral("Nuevo"), this);
    _botonNuevo->setObjectName(QStringLiteral("botonNuevoCredito"));
    _botonNuevo->setProperty("rol", QStringLiteral("flotante"));
    _botonNuevo->setIconSize(QSize(22, 22));
    _botonNuevo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_botonNuevo, &QPushButton::clicked, this, [this] { tarin::lanzar(_nuevo()); });

    // Header and cards are drawn once from the still-empty _cuentas before the first load starts.
    _mostrar();
    tarin::lanzar(_cargar());
}

void PantallaCredito::resizeEvent(QResizeEvent* e)
{
    Pantalla::resizeEvent(e);
    // adjustSize runs first so the button's width and height are current before it is placed 20 px
    // from the right and bottom edges.
    _botonNuevo->adjustSize();
    // Sin raise(): queda sobre la lista por ser el último hijo, y bajo la hoja y los diálogos.
    _botonNuevo->move(width() - _botonNuevo->width() - 20, height() - _botonNuevo->height() - 20);
}

QString PantallaCredito::lineaVence(const CreditoInfo& c)
{
    // A diasVencido below 1 means not yet overdue. Example: with diasVencido 3 the line reads
    // "Venció hace " plus dias(3), then the vence text in parentheses.
    if (c.diasVencido < 1) return QStringLiteral("Vence ") + c.vence;
    return QStringLiteral("Venció hace ") + CuentasCredito::dias(c.diasVencido) + QStringLiteral(" (") +
           c.vence + QStringLiteral(")");
}

QString PantallaCredito::textoCuentas(qsizetype n)
{
    // Singular only for exactly 1; zero reads "0 cuentas".
    return QString::number(n) + (n == 1 ? QStringLiteral(" cuenta") : QStringLiteral(" cuentas"));
}

QCoro::Task<> PantallaCredito::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // _cargas goes up before the await and down after it, so it stays above zero while two loads
    // overlap.
    ++_cargas;
    _vacio->hide();
    // When the pull gesture started the load, the list already shows its own indicator, so the
    // spinner starts only otherwise.
    if (!_lista->refrescando()) _giro->iniciar();
    std::optional<QList<CreditoInfo>> cuentas;
    try {
        cuentas = co_await odoo->creditosPendientes();
    } catch (...) {
        // Se queda la lista anterior, sin aviso.
    }
    if (!vivo) co_return;
    // A failed fetch leaves cuentas empty, and _cuentas keeps its previous value; a successful one
    // is sorted with CuentasCredito::ordenar before being stored.
    if (cuentas) {
        CuentasCredito::ordenar(*cuentas);
        _cuentas = *cuentas;
    }
    // Solo la última carga apaga el indicador.
    if (--_cargas > 0) co_return;
    _giro->detener();
    _lista->terminarRefresco();
    // Cards are rebuilt only when the last overlapping load finishes.
    _mostrar();
}

void PantallaCredito::_mostrar()
{
    // The header total is the plain sum of saldo over _cuentas.
    double suma = 0;
    for (const CreditoInfo& c : std::as_const(_cuentas))
        suma += c.saldo;
    _total->setText(Tarin::pesos(suma));
    _conteo->setText(textoCuentas(_cuentas.size()));
    // The empty message appears only when there are no accounts and no load is pending, so it does
    // not flash while loading.
    _vacio->setVisible(_cuentas.isEmpty() && !cargando());
    // Every call removes all cards and rebuilds them from _cuentas.
    PiezasInventario::vaciar(_tarjetas);
    for (const CreditoInfo& c : std::as_const(_cuentas))
        _tarjetas->addWidget(_tarjeta(c));
}

QWidget* PantallaCredito::_tarjeta(const CreditoInfo& c)
{
    // Overdue means at least one day past due, the same threshold lineaVence uses. "vencida" on
    // the card and on the date label lets styles mark it, and "credito" stores the account id on
    // the card.
    const bool vencida = c.diasVencido >= 1;
    auto* t = new QFrame;
    t->setObjectName(QStringLiteral("tarjetaCredito"));
    t->setProperty("rol", QStringLiteral("tarjeta"));
    t->setProperty("vencida", vencida);
    t->setProperty("credito", c.id);
    auto* caja = new QVBoxLayout(t);
    caja->setContentsMargins(16, 14, 16, 14);
    caja->setSpacing(6);

    auto* arriba = new QHBoxLayout;
    auto* cliente = new Etiqueta(c.cliente, t);
    cliente->setObjectName(QStringLiteral("clienteCredito"));
    cliente->setProperty("rol", QStringLiteral("tituloTarjeta"));
    cliente->setWordWrap(true);
    arriba->addWidget(cliente, 1);
    auto* saldo = new Etiqueta(Tarin::pesos(c.saldo), t);
    saldo->setObjectName(QStringLiteral("saldoCredito"));
    saldo->setProperty("rol", QStringLiteral("montoMediano"));
    arriba->addWidget(saldo, 0, Qt::AlignTop);
    caja->addLayout(arriba);

    auto* vence = new Etiqueta(lineaVence(c), t);
    vence->setObjectName(QStringLiteral("venceCredito"));
    vence->setProperty("rol", QStringLiteral("venceCredito"));
    vence->setProperty("vencida", vencida);
    vence->setWordWrap(true);
    caja->addWidget(vence);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch();
    auto* abonar = new QPushButton(QStringLiteral("Abonar"), t);
    abonar->setObjectName(QStringLiteral("botonAbonar"));
    abonar->setProperty("rol", QStringLiteral("secundario"));
    // The handlers capture the CreditoInfo by value, so each card's buttons act on their own copy
    // of that account.
    connect(abonar, &QPushButton::clicked, this, [this, c] { tarin::lanzar(_abonar(c)); });
    botones->addWidget(abonar);
    auto* whatsapp = new QPushButton(Iconos::de(Icono::chat, Colores::blanco), QStringLiteral("WhatsApp"), t);
    whatsapp->setObjectName(QStringLiteral("botonWhatsapp"));
    whatsapp->setProperty("rol", QStringLiteral("whatsapp"));
    connect(whatsapp, &QPushButton::clicked, this, [this, c] { _whatsapp(c); });
    botones->addWidget(whatsapp);
    caja->addLayout(botones);
    return t;
}

QCoro::Task<> PantallaCredito::_abonar(CreditoInfo c)
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    OpcionesTexto o;
    o.titulo = QStringLiteral("Abono de ") + c.cliente;
    o.etiqueta = QStringLiteral("Monto (saldo ") + Tarin::pesos(c.saldo) + QStringLiteral(")");
    o.tipo = TipoTexto::Decimal;
    o.textoAceptar = QStringLiteral("Abonar");
    // An empty result ends the payment with no request; vivo is checked after each await because
    // the screen can close meanwhile.
    const std::optional<QString> texto = co_await pedirTexto(this, o);
    if (!vivo || !texto) co_return;
    // El saldo no se compara aquí: el servidor decide si el abono cabe.
    const double monto = leerMonto(*texto).value_or(0);
    // Text that cannot be read counts as 0, and zero, negative or NaN amounts end silently with no
    // request.
    if (!(monto > 0)) co_return;
    QString fallo;
    try {
        co_await odoo->creditoAbonar(c.id, monto);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (!fallo.isEmpty()) {
        // A failure shows a 4000 ms error notice and leaves the list as it is; success reloads the
        // list through _cargar.
        Aviso::mostrar(this, fallo, Aviso::Error, 4000);
        co_return;
    }
    co_await _cargar();
}

void PantallaCredito::_whatsapp(const CreditoInfo& c)
{
    // numeroChat derives the chat number from the stored WhatsApp; an empty result means no usable
    // number, so an info notice is shown instead.
    const QString numero = CuentasCredito::numeroChat(c.whatsapp);
    if (numero.isEmpty()) {
        Aviso::mostrar(this, QStringLiteral("Este cliente no tiene WhatsApp registrado"), Aviso::Info, 4000);
        return;
    }
    // Si no se abre, aquí no se dice nada.
    AbrirEnlace::de().abrir(EnlaceWhatsapp::de(numero, c.mensaje));
}

QCoro::Task<> PantallaCredito::_nuevo()
{
    QPointer vivo(this);
    // The form is parented to this screen and its result is awaited. The list reloads only when
    // the form ends with true, after the server has opened the account; dismissing it reloads
    // nothing.
    auto* form = new _FormCredito(this, _odoo);
    form->abrir();
    const std::optional<QVariant> r = co_await form->resultado();
    if (!vivo) co_return;
    if (r && r->toBool()) co_await _cargar();
}
