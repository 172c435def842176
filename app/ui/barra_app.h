#pragma once

#include <QWidget>

enum class Icono;

class QHBoxLayout;
class QLabel;
class QToolButton;

// Barra superior azul marino: flecha atrás (si la pantalla puede volver), título y acciones a la derecha.
class BarraApp : public QWidget
{
    Q_OBJECT
public:
    // `pantalla` es la Pantalla que la contiene; la flecha llama a su volver().
    explicit BarraApp(const QString& titulo, QWidget* pantalla, bool conAtras = true);

    QToolButton* agregarAccion(const QString& texto, const QString& ayuda, const QString& nombreObjeto);
    // Acción de solo icono, en blanco sobre la barra.
    QToolButton* agregarAccion(Icono icono, const QString& ayuda, const QString& nombreObjeto);
    void fijarTitulo(const QString& t);

private:
    QLabel* _titulo;
    QHBoxLayout* _acciones;
};
