#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>
#include <QList>

class Adaptable;
class QHBoxLayout;
class Tarjeta;

// Muestrario del kit de interfaz: una pieza de cada tipo, para el recorrido de capturas.
class PantallaMuestrario : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaMuestrario(QWidget* parent = nullptr);

private:
    Tarjeta* _avisos();
    Tarjeta* _dialogos();
    Tarjeta* _filtros();
    Tarjeta* _ajustes();
    Tarjeta* _insignias();
    Tarjeta* _mes();
    Tarjeta* _cargando();
    Tarjeta* _teclado();
    Tarjeta* _lista();
    Tarjeta* _forma();
    void _acomodar(bool ancha);

    QCoro::Task<> _pedirCantidad();
    QCoro::Task<> _elegirMetodo();

    Adaptable* _adaptable;
    QHBoxLayout* _columnas;
    // Orden en una sola columna; en tres columnas se reparten por bloques.
    QList<Tarjeta*> _tarjetas;
};
