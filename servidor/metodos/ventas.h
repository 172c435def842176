#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace TarinTienda {

class Entorno;

// Ventas (pos.order y sus líneas), los rangos de e-CF que autorizó la DGII, el soporte de una transferencia
// (ir.attachment) y la cuenta que abre una venta a crédito (tarin.credito).
inline const QString modeloVenta = QStringLiteral("pos.order");
inline const QString modeloLineaVenta = QStringLiteral("pos.order.line");
inline const QString modeloRangoEcf = QStringLiteral("tarin.ecf.rango");
inline const QString modeloAdjunto = QStringLiteral("ir.attachment");
inline const QString modeloCredito = QStringLiteral("tarin.credito");
// Entradas y salidas de efectivo de una cuenta de crédito (abonos y reintegros).
inline const QString modeloAbono = QStringLiteral("tarin.credito.abono");

struct LineaVenta
{
    qint64 producto = 0; // variante (product.product)
    double cantidad = 0;
    double descuento = 0;         // por ciento
    std::optional<double> precio; // precio fijo de la venta; sin él, el de lista
};

struct CreditoVenta
{
    QString cliente;
    QString whatsapp;
    int plazoDias = 30;
};

struct PedidoVenta
{
    QList<LineaVenta> lineas;
    QString metodo; // efectivo, tarjeta, transferencia o credito
    std::optional<qint64> cliente;
    QString nota;
    QByteArray soporte; // imagen del soporte de la transferencia; vacío si no hay
    QString soporteNombre;
    std::optional<CreditoVenta> credito;
    std::optional<qint64> cajero;
    QString ecfTipo; // vacío: sin comprobante
    QString uuid;    // vacío: sin protección contra repetidos
    // Hora (UTC) en que se hizo una venta que esperó en la cola de la caja; sin ella, ahora.
    std::optional<QDateTime> fecha;
};

// Registra la venta con fecha fechaUtc, todo o nada. Da la respuesta de crear_venta_app, o {"error": …}
// sin haber escrito nada. Con un uuid ya registrado da la respuesta de aquella vez y no registra nada.
QJsonObject registrarVenta(Entorno& env, const PedidoVenta& pedido, const QDateTime& fechaUtc);

// Las ventas recientes que aún tienen algo que devolver, las más nuevas primero, como las contesta
// ventas_recientes.
QJsonArray ventasParaDevolver(Entorno& env);

// Un monto redondeado a centavos.
double centavos(double v);
// ITBIS (18 %) que trae un monto de góndola, en centavos.
double itbisIncluido(double monto);

// Tipo MIME de una imagen por su contenido ("image/jpeg"); vacío si no es una imagen que se pueda leer.
QString mimeDeImagen(const QByteArray& datos);
// Sólo el nombre base de un archivo que manda el programa, sin carpetas ni caracteres de control (hasta 120);
// vacío si no queda nombre o empieza por punto.
QString nombreBaseDeArchivo(const QString& nombre);

} // namespace TarinTienda
