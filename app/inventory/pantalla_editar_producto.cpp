/*
 * Edits one product on the server. The constructor fills the form from the given ProductoEdit,
 * then starts two background loads, categories and business type, and each lowers _pendientes when
 * it ends, whether it succeeds or fails. Buttons start coroutines through tarin::lanzar only while
 * _ocupada is false. _guardar, _guardarOpciones and _eliminar switch the busy state and report
 * through _fijarTextos. The coroutines hold a QPointer to the screen and check it before touching
 * widgets after waiting, so a screen closed mid-request is left alone. A successful save or delete
 * closes the screen with true.
 */
#include "app/inventory/pantalla_editar_producto.h"

#include "app/inventory/piezas_producto.h"
#include "app/selling/opciones_dialogo.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/dialogo.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/selling/contador_catalogo.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace PiezasProducto;

namespace {

// Maximum width in pixels of both the centered form column and the footer column, so the buttons
// line up with the fields above them.
constexpr int kAncho = 640;

// Dinero en un campo: con dos decimales si es mayor que 0; vacío si no.
QString textoDinero(double v)
{
    // Example: 12.5 gives "12.50". Zero or a negative value leaves the field empty instead of
    // showing "0.00".
    return v > 0 ? QString::number(v, 'f', 2) : QString();
}

// Cantidad en un campo: entera sin decimales; si no, en su forma decimal más corta.
QString textoCantidad(double v)
{
    // Example: 3.0 gives "3" and 2.5 gives "2.5". The qlonglong cast only runs when the value has
    // no fractional part, so no decimals are lost.
    if (v == std::floor(v)) return QString::number(qlonglong(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// The starting stock is kept so _guardar sends a stock adjustment only when the field really
// changed. _barcode and _categoriaId are working copies that the form edits, while _producto keeps
// the values as loaded.
PantallaEditarProducto::PantallaEditarProducto(OdooPtr odoo, ProductoEdit producto, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _producto(std::move(producto)),
      _existenciaInicial(_producto.existencia), _barcode(_producto.barcode),
      _categoriaId(_producto.categoriaId)
{
    setObjectName(QStringLiteral("pantallaEditarProducto"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Editar producto"), this));
    // Stretch factor 1 gives the form all spare height, so the footer keeps its natural height at
    // the bottom.
    caja->addWidget(_armarFormulario(), 1);
    caja->addWidget(_armarPie());

    // The fields exist only after _armarFormulario and _armarPie have run, so they are filled
    // here, after the layout is built.
    _nombre->setText(_producto.nombre);
    _costo->setText(textoDinero(_producto.costo));
    _venta->setText(textoDinero(_producto.precio));
    _existencia->setText(textoCantidad(_producto.existencia));
    _foto->fijarFoto(_producto.foto);
    _vencimiento->fijarFecha(_producto.vencimiento);
    _fijarCodigo(_barcode);
    // First fill while _categorias is still empty: only "Sin categoría" is listed, but the
    // product's category id is kept because _llenarCategorias resets it only when a real list is
    // present.
    _llenarCategorias();
    // A la vez: ninguna de las dos espera a la otra.
    tarin::lanzar(_cargarCategorias());
    // Both loads start from _pendientes equal to 2 and each lowers it once, so cargada() turns
    // true only after both have ended.
    tarin::lanzar(_cargarGiro());
}

QWidget* PantallaEditarProducto::_armarFormulario()
{
    auto* cuerpo = new QWidget(this);
    QVBoxLayout* caja = Formulario::columnaCentrada(cuerpo, kAncho);

    auto* filaFoto = new QHBoxLayout;
    filaFoto->setSpacing(14);
    caja->addLayout(filaFoto);
    _foto = new TeselaFoto(72, cuerpo);
    filaFoto->addWidget(_foto);
    auto* ayudaFoto = Etiqueta::con(QStringLiteral("Toca la foto para cambiarla"),
                                    QStringLiteral("secundario"), QStringLiteral("ayudaFoto"), cuerpo);
    filaFoto->addWidget(ayudaFoto, 1);
    // Ignored while a save, an options save or a delete is running.
    connect(_foto, &QToolButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_cambiarFoto());
    });

    _nombre =
        Formulario::campo(caja, QStringLiteral("Nombre del producto"), {}, QStringLiteral("campoNombre"));

    camposPrecio(caja, QStringLiteral("Costo"), &_costo, &_venta);

    auto* etiquetaCategoria =
        Etiqueta::con(QStringLiteral("Categoría"), QStringLiteral("etiquetaCampo"), {}, cuerpo);
    caja->addWidget(etiquetaCategoria);
    auto* filaCategoria = new QHBoxLayout;
    filaCategoria->setSpacing(6);
    caja->addLayout(filaCategoria);
    _categoria = new QComboBox(cuerpo);
    _categoria->setObjectName(QStringLiteral("campoCategoria"));
    _categoria->setMinimumHeight(48);
    etiquetaCategoria->setBuddy(_categoria);
    filaCategoria->addWidget(_categoria, 1);
    _botonCategoria = botonCampo(Icono::agregar, QStringLiteral("Nueva categoría"),
                                 QStringLiteral("botonNuevaCategoria"), cuerpo);
    filaCategoria->addWidget(_botonCategoria);
    // activated fires only on a user choice, not on the setCurrentIndex in _llenarCategorias. Item
    // data holds the category id, and 0 stands for "Sin categoría".
    connect(_categoria, &QComboBox::activated, this,
            [this](int i) { _categoriaId = _categoria->itemData(i).toInt(); });
    connect(_botonCategoria, &QToolButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_nuevaCategoria());
    });

    // Shown read-only, and only when the product has an internal code.
    if (!_producto.codigoInterno.isEmpty())
        caja->addWidget(Etiqueta::con(QStringLiteral("Código interno: ") + _producto.codigoInterno,
                                      QStringLiteral("secundario"), QStringLiteral("codigoInterno"), cuerpo));

    // Starts hidden. _cargarGiro shows it only when the business type is "farmacia".
    _vencimiento = new CampoVencimiento(CampoVencimiento::Inicio::UnAnno, cuerpo);
    _vencimiento->hide();
    caja->addWidget(_vencimiento);

    _existencia = Formulario::campo(caja, QStringLiteral("Existencia (cantidad a mano)"), {},
                                    QStringLiteral("campoExistencia"));
    _existencia->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    caja->addWidget(Etiqueta::con(QStringLiteral("Ajusta el inventario del producto a esta cantidad."),
                                  QStringLiteral("secundario"), QStringLiteral("pistaExistencia"), cuerpo));

    auto* filaCodigo = new QHBoxLayout;
    filaCodigo->setSpacing(6);
    caja->addLayout(filaCodigo);
    _botonCodigo = botonCodigo(cuerpo);
    filaCodigo->addWidget(_botonCodigo, 1);
    _quitarCodigo =
        botonCampo(Icono::cerrar, QStringLiteral("Quitar el código"), QStringLiteral("quitarCodigo"), cuerpo);
    filaCodigo->addWidget(_quitarCodigo);
    connect(_botonCodigo, &QPushButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_escanear());
    });
    // An empty code also hides this button through _fijarCodigo. The change stays local until the
    // product is saved.
    connect(_quitarCodigo, &QToolButton::clicked, this, [this] { _fijarCodigo({}); });
    caja->addStretch();
    return cuerpo;
}

QWidget* PantallaEditarProducto::_armarPie()
{
    // Fuera del desplazamiento: los botones quedan a la vista en cualquier caja.
    auto* pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("pieEditar"));
    // Without this attribute a plain QWidget does not paint the stylesheet background and border.
    pie->setAttribute(Qt::WA_StyledBackground);
    pie->setStyleSheet(QStringLiteral("#pieEditar { background: %1; border-top: 1px solid %2; }")
                           .arg(Colores::blanco.name(), Colores::grisClaro.name()));
    auto* fila = new QHBoxLayout(pie);
    fila->setContentsMargins(20, 10, 20, 10);
    auto* columna = new QWidget(pie);
    columna->setMaximumWidth(kAncho);
    fila->addWidget(columna, 1);
    auto* caja = new QVBoxLayout(columna);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(6);

    _error = new AvisoError(columna);
    _error->setObjectName(QStringLiteral("errorEditar"));
    caja->addWidget(_error);
    _exito = Etiqueta::con({}, {}, QStringLiteral("exitoEditar"), columna);
    _exito->setWordWrap(true);
    _exito->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(Colores::verde.name()));
    _exito->hide();
    caja->addWidget(_exito);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(10);
    caja->addLayout(botones);
    _botonOpciones = new QPushButton(QStringLiteral("Más opciones"), columna);
    _botonOpciones->setObjectName(QStringLiteral("botonOpciones"));
    _botonOpciones->setProperty("rol", QStringLiteral("secundario"));
    botones->addWidget(_botonOpciones, 1);

    // botonConEspera stores its spinner in _giro, which _fijarOcupada starts and stops.
    _botonGuardar = botonConEspera(QStringLiteral("Guardar cambios"), columna, &_giro);
    botones->addWidget(_botonGuardar, 1);

    _botonEliminar = new QPushButton(QStringLiteral("Eliminar producto"), columna);
    _botonEliminar->setObjectName(QStringLiteral("botonEliminar"));
    _botonEliminar->setProperty("rol", QStringLiteral("textoPeligro"));
    botones->addWidget(_botonEliminar, 1);

    // El resumen de las opciones, bajo su botón (el primero de la fila).
    _resumen = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("resumenOpciones"), columna);
    _resumen->hide();
    caja->addWidget(_resumen);

    for (QPushButton* b : {_botonOpciones, _botonGuardar, _botonEliminar})
        b->setMinimumHeight(48);
    // The handlers check _ocupada as well, since _fijarOcupada disables these buttons but only
    // after its own call.
    connect(_botonOpciones, &QPushButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_masOpciones());
    });
    connect(_botonGuardar, &QPushButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_guardar());
    });
    connect(_botonEliminar, &QPushButton::clicked, this, [this] {
        if (!_ocupada) tarin::lanzar(_eliminar());
    });
    return pie;
}

QCoro::Task<> PantallaEditarProducto::_cargarCategorias()
{
    // The QPointer turns null if the screen is destroyed during the wait. The request goes through
    // a local copy of _odoo rather than the member.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    QList<Categoria> categorias;
    try {
        // On failure the list stays empty, and _llenarCategorias then keeps the product's category
        // id instead of resetting it.
        categorias = co_await odoo->categorias();
    } catch (...) {
        // Sin la lista, la categoría guardada se queda como estaba.
    }
    if (!vivo) co_return;
    _categorias = categorias;
    _llenarCategorias();
    // Lowered only while the screen is alive; a failed load still counts as finished.
    --_pendientes;
}

QCoro::Task<> PantallaEditarProducto::_cargarGiro()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    QString giro;
    try {
        giro = co_await odoo->giro();
    } catch (...) {
    }
    if (!vivo) co_return;
    // Any error leaves giro empty, so _farmacia stays false and the expiry field stays hidden.
    _farmacia = giro == u"farmacia";
    _vencimiento->setVisible(_farmacia);
    --_pendientes;
}

void PantallaEditarProducto::_llenarCategorias()
{
    // Names are sorted with the locale's collation, not by code point.
    std::sort(_categorias.begin(), _categorias.end(), [](const Categoria& a, const Categoria& b) {
        return QString::localeAwareCompare(a.nombre, b.nombre) < 0;
    });
    _categoria->clear();
    // Entry 0, with data 0, is "Sin categoría", so findData matches either a real id or the
    // no-category entry.
    _categoria->addItem(QStringLiteral("Sin categoría"), 0);
    for (const Categoria& c : std::as_const(_categorias))
        _categoria->addItem(c.nombre, c.id);
    // Example: _categoriaId 7 and a loaded list without 7 give -1, the id drops to 0 and the combo
    // shows index 0. With an empty list the id stays 7, but the combo still shows "Sin categoría".
    const int i = _categoria->findData(_categoriaId);
    // Una categoría que ya no está en la lista de la tienda se deja de lado.
    if (i < 0 && !_categorias.isEmpty()) _categoriaId = 0;
    _categoria->setCurrentIndex(qMax(i, 0));
}

void PantallaEditarProducto::_fijarCodigo(const QString& codigo)
{
    _barcode = codigo;
    _botonCodigo->setText(textoBotonCodigo(codigo));
    _quitarCodigo->setVisible(!codigo.isEmpty());
}

void PantallaEditarProducto::_fijarOcupada(bool ocupada)
{
    _ocupada = ocupada;
    // Only the three footer buttons are disabled. The photo, category and barcode handlers check
    // _ocupada themselves.
    for (QPushButton* b : {_botonGuardar, _botonOpciones, _botonEliminar})
        b->setEnabled(!ocupada);
    if (ocupada)
        _giro->iniciar();
    else
        _giro->detener();
}

void PantallaEditarProducto::_fijarTextos(const QString& error, const QString& exito)
{
    _error->fijarTexto(error);
    _exito->setText(exito);
    // An empty success text hides the green label instead of leaving a blank line.
    _exito->setVisible(!exito.isEmpty());
}

QCoro::Task<> PantallaEditarProducto::_guardar()
{
    const QString nombre = _nombre->text().trimmed();
    // An unreadable or empty price counts as 0 and fails the check below. An unreadable cost is
    // sent as 0.
    const double precio = leerCampoNumero(_venta->text()).value_or(0);
    const double costo = leerCampoNumero(_costo->text()).value_or(0);
    if (nombre.isEmpty() || precio <= 0) {
        _fijarTextos(QStringLiteral("Pon al menos el nombre y el precio de venta."), {});
        co_return;
    }
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const int id = _producto.id;
    // Busy is set before the first wait, so the footer buttons and the guarded handlers ignore
    // further taps until the request ends.
    _fijarOcupada(true);
    _fijarTextos({}, {});
    try {
        // _fotoNueva is nullopt unless a new photo was picked. The barcode, category and expiry
        // sent are the current form values.
        co_await odoo->actualizarProducto(id, nombre, costo, precio, _barcode, _fotoNueva, _categoriaId,
                                          _vencimiento->fecha(), _farmacia);
        if (!vivo) co_return;
        // Un campo que no se lee como número deja la existencia como está.
        const std::optional<double> cantidad = leerCampoNumero(_existencia->text());
        // Stock is sent only after the product update succeeds, and only when it differs from the
        // starting value by more than 0.001. Example: starting at 5, "5.0004" sends nothing, while
        // "6" sends fijarExistencia(id, 6).
        if (cantidad && std::abs(*cantidad - _existenciaInicial) > 0.001) {
            co_await odoo->fijarExistencia(id, *cantidad);
            if (!vivo) co_return;
        }
    } catch (...) {
        if (!vivo) co_return;
        // If the product update went through but the stock call failed, the product changes are
        // already saved; only the stock stays as it was.
        _fijarTextos(QStringLiteral("No se pudo guardar: ") + textoDeError(std::current_exception()), {});
        _fijarOcupada(false);
        co_return;
    }
    // The timer that follows uses this screen as its context, so Qt drops the close if the screen
    // is destroyed first.
    marcarCatalogoSucio();
    _fijarTextos({}, QStringLiteral("Producto actualizado."));
    // Sigue ocupada hasta cerrarse: un segundo toque no guarda otra vez.
    QTimer::singleShot(600, this, [this] { cerrar(true); });
}

QCoro::Task<> PantallaEditarProducto::_masOpciones()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    OpcionesProducto opciones;
    // After a successful options save, those options are reused. Otherwise they come from the
    // server, and if that fails they start from the sale field's price as base.
    if (_opciones) {
        opciones = *_opciones;
    } else {
        opciones.base = leerCampoNumero(_venta->text()).value_or(0);
        try {
            opciones = co_await odoo->preciosProducto(_producto.id);
        } catch (...) {
            // Sin las guardadas se empieza de las nuevas.
        }
        if (!vivo) co_return;
    }
    const std::optional<OpcionesProducto> elegidas =
        co_await mostrarOpcionesProducto(this, opciones, _nombre->text().trimmed(), true);
    if (!vivo || !elegidas) co_return;
    // No busy state is set while the sheet is open; _guardarOpciones sets it only for the server
    // calls.
    co_await _guardarOpciones(*elegidas);
}

QCoro::Task<> PantallaEditarProducto::_guardarOpciones(OpcionesProducto opciones)
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const int id = _producto.id;
    _fijarOcupada(true);
    _fijarTextos({}, {});
    std::optional<QString> errorClasificacion;
    try {
        // The classification returns an error text instead of throwing. The four calls run in
        // order, and if one throws, the rest do not run while the earlier ones stay saved.
        errorClasificacion = co_await odoo->fijarClasificacion(id, opciones.clasificacion);
        co_await odoo->fijarVentaPor(id, opciones.ventaPor);
        co_await odoo->guardarPrecios(id, opciones.reglas, opciones.base);
        co_await odoo->fijarItbis(id, opciones.gravado);
        // Runs before the alive check, so the catalog is flagged even if the screen has closed.
        marcarCatalogoSucio();
    } catch (...) {
        if (!vivo) co_return;
        _fijarTextos(QStringLiteral("No se pudieron guardar las opciones: ") +
                         textoDeError(std::current_exception()),
                     {});
        _fijarOcupada(false);
        co_return;
    }
    if (!vivo) co_return;
    _opciones = opciones;
    // Example: base 150 shows "150", and 149.5 shows "149.50". A base of 0 leaves the sale field
    // untouched.
    if (opciones.base > 0)
        _venta->setText(opciones.base == std::floor(opciones.base) ? QString::number(qlonglong(opciones.base))
                                                                   : QString::number(opciones.base, 'f', 2));
    _resumen->setText(resumenOpcEditar(opciones));
    _resumen->show();
    // When the classification failed, the message says prices and unit were saved and adds the
    // server's text.
    _fijarTextos({}, errorClasificacion
                         ? QStringLiteral("Precios y unidad guardados. Clasificación: ") + *errorClasificacion
                         : QStringLiteral("Opciones guardadas."));
    _fijarOcupada(false);
}

QCoro::Task<> PantallaEditarProducto::_eliminar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Stock is printed rounded with no decimals, so 3.6 shows as "4".
    const QString texto = QStringLiteral("\"") + _producto.nombre +
                          QStringLiteral("\" dejará de aparecer en la tienda y no se podrá vender.\n\n"
                                         "• NO se borra su historial de ventas (las ventas viejas quedan).\n"
                                         "• Si tiene existencia (") +
                          QString::number(_existenciaInicial, 'f', 0) +
                          QStringLiteral("), esa cantidad ya no contará.\n"
                                         "• Se puede restaurar desde Odoo si te arrepientes.\n\n"
                                         "Esto es solo para el administrador. ¿Eliminarlo?");
    const bool si = co_await preguntar(this, QStringLiteral("Eliminar producto"), texto,
                                       QStringLiteral("Cancelar"), QStringLiteral("Eliminar"), true);
    // Cancelling, or a screen closed while the question is open, ends without any request.
    if (!vivo || !si) co_return;
    _fijarOcupada(true);
    _fijarTextos({}, {});
    try {
        co_await odoo->archivarProducto(_producto.id);
    } catch (...) {
        if (!vivo) co_return;
        _fijarTextos(QStringLiteral("No se pudo eliminar: ") + textoDeError(std::current_exception()), {});
        _fijarOcupada(false);
        co_return;
    }
    // Runs before the alive check, so the catalog is flagged even if the screen has closed.
    marcarCatalogoSucio();
    if (!vivo) co_return;
    // Taken before cerrar; after closing, only this local QPointer is used, not members of the
    // screen.
    QPointer<Navegador> nav = navegador();
    cerrar(true);
    // El aviso va a la pantalla que queda a la vista.
    if (nav)
        Aviso::mostrar(nav->actual() ? static_cast<QWidget*>(nav->actual()) : nav.data(),
                       QStringLiteral("Producto eliminado."), Aviso::Exito);
}

QCoro::Task<> PantallaEditarProducto::_nuevaCategoria()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    OpcionesTexto o;
    o.titulo = QStringLiteral("Nueva categoría");
    o.etiqueta = QStringLiteral("Nombre");
    o.obligatorio = true;
    o.textoAceptar = QStringLiteral("Crear");
    auto* d = new DialogoTexto(this, o);
    d->setObjectName(QStringLiteral("dialogoNuevaCategoria"));
    d->abrir();
    const std::optional<QString> nombre = co_await d->valor();
    // A cancelled dialog or a name that is blank after trimming ends without a request.
    if (!vivo || !nombre || nombre->trimmed().isEmpty()) co_return;
    try {
        // After creating it, the whole list is reloaded so the new entry appears sorted.
        // _categoriaId is set before the refill so the combo selects the new entry.
        const Departamento nueva = co_await odoo->crearDepartamento(nombre->trimmed(), std::nullopt);
        if (!vivo) co_return;
        const QList<Categoria> categorias = co_await odoo->categorias();
        if (!vivo) co_return;
        _categorias = categorias;
        _categoriaId = nueva.id;
        _llenarCategorias();
    } catch (...) {
        if (!vivo) co_return;
        // Only the error text changes: this coroutine never sets the busy state.
        _fijarTextos(
            QStringLiteral("No se pudo crear la categoría: ") + textoDeError(std::current_exception()), {});
    }
}

QCoro::Task<> PantallaEditarProducto::_escanear()
{
    QPointer vivo(this);
    const std::optional<QString> codigo = co_await tomarCodigo(
        this, _odoo, QStringLiteral("Nuevo código del producto"), _producto.id,
        QStringLiteral("\n\nNo se puede repetir en dos productos. Usa otro código o edita "
                       "ese producto."));
    // Cancelling keeps the current code. A new code only goes into _barcode and reaches the server
    // on save.
    if (!vivo || !codigo) co_return;
    _fijarCodigo(*codigo);
}

QCoro::Task<> PantallaEditarProducto::_cambiarFoto()
{
    QPointer vivo(this);
    const std::optional<QByteArray> bytes = co_await tomarFoto(this);
    if (!vivo || !bytes) co_return;
    // Base64 output is plain ASCII, so Latin-1 decoding keeps it intact. The photo shows at once
    // but is sent only on save.
    _fotoNueva = QString::fromLatin1(bytes->toBase64());
    _foto->fijarFoto(*_fotoNueva);
}
