/*
 * Scroll area with drag scrolling and pull-to-refresh. Pressing and moving drives the scrollbar
 * directly; dragging past the top turns the overshoot into a pull that grows the indicator and
 * fills the spinner's progress, and releasing at umbral or more calls pedirRefresco, which keeps
 * the spinner running and emits refrescar until the owner calls terminarRefresco. A release
 * without a pull uses recent samples to start an eased inertia scroll. F5 on the list, or on a
 * screen passed to refrescarConF5De, also requests a refresh.
 */
#include "app/ui/lista_refrescable.h"

#include "app/ui/cargando.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Alto del indicador mientras refresca; al tirar crece con la mitad de lo arrastrado.
constexpr int kAltoIndicador = 56;
} // namespace

ListaRefrescable::ListaRefrescable(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("listaRefrescable"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);

    auto* lienzo = new QWidget;
    auto* caja = new QVBoxLayout(lienzo);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    _indicador = new QWidget(lienzo);
    _indicador->setObjectName(QStringLiteral("indicadorRefresco"));
    // Collapsed until pulled or refreshing; it sits above _cuerpo, so growing it pushes the rows
    // down.
    _indicador->setFixedHeight(0);
    auto* centro = new QVBoxLayout(_indicador);
    centro->setContentsMargins(0, 0, 0, 0);
    _giro = new Cargando(_indicador, 28);
    _giro->detener();
    centro->addWidget(_giro, 0, Qt::AlignCenter);
    caja->addWidget(_indicador);
    _cuerpo = new QVBoxLayout;
    _cuerpo->setSpacing(8);
    caja->addLayout(_cuerpo);
    // The trailing stretch keeps short lists at the top.
    caja->addStretch();
    setWidget(lienzo);

    _inercia = new QVariantAnimation(this);
    _inercia->setEasingCurve(QEasingCurve::OutCubic);
    connect(_inercia, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
}

void ListaRefrescable::agregar(QWidget* w)
{
    _cuerpo->addWidget(w);
}

void ListaRefrescable::pedirRefresco()
{
    // Requests during a refresh are ignored; terminarRefresco must run before another can start.
    if (_refrescando) return;
    _refrescando = true;
    _tiron = 0;
    _indicador->setFixedHeight(kAltoIndicador);
    _giro->iniciar();
    // Scrolls to the top so the running indicator is visible.
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    Q_EMIT refrescar();
}

void ListaRefrescable::terminarRefresco()
{
    _refrescando = false;
    _giro->detener();
    // No guard: calling it when idle only collapses the indicator.
    _indicador->setFixedHeight(0);
}

void ListaRefrescable::_tirar(int distancia)
{
    if (_refrescando) return;
    _tiron = qMax(0, distancia);
    // The indicator grows by half the pull, up to the cap: a pull of 80 gives 40, one of 200 gives
    // 56; progress reaches 1 when the pull equals umbral.
    _indicador->setFixedHeight(qMin(_tiron / 2, kAltoIndicador));
    if (_tiron > 0) {
        _giro->show();
        _giro->fijarProgreso(qreal(_tiron) / umbral);
    } else {
        _giro->hide();
    }
}

void ListaRefrescable::_soltar()
{
    if (_refrescando) return;
    // Decided before _tirar(0) resets _tiron.
    const bool basta = _tiron >= umbral;
    _tirar(0);
    if (basta) pedirRefresco();
}

void ListaRefrescable::refrescarConF5De(QWidget* pantalla)
{
    pantalla->installEventFilter(this);
}

bool ListaRefrescable::eventFilter(QObject* objeto, QEvent* e)
{
    // Consumes F5 from the watched screen; every other event goes on to the base class.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
        pedirRefresco();
        return true;
    }
    return QScrollArea::eventFilter(objeto, e);
}

void ListaRefrescable::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        pedirRefresco();
        return;
    }
    QScrollArea::keyPressEvent(e);
}

// Los eventos de ratón del área visible llegan aquí, también los que sus filas no usan y los que
// Qt sintetiza desde el tacto: el dedo y el ratón siguen el mismo camino.
void ListaRefrescable::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QScrollArea::mousePressEvent(e);
    _inercia->stop();
    _arrastrando = true;
    _yInicio = qRound(e->position().y());
    _valorInicio = verticalScrollBar()->value();
    // Samples restart from the press point.
    _muestras = {{e->timestamp(), _yInicio}};
    e->accept();
}

void ListaRefrescable::mouseMoveEvent(QMouseEvent* e)
{
    if (!_arrastrando || !(e->buttons() & Qt::LeftButton)) return QScrollArea::mouseMoveEvent(e);
    const int y = qRound(e->position().y());
    QScrollBar* barra = verticalScrollBar();
    // Dragging down by d lowers the wanted value by d. The scrollbar clamps it, but the unclamped
    // value feeds the pull: at minimum 0, dragging down 60 gives -60 and a pull of 60.
    const int deseado = _valorInicio - (y - _yInicio);
    barra->setValue(deseado);
    _tirar(barra->minimum() - deseado);
    // Solo cuentan los últimos 100 ms para la velocidad al soltar.
    _muestras.append({e->timestamp(), y});
    // At least two samples stay even if older, so a velocity can still be computed.
    while (_muestras.size() > 2 && e->timestamp() - _muestras.first().first > 100)
        _muestras.removeFirst();
    e->accept();
}

void ListaRefrescable::mouseReleaseEvent(QMouseEvent* e)
{
    if (!_arrastrando || e->button() != Qt::LeftButton) return QScrollArea::mouseReleaseEvent(e);
    _arrastrando = false;
    const bool tirando = _tiron > 0;
    _soltar();
    // A release that was pulling never flings.
    if (!tirando) _deslizar(e->timestamp());
    e->accept();
}

void ListaRefrescable::_deslizar(quint64 alSoltar)
{
    if (_muestras.size() < 2) return;
    const auto [t0, y0] = _muestras.first();
    const auto [t1, y1] = _muestras.last();
    // Un dedo que se detuvo antes de soltar no lanza la lista.
    if (t1 <= t0 || alSoltar - t1 > 80) return;
    // Positive means the finger moved down, which is why the destination subtracts it.
    const qreal velocidad = qreal(y1 - y0) / qreal(t1 - t0); // px/ms
    if (qAbs(velocidad) < 0.3) return;
    QScrollBar* barra = verticalScrollBar();
    // 2 px/ms scrolls 700 up over 800 ms; 0.5 px/ms moves 175 and its 200 ms duration is raised to
    // 250.
    const int destino = qBound(barra->minimum(), barra->value() - qRound(velocidad * 350), barra->maximum());
    _inercia->setDuration(qBound(250, qRound(qAbs(velocidad) * 400), 900));
    _inercia->setStartValue(barra->value());
    _inercia->setEndValue(destino);
    _inercia->start();
}
