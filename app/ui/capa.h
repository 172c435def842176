#pragma once

#include <QPointer>
#include <QWidget>

// Capa que cubre a su anfitrión (normalmente la pantalla actual) y sigue su tamaño.
// Así diálogos, hojas y avisos viven dentro de la única ventana, también a pantalla completa.
class Capa : public QWidget
{
    Q_OBJECT
public:
    // Sin anfitrión: la pantalla actual del navegador del programa.
    explicit Capa(QWidget* anfitrion = nullptr);

    static QWidget* anfitrionPorDefecto(QWidget* pedido);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // Tab recorre solo lo de la capa: la pantalla de debajo no se alcanza mientras está abierta.
    bool focusNextPrevChild(bool siguiente) override;
    // Al abrir: el foco a quien lo recibe por la capa (su focusProxy) o a su primer enfocable.
    void _enfocar();
    void _ajustar();
};
