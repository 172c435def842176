#pragma once

#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QWidget>

#include <optional>

// Lo que la pantalla de entrada sabe de la factura cuando llega la propuesta.
struct FacturaEnCurso
{
    std::optional<QString> suplidor;
    std::optional<QString> numero;
    std::optional<QString> fecha;
    double itbisPct = 0;
    std::optional<double> totalDeclarado;
    std::optional<QString> soporteB64; // el PDF de soporte
    QString giro;                      // "farmacia" pide vencimientos en el último paso
};

// El paso "propuesta" de la entrada de mercancía: una tarjeta por línea, la forma de pago y aplicar.
class PasoPropuesta : public QWidget
{
    Q_OBJECT
public:
    PasoPropuesta(OdooPtr odoo, FacturaEnCurso factura, PropuestaEntrada propuesta, QWidget* parent = nullptr);

    bool ocupado() const { return _ocupado; }
    const QList<_Decision>& decisiones() const { return _decisiones; }

Q_SIGNALS:
    // Aplicando: la pantalla muestra el indicador de progreso y apaga la flecha de volver.
    void ocupadoCambio(bool ocupado);
    // La entrada quedó aplicada en el servidor; sigue el paso "hecho".
    void aplicada(ResultadoEntrada resultado, QList<CategoriaOpcion> categorias, double totalAplicado,
                  QString modoAplicado);

private:
    OdooPtr _odoo;
    FacturaEnCurso _factura;
    PropuestaEntrada _propuesta;
    QList<_Decision> _decisiones;
    bool _ocupado = false;
};
