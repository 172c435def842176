#include "app/printing/compartir_recibo.h"

#include "app/platform/compartir.h"
#include "app/printing/recibo_vista.h"
#include "app/ui/aviso.h"
#include "app/ui/capa.h"
#include "core/async/espera.h"
#include "core/server/errores.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Densidad de la imagen: el doble de la pantalla, para que se lea nítida en un teléfono.
constexpr qreal kDensidad = 2;

QImage imagenDe(QWidget* w)
{
    QImage img(w->size() * kDensidad, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(kDensidad);
    img.fill(Qt::white);
    w->render(&img);
    return img;
}

// Dibuja el recibo fuera de la vista y da su imagen; lanza si no llega a dibujarse.
QCoro::Task<QImage> dibujar(QWidget* anfitrion, const DatosRecibo& recibo)
{
    QPointer<QWidget> capa = new QWidget(anfitrion);
    capa->setObjectName(QStringLiteral("capaRecibo"));
    // La capa se quita en cualquier caso: éxito, fallo o anfitrión cerrado.
    const auto quitar = qScopeGuard([&capa] { delete capa.data(); });
    auto* caja = new QVBoxLayout(capa);
    caja->setContentsMargins(0, 0, 0, 0);
    QPointer<ReciboVista> vista = new ReciboVista(recibo, capa);
    caja->addWidget(vista);
    capa->move(-2000, 0);
    capa->show();
    capa->raise();

    for (int intento = 0; intento < 20; ++intento) {
        co_await tarin::pausa(intento == 0 ? 0ms : 120ms);
        if (!capa || !vista) throw std::runtime_error("No se pudo dibujar el recibo.");
        capa->adjustSize();
        if (vista->isVisible() && vista->width() == ReciboVista::kAncho && vista->height() > 0)
            co_return imagenDe(vista);
    }
    throw std::runtime_error("No se pudo dibujar el recibo.");
}

} // namespace

QCoro::Task<> compartirRecibo(QWidget* contexto, DatosRecibo recibo)
{
    QPointer<QWidget> anfitrion = Capa::anfitrionPorDefecto(contexto);
    if (!anfitrion) co_return;
    Aviso::mostrar(anfitrion, QStringLiteral("Preparando el recibo…"), Aviso::Info);
    try {
        const QImage imagen = co_await dibujar(anfitrion, recibo);
        if (!anfitrion) co_return;
        co_await Compartir::de().imagen(
            anfitrion, imagen, QStringLiteral("recibo-") + recibo.venta.name + QStringLiteral(".png"));
    } catch (const std::exception& e) {
        if (anfitrion)
            Aviso::mostrar(anfitrion, QStringLiteral("No se pudo compartir: ") + textoDeError(e),
                           Aviso::Error);
    }
}
