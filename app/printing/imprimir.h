#pragma once

#include "core/printing/datos_recibo.h"

#include <QCoroTask>
#include <QObject>

class QWidget;

// Recibos pedidos a imprimir en este proceso; la pantalla de venta hecha y sus pruebas los cuentan.
class Impresion : public QObject
{
    Q_OBJECT
public:
    static Impresion& de();

    int pedidas() const { return _pedidas; }
    const QString& ultimaVenta() const { return _ultimaVenta; }
    void reiniciar();

    void anotar(const DatosRecibo& recibo);

Q_SIGNALS:
    void pedida(const QString& venta);

private:
    int _pedidas = 0;
    QString _ultimaVenta;
};

// Imprime el recibo en la impresora guardada (USB primero, si no la de red) y lo cuenta en avisos al pie
// de `contexto` (la pantalla actual si es nulo). Nunca lanza.
QCoro::Task<> imprimir(QWidget* contexto, DatosRecibo recibo);
