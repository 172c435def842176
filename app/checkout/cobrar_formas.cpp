// Piezas de la pantalla de cobro y sus dos formas: ancha (tres columnas) y estrecha (una columna).

#include "app/checkout/pantalla_cobrar.h"

#include "app/ui/adaptable.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/teclado_numerico.h"
#include "core/async/espera.h"
#include "core/shell/tarin.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds an Etiqueta tagged with a "rol" property that the stylesheet can match. Wrapping is on
// unless the caller asks for a single line, as the summary rows and amount labels do.
QLabel* etiqueta(const QString& texto, const QString& rol, QWidget* padre, bool envolver = true)
{
    auto* l = new Etiqueta(texto, padre);
    l->setProperty("rol", rol);
    l->setWordWrap(envolver);
    return l;
}

// Installs a vertical layout on w with the same margin on all four sides. columna(w) alone gives a
// flush layout with 8 between children.
QVBoxLayout* columna(QWidget* w, int margen = 0, int espacio = 8)
{
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(margen, margen, margen, margen);
    v->setSpacing(espacio);
    return v;
}

// Re-applies the style so that a changed dynamic property such as "rol" takes effect. Qt does not
// re-evaluate property selectors by itself after setProperty.
void repulir(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Palabras con mayúscula inicial mientras se escribe el nombre.
void capitalizarPalabras(QLineEdit* campo)
{
    // textEdited fires only for user edits, not for setText. So the setText below does not
    // re-enter this lambda, and text set by code is never rewritten.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& t) {
        QString r = t;
        // Uppercases every letter that starts the text or follows whitespace and leaves the rest
        // as typed. "ana maría" becomes "Ana María", while "ANA" stays "ANA".
        for (qsizetype i = 0; i < r.size(); ++i)
            if (r.at(i).isLetter() && (i == 0 || r.at(i - 1).isSpace())) r[i] = r.at(i).toUpper();
        // Each letter is replaced in place, so the length does not change. Restoring the old
        // cursor position keeps the caret on the same character instead of jumping to the end.
        if (r != t) {
            const int pos = campo->cursorPosition();
            campo->setText(r);
            campo->setCursorPosition(pos);
        }
    });
}

// Fila "etiqueta ........ valor".
QWidget* filaResumen(const QString& nombre, const QString& valor, const QString& nombreObjeto, bool fuerte,
                     QWidget* padre)
{
    // The name sits on the left, then a stretch, then the value on the right. Only the value label
    // gets nombreObjeto, and fuerte switches both labels to the "filaFuerte" role.
    auto* w = new QWidget(padre);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(etiqueta(nombre, fuerte ? QStringLiteral("filaFuerte") : QStringLiteral("texto"), w, false));
    h->addStretch();
    auto* v = etiqueta(valor, fuerte ? QStringLiteral("filaFuerte") : QStringLiteral("texto"), w, false);
    v->setObjectName(nombreObjeto);
    h->addWidget(v);
    return w;
}

} // namespace

// Creates the pieces shared by both forms: the four method blocks, the error notice and the charge
// button. They must exist before the first _aplicarForma, which moves them into whichever form it
// builds.
void PantallaCobrar::_crearBloques()
{
    _efectivo = _bloqueEfectivo();
    _credito = _bloqueCredito();
    _transferencia = _bloqueTransferencia();
    _fiscal = _bloqueFiscal();
    _error = new AvisoError(this);
    _error->setObjectName(QStringLiteral("errorCobro"));

    _botonCobrar = new QPushButton(this);
    _botonCobrar->setObjectName(QStringLiteral("botonCobrar"));
    _botonCobrar->setMinimumHeight(56);
    // The button gets its own layout so a spinner can sit centered inside it. The spinner starts
    // stopped, and _refrescar starts it and blanks the button text while charging.
    auto* h = new QHBoxLayout(_botonCobrar);
    h->setContentsMargins(0, 0, 0, 0);
    _giroCobrar = new Cargando(_botonCobrar, 24);
    _giroCobrar->detener();
    h->addStretch();
    h->addWidget(_giroCobrar);
    h->addStretch();
    // Each click launches _cobrar, which returns at once while a charge is already running.
    connect(_botonCobrar, &QPushButton::clicked, this, [this] { tarin::lanzar(_cobrar()); });
}

// Builds the cash block: a received-amount field with a change or shortfall label, quick-amount
// chips and a keypad row. _refrescar shows the chips only in the narrow form and the keypad only
// in the wide one.
QWidget* PantallaCobrar::_bloqueEfectivo()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("bloqueEfectivo"));
    auto* v = columna(w);
    v->addWidget(etiqueta(QStringLiteral("¿Con cuánto paga?"), QStringLiteral("seccion"), w));
    auto* fila = new QHBoxLayout;
    _campoRecibido = new QLineEdit(w);
    _campoRecibido->setObjectName(QStringLiteral("campoRecibido"));
    _campoRecibido->setPlaceholderText(QStringLiteral("Recibido"));
    _campoRecibido->setProperty("rol", QStringLiteral("campoMonto"));
    // Accepts digits and commas, then at most one dot followed by more digits, such as "1,250.50".
    // An empty field is allowed. Cobro::leerRecibido turns the text into a number.
    _campoRecibido->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*\\.?[0-9]*")), _campoRecibido));
    // Any change, whether typed, set by a chip or built by the keypad, recomputes the change label
    // through _refrescar.
    connect(_campoRecibido, &QLineEdit::textChanged, this, &PantallaCobrar::_refrescar);
    // Enter en el recibido, el último campo del efectivo, cobra.
    connect(_campoRecibido, &QLineEdit::returnPressed, this, [this] {
        // The _cobrando check keeps a repeated Enter from launching a second charge.
        if (!_cobrando) tarin::lanzar(_cobrar());
    });
    fila->addWidget(_campoRecibido, 1);
    // _refrescar fills this label. It shows "Vuelto" with role "vuelto", "Falta" with role
    // "falta", or nothing.
    _vueltoFalta = etiqueta({}, QStringLiteral("vuelto"), w, false);
    _vueltoFalta->setObjectName(QStringLiteral("vueltoFalta"));
    fila->addWidget(_vueltoFalta);
    v->addLayout(fila);

    // Single-choice chips. The first holds the exact total and the rest hold the amounts
    // Cobro::sugerenciasEfectivo proposes for it. Each chip stores its amount as its value.
    _sugerencias = new Chips(Chips::Unica, w);
    _sugerencias->setObjectName(QStringLiteral("sugerenciasEfectivo"));
    _sugerencias->agregar(QStringLiteral("Exacto"), total());
    for (double s : Cobro::sugerenciasEfectivo(total()))
        _sugerencias->agregar(Tarin::pesos(s), s);
    // Cada toque pone su monto, también el del chip ya elegido tras cambiar el campo a mano.
    connect(_sugerencias, &Chips::tocado, this, [this](int i) {
        // The amount is formatted by Cobro::dosDecimales. Setting it fires textChanged and
        // therefore _refrescar.
        _campoRecibido->setText(Cobro::dosDecimales(_sugerencias->valor(i).toDouble()));
    });
    v->addWidget(_sugerencias);

    _filaTecladoRecibido = new QWidget(w);
    auto* ft = new QHBoxLayout(_filaTecladoRecibido);
    ft->setContentsMargins(0, 0, 0, 0);
    ft->setSpacing(8);
    // The keypad's extra keys are ".", "0" and delete. Keys go to _tecla, and delete is sent as
    // the "⌫" key string.
    _tecladoRecibido = new TecladoNumerico({QStringLiteral("."), QStringLiteral("0"), TecladoNumerico::Borrar},
                                           _filaTecladoRecibido);
    _tecladoRecibido->setObjectName(QStringLiteral("tecladoRecibido"));
    connect(_tecladoRecibido, &TecladoNumerico::tecla, this, &PantallaCobrar::_tecla);
    connect(_tecladoRecibido, &TecladoNumerico::borrar, this, [this] { _tecla(QStringLiteral("⌫")); });
    ft->addWidget(_tecladoRecibido, 3);
    // Cuarta columna: sumas rápidas y vaciar
    auto* extras = new QVBoxLayout;
    extras->setSpacing(8);
    // Each button passes its own label, such as "+10" or "+/-", as the key string to _tecla.
    for (const QString& t : {QStringLiteral("+10"), QStringLiteral("+20"), QStringLiteral("+50"), QStringLiteral("+/-")}) {
        auto* b = new QPushButton(t, _filaTecladoRecibido);
        b->setProperty("rol", QStringLiteral("tecla"));
        // NoFocus keeps focus where it was, so tapping a key does not pull focus away from the
        // received field.
        b->setFocusPolicy(Qt::NoFocus);
        b->setObjectName(QStringLiteral("tecla") + t);
        b->setMinimumHeight(52);
        connect(b, &QPushButton::clicked, this, [this, t] { _tecla(t); });
        extras->addWidget(b);
    }
    // The keypad takes three parts of the width and this column takes one.
    ft->addLayout(extras, 1);
    v->addWidget(_filaTecladoRecibido);
    return w;
}

// Builds the credit block: customer name and WhatsApp fields plus term chips. Both fields are
// handed to Cobro::validar when charging, and the chosen term is kept in _plazoDias.
QWidget* PantallaCobrar::_bloqueCredito()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("bloqueCredito"));
    auto* v = columna(w);
    v->addWidget(etiqueta(QStringLiteral("¿A quién le fías?"), QStringLiteral("titulo"), w));
    v->addWidget(etiqueta(QStringLiteral("Se registra como cuenta por cobrar y podrás recordarle por WhatsApp."),
                          QStringLiteral("secundario"), w));
    v->addWidget(etiqueta(QStringLiteral("Nombre del cliente *"), QStringLiteral("etiquetaCampo"), w));
    _campoNombre = new QLineEdit(w);
    _campoNombre->setObjectName(QStringLiteral("campoNombreCredito"));
    capitalizarPalabras(_campoNombre);
    v->addWidget(_campoNombre);
    v->addWidget(etiqueta(QStringLiteral("WhatsApp del cliente *"), QStringLiteral("etiquetaCampo"), w));
    _campoWhatsapp = new QLineEdit(w);
    _campoWhatsapp->setObjectName(QStringLiteral("campoWhatsappCredito"));
    _campoWhatsapp->setPlaceholderText(QStringLiteral("809 000 0000"));
    // The hint only shapes on-screen keyboards. There is no validator, so any text can still be
    // typed.
    _campoWhatsapp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    v->addWidget(_campoWhatsapp);
    // Enter pasa del nombre al WhatsApp; en el WhatsApp, el último campo, cobra.
    connect(_campoNombre, &QLineEdit::returnPressed, _campoWhatsapp, [this] { _campoWhatsapp->setFocus(); });
    connect(_campoWhatsapp, &QLineEdit::returnPressed, this, [this] {
        if (!_cobrando) tarin::lanzar(_cobrar());
    });
    v->addWidget(etiqueta(QStringLiteral("Obligatorio: sirve para recordarle el pago por WhatsApp."),
                          QStringLiteral("secundario"), w));
    auto* fila = new QHBoxLayout;
    fila->addWidget(etiqueta(QStringLiteral("Plazo:"), QStringLiteral("texto"), w, false));
    _plazos = new Chips(Chips::Unica, w);
    _plazos->setObjectName(QStringLiteral("plazosCredito"));
    // Offers terms of 7, 15 and 30 days. Each chip stores its day count as its value.
    for (int d : {7, 15, 30})
        _plazos->agregar(QString::number(d) + QStringLiteral(" días"), d);
    // Preselects index 2, the 30-day chip.
    _plazos->fijarSeleccion({2});
    connect(_plazos, &Chips::seleccionCambiada, this, [this](const QList<int>& sel) {
        // An empty selection leaves _plazoDias unchanged.
        if (!sel.isEmpty()) _plazoDias = _plazos->valor(sel.first()).toInt();
    });
    fila->addWidget(_plazos, 1);
    v->addLayout(fila);
    return w;
}

// Builds the transfer block: either an upload button, or a preview with a remove button.
// _refrescarSoporte picks which one shows from _soporte.
QWidget* PantallaCobrar::_bloqueTransferencia()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("bloqueTransferencia"));
    auto* v = columna(w);
    v->addWidget(etiqueta(QStringLiteral("Soporte de la transferencia"), QStringLiteral("titulo"), w));
    v->addWidget(etiqueta(QStringLiteral("La captura que te mandó el cliente (opcional)."),
                          QStringLiteral("secundario"), w));
    _botonSubir = new QPushButton(QStringLiteral("Subir desde archivo"), w);
    _botonSubir->setObjectName(QStringLiteral("botonSubirSoporte"));
    _botonSubir->setProperty("rol", QStringLiteral("secundario"));
    connect(_botonSubir, &QPushButton::clicked, this, [this] { tarin::lanzar(_elegirSoporte()); });
    v->addWidget(_botonSubir);

    _vistaSoporte = new QWidget(w);
    auto* g = new QHBoxLayout(_vistaSoporte);
    g->setContentsMargins(0, 0, 0, 0);
    _imagenSoporte = new Etiqueta(_vistaSoporte);
    _imagenSoporte->setObjectName(QStringLiteral("imagenSoporte"));
    _imagenSoporte->setFixedHeight(180);
    _imagenSoporte->setMinimumWidth(120);
    _imagenSoporte->setAlignment(Qt::AlignCenter);
    g->addWidget(_imagenSoporte, 1);
    auto* quitar = new QToolButton(_vistaSoporte);
    quitar->setObjectName(QStringLiteral("quitarSoporte"));
    quitar->setIcon(Iconos::de(Icono::cerrar, Colores::rojo));
    quitar->setToolTip(QStringLiteral("Quitar"));
    quitar->setProperty("rol", QStringLiteral("quitarRenglon"));
    connect(quitar, &QToolButton::clicked, this, [this] {
        _soporte.reset();
        _refrescarSoporte();
    });
    g->addWidget(quitar, 0, Qt::AlignTop);
    v->addWidget(_vistaSoporte);
    // Sets the starting visibility. With no image yet, only the upload button shows.
    _refrescarSoporte();
    return w;
}

// Builds the fiscal block: the RNC lookup row with its result line, the issuer line and the eNCF
// type selector.
QWidget* PantallaCobrar::_bloqueFiscal()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("bloqueFiscal"));
    auto* v = columna(w);
    v->addWidget(etiqueta(QStringLiteral("Cliente fiscal rápido"), QStringLiteral("titulo"), w));
    v->addWidget(etiqueta(QStringLiteral("Busca por RNC/Cédula en el registro DGII. Para E31 (crédito fiscal) carga "
                                         "el cliente."),
                          QStringLiteral("secundario"), w));
    auto* fila = new QHBoxLayout;
    _campoRnc = new QLineEdit(w);
    _campoRnc->setObjectName(QStringLiteral("campoRnc"));
    _campoRnc->setPlaceholderText(QStringLiteral("RNC o Cédula"));
    _campoRnc->setInputMethodHints(Qt::ImhDigitsOnly);
    // Editing the document invalidates the last result, so the name and the green mark disappear
    // until a new search runs.
    connect(_campoRnc, &QLineEdit::textEdited, this, [this] {
        _resultadoRnc->clear();
        _marcaRnc->hide();
    });
    // Enter and the button both launch _buscarRnc, which ignores empty input and any search
    // already in flight.
    connect(_campoRnc, &QLineEdit::returnPressed, this, [this] { tarin::lanzar(_buscarRnc()); });
    fila->addWidget(_campoRnc, 1);
    _botonRnc = new QPushButton(QStringLiteral("Buscar"), w);
    _botonRnc->setObjectName(QStringLiteral("botonBuscarRnc"));
    _botonRnc->setProperty("rol", QStringLiteral("secundario"));
    connect(_botonRnc, &QPushButton::clicked, this, [this] { tarin::lanzar(_buscarRnc()); });
    fila->addWidget(_botonRnc);
    // While _buscandoRnc is set, _refrescar hides the search button and spins this instead.
    _giroRnc = new Cargando(w, 24);
    _giroRnc->detener();
    fila->addWidget(_giroRnc);
    v->addLayout(fila);
    // El nombre encontrado lleva delante una marca verde.
    auto* filaResultado = new QHBoxLayout;
    filaResultado->setSpacing(6);
    _marcaRnc = new Etiqueta(w);
    _marcaRnc->setObjectName(QStringLiteral("marcaRnc"));
    _marcaRnc->setPixmap(Iconos::imagen(Icono::listo, Colores::verde, 18));
    _marcaRnc->hide();
    filaResultado->addWidget(_marcaRnc, 0, Qt::AlignTop);
    _resultadoRnc = etiqueta({}, QStringLiteral("texto"), w);
    _resultadoRnc->setObjectName(QStringLiteral("resultadoRnc"));
    filaResultado->addWidget(_resultadoRnc, 1);
    v->addLayout(filaResultado);
    // _refrescar rewrites this line from _empresa each time it runs.
    _emisor = etiqueta(QStringLiteral("Emisor: ") + _empresa, QStringLiteral("secundario"), w);
    v->addWidget(_emisor);
    v->addWidget(etiqueta(QStringLiteral("Tipo de Comprobante (eNCF)"), QStringLiteral("etiquetaCampo"), w));
    _tipo = new QComboBox(w);
    _tipo->setObjectName(QStringLiteral("tipoEcf"));
    // The item data holds the code copied into _tipoEcf, while the text is only for display. E32
    // is added first, so it is the starting index.
    _tipo->addItem(QStringLiteral("E32 - Consumo"), QStringLiteral("E32"));
    _tipo->addItem(QStringLiteral("E31 - Crédito Fiscal"), QStringLiteral("E31"));
    // Only index changes update _tipoEcf.
    connect(_tipo, &QComboBox::currentIndexChanged, this, [this] { _tipoEcf = _tipo->currentData().toString(); });
    v->addWidget(_tipo);
    v->addWidget(etiqueta(QStringLiteral("E32 - Consumo es lo normal y no pide RNC. Para devolución fiscal usa "
                                         "Devolución (E34)."),
                          QStringLiteral("secundario"), w));
    return w;
}

// Builds the method buttons as a vertical list for the wide form or as a row for the narrow one.
// Each call replaces _botonesMetodo, so _refrescar checks only the buttons of the current form.
// The old buttons are deleted along with the old form.
QWidget* PantallaCobrar::_selectorMetodos(bool lista)
{
    // Created without a parent; adding it to the caller's layout reparents it.
    auto* w = new QWidget;
    QBoxLayout* caja = lista ? static_cast<QBoxLayout*>(new QVBoxLayout(w)) : new QHBoxLayout(w);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(8);
    _botonesMetodo.clear();
    for (Metodo m : Cobro::kMetodos) {
        // The credit button is left out until credit is enabled.
        if (m == Metodo::credito && !_creditoHabilitado) continue;
        QString texto = Cobro::etiqueta(m);
        if (lista && m == Metodo::transferencia) texto = QStringLiteral("Transferencia / Banco");
        if (lista && m == Metodo::credito) texto = QStringLiteral("A crédito (cuenta de cliente)");
        auto* b = new QPushButton(texto, w);
        b->setCheckable(true);
        b->setProperty("rol", lista ? QStringLiteral("metodoLista") : QStringLiteral("metodoBoton"));
        // _refrescar compares this property with int(_metodo) to decide which button is checked.
        b->setProperty("metodo", int(m));
        static const char* const kNombres[] = {"metodoEfectivo", "metodoTarjeta", "metodoTransferencia", "metodoCredito"};
        // Looked up by int(m), so entry i names the button of the method whose value is i.
        b->setObjectName(QLatin1String(kNombres[int(m)]));
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, [this, m] { elegirMetodo(m); });
        // A stretch of 1 in the row makes the buttons share the width equally. In the list they
        // keep their natural size.
        caja->addWidget(b, lista ? 0 : 1);
        _botonesMetodo.append(b);
    }
    return w;
}

// Builds the wide form as three columns: a fixed 300-wide card with the method list, summary,
// error and button; a scrollable middle with the total and the chosen method's block; and a fixed
// 320-wide scrollable fiscal column.
QWidget* PantallaCobrar::_formaAncha()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(16, 16, 16, 16);
    h->setSpacing(16);

    // 1: método, resumen, error y botón
    auto* c1 = new QFrame(w);
    c1->setProperty("rol", QStringLiteral("tarjeta"));
    c1->setFixedWidth(300);
    auto* v1 = columna(c1, 16, 10);
    v1->addWidget(etiqueta(QStringLiteral("Método de pago"), QStringLiteral("seccion"), c1));
    v1->addWidget(_selectorMetodos(true));
    v1->addSpacing(8);
    v1->addWidget(etiqueta(QStringLiteral("Resumen"), QStringLiteral("seccion"), c1));
    // The subtotal is the total minus the ITBIS from ContenidoCarrito::itbisDe, so before
    // formatting the two rows add up to the total.
    const double itbis = ContenidoCarrito::itbisDe(total());
    v1->addWidget(filaResumen(QStringLiteral("Subtotal"), Tarin::pesos(total() - itbis), QStringLiteral("subtotalCobro"), false, c1));
    v1->addWidget(filaResumen(QStringLiteral("ITBIS (18%)"), Tarin::pesos(itbis), QStringLiteral("itbisCobro"), false, c1));
    v1->addWidget(filaResumen(QStringLiteral("Total"), Tarin::pesos(total()), QStringLiteral("totalResumen"), true, c1));
    // The stretch pushes the error and the charge button to the bottom of the card.
    v1->addStretch();
    v1->addWidget(_error);
    v1->addWidget(_botonCobrar);
    h->addWidget(c1);

    // 2: total y lo que pide el método
    auto* area = new QScrollArea(w);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* c2 = new QWidget;
    auto* v2 = columna(c2, 8, 12);
    auto* grande = etiqueta(Tarin::pesos(total()), QStringLiteral("totalGrande"), c2, false);
    grande->setObjectName(QStringLiteral("totalCobro"));
    grande->setAlignment(Qt::AlignCenter);
    v2->addWidget(grande);
    auto* sel = etiqueta(QStringLiteral("Selecciona cómo te pagaron"), QStringLiteral("secundario"), c2, false);
    sel->setAlignment(Qt::AlignCenter);
    v2->addWidget(sel);
    v2->addWidget(_efectivo);
    v2->addWidget(_credito);
    v2->addWidget(_transferencia);
    // This label exists only in the wide form. _formaEstrecha clears the pointer, and _refrescar
    // checks it before use.
    _textoTarjeta = etiqueta({}, QStringLiteral("texto"), c2);
    _textoTarjeta->setObjectName(QStringLiteral("textoTarjeta"));
    _textoTarjeta->setAlignment(Qt::AlignCenter);
    v2->addWidget(_textoTarjeta);
    v2->addStretch();
    area->setWidget(c2);
    h->addWidget(area, 1);

    // 3: cliente, factura, propina y bloque fiscal; se desplaza si no cabe en una caja baja
    auto* area3 = new QScrollArea(w);
    area3->setObjectName(QStringLiteral("areaFiscal"));
    area3->setWidgetResizable(true);
    area3->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and a fixed width, the content wraps to 320 instead of
    // scrolling sideways.
    area3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area3->setFixedWidth(320);
    auto* c3 = new QFrame;
    c3->setProperty("rol", QStringLiteral("tarjeta"));
    auto* v3 = columna(c3, 16, 10);
    // Shows "Consumidor Final" when the sale has no partner name.
    auto* cliente = etiqueta(_venta.partnerNombre.value_or(QStringLiteral("Consumidor Final")),
                             QStringLiteral("clienteCobro"), c3, false);
    cliente->setObjectName(QStringLiteral("clienteCobro"));
    v3->addWidget(cliente);
    auto* factura = new QPushButton(QStringLiteral("Factura"), c3);
    factura->setObjectName(QStringLiteral("filaFactura"));
    factura->setProperty("rol", QStringLiteral("fila"));
    connect(factura, &QPushButton::clicked, this, [this] {
        Aviso::mostrar(this, QStringLiteral("La factura fiscal se controla con el Tipo de Comprobante (eNCF) de abajo."));
    });
    v3->addWidget(factura);
    auto* propina = new QPushButton(QStringLiteral("Propina"), c3);
    propina->setObjectName(QStringLiteral("filaPropina"));
    propina->setProperty("rol", QStringLiteral("fila"));
    connect(propina, &QPushButton::clicked, this,
            [this] { Aviso::mostrar(this, QStringLiteral("Propina no habilitada en esta tienda.")); });
    v3->addWidget(propina);
    v3->addWidget(_fiscal);
    _notaSinEcf = etiqueta(QStringLiteral("El comprobante fiscal (e-CF) solo aplica donde la tienda lo tiene "
                                          "configurado."),
                           QStringLiteral("secundario"), c3);
    _notaSinEcf->setObjectName(QStringLiteral("notaSinEcf"));
    v3->addWidget(_notaSinEcf);
    v3->addStretch();
    area3->setWidget(c3);
    h->addWidget(area3);
    return w;
}

// Builds the narrow form: one scrolling column with a dark card for the item count and total, the
// method row, the blocks and the error. The charge button sits in a bottom bar outside the scroll
// area, so it stays visible.
QWidget* PantallaCobrar::_formaEstrecha()
{
    auto* w = new QWidget;
    auto* v = columna(w);
    auto* area = new QScrollArea(w);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* col = new QWidget;
    auto* c = columna(col, 16, 12);

    auto* caja = new QFrame(col);
    caja->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* cv = columna(caja, 16, 4);
    const double piezas = _carrito.piezas();
    // The singular is used only when piezas is exactly 1. Counts such as 0 or 1.5 read
    // "artículos".
    cv->addWidget(etiqueta(Tarin::cant(piezas) + (piezas == 1 ? QStringLiteral(" artículo") : QStringLiteral(" artículos")),
                           QStringLiteral("secundario"), caja, false));
    auto* grande = etiqueta(Tarin::pesos(total()), QStringLiteral("montoGrande"), caja, false);
    grande->setObjectName(QStringLiteral("totalCobro"));
    cv->addWidget(grande);
    c->addWidget(caja);

    c->addWidget(etiqueta(QStringLiteral("¿Cómo te pagaron?"), QStringLiteral("seccion"), col));
    c->addWidget(_selectorMetodos(false));
    c->addWidget(_efectivo);
    c->addWidget(_credito);
    c->addWidget(_fiscal);
    c->addWidget(_transferencia);
    c->addWidget(_error);
    c->addStretch();
    area->setWidget(col);
    v->addWidget(area, 1);

    auto* barra = new QFrame(w);
    barra->setProperty("rol", QStringLiteral("barraInferior"));
    auto* bh = new QHBoxLayout(barra);
    bh->setContentsMargins(16, 8, 16, 8);
    bh->addWidget(_botonCobrar);
    v->addWidget(barra);
    // These two labels belong only to the wide form, which is already deleted by the time this
    // runs. Nulling them stops _refrescar from touching freed widgets.
    _textoTarjeta = nullptr;
    _notaSinEcf = nullptr;
    return w;
}

// Switches forms: it rescues the shared pieces, destroys the old form, builds the new one and
// refreshes. It runs from the constructor, on formaCambiada and after each startup request.
void PantallaCobrar::_aplicarForma(bool ancha)
{
    // Las piezas con lo escrito vuelven a la pantalla antes de tirar la forma vieja
    for (QWidget* p : {_efectivo, _credito, _transferencia, _fiscal, static_cast<QWidget*>(_error),
                       static_cast<QWidget*>(_botonCobrar)}) {
        // Hiding first and reparenting to the screen keeps the blocks, and whatever has been typed
        // in them, alive when the old form is deleted.
        p->hide();
        p->setParent(this);
    }
    // _contenido is null on the first call, from the constructor.
    if (_contenido) {
        _raiz->removeWidget(_contenido);
        delete _contenido;
    }
    _contenido = ancha ? _formaAncha() : _formaEstrecha();
    _contenido->setParent(this);
    _raiz->addWidget(_contenido, 1);
    _sugerencias->setVisible(!ancha);
    _filaTecladoRecibido->setVisible(ancha);
    // The loop above hid the notice, so it comes back only when it has text.
    _error->setVisible(!_error->texto().isEmpty());
    // The loop hid the button too. The method blocks get their visibility back from _refrescar.
    _botonCobrar->show();
    _refrescar();
}

// Brings every widget in line with the current state: _metodo, _emiteEcf, _cobrando, _buscandoRnc,
// the received amount and _empresa. It is called after almost every state change.
void PantallaCobrar::_refrescar()
{
    const bool ancha = _forma->ancha();
    _efectivo->setVisible(_metodo == Metodo::efectivo);
    _credito->setVisible(_metodo == Metodo::credito);
    _transferencia->setVisible(_metodo == Metodo::transferencia);
    _fiscal->setVisible(_emiteEcf);
    // _notaSinEcf is null in the narrow form.
    if (_notaSinEcf) _notaSinEcf->setVisible(!_emiteEcf);
    if (_textoTarjeta) {
        _textoTarjeta->setVisible(_metodo == Metodo::tarjeta);
        _textoTarjeta->setText(QStringLiteral("Cobra en ") + Cobro::etiqueta(_metodo) + QStringLiteral(": presiona Cobrar."));
    }
    for (QPushButton* b : _botonesMetodo)
        b->setChecked(b->property("metodo").toInt() == int(_metodo));

    // Shows the change when vuelto() has a value, otherwise the shortfall when something was
    // received but less than the total. With nothing received the label is cleared.
    const double r = recibido();
    const auto v = vuelto();
    if (v) {
        _vueltoFalta->setText(QStringLiteral("Vuelto ") + Tarin::pesos(*v));
        _vueltoFalta->setProperty("rol", QStringLiteral("vuelto"));
    } else if (r > 0 && Cobro::falta(r, total()) > 0) {
        _vueltoFalta->setText(QStringLiteral("Falta ") + Tarin::pesos(Cobro::falta(r, total())));
        _vueltoFalta->setProperty("rol", QStringLiteral("falta"));
    } else {
        _vueltoFalta->clear();
    }
    // The "rol" may have changed above, so the style is re-applied.
    repulir(_vueltoFalta);
    _sugerencias->setVisible(!ancha);
    _filaTecladoRecibido->setVisible(ancha);

    // While charging, the text is empty so the spinner shows alone. Otherwise the button reads
    // "Fiar" for credit or "Cobrar" for other methods, followed by the total.
    _botonCobrar->setText(_cobrando ? QString()
                                    : (_metodo == Metodo::credito ? QStringLiteral("Fiar ") : QStringLiteral("Cobrar ")) +
                                          Tarin::pesos(total()));
    _botonCobrar->setEnabled(!_cobrando);
    _cobrando ? _giroCobrar->iniciar() : _giroCobrar->detener();
    _botonRnc->setVisible(!_buscandoRnc);
    _buscandoRnc ? _giroRnc->iniciar() : _giroRnc->detener();
    if (_emisor) _emisor->setText(QStringLiteral("Emisor: ") + _empresa);
}

// Shows the upload button when there is no image and the preview when there is one.
void PantallaCobrar::_refrescarSoporte()
{
    _botonSubir->setVisible(!_soporte);
    _vistaSoporte->setVisible(_soporte.has_value());
    if (!_soporte) {
        _imagenSoporte->clear();
        return;
    }
    QPixmap p;
    p.loadFromData(*_soporte);
    // Recortada para llenar 180 de alto
    const QSize caja(qMax(_imagenSoporte->width(), 320), 180);
    p = p.scaled(caja, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The crop is centered. In the 320x320 case it starts at y = (320 - 180) / 2 = 70, keeping the
    // middle band.
    _imagenSoporte->setPixmap(p.copy((p.width() - caja.width()) / 2, (p.height() - caja.height()) / 2, caja.width(),
                                     caja.height()));
}
