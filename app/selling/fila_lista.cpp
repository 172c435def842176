#include "app/selling/fila_lista.h"

#include "app/ui/etiqueta.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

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

QIcon pintar(const std::function<void(QPainter&, qreal)>& dibujar)
{
    constexpr int lado = 24;
    QPixmap pm(QSize(lado, lado) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    dibujar(p, lado);
    return QIcon(pm);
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
    _marca->setVisible(!icono.isNull());
}

void FilaLista::fijarDelante(QWidget* w)
{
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

QIcon FilaLista::marcaEnlace()
{
    return pintar([](QPainter& p, qreal l) {
        p.setPen(QPen(Colores::cyan, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.translate(l / 2, l / 2);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-l * 0.42, -l * 0.16, l * 0.46, l * 0.32), l * 0.16, l * 0.16);
        p.drawRoundedRect(QRectF(-l * 0.04, -l * 0.16, l * 0.46, l * 0.32), l * 0.16, l * 0.16);
    });
}

QIcon FilaLista::marcaAgregar()
{
    return pintar([](QPainter& p, qreal l) {
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::cyan);
        p.drawEllipse(QRectF(l * 0.08, l * 0.08, l * 0.84, l * 0.84));
        p.setPen(QPen(Colores::blanco, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(l * 0.5, l * 0.3), QPointF(l * 0.5, l * 0.7));
        p.drawLine(QPointF(l * 0.3, l * 0.5), QPointF(l * 0.7, l * 0.5));
    });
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
    while (filas->count() > 1) {
        QLayoutItem* e = filas->takeAt(0);
        if (QWidget* w = e->widget()) w->deleteLater();
        delete e;
    }
}

} // namespace ListaBusqueda
