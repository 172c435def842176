#pragma once

#include "app/shell/pantalla.h"
#include "core/accounting/dinero.h"
#include "core/server/odoo.h"

#include <QCoroTask>

class Cargando;
class ListaRefrescable;
class QLabel;
class QVBoxLayout;
class QWidget;

// "Movimientos de dinero": lo que entró y salió en el mes, con su estado de conciliación. Si la carga
// falla lo dice y ya no se refresca: hay que volver a abrir la pantalla.
class PantallaMovimientosDinero : public Pantalla
{
    Q_OBJECT
public:
    // `mes`: "AAAA-MM".
    PantallaMovimientosDinero(OdooPtr odoo, QString mes, QWidget* parent = nullptr);

    bool cargando() const { return _cargando; }
    const DineroMes& datos() const { return _datos; }

    QCoro::Task<> _cargar();

private:
    void _mostrar();

    OdooPtr _odoo;
    QString _mes;
    DineroMes _datos;
    bool _cargando = false;
    bool _fallo = false;

    ListaRefrescable* _lista;
    Cargando* _giro;
    QWidget* _cifras;
    QLabel* _entradas;
    QLabel* _salidas;
    QLabel* _neto;
    QLabel* _mensaje;
    QWidget* _tarjetaFilas;
    QVBoxLayout* _filas;
};
