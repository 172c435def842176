#pragma once

#include "app/shell/pantalla.h"
#include "app/ui/cargas_lista.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>

#include <optional>

class BarraMes;
class Cargando;
class ListaRefrescable;
class QLabel;
class QVBoxLayout;
class QWidget;

// "Corte del mes": el resultado de caja del mes tal como lo calcula el servidor, con sus partes y los
// gastos por categoría. Un fallo deja lo que ya se veía, sin aviso.
class PantallaCorteMensual : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCorteMensual(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas->enCurso(); }
    QDate mes() const;
    // Lo último que llegó bien (vacío al principio: todo en cero).
    const QJsonObject& resultado() const { return _resultado; }

    QCoro::Task<> _cargar();

private:
    void _mostrar();

    OdooPtr _odoo;
    QJsonObject _resultado;
    std::optional<CargasLista> _cargas;

    BarraMes* _barraMes;
    ListaRefrescable* _lista;
    QLabel* _resultadoCaja;
    QLabel* _ingresos;
    QLabel* _operativos;
    QLabel* _beneficio;
    QLabel* _inversion;
    QLabel* _comprometido;
    QWidget* _categorias;
    QVBoxLayout* _filasCategoria;
};
