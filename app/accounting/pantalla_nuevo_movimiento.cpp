/*
 * Shows a form that records either a cash expense or a payable to a supplier on the server,
 * depending on the type string it receives. The constructor builds a two-column grid. Fields that
 * only payables need, such as the invoice number and the due-date button, exist only for that
 * type, and the other fields change their labels. It then starts loading the category and
 * payment-method lists from the server without blocking. Enter, the save button and the photo and
 * due-date buttons each launch their own coroutine. Each coroutine guards itself with a QPointer,
 * because the screen can be destroyed while it waits. `_guardar` reads every field before awaiting
 * the server, and the screen closes only when the server accepts the record.
 */
#include "app/accounting/pantalla_nuevo_movimiento.h"

#include "app/inventory/piezas_producto.h"
#include "app/platform/selector_imagen.h"
#include "app/register/piezas_caja.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/accounting/movimiento.h"
#include "core/platform/reloj.h"
#include "core/register/arqueo.h"
#include "core/shell/tarin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// JPEG quality passed to the image selector in `_tomarFoto`; a lower value makes the base64 text
// sent to the server smaller.
constexpr int kCalidadFoto = 60;

// Celda de la rejilla del formulario: una columna con su etiqueta y su campo.
QVBoxLayout* celda(QGridLayout* rejilla, int fila, int columna, QWidget* padre)
{
    // Each cell is its own widget with zero margins and is aligned to the top. A short field next
    // to a taller one then stays at the top of its row instead of being stretched or centred.
    auto* w = new QWidget(padre);
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    rejilla->addWidget(w, fila, columna, Qt::AlignTop);
    return c;
}

QComboBox* lista(QVBoxLayout* caja, const QString& etiqueta, const QString& nombre)
{
    // The label and the combo box take the cell's widget as parent. The buddy link lets the
    // label's mnemonic move focus to the combo box.
    QWidget* padre = caja->parentWidget();
    auto* e = Etiqueta::con(etiqueta, QStringLiteral("etiquetaCampo"), {}, padre);
    caja->addWidget(e);
    auto* c = new QComboBox(padre);
    c->setObjectName(nombre);
    c->setMinimumHeight(48);
    e->setBuddy(c);
    caja->addWidget(c);
    return c;
}

QPushButton* botonFila(const QString& texto, Icono icono, const QString& nombre, QWidget* padre)
{
    // Secondary-style button, 48 high like the combo boxes, so it lines up with the fields in the
    // grid.
    auto* b = new QPushButton(Iconos::de(icono, Colores::navy), texto, padre);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("secundario"));
    b->setMinimumHeight(48);
    return b;
}

} // namespace

PantallaNuevoMovimiento::PantallaNuevoMovimiento(OdooPtr odoo, QString tipo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _tipo(std::move(tipo))
{
    setObjectName(QStringLiteral("pantallaNuevoMovimiento"));
    // Computed once here. Every label and every optional widget below depends on it, and the type
    // does not change after construction.
    const bool porPagar = esPorPagar();
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(porPagar ? QStringLiteral("Nueva cuenta por pagar") : QStringLiteral("Nuevo gasto"),
                                 this));
    auto* cuerpo = new QWidget(this);
    caja->addWidget(cuerpo, 1);
    QVBoxLayout* col = Formulario::columnaCentrada(cuerpo, 760);
    QWidget* columna = col->parentWidget();
    // Dos columnas: todo el formulario cabe en una caja de 768 de alto sin desplazarse.
    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(16);
    rejilla->setVerticalSpacing(12);
    rejilla->setColumnStretch(0, 1);
    rejilla->setColumnStretch(1, 1);
    col->addLayout(rejilla);

    QVBoxLayout* celdaMonto = celda(rejilla, 0, 0, columna);
    _monto = PiezasCaja::campoMonto(celdaMonto, QStringLiteral("Monto"), QStringLiteral("campoMonto"),
                                    celdaMonto->parentWidget());
    _monto->setProperty("rol", QStringLiteral("campoMonto"));
    _categoria = lista(celda(rejilla, 0, 1, columna), QStringLiteral("Categoría"), QStringLiteral("campoCategoria"));
    _categoria->setPlaceholderText(QStringLiteral("Elige una categoría"));
    _descripcion = Formulario::campo(celda(rejilla, 1, 0, columna), QStringLiteral("Descripción (opcional)"), {},
                                     QStringLiteral("campoDescripcion"));
    _suplidor = Formulario::campo(celda(rejilla, 1, 1, columna),
                                  porPagar ? QStringLiteral("Suplidor") : QStringLiteral("Suplidor / beneficiario (opcional)"),
                                  {}, QStringLiteral("campoSuplidor"));
    _metodo = lista(celda(rejilla, 2, 0, columna),
                    porPagar ? QStringLiteral("Método (al abonar)") : QStringLiteral("Método de pago"),
                    QStringLiteral("campoMetodo"));
    // Default method list. It stays in place unless `_cargarCatalogos` later receives a non-empty
    // list from the server.
    _metodo->addItems(metodosDePago());
    // Only payables get `_factura` and `_botonVence`. For an expense both stay nullptr, and
    // `fijarVencimiento`, `_guardar` and the Enter loop below all check for that.
    if (porPagar) {
        _factura = Formulario::campo(celda(rejilla, 2, 1, columna), QStringLiteral("No. de factura (opcional)"), {},
                                     QStringLiteral("campoFactura"));
        _botonVence = botonFila(QStringLiteral("Fecha de vencimiento (opcional)"), Icono::calendario,
                                QStringLiteral("botonVencimiento"), columna);
        connect(_botonVence, &QPushButton::clicked, this, [this] { tarin::lanzar(_elegirVencimiento()); });
        rejilla->addWidget(_botonVence, 3, 0);
    }
    _botonFoto = botonFila(QStringLiteral("Adjuntar foto del soporte"), Icono::camara, QStringLiteral("botonFoto"),
                           columna);
    connect(_botonFoto, &QPushButton::clicked, this, [this] { tarin::lanzar(_tomarFoto()); });
    // For a payable the photo button sits in row 3, column 1, beside the due-date button. For an
    // expense row 3 has nothing else, so the button starts at column 0 and spans both columns.
    rejilla->addWidget(_botonFoto, 3, porPagar ? 1 : 0, 1, porPagar ? 1 : 2);

    _botonGuardar = new QPushButton(QStringLiteral("Guardar"), columna);
    _botonGuardar->setObjectName(QStringLiteral("botonGuardar"));
    _botonGuardar->setMinimumHeight(52);
    connect(_botonGuardar, &QPushButton::clicked, this, [this] { tarin::lanzar(_guardar()); });
    col->addSpacing(12);
    col->addWidget(_botonGuardar);
    col->addStretch();

    // Enter en cualquier campo de texto guarda.
    for (QLineEdit* campo : {_monto, _descripcion, _suplidor, _factura})
        if (campo) connect(campo, &QLineEdit::returnPressed, this, [this] { tarin::lanzar(_guardar()); });
    // Giving this screen focus puts the cursor straight into the amount field.
    setFocusProxy(_monto);
    // Started last, because it fills `_categoria` and `_metodo`, which must already exist.
    tarin::lanzar(_cargarCatalogos());
}

QString PantallaNuevoMovimiento::metodo() const
{
    const QString m = _metodo->currentText();
    // An empty text falls back to the first entry of the default list. This can happen when the
    // server replaced the list with items and none is current.
    return m.isEmpty() ? metodosDePago().constFirst() : m;
}

void PantallaNuevoMovimiento::fijarVencimiento(const QDate& fecha)
{
    // An expense screen has no due-date button, so the call is ignored and `_vencimiento` stays
    // empty. Invalid dates are ignored as well.
    if (!_botonVence || !fecha.isValid()) return;
    _vencimiento = fecha;
    // The button shows the chosen date with day and month without leading zeros, so the user can
    // see a date is set without reopening the picker.
    _botonVence->setText(QStringLiteral("Vence: ") + fecha.toString(QStringLiteral("d/M/yyyy")));
}

QCoro::Task<> PantallaNuevoMovimiento::_cargarCatalogos()
{
    QPointer vivo(this);
    // The shared pointer is copied so the server object stays alive while the coroutine is
    // suspended, even if the screen is destroyed.
    OdooPtr odoo = _odoo;
    std::optional<CatalogosContables> c;
    try {
        c = co_await odoo->contabCatalogos();
    } catch (...) {
        // Sin catálogo: sin categorías y con los métodos de siempre.
    }
    // A failed request leaves `c` empty, just as a destroyed screen does. Either way nothing is
    // touched.
    if (!vivo || !c) co_return;
    _categoria->addItems(c->categorias);
    // Index -1 leaves no category chosen, so the placeholder shows. `_guardar` then sends no
    // category at all rather than the first one.
    _categoria->setCurrentIndex(-1);
    // An empty method list from the server keeps the defaults. This is exactly what the tour's
    // canned catalog answer returns.
    if (!c->metodos.isEmpty()) {
        _metodo->clear();
        _metodo->addItems(c->metodos);
    }
}

QCoro::Task<> PantallaNuevoMovimiento::_elegirVencimiento()
{
    QPointer vivo(this);
    // With no date chosen yet, the picker opens 15 days from the clock's current day. With a date
    // already chosen, it opens on that date.
    const QDate inicial = _vencimiento.value_or(Reloj::de().ahora().date().addDays(15));
    const std::optional<QDate> d =
        co_await PiezasProducto::elegirVencimiento(this, inicial, QStringLiteral("Fecha de vencimiento"),
                                                 QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!vivo || !d) co_return;
    fijarVencimiento(*d);
}

QCoro::Task<> PantallaNuevoMovimiento::_tomarFoto()
{
    QPointer vivo(this);
    PedidoImagen pedido;
    pedido.fuente = FuenteImagen::Camara;
    pedido.calidadJpeg = kCalidadFoto;
    const std::optional<QByteArray> bytes = co_await SelectorImagen::de().elegir(this, pedido);
    if (!vivo || !bytes) co_return;
    // Base64 output is plain ASCII, so Latin-1 decoding is lossless. Storing it in the optional
    // also makes `tieneFoto()` true.
    _fotoB64 = QString::fromLatin1(bytes->toBase64());
    // El selector entrega JPEG sin nombre: el de la foto dice cuándo se tomó.
    _fotoNombre = QStringLiteral("soporte_") + Reloj::de().ahora().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                  QStringLiteral(".jpg");
    _botonFoto->setText(QStringLiteral("Soporte adjuntado"));
    _botonFoto->setIcon(Iconos::de(Icono::listo, Colores::verde));
}

void PantallaNuevoMovimiento::_fijarGuardando(bool g)
{
    // Only the failure path turns this back off. On success the screen closes with the button
    // still disabled.
    _guardando = g;
    _botonGuardar->setEnabled(!g);
    _botonGuardar->setText(g ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
}

QCoro::Task<> PantallaNuevoMovimiento::_guardar()
{
    // Ignores a second Enter or click while a save is already waiting on the server.
    if (_guardando) co_return;
    // Text that cannot be read as an amount becomes 0 and is rejected below.
    const double monto = leerMonto(_monto->text()).value_or(0);
    // Written as `!(monto > 0)` rather than `monto <= 0`, so a NaN amount is also rejected: every
    // comparison with NaN is false. Zero and negative amounts are rejected too.
    if (!(monto > 0)) {
        Aviso::mostrar(this, QStringLiteral("Escribe un monto válido."), Aviso::Error);
        co_return;
    }
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Set before any await. A click that arrives while the request is pending then hits the guard
    // at the top.
    _fijarGuardando(true);
    // Todo se lee antes de esperar: g++ 12 evalúa mal un ?: dentro de los argumentos de un co_await.
    std::optional<QString> categoria;
    // Index -1 means the user never chose one, and no category is sent.
    if (_categoria->currentIndex() >= 0) categoria = _categoria->currentText();
    std::optional<QDate> vence;
    QString factura;
    // For an expense, the due date stays unset and the invoice stays empty, even though the same
    // call sends both.
    if (esPorPagar()) {
        vence = _vencimiento;
        factura = _factura->text();
    }
    const QString descripcion = _descripcion->text();
    const QString suplidor = _suplidor->text();
    QString fallo;
    try {
        co_await odoo->contabRegistrar(_tipo, monto, categoria, descripcion, suplidor, metodo(), vence, factura,
                                       _fotoB64, _fotoNombre);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    // Past the await the screen may already be gone. In that case nothing further is touched,
    // whether the save succeeded or failed.
    if (!vivo) co_return;
    if (!fallo.isEmpty()) {
        // On failure the button is re-enabled and every field keeps its text, so the user can
        // retry.
        _fijarGuardando(false);
        Aviso::mostrar(this, fallo, Aviso::Error, 4000);
        co_return;
    }
    // El aviso va a la pantalla que queda debajo: esta se cierra.
    QString hecho = QStringLiteral("Gasto registrado.");
    if (esPorPagar()) hecho = QStringLiteral("Cuenta por pagar registrada.");
    // The navigator is read before `cerrar(true)`, because the success notice must be shown after
    // this screen has closed.
    Navegador* nav = navegador();
    cerrar(true);
    if (nav) Aviso::mostrar(nav->actual(), hecho, Aviso::Exito);
}
