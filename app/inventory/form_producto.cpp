/*
 * The "Nuevo producto" bottom sheet. It collects a photo, name, prices, quantity, barcode and, in
 * pharmacy mode, an expiry date, then creates the product on the server. abrirFormProducto first
 * asks for the business type to decide pharmacy mode, opens FormProducto and awaits its result,
 * which is the ProdNuevo given to terminar. While a save runs, _ocupada makes the photo, code and
 * save buttons ignore taps.
 */
#include "app/inventory/form_producto.h"

#include "app/inventory/piezas_producto.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/cargando.h"
#include "app/ui/formulario.h"
#include "app/ui/hoja_inferior.h"
#include "core/selling/opciones_producto.h"
#include "core/server/errores.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace PiezasProducto;

namespace {

// Área que pide el alto de todo su contenido: la hoja crece con él hasta su tope y, pasado este,
// el contenido se desplaza dentro.
class AreaEntera : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // Asks for the content's full height plus both frame edges, so the sheet's layout makes
        // room for all of it.
        return widget() ? widget()->sizeHint() + QSize(0, 2 * frameWidth()) : QScrollArea::sizeHint();
    }
};

class FormProducto : public HojaInferior
{
public:
    FormProducto(QWidget* contexto, OdooPtr odoo, bool farmacia)
        : HojaInferior(contexto, QStringLiteral("Nuevo producto")), _odoo(std::move(odoo)),
          _farmacia(farmacia)
    {
        setObjectName(QStringLiteral("hojaNuevoProducto"));
        auto* area = new AreaEntera(panel());
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFocusPolicy(Qt::NoFocus);
        auto* contenido = new QWidget;
        auto* caja = new QVBoxLayout(contenido);
        caja->setContentsMargins(0, 0, 4, 0);
        caja->setSpacing(8);

        auto* filaFoto = new QHBoxLayout;
        filaFoto->setSpacing(12);
        caja->addLayout(filaFoto);
        _foto = new TeselaFoto(64, contenido);
        filaFoto->addWidget(_foto);
        filaFoto->addStretch();

        _nombre =
            Formulario::campo(caja, QStringLiteral("Nombre del producto"), {}, QStringLiteral("campoNombre"));
        camposPrecio(caja, QStringLiteral("Costo (opcional)"), &_costo, &_venta);
        _cantidad = Formulario::campo(caja, QStringLiteral("Cantidad que tienes (opcional)"),
                                      QStringLiteral("0"), QStringLiteral("campoCantidad"));
        // Asks the input method for a numeric keyboard; the text is still parsed with
        // leerCampoNumero.
        _cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

        _vencimiento = new CampoVencimiento(CampoVencimiento::Inicio::Hoy, contenido);
        // The expiry field always exists but shows only in pharmacy mode; _guardarProducto ignores
        // it otherwise.
        _vencimiento->setVisible(_farmacia);
        caja->addWidget(_vencimiento);

        _botonCodigo = botonCodigo(contenido);
        caja->addWidget(_botonCodigo);
        _error = new AvisoError(contenido);
        _error->setObjectName(QStringLiteral("errorNuevo"));
        caja->addWidget(_error);
        area->setWidget(contenido);
        cuerpo()->addWidget(area, 1);

        _guardar = botonConEspera(QStringLiteral("Guardar producto"), panel(), &_giro);
        cuerpo()->addWidget(_guardar);

        // Each of the three handlers checks _ocupada, so no action starts while a save is running.
        QObject::connect(_foto, &QToolButton::clicked, this, [this] {
            if (!_ocupada) tarin::lanzar(_cambiarFoto());
        });
        QObject::connect(_botonCodigo, &QPushButton::clicked, this, [this] {
            if (!_ocupada) tarin::lanzar(_escanearCodigoNuevo());
        });
        QObject::connect(_guardar, &QPushButton::clicked, this, [this] {
            if (!_ocupada) tarin::lanzar(_guardarProducto());
        });
    }

private:
    QCoro::Task<> _cambiarFoto()
    {
        QPointer vivo(this);
        const std::optional<QByteArray> bytes = co_await tomarFoto(this);
        if (!vivo || !bytes) co_return;
        // The photo is kept as base64 text, used both by the tile and by crearProducto.
        _fotoNueva = QString::fromLatin1(bytes->toBase64());
        _foto->fijarFoto(*_fotoNueva);
    }

    QCoro::Task<> _escanearCodigoNuevo()
    {
        QPointer vivo(this);
        const std::optional<QString> codigo =
            co_await tomarCodigo(this, _odoo, QStringLiteral("Código del producto"), std::nullopt,
                                 QStringLiteral("\n\nNo se puede repetir en dos productos."));
        if (!vivo || !codigo) co_return;
        _barcode = *codigo;
        // The button text shows the chosen code; _barcode stays empty until a code is picked.
        _botonCodigo->setText(textoBotonCodigo(_barcode));
    }

    QCoro::Task<> _guardarProducto()
    {
        const QString nombre = _nombre->text().trimmed();
        // An unreadable price counts as 0 and fails the check below.
        const double precio = leerCampoNumero(_venta->text()).value_or(0);
        // Validation runs before the busy state, so a rejected form never leaves the sheet locked.
        if (nombre.isEmpty() || precio <= 0) {
            _error->fijarTexto(QStringLiteral("Pon al menos el nombre y el precio de venta."));
            co_return;
        }
        QPointer vivo(this);
        // A local OdooPtr for the call, separate from the member.
        OdooPtr odoo = _odoo;
        const ProdNuevo nuevo{nombre, precio, _fotoNueva};
        _fijarOcupada(true);
        _error->fijarTexto({});
        // The expiry is sent only in pharmacy mode with a non-empty date.
        const std::optional<QString> vence = _farmacia && !_vencimiento->fecha().isEmpty()
                                                 ? std::optional(_vencimiento->fecha())
                                                 : std::nullopt;
        try {
            // An empty or unreadable cost or quantity is sent as 0.
            co_await odoo->crearProducto(nombre, leerCampoNumero(_costo->text()).value_or(0), precio,
                                         leerCampoNumero(_cantidad->text()).value_or(0), _barcode, _fotoNueva,
                                         vence, _farmacia);
        } catch (const OdooStockError& e) {
            // El producto quedó creado: se dice y se entrega igual.
            if (!vivo) co_return;
            // Shown on the parent, because the sheet closes right after.
            Aviso::mostrar(parentWidget(), e.mensaje(), Aviso::Error, 6000);
            terminar(QVariant::fromValue(nuevo));
            co_return;
        } catch (...) {
            if (!vivo) co_return;
            _error->fijarTexto(QStringLiteral("No se pudo guardar: ") +
                               textoDeError(std::current_exception()));
            // Any other failure keeps the sheet open with the error and unlocks the buttons.
            _fijarOcupada(false);
            co_return;
        }
        if (!vivo) co_return;
        // nuevo holds only the name, price and photo, built before the call.
        terminar(QVariant::fromValue(nuevo));
    }

    void _fijarOcupada(bool ocupada)
    {
        _ocupada = ocupada;
        _guardar->setEnabled(!ocupada);
        if (ocupada)
            _giro->iniciar();
        else
            _giro->detener();
    }

    OdooPtr _odoo;
    bool _farmacia;
    bool _ocupada = false;
    QString _barcode;
    std::optional<QString> _fotoNueva;
    TeselaFoto* _foto;
    QLineEdit* _nombre;
    QLineEdit* _costo;
    QLineEdit* _venta;
    QLineEdit* _cantidad;
    CampoVencimiento* _vencimiento;
    QPushButton* _botonCodigo;
    AvisoError* _error;
    QPushButton* _guardar;
    Cargando* _giro;
};

} // namespace

// Registers ProdNuevo, so terminar can wrap it in a QVariant and abrirFormProducto can read it
// back.
Q_DECLARE_METATYPE(ProdNuevo)

QCoro::Task<std::optional<ProdNuevo>> abrirFormProducto(QWidget* contexto, OdooPtr odoo)
{
    // El giro se guarda en la sesión: casi siempre ya se sabe y la hoja sale en el acto.
    QPointer vivo(contexto);
    // A failure reading the business type is ignored; the empty giro then opens the non-pharmacy
    // form.
    QString giro;
    try {
        giro = co_await odoo->giro();
    } catch (...) {
    }
    if (!vivo) co_return std::nullopt;
    // Pharmacy mode only when giro is exactly "farmacia".
    auto* hoja = new FormProducto(contexto, std::move(odoo), giro == u"farmacia");
    hoja->abrir();
    const std::optional<QVariant> r = co_await hoja->resultado();
    // Closing without terminar, or with a value that is not a ProdNuevo, gives nothing.
    if (!r || !r->canConvert<ProdNuevo>()) co_return std::nullopt;
    co_return r->value<ProdNuevo>();
}
