/*
 * Bottom sheet for opening a new credit account. It has fields for client, WhatsApp, amount and
 * detail, a single-choice plazo of 7, 15 or 30 days with 30 preselected, an error notice, and a
 * register button that carries a spinner. _registrar checks the input and sends it through _odoo.
 * On success it ends the sheet with true; on failure it shows the error and re-enables the button.
 * _ocupado, set through _fijarOcupado, stops a second press from sending another request while one
 * is pending.
 */
#include "app/credit/form_credito.h"

#include "app/ui/aviso_error.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "core/credit/credito_info.h"
#include "core/register/arqueo.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Plazo choices in days, in chip order; index 2, the 30-day choice, is preselected in the
// constructor.
const int kPlazos[] = {7, 15, 30};

// Mayúscula al empezar cada palabra mientras se escribe (el escritorio no tiene teclado que lo haga).
void capitalizarPalabras(QLineEdit* campo)
{
    // Runs only on user edits (textEdited, not setText), so the setText inside does not trigger it
    // again. It upper-cases the character just before the cursor when that character is lower-case
    // and is either first in the text or follows whitespace. Example: typing "ana p" gives "Ana
    // P".
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const int pos = campo->cursorPosition();
        if (pos < 1 || pos > texto.size()) return;
        const QChar c = texto.at(pos - 1);
        if (!c.isLower() || (pos > 1 && !texto.at(pos - 2).isSpace())) return;
        QString t = texto;
        t[pos - 1] = c.toUpper();
        campo->setText(t);
        // setText moves the cursor to the end, so the earlier position is restored for edits made
        // mid-text.
        campo->setCursorPosition(pos);
    });
}

} // namespace

_FormCredito::_FormCredito(QWidget* anfitrion, OdooPtr odoo)
    : HojaInferior(anfitrion, QStringLiteral("Nuevo crédito")), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("formCredito"));
    QVBoxLayout* caja = cuerpo();

    _cliente = Formulario::campo(caja, QStringLiteral("Cliente"), {}, QStringLiteral("campoCliente"));
    capitalizarPalabras(_cliente);
    _whatsapp = Formulario::campo(caja, QStringLiteral("WhatsApp"), QStringLiteral("809 000 0000"),
                                  QStringLiteral("campoWhatsapp"));
    _whatsapp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _monto = Formulario::campo(caja, QStringLiteral("Monto (RD$)"), {}, QStringLiteral("campoMonto"));
    _monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Las comas de miles se toleran: quien lee el monto las quita.
    _monto->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*(\\.[0-9]*)?")), _monto));
    _detalle =
        Formulario::campo(caja, QStringLiteral("Detalle (opcional)"), {}, QStringLiteral("campoDetalle"));

    auto* filaPlazo = new QHBoxLayout;
    filaPlazo->setContentsMargins(0, 8, 0, 0);
    auto* etiquetaPlazo = new Etiqueta(QStringLiteral("Plazo:"), panel());
    etiquetaPlazo->setProperty("rol", QStringLiteral("etiquetaCampo"));
    filaPlazo->addWidget(etiquetaPlazo);
    _plazo = new Chips(Chips::Unica, panel());
    _plazo->setObjectName(QStringLiteral("chipsPlazo"));
    for (const int dias : kPlazos)
        _plazo->agregar(QString::number(dias) + QStringLiteral(" días"), dias);
    // {2} is the index of 30 in kPlazos.
    _plazo->fijarSeleccion({2});
    filaPlazo->addWidget(_plazo, 1);
    caja->addLayout(filaPlazo);

    _error = new AvisoError(panel());
    _error->setObjectName(QStringLiteral("errorCredito"));
    caja->addWidget(_error);

    _botonRegistrar = new QPushButton(QStringLiteral("Registrar crédito"), panel());
    _botonRegistrar->setObjectName(QStringLiteral("botonRegistrarCredito"));
    _botonRegistrar->setMinimumHeight(52);
    // The spinner lives in a layout inside the button itself, centred by stretches on both sides,
    // so it is drawn over the button face.
    auto* centro = new QHBoxLayout(_botonRegistrar);
    centro->setContentsMargins(0, 0, 0, 0);
    _giro = new Cargando(_botonRegistrar, 24);
    _giro->detener();
    centro->addStretch();
    centro->addWidget(_giro);
    centro->addStretch();
    caja->addSpacing(8);
    caja->addWidget(_botonRegistrar);
    connect(_botonRegistrar, &QPushButton::clicked, this, [this] { tarin::lanzar(_registrar()); });

    setFocusProxy(_cliente);
}

int _FormCredito::plazoDias() const
{
    // Returns the number stored with the chosen chip: 7, 15 or 30.
    return _plazo->valor(_plazo->elegido()).toInt();
}

QString _FormCredito::error() const
{
    return _error->texto();
}

void _FormCredito::_fijarOcupado(bool o)
{
    _ocupado = o;
    _botonRegistrar->setEnabled(!o);
    // El texto se aparta mientras gira el indicador, que va encima del botón.
    _botonRegistrar->setText(o ? QString() : QStringLiteral("Registrar crédito"));
    o ? _giro->iniciar() : _giro->detener();
}

QCoro::Task<> _FormCredito::_registrar()
{
    // Ignores presses while a request is pending.
    if (_ocupado) co_return;
    const QString cliente = _cliente->text().trimmed();
    // An amount leerMonto cannot read counts as 0 and fails the check; !(monto > 0) also rejects
    // NaN.
    const double monto = leerMonto(_monto->text()).value_or(0);
    if (cliente.isEmpty() || !(monto > 0)) {
        _error->fijarTexto(QStringLiteral("Pon el cliente y el monto."));
        co_return;
    }
    _error->fijarTexto({});
    _fijarOcupado(true);
    // The sheet can be destroyed during the await, which makes vivo null. odoo is a local copy, so
    // the call does not go through a member of a deleted object.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    QString fallo;
    try {
        co_await odoo->creditoRegistrar(cliente, _whatsapp->text(), plazoDias(), _detalle->text(), monto);
    } catch (...) {
        // Any exception becomes text through textoDeError; an empty fallo afterwards means
        // success.
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (fallo.isEmpty()) {
        // On success the sheet ends with true and the button stays disabled; only failure
        // re-enables it.
        terminar(true);
        co_return;
    }
    _error->fijarTexto(fallo);
    _fijarOcupado(false);
}
