#pragma once

#include "core/async/espera.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class Navegador;

// Una pantalla de la pila del navegador. Al cerrarse entrega un resultado a quien la empujó.
class Pantalla : public QWidget
{
    Q_OBJECT
public:
    explicit Pantalla(QWidget* parent = nullptr);
    ~Pantalla() override;

    // Se saca de la pila entregando `resultado`.
    void cerrar(const QVariant& resultado = {});
    // Acción "atrás" (flecha, Escape): respeta puedeVolver().
    virtual void volver();
    virtual bool puedeVolver() const { return true; }

    Navegador* navegador() const;

Q_SIGNALS:
    void cerrada(const QVariant& resultado);

protected:
    // Enter pulsa el botón enfocado; Escape es la flecha atrás de la barra, si la pantalla la muestra.
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class Navegador;
    tarin::Espera<QVariant> _resultado;
    // Dónde estaba el foco cuando otra pantalla la tapó: ahí vuelve al destaparse.
    QPointer<QWidget> _focoAlVolver;
};
