#pragma once

#include "app/shell/pantalla.h"
#include "core/register/arqueo.h"
#include "core/server/odoo.h"

#include <QCoroTask>

#include <optional>

class Cargando;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// "Arqueo de caja": cuánto efectivo debe haber en la gaveta hoy y cuánto falta o sobra según lo
// contado. Lo contado aquí es solo para quien cuenta: nada se manda al servidor.
class PantallaArqueo : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaArqueo(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargando_; }
    const std::optional<Arqueo>& arqueo() const { return _arqueo; }

private:
    QCoro::Task<> _cargar();
    QWidget* _armarContenido();
    void _mostrar(const Arqueo& a);
    void _recalcular();

    OdooPtr _odoo;
    std::optional<Arqueo> _arqueo;
    bool _cargando_ = false;

    QToolButton* _refrescar;
    QStackedWidget* _vistas;
    Cargando* _giro;
    QLabel* _error;
    QLabel* _esperado;
    QLabel* _desglose;
    QLabel* _ventas;
    QLabel* _efectivo;
    QLabel* _noEfectivo;
    QLabel* _fondo;
    QLabel* _cantidad;
    QLabel* _sinSesion;
    QLineEdit* _contado;
    QFrame* _cuadre;
    QLabel* _palabra;
    QLabel* _diferencia;
    QWidget* _porCajero;
    QVBoxLayout* _filasCajero;
};
