#pragma once

#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QFrame>

#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

// La pantalla que contiene a `w` (o su ventana): ahí se abren las hojas, los diálogos y los avisos, que
// sobre una tarjeta o una fila quedarían del tamaño de ella.
QWidget* pantallaDe(QWidget* w);

// Lo que muestra un campo numérico de las tarjetas: un entero sin decimales; si no, su forma decimal
// más corta.
QString textoNumeroTarjeta(double valor);
// Lo que vale lo escrito: sin comas; lo que no es un número cuenta como 0.
double leerNumeroTarjeta(const QString& texto);

// Crea un departamento con el diálogo "Nuevo departamento" (dentro de otro, si se elige). Lo agrega a
// `departamentos` si no estaba y lo da; si falla, avisa en rojo y no da nada.
QCoro::Task<std::optional<Departamento>>
nuevoDepartamento(QWidget* contexto, OdooPtr odoo, std::shared_ptr<QList<Departamento>> departamentos);

// La tarjeta de una línea de la propuesta: qué dice el servidor, qué decide el usuario (aprobar, es este
// o es nuevo, precio, nombre, departamento, foto, opciones, enlazar a mano) y las cantidades. Guarda
// su propia decisión y avisa con `cambiada` en cada cambio.
class _TarjetaPropuesta : public QFrame
{
    Q_OBJECT
public:
    // `departamentos` es la lista de la propuesta, compartida por todas las tarjetas.
    _TarjetaPropuesta(OdooPtr odoo, _Decision decision, std::shared_ptr<QList<Departamento>> departamentos,
                      QWidget* parent = nullptr);

    const _Decision& decision() const { return _d; }
    // Cambia la decisión entera y vuelve a dibujar la tarjeta.
    void fijarDecision(const _Decision& d);

Q_SIGNALS:
    void cambiada();

private:
    // Vuelve a armar el contenido según la decisión; el foco vuelve al control equivalente.
    void _construir();
    void _cabecera(QVBoxLayout* caja);
    void _emparejado(QVBoxLayout* caja);
    void _precios(QVBoxLayout* caja);
    void _nuevo(QVBoxLayout* caja);
    void _cantidades(QVBoxLayout* caja);
    QLineEdit* _campoNumero(QVBoxLayout* caja, const QString& etiqueta, const QString& nombre, double valor);
    // Lo escrito en un campo de precio de venta.
    void _ventaEscrita(QLineEdit* origen);
    void _cambio(bool reconstruir);
    void _marcarAprobada();

    QCoro::Task<> _enlazarExistente();
    QCoro::Task<> _abrirOpciones();
    QCoro::Task<> _elegirFoto();
    QCoro::Task<> _elegirDepartamento();

    OdooPtr _odoo;
    _Decision _d;
    std::shared_ptr<QList<Departamento>> _departamentos;
    QVBoxLayout* _caja;
    QWidget* _contenido = nullptr;
};
