/*
 * Helpers that assemble the shared layout of the month screens: a strip holding the month bar, a
 * centred column inside a refreshable list, cards for rows and cards for single figures. Each one
 * creates its widgets, adds them to the given layout and returns the inner piece the screen fills
 * in later.
 */
#include "app/register/piezas_mes.h"

#include "app/register/piezas_caja.h"
#include "app/ui/barra_mes.h"
#include "app/ui/etiqueta.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace PiezasMes {

BarraMes* franjaMes(QBoxLayout* caja, QWidget* padre)
{
    auto* franja = new QWidget(padre);
    auto* fila = new QHBoxLayout(franja);
    fila->setContentsMargins(16, 8, 16, 0);
    auto* barra = new BarraMes(false, franja);
    barra->setMaximumWidth(420);
    fila->addWidget(barra);
    caja->addWidget(franja);
    return barra;
}

QVBoxLayout* columnaDeLista(ListaRefrescable* lista)
{
    lista->cuerpo()->setContentsMargins(16, 12, 16, 24);
    QVBoxLayout* col = PiezasCaja::columnaCentrada(lista->cuerpo());
    col->setSpacing(12);
    // The stretch is added after the column, so a short list stays packed at the top.
    lista->cuerpo()->addStretch();
    return col;
}

Tarjeta* tarjetaDeFilas(QVBoxLayout* col, const QString& nombre)
{
    auto* t = new Tarjeta({}, col->parentWidget());
    t->setObjectName(nombre);
    t->cuerpo()->setContentsMargins(0, 4, 0, 4);
    t->cuerpo()->setSpacing(0);
    col->addWidget(t);
    return t;
}

QLabel* cifra(QBoxLayout* fila, const QString& rotulo, const QString& nombre, QWidget* padre)
{
    auto* t = new Tarjeta({}, padre);
    t->cuerpo()->addWidget(Etiqueta::con(rotulo, QStringLiteral("secundario"), {}, t));
    // The amount starts at zero pesos until the screen writes the month's figure.
    QLabel* monto = Etiqueta::con(Tarin::pesos(0), QStringLiteral("montoMediano"), nombre, t);
    t->cuerpo()->addWidget(monto);
    fila->addWidget(t, 1);
    return monto;
}

} // namespace PiezasMes
