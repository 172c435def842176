/*
 * Shows a floating notice near the bottom of a host widget. mostrar resolves the host, schedules
 * the removal of earlier notices that are direct children, and builds a new one that positions
 * itself, appears on top and deletes itself after ms milliseconds. The notice filters the host's
 * resize events so it stays in place, and an optional action button hides and removes it before
 * running its action.
 */
#include "app/ui/aviso.h"

#include "app/ui/capa.h"
#include "app/ui/etiqueta.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

Aviso* Aviso::mostrar(QWidget* anfitrion, const QString& texto, Tipo tipo, int ms)
{
    QWidget* host = Capa::anfitrionPorDefecto(anfitrion);
    // With no host available nothing is shown and callers get nullptr.
    if (!host) return nullptr;
    // Un solo aviso a la vez por pantalla
    for (auto* viejo : host->findChildren<Aviso*>(Qt::FindDirectChildrenOnly)) viejo->deleteLater();
    return new Aviso(host, texto, tipo, ms);
}

Aviso::Aviso(QWidget* anfitrion, const QString& texto, Tipo tipo, int ms)
    : QFrame(anfitrion), _tipo(tipo), _ms(ms)
{
    setObjectName(QStringLiteral("aviso"));
    setProperty("rol", QStringLiteral("snack"));
    setProperty("tipo", tipo == Exito ? QStringLiteral("exito") : tipo == Error ? QStringLiteral("error")
                                                                                : QStringLiteral("info"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* caja = new QHBoxLayout(this);
    caja->setContentsMargins(16, 12, 16, 12);
    _etiqueta = new Etiqueta(texto, this);
    _etiqueta->setWordWrap(true);
    caja->addWidget(_etiqueta);
    anfitrion->installEventFilter(this);
    _colocar();
    show();
    raise();
    QTimer::singleShot(ms, this, &QObject::deleteLater);
}

QPushButton* Aviso::agregarAccion(const QString& texto, std::function<void()> accion)
{
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QStringLiteral("accionAviso"));
    b->setCursor(Qt::PointingHandCursor);
    // The notice is only scheduled for deletion, so the action still runs safely within the click,
    // and it may even show a new notice.
    connect(b, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        hide();
        deleteLater();
        accion();
    });
    static_cast<QHBoxLayout*>(layout())->addWidget(b, 0, Qt::AlignVCenter);
    _accion = b;
    _colocar();
    return b;
}

QString Aviso::texto() const { return _etiqueta->text(); }

bool Aviso::eventFilter(QObject* o, QEvent* e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize) _colocar();
    return QFrame::eventFilter(o, e);
}

void Aviso::_colocar()
{
    QWidget* p = parentWidget();
    // Width is the host width minus 32, capped at 560: a 400 px host gives 368 and a 1000 px host
    // gives 560. With no action the label then gets 336, and never less than 50.
    const int ancho = qMin(p->width() - 32, 560);
    const int accion = _accion ? _accion->sizeHint().width() + layout()->spacing() : 0;
    _etiqueta->setFixedWidth(qMax(ancho - 32 - accion, 50));
    adjustSize();
    const int alto = heightForWidth(ancho) > 0 ? heightForWidth(ancho) : sizeHint().height();
    // Centred horizontally, with its bottom edge 24 px above the host's bottom.
    setGeometry((p->width() - ancho) / 2, p->height() - alto - 24, ancho, alto);
    raise();
}
