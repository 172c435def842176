#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;
class Registro;

// Gastos y cuentas por pagar (tarin.movimiento), sus abonos (tarin.movimiento.abono), los movimientos de
// dinero del mes y la conciliación de lo cobrado contra el banco.
void registrarMovimientos(Registro& r);

namespace Contabilidad {

inline const QString modeloMovimiento = QStringLiteral("tarin.movimiento");
inline const QString modeloAbonoMovimiento = QStringLiteral("tarin.movimiento.abono");

inline const QString tipoGasto = QStringLiteral("gasto");
inline const QString tipoPorPagar = QStringLiteral("cuenta_por_pagar");
// La categoría de la mercancía comprada a un suplidor: va a inventario, no a un gasto.
inline const QString categoriaMercancia = QStringLiteral("Compra de mercancía");

// Métodos de pago de un gasto o de un abono, en el orden en que se ofrecen.
QStringList metodosDePago();
// Categorías de un gasto o una cuenta por pagar: las cuentas de gasto del plan que no son de nómina ni del
// arqueo, y la mercancía.
QStringList categoriasDeGasto(Entorno& env);

struct NuevoMovimiento
{
    QString tipo;        // "gasto" (pagado ahora) o "cuenta_por_pagar"
    qint64 monto = 0;    // centavos, > 0
    QString categoria;   // de contab_catalogos_app; vacía: la de otros gastos
    QString descripcion, suplidor, numFactura;
    QString metodo = QStringLiteral("Efectivo"); // cómo se pagó el gasto; en una cuenta, cómo se abonará
    QString vencimiento; // AAAA-MM-DD; vacío sin fecha
    QString fechaUtc;    // AAAA-MM-DD HH:MM:SS; vacío: ahora
    QByteArray soporte;  // foto del comprobante, opcional
    QString soporteNombre;
    QString soporteMime; // vacío: se mira el contenido
    bool asentar = true; // false: quien llama ya asienta (la entrada de mercancía lo hace con asentarCompra)
    QString origenModelo;
    qint64 origenId = 0;
};

// Vacío si el movimiento se puede registrar; si no, el porqué para la persona.
QString problemaDe(Entorno& env, const NuevoMovimiento& m);

// Registra el gasto o la cuenta por pagar dentro de la transacción de quien llama y, con asentar, su asiento.
// El soporte queda como ir.attachment con res_model tarin.movimiento. Un movimiento que no se puede
// registrar (problemaDe) es ValidationError. Da el id.
qint64 registrarMovimiento(Entorno& env, const NuevoMovimiento& m);

// El movimiento como lo lee el programa: id, tipo, estado, suplidor, descripcion, categoria, metodo, monto,
// pagado, saldo, fecha (día de la tienda), vencimiento, num_factura, vencida, soporte.
QJsonObject movimientoJson(Entorno& env, qint64 id);

} // namespace Contabilidad
} // namespace TarinTienda
