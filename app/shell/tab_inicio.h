#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"
#include "core/shell/resumen_gerencial.h"

#include <QCoroTask>

#include <optional>

class Adaptable;
class Cargando;
class QBoxLayout;
class ListaRefrescable;
class QLabel;
class QVBoxLayout;

// Pestaña de inicio: cómo va el negocio hoy, la semana en barras, semana y mes, lo que se está acabando y
// lo más vendido. Todo sale de una sola llamada; tirar de la lista o F5 la repite.
class TabInicio : public Pantalla
{
    Q_OBJECT
public:
    TabInicio(OdooPtr odoo, QString empresa, QWidget* parent = nullptr);

    bool cargando() const { return _cargas > 0; }
    const std::optional<ResumenGerencial>& resumen() const { return _resumen; }

    QCoro::Task<> _cargar();

protected:
    // F5 refresca aunque el foco esté en otra parte de la pestaña.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _mostrar();
    QWidget* _tarjetaHoy(const ResumenGerencial& r);
    QWidget* _filaBajoInventario(int cantidad);
    void _revisarActualizacion();
    void _abrirBajoStock();

    OdooPtr _odoo;
    std::optional<ResumenGerencial> _resumen;
    int _cargas = 0;

    ListaRefrescable* _lista;
    Cargando* _giro;
    QLabel* _sinResumen;
    QWidget* _contenido = nullptr;
    QBoxLayout* _reparto = nullptr;
    Adaptable* _adaptable;
    QVBoxLayout* _columna;
};
