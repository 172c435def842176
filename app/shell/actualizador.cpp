/*
 * Checks the published version manifest and acts on it. _consultar fetches the JSON with a
 * 12-second transfer timeout and _leer maps it to a four-key hash. revisar then either blocks the
 * program with a dialog that cannot be closed, when the running version is below the minimum, or
 * offers the newer one in a notice. buscar only offers, and it gives feedback either way. Choosing
 * to update opens _DescargaDialog, which streams the installer to the data folder, checks its
 * signature, launches it and calls Instalador::salir 400 ms later. When that dialog does not
 * answer 1, _actualizar opens the URL in the browser instead.
 */
#include "app/shell/actualizador.h"

#include "app/platform/abrir_enlace.h"
#include "app/platform/instalador.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_progreso.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/async/espera.h"
#include "core/async/red.h"
#include "core/platform/ajustes.h"
#include "core/server/servicio.h"
#include "core/shell/tarin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Texto recortado; null, false o lo que no es texto ni número cuenta como ausente.
QString texto(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isString()) return v.toString().trimmed();
    // A number goes through QVariant, so an unquoted 2 in the manifest becomes the text "2"
    // instead of being dropped.
    if (v.isDouble()) return v.toVariant().toString().trimmed();
    return {};
}

// Diálogos que tapan todo el programa (también la barra de abajo y lo que se abra encima).
QWidget* anfitrionTotal(QWidget* pantalla)
{
    // When no navigator holds the screen, the screen itself hosts the dialog.
    if (Navegador* nav = Navegador::de(pantalla)) return nav;
    return pantalla;
}

// El bloqueo no se cierra: ni Escape, ni el velo, ni un cierre pedido al widget.
class BloqueoDialog : public Dialogo
{
public:
    using Dialogo::Dialogo;

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// La versión viene del manifiesto y va al nombre del archivo: solo caracteres que no cambian la ruta.
QString versionParaArchivo(const QString& v)
{
    QString limpia;
    // Non-ASCII letters count as unsafe too, so "1.4.0 beta/2" becomes "1.4.0-beta-2" and "é"
    // becomes "-".
    for (const QChar c : v)
        limpia += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'+' || c == u'_' ? c : u'-';
    // Every character maps to itself or to a dash, so only an empty version leaves limpia empty
    // and falls back to "nueva".
    return limpia.isEmpty() ? QStringLiteral("nueva") : limpia;
}

// These are the errors where the server or proxy could not be reached at all. The download shows a
// no-connection message for them and Qt's own error text for every other error.
bool esFallaDeConexion(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

// The first three dot-separated parts are compared as numbers, so "1.10.0" is newer than "1.9.3"
// because 10 > 9. A missing, blank or non-numeric part counts as 0, which makes "2" equal to
// "2.0.0". A fourth part never decides.
int Actualizador::_cmp(const QString& a, const QString& b)
{
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    const auto parte = [](const QStringList& p, int i) {
        if (i >= p.size()) return 0LL;
        bool ok = false;
        const long long n = p.at(i).trimmed().toLongLong(&ok);
        return ok ? n : 0LL;
    };
    for (int i = 0; i < 3; ++i) {
        const long long x = parte(pa, i);
        const long long y = parte(pb, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// win_latest is used whenever it is present and not null, even when it is empty or is not text. In
// that case texto yields an empty "latest", and no offer is made. "latest" is read only when
// win_latest is absent or null.
Actualizador::Manifiesto Actualizador::_leer(const QJsonObject& o)
{
    const QJsonValue win = o.value(QStringLiteral("win_latest"));
    const bool sinWin = win.isUndefined() || win.isNull();
    return {{QStringLiteral("latest"), texto(o, sinWin ? "latest" : "win_latest")},
            {QStringLiteral("url"), texto(o, "win_url")},
            {QStringLiteral("min"), texto(o, "min_required")},
            {QStringLiteral("notas"), texto(o, "notes")}};
}

QString Actualizador::versionActual()
{
    // A function-local static is computed on the first call only. The build-time TARIN_VERSION is
    // used when the application version was never set.
    static const QString version = QCoreApplication::applicationVersion().isEmpty()
                                       ? QStringLiteral(TARIN_VERSION)
                                       : QCoreApplication::applicationVersion();
    return version;
}

QString Actualizador::direccionManifiesto()
{
    // If building this address throws, _consultar catches the exception and returns its message as
    // the error.
    return Servicio::baseWeb() + QStringLiteral("/app/version.json");
}

QCoro::Task<Actualizador::Consulta> Actualizador::_consultar(QWidget* dueno)
{
    Consulta c;
    QString direccion;
    try {
        direccion = direccionManifiesto();
    } catch (const std::exception& e) {
        c.error = QString::fromUtf8(e.what());
        co_return c;
    }
    // La red cuelga de la pantalla: si la pantalla muere, la respuesta muere y la corrutina termina.
    auto* red = new QNetworkAccessManager(dueno);
    QNetworkRequest pedido{QUrl(direccion)};
    // The transfer aborts after 12000 ms without data, so a stalled server ends as an error
    // instead of a check that never finishes.
    pedido.setTransferTimeout(12000);
    QNetworkReply* r = red->get(pedido);
    // A false result means the wait did not reach the end of the reply, and that is reported as an
    // interrupted check.
    if (!co_await tarin::esperarRespuesta(r)) {
        c.error = QStringLiteral("consulta interrumpida");
        co_return c;
    }
    // Status, body and error text are read before deleteLater. The manager's deferred deletion
    // also removes the reply, because the reply is the manager's child.
    const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray cuerpo = r->readAll();
    const QString falla = r->errorString();
    red->deleteLater();
    if (estado != 200) {
        // A status of 0 means no HTTP response arrived at all (for example, a DNS failure or a
        // timeout), so Qt's error text is used. Otherwise a 404 gives "HTTP 404".
        c.error = estado > 0 ? QStringLiteral("HTTP %1").arg(estado) : falla;
        co_return c;
    }
    // Invalid JSON gives a null document, which also fails isObject, so a malformed body and a
    // JSON array share this error.
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo);
    if (!doc.isObject()) {
        c.error = QStringLiteral("el manifiesto no es un objeto JSON");
        co_return c;
    }
    c.manifiesto = _leer(doc.object());
    co_return c;
}

QCoro::Task<bool> Actualizador::revisar(QWidget* pantalla)
{
    // The QPointer tells whether the screen was destroyed while the request was pending.
    QPointer vivo(pantalla);
    const QString actual = versionActual();
    const Consulta c = co_await _consultar(pantalla);
    // Failures here stay silent and answer true, so a missing network never blocks the program.
    if (!vivo || !c.error.isEmpty()) co_return true;
    const Manifiesto& m = c.manifiesto;
    // An empty min means there is no minimum. With current 1.2.0 and min 1.3, _cmp gives -1, so
    // the block dialog opens and false is returned before any offer of the latest.
    if (!m.value(QStringLiteral("min")).isEmpty() && _cmp(actual, m.value(QStringLiteral("min"))) < 0) {
        _bloquear(pantalla, actual, m);
        co_return false;
    }
    // A notice is shown only when the current version is strictly older. Equal or newer versions
    // are left alone.
    if (!m.value(QStringLiteral("latest")).isEmpty() && _cmp(actual, m.value(QStringLiteral("latest"))) < 0)
        _avisar(pantalla, m);
    co_return true;
}

QCoro::Task<> Actualizador::buscar(QWidget* pantalla)
{
    QPointer vivo(pantalla);
    const QString actual = versionActual();
    const Consulta c = co_await _consultar(pantalla);
    // If the screen is gone, nothing is shown at all.
    if (!vivo) co_return;
    if (!c.error.isEmpty()) {
        Aviso::mostrar(pantalla, QStringLiteral("No se pudo consultar la versión"), Aviso::Error, 4000);
        co_return;
    }
    const QString ultima = c.manifiesto.value(QStringLiteral("latest"));
    // An empty latest also leads to the up-to-date message, as does a current version equal to or
    // newer than latest.
    if (!ultima.isEmpty() && _cmp(actual, ultima) < 0)
        _avisar(pantalla, c.manifiesto);
    else
        Aviso::mostrar(pantalla, QStringLiteral("Ya tienes la versión más reciente (") + actual + u')');
}

void Actualizador::_avisar(QWidget* pantalla, const Manifiesto& m)
{
    const QString ultima = m.value(QStringLiteral("latest"));
    const QString notas = m.value(QStringLiteral("notas"));
    QString t = QStringLiteral("Hay una versión nueva (") + ultima + u')';
    if (!notas.isEmpty()) t += QStringLiteral(" — ") + notas;
    Aviso* aviso = Aviso::mostrar(pantalla, t, Aviso::Info, 8000);
    // When Aviso::mostrar gives no notice back, there is nothing to attach the Update action to.
    if (!aviso) return;
    const QString url = m.value(QStringLiteral("url"));
    QPointer<QWidget> p(pantalla);
    // The lambda holds a QPointer and copies of url and version, so a click after the screen is
    // destroyed does nothing.
    aviso->agregarAccion(QStringLiteral("Actualizar"), [p, url, ultima] {
        if (p) tarin::lanzar(_actualizar(p, url, ultima));
    });
}

Dialogo* Actualizador::_bloquear(QWidget* pantalla, const QString& actual, const Manifiesto& m)
{
    QWidget* anfitrion = anfitrionTotal(pantalla);
    auto* d = new BloqueoDialog(anfitrion, QString(), 440);
    d->setObjectName(QStringLiteral("dialogoBloqueo"));
    // Being non-dismissable, together with BloqueoDialog ignoring close events, keeps this dialog
    // up. The update button is its only action.
    d->fijarDescartable(false);
    auto* icono = new Etiqueta(d);
    icono->setPixmap(Iconos::imagen(Icono::actualizarApp, Colores::navy, 48));
    icono->setAlignment(Qt::AlignHCenter);
    d->cuerpo()->addWidget(icono);
    auto* titulo = Etiqueta::con(QStringLiteral("Actualización necesaria"), QStringLiteral("tituloDialogo"),
                                 QStringLiteral("tituloBloqueo"), d);
    titulo->setAlignment(Qt::AlignHCenter);
    d->cuerpo()->addWidget(titulo);
    const QString minima = m.value(QStringLiteral("min"));
    d->agregarTexto(QStringLiteral("Tu versión (") + actual + QStringLiteral(") ya no es compatible. Instala la ") +
                    minima + QStringLiteral(" para continuar."));
    if (!m.value(QStringLiteral("notas")).isEmpty()) {
        QLabel* notas = d->agregarTexto(m.value(QStringLiteral("notas")));
        notas->setProperty("rol", QStringLiteral("secundario"));
    }
    auto* boton = new QPushButton(QStringLiteral("Actualizar ahora"), d);
    boton->setObjectName(QStringLiteral("botonActualizarAhora"));
    d->cuerpo()->addWidget(boton);
    const QString url = m.value(QStringLiteral("url"));
    QPointer<QWidget> a(anfitrion);
    // The connection uses d as its context, so it ends with the dialog. The file is named after
    // the minimum version, while the URL is the same win_url that the notice uses.
    QObject::connect(boton, &QPushButton::clicked, d, [a, url, minima] {
        if (a) tarin::lanzar(_actualizar(a, url, minima));
    });
    d->abrir();
    return d;
}

QCoro::Task<> Actualizador::_actualizar(QWidget* pantalla, QString url, QString version)
{
    // A manifest without a URL gives nothing to download and no browser fallback either.
    if (url.isEmpty()) co_return;
    QPointer<QWidget> anfitrion(anfitrionTotal(pantalla));
    auto* d = new _DescargaDialog(anfitrion, url, version);
    d->abrir();
    // The answer is 1 after the installer starts, or after the browser path when installers cannot
    // run. It is 0 when a failed download is closed with Escape.
    const int r = co_await d->respuesta();
    // Sin la descarga terminada, queda la vía del navegador (salvo que el programa se esté cerrando).
    if (r != 1 && anfitrion) AbrirEnlace::de().abrir(QUrl(url));
}

// _red is parented to the dialog, so the download request is destroyed along with it.
_DescargaDialog::_DescargaDialog(QWidget* anfitrion, QString url, QString version)
    : Dialogo(anfitrion, QStringLiteral("Descargando ") + version, 420), _url(std::move(url)),
      _version(std::move(version)), _red(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("dialogoDescarga"));
    fijarDescartable(false);
    _barra = new BarraProgreso(_tarjeta);
    _barra->setObjectName(QStringLiteral("barraDescarga"));
    cuerpo()->addWidget(_barra);
    _linea = agregarTexto(QString());
    _linea->setObjectName(QStringLiteral("lineaDescarga"));
    _noCierres = agregarTexto(QStringLiteral("No cierres la app"));
    _noCierres->setProperty("rol", QStringLiteral("secundario"));
    _textoError = agregarTexto(QString());
    _textoError->setObjectName(QStringLiteral("errorDescarga"));
    _textoError->hide();
    _cerrar = agregarBoton(QStringLiteral("Cerrar"), 0);
    _cerrar->setObjectName(QStringLiteral("botonCerrarDescarga"));
    _cerrar->hide();
    // Drawing once before starting shows the indeterminate bar and "Iniciando…" while _total is
    // still 0.
    _redibujar();
    // The download starts from the constructor and runs detached. Its own QPointer guards every
    // step after the wait.
    tarin::lanzar(_descargar());
}

_DescargaDialog::~_DescargaDialog() = default;

QString _DescargaDialog::textoTamano(qint64 recibidos, qint64 total)
{
    // One MB is 1048576 bytes, shown with one decimal. 1572864 of 3145728 bytes gives "1.5 MB de
    // 3.0 MB".
    const auto mb = [](qint64 b) { return QString::number(double(b) / 1048576.0, 'f', 1) + QStringLiteral(" MB"); };
    return mb(recibidos) + QStringLiteral(" de ") + mb(total);
}

void _DescargaDialog::keyPressEvent(QKeyEvent* e)
{
    // Atrás solo después de una falla; mientras descarga no se sale.
    if (e->key() == Qt::Key_Escape) {
        // Before any failure Escape is swallowed. After one, Escape answers 0, which makes
        // _actualizar open the URL in the browser.
        if (!_error.isEmpty()) terminar(0);
        return;
    }
    Dialogo::keyPressEvent(e);
}

QCoro::Task<> _DescargaDialog::_descargar()
{
    QPointer vivo(this);
    QDir carpeta(Ajustes::carpetaDatos());
    // mkpath(".") creates the data folder when it does not exist yet.
    carpeta.mkpath(QStringLiteral("."));
    // Instaladores de descargas anteriores: ya no sirven.
    for (const QString& viejo : carpeta.entryList(QDir::Files))
        if (viejo.endsWith(QStringLiteral(".apk")) || viejo.endsWith(QStringLiteral(".exe"))) carpeta.remove(viejo);
    // The millisecond timestamp keeps each attempt's name distinct. Version 2.1.0 gives a name
    // ending in "-2.1.0-<milliseconds>.exe".
    _archivo = carpeta.filePath(QStringLiteral("Tarin-") + versionParaArchivo(_version) + u'-' +
                                QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".exe"));

    // unique_ptr closes and frees the file on every co_return, including early ones.
    auto archivo = std::make_unique<QFile>(_archivo);
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        _fallar(QStringLiteral("No se pudo descargar: ") + archivo->errorString());
        co_return;
    }
    QNetworkRequest pedido{QUrl(_url)};
    // Redirects are followed except those that go from HTTPS down to HTTP.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* r = _red->get(pedido);
    QString falla;
    QFile* f = archivo.get();
    // Cada trozo al disco apenas llega: la descarga no se guarda entera en memoria.
    const auto leer = [this, r, f, &falla] {
        // Once a failure is recorded, later data is read and discarded so it does not pile up in
        // the reply's buffer.
        if (!falla.isEmpty()) {
            r->readAll();
            return;
        }
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estado != 200) {
            // Qt ya cierra la respuesta de error por su cuenta; cortarla aquí también lo confunde.
            falla = QStringLiteral("El servidor respondió %1").arg(estado);
            r->readAll();
            return;
        }
        // Content-Length is read on the first good chunk. A missing or negative value leaves
        // _total at 0, which keeps the bar indeterminate.
        if (_total == 0) _total = qMax<qint64>(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        const QByteArray trozo = r->readAll();
        // On a short write the reply is aborted. The abort's own error is ignored later because
        // falla already holds the disk error.
        if (f->write(trozo) != trozo.size()) {
            falla = QStringLiteral("No se pudo descargar: ") + f->errorString();
            r->abort();
            return;
        }
        _recibidos += trozo.size();
        // 524288 of 2097152 bytes gives 0.25. The cap at 1 covers more bytes arriving than were
        // announced.
        if (_total >= 1) _progreso = qMin(1.0, double(_recibidos) / double(_total));
        _redibujar();
    };
    // The connection uses this as its context, so it drops if the dialog is destroyed during the
    // wait.
    const QMetaObject::Connection conexion = connect(r, &QNetworkReply::readyRead, this, leer);
    const bool fin = co_await tarin::esperarRespuesta(r);
    // If the dialog died or the wait did not complete, no member is touched.
    if (!vivo || !fin) co_return;
    // Disconnecting first and then reading what is left keeps the final buffered bytes from being
    // lost or read twice.
    disconnect(conexion);
    if (falla.isEmpty() && r->bytesAvailable() > 0) leer();
    if (falla.isEmpty()) {
        const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a real HTTP status other than 200 is reported as a server answer. A transport error
        // without a status falls to the error-code branch.
        if (estado > 0 && estado != 200)
            falla = QStringLiteral("El servidor respondió %1").arg(estado);
        else if (r->error() != QNetworkReply::NoError)
            falla = esFallaDeConexion(r->error()) ? QStringLiteral("Sin conexión para descargar la actualización")
                                                   : QStringLiteral("No se pudo descargar: ") + r->errorString();
    }
    r->deleteLater();
    // A failed flush also counts as a failure, and it deletes the partial file below.
    if (falla.isEmpty() && !archivo->flush()) falla = QStringLiteral("No se pudo descargar: ") + archivo->errorString();
    archivo->close();
    if (!falla.isEmpty()) {
        // Un instalador a medias no debe quedar donde alguien lo pueda abrir.
        QFile::remove(_archivo);
        _fallar(falla);
        co_return;
    }
    // _listo is set before redrawing, so the title, the line and a full bar switch to the ready
    // state.
    _listo = true;
    _progreso = 1;
    _redibujar();
    _instalar();
}

void _DescargaDialog::_instalar()
{
    Instalador& instalador = Instalador::de();
    if (!instalador.correInstaladores()) {
        // Fuera de Windows no hay instalador que correr: la descarga queda y se abre en el navegador.
        AbrirEnlace::de().abrir(QUrl(_url));
        terminar(1);
        return;
    }
    // An empty reason means the signature is valid. A non-empty reason both deletes the file and
    // becomes the shown failure.
    QString motivo = instalador.verificarFirma(_archivo);
    if (!motivo.isEmpty()) {
        // Lo que no verifica nunca se corre, ni queda para correrlo a mano.
        QFile::remove(_archivo);
    } else {
        motivo = instalador.iniciar(_archivo);
    }
    if (!motivo.isEmpty()) {
        _fallar(QStringLiteral("No se pudo abrir el instalador: ") + motivo);
        return;
    }
    terminar(1);
    // The timer is on qApp, so it still fires after the dialog that started it is gone.
    QTimer::singleShot(400, qApp, [] { Instalador::de().salir(); });
}

void _DescargaDialog::_fallar(const QString& texto)
{
    _error = texto;
    _redibujar();
    // Focus moves to the Close button that _redibujar has just made visible.
    _cerrar->setFocus();
}

void _DescargaDialog::_redibujar()
{
    // The error state takes priority: progress widgets are hidden, and only the message and Close
    // remain.
    if (!_error.isEmpty()) {
        fijarTitulo(QStringLiteral("No se pudo actualizar"));
        _barra->hide();
        _linea->hide();
        _noCierres->hide();
        _textoError->setText(_error);
        _textoError->show();
        _cerrar->show();
        return;
    }
    fijarTitulo(_listo ? QStringLiteral("Listo para instalar") : QStringLiteral("Descargando ") + _version);
    // The bar is indeterminate only while the size is unknown and the download is not finished.
    // Once _listo is set it shows 100.
    const bool sinTotal = _total == 0 && !_listo;
    _barra->fijarIndeterminada(sinTotal);
    // A progress of 0.256 rounds to 26.
    if (!sinTotal) _barra->setValue(qRound(_progreso * 100));
    if (_listo)
        _linea->setText(QStringLiteral("Confirma la instalación cuando Windows te lo pida"));
    else if (_total == 0)
        _linea->setText(QStringLiteral("Iniciando…"));
    else
        _linea->setText(textoTamano(_recibidos, _total));
    _noCierres->setVisible(!_listo);
}
