/*
 * Takes a camera photo of a supplier invoice and turns it into an A4 PDF for the record, plus a
 * reduced copy for OCR.
 */
#include "app/inventory/captura_factura.h"

#include "app/platform/selector_imagen.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QWidget>

QCoro::Task<std::optional<FacturaCaptura>> capturarFactura(QWidget* padre)
{
    const QPointer<QWidget> vivo(padre);
    PedidoImagen pedido;
    pedido.fuente = FuenteImagen::Camara;
    pedido.calidadJpeg = 75;
    pedido.anchoMaximo = 2200;
    const std::optional<QByteArray> foto = co_await SelectorImagen::de().elegir(padre, pedido);
    // Cancelling gives nullopt, and so does a parent destroyed while the camera was open; a null
    // parent is allowed.
    if (!foto || (padre && !vivo)) co_return std::nullopt;
    FacturaCaptura captura;
    // The PDF is built from the full JPEG before the OCR copy is awaited.
    captura.pdf = pdfDeSoporte(*foto);
    captura.ocr = co_await reducirParaOCR(*foto);
    co_return captura;
}

QByteArray pdfDeSoporte(const QByteArray& foto)
{
    QByteArray pdf;
    QBuffer salida(&pdf);
    salida.open(QIODevice::WriteOnly);
    const QPageSize a4(QPageSize::A4);
    {
        QPdfWriter escritor(&salida);
        escritor.setTitle(QStringLiteral("Factura del suplidor"));
        escritor.setCreator(QStringLiteral("Tarín"));
        escritor.setPageLayout(QPageLayout(a4, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        QPainter p(&escritor);
        // Todo en puntos, como la página.
        p.scale(escritor.resolution() / 72.0, escritor.resolution() / 72.0);
        const QImage imagen = QImage::fromData(foto);
        if (!imagen.isNull()) {
            const QRectF area =
                QRectF(QPointF(), a4.size(QPageSize::Point))
                    .adjusted(kMargenSoporte, kMargenSoporte, -kMargenSoporte, -kMargenSoporte);
            // The image keeps its aspect ratio, is fitted into the A4 page minus kMargenSoporte on
            // each side, and is centered; an unreadable image leaves a blank page.
            QRectF destino(QPointF(), QSizeF(imagen.size()).scaled(area.size(), Qt::KeepAspectRatio));
            destino.moveCenter(area.center());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(destino, imagen);
        }
    }
    return pdf;
}
