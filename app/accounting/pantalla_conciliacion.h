#pragma once

#include "app/shell/pantalla.h"
#include "app/ui/cargas_lista.h"
#include "core/accounting/conciliacion.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>
#include <QFrame>

#include <optional>

class BarraMes;
class Cargando;
class ListaRefrescable;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Un movimiento por conciliar con su casilla. La fila entera toma el foco; Espacio o un toque la marcan
// y las flechas pasan a la vecina.
class _FilaConciliacion : public QFrame
{
    Q_OBJECT
public:
    _FilaConciliacion(const MovimientoPendiente& m, QWidget* parent = nullptr);

    int id() const { return _id; }
    QCheckBox* casilla() const { return _casilla; }

Q_SIGNALS:
    void marcada(int id, bool si);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    int _id;
    QCheckBox* _casilla;
};

// "Conciliación bancaria": los movimientos del mes que esperan confirmación contra el estado de cuenta
// del banco; los marcados se confirman en una cuenta de banco o caja que ofrece el servidor.
class PantallaConciliacion : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaConciliacion(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas->enCurso(); }
    bool ocupada() const { return _ocupada; }
    QDate mes() const;
    const MarcasConciliacion& marcas() const { return _marcas; }

    QCoro::Task<> _cargar();
    QCoro::Task<> _confirmar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _mostrar();
    // Casillas, "Todos" / "Ninguno" y la barra de confirmar según lo marcado.
    void _mostrarMarcas();
    void _alternarTodos();

    OdooPtr _odoo;
    ResumenConciliacion _resumen;
    MarcasConciliacion _marcas;
    QString _error;
    bool _ocupada = false;
    std::optional<CargasLista> _cargas;

    QToolButton* _todos;
    BarraMes* _barraMes;
    ListaRefrescable* _lista;
    QLabel* _textoError;
    QWidget* _contenido;
    QLabel* _total;
    QLabel* _conteo;
    QWidget* _vacio;
    QVBoxLayout* _filas;
    QWidget* _barraConfirmar;
    QPushButton* _botonConfirmar;
};
