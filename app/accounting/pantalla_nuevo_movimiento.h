#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// Formulario de un gasto pagado ahora ("gasto") o de una cuenta por pagar a un suplidor
// ("cuenta_por_pagar"). Cierra con true cuando el servidor lo registró; si falla, todo lo escrito queda.
class PantallaNuevoMovimiento : public Pantalla
{
    Q_OBJECT
public:
    static inline const QString kGasto = QStringLiteral("gasto");
    static inline const QString kPorPagar = QStringLiteral("cuenta_por_pagar");

    PantallaNuevoMovimiento(OdooPtr odoo, QString tipo, QWidget* parent = nullptr);

    bool esPorPagar() const { return _tipo == kPorPagar; }
    bool guardando() const { return _guardando; }
    const std::optional<QDate>& vencimiento() const { return _vencimiento; }
    void fijarVencimiento(const QDate& fecha);
    bool tieneFoto() const { return _fotoB64.has_value(); }
    // El método elegido; sin ninguno, "Efectivo".
    QString metodo() const;

    QCoro::Task<> _cargarCatalogos();
    QCoro::Task<> _elegirVencimiento();
    QCoro::Task<> _tomarFoto();
    QCoro::Task<> _guardar();

private:
    void _fijarGuardando(bool g);

    OdooPtr _odoo;
    QString _tipo;
    bool _guardando = false;
    std::optional<QDate> _vencimiento;
    std::optional<QString> _fotoB64;
    std::optional<QString> _fotoNombre;

    QLineEdit* _monto;
    QComboBox* _categoria;
    QLineEdit* _descripcion;
    QLineEdit* _suplidor;
    QComboBox* _metodo;
    QLineEdit* _factura = nullptr;
    QPushButton* _botonVence = nullptr;
    QPushButton* _botonFoto;
    QPushButton* _botonGuardar;
};
