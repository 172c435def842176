/*
 * Builds a dialog as an overlay: a full-cover veil whose layout centres a card between stretches.
 * The card holds a title, a body layout that callers fill, and a right-aligned button row. The
 * dialog starts hidden; abrir sizes it to the host, shows it on top and focuses it. A button,
 * Escape or a click on the veil ends it through terminar, which hides it, emits terminado and
 * schedules its deletion. respuesta awaits that signal through the wait created in the
 * constructor.
 */
#include "app/ui/dialogo.h"

#include "app/ui/etiqueta.h"
#include "app/ui/teclado.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Dialogo::Dialogo(QWidget* anfitrion, const QString& titulo, int ancho) : Capa(anfitrion)
{
    setObjectName(QStringLiteral("dialogo"));
    setProperty("rol", QStringLiteral("velo"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);

    _espera = tarin::esperarSenal(this, &Dialogo::terminado);

    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(16, 16, 16, 16);
    fuera->addStretch();
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    _tarjeta = new QFrame(this);
    _tarjeta->setProperty("rol", QStringLiteral("dialogo"));
    _tarjeta->setMaximumWidth(ancho);
    // The minimum width is 280, or the requested width if smaller, e.g. ancho 240 gives 240 for
    // both limits.
    _tarjeta->setMinimumWidth(qMin(ancho, 280));
    _tarjeta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    fila->addWidget(_tarjeta, 1);
    fila->addStretch();
    fuera->addLayout(fila);
    fuera->addStretch();

    auto* caja = new QVBoxLayout(_tarjeta);
    caja->setContentsMargins(24, 22, 24, 18);
    caja->setSpacing(14);
    _titulo = new Etiqueta(titulo, _tarjeta);
    _titulo->setObjectName(QStringLiteral("tituloDialogo"));
    _titulo->setProperty("rol", QStringLiteral("tituloDialogo"));
    _titulo->setWordWrap(true);
    _titulo->setVisible(!titulo.isEmpty());
    caja->addWidget(_titulo);
    _cuerpo = new QVBoxLayout;
    _cuerpo->setSpacing(10);
    caja->addLayout(_cuerpo);
    _botones = new QHBoxLayout;
    _botones->setSpacing(8);
    // The stretch comes first, so buttons added later line up on the right.
    _botones->addStretch();
    caja->addLayout(_botones);
    hide();
}

QLabel* Dialogo::agregarTexto(const QString& texto)
{
    auto* l = new Etiqueta(texto, _tarjeta);
    l->setObjectName(QStringLiteral("textoDialogo"));
    l->setWordWrap(true);
    _cuerpo->addWidget(l);
    return l;
}

void Dialogo::fijarTitulo(const QString& titulo)
{
    _titulo->setText(titulo);
    _titulo->setVisible(!titulo.isEmpty());
}

QPushButton* Dialogo::agregarBoton(const QString& texto, int respuesta, const QString& rol)
{
    auto* b = new QPushButton(texto, _tarjeta);
    b->setProperty("rol", rol.isEmpty() ? QStringLiteral("texto") : rol);
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(b, &QPushButton::clicked, this, [this, respuesta] { terminar(respuesta); });
    _botones->addWidget(b);
    return b;
}

void Dialogo::abrir()
{
    // It is fitted to the host's current rect before showing, and raised above siblings created
    // after it.
    _ajustar();
    show();
    raise();
    _enfocar();
}

void Dialogo::terminar(int respuesta)
{
    // Only the first answer counts: later buttons, keys or clicks do nothing, and terminado is
    // emitted once.
    if (_terminado) return;
    _terminado = true;
    hide();
    Q_EMIT terminado(respuesta);
    deleteLater();
}

QCoro::Task<int> Dialogo::respuesta()
{
    const auto espera = _espera;
    // The wait is copied into the coroutine frame, so awaiting does not read a member of this
    // dialog, which terminar schedules for deletion.
    const auto r = co_await espera;
    // An empty result means the signal never came, and it is reported as Descartado.
    co_return r ? std::get<0>(*r) : Descartado;
}

void Dialogo::keyPressEvent(QKeyEvent* e)
{
    // Escape y Enter no pasan a la pantalla de debajo: un diálogo que no se descarta no la cierra.
    if (e->key() == Qt::Key_Escape) {
        if (_descartable) terminar(Descartado);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Los campos ya mandaron su returnPressed (siguiente campo o enviar); aquí solo los botones.
        Teclado::pulsarEnfocado(this, e);
        return;
    }
    Capa::keyPressEvent(e);
}

void Dialogo::mousePressEvent(QMouseEvent* e)
{
    // The card is a direct child, so its geometry is in the dialog's coordinates; clicks inside it
    // fall through.
    if (_descartable && !_tarjeta->geometry().contains(e->position().toPoint())) {
        terminar(Descartado);
        return;
    }
    Capa::mousePressEvent(e);
}

QCoro::Task<bool> preguntar(QWidget* anfitrion, const QString& titulo, const QString& texto,
                            const QString& textoNo, const QString& textoSi, bool siEsPeligro)
{
    auto* d = new Dialogo(anfitrion, titulo);
    d->setObjectName(QStringLiteral("dialogoPregunta"));
    d->agregarTexto(texto);
    d->agregarBoton(textoNo, 0)->setObjectName(QStringLiteral("botonNo"));
    d->agregarBoton(textoSi, 1, siEsPeligro ? QStringLiteral("textoPeligro") : QString())
        ->setObjectName(QStringLiteral("botonSi"));
    d->abrir();
    // Any answer other than the yes button's 1, Descartado included, yields false.
    const int r = co_await d->respuesta();
    co_return r == 1;
}
