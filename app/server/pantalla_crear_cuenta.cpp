/*
 * Shows a two-page form for requesting a new store. Page 0 collects business data, a business type
 * and two optional features. Page 1 confirms the request. `_enviar` checks the fields, posts them
 * as compact JSON to the web service and switches to page 1 only when the reply is HTTP 200 with a
 * JSON object whose "ok" is true. Any other outcome copies a plain-text version of the request to
 * the clipboard and keeps the form. `_fijarOcupado` toggles both the `_ocupado` guard and the send
 * button. A `QPointer` stops the coroutine from touching the screen after it is destroyed.
 */
#include "app/server/pantalla_crear_cuenta.h"

#include "app/shell/recorrido.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/async/red.h"
#include "core/server/servicio.h"
#include "core/shell/tarin.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Transfer timeout in milliseconds (25 s) given to `setTransferTimeout`; a stalled reply is
// aborted after this long without data.
constexpr int kTiempoSolicitud = 25000;

// Adds a checkbox followed by a wrapped secondary label. The label is indented 30 px on the left
// so it sits under the checkbox text. Both widgets take the layout's widget as parent.
QCheckBox* opcion(QVBoxLayout* caja, const QString& texto, const QString& detalle, const QString& nombre)
{
    auto* c = new QCheckBox(texto, caja->parentWidget());
    c->setObjectName(nombre);
    caja->addWidget(c);
    auto* d = new Etiqueta(detalle, caja->parentWidget());
    d->setProperty("rol", QStringLiteral("secundario"));
    d->setWordWrap(true);
    d->setContentsMargins(30, 0, 0, 4);
    caja->addWidget(d);
    return c;
}
} // namespace

// Built once on first call as a function-local static and returned by reference. The list order is
// the combo order, so the first entry is selected by default. The code goes in as item data; the
// label is what is displayed.
const QList<std::pair<QString, QString>>& PantallaCrearCuenta::giros()
{
    static const QList<std::pair<QString, QString>> g = {
        {QStringLiteral("ferreteria"), QStringLiteral("Ferretería")},
        {QStringLiteral("supermercado"), QStringLiteral("Supermercado / Colmado / Mini market")},
        {QStringLiteral("farmacia"), QStringLiteral("Farmacia")},
        {QStringLiteral("quincalleria"), QStringLiteral("Quincallería (variedades)")},
    };
    return g;
}

// Builds the fallback text, one "Label: value" line per field in fixed order. For example, negocio
// "X" gives the line "Negocio: X". Business type and options are not included.
QString PantallaCrearCuenta::textoSolicitud(const QString& negocio, const QString& dueno, const QString& usuario,
                                            const QString& whatsapp, const QString& correo)
{
    return QStringLiteral("Solicitud de tienda Tarín\n\n") + QStringLiteral("Negocio: ") + negocio + u'\n' +
           QStringLiteral("Dueño: ") + dueno + u'\n' + QStringLiteral("Usuario deseado: ") + usuario + u'\n' +
           QStringLiteral("WhatsApp: ") + whatsapp + u'\n' + QStringLiteral("Correo (validar suscripción): ") +
           correo + u'\n';
}

// The network manager is a child of the screen, so it and any pending reply are deleted together
// with the screen.
PantallaCrearCuenta::PantallaCrearCuenta(QWidget* parent) : Pantalla(parent), _red(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("pantallaCrearCuenta"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(QStringLiteral("Crear mi tienda"), this));
    auto* cuerpo = new QWidget(this);
    fuera->addWidget(cuerpo, 1);
    QVBoxLayout* columna = Formulario::columnaCentrada(cuerpo, 480);
    // Page order matters: the form is added first (index 0) and the confirmation second (index 1),
    // and `_enviar` switches pages by that number.
    _vistas = new QStackedWidget(cuerpo);
    columna->addWidget(_vistas);
    columna->addStretch();

    // Formulario
    auto* form = new QWidget(_vistas);
    auto* caja = new QVBoxLayout(form);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(10);
    auto* titulo = new Etiqueta(QStringLiteral("Tu propia tienda en Tarín"), form);
    titulo->setProperty("rol", QStringLiteral("titulo"));
    titulo->setStyleSheet(QStringLiteral("font-size: 22px;"));
    caja->addWidget(titulo);
    auto* texto = new Etiqueta(QStringLiteral("Déjanos tus datos y preparamos tu tienda con su propio acceso. "
                                            "Te contactamos por WhatsApp para entregártela."),
                             form);
    texto->setWordWrap(true);
    texto->setProperty("rol", QStringLiteral("secundario"));
    caja->addWidget(texto);

    _negocio = Formulario::campo(caja, QStringLiteral("Nombre del negocio"), {}, QStringLiteral("campoNegocio"));
    _negocio->setInputMethodHints(Qt::ImhPreferUppercase);
    auto* etiquetaGiro = new Etiqueta(QStringLiteral("¿Qué vendes? (giro)"), form);
    etiquetaGiro->setProperty("rol", QStringLiteral("etiquetaCampo"));
    caja->addWidget(etiquetaGiro);
    _giro = new QComboBox(form);
    _giro->setObjectName(QStringLiteral("comboGiro"));
    _giro->setMinimumHeight(48);
    // Each item shows the label and stores the code as user data; `_enviar` reads the code back
    // with `currentData()`.
    for (const auto& [codigo, etiqueta] : giros()) _giro->addItem(etiqueta, codigo);
    caja->addWidget(_giro);
    _dueno = Formulario::campo(caja, QStringLiteral("Tu nombre"), {}, QStringLiteral("campoDueno"));
    _dueno->setInputMethodHints(Qt::ImhPreferUppercase);
    _usuario = Formulario::campo(caja, QStringLiteral("Usuario que deseas"),
                                 QStringLiteral("con el que entrarás a tu tienda"), QStringLiteral("campoUsuarioDeseado"));
    _whatsapp = Formulario::campo(caja, QStringLiteral("WhatsApp"), QStringLiteral("809 000 0000"),
                                  QStringLiteral("campoWhatsapp"));
    _whatsapp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _correo = Formulario::campo(caja, QStringLiteral("Correo"), QStringLiteral("para validar tu suscripción"),
                                QStringLiteral("campoCorreo"));
    _correo->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    auto* opciones = new Etiqueta(QStringLiteral("Opciones (puedes cambiarlas después)"), form);
    opciones->setProperty("rol", QStringLiteral("titulo"));
    caja->addSpacing(6);
    caja->addWidget(opciones);
    _comanda = opcion(caja, QStringLiteral("Despacho por comanda / mesa"),
                      QStringLiteral("Cuenta abierta que se cobra al final (bar/colmado)"), QStringLiteral("opcionComanda"));
    _credito = opcion(caja, QStringLiteral("Ofrecer crédito a clientes"),
                      QStringLiteral("Fiado a 7/15/30 días con recordatorio por WhatsApp"), QStringLiteral("opcionCredito"));

    _aviso = new AvisoError(form);
    caja->addWidget(_aviso);
    _botonEnviar = new QPushButton(QStringLiteral("Enviar solicitud"), form);
    _botonEnviar->setObjectName(QStringLiteral("botonEnviar"));
    // The `_ocupado` check ignores clicks while a request is in flight.
    connect(_botonEnviar, &QPushButton::clicked, this, [this] {
        if (!_ocupado) tarin::lanzar(_enviar());
    });
    caja->addWidget(_botonEnviar);
    _vistas->addWidget(form);

    // Confirmación
    auto* listo = new QWidget(_vistas);
    listo->setObjectName(QStringLiteral("vistaConfirmacion"));
    auto* cajaListo = new QVBoxLayout(listo);
    cajaListo->setSpacing(12);
    cajaListo->addSpacing(30);
    auto* tick = new Etiqueta(listo);
    tick->setAlignment(Qt::AlignCenter);
    tick->setPixmap(Iconos::imagen(Icono::listo, Colores::verde, 56));
    cajaListo->addWidget(tick);
    auto* hecho = new Etiqueta(QStringLiteral("¡Solicitud lista!"), listo);
    hecho->setProperty("rol", QStringLiteral("titulo"));
    hecho->setStyleSheet(QStringLiteral("font-size: 22px;"));
    hecho->setAlignment(Qt::AlignCenter);
    cajaListo->addWidget(hecho);
    auto* detalle = new Etiqueta(QStringLiteral("Recibimos tu solicitud. Preparamos tu tienda y te escribimos por "
                                              "WhatsApp para entregarte el acceso."),
                               listo);
    detalle->setWordWrap(true);
    detalle->setAlignment(Qt::AlignCenter);
    cajaListo->addWidget(detalle);
    auto* volver = new QPushButton(QStringLiteral("Volver"), listo);
    volver->setObjectName(QStringLiteral("botonVolver"));
    connect(volver, &QPushButton::clicked, this, [this] { cerrar(); });
    cajaListo->addWidget(volver);
    cajaListo->addStretch();
    _vistas->addWidget(listo);
}

// Keeps the guard flag, the button's enabled state and its "Sending…" label in step; callers must
// pair `true` with a later `false`.
void PantallaCrearCuenta::_fijarOcupado(bool si)
{
    _ocupado = si;
    _botonEnviar->setEnabled(!si);
    _botonEnviar->setText(si ? QStringLiteral("Enviando…") : QStringLiteral("Enviar solicitud"));
}

QCoro::Task<> PantallaCrearCuenta::_enviar()
{
    // Clears the previous message, so a stale error does not stay next to a new validation result.
    _aviso->fijarTexto({});
    const QString negocio = _negocio->text().trimmed();
    const QString dueno = _dueno->text().trimmed();
    const QString usuario = _usuario->text().trimmed();
    const QString whatsapp = _whatsapp->text().trimmed();
    const QString correo = _correo->text().trimmed();
    // All five fields are required after trimming, so a field holding only spaces counts as empty.
    // The business type always has a selection and the options are optional.
    if (negocio.isEmpty() || dueno.isEmpty() || usuario.isEmpty() || whatsapp.isEmpty() || correo.isEmpty()) {
        _aviso->fijarTexto(QStringLiteral("Completa negocio, tu nombre, el usuario, WhatsApp y correo."));
        co_return;
    }
    QPointer vivo(this);
    _fijarOcupado(true);

    // Only ticked options are listed; with none ticked, "features" is sent as an empty array.
    QJsonArray features;
    if (_comanda->isChecked()) features.append(QStringLiteral("comanda"));
    if (_credito->isChecked()) features.append(QStringLiteral("credito"));
    const QJsonObject cuerpo{{QStringLiteral("negocio"), negocio},   {QStringLiteral("dueno"), dueno},
                             {QStringLiteral("usuario"), usuario},   {QStringLiteral("whatsapp"), whatsapp},
                             {QStringLiteral("correo"), correo},     {QStringLiteral("giro"), _giro->currentData().toString()},
                             {QStringLiteral("features"), features}};

    bool ok = false;
    try {
        QNetworkRequest req(QUrl(Servicio::baseWeb() + QStringLiteral("/api/tarin/solicitud-tienda")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The transfer timeout bounds how long the await below can last on a silent connection.
        req.setTransferTimeout(kTiempoSolicitud);
        // La red la posee la pantalla: si se cierra, la respuesta muere con ella y la espera termina.
        QPointer<QNetworkReply> r = _red->post(req, QJsonDocument(cuerpo).toJson(QJsonDocument::Compact));
        // The condition is evaluated left to right: a false result from the wait or a destroyed
        // screen ends the coroutine here.
        if (!co_await tarin::esperarRespuesta(r) || !vivo) co_return;
        // A missing status attribute converts to 0, which fails the 200 check below.
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(r->readAll());
        // Replies returned by `post` are the caller's to delete; `deleteLater` frees it once
        // control returns to the event loop.
        r->deleteLater();
        // All three conditions must hold. For example, status 200 with body {"ok":false}, or 200
        // with a non-JSON body, takes the failure path.
        ok = estado == 200 && doc.isObject() && doc.object().value(QStringLiteral("ok")).toBool(false) == true;
    } catch (...) {
        ok = false;
    }
    // Checked again because the exception path can be reached after the screen was destroyed.
    if (!vivo) co_return;
    if (ok) {
        _vistas->setCurrentIndex(1);
    } else {
        // The clipboard gets the trimmed values, the same ones that were sent.
        QGuiApplication::clipboard()->setText(textoSolicitud(negocio, dueno, usuario, whatsapp, correo));
        _aviso->fijarTexto(QStringLiteral(
            "No pudimos enviar ahora (revisa tu conexión). Copiamos tu solicitud; intenta de nuevo."));
    }
    // Reached on both outcomes; after success the button is on the hidden page but is reset
    // anyway.
    _fijarOcupado(false);
}

// Registers "crear_cuenta"; the screen needs nothing from the context.
TARIN_RECORRIDO("crear_cuenta", [](ContextoRecorrido&) { return new PantallaCrearCuenta; })
