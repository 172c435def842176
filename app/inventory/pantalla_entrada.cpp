/*
 * Runs goods entry as a series of steps: origin (scan or type), lines, proposal and done. _paso
 * together with _ocupado decides in _mostrarCuerpo which page the stack shows, and the waiting
 * page wins while busy. A LecturaFactura holds the invoice being read or typed; its cambio signal
 * drives _refrescarLineas, which updates the banners and header and keeps one TarjetaLinea per
 * line. Matching sends the lines to the server and turns the result into a PasoPropuesta page.
 * That page's aplicada signal creates the PasoHecho page, and volver moves back one step.
 */
#include "app/inventory/pantalla_entrada.h"

#include "app/inventory/campo_numero.h"
#include "app/inventory/captura_factura.h"
#include "app/inventory/panel_lectura.h"
#include "app/inventory/paso_hecho.h"
#include "app/inventory/paso_propuesta.h"
#include "app/inventory/tarjeta_linea.h"
#include "app/shell/fila_funcion.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "app/ui/pagina_espera.h"
#include "app/ui/tarjeta.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maximum width of the content columns and of the footer bar and button.
constexpr int kAncho = 720;

// Shown when lineasParaEmparejar leaves no lines to send.
const QString kSinLineas = QStringLiteral("Escribe al menos una línea con descripción y cantidad.");

// Uno de los dos botones grandes del origen: icono, título y subtítulo.
TarjetaTocable* botonGrande(Icono icono, const QString& titulo, const QString& subtitulo,
                            const QString& nombre, QWidget* padre)
{
    auto* b = new TarjetaTocable(padre);
    b->setObjectName(nombre);
    b->setMinimumHeight(76);
    // filaConIcono lays out the icon, title and subtitle inside the card.
    filaConIcono(b, icono, titulo, subtitulo)->setContentsMargins(16, 12, 16, 12);
    return b;
}

// "Distribuidora X  ·  Factura B-12  ·  2026-03-01" con lo que se sepa; vacío sin suplidor ni número.
QString lineaCabecera(const LecturaFactura& l)
{
    // A part counts only when it is present and not blank after trimming.
    const auto sabido = [](const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); };
    // Example: supplier "Distribuidora X", number "B-12" and no date give "Distribuidora X  ·
    // Factura B-12". A date alone gives an empty text, because it is added only next to a supplier
    // or number.
    if (!sabido(l.suplidor) && !sabido(l.numero)) return {};
    QStringList partes;
    if (sabido(l.suplidor)) partes << *l.suplidor;
    if (sabido(l.numero)) partes << QStringLiteral("Factura ") + *l.numero;
    if (sabido(l.fecha)) partes << *l.fecha;
    return partes.join(QStringLiteral("  ·  "));
}

} // namespace

PantallaEntrada::PantallaEntrada(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _lectura(new LecturaFactura(this))
{
    setObjectName(QStringLiteral("pantallaEntrada"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    _barra = new BarraApp(QStringLiteral("Entrada de mercancía"), this);
    // Found by object name and may be null; _mostrarCuerpo checks it before use.
    _atras = _barra->findChild<QToolButton*>(QStringLiteral("botonAtras"));
    caja->addWidget(_barra);
    _cuerpo = new QStackedWidget(this);
    caja->addWidget(_cuerpo, 1);
    // The stack's page is the parent of the widget that agregarPaginaEspera returns, so that
    // parent is what _mostrarCuerpo selects.
    _paginaEspera = agregarPaginaEspera(_cuerpo)->parentWidget();
    _paginaOrigen = _armarOrigen();
    _paginaLineas = _armarLineas();

    connect(_lectura, &LecturaFactura::cambio, this, &PantallaEntrada::_refrescarLineas);
    // Draws the empty reading and selects the starting page before any signal arrives.
    _refrescarLineas();
    _mostrarCuerpo();
    // Until the business type arrives, _giro is empty, and that empty value is what a proposal or
    // done page gets if it is built first.
    tarin::lanzar(_cargarGiro());
}

PasoPropuesta* PantallaEntrada::pasoPropuesta() const
{
    return _pasoPropuesta;
}

PasoHecho* PantallaEntrada::pasoHecho() const
{
    return _pasoHecho;
}

QWidget* PantallaEntrada::_armarOrigen()
{
    auto* pagina = new QWidget(_cuerpo);
    QVBoxLayout* caja = Formulario::columnaCentrada(pagina, kAncho);
    QWidget* columna = caja->parentWidget();
    caja->addWidget(Etiqueta::con(QStringLiteral("Registra lo que te llegó"), QStringLiteral("tituloGrande"),
                                  QStringLiteral("tituloOrigen"), columna));
    auto* texto = Etiqueta::con(
        QStringLiteral(
            "Escanea la factura del suplidor: Tarín la lee con IA, registra los productos y guarda el "
            "PDF como soporte (cuenta por pagar o contado). Tú apruebas antes de tocar el inventario."),
        QStringLiteral("secundario"), QStringLiteral("textoOrigen"), columna);
    texto->setWordWrap(true);
    caja->addWidget(texto);
    caja->addSpacing(8);
    auto* escanear =
        botonGrande(Icono::camara, QStringLiteral("Escanear factura"),
                    QStringLiteral("IA lee los productos y el PDF queda de soporte (cámara o galería)"),
                    QStringLiteral("botonEscanear"), columna);
    caja->addWidget(escanear);
    auto* aMano = botonGrande(Icono::nota, QStringLiteral("Escribir a mano"),
                              QStringLiteral("Sin factura: tú pones las líneas"),
                              QStringLiteral("botonAMano"), columna);
    caja->addWidget(aMano);
    _errorOrigen = new AvisoError(columna);
    _errorOrigen->setObjectName(QStringLiteral("errorOrigen"));
    caja->addWidget(_errorOrigen);
    caja->addStretch();
    // Taps count only at the origin step, so a late tap after leaving it does nothing.
    connect(escanear, &TarjetaTocable::tocada, this, [this] {
        if (_paso == _Paso::origen) tarin::lanzar(_escanearFactura());
    });
    connect(aMano, &TarjetaTocable::tocada, this, [this] {
        if (_paso == _Paso::origen) _escribirAMano();
    });
    _cuerpo->addWidget(pagina);
    return pagina;
}

QWidget* PantallaEntrada::_armarLineas()
{
    auto* pagina = new QWidget(_cuerpo);
    auto* caja = new QVBoxLayout(pagina);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    // Index 0 is the reading panel and index 1 is the line list; _refrescarLineas relies on this
    // order.
    _vistasLineas = new QStackedWidget(pagina);
    caja->addWidget(_vistasLineas, 1);
    _panelLectura = new PanelLectura(_vistasLineas);
    _vistasLineas->addWidget(_panelLectura);

    auto* lista = new QWidget(_vistasLineas);
    // The scroll area comes back in _desplazaLineas and is used to keep the focused card or field
    // in view.
    QVBoxLayout* columna = Formulario::columnaCentrada(lista, kAncho, &_desplazaLineas);
    QWidget* c = columna->parentWidget();
    _cartel = Etiqueta::con({}, QStringLiteral("cartelLectura"), QStringLiteral("cartelLectura"), c);
    columna->addWidget(_cartel);
    _aviso = Etiqueta::con({}, QStringLiteral("cajaInfo"), QStringLiteral("avisoEntrada"), c);
    _aviso->setWordWrap(true);
    columna->addWidget(_aviso);
    _cabecera = Etiqueta::con({}, QStringLiteral("cabeceraFactura"), QStringLiteral("cabeceraFactura"), c);
    _cabecera->setWordWrap(true);
    columna->addWidget(_cabecera);
    _cajaTarjetas = new QVBoxLayout;
    _cajaTarjetas->setSpacing(10);
    columna->addLayout(_cajaTarjetas);
    auto* agregar = new QPushButton(QStringLiteral("Agregar línea"), c);
    agregar->setObjectName(QStringLiteral("botonAgregarLinea"));
    agregar->setProperty("rol", QStringLiteral("secundario"));
    agregar->setIcon(Iconos::de(Icono::agregar, Colores::navy));
    agregar->setMinimumHeight(48);
    columna->addWidget(agregar, 0, Qt::AlignLeft);
    _errorLineas = new AvisoError(c);
    _errorLineas->setObjectName(QStringLiteral("errorLineas"));
    columna->addWidget(_errorLineas);
    columna->addStretch();
    _vistasLineas->addWidget(lista);

    // Fuera del desplazamiento: la barra o el botón quedan a la vista en cualquier caja.
    auto* pie = new QWidget(pagina);
    pie->setObjectName(QStringLiteral("pieEntrada"));
    pie->setAttribute(Qt::WA_StyledBackground);
    pie->setStyleSheet(QStringLiteral("#pieEntrada { background: %1; border-top: 1px solid %2; }")
                           .arg(Colores::blanco.name(), Colores::grisClaro.name()));
    auto* fila = new QHBoxLayout(pie);
    fila->setContentsMargins(20, 10, 20, 10);
    _barraLeyendo = Etiqueta::con(QStringLiteral("Leyendo la factura…"), QStringLiteral("barraLeyendo"),
                                  QStringLiteral("barraLeyendo"), pie);
    _barraLeyendo->setAlignment(Qt::AlignCenter);
    _barraLeyendo->setMaximumWidth(kAncho);
    fila->addWidget(_barraLeyendo, 1);
    _botonEmparejar = new QPushButton(QStringLiteral("Emparejar con mi catálogo"), pie);
    _botonEmparejar->setObjectName(QStringLiteral("botonEmparejar"));
    _botonEmparejar->setMinimumHeight(48);
    _botonEmparejar->setMaximumWidth(kAncho);
    fila->addWidget(_botonEmparejar, 1);
    caja->addWidget(pie);

    connect(agregar, &QPushButton::clicked, this, &PantallaEntrada::_agregarLinea);
    // _emparejar itself checks the busy flag and the current step.
    connect(_botonEmparejar, &QPushButton::clicked, this, [this] { tarin::lanzar(_emparejar()); });
    _cuerpo->addWidget(pagina);
    return pagina;
}

QCoro::Task<> PantallaEntrada::_cargarGiro()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const QString giro = co_await odoo->giro();
    if (!vivo) co_return;
    _giro = giro;
}

// ---- Pasos ----

QCoro::Task<> PantallaEntrada::_escanearFactura()
{
    QPointer vivo(this);
    std::optional<FacturaCaptura> captura;
    try {
        // Capture errors show at the origin step; a cancelled capture returns nullopt.
        captura = co_await capturarFactura(this);
    } catch (...) {
        if (!vivo) co_return;
        _fijarError(textoDeError(std::current_exception()));
        co_return;
    }
    // Also dropped when the user has already left the origin step.
    if (!vivo || !captura || _paso != _Paso::origen) co_return;
    // The PDF is kept as base64 support for the proposal, and the OCR image is what the reading
    // receives.
    _soporteB64 = QString::fromLatin1(captura->pdf.toBase64());
    // La lectura deja el estado en blanco antes de su primera espera y lo llena a medida que lee.
    tarin::lanzar(_lectura->leer(_odoo, QString::fromLatin1(captura->ocr.toBase64())));
    // Clears the flag so _mostrarCuerpo picks the lines page, not the waiting page.
    _ocupado = false;
    _irA(_Paso::lineas);
}

void PantallaEntrada::_escribirAMano()
{
    // Replaces whatever lines were there with a single blank manual line.
    _lectura->lineas = {LineaFactura::aMano()};
    _irA(_Paso::lineas);
    _refrescarLineas();
    // _refrescarLineas has just built the card, so the first description can take focus right
    // away.
    if (!_tarjetas.isEmpty()) _tarjetas.constFirst()->descripcion()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> PantallaEntrada::_emparejar()
{
    // Stops a second tap, or a tap after leaving the lines step.
    if (_ocupado || _paso != _Paso::lineas) co_return;
    QPointer vivo(this);
    const QList<LineaFactura> lineas = lineasParaEmparejar(_lectura->lineas);
    if (lineas.isEmpty()) {
        _fijarError(kSinLineas);
        co_return;
    }
    _fijarError(std::nullopt);
    _fijarOcupado(true);
    OdooPtr odoo = _odoo;
    try {
        // La tarea se arma fuera del co_await: g++ 12 maneja mal los temporales con destructor dentro de él.
        auto pedido = odoo->emparejarFactura(lineas, _lectura->suplidor, _lectura->numero, _lectura->fecha);
        // The result is awaited as a moved task, so the co_await expression holds no temporary
        // task.
        PropuestaEntrada propuesta = co_await std::move(pedido);
        if (!vivo) co_return;
        // Busy is cleared before the proposal is built, so _irA inside _mostrarPropuesta shows its
        // page and not the waiting one.
        _fijarOcupado(false);
        _mostrarPropuesta(std::move(propuesta));
        // Returning here skips the final _fijarOcupado(false), which is meant only for the error
        // path.
        co_return;
    } catch (...) {
        if (!vivo) co_return;
        // Lo escrito queda: se puede volver a intentar.
        _fijarError(textoDeError(std::current_exception()));
    }
    // Reached only after an error, so the lines page comes back for a retry.
    _fijarOcupado(false);
}

void PantallaEntrada::_mostrarPropuesta(PropuestaEntrada propuesta)
{
    FacturaEnCurso factura;
    factura.suplidor = _lectura->suplidor;
    factura.numero = _lectura->numero;
    factura.fecha = _lectura->fecha;
    factura.itbisPct = _lectura->itbisPct;
    factura.totalDeclarado = _lectura->totalDeclarado;
    factura.soporteB64 = _soporteB64;
    factura.giro = _giro;
    // The proposal gets the invoice header, the support file and the business type as they are
    // now; the stack becomes its parent.
    auto* paso = new PasoPropuesta(_odoo, std::move(factura), std::move(propuesta), _cuerpo);
    _cuerpo->addWidget(paso);
    _pasoPropuesta = paso;
    // The proposal reports its busy state here, so the waiting page and the back button follow its
    // requests.
    connect(paso, &PasoPropuesta::ocupadoCambio, this, &PantallaEntrada::_fijarOcupado);
    connect(paso, &PasoPropuesta::aplicada, this, &PantallaEntrada::_mostrarHecho);
    _irA(_Paso::propuesta);
}

void PantallaEntrada::_mostrarHecho(const ResultadoEntrada& resultado,
                                    const QList<CategoriaOpcion>& categorias, double totalAplicado,
                                    const QString& modoAplicado)
{
    // La propuesta sigue viva (quizás aún dentro de su aplicar): solo se deja de ver.
    auto* paso = new PasoHecho(_odoo, resultado, categorias, totalAplicado, modoAplicado, _giro, _cuerpo);
    _cuerpo->addWidget(paso);
    _pasoHecho = paso;
    // The supplier is handed over only when it is not blank.
    if (_lectura->suplidor && !_lectura->suplidor->trimmed().isEmpty()) paso->fijarSuplidor(*_lectura->suplidor);
    connect(paso, &PasoHecho::listo, this, [this] { cerrar(); });
    _irA(_Paso::hecho);
}

void PantallaEntrada::_descartarPropuesta()
{
    if (!_pasoPropuesta) return;
    // El soporte que se adjuntó en la propuesta sigue valiendo si se vuelve a emparejar.
    _soporteB64 = _pasoPropuesta->soporteB64();
    _pasoPropuesta->hide();
    // deleteLater rather than delete: the proposal's own code may still be running.
    _pasoPropuesta->deleteLater();
    _pasoPropuesta = nullptr;
}

void PantallaEntrada::volver()
{
    // While busy, back does nothing, so no request is left without its page.
    if (_ocupado) return;
    switch (_paso) {
    case _Paso::origen:
        cerrar();
        break;
    case _Paso::lineas:
        _fijarError(std::nullopt);
        // Una lectura a medias no sigue llenando líneas que ya no se ven.
        _lectura->detener();
        _irA(_Paso::origen);
        break;
    case _Paso::propuesta:
        _fijarError(std::nullopt);
        _descartarPropuesta();
        _irA(_Paso::lineas);
        break;
    // The done step ignores back; only the page's listo signal closes the screen.
    case _Paso::hecho:
        break;
    }
}

// ---- Estado en pantalla ----

void PantallaEntrada::_irA(_Paso paso)
{
    _paso = paso;
    _mostrarCuerpo();
}

void PantallaEntrada::_fijarOcupado(bool ocupado)
{
    _ocupado = ocupado;
    _mostrarCuerpo();
}

void PantallaEntrada::_fijarError(const std::optional<QString>& error)
{
    // Stored in the reading too, so the next _refrescarLineas shows the same text. Both labels are
    // set because either page may be the one shown.
    _lectura->error = error;
    _errorOrigen->fijarTexto(error.value_or(QString()));
    _errorLineas->fijarTexto(error.value_or(QString()));
}

void PantallaEntrada::_mostrarCuerpo()
{
    QWidget* pagina = _paginaOrigen;
    // Order: busy shows the waiting page first. The proposal and done steps fall back to the
    // origin page when their widget does not exist.
    if (_ocupado)
        pagina = _paginaEspera;
    else if (_paso == _Paso::lineas)
        pagina = _paginaLineas;
    else if (_paso == _Paso::propuesta && _pasoPropuesta)
        pagina = _pasoPropuesta;
    else if (_paso == _Paso::hecho && _pasoHecho)
        pagina = _pasoHecho;
    _cuerpo->setCurrentWidget(pagina);
    if (_atras) {
        // En el último paso solo "Listo" cierra la pantalla.
        _atras->setVisible(_paso != _Paso::hecho);
        _atras->setEnabled(!_ocupado);
    }
}

void PantallaEntrada::_refrescarLineas()
{
    const LecturaFactura& l = *_lectura;
    // The waiting panel shows only while reading with no lines and no notice. Example: when the
    // first line arrives, the list appears with "Leyendo la factura… 1 artículo(s)".
    const bool esperando = l.leyendo && l.lineas.isEmpty() && !l.aviso;
    _panelLectura->fijarSuplidor(l.suplidor);
    _vistasLineas->setCurrentIndex(esperando ? 0 : 1);
    _cartel->setVisible(l.leyendo);
    _cartel->setText(l.lineas.isEmpty()
                         ? QStringLiteral("Leyendo la factura…")
                         : QStringLiteral("Leyendo la factura… %1 artículo(s)").arg(l.lineas.size()));
    _aviso->setText(l.aviso.value_or(QString()));
    _aviso->setVisible(l.aviso.has_value());
    const QString cabecera = lineaCabecera(l);
    _cabecera->setText(cabecera);
    _cabecera->setVisible(!cabecera.isEmpty());
    _refrescarTarjetas();
    _errorOrigen->fijarTexto(l.error.value_or(QString()));
    _errorLineas->fijarTexto(l.error.value_or(QString()));
    // While reading, the bar takes the place of the match button, so matching cannot start on a
    // half-read invoice.
    _barraLeyendo->setVisible(l.leyendo);
    _botonEmparejar->setVisible(!l.leyendo);
}

void PantallaEntrada::_refrescarTarjetas()
{
    const QList<LineaFactura>& lineas = _lectura->lineas;
    // Extra cards are removed from the end, whatever line was removed.
    while (_tarjetas.size() > lineas.size()) {
        // Puede ser la que pidió quitarse, aún dentro de su señal: se va después.
        TarjetaLinea* t = _tarjetas.takeLast();
        t->hide();
        t->deleteLater();
    }
    while (_tarjetas.size() < lineas.size()) {
        // Card i always edits line i. After a removal, fijar below loads the shifted line into the
        // same card.
        const int i = int(_tarjetas.size());
        auto* t = new TarjetaLinea(_cajaTarjetas->parentWidget());
        _cajaTarjetas->addWidget(t);
        // Ya, no en la próxima vuelta del bucle: quien mira o escribe la encuentra al instante.
        t->show();
        _tarjetas.append(t);
        // Cada cambio se guarda en el acto en su línea.
        connect(t, &TarjetaLinea::descripcionCambiada, this, [this, i](const QString& v) {
            // The bound check matters because the line list can shrink before a card's deletion
            // takes effect.
            if (i < _lectura->lineas.size()) _lectura->lineas[i].descripcion = v;
        });
        connect(t, &TarjetaLinea::cantidadCambiada, this, [this, i](double v) {
            if (i < _lectura->lineas.size()) _lectura->lineas[i].cantidad = v;
        });
        connect(t, &TarjetaLinea::costoCambiado, this, [this, i](double v) {
            if (i < _lectura->lineas.size()) _lectura->lineas[i].costo = v;
        });
        connect(t, &TarjetaLinea::quitada, this, [this, i] { _quitarLinea(i); });
        // The filter catches Enter in each of the card's three fields.
        for (QLineEdit* campo :
             {t->descripcion(), static_cast<QLineEdit*>(t->cantidad()), static_cast<QLineEdit*>(t->costo())})
            campo->installEventFilter(this);
    }
    for (int i = 0; i < lineas.size(); ++i) {
        _tarjetas.at(i)->fijar(lineas.at(i));
        // A card is removable only while more than one line exists; _quitarLinea checks this
        // again.
        _tarjetas.at(i)->fijarQuitable(lineas.size() > 1);
    }
}

void PantallaEntrada::_agregarLinea()
{
    _lectura->lineas.append(LineaFactura::aMano());
    _refrescarLineas();
    // The refresh has just added a card for the new line, so the last card is that line.
    TarjetaLinea* nueva = _tarjetas.constLast();
    nueva->descripcion()->setFocus(Qt::OtherFocusReason);
    _desplazaLineas->ensureWidgetVisible(nueva);
}

void PantallaEntrada::_quitarLinea(int i)
{
    // Ignores out-of-range positions and never removes the last remaining line.
    if (i >= _lectura->lineas.size() || _lectura->lineas.size() <= 1) return;
    // Las tarjetas siguen en su lugar y muestran la línea que ahora ocupa su posición.
    _lectura->lineas.removeAt(i);
    _refrescarLineas();
}

bool PantallaEntrada::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Se queda aquí: si siguiera a la pantalla, pulsaría el botón que acaba de tomar el foco.
            _siguienteCampo(qobject_cast<QLineEdit*>(o));
            // Returning true consumes the key so no other widget sees it.
            return true;
        }
    }
    return Pantalla::eventFilter(o, e);
}

void PantallaEntrada::_siguienteCampo(QLineEdit* campo)
{
    // Fields go in order description, quantity, cost, card by card. Enter in the last cost moves
    // focus to the match button, but only while it is visible, which is not the case during a
    // reading.
    QList<QLineEdit*> campos;
    for (TarjetaLinea* t : std::as_const(_tarjetas))
        campos << t->descripcion() << t->cantidad() << t->costo();
    const qsizetype i = campos.indexOf(campo);
    if (i >= 0 && i + 1 < campos.size()) {
        QLineEdit* siguiente = campos.at(i + 1);
        siguiente->setFocus(Qt::TabFocusReason);
        siguiente->selectAll();
        _desplazaLineas->ensureWidgetVisible(siguiente);
    } else if (_botonEmparejar->isVisible()) {
        _botonEmparejar->setFocus(Qt::TabFocusReason);
    }
}
