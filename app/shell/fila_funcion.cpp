#include "app/shell/fila_funcion.h"

#include "app/ui/interruptor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

FilaFuncion::FilaFuncion(const QString& icono, const QString& titulo, const QString& subtitulo, QWidget* parent)
    : QWidget(parent)
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 6, 0, 6);
    fila->setSpacing(12);
    auto* baldosa = new QLabel(icono, this);
    baldosa->setProperty("rol", QStringLiteral("baldosaIcono"));
    baldosa->setFixedSize(40, 40);
    baldosa->setAlignment(Qt::AlignCenter);
    fila->addWidget(baldosa);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* t = new QLabel(titulo, this);
    t->setProperty("rol", QStringLiteral("titulo"));
    auto* s = new QLabel(subtitulo, this);
    s->setProperty("rol", QStringLiteral("secundario"));
    s->setWordWrap(true);
    textos->addWidget(t);
    textos->addWidget(s);
    fila->addLayout(textos, 1);
    _interruptor = new Interruptor(this);
    _interruptor->setAccessibleName(titulo);
    fila->addWidget(_interruptor);
    connect(_interruptor, &Interruptor::toggled, this, &FilaFuncion::cambiado);
}

void FilaFuncion::fijarValor(bool v)
{
    const QSignalBlocker b(_interruptor);
    _interruptor->setChecked(v);
}

bool FilaFuncion::valor() const { return _interruptor->isChecked(); }
