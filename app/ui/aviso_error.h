#pragma once

#include <QFrame>

class QLabel;

// Recuadro rojo de error dentro de un formulario: icono y mensaje. Oculto mientras no hay texto.
class AvisoError : public QFrame
{
    Q_OBJECT
public:
    explicit AvisoError(QWidget* parent = nullptr);

    // Un texto vacío lo oculta.
    void fijarTexto(const QString& texto);
    QString texto() const;

private:
    QLabel* _texto;
};
