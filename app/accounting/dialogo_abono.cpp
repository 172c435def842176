/*
 * Builds a dialog that asks how much to pay toward a payable's balance and by which method, then
 * suspends until the user answers. The amount field starts with the full balance formatted by
 * pesosEnteros. Two shortcut buttons overwrite the field with half of the balance or with all of
 * it. When the dialog emits terminado, the typed text and the chosen method are copied into a
 * shared PedidoAbono. That request is returned only when the answer is kAbonar; any other answer
 * yields nothing. The amount comes back as raw text and is not parsed here.
 */
#include "app/accounting/dialogo_abono.h"

#include "app/register/piezas_caja.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "core/register/arqueo.h"
#include "core/shell/tarin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// Answer code shared by the "Abonar" button and by Enter in the amount field. Any other code,
// Dialogo::Descartado included, counts as a cancel.
constexpr int kAbonar = 1;
}

QCoro::Task<std::optional<PedidoAbono>> pedirAbono(QWidget* anfitrion, Movimiento m)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Abonar a ") + m.suplidor);
    d->setObjectName(QStringLiteral("dialogoAbono"));
    d->agregarTexto(QStringLiteral("Saldo: ") + Tarin::pesos(m.saldo))->setObjectName(QStringLiteral("saldoAbono"));
    QLineEdit* campo = PiezasCaja::campoMonto(d->cuerpo(), QStringLiteral("Monto del abono"),
                                              QStringLiteral("campoMontoAbono"), d);
    campo->setText(pesosEnteros(m.saldo));

    auto* atajos = new QHBoxLayout;
    atajos->setSpacing(8);
    // Captures d, campo and atajos by reference, so it is only called here while they exist. Each
    // button's click handler instead captures campo and the amount by value. For example, a
    // balance of 1501 gives "La mitad" an amount of 750.5 before pesosEnteros formats it.
    const auto atajo = [&](const QString& texto, const QString& nombre, double monto) {
        auto* b = new QPushButton(texto, d);
        b->setObjectName(nombre);
        b->setProperty("rol", QStringLiteral("secundario"));
        QObject::connect(b, &QPushButton::clicked, campo, [campo, monto] { campo->setText(pesosEnteros(monto)); });
        atajos->addWidget(b);
    };
    atajo(QStringLiteral("La mitad"), QStringLiteral("botonMitad"), m.saldo / 2);
    atajo(QStringLiteral("Saldar todo"), QStringLiteral("botonSaldarTodo"), m.saldo);
    d->cuerpo()->addLayout(atajos);

    auto* rotulo = Etiqueta::con(QStringLiteral("Método"), QStringLiteral("etiquetaCampo"), {}, d);
    d->cuerpo()->addWidget(rotulo);
    auto* metodo = new QComboBox(d);
    metodo->setObjectName(QStringLiteral("campoMetodoAbono"));
    metodo->setMinimumHeight(48);
    metodo->addItems(metodosDePago());
    rotulo->setBuddy(metodo);
    d->cuerpo()->addWidget(metodo);

    d->agregarBoton(QStringLiteral("Cancelar"), Dialogo::Descartado)->setObjectName(QStringLiteral("botonCancelarAbono"));
    d->agregarBoton(QStringLiteral("Abonar"), kAbonar)->setObjectName(QStringLiteral("botonAbonar"));
    // Pressing Enter finishes with the same code as the "Abonar" button, so the amount is taken
    // the same way.
    QObject::connect(campo, &QLineEdit::returnPressed, d, [d] { d->terminar(kAbonar); });
    // Lo escrito se toma al terminar: después el diálogo se borra.
    auto pedido = std::make_shared<PedidoAbono>();
    // pedido is a shared_ptr so it outlives both this handler and the dialog, and is read after
    // the co_await. When the combo has no current text, the first entry of metodosDePago() is
    // used, which assumes that list is not empty.
    QObject::connect(d, &Dialogo::terminado, campo, [pedido, campo, metodo] {
        pedido->monto = campo->text();
        pedido->metodo = metodo->currentText().isEmpty() ? metodosDePago().constFirst() : metodo->currentText();
    });
    // Focus given to the dialog goes to the amount field.
    d->setFocusProxy(campo);
    d->abrir();
    // On any answer other than kAbonar the filled-in pedido is dropped and nullopt is returned.
    if (co_await d->respuesta() != kAbonar) co_return std::nullopt;
    co_return *pedido;
}
