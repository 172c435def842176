#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace TarinTienda {

class Entorno;
class Registro;
struct Llamada;

// El libro diario de partida doble de la tienda: el plan de cuentas (account.account), los asientos
// (account.move) y sus líneas (account.move.line). Cada operación que mueve dinero o mercancía asienta
// aquí, dentro de su propia transacción; los estados se leen de estas líneas.
void registrarContabilidad(Registro& r);
// contab_estados_financieros_app: resultados, balance y flujo de un mes, leídos del diario.
void registrarEstadosFinancieros(Registro& r);
// Movimientos de dinero del mes y conciliación de los cobros contra el banco.
void registrarConciliacion(Registro& r);

namespace Contabilidad {

// Códigos del plan de cuentas que usan las reglas.
namespace Cuenta {
inline const QString caja = QStringLiteral("1101");
inline const QString banco = QStringLiteral("1102");
inline const QString porConciliar = QStringLiteral("1103");
inline const QString cuentasPorCobrar = QStringLiteral("1201");
inline const QString anticiposEmpleados = QStringLiteral("1202");
inline const QString inventario = QStringLiteral("1301");
inline const QString itbisPagado = QStringLiteral("1401");
inline const QString cuentasPorPagar = QStringLiteral("2101");
inline const QString itbisCobrado = QStringLiteral("2102");
inline const QString aportesDueno = QStringLiteral("3101");
inline const QString ventas = QStringLiteral("4101");
inline const QString devoluciones = QStringLiteral("4102");
inline const QString fiadoAMano = QStringLiteral("4103");
inline const QString sobrantesCaja = QStringLiteral("4201");
inline const QString costoVentas = QStringLiteral("5101");
inline const QString sueldos = QStringLiteral("6101");
inline const QString dietas = QStringLiteral("6102");
inline const QString faltantesCaja = QStringLiteral("6103");
inline const QString otrosGastos = QStringLiteral("6299");
} // namespace Cuenta

// Una línea en centavos. Un monto negativo pasa al otro lado; una línea en cero no se guarda.
struct Linea
{
    QString cuenta; // código del plan
    qint64 debe = 0;
    qint64 haber = 0;
    QString detalle;
};

struct Asiento
{
    // Qué regla lo asentó y de qué registro salió: cada registro se asienta una sola vez por regla.
    QString regla;
    QString origenModelo;
    qint64 origenId = 0;
    QString concepto;
    QString fechaUtc; // AAAA-MM-DD HH:MM:SS; la del hecho, no la de la migración
    std::optional<qint64> sesion; // la caja por la que pasó el efectivo, si pasó por una
    QList<Linea> lineas;
};

qint64 aCentavos(double monto);
// Centavos a pesos, para una respuesta.
double aPesos(qint64 centavos);
// Un id que el programa manda como número entero positivo; nullopt si no lo es.
std::optional<qint64> idDeValor(const QJsonValue& valor);
// Lo que la persona puede corregir: {"error": texto}, sin escribir nada.
QJsonObject rechazo(const QString& texto);

// Guarda el asiento dentro de la transacción de quien llama. Uno que no cuadra al centavo (o que usa
// una cuenta que no existe) lanza un error interno: la operación entera se deshace. Da el id, o 0 si
// todas sus líneas quedaron en cero o ese registro ya estaba asentado por esa regla.
qint64 asentar(Entorno& env, const Asiento& asiento);

// Reglas de lo que ya existe. Cada una lee lo guardado del registro y asienta una sola vez: la llama la
// operación que lo causa y también la migración de una base que aún no tenía libro.
void asentarAperturaCaja(Entorno& env, qint64 sesion);
void asentarCierreCaja(Entorno& env, qint64 sesion);
// Venta sin caja abierta: no habrá cierre que la lleve a los estados, entra al momento.
void asentarVentaSinCaja(Entorno& env, qint64 venta);
// Anulación de una venta cobrada: si ya estaba en el diario (sin caja, o en el cierre de su caja), sus
// líneas al revés con la fecha de ahora; si su caja sigue abierta, nada (el cierre ya no la cuenta). Se llama
// antes de marcarla anulada.
void asentarAnulacion(Entorno& env, qint64 venta);
void asentarDevolucion(Entorno& env, qint64 devolucion);
void asentarAbonoCredito(Entorno& env, qint64 abono);
// Cuenta de crédito abierta a mano (fiado que no pasó por la caja).
void asentarCreditoAMano(Entorno& env, qint64 credito);

// Gasto o cuenta por pagar (tarin.movimiento; no el que quien lo registró asienta aparte) y abono a una
// cuenta por pagar (tarin.movimiento.abono).
void asentarMovimiento(Entorno& env, qint64 movimiento);
void asentarAbonoMovimiento(Entorno& env, qint64 abono);
// Un cobro confirmado contra el banco (tarin.conciliacion): de la cuenta puente a la cuenta elegida.
void asentarConciliacion(Entorno& env, qint64 conciliacion);

// Entrada de mercancía de un suplidor. Aún no hay método que la registre: la llamará cuando exista, en
// su misma transacción. Costo sin ITBIS a inventario, ITBIS pagado, y lo pagado por su cuenta.
struct Compra
{
    QString origenModelo;
    qint64 origenId = 0;
    QString concepto;
    QString fechaUtc;
    qint64 costo = 0; // centavos, sin ITBIS
    qint64 itbis = 0;
    qint64 enEfectivo = 0;
    qint64 porBanco = 0;
    // Lo que no se pagó queda en cuentas por pagar.
};
void asentarCompra(Entorno& env, const Compra& compra);

// Egresos de un mes de la tienda leídos del diario, para el corte del mes (centavos): gastos por cuenta,
// compras de mercancía (con su ITBIS) y lo que se debe a suplidores al final del mes.
struct EgresosMes
{
    qint64 operativos = 0;
    QList<QPair<QString, qint64>> porCategoria;
    qint64 inversion = 0;
    qint64 comprometido = 0;
};
EgresosMes egresosDelMes(Entorno& env, const QDate& primero);

// Un instante UTC guardado (AAAA-MM-DD HH:MM:SS) en la hora de la tienda, como lo lee la persona:
// "AAAA-MM-DD HH:MM". Sus diez primeros caracteres son el día de la tienda.
QString horaTienda(const QString& utc);

// El primer día del mes "AAAA-MM" del primer argumento; otra forma es ValidationError.
QDate mesPedido(const Llamada& l, const QString& metodo);

} // namespace Contabilidad
} // namespace TarinTienda
