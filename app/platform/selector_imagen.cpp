#include "app/platform/selector_imagen.h"

#include "core/async/espera.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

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
    if (!s) s = std::make_unique<SelectorImagenArchivo>();
    return *s;
}

void SelectorImagen::instalar(std::unique_ptr<SelectorImagen> s) { global() = std::move(s); }

QCoro::Task<std::optional<QByteArray>> SelectorImagenArchivo::elegir(QWidget* padre)
{
    QPointer<QFileDialog> dialogo = new QFileDialog(padre, QStringLiteral("Elegir imagen"),
                                                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                                    QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.webp *.bmp)"));
    dialogo->setFileMode(QFileDialog::ExistingFile);
    dialogo->open();
    const auto r = co_await tarin::esperarSenal(dialogo.data(), &QFileDialog::finished);
    if (!r || !dialogo) co_return std::nullopt;
    const QStringList archivos = std::get<0>(*r) == QDialog::Accepted ? dialogo->selectedFiles() : QStringList();
    dialogo->deleteLater();
    if (archivos.isEmpty()) co_return std::nullopt;
    QFile f(archivos.first());
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    const QByteArray bytes = f.readAll();
    co_return bytes;
}
