/*
 * Builds the cashier editor: a name field and a masked, digits-only PIN field, each followed by a
 * hidden error label, and a button row of Cancel, a spinner and Save. Save runs the _guardar
 * coroutine when the Save button is clicked or Enter is pressed in the PIN field, but only if no
 * save is already running. _guardar checks the fields locally, then uses _fijarGuardando to lock
 * the buttons during the server call. A successful call ends the dialog with Guardado. A failed
 * call unlocks the buttons and shows a connection message under the PIN, leaving the dialog open.
 */
#include "app/register/dialogo_cajero.h"

#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Creates a field's error label. It starts hidden and only becomes visible when fijarError gives
// it non-empty text.
QLabel* errorDeCampo(const QString& nombre, QWidget* padre)
{
    auto* l = new Etiqueta(padre);
    l->setObjectName(nombre);
    l->setProperty("rol", QStringLiteral("errorCampo"));
    l->setWordWrap(true);
    l->hide();
    return l;
}

// Empty text both clears and hides the label, so passing {} resets a field's error.
void fijarError(QLabel* l, const QString& texto)
{
    l->setText(texto);
    l->setVisible(!texto.isEmpty());
}

} // namespace

DialogoCajero::DialogoCajero(QWidget* anfitrion, OdooPtr odoo, std::optional<Cajero> cajero)
    : Dialogo(anfitrion, cajero ? QStringLiteral("Editar cajero") : QStringLiteral("Nuevo cajero")),
      _odoo(std::move(odoo)), _cajero(std::move(cajero))
{
    setObjectName(QStringLiteral("dialogoCajero"));
    QWidget* tarjeta = _tarjeta;

    auto* etiquetaNombre = new Etiqueta(QStringLiteral("Nombre"), tarjeta);
    etiquetaNombre->setProperty("rol", QStringLiteral("etiquetaCampo"));
    _nombre = new QLineEdit(tarjeta);
    _nombre->setObjectName(QStringLiteral("campoNombreCajero"));
    _nombre->setMinimumHeight(48);
    // Only an existing cashier pre-fills the name; a new one starts blank.
    if (_cajero) _nombre->setText(_cajero->nombre);
    etiquetaNombre->setBuddy(_nombre);
    _errorNombre = errorDeCampo(QStringLiteral("errorNombreCajero"), tarjeta);

    auto* etiquetaPin = new Etiqueta(QStringLiteral("PIN (lo teclea en la caja)"), tarjeta);
    etiquetaPin->setProperty("rol", QStringLiteral("etiquetaCampo"));
    // Siempre vacío al empezar: el PIN guardado nunca se muestra.
    _pin = new QLineEdit(tarjeta);
    _pin->setObjectName(QStringLiteral("campoPinCajero"));
    _pin->setMinimumHeight(48);
    _pin->setEchoMode(QLineEdit::Password);
    _pin->setMaxLength(8);
    // Together with the length limit, the validator accepts at most eight digits. An empty field
    // is accepted, which lets an edit keep the stored PIN.
    _pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), _pin));
    _pin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    etiquetaPin->setBuddy(_pin);
    _errorPin = errorDeCampo(QStringLiteral("errorPinCajero"), tarjeta);

    // The order of this list is the vertical order in the card: each label, then its field, then
    // that field's error.
    for (QWidget* w :
         std::initializer_list<QWidget*>{etiquetaNombre, _nombre, _errorNombre, etiquetaPin, _pin, _errorPin})
        cuerpo()->addWidget(w);

    // Botones propios: "Guardar" no cierra hasta que el servidor acepta.
    auto* botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch();
    _cancelar = new QPushButton(QStringLiteral("Cancelar"), tarjeta);
    _cancelar->setObjectName(QStringLiteral("botonCancelarCajero"));
    _cancelar->setProperty("rol", QStringLiteral("texto"));
    _botonGuardar = new QPushButton(QStringLiteral("Guardar"), tarjeta);
    _botonGuardar->setObjectName(QStringLiteral("botonGuardarCajero"));
    _botonGuardar->setProperty("rol", QStringLiteral("texto"));
    _cargando = new Cargando(tarjeta, 22);
    _cargando->setObjectName(QStringLiteral("cargandoCajero"));
    // The spinner starts stopped; only _fijarGuardando starts it, and only for the duration of a
    // save.
    _cargando->detener();
    botones->addWidget(_cancelar);
    botones->addWidget(_cargando, 0, Qt::AlignVCenter);
    botones->addWidget(_botonGuardar);
    cuerpo()->addLayout(botones);

    connect(_cancelar, &QPushButton::clicked, this, [this] { terminar(Descartado); });
    // The _guardando check stops a second click or Enter from launching a parallel save while the
    // first one waits on the server.
    auto guardar = [this] {
        if (!_guardando) tarin::lanzar(_guardar());
    };
    connect(_botonGuardar, &QPushButton::clicked, this, guardar);
    connect(_pin, &QLineEdit::returnPressed, this, guardar);
    // Enter in the name field moves focus to the PIN field instead of saving.
    connect(_nombre, &QLineEdit::returnPressed, _pin, qOverload<>(&QWidget::setFocus));
    if (!_cajero) setFocusProxy(_nombre);
}

void DialogoCajero::_fijarGuardando(bool si)
{
    _guardando = si;
    // Mientras guarda no se descarta: el resultado llegaría a un diálogo cerrado.
    fijarDescartable(!si);
    _cancelar->setEnabled(!si);
    _botonGuardar->setEnabled(!si);
    // Save is hidden as well as disabled, which leaves the spinner in the button row as the
    // visible sign of progress.
    _botonGuardar->setVisible(!si);
    if (si)
        _cargando->iniciar();
    else
        _cargando->detener();
}

QCoro::Task<> DialogoCajero::_guardar()
{
    // Both values are trimmed, so a name made only of spaces counts as missing.
    const QString nombre = _nombre->text().trimmed();
    const QString pin = _pin->text().trimmed();
    // Errors from the previous attempt are cleared first, so only this attempt's messages show.
    fijarError(_errorNombre, {});
    fijarError(_errorPin, {});
    if (nombre.isEmpty()) {
        fijarError(_errorNombre, QStringLiteral("Escribe el nombre"));
        co_return;
    }
    // Editando a quien ya tiene PIN, dejarlo vacío conserva el actual.
    const bool conservaPin = _cajero && _cajero->tienePin() && pin.isEmpty();
    // Example: a new cashier with PIN "123" stops here. When editing a cashier who already has a
    // PIN, an empty field skips this check and the stored _cajero->pin is sent instead.
    if (!conservaPin && pin.size() < 4) {
        fijarError(_errorPin, QStringLiteral("El PIN debe tener al menos 4 dígitos"));
        co_return;
    }

    // The dialog can be destroyed while the server call is pending. vivo then becomes null, and
    // the code after the await must not touch any member.
    QPointer vivo(this);
    _fijarGuardando(true);
    // Held in a local so the call does not go through a member of a dialog that may no longer
    // exist.
    OdooPtr odoo = _odoo;
    bool ok = false;
    try {
        if (_cajero)
            co_await odoo->editarCajero(_cajero->id, nombre, conservaPin ? _cajero->pin : pin);
        else
            co_await odoo->crearCajero(nombre, pin);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!vivo) co_return;
    // The lock is released before either outcome, so a retry after a failure finds the buttons
    // usable again.
    _fijarGuardando(false);
    if (ok) {
        terminar(Guardado);
        co_return;
    }
    // On failure the dialog stays open with the typed values, so the user can try again.
    fijarError(_errorPin, QStringLiteral("No se pudo guardar. Revisa la conexión."));
}
