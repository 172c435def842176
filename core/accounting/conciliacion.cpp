#include "core/accounting/conciliacion.h"

#include "core/register/estado_caja.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <utility>

using LecturaCaja::entero;
using LecturaCaja::texto;

QString MovimientoPendiente::fechaCorta() const
{
    // A text of fewer than 10 characters comes back unchanged; for example, an empty date stays
    // empty.
    if (fecha.size() < 10) return fecha;
    // Characters 8–9 are the day and 5–6 the month of "AAAA-MM-DD", so "AAAA-03-05…" becomes
    // "05/03".
    return fecha.mid(8, 2) + u'/' + fecha.mid(5, 2);
}

QString MovimientoPendiente::detalle() const
{
    QStringList partes;
    // Empty parts are skipped, so with no date only the account is returned, without a leading
    // separator.
    for (const QString& p : {fechaCorta(), cuenta})
        if (!p.isEmpty()) partes << p;
    return partes.join(QStringLiteral("  ·  "));
}

ResumenConciliacion ResumenConciliacion::desde(const QJsonValue& v)
{
    const QJsonObject m = v.toObject();
    ResumenConciliacion r;
    const QJsonArray pendientes = m.value(QStringLiteral("pendientes")).toArray();
    for (const QJsonValue& p : pendientes) {
        // Lo que no es un mapa no es un movimiento que se pueda marcar.
        if (!p.isObject()) continue;
        const QJsonObject o = p.toObject();
        r.pendientes.append({entero(o, QStringLiteral("id")), LecturaCaja::numero(o, QStringLiteral("monto")),
                             texto(o, QStringLiteral("fecha")), texto(o, QStringLiteral("descripcion")),
                             texto(o, QStringLiteral("cuenta"))});
    }
    const QJsonArray destinos = m.value(QStringLiteral("destinos")).toArray();
    for (const QJsonValue& d : destinos) {
        if (!d.isObject()) continue;
        const QJsonObject o = d.toObject();
        r.destinos.append({entero(o, QStringLiteral("id")), texto(o, QStringLiteral("nombre"))});
    }
    // The total is taken as the server sends it, not summed from the pending movements above.
    r.totalPendiente = LecturaCaja::numero(m, QStringLiteral("total_pendiente"));
    return r;
}

MarcasConciliacion::MarcasConciliacion(QList<MovimientoPendiente> pendientes)
    : _pendientes(std::move(pendientes))
{
}

void MarcasConciliacion::marcar(int id, bool si)
{
    // Inserting an id that is already marked, or removing one that is not, leaves the set
    // unchanged.
    if (si)
        _marcados.insert(id);
    else
        _marcados.remove(id);
}

bool MarcasConciliacion::todos() const
{
    // With no pending movements this is false, so alternarTodos on an empty list runs its insert
    // loop, which adds nothing.
    if (_pendientes.isEmpty()) return false;
    for (const MovimientoPendiente& p : _pendientes)
        if (!_marcados.contains(p.id)) return false;
    return true;
}

void MarcasConciliacion::alternarTodos()
{
    if (todos()) {
        _marcados.clear();
        return;
    }
    for (const MovimientoPendiente& p : _pendientes)
        _marcados.insert(p.id);
}

double MarcasConciliacion::monto() const
{
    double suma = 0;
    // Each entry of the pending list adds its amount once, so an id listed twice is summed twice.
    for (const MovimientoPendiente& p : _pendientes)
        if (_marcados.contains(p.id)) suma += p.monto;
    return suma;
}

QList<int> MarcasConciliacion::ids() const
{
    QList<int> r;
    for (const MovimientoPendiente& p : _pendientes)
        if (_marcados.contains(p.id) && !r.contains(p.id)) r.append(p.id);
    return r;
}
