/*
 * Bottom sheet over a veil. The constructor builds the panel (handle, optional title, and a body
 * that callers fill through cuerpo()), abrir sizes it and animates it up from below, and terminar
 * or descartar settle the shared Espera and close. Closing hides the sheet, emits cerrada and
 * schedules deletion, so the object must not be used after that. elegirOpcion combines these: it
 * fills the body with one button per option, each calling terminar with its index, then awaits
 * resultado.
 */
#include "app/ui/hoja_inferior.h"

#include "app/ui/etiqueta.h"
#include "app/ui/teclado.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

HojaInferior::HojaInferior(QWidget* anfitrion, const QString& titulo) : Capa(anfitrion)
{
    setObjectName(QStringLiteral("hojaInferior"));
    setProperty("rol", QStringLiteral("velo"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);

    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("panelHoja"));
    _panel->setProperty("rol", QStringLiteral("hoja"));
    auto* caja = new QVBoxLayout(_panel);
    caja->setContentsMargins(20, 10, 20, 20);
    caja->setSpacing(12);
    auto* asa = new QWidget(_panel);
    asa->setProperty("rol", QStringLiteral("asaHoja"));
    asa->setAttribute(Qt::WA_StyledBackground, true);
    asa->setFixedSize(40, 4);
    caja->addWidget(asa, 0, Qt::AlignHCenter);
    if (!titulo.isEmpty()) {
        auto* t = new Etiqueta(titulo, _panel);
        t->setObjectName(QStringLiteral("tituloHoja"));
        t->setProperty("rol", QStringLiteral("tituloDialogo"));
        t->setWordWrap(true);
        caja->addWidget(t);
    }
    _cuerpo = new QVBoxLayout;
    _cuerpo->setSpacing(4);
    caja->addLayout(_cuerpo);

    _subida = new QPropertyAnimation(_panel, "pos", this);
    _subida->setDuration(200);
    _subida->setEasingCurve(QEasingCurve::OutCubic);
    hide();
}

HojaInferior::~HojaInferior()
{
    // A resultado still being awaited when the sheet is destroyed is released through abandonar,
    // giving nullopt.
    _espera.abandonar();
}

QRect HojaInferior::_geometriaPanel() const
{
    // Width capped at anchoMaximo and centered: a 1000-wide host gives 640 at x = 180; the height
    // comes from heightForWidth when the panel supports it, so a wrapped title is measured at that
    // width.
    const int ancho = qMin(width(), anchoMaximo);
    int alto = _panel->hasHeightForWidth() ? _panel->heightForWidth(ancho) : _panel->sizeHint().height();
    // Siempre queda a la vista un trozo de velo para poder descartarla.
    alto = qMin(alto, height() * 9 / 10);
    return QRect((width() - ancho) / 2, height() - alto, ancho, alto);
}

void HojaInferior::resizeEvent(QResizeEvent* e)
{
    Capa::resizeEvent(e);
    // A resize mid-animation would send the panel to a stale position, so the animation stops and
    // the panel snaps to the new geometry.
    _subida->stop();
    _panel->setGeometry(_geometriaPanel());
}

void HojaInferior::abrir()
{
    _ajustar();
    const QRect final = _geometriaPanel();
    // Starts one full panel height lower, just below the bottom edge, and animates up to final.
    _panel->setGeometry(final.translated(0, final.height()));
    show();
    raise();
    _enfocar();
    _subida->setStartValue(_panel->pos());
    _subida->setEndValue(final.topLeft());
    _subida->start();
}

void HojaInferior::terminar(const QVariant& resultado)
{
    // The flag makes closing happen once: a button click arriving after Escape, before deleteLater
    // runs, is ignored.
    if (_cerrada) return;
    _espera.cumplir(resultado);
    _cerrar();
}

void HojaInferior::descartar()
{
    if (_cerrada) return;
    _espera.abandonar();
    _cerrar();
}

void HojaInferior::_cerrar()
{
    _cerrada = true;
    hide();
    Q_EMIT cerrada();
    // Deferred deletion, because _cerrar runs from the sheet's own event handlers or a button's
    // clicked signal.
    deleteLater();
}

QCoro::Task<std::optional<QVariant>> HojaInferior::resultado()
{
    // Awaits a local copy, so the awaited object lives in the coroutine frame and not in the sheet
    // that _cerrar schedules for deletion.
    const auto espera = _espera;
    co_return co_await espera;
}

void HojaInferior::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        descartar();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Teclado::pulsarEnfocado(this, e);
        return;
    }
    Capa::keyPressEvent(e);
}

void HojaInferior::mousePressEvent(QMouseEvent* e)
{
    // A press outside the panel lands on the veil and dismisses; presses on the panel go to the
    // base class.
    if (!_panel->geometry().contains(e->position().toPoint())) {
        descartar();
        return;
    }
    Capa::mousePressEvent(e);
}

QCoro::Task<std::optional<int>> elegirOpcion(QWidget* anfitrion, const QString& titulo,
                                             const QList<OpcionHoja>& opciones)
{
    auto* hoja = new HojaInferior(anfitrion, titulo);
    hoja->setObjectName(QStringLiteral("hojaOpciones"));
    // Muchas opciones se desplazan dentro de la hoja en lugar de taparlo todo.
    auto* area = new QScrollArea(hoja->panel());
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width through setWidgetResizable, so only vertical scrolling
    // is needed.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    auto* lista = new QWidget;
    auto* caja = new QVBoxLayout(lista);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(2);
    for (int i = 0; i < opciones.size(); ++i) {
        const OpcionHoja& o = opciones.at(i);
        auto* b = new QPushButton(o.icono, o.texto, lista);
        b->setObjectName(QStringLiteral("opcion%1").arg(i));
        b->setProperty("rol", o.peligro ? QStringLiteral("opcionHojaPeligro") : QStringLiteral("opcionHoja"));
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        Teclado::recorrerConFlechas(b);
        // Each button captures its own index in opciones order; using hoja as context ties the
        // connection to the sheet's lifetime.
        QObject::connect(b, &QPushButton::clicked, hoja, [hoja, i] { hoja->terminar(i); });
        caja->addWidget(b);
    }
    area->setWidget(lista);
    hoja->cuerpo()->addWidget(area);
    hoja->abrir();
    // The sheet may already be scheduled for deletion here; only the returned value is used.
    const auto r = co_await hoja->resultado();
    if (!r) co_return std::nullopt;
    // terminar stored an int, so toInt recovers the chosen index.
    co_return r->toInt();
}
