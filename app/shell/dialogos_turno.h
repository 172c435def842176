#pragma once

#include "core/server/odoo.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

struct PrimerCajero
{
    QString nombre;
    QString pin;
};

// "Crea tu PIN de cajero": nombre y PIN del primer cajero; nada con "Ahora no" o al descartarlo.
QCoro::Task<std::optional<PrimerCajero>> pedirPrimerPin(QWidget* anfitrion);

// "Contraseña de administrador": true solo si el servidor acepta la contraseña de la tienda.
QCoro::Task<bool> verificarAdminPin(QWidget* anfitrion, OdooPtr odoo);
