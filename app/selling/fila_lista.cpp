/*
 * Builds the tappable list row as a push button whose horizontal layout holds an optional leading
 * widget, a column with title and detail, a trailing text and a trailing mark. It also provides
 * the search field, icon button and list-clearing helpers that the product and client pickers
 * share. Every label starts hidden and is shown only when a setter gives it content, so unused
 * slots take no space.
 */
#include "app/selling/fila_lista.h"

#include "app/ui/etiqueta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* etiqueta(QWidget* padre, const char* nombre, const char* rol)
{
    auto* l = new Etiqueta(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setProperty("rol", QString::fromLatin1(rol));
    // El toque es del renglón, no de sus textos.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->hide();
    return l;
}

} // namespace

FilaLista::FilaLista(QWidget* parent) : QPushButton(parent)
{
    setProperty("rol", QStringLiteral("fila"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    _fila = new QHBoxLayout(this);
    _fila->setContentsMargins(12, 8, 12, 8);
    _fila->setSpacing(12);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    _titulo = etiqueta(this, "tituloFila", "tituloFila");
    _titulo->setWordWrap(true);
    _detalle = etiqueta(this, "detalleFila", "detalleFila");
    textos->addWidget(_titulo);
    textos->addWidget(_detalle);
    // Stretch factor 1 gives the text column all the spare width, which pushes the trailing text
    // and mark to the right edge.
    _fila->addLayout(textos, 1);
    _final = etiqueta(this, "finalFila", "finalFila");
    _fila->addWidget(_final);
    _marca = etiqueta(this, "marcaFila", "marcaFila");
    _fila->addWidget(_marca);
}

void FilaLista::fijarTitulo(const QString& texto, int lineas)
{
    _titulo->setText(texto);
    setAccessibleName(texto);
    // Caps the height at lines times the line spacing plus 4 px of slack. With a 20 px spacing and
    // the default 2 lines the cap is 44 px, so a longer title is clipped instead of making the row
    // taller.
    _titulo->setMaximumHeight(_titulo->fontMetrics().lineSpacing() * lineas + 4);
    _titulo->setVisible(!texto.isEmpty());
}

void FilaLista::fijarDetalle(const QString& texto)
{
    _detalle->setText(texto);
    _detalle->setVisible(!texto.isEmpty());
}

void FilaLista::fijarFinal(const QString& texto)
{
    _final->setText(texto);
    _final->setVisible(!texto.isEmpty());
}

void FilaLista::fijarMarca(const QIcon& icono)
{
    _marca->setPixmap(icono.pixmap(24, 24));
    // Visibility follows isNull, so passing an empty QIcon hides the mark.
    _marca->setVisible(!icono.isNull());
}

void FilaLista::fijarDelante(QWidget* w)
{
    // The widget is reparented to the row and made mouse-transparent, so a tap on it still clicks
    // the row. It is inserted at index 0, ahead of the text column.
    w->setParent(this);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    _fila->insertWidget(0, w);
}

QString FilaLista::titulo() const
{
    return _titulo->text();
}
QString FilaLista::detalle() const
{
    return _detalle->text();
}
QString FilaLista::final() const
{
    return _final->text();
}

namespace ListaBusqueda {

QLineEdit* campo(QWidget* padre, const QString& nombre, const QString& pista)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(nombre);
    c->setPlaceholderText(pista);
    c->setMinimumHeight(48);
    c->setInputMethodHints(Qt::ImhNoPredictiveText);
    return c;
}

QToolButton* botonCampo(QWidget* padre, const QString& nombre, const QString& ayuda, const QIcon& icono)
{
    auto* b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setToolTip(ayuda);
    b->setProperty("rol", QStringLiteral("botonCampo"));
    b->setIcon(icono);
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void vaciar(QVBoxLayout* filas)
{
    // Stops at one item because the caller's layout must end with a stretch, which is kept so new
    // rows can be inserted before it. deleteLater defers destruction to the event loop, so a row
    // that is still handling an event is not destroyed under it.
    while (filas->count() > 1) {
        QLayoutItem* e = filas->takeAt(0);
        if (QWidget* w = e->widget()) w->deleteLater();
        delete e;
    }
}

} // namespace ListaBusqueda
