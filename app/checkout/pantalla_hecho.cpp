/*
 * Builds the screen shown once a sale is done. It is a centred column, at most 480 px wide,
 * holding a mark, a title and a summary that change with whether the sale was stored offline.
 * Below them is a fiscal box showing either the e-CF number with its DGII state or a message, then
 * buttons to print, share or start a new sale. Every button and the automatic print on first show
 * read the receipt held by value in _recibo. The "Nueva venta" button and the Enter key both close
 * the screen with true.
 */
#include "app/checkout/pantalla_hecho.h"

#include "app/checkout/marcas_cobro.h"
#include "app/printing/compartir_recibo.h"
#include "app/printing/imprimir.h"
#include "app/ui/etiqueta.h"
#include "core/async/espera.h"
#include "core/printing/impresora_red.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared setup for the text rows: word-wrapped, centred, tagged with "rol" for styling and given
// an object name so the row can be found by name.
QLabel* etiqueta(const QString& texto, const QString& rol, const QString& nombre, QWidget* padre)
{
    auto* l = new Etiqueta(texto, padre);
    l->setProperty("rol", rol);
    l->setObjectName(nombre);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

PantallaHecho::PantallaHecho(DatosRecibo recibo, bool sinConexion, QWidget* parent)
    : Pantalla(parent), _recibo(std::move(recibo)), _sinConexion(sinConexion)
{
    setObjectName(QStringLiteral("pantallaHecho"));
    setFocusPolicy(Qt::StrongFocus);
    auto* fuera = new QVBoxLayout(this);
    fuera->addStretch();
    auto* col = new QWidget(this);
    col->setMaximumWidth(480);
    auto* v = new QVBoxLayout(col);
    v->setSpacing(14);

    auto* marca = new Etiqueta(col);
    marca->setObjectName(QStringLiteral("marcaHecho"));
    // The "marca" property and the pixmap both follow _sinConexion, so the cloud mark appears for
    // a sale queued offline and the check mark otherwise.
    marca->setProperty("marca", _sinConexion ? QStringLiteral("nube") : QStringLiteral("visto"));
    marca->setPixmap(_sinConexion ? MarcasCobro::sinConexion(96) : MarcasCobro::hecho(96));
    marca->setAlignment(Qt::AlignCenter);
    v->addWidget(marca);
    v->addWidget(etiqueta(_sinConexion ? QStringLiteral("Venta guardada sin conexión") : QStringLiteral("Venta registrada"),
                          QStringLiteral("tituloHecho"), QStringLiteral("tituloHecho"), col));
    v->addWidget(etiqueta(_recibo.venta.name + QStringLiteral(" · ") + Tarin::pesos(_recibo.total),
                          QStringLiteral("secundario"), QStringLiteral("resumenHecho"), col));
    // The provisional-receipt notice is added only for offline sales.
    if (_sinConexion)
        v->addWidget(etiqueta(QStringLiteral("Se registrará sola cuando vuelva el internet. El recibo es provisional."),
                              QStringLiteral("cajaProvisional"), QStringLiteral("avisoProvisional"), col));

    // Comprobante fiscal
    auto* fiscal = new QFrame(col);
    fiscal->setObjectName(QStringLiteral("cajaFiscal"));
    fiscal->setProperty("rol", QStringLiteral("cajaFiscal"));
    // "emitido" lets styles tell the two kinds of fiscal box apart; it comes from tieneECF(), the
    // same test that picks the icon and the text below.
    fiscal->setProperty("emitido", _recibo.venta.tieneECF());
    auto* fh = new QHBoxLayout(fiscal);
    fh->setContentsMargins(14, 12, 14, 12);
    auto* icono = new Etiqueta(fiscal);
    icono->setPixmap(_recibo.venta.tieneECF() ? MarcasCobro::verificado(28) : MarcasCobro::recibo(28));
    fh->addWidget(icono, 0, Qt::AlignTop);
    auto* fv = new QVBoxLayout;
    if (_recibo.venta.tieneECF()) {
        auto* t = new Etiqueta(QStringLiteral("Comprobante fiscal e-CF"), fiscal);
        t->setProperty("rol", QStringLiteral("filaFuerte"));
        fv->addWidget(t);
        // In this branch encf is read directly; when no DGII state came back the text falls back
        // to "enviado a la DGII".
        auto* n = new Etiqueta(*_recibo.venta.encf + QStringLiteral("  ·  ") +
                                 _recibo.venta.estadoDgii.value_or(QStringLiteral("enviado a la DGII")),
                             fiscal);
        n->setObjectName(QStringLiteral("textoFiscal"));
        // Selectable with the mouse so the e-CF number can be copied.
        n->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fv->addWidget(n);
    } else {
        // Without an e-CF, the message that came with the sale is shown if there is one, otherwise
        // a generic note about the store's RNC.
        auto* m = new Etiqueta(_recibo.venta.ecfMensaje.value_or(
                                 QStringLiteral("Comprobante e-CF: se emite cuando la tienda tenga su RNC configurado.")),
                             fiscal);
        m->setObjectName(QStringLiteral("textoFiscal"));
        m->setWordWrap(true);
        fv->addWidget(m);
    }
    fh->addLayout(fv, 1);
    v->addWidget(fiscal);

    auto* botones = new QHBoxLayout;
    auto* imprimirB = new QPushButton(QStringLiteral("Imprimir"), col);
    imprimirB->setObjectName(QStringLiteral("botonImprimir"));
    imprimirB->setProperty("rol", QStringLiteral("secundario"));
    // Printing and sharing run as coroutines started through tarin::lanzar, so the click handler
    // returns at once; both read the same _recibo.
    connect(imprimirB, &QPushButton::clicked, this, [this] { tarin::lanzar(imprimir(this, _recibo)); });
    botones->addWidget(imprimirB);
    auto* compartir = new QPushButton(QStringLiteral("Compartir"), col);
    compartir->setObjectName(QStringLiteral("botonCompartir"));
    compartir->setProperty("rol", QStringLiteral("secundario"));
    connect(compartir, &QPushButton::clicked, this, [this] { tarin::lanzar(compartirRecibo(this, _recibo)); });
    botones->addWidget(compartir);
    v->addLayout(botones);
    auto* nueva = new QPushButton(QStringLiteral("Nueva venta"), col);
    nueva->setObjectName(QStringLiteral("botonNuevaVenta"));
    // Ends the screen with a positive result; keyPressEvent does the same for Enter.
    connect(nueva, &QPushButton::clicked, this, [this] { cerrar(true); });
    v->addWidget(nueva);

    fuera->addWidget(col, 0, Qt::AlignHCenter);
    fuera->addStretch();
}

void PantallaHecho::showEvent(QShowEvent* e)
{
    Pantalla::showEvent(e);
    // showEvent runs each time the widget is shown again. _mostrada is set before the
    // saved-printer check, so a screen first shown without a printer never auto-prints on later
    // shows either. The timer is tied to this screen, so it is dropped if the screen is destroyed
    // before it fires.
    if (_mostrada) return;
    _mostrada = true;
    // Con impresora de red guardada, el recibo sale solo una vez, ya dibujada la pantalla
    if (ImpresoraRed::guardada())
        QTimer::singleShot(0, this, [this] { tarin::lanzar(imprimir(this, _recibo)); });
}

void PantallaHecho::keyPressEvent(QKeyEvent* e)
{
    // Both Return and the keypad Enter close with true; any other key goes on to Pantalla's
    // handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cerrar(true);
        return;
    }
    Pantalla::keyPressEvent(e);
}
