/*
 * Provides the narrow-layout cart: a bottom bar that sums up pieces and total, and a bottom sheet
 * with the lines, the total, "Vaciar" and "Cobrar". The sheet listens to the cart's change signal
 * and on every change either redraws or dismisses itself. It also removes itself if the cart
 * object is destroyed first. Its awaited result becomes true only through "Cobrar".
 */
#include "app/selling/venta_hoja_carrito.h"

#include "app/selling/venta_renglon.h"
#include "app/ui/etiqueta.h"
#include "app/ui/hoja_inferior.h"
#include "core/selling/carrito.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString textoPiezas(double piezas)
{
    // Exact comparison with 1, so 0 and 1.5 both take the plural.
    return Tarin::cant(piezas) + (piezas == 1 ? QStringLiteral(" artículo") : QStringLiteral(" artículos"));
}

BarraCarritoEstrecha::BarraCarritoEstrecha(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("barraCarrito"));
    setProperty("rol", QStringLiteral("barraCarrito"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(18, 0, 18, 0);
    _piezas = new Etiqueta(this);
    _piezas->setObjectName(QStringLiteral("piezasBarra"));
    _cobrar = new Etiqueta(this);
    _cobrar->setObjectName(QStringLiteral("cobrarBarra"));
    for (QLabel* l : {_piezas, _cobrar}) {
        l->setProperty("rol", QStringLiteral("textoBarraCarrito"));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    fila->addWidget(_piezas);
    fila->addStretch();
    fila->addWidget(_cobrar);
    // Starts hidden until refrescar finds pieces to show.
    hide();
}

void BarraCarritoEstrecha::refrescar(const Carrito& carrito, bool forma)
{
    const double piezas = carrito.piezas();
    // The bar shows only when forma is true and the piece count is nonzero.
    setVisible(forma && piezas != 0);
    // While the bar is hidden its texts are left stale; the next refrescar that shows it fills
    // them in.
    if (!isVisibleTo(parentWidget())) return;
    _piezas->setText(textoPiezas(piezas));
    _cobrar->setText(QStringLiteral("Cobrar  ") + Tarin::pesos(carrito.total()));
}

QCoro::Task<bool> abrirHojaCarrito(QWidget* anfitrion, Carrito& carrito)
{
    // An empty cart opens nothing and returns false right away.
    if (carrito.vacio()) co_return false;
    auto* hoja = new HojaInferior(anfitrion);
    hoja->setObjectName(QStringLiteral("hojaCarrito"));
    QWidget* panel = hoja->panel();

    auto* cabeza = new QHBoxLayout;
    auto* titulo = new Etiqueta(QStringLiteral("Carrito"), panel);
    titulo->setProperty("rol", QStringLiteral("tituloDialogo"));
    cabeza->addWidget(titulo);
    cabeza->addStretch();
    auto* vaciar = new QPushButton(QStringLiteral("Vaciar"), panel);
    vaciar->setObjectName(QStringLiteral("botonVaciarHoja"));
    vaciar->setProperty("rol", QStringLiteral("textoPeligro"));
    vaciar->setFocusPolicy(Qt::NoFocus);
    cabeza->addWidget(vaciar);
    hoja->cuerpo()->addLayout(cabeza);

    auto* total = new Etiqueta(panel);
    total->setObjectName(QStringLiteral("totalHoja"));
    total->setProperty("rol", QStringLiteral("totalCarrito"));
    hoja->cuerpo()->addWidget(total);

    auto* lista = new ListaRenglones(carrito, RenglonCarrito::Compacta, panel);
    hoja->cuerpo()->addWidget(lista, 1);

    auto* cobrar = new QPushButton(panel);
    cobrar->setObjectName(QStringLiteral("botonCobrarHoja"));
    cobrar->setProperty("rol", QStringLiteral("exito"));
    cobrar->setFocusPolicy(Qt::NoFocus);
    hoja->cuerpo()->addWidget(cobrar);

    // Captures the cart by reference. Because the sheet is the connection context, this handler
    // stops once the sheet is deleted.
    const auto refrescar = [&carrito, hoja, total, lista, cobrar] {
        if (carrito.vacio()) {
            hoja->descartar();
            return;
        }
        total->setText(QStringLiteral("Total  ") + Tarin::pesos(carrito.total()));
        cobrar->setText(QStringLiteral("Cobrar ") + Tarin::pesos(carrito.total()));
        lista->sincronizar();
    };
    QObject::connect(&carrito, &Carrito::cambio, hoja, refrescar);
    // La hoja vive sobre la pantalla principal, y la de venta (dueña del carrito) puede rehacerse
    // debajo: se va con su carrito antes de que un toque llegue a memoria liberada.
    QObject::connect(&carrito, &QObject::destroyed, hoja, [hoja] {
        hoja->hide();
        hoja->deleteLater();
    });
    // Emptying goes through the cart, whose change signal reaches refrescar, and refrescar then
    // dismisses the sheet.
    QObject::connect(vaciar, &QPushButton::clicked, hoja, [&carrito] { carrito.vaciar(); });
    QObject::connect(cobrar, &QPushButton::clicked, hoja, [hoja] { hoja->terminar(true); });
    // Fills the total, the button and the lines once before the sheet opens.
    refrescar();
    // Una altura que muestre varias líneas sin tapar toda la pantalla
    lista->setMinimumHeight(qMin(int(carrito.items().tamano()) * 66, 360));
    hoja->abrir();
    const auto r = co_await hoja->resultado();
    // Only a result that holds true, as "Cobrar" sets, returns true; an empty result returns
    // false.
    co_return r.has_value() && r->toBool();
}
