/*
 * Shows a month as its lowercase Spanish name and year between back and forward arrows, and stores
 * it as the first day of that month. Arrow clicks go through _ir, which refuses months past the
 * current one unless future months are allowed, and emits mesCambiado only when it actually moves.
 * fijarMes sets the month from code without emitting. _refrescar rewrites the label and the
 * forward arrow's state after every change and each time the bar is shown.
 */
#include "app/ui/barra_mes.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/platform/reloj.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Fijos y en minúscula: no dependen de la configuración regional del equipo.
const char* const kMeses[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                              "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

QPushButton* flecha(QWidget* padre, bool izquierda)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(izquierda ? QStringLiteral("flechaAnterior") : QStringLiteral("flechaSiguiente"));
    b->setProperty("rol", QStringLiteral("flechaMes"));
    b->setIcon(Iconos::de(izquierda ? Icono::anterior : Icono::siguiente, Colores::navy, Colores::grisClaro));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(izquierda ? QStringLiteral("Mes anterior") : QStringLiteral("Mes siguiente"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(44, 44);
    return b;
}

} // namespace

BarraMes::BarraMes(bool permitirFuturo, QWidget* parent)
    : QWidget(parent), _permitirFuturo(permitirFuturo), _mes(mesEnCurso())
{
    setObjectName(QStringLiteral("barraMes"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    _anterior = flecha(this, true);
    _texto = new Etiqueta(this);
    _texto->setObjectName(QStringLiteral("textoMes"));
    _texto->setProperty("rol", QStringLiteral("textoMes"));
    _texto->setAlignment(Qt::AlignCenter);
    _texto->setMinimumWidth(150);
    _siguiente = flecha(this, false);
    fila->addWidget(_anterior);
    // Only the label stretches, so the arrows stay at the edges.
    fila->addWidget(_texto, 1);
    fila->addWidget(_siguiente);
    connect(_anterior, &QPushButton::clicked, this, &BarraMes::anterior);
    connect(_siguiente, &QPushButton::clicked, this, &BarraMes::siguiente);
    _refrescar();
}

QString BarraMes::aTexto(const QDate& mes)
{
    // The month is zero-padded to two digits, e.g. March 2026 gives "2026-03".
    return QStringLiteral("%1-%2").arg(mes.year()).arg(mes.month(), 2, 10, QLatin1Char('0'));
}

QString BarraMes::nombre(const QDate& mes)
{
    if (!mes.isValid()) return {};
    // month() is 1–12, hence the -1 index; e.g. 2026-12-01 gives "diciembre 2026".
    return QString::fromUtf8(kMeses[mes.month() - 1]) + u' ' + QString::number(mes.year());
}

QDate BarraMes::mesEnCurso()
{
    return primerDia(Reloj::de().ahora().date());
}

void BarraMes::fijarMes(const QDate& dia)
{
    if (!dia.isValid()) return;
    QDate mes = primerDia(dia);
    // Both sides are first days, so the clamp works on whole months, e.g. with March 2026 current,
    // 2026-07-15 becomes 2026-03-01.
    if (!_permitirFuturo) mes = qMin(mes, mesEnCurso());
    _mes = mes;
    _refrescar();
}

void BarraMes::anterior()
{
    _ir(_mes.addMonths(-1));
}

void BarraMes::siguiente()
{
    _ir(_mes.addMonths(1));
}

void BarraMes::_ir(const QDate& mes)
{
    // A refused move keeps the month but still refreshes, so the forward arrow catches up with the
    // clock.
    if (!_permitirFuturo && mes > mesEnCurso()) {
        _refrescar();
        return;
    }
    _mes = mes;
    _refrescar();
    Q_EMIT mesCambiado(_mes);
}

void BarraMes::showEvent(QShowEvent* e)
{
    // La pantalla pudo quedar abierta al cambiar de mes: la flecha se revisa al volver a verse.
    _refrescar();
    QWidget::showEvent(e);
}

void BarraMes::_refrescar()
{
    _texto->setText(nombre(_mes));
    // Forward is enabled only while the shown month is before the current one, e.g. February with
    // March current.
    _siguiente->setEnabled(_permitirFuturo || _mes < mesEnCurso());
}
