/*
 * Lays out a receipt on screen as a fixed-width stack of labels and draws its fiscal QR code. Also
 * provides a sample receipt and two preview routes that show it. ReciboVista reads one DatosRecibo
 * from top to bottom: shop header, one row per item, totals and payment, an optional fiscal block
 * and a closing line. The anonymous-namespace helpers create each label with an object name and a
 * style role. CodigoQr encodes its text once in the constructor and paints the stored modules on
 * every paint event. The second route also opens the share flow once the event loop runs.
 */
#include "app/printing/recibo_vista.h"

#include "app/printing/compartir_recibo.h"
#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "core/printing/fecha_recibo.h"
#include "core/shell/tarin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qrcodegen.hpp>

namespace {

// A null nombre or rol leaves the object name or the role property unset.
QLabel* etiqueta(const QString& texto, QWidget* padre, const char* nombre = nullptr,
                 const char* rol = nullptr)
{
    auto* l = new Etiqueta(texto, padre);
    if (nombre) l->setObjectName(QString::fromLatin1(nombre));
    if (rol) l->setProperty("rol", QString::fromLatin1(rol));
    return l;
}

QLabel* centrada(const QString& texto, QWidget* padre, const char* nombre, const char* rol = nullptr)
{
    QLabel* l = etiqueta(texto, padre, nombre, rol);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

QFrame* regla(QWidget* padre)
{
    auto* r = new QFrame(padre);
    r->setProperty("rol", QStringLiteral("reglaRecibo"));
    r->setFixedHeight(1);
    return r;
}

// Una línea de texto que se corta con "…" al ancho que le toca; el texto entero queda en la ayuda.
class EtiquetaCortada : public Etiqueta
{
public:
    // _completo keeps the full text because _cortar overwrites what is shown. The Ignored
    // horizontal policy lets the layout shrink the label below its text width instead of widening
    // the receipt.
    EtiquetaCortada(const QString& texto, QWidget* padre) : Etiqueta(texto, padre), _completo(texto)
    {
        setToolTip(ayudaPlana(texto));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // Base handling runs first so contentsRect() already has the new size when the text is
        // cut.
        QLabel::resizeEvent(e);
        _cortar();
    }
    void changeEvent(QEvent* e) override
    {
        QLabel::changeEvent(e);
        // A font or style change alters text widths, so the cut is redone.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) _cortar();
    }

private:
    // Example: a client name wider than the space left shows its start followed by an ellipsis,
    // and once it fits again the full text comes back.
    void _cortar() { setText(fontMetrics().elidedText(_completo, Qt::ElideRight, contentsRect().width())); }

    QString _completo;
};

// Rótulo a la izquierda y valor a la derecha.
QWidget* fila(const QString& rotulo, QLabel* valor, QWidget* padre, const char* rol = nullptr)
{
    auto* f = new QWidget(padre);
    auto* caja = new QHBoxLayout(f);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(12);
    QLabel* r = etiqueta(rotulo, f, nullptr, rol);
    caja->addWidget(r);
    // The value label may arrive without a parent; reparenting puts it inside this row.
    valor->setParent(f);
    // The row's role is set on both the label and the value, so total rows are styled on both
    // sides.
    if (rol) valor->setProperty("rol", QString::fromLatin1(rol));
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caja->addWidget(valor, 1);
    return f;
}

QWidget* filaTexto(const QString& rotulo, const QString& valor, QWidget* padre, const char* nombre,
                   const char* rol = nullptr)
{
    // The value label is created without a parent and adopted by fila.
    return fila(rotulo, etiqueta(valor, nullptr, nombre), padre, rol);
}

QWidget* linea(const DatosRecibo& r, int id, double cantidad, QWidget* padre)
{
    auto* l = new QWidget(padre);
    l->setObjectName(QStringLiteral("lineaRecibo"));
    auto* caja = new QHBoxLayout(l);
    caja->setContentsMargins(0, 2, 0, 2);
    caja->setSpacing(8);
    QLabel* cant = etiqueta(Tarin::cant(cantidad), l, "cantidadLinea");
    // The fixed width keeps item names in every row starting at the same column.
    cant->setFixedWidth(40);
    cant->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caja->addWidget(cant, 0, Qt::AlignTop);

    auto* centro = new QVBoxLayout;
    centro->setSpacing(0);
    QLabel* nombre = etiqueta(r.articulos.value(id).nombreMostrar(), l, "nombreLinea");
    nombre->setWordWrap(true);
    centro->addWidget(nombre);
    // Example: a discount of 10 shows as "desc. 10%". The value is printed with no decimals, and a
    // zero discount adds no line.
    if (const double desc = r.descDe(id); desc > 0)
        centro->addWidget(etiqueta(QStringLiteral("desc. ") + QString::number(desc, 'f', 0) + u'%', l,
                                   "descuentoLinea", "notaRecibo"));
    caja->addLayout(centro, 1);

    QLabel* importe = etiqueta(Tarin::pesos(r.importe(id)), l, "importeLinea", "importeRecibo");
    importe->setAlignment(Qt::AlignRight | Qt::AlignTop);
    caja->addWidget(importe, 0, Qt::AlignTop);
    return l;
}

bool conTexto(const std::optional<QString>& t)
{
    // An empty string counts the same as no value.
    return t && !t->isEmpty();
}

} // namespace

ReciboVista::ReciboVista(const DatosRecibo& r, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("reciboVista"));
    setProperty("rol", QStringLiteral("recibo"));
    // This fixed width is what dibujar in the share flow waits for before capturing the image.
    setFixedWidth(kAncho);
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(22, 22, 22, 20);
    caja->setSpacing(6);
    const QString fecha = _fechaRecibo(r.venta.fecha);

    caja->addWidget(centrada(r.tienda, this, "tiendaRecibo", "tiendaRecibo"));
    QStringList contacto;
    // RNC and phone share one centred line when both exist, and the line is left out when neither
    // does.
    if (!r.rnc.isEmpty()) contacto << QStringLiteral("RNC: ") + r.rnc;
    if (!r.telefono.isEmpty()) contacto << QStringLiteral("Tel: ") + r.telefono;
    if (!contacto.isEmpty())
        caja->addWidget(
            centrada(contacto.join(QStringLiteral("  ·  ")), this, "contactoRecibo", "detalleRecibo"));
    if (!r.direccion.isEmpty())
        caja->addWidget(centrada(r.direccion, this, "direccionRecibo", "detalleRecibo"));
    caja->addWidget(
        centrada(r.venta.name + QStringLiteral("  ·  ") + fecha, this, "ventaRecibo", "detalleRecibo"));

    caja->addSpacing(6);
    caja->addWidget(regla(this));
    for (const auto& [id, cantidad] : r.items)
        caja->addWidget(linea(r, id, cantidad, this));
    caja->addWidget(regla(this));

    // The subtotal and tax rows appear only for a positive tax amount. Without a stored subtotal
    // it is derived as total minus tax; for example, total 1180 with tax 180 gives 1000.
    if (r.venta.itbis && *r.venta.itbis > 0) {
        const double itbis = *r.venta.itbis;
        caja->addWidget(filaTexto(QStringLiteral("Subtotal"),
                                  Tarin::pesos(r.venta.subtotal.value_or(r.total - itbis)), this,
                                  "subtotalRecibo"));
        caja->addWidget(filaTexto(QStringLiteral("ITBIS (18%)"), Tarin::pesos(itbis), this, "itbisRecibo"));
    }
    caja->addWidget(
        filaTexto(QStringLiteral("TOTAL"), Tarin::pesos(r.total), this, "totalRecibo", "totalRecibo"));
    caja->addWidget(filaTexto(QStringLiteral("Pago"), r.pago, this, "pagoRecibo"));
    if (conTexto(r.cliente)) {
        // The client name is cut to one line instead of wrapping, so its row keeps the height of
        // the other value rows.
        auto* cliente = new EtiquetaCortada(*r.cliente, nullptr);
        cliente->setObjectName(QStringLiteral("clienteRecibo"));
        caja->addWidget(fila(QStringLiteral("Cliente"), cliente, this));
    }
    if (r.recibido)
        caja->addWidget(
            filaTexto(QStringLiteral("Recibido"), Tarin::pesos(*r.recibido), this, "recibidoRecibo"));
    if (r.vuelto)
        caja->addWidget(filaTexto(QStringLiteral("Vuelto"), Tarin::pesos(*r.vuelto), this, "vueltoRecibo"));

    // encf is dereferenced inside this block, so it must hold a value whenever tieneECF is true.
    if (r.venta.tieneECF()) {
        auto* fiscal = new QWidget(this);
        fiscal->setObjectName(QStringLiteral("bloqueFiscal"));
        auto* f = new QVBoxLayout(fiscal);
        f->setContentsMargins(0, 6, 0, 0);
        f->setSpacing(4);
        f->addWidget(regla(fiscal));
        f->addWidget(centrada(r.venta.ecfTitulo.value_or(QStringLiteral("Comprobante Fiscal Electrónico")),
                              fiscal, "tituloFiscal", "detalleRecibo"));
        f->addWidget(centrada(*r.venta.encf, fiscal, "encfRecibo", "encfRecibo"));
        // Without a client name, the fiscal block says Consumidor Final instead.
        if (!conTexto(r.cliente))
            f->addWidget(centrada(QStringLiteral("Consumidor Final"), fiscal, "consumidorFinal"));
        if (conTexto(r.venta.codigoSeguridad))
            f->addWidget(centrada(QStringLiteral("Código de seguridad: ") + *r.venta.codigoSeguridad, fiscal,
                                  "codigoSeguridad", "detalleRecibo"));
        f->addWidget(
            centrada(QStringLiteral("Fecha de emisión: ") + fecha, fiscal, "fechaEmision", "detalleRecibo"));
        if (conTexto(r.venta.qrUrl)) {
            auto* qr = new CodigoQr(*r.venta.qrUrl, 200, fiscal);
            qr->setObjectName(QStringLiteral("qrRecibo"));
            // A code that could not be encoded is discarded instead of being shown as a blank
            // square.
            if (qr->valido())
                f->addWidget(qr, 0, Qt::AlignHCenter);
            else
                delete qr;
        }
        caja->addWidget(fiscal);
    }

    caja->addSpacing(10);
    caja->addWidget(
        centrada(QStringLiteral("¡Gracias por su compra!"), this, "graciasRecibo", "graciasRecibo"));
    caja->addWidget(centrada(QStringLiteral("Hecho con Tarín"), this, "hechoConTarin", "firmaRecibo"));
}

CodigoQr::CodigoQr(const QString& texto, int lado, QWidget* parent) : QWidget(parent), _texto(texto)
{
    try {
        // Medium error correction is used. Modules are flattened row by row into _oscuros, so
        // module (x, y) sits at index y * _tam + x.
        const auto qr =
            qrcodegen::QrCode::encodeText(texto.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        _tam = qr.getSize();
        _oscuros.reserve(_tam * _tam);
        for (int y = 0; y < _tam; ++y)
            for (int x = 0; x < _tam; ++x)
                _oscuros.append(qr.getModule(x, y));
    } catch (const qrcodegen::data_too_long&) {
        // Text too long for any QR version leaves size 0 and no modules.
        _tam = 0;
    }
    // Módulos de un número entero de píxeles: sin bordes borrosos que confundan al lector.
    _px = qMax(2, lado / (_tam + 2 * kZona));
    setFixedSize((_tam + 2 * kZona) * _px, (_tam + 2 * kZona) * _px);
}

QRect CodigoQr::rectModulo(int x, int y) const
{
    // kZona shifts every module past the quiet zone, which stays white.
    return QRect((kZona + x) * _px, (kZona + y) * _px, _px, _px);
}

void CodigoQr::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The white fill supplies the quiet zone and all light modules, so only dark ones are drawn.
    p.fillRect(rect(), Qt::white);
    if (!valido()) return;
    for (int y = 0; y < _tam; ++y)
        for (int x = 0; x < _tam; ++x)
            if (_oscuros.at(y * _tam + x)) p.fillRect(rectModulo(x, y), Qt::black);
}

DatosRecibo reciboMuestra()
{
    DatosRecibo r;
    r.tienda = QStringLiteral("Colmado La Esquina");
    r.rnc = QStringLiteral("131-24567-8");
    r.telefono = QStringLiteral("809-555-0142");
    r.direccion = QStringLiteral("Calle 5 #12, Los Mina, SDE");
    const Articulo arroz(11, QStringLiteral("[A-12] Arroz Selecto 5 lb"), QStringLiteral("A-12"), 245);
    const Articulo aceite(12, QStringLiteral("Aceite de soya Crisol 32 oz"), {}, 315);
    const Articulo salami(13, QStringLiteral("Salami Induveca"), {}, 180);
    for (const Articulo& a : {arroz, aceite, salami})
        r.articulos.insert(a.id(), a);
    r.items.fijar(11, 2);
    r.items.fijar(12, 1);
    r.items.fijar(13, 0.75);
    r.descuentos.fijar(12, 10);
    // Matches the item lines: 2 × 245 + 315 with 10% off + 0.75 × 180 = 490 + 283.5 + 135 = 908.5.
    r.total = 2 * 245 + 315 * 0.9 + 0.75 * 180;
    r.cliente = QStringLiteral("Ferretería Hermanos Peña");
    r.pago = QStringLiteral("Efectivo");
    r.recibido = 1000;
    // 1000 − 908.5 gives 91.5 in change.
    r.vuelto = 1000 - r.total;
    r.venta.name = QStringLiteral("POS/2026/00128");
    r.venta.fecha = QStringLiteral("2026-03-05 18:07:00");
    // Tax is taken out of the tax-inclusive total: 908.5 × 18 / 118 ≈ 138.58, leaving a subtotal
    // of about 769.92.
    r.venta.itbis = r.total * 18 / 118;
    r.venta.subtotal = r.total - *r.venta.itbis;
    r.venta.encf = QStringLiteral("E320000000128");
    r.venta.ecfTitulo = QStringLiteral("Factura de Consumo Electrónica");
    r.venta.codigoSeguridad = QStringLiteral("Xk3P9a");
    r.venta.qrUrl = QStringLiteral("https://ecf.dgii.gov.do/ecf/ConsultaTimbreFC?RncEmisor=131245678"
                                   "&ENCF=E320000000128&MontoTotal=908.50&CodigoSeguridad=Xk3P9a");
    return r;
}

namespace {

Pantalla* pantallaMuestra()
{
    auto* p = new Pantalla;
    p->setObjectName(QStringLiteral("pantallaRecibo"));
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Recibo"), p, false));
    auto* area = new QScrollArea(p);
    // Resizable so the page takes the scroll area's width and the receipt can be centred in it.
    area->setWidgetResizable(true);
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("pagina"));
    auto* centro = new QVBoxLayout(pagina);
    centro->setContentsMargins(20, 20, 20, 20);
    // Centred horizontally, with the stretch below keeping it at the top.
    centro->addWidget(new ReciboVista(reciboMuestra(), pagina), 0, Qt::AlignHCenter);
    centro->addStretch();
    area->setWidget(pagina);
    caja->addWidget(area, 1);
    return p;
}

} // namespace

TARIN_RECORRIDO("recibo", [](ContextoRecorrido&) { return pantallaMuestra(); })

// La hoja "Compartir" abierta sobre el recibo.
TARIN_RECORRIDO("recibo_compartir", [](ContextoRecorrido&) {
    Pantalla* p = pantallaMuestra();
    // Queued with a zero-delay timer so sharing starts only after the route has returned the
    // screen. Using p as the context drops the call if p is destroyed first.
    QTimer::singleShot(0, p, [p] { tarin::lanzar(compartirRecibo(p, reciboMuestra())); });
    return p;
})
