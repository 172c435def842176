#pragma once

#include "core/accounting/estados.h"

#include <QList>
#include <QString>

class QFrame;
class QLabel;
class Tarjeta;

// Piezas de los estados financieros: encabezados, paneles con sus líneas, subtotales y totales.
namespace PiezasEstados {

enum class Tono
{
    Normal,
    Exito,
    Error
};

// Tarjeta oscura (con `nombre` como objectName) con el rótulo y el monto grande.
QFrame* encabezado(const QString& rotulo, double monto, const QString& nombre);
// "Ganancia" con la flecha que sube, o "Pérdida" con la que baja.
QFrame* insigniaResultado(bool ganancia);
// Recuadro de la comprobación del balance: marca de éxito o de advertencia y el texto.
QFrame* cuadre(bool cuadra, const QString& texto);
// Texto que se parte en líneas, con su rol de la hoja de estilo.
QLabel* nota(const QString& texto, const QString& nombre, const QString& rol);

// Panel de un estado con su título. Las filas se agregan en el orden en que se ven.
class Panel
{
public:
    Panel(const QString& titulo, const QString& nombre);

    Tarjeta* tarjeta() const { return _tarjeta; }

    void vacio(const QString& texto);
    void linea(const QString& cuenta, double monto, Tono tono);
    void lineas(const QList<LineaCuenta>& l, Tono tono);
    // "CORRIENTES" con sus líneas y "NO CORRIENTES" con las suyas, cada una solo si tiene alguna.
    void secciones(const QList<LineaCuenta>& corrientes, const QList<LineaCuenta>& noCorrientes, Tono tono);
    void subtotal(const QString& rotulo, double monto, Tono tono);
    // En el color normal desde 0; en el de error si es negativo.
    void total(const QString& rotulo, double monto);

private:
    void _fila(const QString& rotulo, const QString& rolRotulo, const QString& nombreRotulo, double monto,
               const QString& rolMonto, const QString& nombreMonto, Tono tono);

    Tarjeta* _tarjeta;
};

} // namespace PiezasEstados
