/*
 * Widgets and coroutines shared by the product editing screens: a photo tile, an expiry-date field
 * with its calendar dialog, barcode capture with a server check for duplicates, side-by-side price
 * fields and a few button builders. Each coroutine guards the widget it awaits on with a QPointer
 * and yields std::nullopt when that widget is gone or the user cancels. Dates are kept as
 * yyyy-MM-dd text. inicioVencimiento decides where the calendar opens, and textoVencimiento writes
 * the chosen day back in the same format.
 */
#include "app/inventory/piezas_producto.h"

#include "app/inventory/editor_foto_texto.h"
#include "app/inventory/foto_producto.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/cargando.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/platform/reloj.h"
#include "core/shell/tarin.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace PiezasProducto {

namespace {

// One format is used for reading and for writing expiry dates, so changing it here changes both
// sides.
const QString kFormato = QStringLiteral("yyyy-MM-dd");

QDate hoy()
{
    // Today comes from the app's clock service rather than being read directly, so every default
    // date follows that clock.
    return Reloj::de().ahora().date();
}

// La foto recortada al cuadro, con las esquinas redondeadas.
QPixmap cuadrada(const QImage& img, int lado)
{
    // Expanding scaling covers the whole square, and the overflow is centred with a negative
    // offset. For example, a 200×100 image at lado 80 becomes 160×80 and is drawn at x = -40.
    const QImage llena = img.scaled(lado, lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap px(lado, lado);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath borde;
    borde.addRoundedRect(QRectF(0, 0, lado, lado), 10, 10);
    // Clipping to the rounded path is what cuts the corners, since the scaled image itself is
    // rectangular.
    p.setClipPath(borde);
    p.drawImage(QPoint((lado - llena.width()) / 2, (lado - llena.height()) / 2), llena);
    return px;
}

} // namespace

TeselaFoto::TeselaFoto(int lado, QWidget* parent) : QToolButton(parent), _lado(lado)
{
    setObjectName(QStringLiteral("teselaFoto"));
    setFixedSize(lado, lado);
    setIconSize(QSize(lado, lado));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Cambiar la foto"));
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; background: %2; }")
                      .arg(Colores::grisClaro.name(), Colores::fondo.name()));
    fijarFoto({});
}

void TeselaFoto::fijarFoto(const QString& base64)
{
    // Any text that does not decode to an image, including an empty string, goes to the
    // placeholder branch.
    const QImage img = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()));
    if (img.isNull()) {
        // The camera icon uses half the side so it sits inside the tile with a margin. The conFoto
        // property lets the stylesheet tell the two states apart.
        setIconSize(QSize(_lado / 2, _lado / 2));
        setIcon(Iconos::de(Icono::camara, Colores::pizarra));
        setProperty("conFoto", false);
        return;
    }
    setIconSize(QSize(_lado, _lado));
    setIcon(QIcon(cuadrada(img, _lado)));
    setProperty("conFoto", true);
}

QCoro::Task<std::optional<QByteArray>> tomarFoto(QWidget* contexto)
{
    // The context may be destroyed while the picker or the editor is open, so the guard is checked
    // after each await before the result is used.
    QPointer vivo(contexto);
    const std::optional<QByteArray> elegida = co_await elegirFotoProducto(contexto);
    if (!elegida || !vivo) co_return std::nullopt;
    const std::optional<QByteArray> editada = co_await EditorFotoTexto::abrir(contexto, *elegida);
    if (!vivo) co_return std::nullopt;
    // When the editor returns nothing, the picked bytes are returned unchanged.
    co_return editada ? *editada : *elegida;
}

CampoVencimiento::CampoVencimiento(Inicio siNoSeLee, QWidget* parent) : QWidget(parent), _siNoSeLee(siNoSeLee)
{
    setObjectName(QStringLiteral("campoVencimiento"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(4);
    auto* etiqueta =
        Etiqueta::con(QStringLiteral("Fecha de vencimiento"), QStringLiteral("etiquetaCampo"), {}, this);
    caja->addWidget(etiqueta);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(6);
    _boton = new QPushButton(this);
    _boton->setObjectName(QStringLiteral("botonVencimiento"));
    _boton->setProperty("rol", QStringLiteral("secundario"));
    _boton->setMinimumHeight(48);
    _boton->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    etiqueta->setBuddy(_boton);
    fila->addWidget(_boton, 1);
    _quitar = botonCampo(Icono::cerrar, QStringLiteral("Quitar la fecha"),
                         QStringLiteral("quitarVencimiento"), this);
    fila->addWidget(_quitar);
    caja->addLayout(fila);
    caja->addWidget(Etiqueta::con(QStringLiteral("Obligatoria para medicamentos."),
                                  QStringLiteral("secundario"), {}, this));
    // The coroutine is launched detached, and _elegir checks that the field still exists when the
    // dialog closes.
    connect(_boton, &QPushButton::clicked, this, [this] { tarin::lanzar(_elegir()); });
    connect(_quitar, &QToolButton::clicked, this, [this] { fijarFecha({}); });
    fijarFecha({});
}

void CampoVencimiento::fijarFecha(const QString& fecha)
{
    // The text is stored as given, without validation. Unreadable text only matters when the
    // selector opens, through inicioVencimiento.
    _fecha = fecha;
    _boton->setText(fecha.isEmpty() ? QStringLiteral("Tocar para elegir") : fecha);
    _quitar->setVisible(!fecha.isEmpty());
}

QDate CampoVencimiento::inicioSelector() const
{
    return inicioVencimiento(_fecha, _siNoSeLee);
}

QDate inicioVencimiento(const QString& fecha, CampoVencimiento::Inicio siNoSeLee)
{
    // Example: empty text opens a year from today, and "2027-08-31" opens on that day. Unreadable
    // text opens today with Inicio::Hoy and a year ahead with UnAnno.
    if (fecha.isEmpty()) return hoy().addDays(365);
    const QDate guardada = QDate::fromString(fecha, kFormato);
    if (guardada.isValid()) return guardada;
    return siNoSeLee == CampoVencimiento::Inicio::Hoy ? hoy() : hoy().addDays(365);
}

QString textoVencimiento(QDate fecha)
{
    return fecha.toString(kFormato);
}

QCoro::Task<> CampoVencimiento::_elegir()
{
    QPointer vivo(this);
    // Sobre la pantalla actual: el campo es demasiado chico para alojar el diálogo.
    const std::optional<QDate> d = co_await elegirVencimiento(nullptr, inicioSelector());
    // Cancelling, or a field destroyed meanwhile, leaves the stored date untouched.
    if (!vivo || !d) co_return;
    fijarFecha(textoVencimiento(*d));
}

QCoro::Task<std::optional<QDate>> elegirVencimiento(QWidget* contexto, QDate inicial, QString titulo, QDate minima,
                                                    QDate maxima)
{
    const QDate h = hoy();
    auto* d = new Dialogo(contexto, titulo, 380);
    d->setObjectName(QStringLiteral("dialogoVencimiento"));
    auto* calendario = new QCalendarWidget(d);
    calendario->setObjectName(QStringLiteral("calendarioVencimiento"));
    // By default the range runs from 1 January of last year to 1 January fifteen years ahead, both
    // counted from the clock's today.
    calendario->setMinimumDate(minima.isValid() ? minima : QDate(h.year() - 1, 1, 1));
    calendario->setMaximumDate(maxima.isValid() ? maxima : QDate(h.year() + 15, 1, 1));
    calendario->setSelectedDate(inicial);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setGridVisible(false);
    d->cuerpo()->addWidget(calendario);
    d->agregarBoton(QStringLiteral("Cancelar"), 0)->setObjectName(QStringLiteral("botonNo"));
    d->agregarBoton(QStringLiteral("Aceptar"), 1)->setObjectName(QStringLiteral("botonSi"));
    // Doble clic o Enter sobre un día también acepta.
    QObject::connect(calendario, &QCalendarWidget::activated, d, [d] { d->terminar(1); });
    // The dialog can be destroyed while waiting, taking the calendar with it. The date is read
    // only if the calendar survived.
    QPointer<QCalendarWidget> vivo(calendario);
    d->abrir();
    calendario->setFocus();
    const int r = co_await d->respuesta();
    // Any answer other than 1 (Aceptar, or a day activated) counts as cancel.
    if (r != 1 || !vivo) co_return std::nullopt;
    co_return vivo->selectedDate();
}

QCoro::Task<std::optional<QString>> tomarCodigo(QWidget* contexto, OdooPtr odoo, QString titulo,
                                                std::optional<int> propio, QString cierre)
{
    QPointer vivo(contexto);
    const std::optional<QString> codigo = co_await escanearCodigo(contexto, titulo);
    if (!codigo || !vivo) co_return std::nullopt;
    // This stays empty when the lookup throws, so a failed check lets the code through.
    std::optional<QString> otro;
    try {
        // propio excludes the product being edited, so scanning its own code again is not reported
        // as a clash.
        otro = co_await odoo->barcodeEnUso(*codigo, propio);
    } catch (...) {
        // Sin poder mirarlo se toma igual: el servidor lo rechaza al guardar si de verdad se repite.
    }
    if (!vivo) co_return std::nullopt;
    if (!otro) co_return codigo;
    // The clash dialog only informs the user: the code is discarded whatever is pressed.
    auto* d = new Dialogo(contexto, QStringLiteral("Código ya en uso"));
    d->setObjectName(QStringLiteral("dialogoCodigoEnUso"));
    d->agregarTexto(QStringLiteral("El código \"") + *codigo + QStringLiteral("\" ya está asignado a:\n\n") +
                    *otro + cierre);
    d->agregarBoton(QStringLiteral("Entendido"), 1)->setObjectName(QStringLiteral("botonEntendido"));
    d->abrir();
    co_await d->respuesta();
    co_return std::nullopt;
}

void camposPrecio(QVBoxLayout* caja, const QString& etiquetaCosto, QLineEdit** costo, QLineEdit** venta)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(12);
    caja->addLayout(fila);
    auto* colCosto = new QVBoxLayout;
    auto* colVenta = new QVBoxLayout;
    fila->addLayout(colCosto, 1);
    fila->addLayout(colVenta, 1);
    *costo = Formulario::campo(colCosto, etiquetaCosto, {}, QStringLiteral("campoCosto"));
    *venta = Formulario::campo(colVenta, QStringLiteral("Precio de venta"), {}, QStringLiteral("campoVenta"));
    // The numeric hint only shapes on-screen keyboards and does not validate the typed text.
    for (QLineEdit* c : {*costo, *venta})
        c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QToolButton* botonCampo(Icono icono, const QString& ayuda, const QString& nombre, QWidget* padre)
{
    auto* b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("botonCampo"));
    b->setIcon(Iconos::de(icono, Colores::navy));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setFixedSize(48, 48);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* botonConEspera(const QString& texto, QWidget* padre, Cargando** giro)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QStringLiteral("botonGuardar"));
    b->setMinimumHeight(48);
    auto* dentro = new QHBoxLayout(b);
    dentro->setContentsMargins(10, 0, 0, 0);
    *giro = new Cargando(b, 20);
    (*giro)->detener();
    dentro->addWidget(*giro);
    dentro->addStretch();
    return b;
}

QPushButton* botonCodigo(QWidget* padre)
{
    // textoBotonCodigo produces both the scan prompt used here and the "Código: " form for a
    // captured code.
    auto* b = new QPushButton(textoBotonCodigo({}), padre);
    b->setObjectName(QStringLiteral("botonCodigo"));
    b->setProperty("rol", QStringLiteral("secundario"));
    b->setIcon(Iconos::de(Icono::lector, Colores::navy));
    b->setMinimumHeight(48);
    return b;
}

QString textoBotonCodigo(const QString& codigo)
{
    return codigo.isEmpty() ? QStringLiteral("Escanear código de barra / QR")
                            : QStringLiteral("Código: ") + codigo;
}

} // namespace PiezasProducto
