/*
 * Builds the face shown for a register left open since another day. It is a centred column with an
 * icon, a title, a message naming the opening date, a card of totals and two buttons. The buttons
 * only emit cerrarPedido or actualizarPedido, and whoever listens does the work. Values from the
 * given EstadoCaja are copied into labels once, so a changed state needs a new widget. It also
 * registers the "caja_vencida" entry through TARIN_RECORRIDO, which builds a screen holding this
 * face with fixed sample figures.
 */
#include "app/shell/cara_caja_vencida.h"

#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CaraCajaVencida::CaraCajaVencida(const EstadoCaja& e, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caraCajaVencida"));
    setProperty("rol", QStringLiteral("paginaMarino"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* fuera = new QVBoxLayout(this);
    // Stretches above and below centre the column vertically. The horizontal stretches below
    // centre it across.
    fuera->addStretch();
    auto* columna = new QWidget(this);
    // Capping the column at 460 px keeps lines short on wide screens, while the factor of 1 lets
    // it shrink on narrow ones.
    columna->setMaximumWidth(460);
    auto* caja = new QVBoxLayout(columna);
    caja->setSpacing(12);
    // Centrada entre estiramientos y no con alineación: así el alto del texto partido en líneas se calcula
    // con el ancho real de la columna y el cuadro de cifras no cede el suyo.
    auto* centro = new QHBoxLayout;
    centro->addStretch();
    centro->addWidget(columna, 1);
    centro->addStretch();
    fuera->addLayout(centro);
    fuera->addStretch();

    auto* icono = new Etiqueta(columna);
    icono->setPixmap(Iconos::imagen(Icono::cajaVencida, Colores::rojo, 56));
    icono->setAlignment(Qt::AlignCenter);
    caja->addWidget(icono);
    auto* titulo = new Etiqueta(QStringLiteral("Caja sin cerrar"), columna);
    titulo->setObjectName(QStringLiteral("tituloCajaVencida"));
    titulo->setProperty("rol", QStringLiteral("tituloMarino"));
    titulo->setAlignment(Qt::AlignCenter);
    caja->addWidget(titulo);
    auto* texto = new Etiqueta(QStringLiteral("Quedó una caja abierta desde el ") + e.fechaApertura +
                                 QStringLiteral(" (pudo abrirse en otro dispositivo). Debes cerrarla con su corte "
                                                "antes de poder vender hoy."),
                             columna);
    texto->setObjectName(QStringLiteral("textoCajaVencida"));
    texto->setProperty("rol", QStringLiteral("textoMarino"));
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignCenter);
    caja->addWidget(texto);

    auto* cuadro = new QFrame(columna);
    cuadro->setProperty("rol", QStringLiteral("tarjeta"));
    auto* filas = new QGridLayout(cuadro);
    filas->setContentsMargins(16, 12, 16, 12);
    // n counts the rows added so far, so optional rows stay contiguous. With a card amount and no
    // credit, rows 0 to 3 are used and Tarjeta lands in row 3.
    int n = 0;
    const auto fila = [&](const QString& nombre, const QString& valor) {
        filas->addWidget(new Etiqueta(nombre, cuadro), n, 0);
        auto* v = new Etiqueta(valor, cuadro);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setProperty("rol", QStringLiteral("titulo"));
        filas->addWidget(v, n, 1);
        ++n;
    };
    fila(QStringLiteral("Ventas"), QString::number(e.ventas));
    fila(QStringLiteral("Total vendido"), Tarin::pesos(e.total));
    fila(QStringLiteral("Efectivo esperado"), Tarin::pesos(e.efectivoEsperado));
    // The card and credit rows appear only for positive amounts, so zero or negative values hide
    // them.
    if (e.tarjeta > 0) fila(QStringLiteral("Tarjeta/transf."), Tarin::pesos(e.tarjeta));
    if (e.credito > 0) fila(QStringLiteral("A crédito (fiado)"), Tarin::pesos(e.credito));
    caja->addWidget(cuadro);

    auto* cerrar = new QPushButton(QStringLiteral("Cerrar caja (arqueo)"), columna);
    cerrar->setObjectName(QStringLiteral("botonCerrarVencida"));
    cerrar->setProperty("rol", QStringLiteral("peligro"));
    // The buttons only emit signals. Closing the register or refreshing its state is left to the
    // listener.
    connect(cerrar, &QPushButton::clicked, this, &CaraCajaVencida::cerrarPedido);
    caja->addWidget(cerrar);
    auto* actualizar = new QPushButton(QStringLiteral("Ya se cerró en otra caja · Actualizar"), columna);
    actualizar->setObjectName(QStringLiteral("botonActualizarVencida"));
    actualizar->setProperty("rol", QStringLiteral("texto"));
    connect(actualizar, &QPushButton::clicked, this, &CaraCajaVencida::actualizarPedido);
    caja->addWidget(actualizar);
}

// The sample state is consistent: 18450 total less 3200 by card gives the 15250 expected in cash.
// credito is not set here.
TARIN_RECORRIDO("caja_vencida", [](ContextoRecorrido&) -> Pantalla* {
    EstadoCaja e;
    e.abierta = true;
    e.deHoy = false;
    e.diasAbierta = 1;
    e.fechaApertura = QStringLiteral("14/12/2026 08:05");
    e.ventas = 23;
    e.total = 18450;
    e.tarjeta = 3200;
    e.efectivoEsperado = 15250;
    e.manejaEfectivo = true;
    // The face is wrapped in a bare Pantalla with zero margins, so it fills the whole screen.
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new CaraCajaVencida(e, p));
    return p;
})
