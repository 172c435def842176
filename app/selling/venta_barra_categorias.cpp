/*
 * Builds the sideways-scrolling category bar from a NavegacionCategorias held by reference: a home
 * tab, one tab per category on the open route, an "all" tab, and one tab per child of the current
 * parent. A click runs its navigation change through _tocar, which rebuilds every tab from the
 * navigation and then emits tocada. A long press on a child tab emits borrar with that category.
 * The bar does not watch the navigation, so a change made elsewhere shows only after reconstruir
 * is called.
 */
#include "app/selling/venta_barra_categorias.h"

#include "app/selling/venta_pulsacion.h"
#include "app/ui/iconos.h"
#include "core/selling/navegacion_categorias.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

BarraCategorias::BarraCategorias(NavegacionCategorias& nav, QWidget* parent) : QScrollArea(parent), _nav(nav)
{
    setObjectName(QStringLiteral("barraCategorias"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // The height is fixed and vertical scrolling is off, so the bar only scrolls sideways when the
    // tabs overflow.
    setFixedHeight(58);
    _fila = new QWidget;
    _caja = new QHBoxLayout(_fila);
    _caja->setContentsMargins(0, 4, 0, 4);
    _caja->setSpacing(6);
    // setWidgetResizable lets _fila stretch to the viewport width, so the trailing stretch added
    // in reconstruir keeps short rows packed to the left.
    setWidget(_fila);
    reconstruir();
}

// Tabs never take focus, so a tap leaves the keyboard where it was. The checked state is read from
// the navigation at build time; a click's own toggle is thrown away by the rebuild that follows.
QPushButton* BarraCategorias::_pestana(const QString& texto, const QString& nombre, bool marcada)
{
    auto* b = new QPushButton(texto, _fila);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("pestanaCategoria"));
    b->setCheckable(true);
    b->setChecked(marcada);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    _caja->addWidget(b);
    return b;
}

void BarraCategorias::_tocar(const std::function<void()>& cambio)
{
    // Order matters: the navigation changes first so the rebuild shows the new state, and tocada
    // goes out last so listeners read the updated navigation.
    cambio();
    // El botón tocado se borra con deleteLater: sigue vivo hasta terminar su clic
    reconstruir();
    Q_EMIT tocada();
}

void BarraCategorias::reconstruir()
{
    // Widgets are hidden at once so they vanish from view, but deleted later because the clicked
    // button may still be running its handler.
    while (QLayoutItem* it = _caja->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }

    auto* inicio = _pestana({}, QStringLiteral("categoriaInicio"), _nav.inicioMarcado());
    inicio->setIcon(Iconos::conMarcado(Icono::inicio, Colores::navy, Colores::blanco));
    inicio->setIconSize(QSize(22, 22));
    inicio->setToolTip(QStringLiteral("Todas las categorías"));
    connect(inicio, &QPushButton::clicked, this, [this] { _tocar([this] { _nav.inicio(); }); });

    const auto padre = _nav.categoriaPadre();
    const auto id = _nav.categoriaId();
    // A route tab is marked only when it is both the open parent and the selected category. For
    // example, with route A › B and both parent and selection set to B, only B is marked.
    for (const Categoria& c : _nav.ruta()) {
        auto* b = _pestana(QStringLiteral("›  ") + c.nombre, QStringLiteral("ruta_%1").arg(c.id),
                           padre == c.id && id == c.id);
        b->setProperty("tipo", QStringLiteral("ruta"));
        connect(b, &QPushButton::clicked, this, [this, cid = c.id] { _tocar([this, cid] { _nav.elegirRuta(cid); }); });
    }

    auto* todo = _pestana(padre ? QStringLiteral("Todo aquí") : QStringLiteral("Todo"), QStringLiteral("categoriaTodo"),
                          _nav.todoMarcado());
    connect(todo, &QPushButton::clicked, this, [this] { _tocar([this] { _nav.todo(); }); });

    // A child that has children of its own gets a trailing "›". It is marked when its id is the
    // selected one.
    for (const Categoria& c : _nav.hijas(padre)) {
        const bool conHijas = _nav.tieneHijas(c.id);
        auto* b = _pestana(conHijas ? c.nombre + QStringLiteral(" ›") : c.nombre,
                           QStringLiteral("categoria_%1").arg(c.id), id == c.id);
        connect(b, &QPushButton::clicked, this, [this, c] { _tocar([this, c] { _nav.elegirHija(c); }); });
        // The long-press watcher is created on the button and captures the category by value, so
        // borrar still carries it after the tabs are rebuilt.
        auto* larga = new PulsacionLarga(b);
        connect(larga, &PulsacionLarga::larga, this, [this, c] { Q_EMIT borrar(c); });
    }
    _caja->addStretch();
}
