#pragma once

#include <QPushButton>

enum class Icono;

// Botón flotante redondeado en la esquina de abajo a la derecha de su padre; sigue al padre cuando
// cambia de tamaño. Se crea al final: queda sobre la lista por ser el último hijo, y bajo las hojas y
// los diálogos que se abren después.
class BotonFlotante : public QPushButton
{
    Q_OBJECT
public:
    BotonFlotante(Icono icono, const QString& texto, const QString& nombre, QWidget* padre);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _colocar();
};
