/*
 * Builds a 56 px top bar for a screen, with an optional back button, a stretching title and a
 * right-hand row of action buttons. The back button appears only when it is requested, the parent
 * is a Pantalla and puedeVolver is true at construction; it calls that screen's volver. Otherwise
 * an 8 px gap keeps the title indented. Action buttons are added to _acciones in call order, and
 * the icon variant reuses the text variant with empty text before adding a white 24 px icon.
 */
#include "app/ui/barra_app.h"

#include "app/shell/pantalla.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

BarraApp::BarraApp(const QString& titulo, QWidget* pantalla, bool conAtras) : QWidget(pantalla)
{
    setObjectName(QStringLiteral("barraApp"));
    setProperty("rol", QStringLiteral("barraApp"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(56);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 0, 12, 0);
    fila->setSpacing(6);
    // qobject_cast gives null for a parent that isn't a Pantalla, so such bars never get a back
    // button.
    auto* p = qobject_cast<Pantalla*>(pantalla);
    // puedeVolver is checked only here; a later change does not add or remove the button.
    if (conAtras && p && p->puedeVolver()) {
        auto* atras = new QToolButton(this);
        atras->setObjectName(QStringLiteral("botonAtras"));
        atras->setIcon(Iconos::de(Icono::atras, Colores::blanco));
        atras->setIconSize(QSize(24, 24));
        atras->setToolTip(QStringLiteral("Volver"));
        atras->setCursor(Qt::PointingHandCursor);
        connect(atras, &QToolButton::clicked, p, &Pantalla::volver);
        fila->addWidget(atras);
    } else {
        fila->addSpacing(8);
    }
    _titulo = new Etiqueta(titulo, this);
    _titulo->setObjectName(QStringLiteral("tituloBarra"));
    // Stretch factor 1 lets the title absorb the free width, keeping the actions against the right
    // edge.
    fila->addWidget(_titulo, 1);
    _acciones = new QHBoxLayout;
    _acciones->setSpacing(4);
    fila->addLayout(_acciones);
}

QToolButton* BarraApp::agregarAccion(const QString& texto, const QString& ayuda, const QString& nombreObjeto)
{
    auto* b = new QToolButton(this);
    b->setObjectName(nombreObjeto);
    b->setText(texto);
    b->setToolTip(ayuda);
    b->setCursor(Qt::PointingHandCursor);
    _acciones->addWidget(b);
    return b;
}

QToolButton* BarraApp::agregarAccion(Icono icono, const QString& ayuda, const QString& nombreObjeto)
{
    QToolButton* b = agregarAccion(QString(), ayuda, nombreObjeto);
    b->setIcon(Iconos::de(icono, Colores::blanco));
    b->setIconSize(QSize(24, 24));
    return b;
}

void BarraApp::fijarTitulo(const QString& t) { _titulo->setText(t); }
