/*
 * Builds two modal prompts on the shared Dialogo and exposes each as a coroutine that ends when
 * the dialog gives its answer. pedirPrimerPin collects a name and a PIN of 3 to 8 digits.
 * verificarAdminPin sends the typed password to the server and closes only if the server accepts
 * it. In both, the confirm button loses its default close, so a checking lambda alone calls
 * terminar(1); any other answer counts as a refusal. The two helpers append widgets to the dialog
 * body in call order.
 */
#include "app/shell/dialogos_turno.h"

#include "app/ui/dialogo.h"
#include "app/ui/etiqueta.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Appends a hidden, word-wrapped label at the current end of the body. Calling it after the fields
// puts the message under them. It is tagged "errorCampo" both as object name and as "rol".
QLabel* errorBajoCampo(Dialogo* d)
{
    auto* e = new Etiqueta(d);
    e->setObjectName(QStringLiteral("errorCampo"));
    e->setProperty("rol", QStringLiteral("errorCampo"));
    e->setWordWrap(true);
    e->hide();
    d->cuerpo()->addWidget(e);
    return e;
}

// Appends a caption label, then a line edit 48 pixels tall that is named `nombre`. Only the edit
// is returned. The caption stays a child of the dialog.
QLineEdit* campo(Dialogo* d, const QString& etiqueta, const QString& nombre)
{
    auto* l = new Etiqueta(etiqueta, d);
    l->setProperty("rol", QStringLiteral("etiquetaCampo"));
    auto* c = new QLineEdit(d);
    c->setObjectName(nombre);
    c->setMinimumHeight(48);
    d->cuerpo()->addWidget(l);
    d->cuerpo()->addWidget(c);
    return c;
}

} // namespace

QCoro::Task<std::optional<PrimerCajero>> pedirPrimerPin(QWidget* anfitrion)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Crea tu PIN de cajero"));
    d->setObjectName(QStringLiteral("dialogoPrimerPin"));
    d->agregarTexto(QStringLiteral("Con tu PIN entras a vender; la app te lo pedirá al abrir. Puedes agregar más "
                                   "cajeros luego en Más → Cajeros."));
    QLineEdit* nombre = campo(d, QStringLiteral("Tu nombre"), QStringLiteral("campoNombre"));
    nombre->setInputMethodHints(Qt::ImhPreferUppercase);
    QLineEdit* pin = campo(d, QStringLiteral("PIN"), QStringLiteral("campoPin"));
    pin->setEchoMode(QLineEdit::Password);
    pin->setInputMethodHints(Qt::ImhDigitsOnly);
    // Lo mismo que acepta el teclado del PIN y el servidor: solo dígitos, a lo sumo 8.
    pin->setMaxLength(8);
    // The pattern allows 0 to 8 digits, so the field can still be emptied while typing. That is
    // why the minimum of 3 is checked in validar instead.
    pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), pin));
    QLabel* error = errorBajoCampo(d);
    d->agregarBoton(QStringLiteral("Ahora no"), 0)->setObjectName(QStringLiteral("botonAhoraNo"));
    QPushButton* crear = d->agregarBoton(QStringLiteral("Crear"), -2, QStringLiteral("exito"));
    crear->setObjectName(QStringLiteral("botonCrear"));
    // "Crear" valida antes de cerrar: se desconecta el cierre directo que pone agregarBoton.
    crear->disconnect(d);
    // Checks the name, then the length, then the digits-only form, and shows only the first
    // failure in the shared label. For example, name "Ana" with PIN "12" shows the 3-digit
    // message, while "Ana" with "1234" closes with 1.
    auto validar = [d, nombre, pin, error] {
        const QString n = nombre->text().trimmed();
        const QString p = pin->text().trimmed();
        if (n.isEmpty()) {
            error->setText(QStringLiteral("Escribe el nombre"));
            error->show();
        } else if (p.size() < 3) {
            error->setText(QStringLiteral("El PIN debe tener al menos 3 dígitos"));
            error->show();
        } else if (p.size() > 8 || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(p).hasMatch()) {
            // Un texto puesto sin pasar por el teclado (pegado, programa) se revisa igual
            error->setText(QStringLiteral("El PIN lleva de 3 a 8 dígitos, solo números"));
            error->show();
        } else {
            // 1 is the only answer treated as success below; "Ahora no" answers 0.
            d->terminar(1);
        }
    };
    QObject::connect(crear, &QPushButton::clicked, d, validar);
    QObject::connect(pin, &QLineEdit::returnPressed, d, validar);
    // Enter in the name field only moves focus to the PIN. Enter in the PIN runs the same checks
    // as Crear.
    QObject::connect(nombre, &QLineEdit::returnPressed, pin, qOverload<>(&QWidget::setFocus));
    d->abrir();
    nombre->setFocus();
    // Los textos se leen antes de esperar: el diálogo se destruye al terminar.
    auto datos = std::make_shared<PrimerCajero>();
    // Connected before the co_await so it is in place by the time terminar fires. The copy lives
    // in a shared_ptr so it outlasts the widgets it was read from.
    QObject::connect(d, &Dialogo::terminado, [datos, nombre, pin](int) {
        datos->nombre = nombre->text().trimmed();
        datos->pin = pin->text().trimmed();
    });
    const int r = co_await d->respuesta();
    // Any answer other than 1, whether "Ahora no" or a dismissal, yields nullopt.
    if (r != 1) co_return std::nullopt;
    co_return *datos;
}

QCoro::Task<bool> verificarAdminPin(QWidget* anfitrion, OdooPtr odoo)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Contraseña de administrador"));
    d->setObjectName(QStringLiteral("dialogoClaveAdmin"));
    d->agregarTexto(QStringLiteral("La contraseña con la que entra la tienda (el administrador)."));
    QLineEdit* clave = campo(d, QStringLiteral("Contraseña"), QStringLiteral("campoClaveAdmin"));
    clave->setEchoMode(QLineEdit::Password);
    QLabel* error = errorBajoCampo(d);
    d->agregarBoton(QStringLiteral("Cancelar"), 0)->setObjectName(QStringLiteral("botonCancelar"));
    QPushButton* entrar = d->agregarBoton(QStringLiteral("Entrar"), -2, QStringLiteral("exito"));
    entrar->setObjectName(QStringLiteral("botonEntrar"));
    entrar->disconnect(d);

    // Cada intento pregunta al servidor; mientras tanto no se lanza otro.
    auto ocupado = std::make_shared<bool>(false);
    // The shared ocupado flag and the disabled Entrar button make a second click or Enter do
    // nothing while a server check is pending.
    auto intentar = [d, clave, error, entrar, odoo, ocupado]() {
        if (*ocupado) return;
        *ocupado = true;
        entrar->setEnabled(false);
        // Inputs are passed as parameters rather than captures, so they are copied into the
        // coroutine frame and outlive this lambda. The dialog is held as a QPointer so its
        // destruction during the await can be detected.
        tarin::lanzar([](QPointer<Dialogo> d, QLineEdit* clave, QLabel* error, QPushButton* entrar, OdooPtr odoo,
                         std::shared_ptr<bool> ocupado) -> QCoro::Task<> {
            bool ok = false;
            try {
                ok = co_await odoo->verificarClaveAdmin(clave->text());
            } catch (...) {
                ok = false;
            }
            // clave and error were created as children of the dialog, so nothing is touched once
            // the dialog is gone.
            if (!d) co_return;
            *ocupado = false;
            entrar->setEnabled(true);
            if (ok) {
                d->terminar(1);
            } else {
                error->setText(QStringLiteral("Contraseña incorrecta"));
                error->show();
            }
        }(d, clave, error, entrar, odoo, ocupado));
    };
    QObject::connect(entrar, &QPushButton::clicked, d, intentar);
    QObject::connect(clave, &QLineEdit::returnPressed, d, intentar);
    d->abrir();
    clave->setFocus();
    // true only when an attempt the server approved closed the dialog with 1.
    co_return (co_await d->respuesta()) == 1;
}
