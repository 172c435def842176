#pragma once

#include "app/ui/hoja_inferior.h"
#include "core/server/odoo.h"

class AvisoError;
class Cargando;
class Chips;
class QLineEdit;
class QPushButton;

// Hoja "Nuevo crédito": cliente, WhatsApp, monto, detalle y plazo. Termina con true cuando el servidor
// abrió la cuenta; descartarla no registra nada.
class _FormCredito : public HojaInferior
{
    Q_OBJECT
public:
    _FormCredito(QWidget* anfitrion, OdooPtr odoo);

    int plazoDias() const;
    bool ocupado() const { return _ocupado; }
    QString error() const;

    QCoro::Task<> _registrar();

private:
    void _fijarOcupado(bool o);

    OdooPtr _odoo;
    bool _ocupado = false;
    QLineEdit* _cliente;
    QLineEdit* _whatsapp;
    QLineEdit* _monto;
    QLineEdit* _detalle;
    Chips* _plazo;
    AvisoError* _error;
    QPushButton* _botonRegistrar;
    Cargando* _giro;
};
