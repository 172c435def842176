#pragma once

#include "app/ui/dialogo.h"
#include "core/register/cajero.h"
#include "core/server/odoo.h"

#include <optional>

class Cargando;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor de un cajero (nuevo o existente): nombre y PIN. Guarda en el servidor sin cerrarse; solo un
// guardado que sale bien lo cierra, con la respuesta Guardado.
class DialogoCajero : public Dialogo
{
    Q_OBJECT
public:
    static constexpr int Guardado = 1;

    DialogoCajero(QWidget* anfitrion, OdooPtr odoo, std::optional<Cajero> cajero);

    bool esNuevo() const { return !_cajero.has_value(); }

private:
    QCoro::Task<> _guardar();
    void _fijarGuardando(bool si);

    OdooPtr _odoo;
    std::optional<Cajero> _cajero;
    bool _guardando = false;

    QLineEdit* _nombre;
    QLineEdit* _pin;
    QLabel* _errorNombre;
    QLabel* _errorPin;
    QPushButton* _cancelar;
    QPushButton* _botonGuardar;
    Cargando* _cargando;
};
