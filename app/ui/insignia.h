#pragma once

#include "app/ui/etiqueta.h"

#include <QLabel>

// Insignia con un conteo sobre una píldora roja o naranja; oculta en 0.
// Con tope, un conteo mayor se muestra como tope + "+" (tope 9: "9+" desde 10).
class Insignia : public Etiqueta
{
    Q_OBJECT
public:
    enum Tipo
    {
        Roja,
        Naranja
    };

    explicit Insignia(QWidget* parent = nullptr, int tope = 0, Tipo tipo = Roja);

    void fijarConteo(int conteo);
    int conteo() const { return _conteo; }
    // 0: sin tope.
    void fijarTope(int tope);
    void fijarTipo(Tipo tipo);

protected:
    void changeEvent(QEvent* e) override;

private:
    void _mostrar();

    int _conteo = 0;
    int _tope;
};
