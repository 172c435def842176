/*
 * Builds and refreshes the card for one product row in the entry's last step. The constructor lays
 * out the name, the code, a category button, an optional expiry button and a scan button, and only
 * forwards each click as a signal. mostrar repaints every part from an ItemEntrada and can be
 * called again whenever the item changes. fijarGuardando locks only the category button. The
 * dynamic property "confirmado" drives the green border rule set in the constructor.
 */
#include "app/inventory/correccion_categoria.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

_CorreccionCategoria::_CorreccionCategoria(bool conVencimiento, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("filaItem"));
    setProperty("rol", QStringLiteral("tarjeta"));
    // The 2 px green border applies only while the frame's dynamic property confirmado is true,
    // which mostrar sets. The selector matches the object name set just above, so renaming the
    // frame drops the border.
    setStyleSheet(QStringLiteral("QFrame#filaItem[confirmado=\"true\"] { border: 2px solid %1; }")
                      .arg(Colores::verde.name()));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 14, 10);
    fila->setSpacing(12);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(6);
    _nombre = Etiqueta::con({}, QStringLiteral("titulo"), QStringLiteral("nombreItem"), this);
    _nombre->setWordWrap(true);
    textos->addWidget(_nombre);
    _codigo = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("codigoItem"), this);
    textos->addWidget(_codigo);
    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(8);
    _categoria = new QPushButton(this);
    _categoria->setObjectName(QStringLiteral("botonCategoria"));
    _categoria->setProperty("rol", QStringLiteral("secundario"));
    _categoria->setMinimumHeight(40);
    _categoria->setToolTip(QStringLiteral("Cambiar la categoría"));
    connect(_categoria, &QPushButton::clicked, this, &_CorreccionCategoria::elegirCategoria);
    abajo->addWidget(_categoria);
    // Only rows built with conVencimiento get the expiry button. Otherwise _vence stays nullptr,
    // and mostrar checks for that before using it.
    if (conVencimiento) {
        _vence = new QPushButton(this);
        _vence->setObjectName(QStringLiteral("botonVence"));
        _vence->setMinimumHeight(40);
        connect(_vence, &QPushButton::clicked, this, &_CorreccionCategoria::elegirVencimiento);
        abajo->addWidget(_vence);
    }
    abajo->addStretch();
    textos->addLayout(abajo);
    fila->addLayout(textos, 1);
    _escanear = new QToolButton(this);
    _escanear->setObjectName(QStringLiteral("botonEscanearItem"));
    _escanear->setProperty("rol", QStringLiteral("botonCampo"));
    _escanear->setToolTip(QStringLiteral("Escanear código"));
    _escanear->setFixedSize(48, 48);
    _escanear->setIconSize(QSize(24, 24));
    _escanear->setCursor(Qt::PointingHandCursor);
    connect(_escanear, &QToolButton::clicked, this, &_CorreccionCategoria::escanear);
    fila->addWidget(_escanear, 0, Qt::AlignVCenter);
}

void _CorreccionCategoria::mostrar(const ItemEntrada& item)
{
    _nombre->setText(item.nombre);
    // Without a code the label is emptied and hidden, so it takes no space in the text column.
    _codigo->setText(item.codigo ? QStringLiteral("Código: ") + *item.codigo : QString());
    _codigo->setVisible(item.codigo.has_value());
    _categoria->setText(item.categoria.isEmpty() ? QStringLiteral("Sin categoría") : item.categoria);
    // A confirmed item shows a green check on the scan button; any other item shows the navy
    // reader icon.
    _escanear->setIcon(item.confirmado ? Iconos::de(Icono::listo, Colores::verde)
                                       : Iconos::de(Icono::lector, Colores::navy));
    setProperty("confirmado", item.confirmado);
    // Qt does not re-evaluate property selectors by itself after setProperty. Unpolishing and
    // polishing here makes the border follow the new value of confirmado.
    style()->unpolish(this);
    style()->polish(this);
    if (_vence) {
        // Sin fecha, el aviso en rojo: en farmacia el vencimiento hace falta.
        _vence->setText(item.vencimiento.isEmpty() ? QStringLiteral("Poner fecha de vencimiento")
                                                   : QStringLiteral("Vence: ") + item.vencimiento);
        // With an empty date the button switches to the danger role. It needs the same
        // unpolish/polish pair below for the new role's style to take effect.
        _vence->setProperty("rol", item.vencimiento.isEmpty() ? QStringLiteral("textoPeligro")
                                                              : QStringLiteral("texto"));
        _vence->style()->unpolish(_vence);
        _vence->style()->polish(_vence);
    }
}

void _CorreccionCategoria::fijarGuardando(bool guardando)
{
    // Only the category button is disabled; scan and expiry stay usable while a category is being
    // saved.
    _categoria->setEnabled(!guardando);
}
