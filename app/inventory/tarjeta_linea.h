#pragma once

#include "app/ui/tarjeta.h"
#include "core/inventory/entrada_factura.h"

class CampoNumero;
class QLineEdit;
class QToolButton;

// Una línea de la factura en la entrada de mercancía: descripción, quitar, "Cantidad" y "Costo c/u".
// Cada cambio se avisa en el acto; quien la usa lo guarda en su línea.
class TarjetaLinea : public Tarjeta
{
    Q_OBJECT
public:
    explicit TarjetaLinea(QWidget* parent = nullptr);

    // Muestra la línea sin pisar lo que el usuario va escribiendo.
    void fijar(const LineaFactura& linea);
    // El botón de quitar, solo cuando hay más de una línea.
    void fijarQuitable(bool quitable);

    QLineEdit* descripcion() const { return _descripcion; }
    CampoNumero* cantidad() const { return _cantidad; }
    CampoNumero* costo() const { return _costo; }

Q_SIGNALS:
    void descripcionCambiada(const QString& texto);
    void cantidadCambiada(double valor);
    void costoCambiado(double valor);
    void quitada();

private:
    QLineEdit* _descripcion;
    QToolButton* _quitar;
    CampoNumero* _cantidad;
    CampoNumero* _costo;
};
