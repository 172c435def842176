#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

class Cargando;
class FilaFuncion;

// "Modo caja / Admin": la tienda entra directo a vender; se guarda para toda la tienda.
class PantallaModoCaja : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaModoCaja(OdooPtr odoo, QWidget* parent = nullptr);

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _cambiar(bool activo);

    OdooPtr _odoo;
    Cargando* _cargando;
    QWidget* _contenido;
    FilaFuncion* _fila;
};
