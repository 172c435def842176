/*
 * Builds the card for one proposal line, plus helpers shared by the inventory screens: finding the
 * host screen, showing and reading numeric fields, and a dialog that creates a department on the
 * server. The card keeps the user's decision in _d. Every control writes into _d and then calls
 * _cambio, which either rebuilds the whole content widget or only emits cambiada. _construir
 * throws away the old content and rebuilds everything from _d in a fixed order: header, match row,
 * note, confirm chips, prices, photo and new-product block, and quantities. The coroutine actions
 * check a QPointer after each await because the card can be destroyed while a sheet or server call
 * is pending.
 */
#include "app/inventory/tarjeta_propuesta.h"

#include "app/inventory/elegir_con_busqueda.h"
#include "app/inventory/piezas_producto.h"
#include "app/selling/buscar_producto_sheet.h"
#include "app/selling/opciones_dialogo.h"
#include "app/shell/pantalla.h"
#include "app/ui/aviso.h"
#include "app/ui/chips.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "core/async/espera.h"
#include "core/selling/opciones_producto.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Value the department picker returns for its create entry. Any other value is parsed as a
// department id.
const QString kNuevoDepto = QStringLiteral("-1");

// Píldora de color con un texto corto (la acción del servidor, "aprendido").
Etiqueta* pildora(const QString& texto, const QColor& fondo, const QString& nombre, QWidget* padre)
{
    // Example: pildora("aprendido", Colores::verde, …) gives white 12px bold text on a green
    // rounded background.
    auto* l = new Etiqueta(texto, padre);
    l->setObjectName(nombre);
    l->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                       " font-size: 12px; font-weight: 600; }")
            .arg(fondo.name(), Colores::blanco.name()));
    // A fixed size policy keeps the pill at its text width instead of stretching across the row.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

Etiqueta* texto(const QString& t, const QString& rol, const QString& nombre, QWidget* padre)
{
    auto* l = Etiqueta::con(t, rol, nombre, padre);
    l->setWordWrap(true);
    return l;
}

QPushButton* botonTexto(const QString& t, const QString& nombre, QWidget* padre)
{
    auto* b = new QPushButton(t, padre);
    b->setObjectName(nombre);
    b->setProperty("rol", QStringLiteral("texto"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Pone cada palabra con mayúscula inicial mientras se escribe, sin mover el cursor.
void capitalizarPalabras(QLineEdit* campo)
{
    // The handler is hooked to textEdited, which setText does not emit, so the rewrite below does
    // not call itself again. Example: typing "pan dulce" becomes "Pan Dulce".
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& t) {
        QString c = t;
        // A character is raised only if it is lowercase and sits at position 0 or just after
        // whitespace. QChar::toUpper returns one character, so the length and cursor offsets stay
        // the same.
        for (qsizetype i = 0; i < c.size(); ++i)
            if ((i == 0 || c.at(i - 1).isSpace()) && c.at(i).isLower()) c[i] = c.at(i).toUpper();
        // With nothing to change, the text is left alone, because setText would push the cursor to
        // the end.
        if (c == t) return;
        const int cursor = campo->cursorPosition();
        campo->setText(c);
        campo->setCursorPosition(cursor);
    });
}

// Gives an empty string when no department has that id; the caller then shows "Elegir…" instead of
// a name.
QString nombreDepartamento(const QList<Departamento>& lista, int id)
{
    for (const Departamento& d : lista)
        if (d.id == id) return d.nombre;
    return {};
}

} // namespace

QWidget* pantallaDe(QWidget* w)
{
    // Walks up from w to the nearest Pantalla. Without one it falls back to w's top-level window,
    // and to null for a null w.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<Pantalla*>(p)) return p;
    return w ? w->window() : nullptr;
}

// Example: 0 gives "0" and -2.5 gives "-2.5", through the shortest form that reads back to the
// same double.
QString textoNumeroTarjeta(double valor)
{
    // textoCampoNumero deja vacío lo que no es positivo; aquí un 0 se ve como 0.
    if (valor > 0) return textoCampoNumero(valor);
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

double leerNumeroTarjeta(const QString& texto)
{
    // Empty or unreadable text becomes 0, so clearing a field sets the value to zero instead of
    // keeping the old one.
    return leerCampoNumero(texto).value_or(0);
}

QCoro::Task<std::optional<Departamento>> nuevoDepartamento(QWidget* contexto, OdooPtr odoo,
                                                           std::shared_ptr<QList<Departamento>> departamentos)
{
    auto* d = new Dialogo(contexto, QStringLiteral("Nuevo departamento"));
    d->setObjectName(QStringLiteral("dialogoNuevoDepartamento"));
    QLineEdit* nombre = Formulario::campo(d->cuerpo(), QStringLiteral("Nombre del departamento"), {},
                                          QStringLiteral("campoNombreDepartamento"));
    capitalizarPalabras(nombre);
    QComboBox* madre = nullptr;
    // The parent selector appears only when there are departments to choose from.
    if (!departamentos->isEmpty()) {
        auto* etiqueta =
            Etiqueta::con(QStringLiteral("Dentro de (opcional)"), QStringLiteral("etiquetaCampo"), {}, d);
        d->cuerpo()->addWidget(etiqueta);
        madre = new QComboBox(d);
        madre->setObjectName(QStringLiteral("campoMadre"));
        madre->setMinimumHeight(48);
        // This first item carries no data, so when it stays selected currentData is invalid,
        // madreId stays empty and the department is created at the top level.
        madre->addItem(QStringLiteral("— Categoría principal —"));
        for (const Departamento& dep : *departamentos)
            madre->addItem(dep.nombre, dep.id);
        etiqueta->setBuddy(madre);
        d->cuerpo()->addWidget(madre);
        d->cuerpo()->addWidget(
            texto(QStringLiteral("Para farmacia: laboratorio → pediátrico → con/sin aspirina"),
                  QStringLiteral("secundario"), QStringLiteral("pistaMadre"), d));
    }
    d->agregarBoton(QStringLiteral("Cancelar"), 0)->setObjectName(QStringLiteral("botonNo"));
    d->agregarBoton(QStringLiteral("Crear"), 1)->setObjectName(QStringLiteral("botonSi"));
    // Enter in the name field ends the dialog with 1, the same result as Crear.
    QObject::connect(nombre, &QLineEdit::returnPressed, d, [d] { d->terminar(1); });
    // When respuesta resumes, the dialog, its fields or the host may already be gone. These guards
    // are checked before each one is used.
    QPointer<QLineEdit> vivo(nombre);
    QPointer<QComboBox> vivaMadre(madre);
    QPointer<QWidget> anfitrion(contexto);
    d->abrir();
    // Focus is set after abrir, once the dialog is on screen.
    nombre->setFocus(Qt::OtherFocusReason);
    const int r = co_await d->respuesta();
    // Cancel (0), any other result, or a vanished name field ends with nothing and makes no server
    // call.
    if (r != 1 || !vivo) co_return std::nullopt;
    const QString n = vivo->text().trimmed();
    // A name that is blank after trimming counts as a cancel.
    if (n.isEmpty()) co_return std::nullopt;
    std::optional<int> madreId;
    if (vivaMadre && vivaMadre->currentData().isValid()) madreId = vivaMadre->currentData().toInt();
    try {
        const Departamento nuevo = co_await odoo->crearDepartamento(n, madreId);
        // The list is shared by all the cards. The new department is added only if its id is not
        // already there, so it is not listed twice.
        const bool esta = std::any_of(departamentos->cbegin(), departamentos->cend(),
                                      [&](const Departamento& x) { return x.id == nuevo.id; });
        if (!esta) departamentos->append(nuevo);
        co_return nuevo;
    } catch (...) {
        // The error goes to the original context, then control falls through to the empty result.
        Aviso::mostrar(anfitrion.data(), textoDeError(std::current_exception()), Aviso::Error);
    }
    co_return std::nullopt;
}

_TarjetaPropuesta::_TarjetaPropuesta(OdooPtr odoo, _Decision decision,
                                     std::shared_ptr<QList<Departamento>> departamentos, QWidget* parent)
    : QFrame(parent), _odoo(std::move(odoo)), _d(std::move(decision)),
      _departamentos(std::move(departamentos))
{
    setObjectName(QStringLiteral("tarjetaPropuesta"));
    setProperty("rol", QStringLiteral("tarjeta"));
    // _caja is the frame's own layout and is never replaced; only _contenido inside it is swapped
    // on each rebuild.
    _caja = new QVBoxLayout(this);
    _caja->setContentsMargins(14, 12, 14, 14);
    _construir();
}

void _TarjetaPropuesta::fijarDecision(const _Decision& d)
{
    _d = d;
    // Replacing the whole decision always rebuilds the card and also emits cambiada.
    _cambio(true);
}

void _TarjetaPropuesta::_cambio(bool reconstruir)
{
    // Text edits pass false so the field being typed in survives. Changes to what controls exist
    // pass true.
    if (reconstruir) _construir();
    Q_EMIT cambiada();
}

void _TarjetaPropuesta::_marcarAprobada()
{
    // Una tarjeta aprobada lleva el borde más fuerte.
    setProperty("destacada", _d.aprobada);
    style()->unpolish(this);
    style()->polish(this);
}

void _TarjetaPropuesta::_construir()
{
    QString enfocado;
    if (_contenido) {
        // Focus is remembered by object name, since the focused widget itself is about to be
        // deleted.
        if (QWidget* f = QApplication::focusWidget(); f && _contenido->isAncestorOf(f))
            enfocado = f->objectName();
        // Fuera de la tarjeta al momento, borrado más tarde: quien pidió el cambio puede ser un botón
        // de este mismo contenido, todavía dentro de su señal.
        _contenido->hide();
        _contenido->setParent(nullptr);
        _contenido->deleteLater();
    }
    _contenido = new QWidget(this);
    auto* caja = new QVBoxLayout(_contenido);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(8);
    _cabecera(caja);
    _emparejado(caja);
    // The server's note is shown only when it is not empty.
    if (!_d.linea.nota.isEmpty())
        caja->addWidget(
            texto(_d.linea.nota, QStringLiteral("secundario"), QStringLiteral("nota"), _contenido));
    // The "Es este" / "Es nuevo" choice appears only for a CONFIRMAR action that the user has not
    // linked by hand. Chip 1 means new.
    if (_d.linea.accion == u"CONFIRMAR" && !_d.enlazadoId) {
        auto* chips = new Chips(Chips::Unica, _contenido);
        chips->setObjectName(QStringLiteral("eleccionConfirmar"));
        chips->agregar(QStringLiteral("Es este"));
        chips->agregar(QStringLiteral("Es nuevo"));
        chips->chip(0)->setObjectName(QStringLiteral("chipEsEste"));
        chips->chip(1)->setObjectName(QStringLiteral("chipEsNuevo"));
        chips->fijarSeleccion({_d.esNuevo ? 1 : 0});
        connect(chips, &Chips::tocado, this, [this](int i) {
            _d.esNuevo = i == 1;
            // Choosing either chip also approves the line, and the card is rebuilt so that prices
            // and the new-product fields follow the choice.
            _d.aprobada = true;
            _cambio(true);
        });
        caja->addWidget(chips);
    }
    // The price block is shown only for an existing product: the decision does not create one and
    // the server gave a product id.
    if (!_d.crea() && _d.linea.productoId) _precios(caja);
    _nuevo(caja);
    _cantidades(caja);
    _caja->addWidget(_contenido);
    _marcarAprobada();
    // Example: tapping "Es nuevo" rebuilds the card and focus returns to the new widget named
    // chipEsNuevo. findChild takes the first widget with that name.
    if (!enfocado.isEmpty())
        if (auto* w = _contenido->findChild<QWidget*>(enfocado)) w->setFocus(Qt::OtherFocusReason);
}

void _TarjetaPropuesta::_cabecera(QVBoxLayout* caja)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(10);
    const QString& accion = _d.linea.accion;
    const bool sumar = accion == u"SUMAR";
    const bool confirmar = accion == u"CONFIRMAR";
    // Green SUMAR, orange CONFIRMAR. Any other action reads NUEVO in cyan.
    fila->addWidget(pildora(sumar       ? QStringLiteral("SUMAR")
                            : confirmar ? QStringLiteral("CONFIRMAR")
                                        : QStringLiteral("NUEVO"),
                            sumar ? Colores::verde : confirmar ? Colores::naranja : Colores::cyan,
                            QStringLiteral("insigniaAccion"), _contenido));
    auto* linea = texto(_d.linea.linea, QStringLiteral("titulo"), QStringLiteral("textoLinea"), _contenido);
    // Dos líneas a lo sumo: una descripción larga no empuja el resto de la tarjeta.
    linea->setMaximumHeight(linea->fontMetrics().lineSpacing() * 2 + 4);
    fila->addWidget(linea, 1);
    auto* aprobada = new QCheckBox(QStringLiteral("Aprobar"), _contenido);
    aprobada->setObjectName(QStringLiteral("casillaAprobada"));
    aprobada->setMinimumHeight(40);
    aprobada->setChecked(_d.aprobada);
    // Toggling approval only restyles the border and emits cambiada; nothing is rebuilt, so the
    // checkbox keeps focus.
    connect(aprobada, &QCheckBox::toggled, this, [this](bool si) {
        _d.aprobada = si;
        _marcarAprobada();
        _cambio(false);
    });
    fila->addWidget(aprobada);
    auto* opciones = new QPushButton(QStringLiteral("Opciones"), _contenido);
    opciones->setObjectName(QStringLiteral("botonOpciones"));
    // Con opciones puestas el botón va lleno; si no, de contorno.
    if (!_d.opcionesPuestas) opciones->setProperty("rol", QStringLiteral("secundario"));
    opciones->setMinimumHeight(40);
    connect(opciones, &QPushButton::clicked, this, [this] { tarin::lanzar(_abrirOpciones()); });
    fila->addWidget(opciones);
    caja->addLayout(fila);
    // The summary line needs both the flag and stored options.
    if (_d.opcionesPuestas && _d.opciones)
        caja->addWidget(texto(resumenOpcEditar(*_d.opciones), QStringLiteral("secundario"),
                              QStringLiteral("resumenOpciones"), _contenido));
}

void _TarjetaPropuesta::_emparejado(QVBoxLayout* caja)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    QPushButton* accion = nullptr;
    // There are three cases. A manual link shows "Suma a" with Deshacer, which clears the link. A
    // new product or a line without a server match offers "Ya existe". Otherwise the server's
    // product is shown with an "aprendido" pill or its confidence, e.g. 0.87 shows as "87%".
    if (_d.enlazadoId) {
        fila->addWidget(texto(QStringLiteral("Suma a: ") +
                                  _d.enlazadoNombre.value_or(QStringLiteral("producto existente")),
                              {}, QStringLiteral("lineaProducto"), _contenido),
                        1);
        accion = botonTexto(QStringLiteral("Deshacer"), QStringLiteral("botonEnlace"), _contenido);
        connect(accion, &QPushButton::clicked, this, [this] {
            _d.enlazadoId.reset();
            _d.enlazadoNombre.reset();
            _cambio(true);
        });
    } else if (_d.crea() || !_d.linea.producto) {
        fila->addWidget(texto(QStringLiteral("Producto nuevo en tu tienda"), {},
                              QStringLiteral("lineaProducto"), _contenido),
                        1);
        accion = botonTexto(QStringLiteral("Ya existe"), QStringLiteral("botonEnlace"), _contenido);
    } else {
        fila->addWidget(texto(*_d.linea.producto, {}, QStringLiteral("lineaProducto"), _contenido), 1);
        if (_d.linea.aprendido)
            fila->addWidget(pildora(QStringLiteral("aprendido"), Colores::verde,
                                    QStringLiteral("insigniaAprendido"), _contenido));
        else
            fila->addWidget(Etiqueta::con(QString::number(_d.linea.confianza * 100, 'f', 0) + u'%',
                                          QStringLiteral("secundario"), QStringLiteral("confianza"),
                                          _contenido));
        accion =
            botonTexto(QStringLiteral("No es este · buscar otro"), QStringLiteral("botonEnlace"), _contenido);
    }
    // Deshacer already has its own handler. The other two buttons open the search to link a
    // product.
    if (!_d.enlazadoId)
        connect(accion, &QPushButton::clicked, this, [this] { tarin::lanzar(_enlazarExistente()); });
    fila->addWidget(accion);
    caja->addLayout(fila);
}

void _TarjetaPropuesta::_precios(QVBoxLayout* caja)
{
    const PropuestaLinea& l = _d.linea;
    // Example: a sale price of 20, an invoice PVP of 25 and no market estimate give two parts, "Tu
    // venta" and "PVP factura". The reference and market parts appear only when positive.
    QStringList partes{QStringLiteral("Tu venta: ") + Tarin::pesos(l.ventaActual)};
    if (l.precioReferido > 0) partes << QStringLiteral("PVP factura: ") + Tarin::pesos(l.precioReferido);
    if (l.estimacionMercado > 0)
        partes << QStringLiteral("Mercado ≈ ") + Tarin::pesos(l.estimacionMercado) +
                      QStringLiteral(" (estimado)");
    caja->addWidget(texto(partes.join(QStringLiteral("  ·  ")), QStringLiteral("secundario"),
                          QStringLiteral("precios"), _contenido));
    // The keep-or-adjust chips appear only with a positive suggested price and a recommendation of
    // "subir" or "revisar"; otherwise a reassurance line is shown.
    const bool elegir = l.ventaSugerida > 0 && (l.recomendacion == u"subir" || l.recomendacion == u"revisar");
    if (!elegir) {
        caja->addWidget(texto(QStringLiteral("Puedes mantener tu precio."), QStringLiteral("secundario"),
                              QStringLiteral("puedesMantener"), _contenido));
        return;
    }
    auto* chips = new Chips(Chips::Unica, _contenido);
    chips->setObjectName(QStringLiteral("eleccionPrecio"));
    chips->agregar(QStringLiteral("Mantener ") + Tarin::pesos(l.ventaActual));
    chips->agregar(QStringLiteral("Ajustar a ") + Tarin::pesos(l.ventaSugerida));
    chips->chip(0)->setObjectName(QStringLiteral("chipMantener"));
    chips->chip(1)->setObjectName(QStringLiteral("chipAjustar"));
    chips->fijarSeleccion({_d.cambiarPrecio ? 1 : 0});
    connect(chips, &Chips::tocado, this, [this](int i) {
        _d.cambiarPrecio = i == 1;
        // Tapping a chip resets venta to the suggested or current price, dropping any price typed
        // before.
        _d.venta = _d.cambiarPrecio ? _d.linea.ventaSugerida : _d.linea.ventaActual;
        _cambio(true);
    });
    caja->addWidget(chips);
    // The free-entry field appears only while adjusting, starting from the chosen price.
    if (_d.cambiarPrecio)
        _campoNumero(caja, QStringLiteral("Nuevo precio de venta"), QStringLiteral("campoNuevoPrecio"),
                     _d.venta);
}

void _TarjetaPropuesta::_nuevo(QVBoxLayout* caja)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(12);
    // The photo tile is always shown. Existing products get only a hint next to it, while new
    // products also get the name field and, when there are departments, the department picker.
    auto* foto = new PiezasProducto::TeselaFoto(64, _contenido);
    foto->setToolTip(QStringLiteral("Foto del producto"));
    if (_d.imagen) foto->fijarFoto(*_d.imagen);
    connect(foto, &QToolButton::clicked, this, [this] { tarin::lanzar(_elegirFoto()); });
    fila->addWidget(foto, 0, Qt::AlignTop);
    auto* columna = new QVBoxLayout;
    columna->setSpacing(4);
    fila->addLayout(columna, 1);
    caja->addLayout(fila);
    if (!_d.crea()) {
        columna->addWidget(texto(_d.imagen
                                     ? QStringLiteral("Foto lista: se guardará en el producto.")
                                     : QStringLiteral("Toca la cámara para ponerle (o cambiarle) la foto."),
                                 QStringLiteral("secundario"), QStringLiteral("textoFoto"), _contenido));
        columna->addStretch();
        return;
    }
    QLineEdit* nombre = Formulario::campo(columna, QStringLiteral("Nombre del producto nuevo"), {},
                                          QStringLiteral("campoNombre"));
    nombre->setText(_d.nombre);
    // Typing the name updates _d without a rebuild, so the cursor stays in the field.
    connect(nombre, &QLineEdit::textEdited, this, [this](const QString& t) {
        _d.nombre = t;
        _cambio(false);
    });
    // With no departments loaded there is no picker at all, and departamentoId is left as it was.
    if (_departamentos->isEmpty()) return;
    auto* etiqueta =
        Etiqueta::con(QStringLiteral("Departamento"), QStringLiteral("etiquetaCampo"), {}, _contenido);
    columna->addWidget(etiqueta);
    const QString elegido =
        _d.departamentoId ? nombreDepartamento(*_departamentos, *_d.departamentoId) : QString();
    // An id missing from the list shows "Elegir…" just like no choice.
    auto* depto = new QPushButton(elegido.isEmpty() ? QStringLiteral("Elegir…") : elegido, _contenido);
    depto->setObjectName(QStringLiteral("botonDepartamento"));
    depto->setProperty("rol", QStringLiteral("secundario"));
    depto->setMinimumHeight(48);
    depto->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    etiqueta->setBuddy(depto);
    connect(depto, &QPushButton::clicked, this, [this] { tarin::lanzar(_elegirDepartamento()); });
    columna->addWidget(depto);
}

QLineEdit* _TarjetaPropuesta::_campoNumero(QVBoxLayout* caja, const QString& etiqueta, const QString& nombre,
                                           double valor)
{
    QLineEdit* c = Formulario::campo(caja, etiqueta, {}, nombre);
    c->setText(textoNumeroTarjeta(valor));
    // Asks the input method for a numeric keyboard.
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only the two sale-price fields are wired here, to _ventaEscrita. The quantity and cost
    // handlers are connected by _cantidades.
    if (nombre == u"campoVenta" || nombre == u"campoNuevoPrecio")
        connect(c, &QLineEdit::textEdited, this, [this, c] { _ventaEscrita(c); });
    return c;
}

void _TarjetaPropuesta::_cantidades(QVBoxLayout* caja)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(12);
    auto* cCantidad = new QVBoxLayout;
    auto* cCosto = new QVBoxLayout;
    auto* cVenta = new QVBoxLayout;
    // Quantity, cost and sale sit in three columns of equal stretch.
    fila->addLayout(cCantidad, 1);
    fila->addLayout(cCosto, 1);
    fila->addLayout(cVenta, 1);
    caja->addLayout(fila);
    QLineEdit* cantidad =
        _campoNumero(cCantidad, QStringLiteral("Cantidad"), QStringLiteral("campoCantidad"), _d.cantidad);
    connect(cantidad, &QLineEdit::textEdited, this, [this](const QString& t) {
        _d.cantidad = leerNumeroTarjeta(t);
        _cambio(false);
    });
    QLineEdit* costo =
        _campoNumero(cCosto, QStringLiteral("Costo c/u"), QStringLiteral("campoCosto"), _d.costo);
    connect(costo, &QLineEdit::textEdited, this, [this](const QString& t) {
        _d.costo = leerNumeroTarjeta(t);
        _cambio(false);
    });
    // The sale field's handler comes from _campoNumero, which recognises it by its name.
    _campoNumero(cVenta, QStringLiteral("Venta"), QStringLiteral("campoVenta"), _d.venta);
}

// Example: for an existing product with cambiarPrecio false, typing 30 in campoVenta sets venta to
// 30, turns cambiarPrecio on and moves the price chips to "Ajustar". Nothing is rebuilt, only
// cambiada is emitted.
void _TarjetaPropuesta::_ventaEscrita(QLineEdit* origen)
{
    _d.venta = leerNumeroTarjeta(origen->text());
    // Teclear un precio a un producto existente es querer cambiárselo.
    const bool antes = _d.cambiarPrecio;
    if (!_d.crea()) _d.cambiarPrecio = true;
    // El otro campo de venta se pone al día sin rehacer la tarjeta: el foco sigue donde se escribe.
    for (QLineEdit* c : _contenido->findChildren<QLineEdit*>())
        if (c != origen && (c->objectName() == u"campoVenta" || c->objectName() == u"campoNuevoPrecio"))
            c->setText(textoNumeroTarjeta(_d.venta));
    // The chips are moved only on the false-to-true change that this edit caused.
    if (auto* chips = _contenido->findChild<Chips*>(QStringLiteral("eleccionPrecio"));
        chips && !antes && _d.cambiarPrecio)
        chips->fijarSeleccion({1});
    _cambio(false);
}

QCoro::Task<> _TarjetaPropuesta::_enlazarExistente()
{
    QPointer vivo(this);
    // The server handle is copied to a local, so the awaited calls do not go through the card's
    // member.
    OdooPtr odoo = _odoo;
    const std::optional<Articulo> a =
        co_await BuscarProductoSheet::elegir(pantallaDe(this), odoo, _d.linea.linea);
    // The card may have been destroyed while the search sheet was open, or the user closed it
    // without choosing.
    if (!vivo || !a) co_return;
    int plantilla = 0;
    try {
        // The chosen article is turned into its template id, and that id becomes enlazadoId.
        plantilla = co_await odoo->plantillaDeProducto(a->id());
    } catch (...) {
        if (vivo)
            Aviso::mostrar(pantallaDe(this),
                           QStringLiteral("No se pudo enlazar: ") + textoDeError(std::current_exception()),
                           Aviso::Error);
        co_return;
    }
    if (!vivo) co_return;
    _d.enlazadoId = plantilla;
    _d.enlazadoNombre = a->nombreMostrar();
    // Linking approves the line, drops any price change and takes the product's price if it is
    // positive.
    _d.aprobada = true;
    _d.cambiarPrecio = false;
    if (a->precio() > 0) _d.venta = a->precio();
    _cambio(true);
}

QCoro::Task<> _TarjetaPropuesta::_abrirOpciones()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    OpcionesProducto opciones;
    // Options come from, in order: those already stored in _d; the server's saved options for the
    // linked or matched product; or fresh options whose base is the current sale price.
    if (_d.opciones)
        opciones = *_d.opciones;
    else
        opciones.base = _d.venta;
    // A manual link wins over the server's product. A line that creates a product has none.
    const std::optional<int> producto = _d.enlazadoId ? _d.enlazadoId
                                        : !_d.crea()  ? _d.linea.productoId
                                                      : std::nullopt;
    if (!_d.opciones && producto) {
        try {
            opciones = co_await odoo->preciosProducto(*producto);
        } catch (...) {
            // Sin las guardadas se parte de las nuevas.
        }
        if (!vivo) co_return;
    }
    // The dialog title is the typed name for a new product; otherwise it is the server's product
    // name, or "Producto" if there is none.
    const QString titulo = _d.crea() ? _d.nombre : _d.linea.producto.value_or(QStringLiteral("Producto"));
    const std::optional<OpcionesProducto> r =
        co_await mostrarOpcionesProducto(pantallaDe(this), opciones, titulo);
    if (!vivo || !r) co_return;
    _d.opciones = *r;
    _d.opcionesPuestas = true;
    _cambio(true);
}

QCoro::Task<> _TarjetaPropuesta::_elegirFoto()
{
    QPointer vivo(this);
    const std::optional<QByteArray> bytes = co_await PiezasProducto::tomarFoto(pantallaDe(this));
    if (!vivo || !bytes) co_return;
    // The photo bytes are kept as base64 text in the decision.
    _d.imagen = QString::fromLatin1(bytes->toBase64());
    _cambio(true);
}

QCoro::Task<> _TarjetaPropuesta::_elegirDepartamento()
{
    QPointer vivo(this);
    // The shared list is held in a local, so it outlives the card while the picker is open.
    const auto departamentos = _departamentos;
    QList<EntradaLista> entradas{{QStringLiteral("＋ Nuevo departamento…"), kNuevoDepto}};
    for (const Departamento& d : *departamentos)
        entradas.append({d.nombre, QString::number(d.id)});
    const std::optional<QString> valor =
        co_await elegirConBusqueda(pantallaDe(this), QStringLiteral("Elegir departamento"), entradas);
    if (!vivo || !valor) co_return;
    // Any value other than the create entry is a department id.
    if (*valor != kNuevoDepto) {
        _d.departamentoId = valor->toInt();
        _cambio(true);
        co_return;
    }
    const std::optional<Departamento> nuevo =
        co_await nuevoDepartamento(pantallaDe(this), _odoo, departamentos);
    if (!vivo || !nuevo) co_return;
    _d.departamentoId = nuevo->id;
    _cambio(true);
}
