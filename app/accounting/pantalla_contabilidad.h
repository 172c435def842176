#pragma once

#include "app/shell/pantalla.h"
#include "app/ui/cargas_lista.h"
#include "core/accounting/movimiento.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class BarraMes;
class Chips;
class ListaRefrescable;
class QLabel;
class QVBoxLayout;

// "Contabilidad": los gastos del mes y las cuentas por pagar de la tienda, con sus cifras tal como las
// da el servidor, un filtro y "Registrar" para un gasto o una cuenta nueva. Un fallo al cargar deja lo
// que ya se veía, sin aviso.
class PantallaContabilidad : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaContabilidad(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas->enCurso(); }
    QDate mes() const;
    int filtro() const { return _filtro; }
    void fijarFiltro(int filtro);
    // Lo que muestra la lista con el filtro de ahora.
    QList<Movimiento> visibles() const;

    QCoro::Task<> _cargar();
    QCoro::Task<> _registrar();
    QCoro::Task<> _abrir(Movimiento m);

private:
    void _mostrar();
    void _abrirPantalla(Pantalla* p);

    OdooPtr _odoo;
    int _filtro = FiltroContable::Todos;
    MovimientosMes _delMes;
    CuentasPorPagar _porPagar;
    std::optional<CargasLista> _cargas;

    BarraMes* _barraMes;
    ListaRefrescable* _lista;
    QLabel* _gastos;
    QLabel* _pendiente;
    Chips* _chips;
    QLabel* _cabeceraPorPagar;
    QLabel* _vacio;
    QVBoxLayout* _filas;
};
