#pragma once

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

// Conciliación bancaria: lo que el servidor tiene "por conciliar" en un mes y las cuentas de banco o
// caja donde puede quedar. Lo que falta o no tiene su forma cuenta como 0 o vacío.

struct MovimientoPendiente
{
    int id = 0;
    double monto = 0;
    QString fecha; // como la manda el servidor ("2026-03-05 …")
    QString descripcion;
    QString cuenta; // donde está ahora

    // Día "/" mes de una fecha del servidor ("05/03"); una más corta que "AAAA-MM-DD" queda igual.
    QString fechaCorta() const;
    // La fecha corta y la cuenta, las que no están vacías, unidas por "  ·  ".
    QString detalle() const;
};

struct CuentaDestino
{
    int id = 0;
    QString nombre;
};

struct ResumenConciliacion
{
    QList<MovimientoPendiente> pendientes; // en el orden del servidor
    QList<CuentaDestino> destinos;
    double totalPendiente = 0;

    static ResumenConciliacion desde(const QJsonValue& v);
};

// Los movimientos marcados contra el estado de cuenta, por id.
class MarcasConciliacion
{
public:
    explicit MarcasConciliacion(QList<MovimientoPendiente> pendientes = {});

    const QList<MovimientoPendiente>& pendientes() const { return _pendientes; }

    void marcar(int id, bool si);
    bool marcado(int id) const { return _marcados.contains(id); }
    void limpiar() { _marcados.clear(); }
    // Hay pendientes y todos están marcados.
    bool todos() const;
    // "Todos" / "Ninguno": marca todos los pendientes o, si ya lo están, ninguno.
    void alternarTodos();

    int cantidad() const { return int(_marcados.size()); }
    // Suma de los montos de los pendientes marcados (uno negativo resta).
    double monto() const;
    // Los marcados, en el orden de los pendientes y sin repetir.
    QList<int> ids() const;

private:
    QList<MovimientoPendiente> _pendientes;
    QSet<int> _marcados;
};
