#pragma once

#include "app/shell/pantalla.h"
#include "core/accounting/estados.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

class BarraMes;
class Chips;
class ListaRefrescable;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// "Estados financieros": el estado de resultados, el estado general y el flujo de efectivo del mes, cada
// uno en su pestaña y dispuestos como los manda el servidor; aquí no se calcula ninguna cifra.
class PantallaEstadosFinancieros : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaEstadosFinancieros(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargando; }
    QDate mes() const;
    // Lo último que llegó bien (vacío al principio).
    const EstadosFinancieros& estados() const { return _estados; }
    // Vacío si la última carga salió bien.
    const QString& error() const { return _error; }

    QCoro::Task<> _cargar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _mostrar();
    void _mostrarResultados(QVBoxLayout* col);
    void _mostrarBalance(QVBoxLayout* col);
    void _mostrarFlujo(QVBoxLayout* col);
    void _notaCajas(QVBoxLayout* col);
    void _abrirMovimientos();

    OdooPtr _odoo;
    EstadosFinancieros _estados;
    QString _error;
    bool _cargando = false;
    int _ultimaCarga = 0;

    QToolButton* _actualizar;
    Chips* _pestanas;
    BarraMes* _barraMes;
    QStackedWidget* _vistas;
    QLabel* _textoError;
    QStackedWidget* _paginas;
    // Una lista por pestaña, con la columna donde se dibuja su estado.
    QList<ListaRefrescable*> _listas;
    QList<QVBoxLayout*> _columnas;
};
