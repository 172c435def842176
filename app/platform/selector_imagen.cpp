/*
 * Picks image bytes from the camera or from a file and can re-encode them. elegir tries tomarFoto
 * first when the camera source is asked for and a camera exists, then falls back to elegirArchivo
 * when that gives nothing. If a JPEG quality is set, it hands the bytes to reducirJpeg on a worker
 * thread. The system implementation shows the camera in a Dialogo and encodes the shot as JPEG, or
 * reads the chosen file whole. A global instance is swapped with instalar.
 */
#include "app/platform/selector_imagen.h"

#include "app/ui/dialogo.h"
#include "core/async/espera.h"
#include "core/platform/imagen.h"

#include <QBuffer>
#include <QCamera>
#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {
std::unique_ptr<SelectorImagen>& global()
{
    static std::unique_ptr<SelectorImagen> s;
    return s;
}
} // namespace

SelectorImagen& SelectorImagen::de()
{
    auto& s = global();
    if (!s) s = std::make_unique<SelectorImagenSistema>();
    return *s;
}

void SelectorImagen::instalar(std::unique_ptr<SelectorImagen> s) { global() = std::move(s); }

QCoro::Task<std::optional<QByteArray>> SelectorImagen::elegir(QWidget* padre, PedidoImagen pedido)
{
    // Las capas de la cámara y del diálogo viven sobre `padre`: si muere, no se abre la siguiente.
    const QPointer<QWidget> vivo(padre);
    std::optional<QByteArray> bytes;
    // With the gallery source, or with no camera, this is skipped and the file dialog opens
    // directly.
    if (pedido.fuente == FuenteImagen::Camara && hayCamara()) bytes = co_await tomarFoto(padre);
    // A null padre passes through; only a padre that existed and was destroyed stops here.
    if (padre && !vivo) co_return std::nullopt;
    // A cancelled or failed camera shot (nullopt) falls back to the file dialog.
    if (!bytes) bytes = co_await elegirArchivo(padre);
    if (!bytes) co_return std::nullopt;
    // A quality of 0 or less returns the bytes untouched, and anchoMaximo is then ignored.
    if (pedido.calidadJpeg <= 0) co_return bytes;
    // Decodificar y escalar una foto de cámara es trabajo pesado: fuera del hilo de la interfaz.
    co_return co_await QtConcurrent::run(&reducirJpeg, *bytes, pedido.anchoMaximo, pedido.calidadJpeg);
}

bool SelectorImagenSistema::hayCamara() const { return !QMediaDevices::defaultVideoInput().isNull(); }

QCoro::Task<std::optional<QByteArray>> SelectorImagenSistema::tomarFoto(QWidget* padre)
{
    const QCameraDevice dispositivo = QMediaDevices::defaultVideoInput();
    if (dispositivo.isNull()) co_return std::nullopt;
    // Guarded because the dialog can be destroyed while the coroutine waits, for example together
    // with padre.
    QPointer<Dialogo> dialogo = new Dialogo(padre, QStringLiteral("Tomar foto"), 560);
    dialogo->setObjectName(QStringLiteral("dialogoCamara"));
    auto* vista = new QVideoWidget;
    vista->setMinimumSize(480, 360);
    dialogo->cuerpo()->addWidget(vista);
    // Camera, session and capture are children of the dialog, so deleting the dialog frees them.
    auto* camara = new QCamera(dispositivo, dialogo);
    auto* sesion = new QMediaCaptureSession(dialogo);
    auto* captura = new QImageCapture(dialogo);
    sesion->setCamera(camara);
    sesion->setImageCapture(captura);
    sesion->setVideoOutput(vista);

    // Shared so the capture lambda and the coroutine see the same image, whichever outlives the
    // other.
    auto foto = std::make_shared<QImage>();
    Dialogo* d = dialogo;
    // La imagen entera llega en imageAvailable (imageCaptured trae solo una vista previa).
    QObject::connect(captura, &QImageCapture::imageAvailable, d, [d, foto](int, const QVideoFrame& cuadro) {
        *foto = cuadro.toImage();
        // Code 1 marks a taken photo, which is checked against r later.
        d->terminar(1);
    });
    // Una cámara que falla cierra la vista: quien pidió la foto sigue con los archivos.
    QObject::connect(captura, &QImageCapture::errorOccurred, d, [d] { d->terminar(Dialogo::Descartado); });
    QObject::connect(camara, &QCamera::errorOccurred, d, [d](QCamera::Error e) {
        if (e != QCamera::NoError) d->terminar(Dialogo::Descartado);
    });
    dialogo->agregarBoton(QStringLiteral("Cancelar"), Dialogo::Descartado, QStringLiteral("secundario"));
    QPushButton* tomar = dialogo->agregarBoton(QStringLiteral("Tomar foto"), 1);
    tomar->setObjectName(QStringLiteral("botonTomarFoto"));
    // La foto llega después por imageCaptured: el botón dispara la captura, no cierra.
    QObject::disconnect(tomar, &QPushButton::clicked, d, nullptr);
    QObject::connect(tomar, &QPushButton::clicked, captura, [captura] { captura->capture(); });
    // Enabled only while the capture is ready, kept in sync by readyForCaptureChanged.
    tomar->setEnabled(captura->isReadyForCapture());
    QObject::connect(captura, &QImageCapture::readyForCaptureChanged, tomar, &QPushButton::setEnabled);

    camara->start();
    dialogo->abrir();
    const int r = co_await dialogo->respuesta();
    // If the dialog is already gone, the camera went with it.
    if (dialogo) {
        camara->stop();
        dialogo->deleteLater();
    }
    // Any result other than 1, or an empty frame, gives nullopt, so elegir goes on to the files.
    if (r != 1 || foto->isNull()) co_return std::nullopt;
    QByteArray bytes;
    QBuffer salida(&bytes);
    salida.open(QIODevice::WriteOnly);
    // Re-encoded at quality 95; a failed encode gives nothing.
    if (!foto->save(&salida, "JPEG", 95)) co_return std::nullopt;
    co_return bytes;
}

QCoro::Task<std::optional<QByteArray>> SelectorImagenSistema::elegirArchivo(QWidget* padre)
{
    QPointer<QFileDialog> dialogo = new QFileDialog(padre, QStringLiteral("Elegir imagen"),
                                                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                                    QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.webp *.bmp)"));
    dialogo->setFileMode(QFileDialog::ExistingFile);
    dialogo->open();
    const auto r = co_await tarin::esperarSenal(dialogo.data(), &QFileDialog::finished);
    // An empty wait result or a destroyed dialog gives nothing.
    if (!r || !dialogo) co_return std::nullopt;
    // A rejected dialog yields an empty list, which ends in nullopt below.
    const QStringList archivos = std::get<0>(*r) == QDialog::Accepted ? dialogo->selectedFiles() : QStringList();
    dialogo->deleteLater();
    if (archivos.isEmpty()) co_return std::nullopt;
    QFile f(archivos.first());
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    // The whole file is returned as read; its content is not decoded here.
    const QByteArray bytes = f.readAll();
    co_return bytes;
}
