#pragma once

#include "app/shell/pantalla.h"
#include "core/register/cajero.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

class Cargando;
class EntradaPin;
class PuntosPin;
class QLabel;
class QPushButton;
class QStackedWidget;

// Selector de cajero a pantalla completa: la lista y luego el PIN del elegido (teclado en pantalla o
// físico). Se cierra con el Cajero aceptado como resultado; no se sale con "atrás". La única otra
// salida es "Cambiar de tienda", que cierra la sesión de la tienda y no da resultado.
class PantallaCajeros : public Pantalla
{
    Q_OBJECT
public:
    PantallaCajeros(OdooPtr odoo, QString empresa, QList<Cajero> cajeros, QWidget* parent = nullptr);
    bool puedeVolver() const override { return false; }

    const EntradaPin& entrada() const { return *_entrada; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QWidget* _armarLista();
    QWidget* _armarPin();
    void _elegir(int indice);
    void _refrescar();
    void _enfocarLista();
    QCoro::Task<> _verificar();
    QCoro::Task<> _cambiarTienda();

    OdooPtr _odoo;
    QString _empresa;
    QList<Cajero> _cajeros;
    EntradaPin* _entrada;

    QStackedWidget* _etapas;
    QLabel* _saludo;
    PuntosPin* _puntos;
    QLabel* _error;
    QPushButton* _botonEntrar;
    Cargando* _cargando;
    bool _enPin = false;
};
