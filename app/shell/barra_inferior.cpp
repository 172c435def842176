/*
 * Builds the bottom tab bar: four text tabs and a round central button, each re-emitting its click
 * as pestanaElegida with a fixed index (central 0, POS 1, Ventas 2, Más 3). Alertas emits
 * alertasPedidas instead. fijarPestana marks the chosen tab through the "elegido" property and
 * re-polishes so style sheets react. fijarAlertas updates and places the badge, and fijarLogo
 * swaps the central image.
 */
#include "app/shell/barra_inferior.h"

#include "app/ui/insignia.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
// Del alto de las pestañas: la barra no pasa de 56 y deja más alto a la pantalla de venta
constexpr int kCentral = 48;

// Logo recortado en círculo para el botón central.
QIcon iconoRedondo(const QImage& img)
{
    // The icon is rendered at 96×96 px, twice the button side, and Qt scales it down to the 40 px
    // icon size.
    const int lado = kCentral * 2;
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath c;
    c.addEllipse(QRectF(0, 0, lado, lado));
    p.setClipPath(c);
    // The white fill inside the circle shows behind transparent parts and around logos that are
    // not square.
    p.fillRect(pm.rect(), Colores::blanco);
    // KeepAspectRatio turns a 200×100 logo into 96×48, drawn at y 24 so it is centred vertically.
    const QImage escalada = img.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((lado - escalada.width()) / 2, (lado - escalada.height()) / 2, escalada);
    return QIcon(pm);
}
} // namespace

BarraInferior::BarraInferior(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barraInferior"));
    setProperty("rol", QStringLiteral("barraInferior"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 4, 8, 4);
    fila->setSpacing(4);
    _pos = _item(QStringLiteral("POS"), QStringLiteral("pestanaPos"));
    _ventas = _item(QStringLiteral("Ventas"), QStringLiteral("pestanaVentas"));
    _alertas = _item(QStringLiteral("Alertas"), QStringLiteral("pestanaAlertas"));
    _mas = _item(QStringLiteral("Más"), QStringLiteral("pestanaMas"));

    _central = new QPushButton(this);
    _central->setObjectName(QStringLiteral("botonCentral"));
    _central->setProperty("rol", QStringLiteral("central"));
    _central->setFixedSize(kCentral, kCentral);
    // The icon is 8 px smaller than the 48 px button, leaving a 4 px rim on each side.
    _central->setIconSize(QSize(kCentral - 8, kCentral - 8));
    _central->setToolTip(QStringLiteral("Inicio"));
    // Sin logo de la empresa, la marca de Tarín.
    _central->setIcon(iconoRedondo(QImage(QStringLiteral(":/imagenes/icono_tarin.png"))));
    _central->setCursor(Qt::PointingHandCursor);

    fila->addWidget(_pos, 1);
    fila->addWidget(_ventas, 1);
    fila->addWidget(_central, 0, Qt::AlignVCenter);
    fila->addWidget(_alertas, 1);
    fila->addWidget(_mas, 1);

    // The badge is a child of the Alertas tab, so the coordinates given to move() are relative to
    // that button.
    _insignia = new Insignia(_alertas, 9);
    _insignia->setObjectName(QStringLiteral("insigniaAlertas"));

    connect(_pos, &QToolButton::clicked, this, [this] { Q_EMIT pestanaElegida(1); });
    connect(_ventas, &QToolButton::clicked, this, [this] { Q_EMIT pestanaElegida(2); });
    connect(_mas, &QToolButton::clicked, this, [this] { Q_EMIT pestanaElegida(3); });
    connect(_central, &QPushButton::clicked, this, [this] { Q_EMIT pestanaElegida(0); });
    // Alertas does not change the selected tab. It only asks for the alerts.
    connect(_alertas, &QToolButton::clicked, this, &BarraInferior::alertasPedidas);
    // The bar starts with POS selected and the badge count at 0.
    fijarPestana(1);
    fijarAlertas(0);
}

QToolButton* BarraInferior::_item(const QString& texto, const QString& nombre)
{
    auto* b = new QToolButton(this);
    b->setObjectName(nombre);
    b->setText(texto);
    b->setProperty("rol", QStringLiteral("itemBarra"));
    b->setMinimumHeight(48);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void BarraInferior::fijarPestana(int indice)
{
    // Alertas is not in this list, so it is never shown as chosen. An index outside 0–3 leaves
    // every tab unmarked.
    const std::pair<QToolButton*, int> items[] = {{_pos, 1}, {_ventas, 2}, {_mas, 3}};
    for (const auto& [b, i] : items) {
        b->setProperty("elegido", i == indice);
        // unpolish and polish re-apply the style sheet, so the changed dynamic property takes
        // effect.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    _central->setProperty("elegido", indice == 0);
    _central->style()->unpolish(_central);
    _central->style()->polish(_central);
}

void BarraInferior::fijarAlertas(int cantidad)
{
    _insignia->fijarConteo(cantidad);
    // The badge is placed from the tab's current width. A 100 px tab puts it at x 64, y 2.
    _insignia->move(_alertas->width() / 2 + 14, 2);
}

void BarraInferior::fijarLogo(const QByteArray& bytes)
{
    const QImage img = QImage::fromData(bytes);
    // Bytes that do not decode as an image keep the current icon.
    if (img.isNull()) return;
    // Any text is cleared so only the icon shows.
    _central->setText({});
    _central->setIcon(iconoRedondo(img));
}
