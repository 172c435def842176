/*
 * Builds the "proposal" step of a goods entry. It shows one _TarjetaPropuesta per proposal line, a
 * payment selector (credit, cash or support-only), a support-file button and a fixed footer button
 * that runs aplicar. _decisiones holds one _Decision per line in card order. Each card's cambiada
 * signal copies its decision back by index and calls _refrescar, which recomputes the total, the
 * match with the invoice's declared total and the button state. aplicar checks for approved lines,
 * asks about a possibly repeated invoice, sends decisions and invoice data to the server, fetches
 * categories and then emits aplicada.
 */
#include "app/inventory/paso_propuesta.h"

#include "app/inventory/captura_factura.h"
#include "app/inventory/tarjeta_propuesta.h"
#include "app/ui/aviso_error.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "core/async/espera.h"
#include "core/selling/contador_catalogo.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These strings are sent as datos.modo and emitted in aplicada. PasoHecho compares against the
// same "contado" and "soporte" literals.
const QString kCredito = QStringLiteral("credito");
const QString kContado = QStringLiteral("contado");
const QString kSoporte = QStringLiteral("soporte");

// Los botones de pago elegidos van llenos; los otros, de contorno.
void pintarElegido(QPushButton* b, bool elegido)
{
    // An empty rol gives the filled style.
    b->setProperty("rol", elegido ? QString() : QStringLiteral("secundario"));
    b->setChecked(elegido);
    // Changing a dynamic property does not restyle a widget by itself. Unpolish then polish makes
    // the style sheet read the new rol.
    b->style()->unpolish(b);
    b->style()->polish(b);
}

// Any mode other than contado and soporte, including credito, gets the payable label.
QString textoBoton(const QString& modo)
{
    if (modo == kContado) return QStringLiteral("Aplicar y pagar (contado)");
    if (modo == kSoporte) return QStringLiteral("Aplicar y guardar soporte");
    return QStringLiteral("Aplicar y registrar cuenta por pagar");
}

} // namespace

PasoPropuesta::PasoPropuesta(OdooPtr odoo, FacturaEnCurso factura, PropuestaEntrada propuesta,
                             QWidget* parent)
    : QWidget(parent), _odoo(std::move(odoo)), _factura(std::move(factura)), _propuesta(std::move(propuesta)),
      _departamentos(std::make_shared<QList<Departamento>>(_propuesta.departamentos))
{
    setObjectName(QStringLiteral("pasoPropuesta"));
    QVBoxLayout* columna = Formulario::columnaCentrada(this, 760);
    columna->setSpacing(12);
    columna->addWidget(Etiqueta::con(QStringLiteral("Propuesta de entrada"), QStringLiteral("tituloGrande"),
                                     QStringLiteral("tituloPropuesta"), this));
    auto* conteos =
        Etiqueta::con(QString::number(_propuesta.sumar) + QStringLiteral(" para sumar · ") +
                          QString::number(_propuesta.confirmar) + QStringLiteral(" por confirmar · ") +
                          QString::number(_propuesta.crear) + QStringLiteral(" nuevos"),
                      QStringLiteral("secundario"), QStringLiteral("conteos"), this);
    conteos->setWordWrap(true);
    columna->addWidget(conteos);

    for (const PropuestaLinea& l : _propuesta.lineas) {
        // i is taken before the append, so it is the index of this line's decision. The lambda
        // uses it to write the card's current decision back into _decisiones.
        const int i = int(_decisiones.size());
        _decisiones.append(_Decision::desde(l));
        // The card starts from the decision just appended, built from its proposal line.
        auto* t = new _TarjetaPropuesta(_odoo, _decisiones.last(), _departamentos, this);
        connect(t, &_TarjetaPropuesta::cambiada, this, [this, t, i] {
            _decisiones[i] = t->decision();
            _refrescar();
        });
        _tarjetas.append(t);
        columna->addWidget(t);
    }
    _error = new AvisoError(this);
    _error->setObjectName(QStringLiteral("errorPropuesta"));
    columna->addWidget(_error);
    columna->addWidget(_selectorPago());
    columna->addStretch();

    // El botón de abajo queda fijo al pie, fuera de lo que se desplaza.
    auto* pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("piePropuesta"));
    auto* cajaPie = new QHBoxLayout(pie);
    cajaPie->setContentsMargins(20, 10, 20, 14);
    _boton = new QPushButton(pie);
    _boton->setObjectName(QStringLiteral("botonAplicar"));
    _boton->setMinimumHeight(52);
    _boton->setMaximumWidth(760);
    connect(_boton, &QPushButton::clicked, this, [this] { tarin::lanzar(aplicar()); });
    cajaPie->addWidget(_boton);
    layout()->addWidget(pie);
    // This first refresh must come last, because _refrescar touches _total, _cuadre, the payment
    // buttons and _boton, and all of them are created above.
    _refrescar();
}

QWidget* PasoPropuesta::_selectorPago()
{
    auto* t = new Tarjeta(QStringLiteral("¿Cómo pagas esta factura?"), this);
    t->setObjectName(QStringLiteral("selectorPago"));
    QVBoxLayout* caja = t->cuerpo();
    caja->setSpacing(10);
    _total = Etiqueta::con({}, QStringLiteral("montoMediano"), QStringLiteral("totalPago"), t);
    caja->addWidget(_total);
    _cuadre = Etiqueta::con({}, {}, QStringLiteral("cuadrePago"), t);
    _cuadre->setWordWrap(true);
    caja->addWidget(_cuadre);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(12);
    const auto grande = [t](const QString& texto, const QString& nombre) {
        auto* b = new QPushButton(texto, t);
        b->setObjectName(nombre);
        b->setCheckable(true);
        b->setMinimumHeight(56);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    _credito = grande(QStringLiteral("A crédito"), QStringLiteral("botonCredito"));
    _contado = grande(QStringLiteral("Contado"), QStringLiteral("botonContado"));
    connect(_credito, &QPushButton::clicked, this, [this] { _fijarModo(kCredito); });
    connect(_contado, &QPushButton::clicked, this, [this] { _fijarModo(kContado); });
    fila->addWidget(_credito, 1);
    fila->addWidget(_contado, 1);
    caja->addLayout(fila);

    _soloSoporte = new QPushButton(t);
    _soloSoporte->setObjectName(QStringLiteral("botonSoloSoporte"));
    _soloSoporte->setProperty("rol", QStringLiteral("texto"));
    _soloSoporte->setCursor(Qt::PointingHandCursor);
    // The support-only link toggles between two modes. From soporte it goes to credito, from any
    // other mode it goes to soporte, so cash then soporte then a second tap lands on credit, not
    // cash.
    connect(_soloSoporte, &QPushButton::clicked, this,
            [this] { _fijarModo(_modo == kSoporte ? kCredito : kSoporte); });
    caja->addWidget(_soloSoporte, 0, Qt::AlignLeft);

    _soporte = new QPushButton(Iconos::de(Icono::pdf, Colores::navy), {}, t);
    _soporte->setObjectName(QStringLiteral("botonSoporte"));
    _soporte->setProperty("rol", QStringLiteral("secundario"));
    _soporte->setIconSize(QSize(22, 22));
    _soporte->setMinimumHeight(52);
    _soporte->setCursor(Qt::PointingHandCursor);
    connect(_soporte, &QPushButton::clicked, this, [this] { tarin::lanzar(_cambiarSoporte()); });
    caja->addWidget(_soporte);

    // The note appears only for a positive ITBIS percentage and is shown without decimals, so 18.0
    // reads "+18%". It is built once, because the percentage never changes in this step.
    if (_factura.itbisPct > 0) {
        auto* nota = Etiqueta::con(QStringLiteral("Costos ajustados con ITBIS (+") +
                                       QString::number(_factura.itbisPct, 'f', 0) +
                                       QStringLiteral("%) según el total de la factura."),
                                   QStringLiteral("secundario"), QStringLiteral("notaItbis"), t);
        nota->setWordWrap(true);
        caja->addWidget(nota);
    }
    return t;
}

void PasoPropuesta::_fijarModo(const QString& modo)
{
    _modo = modo;
    _refrescar();
}

void PasoPropuesta::_refrescar()
{
    // Only approved decisions count toward the total. The total label is hidden when that sum is
    // zero or less.
    const double total = totalAprobado(_decisiones);
    _total->setText(QStringLiteral("Total ") + Tarin::pesos(total));
    _total->setVisible(total > 0);
    // The match line exists only when the invoice declared a total. cuadraConFactura decides the
    // match, and the text turns green or orange accordingly.
    if (_factura.totalDeclarado) {
        const bool cuadra = cuadraConFactura(total, *_factura.totalDeclarado);
        _cuadre->setText(cuadra
                             ? QStringLiteral("Cuadra con la factura ✓")
                             : QStringLiteral("La factura dice ") + Tarin::pesos(*_factura.totalDeclarado));
        _cuadre->setProperty("cuadra", cuadra);
        _cuadre->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; }")
                                   .arg((cuadra ? Colores::verde : Colores::naranja).name()));
    }
    _cuadre->setVisible(_factura.totalDeclarado.has_value());
    pintarElegido(_credito, _modo == kCredito);
    pintarElegido(_contado, _modo == kContado);
    _soloSoporte->setText(_modo == kSoporte ? QStringLiteral("✓ Solo guardar soporte (no toca dinero)")
                                            : QStringLiteral("Solo guardar soporte"));
    _soporte->setText(_factura.soporteB64 ? QStringLiteral("Soporte adjunto (toca para cambiarlo)")
                                          : QStringLiteral("Adjuntar soporte (foto o PDF de la factura)"));
    // The button is enabled only when at least one line is approved and nothing is in progress.
    // With no approved line its text asks for one instead of naming the payment mode.
    const bool alguna =
        std::any_of(_decisiones.cbegin(), _decisiones.cend(), [](const _Decision& d) { return d.aprobada; });
    _boton->setText(alguna ? textoBoton(_modo) : QStringLiteral("Aprueba al menos una línea"));
    _boton->setEnabled(alguna && !_ocupado);
}

void PasoPropuesta::_fijarError(const QString& texto)
{
    _error->fijarTexto(texto);
}

void PasoPropuesta::_fijarOcupado(bool ocupado)
{
    _ocupado = ocupado;
    _refrescar();
    // Emitted after _refrescar, so the button is already disabled when listeners react.
    Q_EMIT ocupadoCambio(ocupado);
}

QCoro::Task<> PasoPropuesta::_cambiarSoporte()
{
    QPointer vivo(this);
    const std::optional<FacturaCaptura> captura = co_await capturarFactura(pantallaDe(this));
    if (!vivo || !captura) co_return;
    // The captured file is stored as Latin-1 base64 text, replacing any earlier support. aplicar
    // later sends it as soportePdfB64.
    _factura.soporteB64 = QString::fromLatin1(captura->pdf.toBase64());
    _refrescar();
}

QCoro::Task<bool> PasoPropuesta::_confirmarDuplicado()
{
    QPointer vivo(this);
    const QString numero = _factura.numero.value_or(QString());
    // A missing or blank invoice number skips the duplicate lookup and lets the entry go ahead.
    if (numero.trimmed().isEmpty()) co_return true;
    const QString suplidor = _factura.suplidor.value_or(QString());
    const std::optional<FacturaPrevia> previa = co_await _odoo->facturaYaEntrada(suplidor, numero);
    if (!vivo) co_return false;
    if (!previa) co_return true;
    // The supplier shown falls back from the earlier entry's name, to this invoice's supplier, to
    // "este suplidor".
    QString de = previa->suplidor;
    if (de.trimmed().isEmpty()) de = suplidor;
    if (de.trimmed().isEmpty()) de = QStringLiteral("este suplidor");
    QString texto = QStringLiteral("La factura ") + numero + QStringLiteral(" de ") + de +
                    QStringLiteral(" ya se registró el ") + previa->fecha;
    // The earlier total is added only when it is positive. For example, 2500 appends the formatted
    // pesos amount in parentheses.
    if (previa->total > 0) texto += QStringLiteral(" (") + Tarin::pesos(previa->total) + u')';
    texto += QStringLiteral(".\n\nSi la entras otra vez, se DUPLICA el inventario y la cuenta por pagar. "
                            "¿Entrarla de todos modos?");
    co_return co_await preguntar(pantallaDe(this), QStringLiteral("Factura ya registrada"), texto,
                                 QStringLiteral("Cancelar"), QStringLiteral("Entrar de todos modos"), true);
}

QCoro::Task<> PasoPropuesta::aplicar()
{
    // Un segundo toque mientras se pregunta por la factura repetida no abre otra pregunta.
    if (_ocupado || _aplicando) co_return;
    // The scope guard clears _aplicando on every exit, including early returns and exceptions. It
    // skips that if the widget is already gone.
    QPointer vivo(this);
    _aplicando = true;
    const auto fin = qScopeGuard([vivo] {
        if (vivo) vivo->_aplicando = false;
    });
    OdooPtr odoo = _odoo;
    // Only approved decisions are sent. If there are none, the step shows an error and makes no
    // server call.
    const QJsonArray decisiones = decisionesAprobadas(_decisiones);
    if (decisiones.isEmpty()) {
        _fijarError(QStringLiteral("No hay ninguna línea aprobada para aplicar."));
        co_return;
    }
    // The total is fixed here, before the duplicate question, from the decisions as they stand at
    // that moment.
    const double total = totalAprobado(_decisiones);
    const bool seguir = co_await _confirmarDuplicado();
    if (!vivo || !seguir) co_return;

    _fijarError({});
    _fijarOcupado(true);
    const QString suplidor = _factura.suplidor.value_or(QString());
    const QString fecha = _factura.fecha.value_or(QString());
    DatosEntrada datos;
    // The ITBIS amount is derived from the approved total and the invoice's percentage.
    datos.itbis = montoItbis(total, _factura.itbisPct);
    datos.proveedor = suplidor;
    datos.soportePdfB64 = _factura.soporteB64;
    datos.soporteNombre = nombreSoporte(suplidor, fecha);
    datos.modo = _modo;
    datos.fecha = fecha;
    datos.numFactura = _factura.numero.value_or(QString());
    ResultadoEntrada resultado;
    try {
        // If the call fails, the error text is shown and the busy state is cleared so the user can
        // retry. If the widget is already gone, nothing is touched.
        resultado = co_await odoo->aplicarEntrada(decisiones, datos);
    } catch (...) {
        if (!vivo) co_return;
        _fijarError(textoDeError(std::current_exception()));
        _fijarOcupado(false);
        co_return;
    }
    // Called as soon as the server accepts the entry, before the category fetch, so the catalog is
    // marked stale even when that fetch is slow.
    marcarCatalogoSucio();
    const QList<CategoriaOpcion> categorias = co_await odoo->categoriasDisponibles();
    if (!vivo) co_return;
    // The server's total is preferred. If it reports zero or less, the locally approved total is
    // used, so a server total of 0 with a local 1500 gives 1500.
    const double aplicado = resultado.total > 0 ? resultado.total : total;
    const QString modo = _modo;
    // Busy is cleared before the signal, because the listener may delete this widget as soon as it
    // reacts.
    _fijarOcupado(false);
    // Quien escucha suele cambiar de paso y borrar este: nada de `this` después.
    Q_EMIT aplicada(resultado, categorias, aplicado, modo);
}
