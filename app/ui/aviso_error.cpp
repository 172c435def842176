/*
 * Builds an error box with a 20 px red icon aligned to the top and word-wrapped text filling the
 * rest of the row. It starts hidden, and fijarTexto shows it for non-empty text and hides it for
 * empty text, so its visibility follows the last text set.
 */
#include "app/ui/aviso_error.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>

AvisoError::AvisoError(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("avisoError"));
    setProperty("rol", QStringLiteral("avisoError"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 12, 14, 12);
    fila->setSpacing(10);
    auto* icono = new Etiqueta(this);
    icono->setObjectName(QStringLiteral("iconoAvisoError"));
    icono->setPixmap(Iconos::imagen(Icono::error, Colores::rojo, 20));
    icono->setFixedSize(20, 20);
    fila->addWidget(icono, 0, Qt::AlignTop);
    _texto = new Etiqueta(this);
    _texto->setObjectName(QStringLiteral("textoAvisoError"));
    _texto->setWordWrap(true);
    fila->addWidget(_texto, 1);
    setVisible(false);
}

void AvisoError::fijarTexto(const QString& texto)
{
    _texto->setText(texto);
    setVisible(!texto.isEmpty());
}

QString AvisoError::texto() const
{
    return _texto->text();
}
