#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Qué representa el icono; la tabla de iconos.cpp le da su nombre en el juego de Material Design.
enum class Icono
{
    factura,        // crédito vencido o por vencer
    caja,           // producto sin foto, bajo inventario
    tendencia,      // alto flujo
    tendenciaBaja,  // pérdida del mes
    recibo,         // comprobantes, comandas
    campana,        // alerta de otro tipo
    sinWifi,        // sin conexión
    registradora,   // la caja cuando falta el logo
    candado,        // caja cerrada, contraseña, modo caja
    candadoAbierto, // caja abierta
    cajaVencida,    // reloj con candado
    lector,         // lector de códigos
    infoMedica,     // información del producto en farmacia
    info,
    error,
    listo, // marca verde de "todo en orden"
    aceptar,
    cerrar,
    anterior,
    siguiente,
    borrar, // tecla de borrar
    atras,
    actualizar, // volver a cargar
    papelera,
    persona,
    nota,
    devolucion,
    inicio,
    mercancia, // entrada de mercancía
    comandas,
    contabilidad,
    empresa,
    impresora,
    balanza,
    cajeros,
    kiosco,
    actualizarApp,
    salir,
    enlace,
    agregar,
    zoom,
    camara,
    pdf,
    imagen,
    chat,
    copiar,      // copiar al portapapeles
    advertencia, // aviso de poco inventario en el tablero
    entradaDinero, // dinero que entra a la tienda
    salidaDinero,  // dinero que sale
    banco,
    pagos,      // gastos y cuentas por pagar
    nomina,
    carpeta,    // soportes del mes
    calendario, // corte del mes, fechas
    trato,      // crédito / fiado
};

// Iconos SVG del juego incluido en los recursos, teñidos con un color del tema. No dependen de
// que la fuente del sistema tenga el símbolo. Se pintan al tamaño pedido (nítidos a cualquier
// escala) y se guardan en caché por nombre, color y lado.
namespace Iconos {

// Nombre del icono en el juego (el archivo :/iconos/<nombre>.svg).
QString nombre(Icono i);
// Todos los iconos de la tabla, en su orden.
QList<Icono> todos();

// Icono teñido con `color`; desactivado, con `desactivado`. Un nombre que no está en el juego da un
// QIcon vacío (y un aviso en el registro): el botón queda sin icono, nunca se cae.
QIcon de(const QString& nombre, const QColor& color, const QColor& desactivado = QColor());
QIcon de(Icono i, const QColor& color, const QColor& desactivado = QColor());
// Igual, con otro color cuando el botón está marcado (p. ej. blanco sobre la pastilla elegida).
QIcon conMarcado(Icono i, const QColor& color, const QColor& marcado);

// El icono como imagen de `lado` puntos para una etiqueta, a la densidad de la pantalla.
// Vacía para un nombre que no está en el juego.
QPixmap imagen(const QString& nombre, const QColor& color, int lado);
QPixmap imagen(Icono i, const QColor& color, int lado);

} // namespace Iconos
