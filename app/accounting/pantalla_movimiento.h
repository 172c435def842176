#pragma once

#include "app/shell/pantalla.h"
#include "core/accounting/movimiento.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

class BarraApp;
class Cargando;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Detalle de un gasto o de una cuenta por pagar. Una cuenta pendiente muestra sus abonos y recibe uno
// nuevo con "Registrar abono"; quien la abrió vuelve a cargar sus listas al cerrarse.
class PantallaMovimiento : public Pantalla
{
    Q_OBJECT
public:
    PantallaMovimiento(OdooPtr odoo, Movimiento m, QWidget* parent = nullptr);

    const Movimiento& movimiento() const { return _m; }
    bool cargandoAbonos() const { return _cargandoAbonos; }
    const QList<Abono>& abonos() const { return _abonos; }

    QCoro::Task<> _cargarAbonos();
    QCoro::Task<> _abonar();

private:
    void _mostrar();
    void _mostrarAbonos();

    OdooPtr _odoo;
    Movimiento _m;
    QList<Abono> _abonos;
    bool _cargandoAbonos = false;
    int _cargasAbonos = 0;

    BarraApp* _barra;
    QLabel* _titulo;
    QLabel* _suplidor;
    QVBoxLayout* _filas;
    QWidget* _seccionAbonos;
    Cargando* _giroAbonos;
    QLabel* _sinAbonos;
    QVBoxLayout* _filasAbonos;
    QPushButton* _botonAbono;
};
