/*
 * Shows the cart total and piece count of a sale that is about to be charged, with a notice and a
 * single button back to the sale. The constructor takes its own copies of the cart, sale data,
 * cashier and company, and keeps them unchanged for the two accessors. The only way out closes the
 * screen with false.
 */
#include "app/selling/venta_cobro_pendiente.h"

#include "app/ui/barra_app.h"
#include "core/shell/tarin.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PantallaCobroPendiente::PantallaCobroPendiente(OdooPtr odoo, ContenidoCarrito carrito, DatosVenta datos,
                                               std::optional<int> cajeroId, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _carrito(std::move(carrito)), _datos(std::move(datos)),
      _cajeroId(cajeroId), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("pantallaCobroPendiente"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->addWidget(new BarraApp(QStringLiteral("Cobrar"), this));
    caja->addStretch();
    // The total is read once from the copied cart, so this label stays fixed for the life of the
    // screen.
    auto* total = new QLabel(QStringLiteral("Cobrar ") + Tarin::pesos(_carrito.total()), this);
    total->setObjectName(QStringLiteral("totalCobro"));
    total->setProperty("rol", QStringLiteral("totalGrande"));
    total->setAlignment(Qt::AlignCenter);
    caja->addWidget(total);
    const double piezas = _carrito.piezas();
    // Exact comparison with 1: a count of 1 reads "artículo", while 0 or 1.5 read "artículos".
    auto* resumen = new QLabel(Tarin::cant(piezas) +
                                   (piezas == 1 ? QStringLiteral(" artículo") : QStringLiteral(" artículos")),
                               this);
    resumen->setProperty("rol", QStringLiteral("secundario"));
    resumen->setAlignment(Qt::AlignCenter);
    caja->addWidget(resumen);
    auto* aviso = new QLabel(QStringLiteral("Disponible pronto en Tarín."), this);
    aviso->setProperty("rol", QStringLiteral("secundario"));
    aviso->setAlignment(Qt::AlignCenter);
    caja->addWidget(aviso);
    auto* volver = new QPushButton(QStringLiteral("Volver a la venta"), this);
    volver->setObjectName(QStringLiteral("botonVolverVenta"));
    volver->setProperty("rol", QStringLiteral("secundario"));
    // Going back closes with false and leaves the real cart as it was.
    connect(volver, &QPushButton::clicked, this, [this] { cerrar(false); });
    caja->addWidget(volver, 0, Qt::AlignHCenter);
    caja->addStretch();
}
