#pragma once

#include "app/shell/pantalla.h"
#include "app/ui/cargas_lista.h"
#include "core/register/corte_dia.h"
#include "core/register/estado_caja.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class Cargando;
class ListaRefrescable;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Corte de caja": lo vendido hoy, la caja de la tienda con sus acciones de abrir y cerrar, y las ventas
// del día. Es la pestaña "Ventas" de la pantalla principal (sin flecha atrás) y también se abre desde
// la contabilidad.
class PantallaCorte : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCorte(OdooPtr odoo, bool conAtras = true, QWidget* parent = nullptr);

    bool cargando() const { return _cargas->enCurso(); }
    // Lo último que se cargó: las ventas (nada si falló) y el estado de la caja (nada si falló).
    const std::optional<CorteDia>& corte() const { return _corte; }
    const std::optional<EstadoCaja>& estado() const { return _estado; }
    // Hay un abrir o cerrar caja en curso.
    bool enAccion() const { return _enAccion; }

    QCoro::Task<> _cargar();

private:
    void _mostrar();
    QWidget* _cabecera(const CorteDia& c, QWidget* padre);
    QWidget* _tarjetaCaja(const EstadoCaja& e, QWidget* padre);
    QWidget* _ventasDeHoy(const CorteDia& c, QWidget* padre);
    QCoro::Task<> _accionCaja();
    void _fijarEnAccion(bool si);

    OdooPtr _odoo;
    std::optional<CorteDia> _corte;
    std::optional<EstadoCaja> _estado;
    std::optional<CargasLista> _cargas;
    bool _enAccion = false;

    ListaRefrescable* _lista;
    QVBoxLayout* _columna;
    QLabel* _error;
    QPointer<QWidget> _contenido;
    QPointer<QPushButton> _botonCaja;
    QPointer<Cargando> _giroCaja;
};
