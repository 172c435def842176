/*
 * Builds the shared row of a 40×40 icon tile beside a title and an optional subtitle. On top of
 * that row sits a toggle row whose switch reports changes through cambiado.
 */
#include "app/shell/fila_funcion.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/interruptor.h"
#include "app/ui/teclado.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Installs the layout on w itself, so w must not already have one. The text column takes stretch
// 1, which pushes anything the caller appends to the right edge.
QHBoxLayout* filaConIcono(QWidget* w, Icono icono, const QString& titulo, const QString& subtitulo)
{
    auto* fila = new QHBoxLayout(w);
    fila->setSpacing(12);
    auto* baldosa = new Etiqueta(w);
    baldosa->setPixmap(Iconos::imagen(icono, Colores::cyan, 22));
    baldosa->setProperty("rol", QStringLiteral("baldosaIcono"));
    baldosa->setFixedSize(40, 40);
    baldosa->setAlignment(Qt::AlignCenter);
    fila->addWidget(baldosa);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* t = new Etiqueta(titulo, w);
    t->setProperty("rol", QStringLiteral("titulo"));
    textos->addWidget(t);
    // With an empty subtitle no second label is created, and the title sits alone.
    if (!subtitulo.isEmpty()) {
        auto* s = new Etiqueta(subtitulo, w);
        s->setProperty("rol", QStringLiteral("secundario"));
        s->setWordWrap(true);
        textos->addWidget(s);
    }
    fila->addLayout(textos, 1);
    return fila;
}

FilaFuncion::FilaFuncion(Icono icono, const QString& titulo, const QString& subtitulo, QWidget* parent)
    : QWidget(parent)
{
    QHBoxLayout* fila = filaConIcono(this, icono, titulo, subtitulo);
    fila->setContentsMargins(0, 6, 0, 6);
    _interruptor = new Interruptor(this);
    _interruptor->setAccessibleName(titulo);
    Teclado::activarConEnter(_interruptor);
    fila->addWidget(_interruptor);
    // toggled is forwarded directly, so cambiado also fires for setChecked calls made elsewhere,
    // except through fijarValor.
    connect(_interruptor, &Interruptor::toggled, this, &FilaFuncion::cambiado);
}

void FilaFuncion::fijarValor(bool v)
{
    // Blocking the switch's signals keeps a programmatic set from emitting cambiado and running
    // the caller's change handler again.
    const QSignalBlocker b(_interruptor);
    _interruptor->setChecked(v);
}

bool FilaFuncion::valor() const { return _interruptor->isChecked(); }
