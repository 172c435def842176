#pragma once

#include <QWidget>

// Marca de Tarín: logo en baldosa redondeada de 96, "TARÍN" y el lema.
class Marca : public QWidget
{
    Q_OBJECT
public:
    explicit Marca(QWidget* parent = nullptr);
};
