/*
 * Asks through a bottom sheet whether to take a photo or pick one from the gallery, then passes
 * that choice to the image picker with fixed JPEG quality and width limits and returns the picked
 * bytes.
 */
#include "app/inventory/foto_producto.h"

#include "app/platform/selector_imagen.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QPointer>

QCoro::Task<std::optional<QByteArray>> elegirFotoProducto(QWidget* contexto)
{
    const QPointer<QWidget> vivo(contexto);
    QList<OpcionHoja> opciones;
    opciones.append(OpcionHoja{QStringLiteral("Tomar foto"), Iconos::de(Icono::camara, Colores::navy)});
    opciones.append(
        OpcionHoja{QStringLiteral("Elegir de la galería"), Iconos::de(Icono::imagen, Colores::navy)});
    const std::optional<int> opcion = co_await elegirOpcion(contexto, QString(), opciones);
    // Stops when the sheet is dismissed, or when a non-null context widget was destroyed while the
    // sheet was open; a null context skips that second check.
    if (!opcion || (contexto && !vivo)) co_return std::nullopt;
    PedidoImagen pedido;
    pedido.fuente = *opcion == 0 ? FuenteImagen::Camara : FuenteImagen::Galeria;
    pedido.calidadJpeg = 80;
    pedido.anchoMaximo = 1024;
    co_return co_await SelectorImagen::de().elegir(contexto, pedido);
}
