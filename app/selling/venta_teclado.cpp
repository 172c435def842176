/*
 * Builds the wide-form keypad as a five-column grid and forwards every key to TecladoVenta, which
 * holds the entered value and the mode. Digit, sign, point and backspace keys pass their label to
 * TecladoVenta::tecla; mode buttons call fijarModo; Cliente and Cobrar only re-emit signals.
 * refrescar pulls state back from TecladoVenta and the Carrito and runs at construction, after
 * each mode click and on modoCambiado. No cart signal is connected here, so "Cobrar" follows the
 * cart only when refrescar is called from outside.
 */
#include "app/selling/venta_teclado.h"

#include "app/ui/iconos.h"
#include "core/selling/carrito.h"
#include "core/selling/teclado_venta.h"
#include "core/shell/tarin.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

namespace {
// Special keys get fixed names; any other label is appended, so "7" becomes "tecla7".
QString nombreTecla(const QString& t)
{
    if (t == TecladoVenta::kPunto) return QStringLiteral("teclaPunto");
    if (t == TecladoVenta::kSigno) return QStringLiteral("teclaSigno");
    if (t == TecladoVenta::kAtras) return QStringLiteral("teclaAtras");
    return QStringLiteral("tecla") + t;
}
} // namespace

PanelTecladoVenta::PanelTecladoVenta(Carrito& carrito, TecladoVenta& teclado, QWidget* parent)
    : QWidget(parent), _carrito(carrito), _teclado(teclado)
{
    setObjectName(QStringLiteral("tecladoVenta"));
    auto* rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setSpacing(4);

    // Column 0 holds Cliente across rows 0–1 and Cobrar across rows 2–3.
    _cliente = _boton(QStringLiteral("Cliente"), QStringLiteral("botonCliente"), QStringLiteral("cliente"));
    connect(_cliente, &QPushButton::clicked, this, &PanelTecladoVenta::cliente);
    rejilla->addWidget(_cliente, 0, 0, 2, 1);
    _cobrar = _boton(QStringLiteral("Cobrar"), QStringLiteral("botonCobrar"), QStringLiteral("cobrar"));
    connect(_cobrar, &QPushButton::clicked, this, &PanelTecladoVenta::cobrar);
    rejilla->addWidget(_cobrar, 2, 0, 2, 1);

    const QStringList teclas = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                TecladoVenta::kSigno, QStringLiteral("0"), TecladoVenta::kPunto};
    // Twelve keys fill a 4×3 block at row i/3, column 1 + i%3; for example "0" at i = 10 lands at
    // row 3, column 2.
    for (int i = 0; i < teclas.size(); ++i) {
        const QString t = teclas.at(i);
        auto* b = _boton(t, nombreTecla(t), QStringLiteral("digito"));
        connect(b, &QPushButton::clicked, this, [this, t] { _teclado.tecla(t); });
        _teclas.insert(t, b);
        rejilla->addWidget(b, i / 3, 1 + i % 3);
    }

    // refrescar checks button i when the mode's integer value is i, so this array order has to
    // follow the enum's values.
    const std::pair<QString, TecladoVenta::Modo> modos[] = {
        {QStringLiteral("Cant."), TecladoVenta::Modo::Cant},
        {QStringLiteral("Desc %"), TecladoVenta::Modo::Desc},
        {QStringLiteral("Precio"), TecladoVenta::Modo::Precio},
    };
    const QString nombresModo[] = {QStringLiteral("botonModoCant"), QStringLiteral("botonModoDesc"),
                                   QStringLiteral("botonModoPrecio")};
    for (int i = 0; i < 3; ++i) {
        auto* b = _boton(modos[i].first, nombresModo[i], QStringLiteral("modo"));
        b->setCheckable(true);
        const auto m = modos[i].second;
        // Clicking a checkable button toggles it, so clicking the active mode would uncheck it;
        // calling refrescar right away puts the check back on the current mode.
        connect(b, &QPushButton::clicked, this, [this, m] {
            _teclado.fijarModo(m);
            refrescar();
        });
        _modos[i] = b;
        rejilla->addWidget(b, i, 4);
    }
    // Backspace sits at column 4, row 3, styled as a mode key but stored with the digit keys so it
    // is enabled and disabled together with them.
    auto* atras = _boton({}, nombreTecla(TecladoVenta::kAtras), QStringLiteral("modo"));
    atras->setIcon(Iconos::de(Icono::borrar, Colores::navy, Colores::grisClaro));
    atras->setIconSize(QSize(24, 24));
    atras->setToolTip(QStringLiteral("Borrar"));
    connect(atras, &QPushButton::clicked, this, [this] { _teclado.tecla(TecladoVenta::kAtras); });
    _teclas.insert(TecladoVenta::kAtras, atras);
    rejilla->addWidget(atras, 3, 4);

    // Column 0 gets stretch 5 against 4 for each key column, making the Cliente and Cobrar column
    // a bit wider.
    for (int c = 0; c < 5; ++c)
        rejilla->setColumnStretch(c, c == 0 ? 5 : 4);
    connect(&_teclado, &TecladoVenta::modoCambiado, this, &PanelTecladoVenta::refrescar);
    refrescar();
}

QPushButton* PanelTecladoVenta::_boton(const QString& texto, const QString& nombre, const QString& tipo)
{
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("teclaVenta"));
    b->setProperty("tipo", tipo);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumHeight(40);
    return b;
}

// Keys in _teclas follow TecladoVenta's activo state; mode buttons and Cliente stay enabled, and
// Cobrar is disabled while the cart has zero pieces.
void PanelTecladoVenta::refrescar()
{
    const bool activo = _teclado.activo();
    for (auto* b : std::as_const(_teclas))
        b->setEnabled(activo);
    const int modo = int(_teclado.modoTeclado());
    for (int i = 0; i < 3; ++i)
        _modos[i]->setChecked(i == modo);
    _cobrar->setEnabled(_carrito.piezas() != 0);
}
