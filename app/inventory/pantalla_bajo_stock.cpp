/*
 * Lists the products the server reports as running low, with a header that counts them and those
 * already out, one row per product, and a toolbar action that copies a plain-text order to the
 * clipboard. _cargar fetches the list; _mostrar then either shows a message for an error or an
 * empty list, or fills the header and the rows through _fila. The copy action is visible only
 * while rows are shown. As on the alerts screen, a counter of pending loads lets only the last
 * load to finish update the view. A sample scenario scripts six products that cover each row
 * variant.
 */
#include "app/inventory/pantalla_bajo_stock.h"

#include "app/inventory/piezas_inventario.h"
#include "app/selling/foto_producto.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PantallaBajoStock::PantallaBajoStock(OdooPtr odoo, QWidget* parent) : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaBajoStock"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Se está acabando"), this);
    _copiar = barra->agregarAccion(Icono::copiar, QStringLiteral("Copiar la lista para el suplidor"),
                                   QStringLiteral("botonCopiarPedido"));
    // Stays hidden until a non-empty list is shown.
    _copiar->hide();
    connect(_copiar, &QToolButton::clicked, this, &PantallaBajoStock::_copiarPedido);
    caja->addWidget(barra);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaBajoStock"));
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(_lista, 1);
    QVBoxLayout* columna = PiezasInventario::columna(_lista->cuerpo());
    columna->setSpacing(8);
    _giro = new Cargando(nullptr, 32);
    columna->addWidget(_giro, 0, Qt::AlignHCenter);
    _mensaje = new Etiqueta;
    _mensaje->setObjectName(QStringLiteral("mensajeBajoStock"));
    _mensaje->setProperty("rol", QStringLiteral("secundario"));
    _mensaje->setAlignment(Qt::AlignCenter);
    _mensaje->setWordWrap(true);
    _mensaje->hide();
    columna->addWidget(_mensaje);
    _encabezado = new Etiqueta;
    _encabezado->setObjectName(QStringLiteral("encabezadoBajoStock"));
    _encabezado->setProperty("rol", QStringLiteral("filaFuerte"));
    _encabezado->setWordWrap(true);
    _encabezado->hide();
    columna->addWidget(_encabezado);
    _filas = new QVBoxLayout;
    _filas->setSpacing(8);
    columna->addLayout(_filas);

    tarin::lanzar(_cargar());
}

QString PantallaBajoStock::cantidadSinDecimales(double cantidad)
{
    // qRound64 y no el formato con 0 decimales: -0.4 no se lee como "-0".
    return QString::number(qRound64(cantidad));
}

QString PantallaBajoStock::encabezado(const QList<Articulo>& productos)
{
    // Anything at zero or below counts as out of stock. With the sample stocks (-2, 0, 1, 2.4, 3,
    // 5) this gives "6 productos por pedir · 2 sin nada en tienda"; when nothing is out, the
    // second part is left off.
    qsizetype agotados = 0;
    for (const Articulo& a : productos)
        if (a.existencia() <= 0) ++agotados;
    QString t = QString::number(productos.size()) + QStringLiteral(" productos por pedir");
    if (agotados >= 1)
        t += QStringLiteral(" · ") + QString::number(agotados) + QStringLiteral(" sin nada en tienda");
    return t;
}

QString PantallaBajoStock::textoPedido(const QList<Articulo>& productos)
{
    // One line per product with the rounded stock, e.g. "· Arroz selecto 10 lb — quedan 1";
    // negative stock is printed as it is, so -2 reads "quedan -2".
    QString t = QStringLiteral("Pedido:\n");
    for (const Articulo& a : productos)
        t += QStringLiteral("· ") + a.nombre() + QStringLiteral(" — quedan ") +
             cantidadSinDecimales(a.existencia()) + QStringLiteral("\n");
    return t;
}

QCoro::Task<> PantallaBajoStock::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Each load bumps the pending counter; an older load that finishes while a newer one is
    // pending returns without touching the view.
    ++_cargas;
    _mensaje->hide();
    _encabezado->hide();
    // Hidden during the load; it comes back only if _mostrar gets rows.
    _copiar->hide();
    PiezasInventario::vaciar(_filas);
    if (!_lista->refrescando()) _giro->iniciar();
    QList<Articulo> productos;
    QString error;
    try {
        productos = co_await odoo->productosBajos();
    } catch (...) {
        // A non-empty error text is what later marks this load as failed.
        error = textoDeError(std::current_exception());
    }
    // Nothing is touched if the screen was destroyed during the await.
    if (!vivo) co_return;
    if (--_cargas > 0) co_return;
    _giro->detener();
    _lista->terminarRefresco();
    // On error the stored list is cleared, so there is nothing left to copy.
    _productos = error.isEmpty() ? productos : QList<Articulo>();
    _mostrar(error);
}

void PantallaBajoStock::_mostrar(const QString& error)
{
    if (!error.isEmpty() || _productos.isEmpty()) {
        // The error text follows a fixed prefix; with no error and no products, the all-stocked
        // message is shown instead.
        _mensaje->setText(!error.isEmpty() ? QStringLiteral("No se pudo leer el inventario. ") + error
                                           : QStringLiteral("Nada por pedir: todo tiene existencia."));
        _mensaje->show();
        return;
    }
    _encabezado->setText(encabezado(_productos));
    _encabezado->show();
    _copiar->show();
    for (const Articulo& a : std::as_const(_productos))
        _filas->addWidget(_fila(a));
}

QWidget* PantallaBajoStock::_fila(const Articulo& a)
{
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("filaBajoStock"));
    f->setProperty("rol", QStringLiteral("tarjeta"));
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(12);
    auto* foto = new FotoProducto(f);
    foto->setFixedSize(42, 42);
    foto->fijarArticulo(a);
    h->addWidget(foto);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* nombre = new EtiquetaRecortada(a.nombre(), f);
    nombre->setObjectName(QStringLiteral("nombreBajoStock"));
    nombre->setProperty("rol", QStringLiteral("tituloFila"));
    textos->addWidget(nombre);
    // Prefers the cost, then the reference code, then a fixed placeholder: in the sample, Leche
    // (cost 58) shows its cost, Café (cost 0, code CSD-1) shows its code, and Pan (cost 0, no
    // code) shows "sin referencia".
    const QString detalle = a.costo() > 0          ? QStringLiteral("Te cuesta ") + Tarin::pesos(a.costo())
                            : a.codigo().isEmpty() ? QStringLiteral("sin referencia")
                                                   : a.codigo();
    auto* d = new EtiquetaRecortada(detalle, f);
    d->setObjectName(QStringLiteral("detalleBajoStock"));
    d->setProperty("rol", QStringLiteral("detalleFila"));
    textos->addWidget(d);
    h->addLayout(textos, 1);

    // Uses the same out-of-stock rule as the header; a stock of 0.4 is not out and reads "quedan
    // 0" after rounding.
    const bool agotado = a.existencia() <= 0;
    auto* estado = new Etiqueta(agotado ? QStringLiteral("agotado")
                                        : QStringLiteral("quedan ") + cantidadSinDecimales(a.existencia()),
                                f);
    estado->setObjectName(QStringLiteral("estadoBajoStock"));
    estado->setProperty("rol", QStringLiteral("estadoBajo"));
    // Exposes out-of-stock versus low as a tone property on the badge.
    estado->setProperty("tono", agotado ? QStringLiteral("agotado") : QStringLiteral("quedan"));
    estado->setFixedHeight(24);
    h->addWidget(estado, 0, Qt::AlignVCenter);
    return f;
}

void PantallaBajoStock::_copiarPedido()
{
    // Returns without touching the clipboard or showing a notice when no products are stored.
    if (_productos.isEmpty()) return;
    QGuiApplication::clipboard()->setText(textoPedido(_productos));
    // The notice repeats how many products went into the copied text.
    Aviso::mostrar(this,
                   QStringLiteral("Lista copiada (") + QString::number(_productos.size()) +
                       QStringLiteral(" productos). Pégala en el chat de tu suplidor."),
                   Aviso::Exito);
}

namespace {
// Builds a sample product record; an empty code becomes JSON false, and the list price is derived
// as cost × 1.3, so a cost of 58 gives 75.4.
QJsonObject producto(int id, const char* nombre, const char* codigo, double cantidad, double costo)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("display_name"), QString::fromUtf8(nombre)},
            {QStringLiteral("default_code"),
             *codigo ? QJsonValue(QString::fromLatin1(codigo)) : QJsonValue(false)},
            {QStringLiteral("lst_price"), costo * 1.3},
            {QStringLiteral("qty_available"), cantidad},
            {QStringLiteral("uom_id"), QJsonArray{1, QStringLiteral("Unidades")}},
            {QStringLiteral("image_128"), false},
            {QStringLiteral("standard_price"), costo}};
}
} // namespace

// The six products cover negative, zero and fractional stock, rows with and without a cost or
// code, and a long name for the truncating label.
TARIN_RECORRIDO("bajo_stock", [](ContextoRecorrido& c) {
    c.responder(QStringLiteral("product.product"), QStringLiteral("search_read"),
                QJsonArray{producto(11, "Leche entera Rica 1 L", "LR-1", -2, 58),
                           producto(12, "Pan de molde integral grande", "", 0, 0),
                           producto(13, "Arroz selecto 10 lb", "AR-10", 1, 410),
                           producto(14, "Café Santo Domingo 1 lb", "CSD-1", 2.4, 0),
                           producto(15, "Aceite de soya 1 galón (marca de la casa, presentación económica)",
                                    "AC-G", 3, 720),
                           producto(16, "Salami súper especial", "", 5, 0)});
    return new PantallaBajoStock(c.odoo);
})
