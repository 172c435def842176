/*
 * Builds the admin screen that lists cashiers as cards. Each card has edit and archive buttons and
 * two switches for the administrator and accounting roles. _cargar fetches the list from the Odoo
 * connection and keeps it in _cajeros, and _mostrar rebuilds every card from it. A generation
 * counter drops answers from older loads, while a separate in-flight counter keeps the spinners
 * running until the last load ends. Card actions capture only the cashier id and look it up again
 * when clicked; role switches save one flag at a time, and editing or archiving reloads the whole
 * list after success.
 */
#include "app/register/pantalla_cajeros_admin.h"

#include "app/register/dialogo_cajero.h"
#include "app/register/piezas_caja.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/cargando.h"
#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"
#include "app/ui/interruptor.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shared error text shown when a role change cannot be saved.
const QString kNoSeGuardo = QStringLiteral("No se pudo guardar. Revisa la conexión.");

// Builds the role caption shown under a cashier's name, with one line per role held, joined with a
// newline. A cashier with neither role gets an empty string, and _pintarPapeles hides the label in
// that case.
QString papeles(const Cajero& c)
{
    QStringList l;
    if (c.esAdmin) l << QStringLiteral("Administrador · su PIN abre configuración");
    if (c.esContable) l << QStringLiteral("Contable · su PIN entra a Contabilidad");
    return l.join(u'\n');
}

// Adds a row to caja with the title and wrapped detail text on the left and a switch on the right,
// and returns the switch. nombre becomes the switch's object name, which _pintarPapeles uses to
// find it again inside the card.
Interruptor* filaInterruptor(QVBoxLayout* caja, const QString& titulo, const QString& detalle,
                             const QString& nombre, QWidget* padre)
{
    auto* fila = new QHBoxLayout;
    fila->setSpacing(12);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    auto* t = new Etiqueta(titulo, padre);
    t->setProperty("rol", QStringLiteral("valorFila"));
    auto* d = new Etiqueta(detalle, padre);
    d->setProperty("rol", QStringLiteral("secundario"));
    d->setWordWrap(true);
    textos->addWidget(t);
    textos->addWidget(d);
    auto* i = new Interruptor(padre);
    i->setObjectName(nombre);
    // Explícito: junto a textos que se parten en líneas, el alto sugerido no basta y se encogería.
    i->setFixedSize(i->sizeHint());
    // Stretch factor 1 gives the texts all spare width, while the switch keeps its fixed size and
    // stays vertically centred.
    fila->addLayout(textos, 1);
    fila->addWidget(i, 0, Qt::AlignVCenter);
    caja->addLayout(fila);
    return i;
}

} // namespace

// Lays out the app bar, a pull-to-refresh list holding the header text, spinner, empty notice and
// card layout, and a floating "Nuevo cajero" button, then starts the first load.
PantallaCajerosAdmin::PantallaCajerosAdmin(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaCajerosAdmin"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Cajeros"), this));

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaCajerosAdmin"));
    _lista->cuerpo()->setContentsMargins(16, 16, 16, 96);
    QVBoxLayout* columna = PiezasCaja::columnaCentrada(_lista->cuerpo());
    columna->setSpacing(12);
    auto* encabezado = new Etiqueta(QStringLiteral("Quién atiende la caja"));
    encabezado->setProperty("rol", QStringLiteral("tituloTarjeta"));
    columna->addWidget(encabezado);
    auto* explica = new Etiqueta(QStringLiteral(
        "Cada cajero entra con su PIN. Con 2 o más, la app pide elegir cajero antes de vender. Marca "
        "\"Administrador\" a quien pueda entrar a configuración y estadísticas con su mismo PIN."));
    explica->setProperty("rol", QStringLiteral("secundario"));
    explica->setWordWrap(true);
    columna->addWidget(explica);
    // Created without a parent; adding it to columna reparents it to the column's widget.
    _cargando = new Cargando(nullptr, 32);
    columna->addWidget(_cargando, 0, Qt::AlignHCenter);
    _vacio = new Etiqueta(QStringLiteral("Aún no hay cajeros. Toca \"Nuevo cajero\"."));
    _vacio->setObjectName(QStringLiteral("textoSinCajeros"));
    _vacio->setProperty("rol", QStringLiteral("secundario"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setWordWrap(true);
    _vacio->hide();
    columna->addWidget(_vacio);
    // Cards go into this layout only, so _mostrar can empty and refill it without touching the
    // header texts above it.
    _tarjetas = new QVBoxLayout;
    _tarjetas->setSpacing(12);
    columna->addLayout(_tarjetas);
    caja->addWidget(_lista, 1);
    // The list's own indicator is stopped by _cargar through terminarRefresco once no load is
    // still pending.
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });

    // Not added to any layout: resizeEvent places it by hand over the list.
    _nuevo = new QPushButton(QStringLiteral("Nuevo cajero"), this);
    _nuevo->setObjectName(QStringLiteral("botonNuevoCajero"));
    _nuevo->setProperty("rol", QStringLiteral("flotante"));
    _nuevo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // std::nullopt makes _editar open the dialog for a new cashier.
    connect(_nuevo, &QPushButton::clicked, this, [this] { tarin::lanzar(_editar(std::nullopt)); });

    tarin::lanzar(_cargar());
}

// Keeps the floating button 20 px from the bottom-right corner after every resize, and raise()
// keeps it above the list widget it overlaps.
void PantallaCajerosAdmin::resizeEvent(QResizeEvent* e)
{
    Pantalla::resizeEvent(e);
    _nuevo->adjustSize();
    _nuevo->move(width() - _nuevo->width() - 20, height() - _nuevo->height() - 20);
    _nuevo->raise();
}

// Ids of the loaded cashiers in display order, and no other field.
QList<int> PantallaCajerosAdmin::ids() const
{
    QList<int> l;
    for (const Cajero& c : _cajeros)
        l << c.id;
    return l;
}

// Linear search by id. The returned pointer points into _cajeros and only lasts until the next
// load replaces the list, so callers use it right away.
Cajero* PantallaCajerosAdmin::_buscar(int id)
{
    for (Cajero& c : _cajeros)
        if (c.id == id) return &c;
    return nullptr;
}

// Example: a pull starts load 2 while load 1 is still waiting, and load 1 returns first. _cargas
// drops from 2 to 1, so the spinner keeps turning, and since 1 != 2 its data is discarded. Load 2
// then brings _cargas to 0, stops both indicators and shows its list.
QCoro::Task<> PantallaCajerosAdmin::_cargar()
{
    // The screen may be destroyed while the request is awaited, so every step after the co_await
    // checks this first.
    QPointer vivo(this);
    const int generacion = ++_generacion;
    ++_cargas;
    // Al tirar de la lista ya gira su propio indicador.
    if (!_lista->refrescando()) _cargando->iniciar();
    QList<Cajero> cajeros;
    try {
        cajeros = co_await _odoo->cajerosAdmin();
    } catch (...) {
        cajeros.clear(); // una carga fallida muestra la lista vacía
    }
    // Returns before touching any member if the screen is gone; _cargas is then never decremented,
    // which no longer matters.
    if (!vivo) co_return;
    --_cargas;
    // Indicators stop only when the last pending load finishes, even if that load is an older one
    // whose data is discarded.
    if (_cargas == 0) {
        _cargando->detener();
        _lista->terminarRefresco();
    }
    // Solo cuenta la carga más reciente.
    if (generacion != _generacion) co_return;
    _cajeros = cajeros;
    _mostrar();
}

// Rebuilds every card from _cajeros. Old cards go through deleteLater rather than delete, so a
// card whose button started this chain survives until control returns to the event loop.
void PantallaCajerosAdmin::_mostrar()
{
    while (QLayoutItem* item = _tarjetas->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The empty notice shows exactly when the list is empty, which also covers a failed load.
    _vacio->setVisible(_cajeros.isEmpty());
    for (const Cajero& c : std::as_const(_cajeros))
        _tarjetas->addWidget(_tarjeta(c));
}

// Builds one card with the initial, name, role caption, Editar and Archivar buttons and the two
// role switches. The id goes into the cajeroId property, and the child widgets get fixed object
// names so _pintarPapeles can find them with findChild.
Tarjeta* PantallaCajerosAdmin::_tarjeta(const Cajero& c)
{
    auto* t = new Tarjeta;
    t->setObjectName(QStringLiteral("tarjetaCajero"));
    t->setProperty("cajeroId", c.id);
    QVBoxLayout* caja = t->cuerpo();

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    arriba->addWidget(PiezasCaja::inicial(c.inicial(), t), 0, Qt::AlignTop);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* nombre = new Etiqueta(c.nombre, t);
    nombre->setObjectName(QStringLiteral("nombreCajero"));
    nombre->setProperty("rol", QStringLiteral("nombreCajero"));
    auto* roles = new Etiqueta(t);
    roles->setObjectName(QStringLiteral("papelesCajero"));
    roles->setProperty("rol", QStringLiteral("secundario"));
    roles->setWordWrap(true);
    textos->addWidget(nombre);
    textos->addWidget(roles);
    arriba->addLayout(textos, 1);
    caja->addLayout(arriba);

    auto* acciones = new QHBoxLayout;
    auto* editar = new QPushButton(QStringLiteral("Editar"), t);
    editar->setObjectName(QStringLiteral("botonEditar"));
    editar->setProperty("rol", QStringLiteral("texto"));
    auto* archivar = new QPushButton(QStringLiteral("Archivar"), t);
    archivar->setObjectName(QStringLiteral("botonArchivar"));
    archivar->setProperty("rol", QStringLiteral("textoPeligro"));
    acciones->addWidget(editar);
    acciones->addWidget(archivar);
    acciones->addStretch();
    caja->addLayout(acciones);

    auto* admin = filaInterruptor(caja, QStringLiteral("Administrador"),
                                  QStringLiteral("Puede entrar a configuración y estadísticas"),
                                  QStringLiteral("interruptorAdmin"), t);
    auto* contable = filaInterruptor(caja, QStringLiteral("Contable"),
                                     QStringLiteral("Su PIN entra directo a Contabilidad (no vende)"),
                                     QStringLiteral("interruptorContable"), t);
    // Called only after all child widgets exist, since _pintarPapeles looks them up by object
    // name.
    _pintarPapeles(t, c);

    // The lambdas capture only the id, not the Cajero, so Editar and Archivar act on whatever
    // _cajeros holds at click time and do nothing if the cashier is no longer in the list.
    const int id = c.id;
    connect(editar, &QPushButton::clicked, this, [this, id] {
        if (const Cajero* actual = _buscar(id)) tarin::lanzar(_editar(*actual));
    });
    connect(archivar, &QPushButton::clicked, this, [this, id] {
        if (const Cajero* actual = _buscar(id)) tarin::lanzar(_archivar(*actual));
    });
    // clicked y no toggled: solo el toque del usuario manda algo al servidor.
    connect(admin, &Interruptor::clicked, this,
            [this, id, admin](bool v) { tarin::lanzar(_fijarPapel(id, Papel::Admin, v, admin)); });
    connect(contable, &Interruptor::clicked, this,
            [this, id, contable](bool v) { tarin::lanzar(_fijarPapel(id, Papel::Contable, v, contable)); });
    return t;
}

// Syncs a card to c: the caption text and its visibility, both switch states and the destacada
// property, which is true for administrators. The unpolish/polish pair makes the style re-read
// that property, and it only runs when the value actually changes.
void PantallaCajerosAdmin::_pintarPapeles(Tarjeta* t, const Cajero& c)
{
    auto* roles = t->findChild<QLabel*>(QStringLiteral("papelesCajero"));
    roles->setText(papeles(c));
    roles->setVisible(c.esAdmin || c.esContable);
    t->findChild<Interruptor*>(QStringLiteral("interruptorAdmin"))->setChecked(c.esAdmin);
    t->findChild<Interruptor*>(QStringLiteral("interruptorContable"))->setChecked(c.esContable);
    if (t->property("destacada").toBool() != c.esAdmin) {
        t->setProperty("destacada", c.esAdmin);
        t->style()->unpolish(t);
        t->style()->polish(t);
    }
}

// Saves one role flag for one cashier. The switch is disabled while the request runs; on failure
// it goes back to !valor, the state before the tap, and an error notice shows. On success the
// local Cajero is updated and its card repainted without a reload. The switch is held as a
// QPointer because a reload during the request may delete its card, and then only the data is
// updated.
QCoro::Task<> PantallaCajerosAdmin::_fijarPapel(int id, Papel papel, bool valor,
                                                QPointer<Interruptor> interruptor)
{
    QPointer vivo(this);
    if (interruptor) interruptor->setEnabled(false);
    // Local copy, so the await does not go through this, which may be destroyed meanwhile.
    OdooPtr odoo = _odoo;
    bool ok = false;
    try {
        if (papel == Papel::Admin)
            co_await odoo->fijarCajeroAdmin(id, valor);
        else
            co_await odoo->fijarCajeroContable(id, valor);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!vivo) co_return;
    if (interruptor) interruptor->setEnabled(true);
    if (!ok) {
        if (interruptor) interruptor->setChecked(!valor);
        Aviso::mostrar(this, kNoSeGuardo, Aviso::Error);
        co_return;
    }
    // Looks the cashier up again because a reload may have replaced _cajeros during the request;
    // if the cashier is no longer there, nothing is updated.
    Cajero* c = _buscar(id);
    if (!c) co_return;
    (papel == Papel::Admin ? c->esAdmin : c->esContable) = valor;
    // qobject_cast gives null if the switch's parent widget is not a Tarjeta, and then no card is
    // repainted.
    if (interruptor)
        if (auto* t = qobject_cast<Tarjeta*>(interruptor->parentWidget())) _pintarPapeles(t, *c);
    // El papel queda guardado; el aviso solo recuerda que sin PIN no sirve.
    if (valor && !c->tienePin()) {
        const QString papelTexto =
            papel == Papel::Admin ? QStringLiteral("admin") : QStringLiteral("contable");
        Aviso::mostrar(this,
                       c->nombre + QStringLiteral(" es ") + papelTexto +
                           QStringLiteral(", pero necesita un PIN. Edítalo y ponle uno."),
                       Aviso::Error, 4000);
    }
}

// Opens DialogoCajero, which is given _odoo, for a new cashier (an empty optional) or an existing
// one. It waits for the answer and, only on Guardado, shows a success notice and reloads the list.
QCoro::Task<> PantallaCajerosAdmin::_editar(std::optional<Cajero> c)
{
    QPointer vivo(this);
    // Decided before c is moved into the dialog; it picks the notice text.
    const bool nuevo = !c.has_value();
    auto* d = new DialogoCajero(this, _odoo, std::move(c));
    d->abrir();
    const int r = co_await d->respuesta();
    if (!vivo || r != DialogoCajero::Guardado) co_return;
    Aviso::mostrar(this, nuevo ? QStringLiteral("Cajero creado.") : QStringLiteral("Cambios guardados."),
                   Aviso::Exito);
    co_await _cargar();
}

// Asks for confirmation with the destructive flag set, archives on the server by id, and reloads
// on success. On failure only an error notice shows and the list stays as it was. c is taken by
// value, so its name is still usable after the awaits even if a reload replaces _cajeros.
QCoro::Task<> PantallaCajerosAdmin::_archivar(Cajero c)
{
    QPointer vivo(this);
    const bool si =
        co_await preguntar(this, QStringLiteral("Archivar cajero"),
                           QStringLiteral("¿Archivar a ") + c.nombre +
                               QStringLiteral("? Dejará de aparecer en la caja. No se borra su historial "
                                              "de ventas y se puede restaurar desde Odoo."),
                           QStringLiteral("Cancelar"), QStringLiteral("Archivar"), true);
    if (!vivo || !si) co_return;
    OdooPtr odoo = _odoo;
    bool ok = false;
    try {
        co_await odoo->archivarCajero(c.id);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!vivo) co_return;
    if (!ok) {
        Aviso::mostrar(this, QStringLiteral("No se pudo archivar."), Aviso::Error);
        co_return;
    }
    Aviso::mostrar(this, c.nombre + QStringLiteral(" archivado."), Aviso::Info);
    co_await _cargar();
}

// Registers a builder under "cajeros_admin". When the context offers responder, it first supplies
// a canned answer for pos.order / cajeros_admin_app with four cashiers: one administrator, one
// without roles, one accountant and one with a blank PIN. It then builds the screen with the
// context's connection.
TARIN_RECORRIDO("cajeros_admin", ([](ContextoRecorrido& c) {
                    if (c.responder) {
                        const auto cajero = [](int id, const char* nombre, const char* pin, bool admin,
                                               bool contable) {
                            return QJsonObject{{QStringLiteral("id"), id},
                                               {QStringLiteral("nombre"), QString::fromUtf8(nombre)},
                                               {QStringLiteral("pin"), QString::fromUtf8(pin)},
                                               {QStringLiteral("es_admin"), admin},
                                               {QStringLiteral("es_contable"), contable}};
                        };
                        c.responder(QStringLiteral("pos.order"), QStringLiteral("cajeros_admin_app"),
                                    QJsonArray{cajero(1, "María Rodríguez", "4821", true, false),
                                               cajero(2, "José Peña", "1234", false, false),
                                               cajero(3, "Carmen Contreras", "9090", false, true),
                                               cajero(4, "Luis", "", false, false)});
                    }
                    return new PantallaCajerosAdmin(c.odoo);
                }))
