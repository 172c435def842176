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
    void _ajustar();
};
