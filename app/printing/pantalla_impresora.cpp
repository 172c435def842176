/*
 * Builds the receipt printer settings screen: a mode selector that switches between a network form
 * and a system-printer form, plus a cash-drawer switch that is saved at once. The screen opens on
 * a waiting page. _abrir fetches the installed printer names on a worker thread, then _leerAjustes
 * fills both forms from the saved settings and shows the form page. Each form has a status card
 * repainted from what is saved, a save button that writes the settings, and a test button. Test
 * results are reported through esperarPrueba, but only while the screen still exists.
 */
#include "app/printing/pantalla_impresora.h"

#include "app/printing/impresora_usb.h"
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
#include "core/platform/ajustes.h"
#include "core/printing/impresora_red.h"
#include "core/printing/recibo_escpos.h"
#include "core/server/errores.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

#ifdef Q_OS_WIN
const QString kExplicaUsb = QStringLiteral("La térmica conectada por USB a esta PC (instalada en Windows). "
                                           "Tarín le manda el recibo directo por el sistema.");
// Shown by _actualizarLista when a refreshed list comes back empty; only the wording differs
// between platforms.
const QString kSinInstaladas = QStringLiteral("No se encontró ninguna impresora instalada en Windows. "
                                              "Instálala primero desde Configuración de Windows.");
#else
const QString kExplicaUsb =
    QStringLiteral("La térmica conectada por USB a esta PC (instalada en el sistema). Tarín "
                   "le manda el recibo directo por el sistema.");
const QString kSinInstaladas =
    QStringLiteral("No se encontró ninguna impresora instalada en el sistema. Instálala "
                   "primero desde la configuración de impresoras del sistema.");
#endif

// Creates a wrapping label with a style role and adds it to caja. It returns the label so callers
// can set buddies or object names on it.
Etiqueta* texto(QBoxLayout* caja, const QString& t, const QString& rol, QWidget* padre)
{
    auto* l = new Etiqueta(t, padre);
    l->setProperty("rol", rol);
    l->setWordWrap(true);
    caja->addWidget(l);
    return l;
}

// Los dos anchos de papel del ticket.
Chips* chipsAncho(QBoxLayout* caja, const QString& nombre, QWidget* padre)
{
    texto(caja, QStringLiteral("Ancho del papel"), QStringLiteral("etiquetaCampo"), padre);
    auto* c = new Chips(Chips::Unica, padre);
    c->setObjectName(nombre);
    // Chip index 0 holds 58 and index 1 holds 80; preselecting index 1 makes 80 mm the width shown
    // until saved settings say otherwise.
    c->agregar(QStringLiteral("58 mm"), 58);
    c->agregar(QStringLiteral("80 mm"), 80);
    c->fijarSeleccion({1});
    caja->addWidget(c);
    return c;
}

void fijarAncho(Chips* c, int anchoMm)
{
    // Any width other than 58 selects the 80 mm chip, so an unexpected saved value shows as 80.
    c->fijarSeleccion({anchoMm == 58 ? 0 : 1});
}
int anchoDe(const Chips* c)
{
    // Reads the chip index, not its stored value: index 0 gives 58 and any other index gives 80.
    return c->elegido() == 0 ? 58 : 80;
}

// Tarjeta de estado: título, una línea y "Olvidar".
Tarjeta* tarjetaEstado(QLabel*& titulo, QLabel*& linea, QPushButton*& olvidar, const QString& sufijo,
                       QWidget* padre)
{
    // Results go out through the reference parameters so the caller can keep the title, line and
    // button as members. sufijo makes each object name distinct per form.
    auto* t = new Tarjeta({}, padre);
    auto* fila = new QHBoxLayout;
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    titulo = texto(textos, {}, QStringLiteral("tituloTarjeta"), t);
    titulo->setObjectName(QStringLiteral("estado%1Titulo").arg(sufijo));
    linea = texto(textos, {}, QStringLiteral("secundario"), t);
    linea->setObjectName(QStringLiteral("estado%1Linea").arg(sufijo));
    fila->addLayout(textos, 1);
    olvidar = new QPushButton(QStringLiteral("Olvidar"), t);
    olvidar->setObjectName(QStringLiteral("botonOlvidar%1").arg(sufijo));
    olvidar->setProperty("rol", QStringLiteral("textoPeligro"));
    fila->addWidget(olvidar, 0, Qt::AlignVCenter);
    t->cuerpo()->addLayout(fila);
    return t;
}

// Also returns the row, though callers here only use the two buttons set through the references.
QHBoxLayout* filaBotones(QBoxLayout* caja, QPushButton*& guardar, QPushButton*& probar, const QString& sufijo,
                         QWidget* padre)
{
    auto* fila = new QHBoxLayout;
    guardar = new QPushButton(QStringLiteral("Guardar"), padre);
    guardar->setObjectName(QStringLiteral("botonGuardar%1").arg(sufijo));
    probar = new QPushButton(QStringLiteral("Imprimir prueba"), padre);
    probar->setObjectName(QStringLiteral("botonPrueba%1").arg(sufijo));
    probar->setProperty("rol", QStringLiteral("secundario"));
    fila->addWidget(guardar, 1);
    fila->addWidget(probar, 1);
    caja->addLayout(fila);
    return fila;
}

// Los avisos de esta pantalla: verde el éxito, oscuro todo lo demás (errores incluidos).
void avisar(QWidget* p, const QString& t, bool exito = false)
{
    Aviso::mostrar(p, t, exito ? Aviso::Exito : Aviso::Info);
}

// Mensaje de una prueba fallida: el del transporte tal cual, cualquier otro con su prefijo.
template <typename ErrorPropio> QString mensajePrueba(const std::exception_ptr& e)
{
    // Rethrowing is how the exception type is tested. The transport's own error class yields its
    // message unchanged, and anything else, non-std exceptions included, falls through to
    // textoDeError with a generic prefix.
    try {
        std::rethrow_exception(e);
    } catch (const ErrorPropio& propio) {
        return propio.mensaje();
    } catch (...) {
    }
    return QStringLiteral("No se pudo imprimir: ") + textoDeError(e);
}

// Espera la prueba ya enviada y avisa cómo salió, si la pantalla sigue ahí.
template <typename ErrorPropio> QCoro::Task<> esperarPrueba(QPointer<QWidget> pantalla, QCoro::Task<> envio)
{
    std::exception_ptr error;
    try {
        // The test task was created by the caller, and awaiting it here lets the button handler
        // return immediately.
        co_await std::move(envio);
    } catch (...) {
        error = std::current_exception();
    }
    // The screen may be closed while the printer is busy; the QPointer is then null and no notice
    // is shown.
    if (!pantalla) co_return;
    if (error)
        avisar(pantalla, mensajePrueba<ErrorPropio>(error));
    else
        avisar(pantalla, QStringLiteral("Impresión de prueba enviada."), true);
}

} // namespace

PantallaImpresora::PantallaImpresora(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaImpresora"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(QStringLiteral("Impresora"), this));
    _vistas = new QStackedWidget(this);
    fuera->addWidget(_vistas, 1);

    // The waiting page is added first, so index 0 is the loading view that cargando() checks and
    // index 1 is the form added at the end.
    _cargando = agregarPaginaEspera(_vistas);

    auto* form = new QWidget(_vistas);
    QVBoxLayout* columna = Formulario::columnaCentrada(form, 640);
    columna->setSpacing(10);
    _modo = new Chips(Chips::Unica, form);
    _modo->setObjectName(QStringLiteral("chipsModo"));
    _modo->agregar(QStringLiteral("Red (IP)"));
    _modo->agregar(QStringLiteral("USB"));
    // Network is preselected here, and _leerAjustes sets the real mode after the settings load.
    _modo->fijarSeleccion({0});
    connect(_modo, &Chips::seleccionCambiada, this, &PantallaImpresora::_mostrarModo);
    columna->addWidget(_modo);

    auto* filaGaveta = new QHBoxLayout;
    auto* textosGaveta = new QVBoxLayout;
    textosGaveta->setSpacing(0);
    auto* tituloGaveta = texto(textosGaveta, QStringLiteral("Abrir la gaveta al imprimir"),
                               QStringLiteral("tituloFila"), form);
    texto(textosGaveta, QStringLiteral("Si el cajón de dinero está conectado a la impresora."),
          QStringLiteral("secundario"), form);
    filaGaveta->addLayout(textosGaveta, 1);
    _gaveta = new Interruptor(form);
    _gaveta->setObjectName(QStringLiteral("interruptorGaveta"));
    // Junto a textos que se parten en líneas el alto sugerido no basta: se encogería.
    _gaveta->setFixedSize(_gaveta->sizeHint());
    tituloGaveta->setBuddy(_gaveta);
    filaGaveta->addWidget(_gaveta, 0, Qt::AlignVCenter);
    columna->addLayout(filaGaveta);
    // Se guarda al momento: no espera al "Guardar" de ninguna de las dos formas.
    connect(_gaveta, &Interruptor::toggled, this,
            [](bool si) { Ajustes::de().fijar(QStringLiteral("impresora_abre_gaveta"), si); });

    _formas = new QStackedWidget(form);
    // Page 0 is the network form and page 1 the USB form; _mostrarModo relies on this order.
    _formas->addWidget(_formaRed(_formas));
    _formas->addWidget(_formaUsb(_formas));
    columna->addWidget(_formas);
    columna->addStretch();
    _vistas->addWidget(form);

    // Loading starts without blocking the constructor, and the form stays behind the waiting page
    // until _leerAjustes switches pages.
    tarin::lanzar(_abrir());
}

QWidget* PantallaImpresora::_formaRed(QWidget* padre)
{
    auto* t = new Tarjeta(QStringLiteral("Impresora de esta caja"), padre);
    QVBoxLayout* caja = t->cuerpo();
    texto(caja,
          QStringLiteral(
              "Cada caja tiene su propia impresora. Tarín imprime directo por su IP (sin puente ni PC "
              "extra). Escribe la IP que tiene la impresora en la red."),
          QStringLiteral("secundario"), t);
    caja->addWidget(
        tarjetaEstado(_estadoRedTitulo, _estadoRedLinea, _olvidarRedBoton, QStringLiteral("Red"), t));
    connect(_olvidarRedBoton, &QPushButton::clicked, this, &PantallaImpresora::_olvidarRed);

    // Dirección y puerto lado a lado: la forma entera cabe en una caja de 768 sin desplazarse.
    auto* campos = new QHBoxLayout;
    auto* colIp = new QVBoxLayout;
    auto* colPuerto = new QVBoxLayout;
    _ip = Formulario::campo(colIp, QStringLiteral("IP de la impresora"), QStringLiteral("192.168.1.50"),
                            QStringLiteral("campoIp"));
    _puerto = Formulario::campo(colPuerto, QStringLiteral("Puerto (casi siempre 9100)"),
                                QStringLiteral("9100"), QStringLiteral("campoPuerto"));
    // The field is filled with 9100, so an untouched form carries that port when saved or tested.
    _puerto->setText(QStringLiteral("9100"));
    _puerto->setInputMethodHints(Qt::ImhDigitsOnly);
    campos->addLayout(colIp, 3);
    campos->addLayout(colPuerto, 2);
    caja->addLayout(campos);
    // The status line is rebuilt from the current fields on every edit, so once a printer is saved
    // it also shows unsaved changes.
    connect(_ip, &QLineEdit::textChanged, this, &PantallaImpresora::_pintarEstadoRed);
    connect(_puerto, &QLineEdit::textChanged, this, &PantallaImpresora::_pintarEstadoRed);

    _anchoRedChips = chipsAncho(caja, QStringLiteral("chipsAnchoRed"), t);
    connect(_anchoRedChips, &Chips::seleccionCambiada, this, &PantallaImpresora::_pintarEstadoRed);

    QPushButton* guardar = nullptr;
    QPushButton* probar = nullptr;
    filaBotones(caja, guardar, probar, QStringLiteral("Red"), t);
    connect(guardar, &QPushButton::clicked, this, &PantallaImpresora::_guardarRed);
    // Pressing Enter in the IP field saves, just like the button.
    connect(_ip, &QLineEdit::returnPressed, this, &PantallaImpresora::_guardarRed);
    connect(probar, &QPushButton::clicked, this, &PantallaImpresora::_probarRed);
    // Paints the unsaved state for now; _leerAjustes repaints once the settings arrive.
    _pintarEstadoRed();
    return t;
}

QWidget* PantallaImpresora::_formaUsb(QWidget* padre)
{
    auto* t = new Tarjeta(QStringLiteral("Impresora USB de esta caja"), padre);
    QVBoxLayout* caja = t->cuerpo();
    texto(caja, kExplicaUsb, QStringLiteral("secundario"), t);
    caja->addWidget(
        tarjetaEstado(_estadoUsbTitulo, _estadoUsbLinea, _olvidarUsbBoton, QStringLiteral("Usb"), t));
    connect(_olvidarUsbBoton, &QPushButton::clicked, this, &PantallaImpresora::_olvidarUsb);

    auto* etiqueta = texto(caja, QStringLiteral("Impresora instalada"), QStringLiteral("etiquetaCampo"), t);
    auto* fila = new QHBoxLayout;
    _lista = new QComboBox(t);
    _lista->setObjectName(QStringLiteral("listaImpresoras"));
    _lista->setMinimumHeight(40);
    etiqueta->setBuddy(_lista);
    fila->addWidget(_lista, 1);
    auto* actualizar = new QPushButton(QStringLiteral("Actualizar lista"), t);
    actualizar->setObjectName(QStringLiteral("botonActualizarLista"));
    actualizar->setProperty("rol", QStringLiteral("secundario"));
    fila->addWidget(actualizar);
    caja->addLayout(fila);
    // Only a user pick updates _seleccion. The bounds check keeps an index outside the cached
    // _instaladas list from being read.
    connect(_lista, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < _instaladas.size()) _seleccion = _instaladas.at(i);
    });
    // The refresh runs as a detached task so the click handler returns right away.
    connect(actualizar, &QPushButton::clicked, this, [this] { tarin::lanzar(_actualizarLista()); });

    _anchoUsbChips = chipsAncho(caja, QStringLiteral("chipsAnchoUsb"), t);
    connect(_anchoUsbChips, &Chips::seleccionCambiada, this, &PantallaImpresora::_pintarEstadoUsb);

    QPushButton* guardar = nullptr;
    QPushButton* probar = nullptr;
    filaBotones(caja, guardar, probar, QStringLiteral("Usb"), t);
    connect(guardar, &QPushButton::clicked, this, &PantallaImpresora::_guardarUsb);
    connect(probar, &QPushButton::clicked, this, &PantallaImpresora::_probarUsb);
    _pintarEstadoUsb();
    return t;
}

bool PantallaImpresora::cargando() const
{
    // Index 0 is the waiting page, added first in the constructor.
    return _vistas->currentIndex() == 0;
}

PantallaImpresora::Modo PantallaImpresora::modo() const
{
    // Chip 1 is USB; any other index counts as network.
    return _modo->elegido() == 1 ? Modo::Usb : Modo::Red;
}

int PantallaImpresora::puertoEnPantalla() const
{
    bool ok = false;
    const int p = _puerto->text().trimmed().toInt(&ok);
    // Example: "  9101 " gives 9101, while "abc", "0" or "-5" fall back to ImpresoraRed::kPuerto.
    return ok && p > 0 ? p : ImpresoraRed::kPuerto;
}

int PantallaImpresora::_anchoRed() const
{
    return anchoDe(_anchoRedChips);
}
int PantallaImpresora::_anchoUsb() const
{
    return anchoDe(_anchoUsbChips);
}

QCoro::Task<> PantallaImpresora::_abrir()
{
    // Lets the coroutine tell whether the screen was destroyed while the worker thread was listing
    // printers.
    QPointer vivo(this);
    // La lista del sistema puede tardar (CUPS, la cola de Windows): se pide fuera de la pantalla.
    const QStringList instaladas = co_await QtConcurrent::run(&ImpresoraUsb::listar);
    if (!vivo) co_return;
    _leerAjustes(instaladas);
}

void PantallaImpresora::_leerAjustes(const QStringList& instaladas)
{
    {
        // Blocks toggled during the load, so restoring the saved preference does not write it
        // straight back to the settings.
        const QSignalBlocker quieto(_gaveta);
        _gaveta->setChecked(abreGavetaPref());
    }
    const auto red = ImpresoraRed::guardada();
    _redGuardada = red.has_value();
    // The fields are filled only when a network printer is saved; otherwise they keep port 9100
    // and the 80 mm chip.
    if (red) {
        _ip->setText(red->ip);
        _puerto->setText(QString::number(red->port));
        fijarAncho(_anchoRedChips, red->anchoMm);
    }
    _usbGuardada = ImpresoraUsb::guardada();
    fijarAncho(_anchoUsbChips, ImpresoraUsb::anchoMm());
    _seleccion = _usbGuardada;
    // With no saved USB printer, the first installed one is preselected, so saving or testing
    // works without touching the list.
    if (!_seleccion && !instaladas.isEmpty()) _seleccion = instaladas.first();
    _llenarLista(instaladas);
    // USB mode opens only when a USB printer is saved and no network one is; with both saved, the
    // network form shows first.
    _modo->fijarSeleccion({_usbGuardada && !red ? 1 : 0});
    _mostrarModo();
    _pintarEstadoRed();
    _pintarEstadoUsb();
    // The spinner stops before the form page is shown.
    _cargando->detener();
    _vistas->setCurrentIndex(1);
}

void PantallaImpresora::_mostrarModo()
{
    _formas->setCurrentIndex(modo() == Modo::Usb ? 1 : 0);
}

void PantallaImpresora::_pintarEstadoRed()
{
    // The forget button is visible only while something is saved.
    _olvidarRedBoton->setVisible(_redGuardada);
    if (!_redGuardada) {
        _estadoRedTitulo->setText(QStringLiteral("Sin impresora"));
        _estadoRedLinea->setText(QStringLiteral("Aún no la has configurado"));
        return;
    }
    _estadoRedTitulo->setText(QStringLiteral("Configurada"));
    _estadoRedLinea->setText(
        QStringLiteral("%1:%2 · %3 mm").arg(_ip->text().trimmed()).arg(puertoEnPantalla()).arg(_anchoRed()));
}

void PantallaImpresora::_pintarEstadoUsb()
{
    _olvidarUsbBoton->setVisible(_usbGuardada.has_value());
    // The saved printer name doubles as the card title.
    _estadoUsbTitulo->setText(_usbGuardada.value_or(QStringLiteral("Sin impresora")));
    _estadoUsbLinea->setText(_usbGuardada ? QStringLiteral("Configurada · %1 mm").arg(_anchoUsb())
                                          : QStringLiteral("Aún no la has configurado"));
}

void PantallaImpresora::_llenarLista(const QStringList& instaladas)
{
    // The list is cached so the activated handler can map a row index back to a name.
    _instaladas = instaladas;
    _lista->clear();
    _lista->addItems(instaladas);
    // La elección se muestra solo si el sistema todavía la tiene.
    _lista->setCurrentIndex(_seleccion ? int(instaladas.indexOf(*_seleccion)) : -1);
}

void PantallaImpresora::_guardarRed()
{
    const QString ip = _ip->text().trimmed();
    if (ip.isEmpty()) {
        avisar(this, QStringLiteral("Escribe la IP de la impresora (ej. 192.168.1.50)."));
        return;
    }
    // Saving does not test the connection; the only check is that the IP is not empty.
    ImpresoraRed::recordar(ip, _anchoRed(), puertoEnPantalla());
    // The local flag is set directly instead of rereading the settings.
    _redGuardada = true;
    _pintarEstadoRed();
    avisar(this, QStringLiteral("Impresora de esta caja guardada."), true);
}

void PantallaImpresora::_probarRed()
{
    const QString ip = _ip->text().trimmed();
    if (ip.isEmpty()) {
        avisar(this, QStringLiteral("Escribe la IP primero."));
        return;
    }
    const int puerto = puertoEnPantalla();
    avisar(this, QStringLiteral("Enviando prueba a %1:%2...").arg(ip).arg(puerto));
    // IP, width and port are read now, so edits made while the test runs do not change it.
    tarin::lanzar(
        esperarPrueba<ImpresoraRedError>(this, ImpresoraRed::imprimirPrueba(ip, _anchoRed(), puerto)));
}

void PantallaImpresora::_olvidarRed()
{
    ImpresoraRed::olvidar();
    _ip->clear();
    // The port field goes back to the default instead of being emptied like the IP.
    _puerto->setText(QString::number(ImpresoraRed::kPuerto));
    _redGuardada = false;
    _pintarEstadoRed();
    avisar(this, QStringLiteral("Impresora olvidada."));
}

QCoro::Task<> PantallaImpresora::_actualizarLista()
{
    QPointer vivo(this);
    const QStringList instaladas = co_await QtConcurrent::run(&ImpresoraUsb::listar);
    if (!vivo) co_return;
    // An existing choice is kept even if the refreshed list no longer has it, and _llenarLista
    // then shows no row selected.
    if (!_seleccion && !instaladas.isEmpty()) _seleccion = instaladas.first();
    _llenarLista(instaladas);
    // Only an empty result is reported; a refresh that finds printers stays silent.
    if (instaladas.isEmpty()) avisar(this, kSinInstaladas);
}

void PantallaImpresora::_guardarUsb()
{
    // Nothing is chosen until a saved name, a non-empty list or a user pick has set _seleccion.
    if (!_seleccion) {
        avisar(this, QStringLiteral("Elige una impresora de la lista."));
        return;
    }
    ImpresoraUsb::recordar(*_seleccion, _anchoUsb());
    // The trimmed name becomes both the saved and the selected value, matching what
    // ImpresoraUsb::recordar stores.
    _usbGuardada = _seleccion->trimmed();
    _seleccion = _usbGuardada;
    _pintarEstadoUsb();
    avisar(this, QStringLiteral("Impresora USB de esta caja guardada."), true);
}

void PantallaImpresora::_probarUsb()
{
    if (!_seleccion) {
        avisar(this, QStringLiteral("Elige una impresora primero."));
        return;
    }
    avisar(this, QStringLiteral("Enviando prueba a \"%1\"...").arg(*_seleccion));
    tarin::lanzar(
        esperarPrueba<ImpresoraUsbError>(this, ImpresoraUsb::imprimirPrueba(*_seleccion, _anchoUsb())));
}

void PantallaImpresora::_olvidarUsb()
{
    ImpresoraUsb::olvidar();
    // _seleccion is left as it was, so the same printer can be saved again without picking it.
    _usbGuardada.reset();
    _pintarEstadoUsb();
    avisar(this, QStringLiteral("Impresora USB olvidada."));
}
