/*
 * Builds the waiting panel shown while an invoice is read: a spinner, a title that names the
 * supplier when one is known, a rotating status line and a fixed note. MensajeRotativo tracks the
 * current and previous message index; a timer advances them and an animation drives the blend
 * value that paintEvent reads to cross-fade. The timer runs only between show and hide events.
 */
#include "app/inventory/panel_lectura.h"

#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "core/shell/tarin.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

MensajeRotativo::MensajeRotativo(QStringList mensajes, QWidget* parent)
    : QWidget(parent), _mensajes(std::move(mensajes)), _reloj(new QTimer(this)),
      _fundido(new QVariantAnimation(this))
{
    _reloj->setInterval(kCadaMs);
    connect(_reloj, &QTimer::timeout, this, &MensajeRotativo::_siguiente);
    _fundido->setDuration(kFundidoMs);
    _fundido->setStartValue(0.0);
    _fundido->setEndValue(1.0);
    // Each animation step stores the blend and repaints, so paintEvent draws the fade in progress.
    connect(_fundido, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _mezcla = v.toDouble();
        update();
    });
}

QSize MensajeRotativo::sizeHint() const
{
    int ancho = 0;
    // Sized to the widest message plus padding, so the widget keeps one size while the messages
    // rotate.
    for (const QString& m : _mensajes)
        ancho = std::max(ancho, fontMetrics().horizontalAdvance(m));
    return {ancho + 8, fontMetrics().height() + 8};
}

void MensajeRotativo::_siguiente()
{
    _anterior = _actual;
    // Wraps around: with the four panel messages, index 3 is followed by 0.
    _actual = (_actual + 1) % int(_mensajes.size());
    // The blend is reset to 0 before the animation starts, so the first frame still shows only the
    // outgoing text.
    _mezcla = 0;
    _fundido->start();
    update();
}

void MensajeRotativo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Colores::cyan);
    // The outgoing text fades out as the incoming one fades in; before the first change there is
    // no previous index, so only the current text is drawn, at full opacity.
    if (_anterior >= 0 && _mezcla < 1) {
        p.setOpacity(1 - _mezcla);
        p.drawText(rect(), Qt::AlignCenter, _mensajes.value(_anterior));
    }
    p.setOpacity(_mezcla);
    p.drawText(rect(), Qt::AlignCenter, mensaje());
}

void MensajeRotativo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    _reloj->start();
}

void MensajeRotativo::hideEvent(QHideEvent* e)
{
    _reloj->stop();
    _fundido->stop();
    // Forcing the blend to 1 means that after hiding mid-fade, the next show draws the current
    // message fully opaque.
    _mezcla = 1;
    QWidget::hideEvent(e);
}

PanelLectura::PanelLectura(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelLectura"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(24, 24, 24, 24);
    caja->setSpacing(12);
    caja->addStretch();
    caja->addWidget(new Cargando(this, 40), 0, Qt::AlignCenter);
    _titulo = Etiqueta::con({}, QStringLiteral("tituloEspera"), QStringLiteral("tituloLectura"), this);
    _titulo->setAlignment(Qt::AlignCenter);
    _titulo->setWordWrap(true);
    caja->addWidget(_titulo);
    _mensaje =
        new MensajeRotativo({QStringLiteral("Mirando la foto…"), QStringLiteral("Reconociendo el suplidor…"),
                             QStringLiteral("Leyendo artículo por artículo…"), QStringLiteral("Casi listo…")},
                            this);
    _mensaje->setObjectName(QStringLiteral("mensajeLectura"));
    caja->addWidget(_mensaje);
    auto* nota = Etiqueta::con(
        QStringLiteral(
            "Tarda unos segundos mientras revisa la foto; luego los artículos van apareciendo uno por uno."),
        QStringLiteral("secundario"), QStringLiteral("notaLectura"), this);
    nota->setAlignment(Qt::AlignCenter);
    nota->setWordWrap(true);
    caja->addWidget(nota);
    caja->addStretch();
    fijarSuplidor(std::nullopt);
}

void PanelLectura::fijarSuplidor(const std::optional<QString>& suplidor)
{
    // An empty supplier name falls back to the generic title, the same as no supplier.
    _titulo->setText(suplidor && !suplidor->isEmpty() ? QStringLiteral("Leyendo la factura de ") + *suplidor
                                                      : QStringLiteral("Leyendo la factura"));
}
