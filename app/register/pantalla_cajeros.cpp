/*
 * Builds the full-screen cashier picker as two pages of a stacked widget: a scrollable list of
 * cashier buttons and a PIN pad for the chosen cashier. EntradaPin holds the stage, the typed
 * digits, the error and the busy state, and each change it signals runs _refrescar, which switches
 * the page, updates the dots, the error and the Entrar button, and moves focus. On the PIN page,
 * physical keys reach the screen itself and are passed to EntradaPin::tecla, while on-screen keys
 * call EntradaPin directly. _verificar checks the PIN with the server and closes the screen with
 * the accepted Cajero. _cambiarTienda logs out and replaces all navigation with the sign-in
 * screen.
 */
#include "app/register/pantalla_cajeros.h"

#include "app/register/piezas_caja.h"
#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "app/ui/teclado.h"
#include "app/ui/teclado_numerico.h"
#include "core/register/entrada_pin.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// La lista se desplaza al pasar de este alto.
constexpr int kAltoLista = 360;

// Shared label helper: word-wrapped, centred and styled by the rol property. The object name is
// set only when one is given.
QLabel* etiqueta(const QString& texto, const QString& rol, QWidget* padre, const QString& nombre = {})
{
    auto* l = new Etiqueta(texto, padre);
    if (!nombre.isEmpty()) l->setObjectName(nombre);
    l->setProperty("rol", rol);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

PantallaCajeros::PantallaCajeros(OdooPtr odoo, QString empresa, QList<Cajero> cajeros, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa)), _cajeros(std::move(cajeros)),
      _entrada(new EntradaPin(this))
{
    setObjectName(QStringLiteral("pantallaCajeros"));
    // En la lista el foco va a las filas; en el PIN, a la pantalla (ver _refrescar).
    setFocusPolicy(Qt::NoFocus);
    QVBoxLayout* columna = Formulario::columnaCentrada(this, 440);
    columna->addStretch();
    auto* tarjeta = new Tarjeta;
    columna->addWidget(tarjeta);
    columna->addStretch();

    _etapas = new QStackedWidget(tarjeta);
    _etapas->setObjectName(QStringLiteral("etapasCajeros"));
    // Page 0 is the list and page 1 is the PIN; _refrescar and _enfocarLista rely on these
    // indices.
    _etapas->addWidget(_armarLista());
    _etapas->addWidget(_armarPin());
    tarjeta->cuerpo()->addWidget(_etapas);

    // Every EntradaPin change goes through _refrescar. The direct call right after it sets up the
    // list page before any change arrives.
    connect(_entrada, &EntradaPin::cambiado, this, &PantallaCajeros::_refrescar);
    _refrescar();
}

QWidget* PantallaCajeros::_armarLista()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("etapaLista"));
    auto* caja = new QVBoxLayout(pagina);
    caja->setContentsMargins(4, 8, 4, 4);
    caja->setSpacing(8);
    // A blank or whitespace-only company name falls back to "la tienda" in the title.
    const QString tienda = _empresa.trimmed().isEmpty() ? QStringLiteral("la tienda") : _empresa;
    auto* titulo = etiqueta(QStringLiteral("Iniciar sesión en ") + tienda, QStringLiteral("titulo"), pagina,
                            QStringLiteral("tituloCajeros"));
    titulo->setStyleSheet(QStringLiteral("font-size: 22px;"));
    caja->addWidget(titulo);
    caja->addWidget(etiqueta(QStringLiteral("Elige tu usuario para empezar a vender"),
                             QStringLiteral("secundario"), pagina));
    caja->addSpacing(8);

    auto* area = new QScrollArea(pagina);
    area->setObjectName(QStringLiteral("listaCajeros"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    auto* lienzo = new QWidget;
    auto* filas = new QVBoxLayout(lienzo);
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(8);
    // Each row keeps its index in its click lambda, so rows map to _cajeros by position.
    for (int i = 0; i < _cajeros.size(); ++i) {
        const Cajero& c = _cajeros.at(i);
        auto* fila = new QPushButton(lienzo);
        fila->setObjectName(QStringLiteral("filaCajero"));
        fila->setProperty("rol", QStringLiteral("filaCajero"));
        fila->setProperty("cajeroId", c.id);
        fila->setAccessibleName(c.nombre);
        auto* dentro = new QHBoxLayout(fila);
        dentro->setContentsMargins(10, 8, 12, 8);
        dentro->setSpacing(12);
        auto* inicial = PiezasCaja::inicial(c.inicial(), fila);
        auto* nombre = new Etiqueta(c.nombre, fila);
        nombre->setObjectName(QStringLiteral("nombreFila"));
        nombre->setProperty("rol", QStringLiteral("nombreCajero"));
        auto* flecha = new Etiqueta(QStringLiteral("›"), fila);
        flecha->setProperty("rol", QStringLiteral("flechaFila"));
        // The inner widgets let mouse events through, so a click anywhere on the row presses the
        // button.
        for (QWidget* w :
             {static_cast<QWidget*>(inicial), static_cast<QWidget*>(nombre), static_cast<QWidget*>(flecha)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        dentro->addWidget(inicial);
        dentro->addWidget(nombre, 1);
        dentro->addWidget(flecha);
        connect(fila, &QPushButton::clicked, this, [this, i] { _elegir(i); });
        Teclado::recorrerConFlechas(fila);
        filas->addWidget(fila);
    }
    area->setWidget(lienzo);
    // The scroll area takes the height of its rows, capped at kAltoLista. Rows needing 500 px give
    // 360 and scroll; rows needing 200 px give 200.
    area->setFixedHeight(qMin(lienzo->sizeHint().height(), kAltoLista));
    caja->addWidget(area);

    auto* cambiar = new QPushButton(QStringLiteral("Cambiar de tienda"), pagina);
    cambiar->setObjectName(QStringLiteral("botonCambiarTienda"));
    cambiar->setProperty("rol", QStringLiteral("texto"));
    connect(cambiar, &QPushButton::clicked, this, [this] { tarin::lanzar(_cambiarTienda()); });
    Teclado::activarConEnter(cambiar);
    caja->addWidget(cambiar, 0, Qt::AlignHCenter);
    return pagina;
}

QWidget* PantallaCajeros::_armarPin()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("etapaPin"));
    auto* caja = new QVBoxLayout(pagina);
    caja->setContentsMargins(4, 0, 4, 4);
    caja->setSpacing(8);

    auto* arriba = new QHBoxLayout;
    auto* atras = new QToolButton(pagina);
    atras->setObjectName(QStringLiteral("botonVolverLista"));
    atras->setProperty("rol", QStringLiteral("volverPin"));
    atras->setIcon(Iconos::de(Icono::atras, Colores::navy));
    atras->setIconSize(QSize(24, 24));
    atras->setToolTip(QStringLiteral("Volver a la lista"));
    // Con Tab: Escape en el PIN solo lo limpia, así que la lista se alcanza por aquí.
    atras->setFocusPolicy(Qt::TabFocus);
    Teclado::activarConEnter(atras);
    connect(atras, &QToolButton::clicked, _entrada, &EntradaPin::volverALista);
    arriba->addWidget(atras);
    arriba->addStretch();
    caja->addLayout(arriba);

    _saludo = etiqueta({}, QStringLiteral("titulo"), pagina, QStringLiteral("saludoPin"));
    _saludo->setStyleSheet(QStringLiteral("font-size: 22px;"));
    caja->addWidget(_saludo);
    caja->addWidget(etiqueta(QStringLiteral("Escribe tu PIN"), QStringLiteral("secundario"), pagina));
    _puntos = new PuntosPin(pagina);
    caja->addWidget(_puntos);
    _error = etiqueta({}, QStringLiteral("errorCampo"), pagina, QStringLiteral("errorPin"));
    caja->addWidget(_error);

    auto* teclado =
        new TecladoNumerico({QStringLiteral("C"), QStringLiteral("0"), TecladoNumerico::Borrar}, pagina);
    teclado->setObjectName(QStringLiteral("tecladoPin"));
    teclado->boton(QStringLiteral("C"))->setProperty("tipo", QStringLiteral("accion"));
    // Las teclas físicas las recibe la pantalla, no el teclado en pantalla.
    teclado->setFocusPolicy(Qt::NoFocus);
    // C clears the whole PIN, and any other single-character key is passed on as one digit.
    connect(teclado, &TecladoNumerico::tecla, this, [this](const QString& t) {
        if (t == QLatin1String("C"))
            _entrada->limpiar();
        else if (t.size() == 1)
            _entrada->digito(t.at(0));
    });
    connect(teclado, &TecladoNumerico::borrar, _entrada, &EntradaPin::borrar);
    caja->addWidget(teclado);

    auto* pie = new QHBoxLayout;
    _botonEntrar = new QPushButton(QStringLiteral("Entrar"), pagina);
    _botonEntrar->setObjectName(QStringLiteral("botonEntrarPin"));
    // Toma el foco con Tab; las cifras tecleadas sobre él siguen llegando al PIN.
    _botonEntrar->setFocusPolicy(Qt::TabFocus);
    Teclado::activarConEnter(_botonEntrar);
    connect(_botonEntrar, &QPushButton::clicked, this, [this] { tarin::lanzar(_verificar()); });
    // Sits beside Entrar and takes its place while a check is running (see _refrescar).
    _cargando = new Cargando(pagina, 28);
    _cargando->setObjectName(QStringLiteral("cargandoPin"));
    pie->addWidget(_botonEntrar, 1);
    pie->addWidget(_cargando, 0, Qt::AlignCenter);
    caja->addLayout(pie);
    return pagina;
}

// Ignores an index outside the list. Otherwise it hands the cashier to EntradaPin, whose change
// signal switches to the PIN page.
void PantallaCajeros::_elegir(int indice)
{
    if (indice < 0 || indice >= _cajeros.size()) return;
    _entrada->elegir(_cajeros.at(indice));
    // Así las teclas físicas llegan al PIN.
    setFocus(Qt::OtherFocusReason);
}

// Redraws the whole screen from EntradaPin's state. The screen accepts focus only on the PIN page,
// so on the list page focus stays on the rows.
void PantallaCajeros::_refrescar()
{
    const bool enPin = _entrada->enPin();
    // True only on the call where the stage differs from the last one seen, so focus moves to the
    // list once per return rather than on every change.
    const bool cambioDeEtapa = enPin != _enPin;
    _enPin = enPin;
    setFocusPolicy(enPin ? Qt::StrongFocus : Qt::NoFocus);
    // La etapa oculta no cuenta para el alto de la tarjeta.
    for (int i = 0; i < _etapas->count(); ++i)
        _etapas->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                          (i == 1) == enPin ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    _etapas->setCurrentIndex(enPin ? 1 : 0);
    // Relies on a chosen cashier being present whenever enPin() is true.
    if (enPin) _saludo->setText(QStringLiteral("Hola, ") + _entrada->cajero()->nombre);
    _puntos->fijar(_entrada->puntos(), int(_entrada->pin().size()));
    _error->setText(_entrada->error());
    _error->setVisible(!_entrada->error().isEmpty());
    // While a check runs, Entrar is hidden and disabled and the spinner runs in its place.
    const bool ocupado = _entrada->ocupado();
    _botonEntrar->setEnabled(!ocupado);
    _botonEntrar->setVisible(!ocupado);
    if (ocupado)
        _cargando->iniciar();
    else
        _cargando->detener();
    // De vuelta en la lista, el foco a la primera fila para seguir con el teclado.
    if (cambioDeEtapa && !enPin && isVisible()) _enfocarLista();
}

// Focuses the first focusable widget on the list page, if there is one.
void PantallaCajeros::_enfocarLista()
{
    if (QWidget* primera = Teclado::primeroEnfocable(_etapas->widget(0))) primera->setFocus(Qt::TabFocusReason);
}

// On the PIN page, gaining focus gives the dots their focused look; focusOutEvent always turns it
// off.
void PantallaCajeros::focusInEvent(QFocusEvent* e)
{
    Pantalla::focusInEvent(e);
    // En la lista la pantalla no toma el foco: lo pasa a la primera fila.
    if (!_entrada->enPin())
        _enfocarLista();
    else
        _puntos->fijarFoco(true);
}

void PantallaCajeros::focusOutEvent(QFocusEvent* e)
{
    Pantalla::focusOutEvent(e);
    _puntos->fijarFoco(false);
}

// EntradaPin decides what each key means. Ignored keys go straight to QWidget's handler, not
// Pantalla's, while used keys and the verify key are accepted here.
void PantallaCajeros::keyPressEvent(QKeyEvent* e)
{
    switch (_entrada->tecla(e->key(), e->text())) {
    case EntradaPin::Tecla::Ignorada:
        // Sin Escape de vuelta (no se sale con "atrás"); Enter sobre un botón ya lo pulsó el botón.
        QWidget::keyPressEvent(e);
        return;
    case EntradaPin::Tecla::Verificar:
        tarin::lanzar(_verificar());
        break;
    case EntradaPin::Tecla::Usada:
        break;
    }
    e->accept();
}

// empezarVerificacion gives a turn number, or nothing when a check cannot start now. The server's
// answer is applied only through terminarVerificacion with that turn, which yields the cashier to
// close with when the PIN is accepted.
QCoro::Task<> PantallaCajeros::_verificar()
{
    const std::optional<int> turno = _entrada->empezarVerificacion();
    if (!turno) co_return;
    QPointer vivo(this);
    // The cashier is copied before the await, so the request keeps this id even if the choice
    // changes meanwhile.
    const Cajero cajero = *_entrada->cajero();
    const bool aceptado = co_await _odoo->verificarPin(cajero.id, _entrada->pin());
    if (!vivo) co_return;
    if (const std::optional<Cajero> c = _entrada->terminarVerificacion(*turno, aceptado))
        cerrar(QVariant::fromValue(*c));
}

QCoro::Task<> PantallaCajeros::_cambiarTienda()
{
    // saliendo() stops a second press while the logout is still running.
    if (_entrada->saliendo()) co_return;
    _entrada->salir();
    QPointer vivo(this);
    co_await cerrarSesionTarin();
    if (!vivo) co_return;
    // After logout the whole navigation stack is replaced by a fresh sign-in screen; with no
    // navigator, nothing happens.
    if (auto* nav = navegador()) nav->reemplazarTodo(new PantallaEntrar);
}

namespace {

// Four sample cashiers for the walkthrough entries below.
QList<Cajero> cajerosDeMuestra()
{
    QList<Cajero> l;
    l.append({1, QStringLiteral("María Rodríguez"), {}, true, false});
    l.append({2, QStringLiteral("José Peña"), {}, false, false});
    l.append({3, QStringLiteral("Carmen Contreras"), {}, false, true});
    l.append({4, QStringLiteral("Luis"), {}, false, false});
    return l;
}

} // namespace

// Walkthrough entry showing the list page.
TARIN_RECORRIDO("cajeros", ([](ContextoRecorrido& c) {
                    return new PantallaCajeros(c.odoo, QStringLiteral("Colmado La Esquina"),
                                               cajerosDeMuestra());
                }))

TARIN_RECORRIDO("cajeros_pin", ([](ContextoRecorrido& c) {
                    // Walkthrough entry that reaches the PIN page by clicking the first row, then
                    // presses the keys named tecla1, tecla2 and tecla3; any key not found is
                    // skipped.
                    auto* p =
                        new PantallaCajeros(c.odoo, QStringLiteral("Colmado La Esquina"), cajerosDeMuestra());
                    if (auto* fila = p->findChild<QPushButton*>(QStringLiteral("filaCajero"))) fila->click();
                    for (const char* d : {"1", "2", "3"})
                        if (auto* t = p->findChild<QPushButton*>(QStringLiteral("tecla") + QLatin1String(d)))
                            t->click();
                    return p;
                }))
