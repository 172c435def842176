/*
 * Login screen. The user picks a saved store from a combo or types one, enters user and password,
 * and `_entrar` calls `Odoo::entrar` while a second stacked page shows a spinner. `_tiendas`,
 * `_modoNueva` and the store text field are kept in step by `_fijarTiendas`, `_fijarModoNueva`,
 * `_elegirGuardada` and `_tiendaElegida`; the text field always holds the store used for login,
 * even in combo mode. On construction `_recordarUltima` loads the last store, user and stored
 * password, and logs in by itself when all three exist. After a successful login, settings and
 * credentials are saved with failures ignored. The navigator then replaces this screen with the
 * password-change screen or the main screen.
 */
#include "app/server/pantalla_entrar.h"

#include "app/server/pantalla_cambiar_clave.h"
#include "app/server/pantalla_crear_cuenta.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/marca.h"
#include "core/platform/ajustes.h"
#include "core/platform/credenciales.h"
#include "core/server/odoo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

PantallaEntrar::PantallaEntrar(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaEntrar"));
    QVBoxLayout* columna = Formulario::columnaCentrada(this, 420);
    columna->addStretch();
    columna->addWidget(new Marca(this), 0, Qt::AlignHCenter);
    columna->addSpacing(18);

    _vistas = new QStackedWidget(this);
    columna->addWidget(_vistas);
    columna->addStretch();

    // Vista del formulario
    auto* form = new QWidget(_vistas);
    auto* caja = new QVBoxLayout(form);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(10);

    _bloqueCombo = new QWidget(form);
    auto* cajaCombo = new QVBoxLayout(_bloqueCombo);
    cajaCombo->setContentsMargins(0, 0, 0, 0);
    auto* etiquetaCombo = new Etiqueta(QStringLiteral("Tu tienda"), _bloqueCombo);
    etiquetaCombo->setProperty("rol", QStringLiteral("etiquetaCampo"));
    _comboTiendas = new QComboBox(_bloqueCombo);
    _comboTiendas->setObjectName(QStringLiteral("comboTiendas"));
    _comboTiendas->setMinimumHeight(48);
    cajaCombo->addWidget(etiquetaCombo);
    cajaCombo->addWidget(_comboTiendas);
    caja->addWidget(_bloqueCombo);
    // `activated` fires only on user choice, so the `setCurrentIndex` call in `_fijarModoNueva`
    // does not loop back into `_tiendaElegida`.
    connect(_comboTiendas, &QComboBox::activated, this, &PantallaEntrar::_tiendaElegida);

    _bloqueCampo = new QWidget(form);
    auto* cajaCampo = new QVBoxLayout(_bloqueCampo);
    cajaCampo->setContentsMargins(0, 0, 0, 0);
    _campoTienda = Formulario::campo(cajaCampo, QStringLiteral("Nombre de la tienda"),
                                     QStringLiteral("nombre corto, sin espacios"), QStringLiteral("campoTienda"));
    _campoTienda->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // `_fijarModoNueva` reaches this arrow through `actions().constFirst()` to hide it when no
    // stores are saved.
    auto* elegir = _campoTienda->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    elegir->setObjectName(QStringLiteral("accionElegirGuardada"));
    elegir->setToolTip(QStringLiteral("Elegir una guardada"));
    connect(elegir, &QAction::triggered, this, &PantallaEntrar::_elegirGuardada);
    caja->addWidget(_bloqueCampo);

    _campoUsuario = Formulario::campo(caja, QStringLiteral("Usuario"), {}, QStringLiteral("campoUsuario"));
    _campoUsuario->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    _campoClave = Formulario::campo(caja, QStringLiteral("Contraseña"), {}, QStringLiteral("campoClave"));
    _campoClave->setEchoMode(QLineEdit::Password);
    connect(_campoTienda, &QLineEdit::returnPressed, _campoUsuario, qOverload<>(&QWidget::setFocus));
    connect(_campoUsuario, &QLineEdit::returnPressed, _campoClave, qOverload<>(&QWidget::setFocus));
    // The button below does not check `_ocupado`; while busy it is disabled by `_fijarOcupado`
    // instead.
    connect(_campoClave, &QLineEdit::returnPressed, this, [this] {
        if (!_ocupado) tarin::lanzar(_entrar());
    });

    _recordarClave = new QCheckBox(QStringLiteral("Recordar contraseña en este equipo"), form);
    _recordarClave->setObjectName(QStringLiteral("recordarClave"));
    // Ticked by default; the `toggled` handler mirrors its state into `_recordar`, which `_entrar`
    // reads.
    _recordarClave->setChecked(true);
    connect(_recordarClave, &QCheckBox::toggled, this, [this](bool si) { _recordar = si; });
    caja->addWidget(_recordarClave);

    _aviso = new AvisoError(form);
    caja->addWidget(_aviso);

    _botonEntrar = new QPushButton(QStringLiteral("Entrar"), form);
    _botonEntrar->setObjectName(QStringLiteral("botonEntrar"));
    connect(_botonEntrar, &QPushButton::clicked, this, [this] { tarin::lanzar(_entrar()); });
    caja->addWidget(_botonEntrar);

    caja->addSpacing(8);
    auto* divisor = new Etiqueta(QStringLiteral("¿No tienes tienda?"), form);
    divisor->setProperty("rol", QStringLiteral("secundario"));
    divisor->setAlignment(Qt::AlignCenter);
    caja->addWidget(divisor);
    _botonCrear = new QPushButton(QStringLiteral("Crear mi tienda"), form);
    _botonCrear->setObjectName(QStringLiteral("botonCrear"));
    _botonCrear->setProperty("rol", QStringLiteral("secundario"));
    connect(_botonCrear, &QPushButton::clicked, this, [this] {
        // `mostrar` pushes the request screen on top of this one instead of replacing it.
        if (auto* nav = navegador()) nav->mostrar(new PantallaCrearCuenta);
    });
    caja->addWidget(_botonCrear);
    _vistas->addWidget(form);

    // Vista ocupada: la marca ya está arriba; indicador y "Entrando…"
    auto* espera = new QWidget(_vistas);
    auto* cajaEspera = new QVBoxLayout(espera);
    auto* giro = new Cargando(espera);
    cajaEspera->addWidget(giro, 0, Qt::AlignHCenter);
    auto* entrando = new Etiqueta(QStringLiteral("Entrando…"), espera);
    entrando->setObjectName(QStringLiteral("textoEntrando"));
    entrando->setAlignment(Qt::AlignCenter);
    cajaEspera->addWidget(entrando);
    cajaEspera->addStretch();
    _vistas->addWidget(espera);

    // Starts with an empty list: the combo holds only `kAgregar` and the text field shows until
    // the saved data loads.
    _fijarTiendas({});
    // Runs asynchronously; the form is already usable while the settings and credentials are read.
    tarin::lanzar(_recordarUltima());
}

// Returns the raw field text; cleaning with `limpiarSlug` happens only when saving.
QString PantallaEntrar::tienda() const { return _campoTienda->text(); }

void PantallaEntrar::_fijarOcupado(bool si)
{
    _ocupado = si;
    // Index 0 is the form, index 1 the waiting page.
    _vistas->setCurrentIndex(si ? 1 : 0);
    _botonEntrar->setEnabled(!si);
    _botonCrear->setEnabled(!si);
}

void PantallaEntrar::_fijarError(const QString& texto) { _aviso->fijarTexto(texto); }

void PantallaEntrar::_fijarTiendas(const QStringList& tiendas)
{
    _tiendas = tiendas;
    _comboTiendas->clear();
    _comboTiendas->addItems(tiendas);
    // `kAgregar` is always the last item, so index `_tiendas.size()` means "add"; `_tiendaElegida`
    // relies on this.
    _comboTiendas->addItem(kAgregar);
    _fijarModoNueva(_modoNueva);
}

void PantallaEntrar::_fijarModoNueva(bool si)
{
    _modoNueva = si;
    // The text field shows when adding a new store or when nothing is saved. For example, with
    // `_tiendas` empty and `si` false, the field shows, the combo hides and the arrow action hides
    // too.
    const bool campo = si || _tiendas.isEmpty();
    _bloqueCampo->setVisible(campo);
    _bloqueCombo->setVisible(!campo);
    _campoTienda->actions().constFirst()->setVisible(!_tiendas.isEmpty());
    if (!campo) {
        // Preselects the typed store when it is saved, otherwise the first entry.
        const int i = _tiendas.indexOf(_campoTienda->text());
        _comboTiendas->setCurrentIndex(i >= 0 ? i : 0);
    }
    // Focus moves only when switching from the combo to a new store, not on the initial empty
    // state.
    if (si && !_tiendas.isEmpty()) _campoTienda->setFocus();
}

void PantallaEntrar::_elegirGuardada()
{
    // Keeps the typed store if it is saved, otherwise puts in the first saved one. With an empty
    // list the field stays visible, because `_fijarModoNueva` shows it whenever `_tiendas` is
    // empty.
    if (!_tiendas.contains(_campoTienda->text()) && !_tiendas.isEmpty()) _campoTienda->setText(_tiendas.first());
    _fijarModoNueva(false);
}

void PantallaEntrar::_tiendaElegida(int indice)
{
    // A saved entry is copied into the text field; any other index (the trailing `kAgregar` item)
    // clears the field and switches to typing.
    if (indice >= 0 && indice < _tiendas.size()) {
        _campoTienda->setText(_tiendas.at(indice));
    } else {
        _campoTienda->clear();
        _fijarModoNueva(true);
    }
}

QCoro::Task<> PantallaEntrar::_recordarUltima()
{
    QPointer vivo(this);
    QString tienda, usuario, clave;
    QStringList tiendas;
    // A failure reading settings is ignored; values not yet read stay empty.
    try {
        Ajustes& a = Ajustes::de();
        tienda = a.texto(Recordado::kUltimaTienda);
        usuario = a.texto(Recordado::kUltimoUsuario);
        tiendas = a.lista(Recordado::kTiendas);
    } catch (...) {
    }
    try {
        // A failed credential read leaves no password, so no automatic login happens.
        clave = co_await Credenciales::de().leer(Recordado::kUltimaClave);
    } catch (...) {
        clave.clear();
    }
    if (!vivo) co_return;

    // The last store goes to the front if missing, so the combo can preselect it.
    if (!tienda.isEmpty() && !tiendas.contains(tienda)) tiendas.prepend(tienda);
    if (!tienda.isEmpty()) _campoTienda->setText(tienda);
    // Set directly so that `_fijarTiendas` applies it: text-field mode only when nothing is saved.
    _modoNueva = tiendas.isEmpty();
    _fijarTiendas(tiendas);
    if (!usuario.isEmpty()) _campoUsuario->setText(usuario);
    // Does not overwrite a password the user typed while the read was pending.
    if (!clave.isEmpty() && _campoClave->text().isEmpty()) {
        _campoClave->setText(clave);
        _recordarClave->setChecked(true);
    }
    // Logs in automatically only with all three values and no login already running; the login is
    // awaited inside this coroutine.
    if (!tienda.isEmpty() && !usuario.isEmpty() && !clave.isEmpty() && !_ocupado) co_await _entrar();
}

QCoro::Task<> PantallaEntrar::_entrar()
{
    QPointer vivo(this);
    _fijarOcupado(true);
    _fijarError({});
    const QString tienda = _campoTienda->text();
    const QString usuario = _campoUsuario->text().trimmed();
    const QString clave = _campoClave->text();
    // Snapshot at start: toggling the checkbox during the login does not change what is saved.
    const bool recordar = _recordar;

    OdooPtr odoo;
    QString error;
    try {
        odoo = co_await Odoo::entrar(tienda, usuario, clave);
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    // A null connection means failure; the message comes from the caught exception, or is empty if
    // none was thrown.
    if (!odoo) {
        if (vivo) {
            _fijarError(error);
            _fijarOcupado(false);
        }
        co_return;
    }

    // Recordar: un fallo aquí no detiene la entrada.
    const QString limpio = Odoo::limpiarSlug(tienda);
    try {
        Ajustes& a = Ajustes::de();
        a.fijar(Recordado::kUltimaTienda, limpio);
        a.fijar(Recordado::kUltimoUsuario, usuario);
        QStringList tiendas = a.lista(Recordado::kTiendas);
        // New stores go to the front of the saved list; a store already present is left where it
        // is.
        if (!limpio.isEmpty() && !tiendas.contains(limpio)) {
            tiendas.prepend(limpio);
            a.fijar(Recordado::kTiendas, tiendas);
        }
    } catch (...) {
    }
    // Becomes false only when remembering was requested and saving failed or threw. A failed
    // delete, when not remembering, is ignored.
    bool guardada = true;
    try {
        if (recordar)
            guardada = co_await Credenciales::de().guardar(Recordado::kUltimaClave, clave);
        else
            co_await Credenciales::de().borrar(Recordado::kUltimaClave);
    } catch (...) {
        guardada = !recordar;
    }

    QString empresa;
    try {
        // The company name is optional; on failure the next screen gets an empty one.
        empresa = co_await odoo->nombreEmpresa();
    } catch (...) {
        empresa.clear();
    }
    bool temporal = false;
    try {
        // If the check fails, the code assumes no password change is needed.
        temporal = co_await odoo->requiereCambioClave();
    } catch (...) {
        temporal = false;
    }
    // Re-checked after the chain of awaits before any member is used.
    if (!vivo) co_return;
    _fijarOcupado(false);
    Navegador* nav = navegador();
    // The result is not applied when no navigator exists or another screen is current.
    if (!nav || nav->actual() != this) co_return;
    if (temporal)
        nav->reemplazar(new PantallaCambiarClave(odoo, empresa));
    else
        nav->reemplazar(new PantallaPrincipal(odoo, empresa));
    // Sin almacén del sistema la clave no se recuerda: se dice una vez, no en cada entrada. El aviso va
    // sobre el navegador para que no lo tape la pantalla que la cadena del turno empuje encima.
    static bool avisado = false;
    // The function-local static lasts for the whole process, so after the first warning later
    // logins in the same run stay silent. The message shows for 5000 ms.
    if (!guardada && !avisado) {
        avisado = true;
        Aviso::mostrar(nav, QStringLiteral("No se pudo guardar la contraseña en este equipo."), Aviso::Error, 5000);
    }
}

// Registers "entrar"; the screen needs nothing from the context.
TARIN_RECORRIDO("entrar", [](ContextoRecorrido&) { return new PantallaEntrar; })
