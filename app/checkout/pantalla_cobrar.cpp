/*
 * Drives the checkout screen: it builds the screen, loads server flags and company data in the
 * background, charges the sale and chooses what comes next. _cobrar validates the fields and
 * snapshots the sale into a queue record. It resolves a partner from the typed document when there
 * is one, then calls registrarVenta. Success, or a network failure that was queued offline, leads
 * to _terminar, which swaps this screen for PantallaHecho. Other failures show in the error
 * notice. Every coroutine holds a QPointer because the screen may close while it awaits.
 */
#include "app/checkout/pantalla_cobrar.h"

#include "app/checkout/pantalla_hecho.h"
#include "app/platform/selector_imagen.h"
#include "app/shell/navegador.h"
#include "app/ui/adaptable.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/capa.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "core/selling/catalogo_sin_red.h"
#include "core/async/espera.h"
#include "core/checkout/cola_offline.h"
#include "core/platform/reloj.h"
#include "core/selling/cliente_busca.h"
#include "core/shell/tarin.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Turns a map keyed by integer id into a JSON object keyed by the id's decimal string, since JSON
// object keys must be strings.
QJsonObject objetoDe(const MapaCarrito& m)
{
    QJsonObject o;
    for (const auto& [id, v] : m)
        o.insert(QString::number(id), v);
    return o;
}

} // namespace

PantallaCobrar::PantallaCobrar(OdooPtr odoo, ContenidoCarrito carrito, DatosVenta venta,
                               std::optional<int> cajeroId, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _carrito(std::move(carrito)), _venta(std::move(venta)),
      _cajeroId(cajeroId), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("pantallaCobrar"));
    setFocusPolicy(Qt::StrongFocus);
    // Lo que salió del espejo sin servidor se cobra al precio mostrado: la venta lo lleva fijo.
    CatalogoSinRed::de().fijarPreciosDelEspejo(_carrito);
    _raiz = new QVBoxLayout(this);
    _raiz->setContentsMargins(0, 0, 0, 0);
    _raiz->setSpacing(0);
    _raiz->addWidget(new BarraApp(QStringLiteral("Cobrar"), this));

    // The order matters. The blocks must exist before _aplicarForma reparents them, and _forma
    // must exist before the first _aplicarForma because _refrescar reads _forma->ancha().
    _crearBloques();
    _forma = new Adaptable(this);
    connect(_forma, &Adaptable::formaCambiada, this, &PantallaCobrar::_aplicarForma);
    _aplicarForma(_forma->ancha());

    // Tres pedidos independientes; cada fallo deja el valor inicial
    tarin::lanzar(_cargarFeatures());
    tarin::lanzar(_cargarEcf());
    tarin::lanzar(_cargarEmpresa());
}

QString PantallaCobrar::error() const { return _error->texto(); }

double PantallaCobrar::recibido() const { return Cobro::leerRecibido(_campoRecibido->text()); }

std::optional<double> PantallaCobrar::vuelto() const { return Cobro::vuelto(_metodo, recibido(), total()); }

// A request for credit is ignored while credit is not enabled, so _metodo can only become credit
// once _creditoHabilitado is set.
void PantallaCobrar::elegirMetodo(Metodo m)
{
    if (m == Metodo::credito && !_creditoHabilitado) return;
    _metodo = m;
    _refrescar();
}

// --- Pedidos de arranque ---

QCoro::Task<> PantallaCobrar::_cargarFeatures()
{
    // If the screen was destroyed during the await, the QPointer is null and the coroutine stops
    // before touching any member.
    QPointer vivo(this);
    const auto f = co_await _odoo->features();
    if (!vivo) co_return;
    _creditoHabilitado = f.value(QStringLiteral("credito"));
    // The whole form is rebuilt, not just refreshed, because _selectorMetodos only creates the
    // credit button when the flag is on.
    _aplicarForma(_forma->ancha());
}

QCoro::Task<> PantallaCobrar::_cargarEcf()
{
    QPointer vivo(this);
    const bool emite = co_await _odoo->emiteEcf();
    if (!vivo) co_return;
    _emiteEcf = emite;
    _aplicarForma(_forma->ancha());
}

QCoro::Task<> PantallaCobrar::_cargarEmpresa()
{
    QPointer vivo(this);
    std::optional<DatosEmpresa> d;
    try {
        d = co_await _odoo->datosEmpresa();
    } catch (...) {
    }
    // A failed or thrown request leaves _datosEmpresa empty. _datos then names the store from
    // _empresa or "Mi tienda".
    if (!vivo || !d) co_return;
    _datosEmpresa = *d;
}

// --- Cobro ---

QCoro::Task<> PantallaCobrar::_cobrar()
{
    // Guards against a second charge started from the button, Enter or the keyboard while one is
    // still running.
    if (_cobrando) co_return;
    const auto invalido = Cobro::validar(_metodo, _campoNombre->text(), _campoWhatsapp->text(), _emiteEcf, _tipoEcf,
                                         _campoRnc->text());
    if (invalido) {
        _error->fijarTexto(*invalido);
        co_return;
    }
    // Un identificador por venta: si la respuesta se pierde y la venta se manda otra vez desde la cola,
    // el servidor la reconoce y no la registra dos veces.
    if (_uuid.isEmpty()) _uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // This flag drives the spinner and the disabled button through the _refrescar that follows.
    _cobrando = true;
    _error->fijarTexto({});
    _refrescar();

    QPointer vivo(this);
    const QString documento = _campoRnc->text().trimmed();
    const QString metodo = Cobro::valor(_metodo);
    std::optional<QJsonObject> credito;
    if (_metodo == Metodo::credito)
        credito = QJsonObject{{QStringLiteral("cliente"), _campoNombre->text().trimmed()},
                              {QStringLiteral("whatsapp"), _campoWhatsapp->text().trimmed()},
                              {QStringLiteral("plazo_dias"), _plazoDias}};
    std::optional<QString> soporte;
    if (_soporte) soporte = QString::fromLatin1(_soporte->toBase64());
    std::optional<QString> ecf;
    if (_emiteEcf) ecf = _tipoEcf;
    // Everything the request needs is copied into locals before the first co_await. The coroutine
    // then never reads members of a screen that may be gone after the await.
    std::optional<int> partner = _venta.partnerId;
    const OdooPtr odoo = _odoo;
    const ContenidoCarrito carrito = _carrito;
    const std::optional<QString> nota = _venta.nota;
    const std::optional<int> cajero = _cajeroId;
    const QString uuid = _uuid;

    // El registro de la cola se arma antes de mandar: si la pantalla muere mientras tanto y la venta
    // falla por red, se encola igual con lo que ya se tenía.
    const QJsonObject registro = _registroCola();

    std::optional<ResultadoVenta> resultado;
    std::exception_ptr fallo;
    try {
        // When a document was typed, the partner it resolves to replaces the sale's own partner
        // for this request.
        if (!documento.isEmpty()) {
            const int delDocumento = co_await odoo->partnerDeDocumento(documento);
            partner = delDocumento;
        }
        resultado = co_await odoo->registrarVenta(carrito.items, metodo, nota, partner, carrito.descuentos,
                                                  carrito.precios, soporte, credito, cajero, ecf, uuid);
    } catch (...) {
        fallo = std::current_exception();
    }
    // With the screen gone, only a network failure is queued. Every other outcome is dropped,
    // because there is no screen left to report it on.
    if (!vivo) {
        // La pantalla se cerró a mitad: una venta sin red no se pierde igual
        if (!resultado && ColaOffline::esErrorDeRed(fallo)) {
            try {
                ColaOffline::de().encolar(registro, *odoo);
            } catch (...) {
            }
        }
        co_return;
    }
    if (resultado) {
        _cobrando = false;
        _terminar(_datos(*resultado), false);
        co_return;
    }
    if (ColaOffline::esErrorDeRed(fallo)) {
        try {
            // En disco antes de mostrar la venta hecha
            ColaOffline::de().encolar(registro, *odoo);
        } catch (...) {
            // El almacén no escribió: la venta sigue en pantalla
            _cobrando = false;
            _error->fijarTexto(textoDeError(std::current_exception()));
            _refrescar();
            co_return;
        }
        _cobrando = false;
        // The sale goes out as pending with sinConexion set, so the done screen can show that it
        // was stored offline.
        _terminar(_datos(ResultadoVenta::pendiente()), true);
        co_return;
    }
    // A failure that is not a network error keeps _uuid. A retry then sends the same identifier.
    _cobrando = false;
    _error->fijarTexto(textoDeError(fallo));
    _refrescar();
}

// A snapshot of the sale as one JSON object: a millisecond timestamp from Reloj, the cart maps,
// the method and the credit data. Absent optional values are stored as JSON null rather than left
// out.
QJsonObject PantallaCobrar::_registroCola() const
{
    QJsonObject r;
    r.insert(QStringLiteral("ts"), Reloj::de().ahora().toMSecsSinceEpoch());
    r.insert(QStringLiteral("items"), objetoDe(_carrito.items));
    r.insert(QStringLiteral("descuentos"), objetoDe(_carrito.descuentos));
    r.insert(QStringLiteral("precios"), objetoDe(_carrito.precios));
    r.insert(QStringLiteral("metodoPago"), Cobro::valor(_metodo));
    r.insert(QStringLiteral("nota"), _venta.nota ? QJsonValue(*_venta.nota) : QJsonValue());
    r.insert(QStringLiteral("partnerId"), _venta.partnerId ? QJsonValue(*_venta.partnerId) : QJsonValue());
    r.insert(QStringLiteral("cajeroId"), _cajeroId ? QJsonValue(*_cajeroId) : QJsonValue());
    r.insert(QStringLiteral("soporteB64"),
             _soporte ? QJsonValue(QString::fromLatin1(_soporte->toBase64())) : QJsonValue());
    if (_metodo == Metodo::credito)
        r.insert(QStringLiteral("credito"), QJsonObject{{QStringLiteral("cliente"), _campoNombre->text().trimmed()},
                                                        {QStringLiteral("whatsapp"), _campoWhatsapp->text().trimmed()},
                                                        {QStringLiteral("plazo_dias"), _plazoDias}});
    else
        r.insert(QStringLiteral("credito"), QJsonValue());
    r.insert(QStringLiteral("uuid"), _uuid);
    return r;
}

// When there is a navigator, it shows the done screen and removes this one with true. Without one,
// the done screen is discarded and the screen closes itself with true.
void PantallaCobrar::_terminar(const DatosRecibo& recibo, bool sinConexion)
{
    auto* hecho = new PantallaHecho(recibo, sinConexion);
    if (Navegador* nav = navegador()) {
        // La venta hecha ocupa el lugar del cobro; la pantalla de venta recibe true y limpia su carrito
        nav->mostrar(hecho);
        nav->sacar(this, true);
    } else {
        hecho->deleteLater();
        cerrar(true);
    }
}

// The store name comes from the server's company name, then from _empresa when it is not blank,
// then "Mi tienda". The received amount is recorded only for cash above zero.
DatosRecibo PantallaCobrar::_datos(const ResultadoVenta& resultado) const
{
    DatosRecibo d;
    if (_datosEmpresa && !_datosEmpresa->nombre.isEmpty())
        d.tienda = _datosEmpresa->nombre;
    else if (!_empresa.trimmed().isEmpty())
        d.tienda = _empresa;
    else
        d.tienda = QStringLiteral("Mi tienda");
    if (_datosEmpresa) {
        d.rnc = _datosEmpresa->rnc;
        d.direccion = _datosEmpresa->direccion;
        d.telefono = _datosEmpresa->telefono;
    }
    d.items = _carrito.items;
    d.articulos = _carrito.conocidos;
    d.descuentos = _carrito.descuentos;
    d.precios = _carrito.precios;
    d.cliente = _venta.partnerNombre;
    const double r = recibido();
    if (_metodo == Metodo::efectivo && r > 0) d.recibido = r;
    d.vuelto = vuelto();
    d.total = total();
    d.pago = Cobro::etiquetaPago(_metodo, _campoNombre->text(), _plazoDias);
    d.venta = resultado;
    return d;
}

// An empty document, or a search already in flight, does nothing. Otherwise it clears the old
// result, shows the spinner, awaits buscarRnc and then shows either the found name or an error
// message.
QCoro::Task<> PantallaCobrar::_buscarRnc()
{
    const QString documento = _campoRnc->text().trimmed();
    if (documento.isEmpty() || _buscandoRnc) co_return;
    QPointer vivo(this);
    _buscandoRnc = true;
    _resultadoRnc->clear();
    _marcaRnc->hide();
    _refrescar();
    const OdooPtr odoo = _odoo;
    std::optional<RncInfo> info;
    QString fallo;
    try {
        info = co_await odoo->buscarRnc(documento);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    _buscandoRnc = false;
    // The green mark shows only when a result came back with ok set.
    _marcaRnc->setVisible(info && info->ok);
    if (info && info->ok) {
        _resultadoRnc->setText(info->nombre);
        _resultadoRnc->setProperty("rol", QStringLiteral("textoExito"));
    } else {
        // A result that came back without ok shows its own mensaje. A thrown error shows the error
        // text captured in the catch.
        _resultadoRnc->setText(info ? info->mensaje : fallo);
        _resultadoRnc->setProperty("rol", QStringLiteral("textoError"));
    }
    _resultadoRnc->style()->unpolish(_resultadoRnc);
    _resultadoRnc->style()->polish(_resultadoRnc);
    _refrescar();
}

QCoro::Task<> PantallaCobrar::_elegirSoporte()
{
    QPointer vivo(this);
    const std::optional<QByteArray> bytes = co_await SelectorImagen::de().elegir(this);
    if (!vivo || !bytes) co_return;
    // When the picked bytes cannot be prepared, the user sees an error notice and any previous
    // image stays as it was.
    const auto listo = Cobro::prepararSoporte(*bytes);
    if (!listo) {
        Aviso::mostrar(this, QStringLiteral("No se pudo leer la imagen."), Aviso::Error);
        co_return;
    }
    _soporte = *listo;
    _refrescarSoporte();
}

// --- Teclado físico ---

void PantallaCobrar::keyPressEvent(QKeyEvent* e)
{
    // Con un diálogo u hoja encima, las teclas son de esa capa
    const auto capas = findChildren<Capa*>();
    const bool capaAbierta = std::any_of(capas.begin(), capas.end(), [](Capa* c) { return c->isVisible(); });
    // Enter y Escape son de la pantalla solo cuando el foco es suyo: dentro de un campo, Enter es del
    // campo (cada uno sabe qué hace con él) y Escape solo le quita el foco, sin tirar lo escrito.
    QWidget* foco = QApplication::focusWidget();
    // Only a line edit inside this screen counts as a field. Focus on a button or a combo box
    // falls through to the screen's own handling of Enter and Escape.
    const bool enCampo = foco && foco != this && isAncestorOf(foco) && qobject_cast<QLineEdit*>(foco);
    if (!capaAbierta && enCampo) {
        if (e->key() == Qt::Key_Escape) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
        // Enter that reaches the screen from a line edit is dropped here. Otherwise the screen
        // would charge again after the field's own returnPressed handler has already acted.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    }
    if (!capaAbierta) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (!_cobrando) tarin::lanzar(_cobrar());
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            // Escape closes with false, and only when puedeVolver allows leaving.
            if (puedeVolver()) cerrar(false);
            return;
        }
    }
    Pantalla::keyPressEvent(e);
}

void PantallaCobrar::_tecla(const QString& t)
{
    // Cobro::teclaRecibido produces the new text from the current text and the key. The resulting
    // textChanged signal refreshes the change label.
    _campoRecibido->setText(Cobro::teclaRecibido(_campoRecibido->text(), t));
}
