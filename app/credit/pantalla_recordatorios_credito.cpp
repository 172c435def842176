/*
 * Builds the credit reminders screen and one _FilaCredito row per account. The constructor lays
 * out the app bar, a pull-to-refresh list holding a spinner, an empty-state block and the rows
 * layout, then starts _cargar; the refresh button and the list's pull both start it again. _cargar
 * fetches either the overdue accounts or all pending ones, sorts them and hands them to _mostrar.
 * _mostrar adds a row per account and wires its recordar signal to _enviarWhatsapp. _cargas counts
 * loads in flight so that only the last reply reaches the screen.
 */
#include "app/credit/pantalla_recordatorios_credito.h"

#include "app/inventory/piezas_inventario.h"
#include "app/platform/abrir_enlace.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "core/credit/cuentas_credito.h"
#include "core/credit/enlace_whatsapp.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

_FilaCredito::_FilaCredito(const CreditoInfo& c, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("filaCredito"));
    setProperty("rol", QStringLiteral("tarjeta"));
    setProperty("credito", c.id);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 12, 12, 12);
    fila->setSpacing(12);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* cliente = new EtiquetaRecortada(c.cliente, this);
    cliente->setObjectName(QStringLiteral("clienteFila"));
    cliente->setProperty("rol", QStringLiteral("tituloFila"));
    textos->addWidget(cliente);
    // Azul marino mientras no vence; rojo desde el día en que vence.
    auto* debe = new Etiqueta(QStringLiteral("Debe ") + Tarin::pesos(c.saldo), this);
    debe->setObjectName(QStringLiteral("debeFila"));
    debe->setProperty("rol", QStringLiteral("debeCredito"));
    // Zero counts as overdue here, so a balance due today is already styled as vencida, while the
    // tono below keeps "hoy" apart; for -5 days vencida is false and tono is "antes".
    debe->setProperty("vencida", c.diasVencido >= 0);
    textos->addWidget(debe);
    auto* estado = new Etiqueta(_estado(c.diasVencido), this);
    estado->setObjectName(QStringLiteral("estadoFila"));
    estado->setProperty("rol", QStringLiteral("estadoCredito"));
    estado->setProperty("tono", c.diasVencido < 0    ? QStringLiteral("antes")
                                : c.diasVencido == 0 ? QStringLiteral("hoy")
                                                     : QStringLiteral("vencida"));
    textos->addWidget(estado);
    // Without a WhatsApp number the row says so, and the Recordar button below is disabled, so
    // recordar is never emitted for that row.
    if (!c.tieneWhatsapp()) {
        auto* sin = new Etiqueta(QStringLiteral("Sin WhatsApp registrado"), this);
        sin->setObjectName(QStringLiteral("sinWhatsappFila"));
        sin->setProperty("rol", QStringLiteral("detalleFila"));
        textos->addWidget(sin);
    }
    fila->addLayout(textos, 1);

    auto* recordar = new QPushButton(QStringLiteral("Recordar"), this);
    recordar->setObjectName(QStringLiteral("botonRecordar"));
    recordar->setProperty("rol", QStringLiteral("whatsapp"));
    recordar->setIcon(Iconos::de(Icono::chat, Colores::blanco, Colores::pizarra));
    recordar->setIconSize(QSize(20, 20));
    recordar->setEnabled(c.tieneWhatsapp());
    connect(recordar, &QPushButton::clicked, this, &_FilaCredito::recordar);
    fila->addWidget(recordar, 0, Qt::AlignVCenter);
}

// Negative days mean the due date is still ahead, so the sign is flipped before formatting: -3
// gives "Vence en " followed by CuentasCredito::dias(3).
QString _FilaCredito::_estado(int diasVencido)
{
    if (diasVencido == 0) return QStringLiteral("Vence hoy");
    if (diasVencido < 0) return QStringLiteral("Vence en ") + CuentasCredito::dias(-diasVencido);
    return QStringLiteral("Venció hace ") + CuentasCredito::dias(diasVencido);
}

PantallaRecordatoriosCredito::PantallaRecordatoriosCredito(OdooPtr odoo, bool soloVencidos, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _soloVencidos(soloVencidos)
{
    setObjectName(QStringLiteral("pantallaRecordatoriosCredito"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(soloVencidos ? QStringLiteral("Créditos vencidos")
                                            : QStringLiteral("Recordatorios de crédito"),
                               this);
    _refrescar = barra->agregarAccion(Icono::actualizar, QStringLiteral("Actualizar"),
                                      QStringLiteral("botonActualizar"));
    connect(_refrescar, &QToolButton::clicked, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(barra);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaRecordatorios"));
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(_lista, 1);
    QVBoxLayout* columna = PiezasInventario::columna(_lista->cuerpo());
    // The spinner and the empty block are created without a parent and become children of the
    // column's widget when they are added to the layout.
    _giro = new Cargando(nullptr, 32);
    columna->addWidget(_giro, 0, Qt::AlignHCenter);
    QLabel* icono = nullptr;
    QLabel* titulo = nullptr;
    QLabel* texto = nullptr;
    // PiezasInventario::estado fills icono, titulo and texto through the out-pointers; only the
    // icon and the title are used here, so the text label is hidden.
    _vacio = PiezasInventario::estado(nullptr, &icono, &titulo, &texto);
    icono->setPixmap(Iconos::imagen(Icono::listo, Colores::verde, 64));
    titulo->setText(QStringLiteral("Sin créditos pendientes"));
    texto->hide();
    _vacio->hide();
    columna->addWidget(_vacio);
    _filas = new QVBoxLayout;
    _filas->setSpacing(8);
    columna->addLayout(_filas);

    // The first load starts from the constructor, so the screen fills itself as soon as it is
    // created.
    tarin::lanzar(_cargar());
}

QCoro::Task<> PantallaRecordatoriosCredito::_cargar()
{
    // The QPointer tells whether the screen was destroyed during the await; the Odoo pointer is
    // copied into a local so the call does not depend on this after suspending.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Each call increments _cargas before suspending; the refresh button stays disabled and the
    // spinner keeps running until the matching decrement brings the count to zero.
    ++_cargas;
    _refrescar->setEnabled(false);
    _vacio->hide();
    // Old rows are removed right away, so while loading only the spinner or the list's own refresh
    // indicator is visible.
    PiezasInventario::vaciar(_filas);
    if (!_lista->refrescando()) _giro->iniciar();
    QList<CreditoInfo> cuentas;
    try {
        // Sin el operador ?: dentro del co_await: GCC destruye antes de tiempo la tarea temporal.
        if (_soloVencidos)
            cuentas = co_await odoo->creditosVencidos();
        else
            cuentas = co_await odoo->creditosPendientes();
    } catch (...) {
        // Una falla se ve como una lista vacía, no como un error.
        cuentas.clear();
    }
    if (!vivo) co_return;
    // Solo cuenta la última respuesta: una anterior que llega tarde no pisa lo que se muestra.
    if (--_cargas > 0) co_return;
    // Sorting runs only for the reply that is actually shown.
    CuentasCredito::ordenar(cuentas);
    _cuentas = cuentas;
    _refrescar->setEnabled(true);
    _giro->detener();
    _lista->terminarRefresco();
    _mostrar();
}

void PantallaRecordatoriosCredito::_mostrar()
{
    _vacio->setVisible(_cuentas.isEmpty());
    for (const CreditoInfo& c : std::as_const(_cuentas)) {
        auto* fila = new _FilaCredito(c);
        // Each lambda captures its own copy of the account, so a row's button opens WhatsApp with
        // that account's number and message.
        connect(fila, &_FilaCredito::recordar, this, [this, c] { _enviarWhatsapp(c); });
        _filas->addWidget(fila);
    }
}

void PantallaRecordatoriosCredito::_enviarWhatsapp(const CreditoInfo& c)
{
    const QString numero = c.numeroWa();
    // An empty number ends here without any notice.
    if (numero.isEmpty()) return;
    // The link is built from the number and the message that came with the account; if the
    // platform cannot open it, an error notice shows for 3000 ms.
    if (!AbrirEnlace::de().abrir(EnlaceWhatsapp::de(numero, c.mensaje)))
        Aviso::mostrar(this, QStringLiteral("No se pudo abrir WhatsApp."), Aviso::Error, 3000);
}
