#pragma once

#include <QWidget>

class QVariantAnimation;

// Indicador de espera que gira. Gira desde que se crea; detener() lo para y lo oculta.
// Mientras está oculto no anima, para no gastar en cajas modestas.
class Cargando : public QWidget
{
    Q_OBJECT
public:
    explicit Cargando(QWidget* parent = nullptr, int lado = 32);

    void iniciar();
    void detener();
    bool activo() const { return _activo; }
    // Arco fijo de 0 a 1 mientras no gira (lo que falta para soltar al tirar de una lista).
    void fijarProgreso(qreal p);

    QSize sizeHint() const override { return {_lado, _lado}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QVariantAnimation* _giro;
    int _lado;
    bool _activo = true;
    qreal _angulo = 0;
    qreal _progreso = 0;
};
