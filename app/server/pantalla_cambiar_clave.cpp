/*
 * Asks for a new password twice and, when both match and have at least 6 characters, sends it
 * through the shared Odoo connection with `fijarClave`. On success the navigator swaps this screen
 * for the main screen with the same connection and company name; on failure the error is shown and
 * the form is usable again. `_ocupado` and the disabled button keep a second save from starting
 * while one is awaiting the server.
 */
#include "app/server/pantalla_cambiar_clave.h"

#include "app/shell/navegador.h"
#include "app/shell/pantalla_principal.h"
#include "app/shell/recorrido.h"
#include "app/ui/aviso_error.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PantallaCambiarClave::PantallaCambiarClave(OdooPtr odoo, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("pantallaCambiarClave"));
    QVBoxLayout* caja = Formulario::columnaCentrada(this, 420);
    caja->addStretch();
    auto* candado = new Etiqueta(this);
    candado->setObjectName(QStringLiteral("iconoCandado"));
    candado->setAlignment(Qt::AlignCenter);
    candado->setPixmap(Iconos::imagen(Icono::candado, Colores::navy, 48));
    caja->addWidget(candado);
    auto* titulo = new Etiqueta(QStringLiteral("Crea tu contraseña"), this);
    titulo->setProperty("rol", QStringLiteral("titulo"));
    titulo->setStyleSheet(QStringLiteral("font-size: 22px;"));
    titulo->setAlignment(Qt::AlignCenter);
    caja->addWidget(titulo);
    auto* texto = new Etiqueta(
        QStringLiteral("Entraste con una clave temporal. Pon tu propia contraseña para proteger tu tienda."), this);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignCenter);
    texto->setProperty("rol", QStringLiteral("secundario"));
    caja->addWidget(texto);
    caja->addSpacing(8);
    _nueva = Formulario::campo(caja, QStringLiteral("Nueva contraseña"), {}, QStringLiteral("campoNueva"));
    _nueva->setEchoMode(QLineEdit::Password);
    _repetida = Formulario::campo(caja, QStringLiteral("Repite la contraseña"), {}, QStringLiteral("campoRepetida"));
    _repetida->setEchoMode(QLineEdit::Password);
    _aviso = new AvisoError(this);
    caja->addWidget(_aviso);
    _boton = new QPushButton(QStringLiteral("Guardar y entrar"), this);
    _boton->setObjectName(QStringLiteral("botonGuardar"));
    caja->addWidget(_boton);
    caja->addStretch();

    // Enter in the first field only moves focus to the second; saving starts from Enter in the
    // second field or from the button.
    connect(_nueva, &QLineEdit::returnPressed, _repetida, qOverload<>(&QWidget::setFocus));
    // Both triggers share this lambda, so the `_ocupado` check blocks a second coroutine while the
    // first is still awaiting `fijarClave`.
    auto guardar = [this] {
        if (!_ocupado) tarin::lanzar(_guardar());
    };
    connect(_repetida, &QLineEdit::returnPressed, this, guardar);
    connect(_boton, &QPushButton::clicked, this, guardar);
}

QCoro::Task<> PantallaCambiarClave::_guardar()
{
    const QString nueva = _nueva->text();
    // Checks run before the busy state is set, so the button stays enabled. `size()` counts UTF-16
    // units, so "abcde" (5) is rejected and "abcdef" passes.
    if (nueva.size() < 6) {
        _aviso->fijarTexto(QStringLiteral("La contraseña debe tener al menos 6 caracteres."));
        co_return;
    }
    if (_repetida->text() != nueva) {
        _aviso->fijarTexto(QStringLiteral("Las dos contraseñas no coinciden."));
        co_return;
    }
    // Records whether the screen is destroyed during the await; after it, members may only be
    // touched while `vivo` is non-null.
    QPointer vivo(this);
    _ocupado = true;
    _boton->setEnabled(false);
    _aviso->fijarTexto({});
    // Local copy of the shared pointer, so the connection stays alive across the await and can be
    // handed to the next screen.
    OdooPtr odoo = _odoo;
    QString error;
    bool ok = false;
    try {
        co_await odoo->fijarClave(nueva);
        ok = true;
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (ok) {
        if (auto* nav = navegador()) nav->reemplazar(new PantallaPrincipal(odoo, _empresa));
        co_return;
    }
    // Busy state is restored only on failure so the user can retry; on success the screen is being
    // replaced.
    _aviso->fijarTexto(QStringLiteral("No se pudo cambiar: ") + error);
    _ocupado = false;
    _boton->setEnabled(true);
}

// Registers a factory under "cambiar_clave" that takes the connection from the context and uses a
// fixed sample company name.
TARIN_RECORRIDO("cambiar_clave", [](ContextoRecorrido& c) {
    return new PantallaCambiarClave(c.odoo, QStringLiteral("Colmado La Esquina"));
})
