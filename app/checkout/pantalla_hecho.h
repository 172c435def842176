#pragma once

#include "app/shell/pantalla.h"
#include "core/printing/datos_recibo.h"

#include <QCoroTask>

// Venta registrada (o guardada sin conexión): lo confirma, muestra el comprobante fiscal, imprime o
// comparte el recibo y lleva a la venta siguiente.
class PantallaHecho : public Pantalla
{
    Q_OBJECT
public:
    PantallaHecho(DatosRecibo recibo, bool sinConexion, QWidget* parent = nullptr);

    const DatosRecibo& recibo() const { return _recibo; }
    bool sinConexion() const { return _sinConexion; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    DatosRecibo _recibo;
    bool _sinConexion;
    bool _mostrada = false;
};
