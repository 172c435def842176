/*
 * Shares a receipt image through a bottom sheet with three choices: copy it to the clipboard, save
 * it through a file dialog, or save it to a default folder and open that folder. As with the link
 * opener, one global instance is created on first use unless instalar replaced it. File names are
 * cleaned with nombreSeguro first, and every save goes through guardarPng, which throws on
 * failure.
 */
#include "app/platform/compartir.h"

#include "app/ui/aviso.h"
#include "app/ui/capa.h"
#include "app/ui/hoja_inferior.h"
#include "core/async/espera.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

std::unique_ptr<Compartir>& global()
{
    static std::unique_ptr<Compartir> c;
    return c;
}

void guardarPng(const QImage& imagen, const QString& ruta)
{
    // The parent folders are created first. QSaveFile writes to a temporary file and replaces the
    // target only on commit, so a failed save leaves no half-written PNG.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || !imagen.save(&f, "PNG") || !f.commit())
        throw std::runtime_error(
            (QStringLiteral("no se pudo guardar ") + QDir::toNativeSeparators(ruta)).toStdString());
}

// Diálogo de archivo abierto sin bucle anidado; vacío si se cancela.
QCoro::Task<QString> pedirRuta(QWidget* padre, QString propuesta)
{
    QPointer<QFileDialog> dialogo = new QFileDialog(padre, QStringLiteral("Guardar el recibo"), propuesta,
                                                    QStringLiteral("Imagen PNG (*.png)"));
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setDefaultSuffix(QStringLiteral("png"));
    dialogo->open();
    // The dialog is opened without blocking, and the coroutine resumes on finished. No result, or
    // a dialog that has gone, counts as a cancel.
    const auto r = co_await tarin::esperarSenal(dialogo.data(), &QFileDialog::finished);
    if (!r || !dialogo) co_return QString();
    const QStringList archivos =
        std::get<0>(*r) == QDialog::Accepted ? dialogo->selectedFiles() : QStringList();
    dialogo->deleteLater();
    co_return archivos.value(0);
}

} // namespace

Compartir& Compartir::de()
{
    auto& c = global();
    if (!c) c = std::make_unique<CompartirHoja>();
    return *c;
}

void Compartir::instalar(std::unique_ptr<Compartir> c)
{
    global() = std::move(c);
}

QString Compartir::nombreSeguro(const QString& nombre)
{
    const auto limpiar = [](const QString& s) {
        QString r;
        // NFD splits accented letters into a base letter plus a non-spacing mark, and the mark is
        // dropped. Example: "Café y pan.PNG" gives the stem "Cafe-y-pan" and the result
        // "Cafe-y-pan.png".
        for (const QChar c : s.normalized(QString::NormalizationForm_D)) {
            if (c.category() == QChar::Mark_NonSpacing) continue;
            // ASCII letters, digits and underscores are kept. Each run of other characters becomes
            // one dash, and none is added at the start.
            if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_')
                r += c;
            else if (!r.isEmpty() && !r.endsWith(u'-'))
                r += u'-';
        }
        while (r.endsWith(u'-'))
            r.chop(1);
        return r;
    };
    // Solo un sufijo corto de letras y cifras es extensión; el resto, carpetas incluidas, es nombre.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,5})$"));
    const QRegularExpressionMatch m = extension.match(nombre);
    QString limpio = limpiar(m.hasMatch() ? nombre.left(m.capturedStart()) : nombre);
    // A name with nothing usable left becomes "recibo", keeping any extension.
    if (limpio.isEmpty()) limpio = QStringLiteral("recibo");
    return m.hasMatch() ? limpio + u'.' + m.captured(1).toLower() : limpio;
}

CompartirHoja::CompartirHoja(QString carpeta) : _carpeta(std::move(carpeta)) {}

QString CompartirHoja::carpeta() const
{
    // An explicit folder wins. Otherwise the receipts subfolder goes in Pictures, or in Documents
    // when there is no Pictures location.
    if (!_carpeta.isEmpty()) return _carpeta;
    QString base = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(base).filePath(QStringLiteral("Recibos Tarín"));
}

QCoro::Task<> CompartirHoja::imagen(QWidget* contexto, QImage imagen, QString nombreArchivo)
{
    // The host is checked after each await, because it can close while the sheet or dialog is
    // open.
    QPointer<QWidget> anfitrion = Capa::anfitrionPorDefecto(contexto);
    const QString nombre = nombreSeguro(nombreArchivo);
    const QList<OpcionHoja> opciones = {{QStringLiteral("Copiar la imagen")},
                                        {QStringLiteral("Guardar como…")},
                                        {QStringLiteral("Guardar y abrir la carpeta")}};
    const auto elegida = co_await elegirOpcion(anfitrion, QStringLiteral("Compartir"), opciones);
    if (!anfitrion || !elegida) co_return;
    switch (*elegida) {
    case 0:
        QGuiApplication::clipboard()->setImage(imagen);
        Aviso::mostrar(anfitrion, QStringLiteral("Imagen copiada. Pégala en el chat o en el correo."),
                       Aviso::Exito);
        break;
    case 1: {
        // The dialog starts at the default folder with the cleaned name.
        const QString ruta = co_await pedirRuta(anfitrion->window(), QDir(carpeta()).filePath(nombre));
        if (!anfitrion || ruta.isEmpty()) co_return;
        guardarPng(imagen, ruta);
        Aviso::mostrar(anfitrion, QStringLiteral("Recibo guardado en ") + QDir::toNativeSeparators(ruta),
                       Aviso::Exito);
        break;
    }
    case 2: {
        const QString ruta = QDir(carpeta()).filePath(nombre);
        // The file is saved under the cleaned name in the default folder, and a same-named receipt
        // there is replaced.
        guardarPng(imagen, ruta);
        // Opening the folder happens after the save. If it fails, an error is thrown that names
        // the saved path.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(carpeta())))
            throw std::runtime_error((QStringLiteral("se guardó en ") + QDir::toNativeSeparators(ruta) +
                                      QStringLiteral(" pero no se pudo abrir la carpeta"))
                                         .toStdString());
        break;
    }
    }
}
