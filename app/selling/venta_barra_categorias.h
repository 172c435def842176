#pragma once

#include "core/selling/categoria.h"

#include <QScrollArea>

#include <functional>

class NavegacionCategorias;
class QHBoxLayout;
class QPushButton;

// Barra de categorías (`_barraCategorias`): inicio, el camino hasta la categoría abierta, "Todo" o
// "Todo aquí" y las hijas. Cada toque cambia la navegación y avisa para recargar la grilla; la
// pulsación larga (o clic derecho) sobre una hija pide borrarla.
class BarraCategorias : public QScrollArea
{
    Q_OBJECT
public:
    BarraCategorias(NavegacionCategorias& nav, QWidget* parent = nullptr);

    // Vuelve a armar las pestañas desde la navegación.
    void reconstruir();

Q_SIGNALS:
    void tocada();
    void borrar(const Categoria& c);

private:
    QPushButton* _pestana(const QString& texto, const QString& nombre, bool marcada);
    void _tocar(const std::function<void()>& cambio);

    NavegacionCategorias& _nav;
    QWidget* _fila;
    QHBoxLayout* _caja;
};
