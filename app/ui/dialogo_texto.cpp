/*
 * Builds a dialog with one line edit whose validator and input-method hints follow the text type,
 * plus an optional on-screen digit pad. The accept button is enabled only while aceptable() holds,
 * rechecked on each text change and validator swap. When the dialog ends, the terminado handler
 * fulfils the text wait with the field's text for Aceptado and abandons it otherwise. The
 * destructor also abandons the wait, so valor() yields nullopt if the dialog dies unanswered.
 */
#include "app/ui/dialogo_texto.h"

#include "app/ui/etiqueta.h"
#include "app/ui/teclado.h"
#include "app/ui/teclado_numerico.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QValidator* validadorDe(TipoTexto tipo, QObject* padre)
{
    QString patron;
    switch (tipo) {
    case TipoTexto::Libre:
        return nullptr;
    case TipoTexto::Entero:
        patron = QStringLiteral("[0-9]*");
        break;
    case TipoTexto::Decimal:
        // Las comas de miles se toleran: quien lee el monto las quita.
        patron = QStringLiteral("[0-9,]*(\\.[0-9]*)?");
        break;
    case TipoTexto::Telefono:
        patron = QStringLiteral("[0-9 +()\\-]*");
        break;
    }
    return new QRegularExpressionValidator(QRegularExpression(patron), padre);
}

Qt::InputMethodHints pistasDe(const OpcionesTexto& o)
{
    Qt::InputMethodHints h;
    switch (o.tipo) {
    case TipoTexto::Libre:
        break;
    case TipoTexto::Entero:
        h |= Qt::ImhDigitsOnly;
        break;
    case TipoTexto::Decimal:
        h |= Qt::ImhFormattedNumbersOnly;
        break;
    case TipoTexto::Telefono:
        h |= Qt::ImhDialableCharactersOnly;
        break;
    }
    // Password fields also turn off prediction and automatic capitals.
    if (o.clave) h |= Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    return h;
}

} // namespace

DialogoTexto::DialogoTexto(QWidget* anfitrion, const OpcionesTexto& o)
    : Dialogo(anfitrion, o.titulo), _obligatorio(o.obligatorio)
{
    setObjectName(QStringLiteral("dialogoTexto"));
    if (!o.etiqueta.isEmpty()) {
        auto* etiqueta = new Etiqueta(o.etiqueta, _tarjeta);
        etiqueta->setObjectName(QStringLiteral("etiquetaTexto"));
        etiqueta->setProperty("rol", QStringLiteral("etiquetaCampo"));
        etiqueta->setWordWrap(true);
        cuerpo()->addWidget(etiqueta);
    }
    _campo = new QLineEdit(_tarjeta);
    _campo->setObjectName(QStringLiteral("campoTexto"));
    _campo->setMinimumHeight(48);
    _campo->setPlaceholderText(o.pista);
    _campo->setEchoMode(o.clave ? QLineEdit::Password : QLineEdit::Normal);
    _campo->setInputMethodHints(pistasDe(o));
    if (auto* v = validadorDe(o.tipo, _campo)) _campo->setValidator(v);
    _campo->setText(o.inicial);
    // Selecting all lets the first keystroke replace the initial text.
    _campo->selectAll();
    cuerpo()->addWidget(_campo);

    if (o.tecladoEnPantalla && o.tipo != TipoTexto::Libre) {
        // Only Decimal passes "." as the first extra key; the other numeric types pass an empty
        // string.
        const QString izquierda = o.tipo == TipoTexto::Decimal ? QStringLiteral(".") : QString();
        auto* teclado =
            new TecladoNumerico({izquierda, QStringLiteral("0"), TecladoNumerico::Borrar}, _tarjeta);
        // Las teclas pasan por el campo para que valide como si se escribieran.
        connect(teclado, &TecladoNumerico::tecla, this, [this](const QString& t) {
            // A key event carrying the text goes through QLineEdit's normal input, so the
            // validator can reject it, e.g. a second ".".
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, t);
            QCoreApplication::sendEvent(_campo, &e);
        });
        connect(teclado, &TecladoNumerico::borrar, _campo, &QLineEdit::backspace);
        cuerpo()->addWidget(teclado);
    }

    // Cancel answers Descartado, like Escape, so the text wait is abandoned.
    agregarBoton(o.textoCancelar, Descartado)->setObjectName(QStringLiteral("botonCancelar"));
    // Desactivado mientras el texto no es aceptable, así que un toque solo llega con texto válido.
    _botonAceptar = agregarBoton(o.textoAceptar, Aceptado);
    _botonAceptar->setObjectName(QStringLiteral("botonAceptar"));
    setFocusProxy(_campo);

    connect(_campo, &QLineEdit::textChanged, this, &DialogoTexto::_revisar);
    connect(this, &Dialogo::terminado, this, [this](int r) {
        if (r == Aceptado)
            _texto.cumplir(_campo->text());
        else
            _texto.abandonar();
    });
    // The initial check disables accept when the starting text is empty or invalid.
    _revisar();
}

DialogoTexto::~DialogoTexto()
{
    _texto.abandonar();
}

void DialogoTexto::fijarValidador(QValidator* validador)
{
    // Reparented to the field, so it is destroyed with it.
    if (validador) validador->setParent(_campo);
    _campo->setValidator(validador);
    _revisar();
}

bool DialogoTexto::aceptable() const
{
    // Required text made only of spaces fails before the validator is consulted.
    if (_obligatorio && _campo->text().trimmed().isEmpty()) return false;
    // Without a validator (Libre), any text is acceptable here.
    return _campo->hasAcceptableInput();
}

void DialogoTexto::_revisar()
{
    _botonAceptar->setEnabled(aceptable());
}

void DialogoTexto::_aceptar()
{
    if (aceptable()) terminar(Aceptado);
}

void DialogoTexto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Con un botón enfocado ("Cancelar"), Enter es ese botón.
        if (!Teclado::pulsarEnfocado(this, e)) _aceptar();
        return;
    }
    Dialogo::keyPressEvent(e);
}

QCoro::Task<std::optional<QString>> DialogoTexto::valor()
{
    // The wait is copied first, so awaiting does not depend on this dialog, which deletes itself
    // after ending.
    const auto espera = _texto;
    co_return co_await espera;
}

QCoro::Task<std::optional<QString>> pedirTexto(QWidget* anfitrion, OpcionesTexto opciones)
{
    auto* d = new DialogoTexto(anfitrion, opciones);
    d->abrir();
    // Nothing to release here: the dialog schedules its own deletion when it ends.
    co_return co_await d->valor();
}
