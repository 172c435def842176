/*
 * Lets the store turn scale-label reading on or off, set the label prefix and choose whether
 * labels carry weight or total price. A stacked widget first shows a waiting page; the form is
 * added after it, so the code treats index 1 as the form. The constructor builds the form and then
 * queues `_leer` with a zero-delay timer. `_leer` copies the stored `BalanzaConfig` into the
 * controls, stops the indicator and switches to the form. `_guardar` builds a config with
 * `configEnPantalla` and stores it, but only once the form is showing.
 */
#include "app/selling/pantalla_balanza.h"

#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/interruptor.h"
#include "app/ui/pagina_espera.h"
#include "app/ui/tarjeta.h"
#include "core/selling/balanza.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kExplicaPeso = QStringLiteral("El total se calcula: precio del producto (por kg) × peso.");
const QString kExplicaPrecio = QStringLiteral("La etiqueta ya trae el precio total del producto pesado.");
} // namespace

PantallaBalanza::PantallaBalanza(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaBalanza"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(QStringLiteral("Balanza / etiquetas de peso"), this));
    _vistas = new QStackedWidget(this);
    fuera->addWidget(_vistas, 1);

    // This page is added first, so it is the page visible until `_leer` runs.
    _cargando = agregarPaginaEspera(_vistas);

    auto* form = new QWidget(_vistas);
    QVBoxLayout* columna = Formulario::columnaCentrada(form, 560);
    auto* tarjeta = new Tarjeta(QStringLiteral("Etiquetas de balanza"), form);
    QVBoxLayout* caja = tarjeta->cuerpo();
    auto* intro =
        new Etiqueta(QStringLiteral("Si la tienda usa balanza que imprime etiquetas de código de barras, "
                                  "Tarín las lee y agrega el producto con su peso/precio."),
                   tarjeta);
    intro->setProperty("rol", QStringLiteral("secundario"));
    intro->setWordWrap(true);
    caja->addWidget(intro);

    auto* filaActiva = new QHBoxLayout;
    auto* textoActiva = new Etiqueta(QStringLiteral("Usar etiquetas de balanza"), tarjeta);
    _activa = new Interruptor(tarjeta);
    _activa->setObjectName(QStringLiteral("interruptorActiva"));
    textoActiva->setBuddy(_activa);
    filaActiva->addWidget(textoActiva, 1);
    filaActiva->addWidget(_activa);
    caja->addLayout(filaActiva);

    _prefijo = Formulario::campo(caja, QStringLiteral("Prefijo de la etiqueta"), QStringLiteral("2"),
                                 QStringLiteral("campoPrefijo"));
    // Only digits are accepted, with optional spaces around them. Those spaces are trimmed when
    // the config is built.
    _prefijo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*[0-9]*\\s*")), _prefijo));
    _prefijo->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* ayudaPrefijo =
        new Etiqueta(QStringLiteral("Con qué dígito(s) empiezan las etiquetas de balanza"), tarjeta);
    ayudaPrefijo->setProperty("rol", QStringLiteral("secundario"));
    ayudaPrefijo->setWordWrap(true);
    caja->addWidget(ayudaPrefijo);

    auto* trae = new Etiqueta(QStringLiteral("La etiqueta trae…"), tarjeta);
    trae->setProperty("rol", QStringLiteral("etiquetaCampo"));
    caja->addWidget(trae);
    _tipo = new Chips(Chips::Unica, tarjeta);
    _tipo->setObjectName(QStringLiteral("chipsTipo"));
    _tipo->agregar(QStringLiteral("Peso (kg)"), BalanzaConfig::kPeso);
    _tipo->agregar(QStringLiteral("Precio (RD$)"), BalanzaConfig::kPrecio);
    // Weight is selected by default so `_mostrarTipo` already has a chosen value before the stored
    // setting is read.
    _tipo->fijarSeleccion({0});
    connect(_tipo, &Chips::seleccionCambiada, this, &PantallaBalanza::_mostrarTipo);
    caja->addWidget(_tipo);
    _explicacion = new Etiqueta(tarjeta);
    _explicacion->setObjectName(QStringLiteral("explicacionTipo"));
    _explicacion->setProperty("rol", QStringLiteral("secundario"));
    _explicacion->setWordWrap(true);
    caja->addWidget(_explicacion);
    columna->addWidget(tarjeta);

    auto* guardar = new QPushButton(QStringLiteral("Guardar"), form);
    guardar->setObjectName(QStringLiteral("botonGuardar"));
    connect(guardar, &QPushButton::clicked, this, &PantallaBalanza::_guardar);
    // Pressing Enter in the prefix field saves, just like the button.
    connect(_prefijo, &QLineEdit::returnPressed, this, &PantallaBalanza::_guardar);
    columna->addWidget(guardar);
    columna->addStretch();
    _vistas->addWidget(form);

    // Fills the explanation for the default choice right away, so the form is never shown with an
    // empty line.
    _mostrarTipo();
    // Los ajustes se leen ya dibujada la pantalla: hasta entonces, el indicador.
    QTimer::singleShot(0, this, &PantallaBalanza::_leer);
}

void PantallaBalanza::_leer()
{
    const BalanzaConfig c = Balanza::config();
    _activa->setChecked(c.activa);
    _prefijo->setText(c.prefijo);
    // Un tipo desconocido en el archivo se muestra como peso hasta que se guarde.
    _tipo->fijarSeleccion({c.tipo == BalanzaConfig::kPrecio ? 1 : 0});
    _mostrarTipo();
    _cargando->detener();
    _vistas->setCurrentIndex(1);
}

void PantallaBalanza::_mostrarTipo()
{
    // Any value other than the price type, including an empty one, shows the weight explanation.
    _explicacion->setText(_tipo->valor(_tipo->elegido()).toString() == BalanzaConfig::kPrecio ? kExplicaPrecio
                                                                                              : kExplicaPeso);
}

BalanzaConfig PantallaBalanza::configEnPantalla() const
{
    BalanzaConfig c;
    c.activa = _activa->isChecked();
    const QString prefijo = _prefijo->text().trimmed();
    // A blank field falls back to "2". For example, "  " gives "2", while " 21 " gives "21".
    c.prefijo = prefijo.isEmpty() ? QStringLiteral("2") : prefijo;
    c.tipo = _tipo->valor(_tipo->elegido()).toString();
    // With no chip chosen the value is empty, and the config is stored as weight.
    if (c.tipo.isEmpty()) c.tipo = BalanzaConfig::kPeso;
    return c;
}

void PantallaBalanza::_guardar()
{
    // While the waiting page is showing, the controls still hold defaults. Saving then would
    // overwrite the stored config before it has been read.
    if (_vistas->currentIndex() != 1) return;
    // The success notice closes on its own. The error notice is shown without a duration argument.
    if (Balanza::guardar(configEnPantalla()))
        Aviso::mostrar(this, QStringLiteral("Balanza guardada."), Aviso::Exito, 2000);
    else
        Aviso::mostrar(this, QStringLiteral("No se pudo guardar la balanza en este equipo."), Aviso::Error);
}

// Registers the screen as the "balanza" step of the tour. Each step gets a new screen with no
// parent.
TARIN_RECORRIDO("balanza", [](ContextoRecorrido&) { return new PantallaBalanza; })
