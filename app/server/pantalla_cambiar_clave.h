#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

#include <QCoroTask>

class AvisoError;
class QLineEdit;
class QPushButton;

// Cambio obligado de la clave temporal. No se puede salir con "atrás".
class PantallaCambiarClave : public Pantalla
{
    Q_OBJECT
public:
    PantallaCambiarClave(OdooPtr odoo, QString empresa, QWidget* parent = nullptr);
    bool puedeVolver() const override { return false; }

private:
    QCoro::Task<> _guardar();

    OdooPtr _odoo;
    QString _empresa;
    QLineEdit* _nueva;
    QLineEdit* _repetida;
    AvisoError* _aviso;
    QPushButton* _boton;
    bool _ocupado = false;
};
