#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

// Pantalla principal de la tienda abierta.
class PantallaPrincipal : public Pantalla
{
    Q_OBJECT
public:
    PantallaPrincipal(OdooPtr odoo, QString empresa, QWidget* parent = nullptr);
    bool puedeVolver() const override { return false; }

    const OdooPtr& odoo() const { return _odoo; }
    QString empresa() const { return _empresa; }

private:
    QCoro::Task<> _salir();

    OdooPtr _odoo;
    QString _empresa;
};
