#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// Un cajero: empleado (hr.employee) del servidor de la tienda con PIN opcional y dos papeles.
struct Cajero
{
    int id = 0;
    QString nombre;
    // Vacío en la lista de entrada. La lista de administración de un servidor que aún revela los PIN lo
    // trae, solo para devolverlo tal cual al editar sin PIN nuevo; nunca se muestra ni se guarda. Uno
    // que no los revela manda "pin" vacío y "tiene_pin", y entiende el vacío como «conservar».
    QString pin;
    bool conPin = false;
    bool esAdmin = false;
    bool esContable = false;

    // Lanza ErrorRed si "barcode" llega y no es texto: la lista entera se da por mal formada.
    static Cajero desde(const QJsonObject& m);

    bool tienePin() const { return conPin || !pin.trimmed().isEmpty(); }
    // Primera letra en mayúscula para la insignia redonda; "?" sin nombre.
    QString inicial() const;

    bool operator==(const Cajero&) const = default;
};

Q_DECLARE_METATYPE(Cajero)
