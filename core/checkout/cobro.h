#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Formas de pago, en el orden en que se ofrecen.
enum class Metodo { efectivo, tarjeta, transferencia, credito };

// Reglas del cobro sin pantalla: etiquetas, recibido y vuelto, sugerencias, teclado del recibido y
// validaciones antes de mandar la venta.
namespace Cobro {

inline constexpr Metodo kMetodos[] = {Metodo::efectivo, Metodo::tarjeta, Metodo::transferencia, Metodo::credito};

// "Efectivo", "Tarjeta", "Transferencia", "A crédito".
QString etiqueta(Metodo m);
// Lo que se manda al servidor: "Efectivo", "Tarjeta", "Transferencia", "credito".
QString valor(Metodo m);
// Etiqueta del pago en el recibo; el crédito lleva cliente y plazo.
QString etiquetaPago(Metodo m, const QString& cliente, int plazoDias);

// El texto del recibido sin comas ni espacios, como número; 0 si no se lee.
double leerRecibido(const QString& texto);
// Vuelto solo en efectivo, con algo recibido y que alcance. Se compara en centavos: un total con
// fracciones de centavo (28.3305) queda cubierto con lo que se muestra (RD$28.33).
std::optional<double> vuelto(Metodo m, double recibido, double total);
// Lo que falta en centavos enteros (0 si alcanza).
double falta(double recibido, double total);
// Hasta cuatro montos redondos por encima del total, de menor a mayor.
QList<double> sugerenciasEfectivo(double total);
// El texto del recibido tras una tecla: dígito, ".", "⌫", "+/-", "+10", "+20", "+50".
QString teclaRecibido(const QString& texto, const QString& tecla);
// Con dos decimales, sin separador de miles (para escribir en el campo).
QString dosDecimales(double v);

// Solo dígitos; 10, u 11 empezando por 1.
bool whatsappValido(const QString& texto);
// El primer error que impide cobrar, o nada.
std::optional<QString> validar(Metodo m, const QString& nombreCredito, const QString& whatsapp, bool emiteEcf,
                               const QString& tipoEcf, const QString& documento);

// Imagen elegida como soporte: a lo sumo 1600 de ancho, JPEG calidad 70. Nada si no es una imagen.
std::optional<QByteArray> prepararSoporte(const QByteArray& bytes);

} // namespace Cobro
