/*
 * Builds the tappable row for one Movimiento and keeps a copy of it. The left column holds the
 * title, the detail and, when overdue, a due-date line. The right column holds the visible amount
 * and the payment state. The id is set as the "movimiento" dynamic property. tono chooses the
 * style tone of the amount label.
 */
#include "app/accounting/fila_movimiento.h"

#include "app/ui/etiqueta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Every label ignores the mouse, so presses on the text reach the button. An empty text gives a
// hidden label, so a missing detail or state leaves no blank line.
Etiqueta* texto(const QString& t, const char* rol, const char* nombre, QWidget* padre)
{
    auto* l = Etiqueta::con(t, QString::fromLatin1(rol), QString::fromLatin1(nombre), padre);
    // El toque es del renglón, no de sus textos.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setVisible(!t.isEmpty());
    return l;
}

} // namespace

QString FilaMovimiento::tono(const Movimiento& m)
{
    // A settled movimiento gets no tone. A pending one gets "vencida" when overdue and "pendiente"
    // otherwise.
    if (!m.pendiente()) return {};
    return m.vencida ? QStringLiteral("vencida") : QStringLiteral("pendiente");
}

FilaMovimiento::FilaMovimiento(const Movimiento& m, QWidget* parent) : QPushButton(parent), _m(m)
{
    setObjectName(QStringLiteral("filaMovimiento"));
    setProperty("rol", QStringLiteral("fila"));
    setProperty("movimiento", m.id);
    setCursor(Qt::PointingHandCursor);
    // Screen readers hear the same title that the row shows.
    setAccessibleName(m.titulo());
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(12);

    auto* izquierda = new QVBoxLayout;
    izquierda->setSpacing(2);
    auto* titulo = texto(m.titulo(), "tituloFila", "tituloMovimiento", this);
    titulo->setWordWrap(true);
    izquierda->addWidget(titulo);
    izquierda->addWidget(texto(m.detalle(), "detalleFila", "detalleMovimiento", this));
    // The due-date line only appears when the amount also carries the "vencida" tone.
    if (m.pendiente() && m.vencida)
        izquierda->addWidget(
            texto(QStringLiteral("Vencida el ") + m.vencimiento, "venceMovimiento", "venceMovimiento", this));
    fila->addLayout(izquierda, 1);

    auto* derecha = new QVBoxLayout;
    derecha->setSpacing(2);
    // Shows montoVisible rather than a raw field, so what it returns decides between the amount
    // owed and the full amount.
    auto* monto = texto(Tarin::pesos(m.montoVisible()), "finalFila", "montoMovimiento", this);
    monto->setProperty("tono", tono(m));
    monto->setAlignment(Qt::AlignRight);
    derecha->addWidget(monto);
    auto* estado = texto(m.estadoPago(), "detalleFila", "estadoMovimiento", this);
    estado->setAlignment(Qt::AlignRight);
    derecha->addWidget(estado);
    fila->addLayout(derecha);
}
