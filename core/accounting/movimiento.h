#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// Un gasto o una cuenta por pagar tal como la manda el servidor. Lo que falta o es nulo cuenta como vacío
// o 0; "tipo" y "estado" no se guardan: lo pendiente se decide por el saldo.
struct Movimiento
{
    int id = 0;
    QString suplidor;
    QString descripcion;
    double monto = 0;
    double pagado = 0;
    double saldo = 0;
    QString fecha;       // como la escribe el servidor
    QString vencimiento; // como la escribe el servidor
    QString numFactura;
    bool vencida = false;

    static Movimiento desde(const QJsonValue& v);
    static QList<Movimiento> lista(const QJsonValue& v);

    // Medio centavo de saldo no es deuda: con menos queda saldado.
    bool pendiente() const { return saldo > 0.005; }
    // La descripción, o el suplidor cuando no hay descripción.
    QString titulo() const { return descripcion.isEmpty() ? suplidor : descripcion; }
    // Lo que se muestra a la derecha: el saldo de lo pendiente, el monto de lo saldado.
    double montoVisible() const { return pendiente() ? saldo : monto; }
    // Bajo el monto: "pagado", "abonado " + lo pagado, o "por pagar".
    QString estadoPago() const;
    // Bajo el título: el suplidor y la fecha, los que haya, separados por " · ".
    QString detalle() const;
};

// Un abono a una cuenta por pagar.
struct Abono
{
    QString fecha;
    QString metodo;
    double monto = 0;

    static Abono desde(const QJsonValue& v);
};

// Lo del mes: el total de gastos ("resumen"."gastos") y sus movimientos en el orden del servidor.
struct MovimientosMes
{
    double gastos = 0;
    QList<Movimiento> items;

    static MovimientosMes desde(const QJsonValue& v);
};

// Las cuentas por pagar de todos los meses (las vencidas primero) y lo que suman.
struct CuentasPorPagar
{
    double totalPendiente = 0;
    QList<Movimiento> items;

    static CuentasPorPagar desde(const QJsonValue& v);
};

// Categorías y métodos de pago que ofrece el servidor para un gasto nuevo.
struct CatalogosContables
{
    QStringList categorias;
    QStringList metodos;

    static CatalogosContables desde(const QJsonValue& v);
};

// Los métodos de pago de siempre, "Efectivo" primero: los de un abono, y los de un gasto nuevo mientras
// el servidor no mande los suyos.
QStringList metodosDePago();

// Lo que muestra la lista de gastos y cuentas por pagar según el filtro elegido.
namespace FiltroContable {
enum Filtro
{
    Todos = 0,
    Gastos = 1,
    PorPagar = 2
};
// "Todos": los del mes; "Gastos": los del mes ya saldados; "Por pagar": las cuentas de todos los meses.
QList<Movimiento> aplicar(int filtro, const MovimientosMes& mes, const CuentasPorPagar& porPagar);
} // namespace FiltroContable
