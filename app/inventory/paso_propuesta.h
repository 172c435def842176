#pragma once

#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class AvisoError;
class QLabel;
class QPushButton;
class QVBoxLayout;
class _TarjetaPropuesta;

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
    PasoPropuesta(OdooPtr odoo, FacturaEnCurso factura, PropuestaEntrada propuesta,
                  QWidget* parent = nullptr);

    bool ocupado() const { return _ocupado; }
    const QList<_Decision>& decisiones() const { return _decisiones; }
    QString modo() const { return _modo; }
    std::optional<QString> soporteB64() const { return _factura.soporteB64; }
    QList<_TarjetaPropuesta*> tarjetas() const { return _tarjetas; }

    // Aplica la entrada con las líneas aprobadas (el botón de abajo).
    QCoro::Task<> aplicar();

Q_SIGNALS:
    // Aplicando: la pantalla muestra el indicador de progreso y apaga la flecha de volver.
    void ocupadoCambio(bool ocupado);
    // La entrada quedó aplicada en el servidor; sigue el paso "hecho".
    void aplicada(ResultadoEntrada resultado, QList<CategoriaOpcion> categorias, double totalAplicado,
                  QString modoAplicado);

private:
    QWidget* _selectorPago();
    void _fijarModo(const QString& modo);
    // Pone al día total, cuadre, elección de pago, soporte y el botón de abajo.
    void _refrescar();
    void _fijarError(const QString& texto);
    void _fijarOcupado(bool ocupado);
    QCoro::Task<> _cambiarSoporte();
    // true si no hay entrada anterior o el usuario la quiere entrar de todos modos.
    QCoro::Task<bool> _confirmarDuplicado();

    OdooPtr _odoo;
    FacturaEnCurso _factura;
    PropuestaEntrada _propuesta;
    std::shared_ptr<QList<Departamento>> _departamentos;
    QList<_Decision> _decisiones;
    QList<_TarjetaPropuesta*> _tarjetas;
    QString _modo = QStringLiteral("credito");
    bool _ocupado = false;
    bool _aplicando = false;

    AvisoError* _error;
    QLabel* _total;
    QLabel* _cuadre;
    QPushButton* _credito;
    QPushButton* _contado;
    QPushButton* _soloSoporte;
    QPushButton* _soporte;
    QPushButton* _boton;
};
